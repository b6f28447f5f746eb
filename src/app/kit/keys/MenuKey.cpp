#include "app/kit/keys/MenuKey.h"

#include "app/kit/keys/FocusPlace.h"
#include "app/kit/keys/KeyboardFocus.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QTimer>
#include <QToolButton>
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

// Kept by a menu shown for a control (and gone with the menu): closes the
// menu once the control leaves the screen, lets no key or click act in it
// while the control is not on show, and gives the keyboard back when the
// control went while the menu was open. A menu kept for its next showing
// (a button's) is tied for one showing only: `forOneShowing`.
class MenuOwner : public QObject {
public:
    MenuOwner(QMenu* menu, QWidget* owner, bool forOneShowing = false)
        : QObject(menu), m_menu(menu), m_owner(owner), m_menuObject(menu), m_ownerObject(owner),
          m_forOneShowing(forOneShowing) {
        QWidget* focused = QApplication::focusWidget();
        if (focused && (focused == owner || owner->isAncestorOf(focused))) m_place = FocusPlace(focused);
        owner->installEventFilter(this);
        menu->installEventFilter(this);
        // A control deleted while on show hears no Hide of its own.
        connect(owner, &QObject::destroyed, this, [this] { leave(); });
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

    // Whether the menu is tied to its control now.
    bool ties() const { return !m_untied; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_menuObject) {
            switch (event->type()) {
            case QEvent::Hide:
                if (m_forOneShowing && !m_untied) untie();
                return false;
            case QEvent::ShortcutOverride:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
                // However the control left (a way no Hide tells of), nothing
                // in the menu acts for it, until this tie is gone: a key
                // closes the menu, and the keys after it are not the menu's.
                if (m_owner && m_owner->isVisible()) return false;
                if (m_untied && m_menu->isVisible()) return false; // a later showing's
                closeMenu();
                return true;
            default:
                return false;
            }
        }
        // Hidden with what holds it (its page replaced or made anew, its
        // window closed): a menu left standing would act for a control no
        // longer there.
        if (watched == m_ownerObject && !m_untied && event->type() == QEvent::Hide) leave();
        return false;
    }

private:
    void closeMenu() {
        if (m_menu && m_menu->isVisible()) m_menu->close();
    }
    // The control left. A button's menu, which runs a loop of its own, closes
    // once what hid the control is done (a page hiding its controls one by
    // one, the focus with them): a popup closed amid that gives the keys back
    // to a control on its way out. Till then the menu takes no key.
    void leave() {
        if (!m_forOneShowing) return closeMenu();
        QTimer::singleShot(0, this, [this] { closeMenu(); });
    }
    void untie() {
        m_untied = true;
        deleteLater();
    }

    QPointer<QMenu> m_menu;
    QPointer<QWidget> m_owner;
    // Told apart by address alone: their events come on while they are
    // destroyed, when they are no longer of their own kind.
    const QObject* m_menuObject;
    const QObject* m_ownerObject;
    FocusPlace m_place;
    bool m_forOneShowing = false;
    bool m_untied = false;
};

bool isTied(const QMenu* menu) {
    for (QObject* child : menu->children())
        if (const auto* owner = dynamic_cast<const MenuOwner*>(child); owner && owner->ties()) return true;
    return false;
}

// Whether `control` is a button whose menu `menu` is.
bool opensMenu(const QWidget* control, const QMenu* menu) {
    if (const auto* tool = qobject_cast<const QToolButton*>(control))
        return tool->menu() == menu || (tool->defaultAction() && tool->defaultAction()->menu() == menu);
    if (const auto* push = qobject_cast<const QPushButton*>(control)) return push->menu() == menu;
    return false;
}

// The control that shows `menu`: the button whose menu it is (among what
// holds the menu, else any button on show), else what the menu belongs to
// (a submenu's menu, a field whose own context menu it is, a window); null
// for a menu of nothing (the tray's).
QWidget* controlOf(QMenu* menu) {
    for (QWidget* up = menu->parentWidget(); up; up = up->parentWidget())
        if (opensMenu(up, menu)) return up;
    const QList<QWidget*> all = QApplication::allWidgets();
    for (QWidget* w : all)
        if (w != menu && w->isVisible() && opensMenu(w, menu)) return w;
    return menu->parentWidget();
}

// Ties each menu that shows to the control that shows it, unless it is
// tied already (`popUpMenu`'s).
class MenuControls : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu || isTied(menu)) return false;
        if (QWidget* control = controlOf(menu)) new MenuOwner(menu, control, true);
        return false;
    }
};

} // namespace

void popUpMenu(QMenu* menu, QWidget* owner, const QPoint& globalPos) {
    if (menu->parentWidget() != owner) menu->setParent(owner, menu->windowFlags());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    new MenuOwner(menu, owner);
    menu->popup(globalPos);
}

void tieMenusToTheirControls() {
    static QPointer<MenuControls> rule;
    if (rule || !qApp) return;
    rule = new MenuControls(qApp);
    qApp->installEventFilter(rule);
}

void openMenusWithShiftF10() {
    static QPointer<MenuKey> rule;
    if (rule || !qApp) return;
    rule = new MenuKey(qApp);
    qApp->installEventFilter(rule);
}

} // namespace vitrel::kit
