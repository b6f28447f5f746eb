#include "app/kit/keys/WheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QScrollBar>
#include <QString>
#include <QTabBar>
#include <QWidget>

namespace vitrel::kit {

namespace {

constexpr char kNeedsFocus[] = "vitrelWheelNeedsFocus";

bool isValueControl(const QWidget* widget) {
    if (widget->property(kNeedsFocus).toBool()) return true;
    // A scroll bar is how the page itself scrolls.
    if (qobject_cast<const QScrollBar*>(widget)) return false;
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QTabBar*>(widget);
}

// The value control that `widget` is, or is a part of (a spin box's text, a
// stepper's buttons), within its own window: a picker's open list is a
// window of its own and scrolls as a list does.
QWidget* valueControlOf(QWidget* widget) {
    for (QWidget* at = widget; at; at = at->parentWidget()) {
        if (isValueControl(at)) return at;
        if (at->isWindow()) break;
    }
    return nullptr;
}

// A click or Tab gives the control the focus, a wheel never does: Qt hands
// the focus to a control that takes it by the wheel before any filter sees
// the wheel, and the focus would then let the wheel step it.
void focusByClickOrTab(QWidget* control) {
    if (control->focusPolicy() == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
}

// Whether a focus that came for `reason` is the person's own choice: a
// click, Tab or Shift+Tab, or a key that names the control. A window that
// opens or comes back, a list that closes, or the program choose nothing.
enum class Choice { person, kept, none };
Choice choiceOf(Qt::FocusReason reason) {
    switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        return Choice::person;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        // The focus comes back where it was, chosen or not.
        return Choice::kept;
    default:
        return Choice::none;
    }
}

class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Polish:
            if (watched->isWidgetType()) {
                auto* widget = static_cast<QWidget*>(watched);
                if (isValueControl(widget)) focusByClickOrTab(widget);
            }
            break;
        case QEvent::FocusIn: {
            // Only the widget the application gave the focus to is asked anything.
            QWidget* focused = QApplication::focusWidget();
            if (!focused || static_cast<QObject*>(focused) != watched) break;
            // A picker's open list takes the focus for a while: the choice
            // stays with the control it opened from.
            if (focused->window()->windowType() == Qt::Popup) break;
            const Choice choice = choiceOf(static_cast<QFocusEvent*>(event)->reason());
            if (choice == Choice::person) {
                choose(valueControlOf(focused));
            } else if (choice == Choice::none) {
                // The program's focus chooses nothing, but one it gives in
                // place of the chosen control, drawn anew, stays chosen.
                if (QWidget* control = valueControlOf(focused); control && drawnFor(control))
                    m_chosen = control;
            }
            break;
        }
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A key pressed on a control that has the focus, or a click on
            // one, chooses it: the click on one that has the focus already
            // gives it no new focus.
            if (watched->isWidgetType())
                if (QWidget* control = valueControlOf(static_cast<QWidget*>(watched));
                    control && (event->type() != QEvent::KeyPress || control->hasFocus()))
                    choose(control);
            break;
        case QEvent::Wheel:
            if (watched->isWidgetType()) {
                QWidget* control = valueControlOf(static_cast<QWidget*>(watched));
                if (!control || (control->hasFocus() && m_chosen == control)) break;
                // Refused: the application hands an ignored wheel on to the
                // parent, and so on out to the scroll area around the control.
                event->ignore();
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void choose(QWidget* control) {
        m_chosen = control;
        m_window = control ? control->window() : nullptr;
        m_name = control ? control->objectName() : QString();
        m_spoken = control ? control->accessibleName() : QString();
    }
    // Whether `control` is the chosen one's drawing made anew: another control
    // of its window by the same names.
    bool drawnFor(const QWidget* control) const {
        return control != m_chosen && m_window && control->window() == m_window && !m_name.isEmpty() &&
               control->objectName() == m_name && control->accessibleName() == m_spoken;
    }

    // The value control the person chose last, while it keeps the focus.
    QPointer<QWidget> m_chosen;
    QPointer<QWidget> m_window;
    QString m_name;
    QString m_spoken;
};

} // namespace

void guardWheel() {
    static QPointer<WheelGuard> guard;
    if (guard || !qApp) return;
    guard = new WheelGuard(qApp);
    qApp->installEventFilter(guard);
    // The controls made and polished before the guard came.
    for (QWidget* widget : QApplication::allWidgets())
        if (isValueControl(widget)) focusByClickOrTab(widget);
}

void wheelNeedsFocus(QWidget* control) {
    guardWheel();
    control->setProperty(kNeedsFocus, true);
    control->setFocusPolicy(Qt::StrongFocus);
}

} // namespace vitrel::kit
