#include "app/kit/keys/KeyboardFocus.h"

#include "app/kit/keys/Busy.h"
#include "app/kit/keys/FocusPlace.h"
#include "app/kit/keys/FocusRing.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vitrel::kit {

namespace {

constexpr char kFollows[] = "vitrelFollowsKeyboardFocus";
constexpr char kOpener[] = "vitrelSheetOpener";
constexpr char kOwnFocus[] = "vitrelDrawsOwnFocus";
constexpr char kDefaultByFocus[] = "vitrelDefaultByFocus";
// Room left around a control scrolled into view, so its ring and a little of
// what surrounds it show too.
constexpr int kRoom = 24;

// Where the keyboard was as a sheet opened, kept by the sheet (and gone with it).
class SheetOpener : public QObject {
public:
    SheetOpener(QDialog* sheet, FocusPlace place) : QObject(sheet), place(std::move(place)) {
        setObjectName(QLatin1String(kOpener));
    }
    FocusPlace place;
};

// A sheet: a dialog standing as a window of its own, not a popup that a click
// elsewhere closes (the click takes the focus there).
QDialog* asSheet(QObject* watched) {
    if (!watched->isWidgetType()) return nullptr;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow() || w->windowType() == Qt::Popup) return nullptr;
    return qobject_cast<QDialog*>(w);
}

// A call over the desktop's bus is being delivered (`AskedOverTheBus`).
bool& overTheBus() {
    static bool asked = false;
    return asked;
}

// Where the keyboard waits while the control it was on cannot take it: the
// nearest holder around it on show and enabled that takes no focus of its
// own (no ring, no name a reader would hear as a stop), else its window.
QWidget* waitingPlace(QWidget* control) {
    QWidget* window = control->window();
    QWidget* at = control->parentWidget();
    while (at && at != window && !(at->isVisible() && at->isEnabled() && at->focusPolicy() == Qt::NoFocus))
        at = at->parentWidget();
    return at && at->isVisible() && at->isEnabled() ? at : nullptr;
}

// Whether `w` can take the keyboard now.
bool takesKeys(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus &&
           w->window()->isVisible();
}

// The Tab stop after `from` (or before it) in its window's Tab order, found
// as Tab finds it from a control that has the keyboard; null when none is.
QWidget* stopFrom(QWidget* from, bool forward) {
    QWidget* window = from->window();
    QWidget* found = nullptr;
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (w->window() != window || !w->isVisible() || !w->isEnabled()) continue;
        QWidget* proxy = w;
        while (proxy->focusProxy())
            proxy = proxy->focusProxy();
        // A control made of parts that stand in for it is entered once, not again from its parts.
        const bool part = proxy != w && (forward ? proxy->isAncestorOf(w) : w->isAncestorOf(proxy));
        if (!(proxy->focusPolicy() & Qt::TabFocus) || !proxy->isEnabled() || part) continue;
        if (forward) return w;
        // Backwards: the last before the walk comes round again.
        found = w;
    }
    return found;
}

// One filter for the whole application: the focus-in event is the only place
// that tells Tab from a click, and it goes to the control, not to its area.
class KeyboardFocus : public QObject {
public:
    using QObject::QObject;

protected:
    // Every object's events pass here: nothing is asked of `watched` (it may
    // be an item of a Qt Quick scene half made or half gone), only compared
    // with the widget the application gave the focus to.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            m_byMouse = true;
            return false;
        case QEvent::KeyPress:
            m_byMouse = false;
            m_keyed = true;
            tabbed(watched, static_cast<QKeyEvent*>(event));
            return m_waiting && tabFromWaiting(watched, static_cast<QKeyEvent*>(event));
        case QEvent::ShortcutOverride:
            // A key a shortcut takes (Ctrl+, for Settings) comes as no key press.
            m_byMouse = false;
            m_keyed = true;
            return false;
        case QEvent::Show:
        case QEvent::Hide:
            // Only the program shows and hides a sheet; the window system's
            // own (a window minimised and back) moves no focus.
            if (!event->spontaneous()) {
                if (QDialog* sheet = asSheet(watched))
                    event->type() == QEvent::Show ? opened(sheet) : closed(sheet);
                else if (event->type() == QEvent::Show)
                    openedWindow(watched);
                else
                    going(watched);
            }
            if (m_waiting && event->type() == QEvent::Show) comeBack();
            return false;
        case QEvent::EnabledChange:
            if (m_waiting) comeBack();
            return false;
        case QEvent::DeferredDelete:
            going(watched);
            return false;
        default:
            break;
        }
        if (event->type() == QEvent::FocusIn) {
            QWidget* widget = QApplication::focusWidget();
            if (!widget || static_cast<QObject*>(widget) != watched) return false;
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            m_focus = widget;
            // The keyboard went on from where it waited.
            if (m_waiting && widget != m_waiting->holder) m_waiting.reset();
            if (overTheBus()) movedOverTheBus();
            // A dialog's button becomes its default while it has the focus:
            // seen before the button hears of it, so the style can tell.
            if (auto* button = qobject_cast<QPushButton*>(widget))
                button->setProperty(kDefaultByFocus, button->autoDefault() && !button->isDefault());
            if (m_return && widget->window() == m_return->place.window()) {
                // The window the sheet stood over is active again: Qt gives
                // the focus to its last control, or to its first in Tab's
                // order when that one is gone; the sheet's opener takes it.
                // Any other move there (a Tab, a click, the program) decides.
                if (reason == Qt::ActiveWindowFocusReason) {
                    const Return back = *std::exchange(m_return, std::nullopt);
                    QWidget* target = back.place.find(back.within);
                    if (target && target != widget) {
                        pass(target, back.place.shows());
                        return false;
                    }
                    if (target) {
                        if (back.place.shows()) intoView(widget);
                        m_forced = back.place.shows();
                        ring(widget, reason);
                        m_forced.reset();
                        return false;
                    }
                } else {
                    m_return.reset();
                }
            }
            // Scrolled first: the ring's colour is picked against what lies around it in view.
            if (scrolls(widget, reason)) {
                intoView(widget);
                // Once more when the layouts still waiting have run: a screen
                // just made may not stand where it will yet.
                QTimer::singleShot(0, widget, [this, widget] {
                    if (widget->hasFocus() && !m_byMouse) intoView(widget);
                });
            }
            ring(widget, reason);
        } else if (event->type() == QEvent::FocusOut) {
            const bool ringed = focusShownOn() && static_cast<QObject*>(focusShownOn()) == watched;
            if (ringed) {
                ringAround(nullptr);
                setFocusShownOn(nullptr);
            }
            // Disabled, it lets the keyboard go: Qt hands it on to the next
            // stop (with Tab's ring, a text field then selecting its text for
            // the next keys to replace), or to none.
            if (m_focus && static_cast<QObject*>(m_focus.data()) == watched && !m_focus->isEnabled())
                wait(m_focus, ringed);
        }
        return false;
    }

public:
    QWidget* waitsFor(const QWidget* holder) const {
        if (!m_waiting || !holder || m_waiting->holder != holder || QApplication::focusWidget() != holder)
            return nullptr;
        return m_waiting->control;
    }

    void onMovedOverTheBus(QObject* context, std::function<void()> moved) {
        m_busMoves.push_back({context, std::move(moved)});
    }

    void pass(QWidget* control, bool shows) {
        m_forced = shows;
        if (control->hasFocus())
            ring(control, Qt::OtherFocusReason);
        else
            control->setFocus(Qt::OtherFocusReason);
        m_forced.reset();
    }

private:
    // A control the program hides or lets go (deleted once its events have
    // run) with the keyboard on it or inside it: Qt would hand the keyboard
    // on to the next stop, or to none.
    void going(QObject* watched) {
        if (!watched->isWidgetType()) return;
        auto* w = static_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        if (!focus || w->isWindow() || (focus != w && !w->isAncestorOf(focus))) return;
        if (!wait(focus, focusShows(focus))) return;
        // What hid it may show it again or make one in its place, at once or
        // once the layouts waiting in the loop have shown what they hold.
        const QPointer<QWidget> holder = m_waiting->holder;
        QTimer::singleShot(0, holder, [this, holder] {
            QTimer::singleShot(0, holder, [this, holder] {
                if (!m_waiting || m_waiting->holder != holder || QApplication::focusWidget() != holder)
                    return;
                // Still there (hidden for a while), it is waited for; gone,
                // the page around it was made anew.
                const Waiting& at = *m_waiting;
                QWidget* target = takesKeys(at.control) ? at.control.data()
                                  : at.control          ? at.place.twin(holder)
                                                        : at.place.find(holder);
                if (takesKeys(target)) pass(target, at.shows);
            });
        });
    }

    // The keyboard waits at `control`'s place, on a holder around it, while
    // the control cannot take it: it comes back as soon as the control can,
    // or goes to one made in its place; Tab goes on from its place, and a
    // control still on show keeps the ring that showed on it. Whether it waits.
    bool wait(QWidget* control, bool shows) {
        QWidget* window = control->window();
        // A holder the program parked the keyboard on has a place of its own to give it.
        if (control == window || !window->isVisible() || control->focusPolicy() == Qt::NoFocus) return false;
        QWidget* holder = waitingPlace(control);
        if (!holder) return false;
        m_waiting = Waiting{control, holder, FocusPlace(control), shows};
        holder->setFocus(Qt::OtherFocusReason);
        if (QApplication::focusWidget() != holder) {
            m_waiting.reset();
            return false;
        }
        // Still on show, it keeps its ring, and a place kept of it keeps that it showed one.
        if (shows && control->isVisible()) {
            setFocusShownOn(control);
            ringAround(control);
        }
        return true;
    }

    // The control the keyboard waits for takes it again once it can, if
    // nothing moved the keyboard meanwhile.
    void comeBack() {
        const Waiting& at = *m_waiting;
        if (!at.holder || QApplication::focusWidget() != at.holder || !takesKeys(at.control)) return;
        pass(at.control, at.shows);
    }

    // Tab and Shift+Tab where the keyboard waits go on from the control's place.
    bool tabFromWaiting(QObject* watched, const QKeyEvent* key) {
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) return false;
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        QWidget* holder = m_waiting->holder;
        if (!holder || static_cast<QObject*>(holder) != watched || QApplication::focusWidget() != holder ||
            !m_waiting->control)
            return false;
        const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        QWidget* next = stopFrom(m_waiting->control, forward);
        if (!next) return false;
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

    void movedOverTheBus() {
        std::erase_if(m_busMoves, [](const BusMove& m) { return !m.context; });
        // A copy: one told may add another.
        const std::vector<BusMove> told = m_busMoves;
        for (const BusMove& m : told)
            if (m.context) m.moved();
    }

    // A sheet coming up: where the keyboard was, in the window it stands
    // over. A sheet that opens as another closes (a question after its
    // sheet) keeps the first one's place.
    void opened(QDialog* sheet) {
        delete sheet->findChild<SheetOpener*>(QLatin1String(kOpener), Qt::FindDirectChildrenOnly);
        QWidget* from = QApplication::focusWidget();
        if (!from || from == sheet || sheet->isAncestorOf(from))
            from = sheet->parentWidget() ? sheet->parentWidget()->window()->focusWidget() : nullptr;
        // Opened by a key (a button pressed with Space, a menu's shortcut) or
        // over a control that shows the ring: the keyboard is in use, and the
        // control the sheet gives the focus to shows it at once, as it would
        // after a Tab. So too for a sheet that opens as another closes.
        if ((m_keyed && !m_byMouse) || (from && focusShows(from)))
            sheet->setAttribute(Qt::WA_KeyboardFocusChange);
        if (m_return && (!from || from->window() == m_return->place.window())) {
            const Return back = *std::exchange(m_return, std::nullopt);
            if (back.waiting) {
                new SheetOpener(sheet, back.place);
                return;
            }
        }
        if (from && from->window() != sheet) new SheetOpener(sheet, FocusPlace(from));
    }

    // A window of its own (Settings, a page's window) that a key opened from
    // another of the application's: the keyboard is in use, and the control
    // it gives the focus to shows the ring at once, as in a sheet. Not the
    // first window, which the program opens before any key.
    void openedWindow(QObject* watched) {
        if (!watched->isWidgetType() || !m_keyed || m_byMouse) return;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog)) return;
        const QWidget* from = QApplication::activeWindow();
        if (from && from != w) w->setAttribute(Qt::WA_KeyboardFocusChange);
    }

    // A sheet gone: its opener takes the keyboard back once what its
    // closing set off has run (a page made anew by what the sheet did) and
    // its window is active again.
    void closed(QDialog* sheet) {
        auto* opener = sheet->findChild<SheetOpener*>(QLatin1String(kOpener), Qt::FindDirectChildrenOnly);
        if (!opener) return;
        Return back{opener->place, QPointer<QWidget>(), true};
        delete opener;
        if (!back.place.window()) return;
        // The person went on in another window while a sheet of their own stood open.
        QWidget* active = QApplication::activeWindow();
        const bool modal = sheet->windowModality() != Qt::NonModal;
        if (active && active != sheet && !(modal && active == back.place.window())) return;
        // What the sheet did may have made the opener anew: its twin is
        // looked for in the page the sheet belongs to, or in the whole window
        // the sheet stands over.
        if (QWidget* page = sheet->parentWidget())
            back.within = page->isWindow() ? back.place.window() : page;
        // The window system still gives the keys to the sheet it hides.
        back.keys = sheet->windowHandle() && QGuiApplication::focusWindow() == sheet->windowHandle();
        m_return = back;
        // A key the window system sends the window before it is active again
        // goes to the window's own focus: the opener's place from now on.
        QWidget* window = back.place.window();
        if (window->isVisible() && !window->isActiveWindow())
            if (QWidget* target = back.place.find(back.within)) target->setFocus(Qt::OtherFocusReason);
        QTimer::singleShot(0, this, [this] { giveBack(); });
    }

    void giveBack() {
        if (!m_return) return;
        m_return->waiting = false;
        QWidget* window = m_return->place.window();
        QWidget* target = window && window->isVisible() ? m_return->place.find(m_return->within) : nullptr;
        if (!window || !window->isVisible() || (!target && window->isActiveWindow())) {
            m_return.reset();
            return;
        }
        if (!target) return;
        if (window->isActiveWindow()) {
            const bool shows = m_return->place.shows();
            m_return.reset();
            pass(target, shows);
        } else {
            // Its focus when it is active again (the ring as the opener showed it).
            target->setFocus(Qt::OtherFocusReason);
            // The sheet had the keys and no other window took them since:
            // its window takes them back now, not when the window system
            // gets round to it, seconds later on a busy machine.
            const QWindow* keys = QGuiApplication::focusWindow();
            if (m_return->keys && (!keys || !keys->isVisible())) window->activateWindow();
        }
    }

    // Tab that leaves the focus where it is (it moves within the control, as
    // through a date's day, month and year, or the window has no other stop)
    // brings no focus event: the ring shows all the same once the key is handled.
    void tabbed(QObject* watched, const QKeyEvent* key) {
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) return;
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return;
        QWidget* at = QApplication::focusWidget();
        if (!at || static_cast<QObject*>(at) != watched) return;
        QTimer::singleShot(0, at, [this, at] {
            if (at->hasFocus() && !focusShows(at)) ring(at, Qt::TabFocusReason);
        });
    }

    void ring(QWidget* widget, Qt::FocusReason reason) {
        if (reason == Qt::MouseFocusReason || (m_forced && !*m_forced)) m_clicked = widget;
        // The keyboard moved it; or the program did, or the window came back,
        // in a window where the keyboard has been used (as the styles decide
        // on their own focus marks), and not back to a control last clicked.
        const bool keyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                              reason == Qt::ShortcutFocusReason;
        const bool back = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        const bool keyboardWindow = widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
        // A holder that takes no focus of its own only keeps it while its
        // controls are made anew (a wizard between steps): no ring around all
        // of it; the next Tab goes on to its first control.
        const bool parked = widget->focusPolicy() == Qt::NoFocus;
        const bool shown =
            !parked && (m_forced ? *m_forced
                                 : keyboard || (reason != Qt::MouseFocusReason && keyboardWindow &&
                                                !(back && m_clicked == widget)));
        setFocusShownOn(shown ? widget : nullptr);
        const bool frame =
            shown && !widget->property(kOwnFocus).toBool() && widget->parentWidget() && !widget->isWindow();
        if (!frame) {
            ringAround(nullptr);
            return;
        }
        if (reason != Qt::MouseFocusReason && !back) m_clicked = nullptr;
        ringAround(widget);
    }

    // A control the keyboard moved to comes into view, and so does one the
    // program gave the focus to (a screen's first control, the next row),
    // unless a click led to it: a click never moves what was clicked. Nor
    // does a holder that only keeps the focus while its controls are made
    // anew, nor a window coming back or a menu closing.
    bool scrolls(const QWidget* widget, Qt::FocusReason reason) const {
        if (widget->focusPolicy() == Qt::NoFocus) return false;
        switch (reason) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            return true;
        case Qt::OtherFocusReason:
            return !m_byMouse && !(m_forced && !*m_forced);
        default:
            return false;
        }
    }

    static void intoView(QWidget* focused) {
        // The innermost area first, then each one around it.
        for (QWidget* at = focused->parentWidget(); at; at = at->parentWidget()) {
            auto* area = qobject_cast<QScrollArea*>(at);
            if (!area || !area->property(kFollows).toBool() || !area->widget() ||
                !area->widget()->isAncestorOf(focused))
                continue;
            area->ensureWidgetVisible(focused, kRoom, kRoom);
            // One taller than the view shows from its top, where it is read
            // from, not from its middle.
            if (focused->height() + 2 * kRoom > area->viewport()->height())
                area->verticalScrollBar()->setValue(focused->mapTo(area->widget(), QPoint()).y() - kRoom);
        }
    }

    // A closed sheet's opener, waiting for its window to be active again.
    struct Return {
        FocusPlace place;
        QPointer<QWidget> within;
        // What the sheet's closing set off is still to run.
        bool waiting = true;
        // The sheet had the keys as it closed.
        bool keys = false;
    };
    std::optional<Return> m_return;
    // A control the program made unable to take the keyboard while it had it.
    struct Waiting {
        QPointer<QWidget> control;
        // Where the keyboard waits meanwhile.
        QPointer<QWidget> holder;
        FocusPlace place;
        // It showed the ring.
        bool shows = false;
    };
    std::optional<Waiting> m_waiting;
    // The control the keyboard last came to.
    QPointer<QWidget> m_focus;
    struct BusMove {
        QPointer<QObject> context;
        std::function<void()> moved;
    };
    std::vector<BusMove> m_busMoves;
    QPointer<QWidget> m_clicked;
    std::optional<bool> m_forced;
    // The person's last input was the mouse's (a click), not a key.
    bool m_byMouse = false;
    // A key has been pressed since the application started.
    bool m_keyed = false;
};

QPointer<KeyboardFocus>& keyboardFilter() {
    static QPointer<KeyboardFocus> one;
    return one;
}

// Whether the kit's ring shows on `w`, or on the control `w` is a part of
// (a spin box's field, a combo box's editor).
bool ringedByKit(const QWidget* w) {
    for (const QWidget* at = w; at; at = at->parentWidget()) {
        if (focusShows(at)) return true;
        if (at->isWindow()) break;
    }
    return false;
}

// The style as it is, save for its own marks of the focus (a field's
// highlighted frame, a box round a button's text or a check box's label)
// where the kit's ring shows: one mark of the focus, never two.
class FocusMarkStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_FrameFocusRect && ringedByKit(widget)) return;
        const Unfocused plain(option, widget);
        const Resting resting(option, widget);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const Unfocused plain(option, widget);
        const Resting resting(option, widget);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const Unfocused plain(option, widget);
        const Resting resting(option, widget);
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

private:
    // Draws `option` as a disabled control's, for as long as it lives, where
    // `widget` is busy (`setBusy`): a press on it does nothing now, as on a
    // disabled one, though it keeps the keyboard. Put back as it was.
    class Resting {
    public:
        Resting(const QStyleOption* option, const QWidget* widget)
            : m_option(option && (option->state & State_Enabled) && isBusy(widget)
                           ? const_cast<QStyleOption*>(option)
                           : nullptr) {
            if (!m_option) return;
            m_option->state &= ~State_Enabled;
            m_group = m_option->palette.currentColorGroup();
            m_option->palette.setCurrentColorGroup(QPalette::Disabled);
        }
        ~Resting() {
            if (!m_option) return;
            m_option->state |= State_Enabled;
            m_option->palette.setCurrentColorGroup(m_group);
        }
        Resting(const Resting&) = delete;
        Resting& operator=(const Resting&) = delete;

    private:
        QStyleOption* m_option;
        QPalette::ColorGroup m_group = QPalette::Active;
    };

    // Draws `option` as if it had no focus, for as long as it lives, where
    // the kit rings `widget`: nor is a dialog's button drawn as its default
    // only because it has the focus (its frame would move with the focus, a
    // second mark); the dialog's own default keeps its look. The options are the caller's, made for this one
    // drawing, so they are put back as they were.
    class Unfocused {
    public:
        Unfocused(const QStyleOption* option, const QWidget* widget)
            : m_option(option && (option->state & State_HasFocus) && ringedByKit(widget)
                           ? const_cast<QStyleOption*>(option)
                           : nullptr) {
            if (!m_option) return;
            m_option->state &= ~State_HasFocus;
            m_button = qstyleoption_cast<QStyleOptionButton*>(m_option);
            if (m_button && (m_button->features & QStyleOptionButton::DefaultButton) &&
                widget->property(kDefaultByFocus).toBool())
                m_button->features &= ~QStyleOptionButton::DefaultButton;
            else
                m_button = nullptr;
        }
        ~Unfocused() {
            if (m_option) m_option->state |= State_HasFocus;
            if (m_button) m_button->features |= QStyleOptionButton::DefaultButton;
        }
        Unfocused(const Unfocused&) = delete;
        Unfocused& operator=(const Unfocused&) = delete;

    private:
        QStyleOption* m_option;
        QStyleOptionButton* m_button = nullptr;
    };
};

// Once: the application's style, its own focus marks giving way to the ring.
void dropStyleFocusMarks() {
    if (dynamic_cast<FocusMarkStyle*>(QApplication::style())) return;
    // A new style brings its own palette, unless one was set for the whole application.
    const bool palette = QCoreApplication::testAttribute(Qt::AA_SetPalette);
    const QPalette kept = QApplication::palette();
    QApplication::setStyle(new FocusMarkStyle(QStyleFactory::create(QApplication::style()->name())));
    if (palette) QApplication::setPalette(kept);
}

} // namespace

void showKeyboardFocus() {
    if (!keyboardFilter() && qApp) {
        keyboardFilter() = new KeyboardFocus(qApp);
        qApp->installEventFilter(keyboardFilter());
        dropStyleFocusMarks();
    }
}

void drawsOwnFocus(QWidget* control) {
    // It asks `focusShows`, which the one filter decides.
    showKeyboardFocus();
    control->setProperty(kOwnFocus, true);
}

void passFocus(QWidget* control, bool shows) {
    if (!control) return;
    showKeyboardFocus();
    if (keyboardFilter())
        keyboardFilter()->pass(control, shows);
    else
        control->setFocus(shows ? Qt::TabFocusReason : Qt::MouseFocusReason);
}

QWidget* keyboardWaitsFor(const QWidget* holder) {
    return keyboardFilter() ? keyboardFilter()->waitsFor(holder) : nullptr;
}

bool pressWhileWaiting(const QObject* receiver, const QEvent* event) {
    if (!receiver || !receiver->isWidgetType() || !isPressKey(event)) return false;
    return keyboardWaitsFor(static_cast<const QWidget*>(receiver)) != nullptr;
}

void onFocusMovedOverTheBus(QObject* context, std::function<void()> moved) {
    showKeyboardFocus();
    if (keyboardFilter()) keyboardFilter()->onMovedOverTheBus(context, std::move(moved));
}

AskedOverTheBus::AskedOverTheBus() : m_was(std::exchange(overTheBus(), true)) {}

AskedOverTheBus::~AskedOverTheBus() {
    overTheBus() = m_was;
}

void followKeyboardFocus(QScrollArea* area) {
    showKeyboardFocus();
    area->setFocusPolicy(Qt::NoFocus);
    area->setProperty(kFollows, true);
}

} // namespace vitrel::kit
