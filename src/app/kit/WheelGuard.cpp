#include "app/kit/WheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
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

class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (isValueControl(widget)) focusByClickOrTab(widget);
        } else if (event->type() == QEvent::Wheel && watched->isWidgetType()) {
            QWidget* control = valueControlOf(static_cast<QWidget*>(watched));
            if (!control || control->hasFocus()) return false;
            // Refused: the application hands an ignored wheel on to the
            // parent, and so on out to the scroll area around the control.
            event->ignore();
            return true;
        }
        return false;
    }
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
