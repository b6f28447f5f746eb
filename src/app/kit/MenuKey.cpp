#include "app/kit/MenuKey.h"

#include "app/kit/KeyboardFocus.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>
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

// Kept by a menu popped up for a control (and gone with the menu): closes
// the menu once the control leaves the screen, and gives the keyboard back
// when the control went while the menu was open.
class MenuOwner : public QObject {
public:
    MenuOwner(QMenu* menu, QWidget* owner) : QObject(menu), m_menu(menu), m_owner(owner) {
        QWidget* focused = QApplication::focusWidget();
        if (focused && (focused == owner || owner->isAncestorOf(focused))) m_place = FocusPlace(focused);
        owner->installEventFilter(this);
    }

    ~MenuOwner() override {
        QWidget* window = m_place.window();
        if (!window) return;
        // Looked at once what deleted the menu has run: a control deleted
        // with its menu is only half gone here.
        QTimer::singleShot(0, window, [place = m_place, owner = m_owner, window] {
            if (owner && owner->isVisibleTo(window)) return; // Qt gives it the keys back
            if (!window->isActiveWindow() || QApplication::activePopupWidget()) return;
            QWidget* focused = QApplication::focusWidget();
            if (focused && focused->window() != window) return;
            if (QWidget* target = place.find(window)) passFocus(target, place.shows());
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Hidden with what holds it (its page made anew, its window closed):
        // a menu left standing would act for a control no longer there.
        if (watched == m_owner && event->type() == QEvent::Hide && m_menu && m_menu->isVisible())
            m_menu->close();
        return false;
    }

private:
    QPointer<QMenu> m_menu;
    QPointer<QWidget> m_owner;
    FocusPlace m_place;
};

} // namespace

void popUpMenu(QMenu* menu, QWidget* owner, const QPoint& globalPos) {
    if (menu->parentWidget() != owner) menu->setParent(owner, menu->windowFlags());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    new MenuOwner(menu, owner);
    menu->popup(globalPos);
}

void openMenusWithShiftF10() {
    static QPointer<MenuKey> rule;
    if (rule || !qApp) return;
    rule = new MenuKey(qApp);
    qApp->installEventFilter(rule);
}

} // namespace vitrel::kit
