#include "app/kit/MenuKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QVariant>
#include <QWidget>

namespace vitrel::kit {

namespace {

bool isShiftF10(const QKeyEvent* key) {
    return key->key() == Qt::Key_F10 &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::KeyboardModifiers(Qt::ShiftModifier);
}

// The widget the Menu key's menu is for: the one that takes the keys.
QWidget* menuTarget(QObject* watched) {
    if (QWidget* grabber = QWidget::keyboardGrabber()) return grabber;
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    if (QWidget* focused = QApplication::focusWidget()) return focused;
    return watched->isWidgetType() ? static_cast<QWidget*>(watched)->window() : nullptr;
}

class MenuKey : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !isShiftF10(static_cast<QKeyEvent*>(event))) return false;
        QWidget* target = menuTarget(watched);
        if (!target || !target->isEnabled()) return false;
        // Where the Menu key puts it: the place the control gives for its
        // typing cursor (a list's current row, a field's cursor), else its middle.
        const QPoint at = target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent ask(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at),
                              static_cast<QKeyEvent*>(event)->modifiers());
        QApplication::sendEvent(target, &ask);
        // Taken here however it was delivered (to the window, then to the
        // control): the menu opens once.
        return true;
    }
};

} // namespace

void openMenusWithShiftF10() {
    static QPointer<MenuKey> rule;
    if (rule || !qApp) return;
    rule = new MenuKey(qApp);
    qApp->installEventFilter(rule);
}

} // namespace vitrel::kit
