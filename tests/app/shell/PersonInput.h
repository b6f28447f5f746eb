#pragma once
// The window driven as a person drives it, for the journeys: the event loop
// run between steps as the app's own loop runs it, clicks at a control's
// place sent through its window (so whatever is drawn there gets them), keys
// to the control with the focus, Tab to walk to a control, and the pictures
// of what the journey ends on.
#include "app/FocusWalk.h"
#include "app/Palettes.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QObject>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPoint>
#include <QPointer>
#include <QScrollArea>
#include <QSize>
#include <QString>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

namespace vitrel::test::person {

// Runs the event loop as the app's own loop runs it: posted calls in the
// order they were posted, then what was left for deletion.
inline void settle(int passes = 4) {
    for (int i = 0; i < passes; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Runs the event loop until the condition holds, at most `ms`.
template <typename F> bool settleUntil(F condition, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired())
        settle(1);
    return condition();
}

// The window in front and taking the keys, as a click on it makes it.
inline ::testing::AssertionResult bringToFront(QWidget* window) {
    if (!window) return ::testing::AssertionFailure() << "no window";
    window->raise();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    const bool active = QTest::qWaitForWindowActive(window);
    settle();
    if (!active)
        return ::testing::AssertionFailure()
               << "the window " << window->objectName().toStdString() << " is not active";
    return ::testing::AssertionSuccess();
}

// Brings the control into its scroll areas' view, as a person scrolls to it.
inline void scrollTo(QWidget* w) {
    for (QWidget* up = w->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up)) area->ensureWidgetVisible(w, 8, 40);
    settle();
}

// A click in the middle of the control, as the pointer makes it: scrolled into
// view first, then sent to the window at that place, so whatever is drawn
// there gets it. Fails, and clicks nothing, when the control is hidden or
// disabled or when another widget stands on that point.
inline ::testing::AssertionResult clickOn(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
    if (!w) return ::testing::AssertionFailure() << "no control to click";
    scrollTo(w);
    if (!w->isVisible() || !w->isEnabled())
        return ::testing::AssertionFailure() << w->objectName().toStdString() << " is hidden or disabled";
    QWidget* top = w->window();
    QWindow* handle = top->windowHandle();
    if (!handle)
        return ::testing::AssertionFailure()
               << "the window of " << w->objectName().toStdString() << " is not on screen";
    const QPoint at = w->mapTo(top, w->rect().center());
    QWidget* hit = top->childAt(at);
    if (hit != w && !w->isAncestorOf(hit))
        return ::testing::AssertionFailure()
               << "the place of " << w->objectName().toStdString() << " shows "
               << (hit ? hit->objectName().toStdString() + " (" + hit->metaObject()->className() + ")"
                       : std::string("nothing"));
    QTest::mouseClick(handle, button, {}, at);
    settle();
    return ::testing::AssertionSuccess();
}

// One key to the control with the focus; a key with nowhere to go fails.
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus) << "nothing has the focus for key " << int(key);
    QTest::keyClick(focus, key, modifiers);
    settle();
}

// The Menu key: the desktop's platform turns it into a context menu that
// the keyboard asks of the window, which Qt gives the control with the focus.
inline void menuKey(QWidget* window) {
    QContextMenuEvent ask(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QCoreApplication::sendEvent(window->windowHandle(), &ask);
    settle();
}

// Tab (or Shift+Tab) until the focus is on the control, as a person walks to
// it; fails once the walk has gone round without reaching it.
inline ::testing::AssertionResult tabTo(QWidget* w, bool backwards = false, int limit = 150) {
    if (!w) return ::testing::AssertionFailure() << "no control to reach";
    for (int i = 0; i < limit && QApplication::focusWidget() != w; ++i) {
        if (!QApplication::focusWidget()) return ::testing::AssertionFailure() << "nothing has the focus";
        press(backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    }
    if (QApplication::focusWidget() == w) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "Tab never reached " << w->objectName().toStdString() << " ("
                                         << w->accessibleName().toStdString() << ")";
}

// Tab to the control and Space on it.
inline ::testing::AssertionResult spaceOn(QWidget* w) {
    if (::testing::AssertionResult reached = tabTo(w); !reached) return reached;
    press(Qt::Key_Space);
    return ::testing::AssertionSuccess();
}

// Space on a picker with the keyboard on it, and another choice than the
// one it shows (`shown`) picked by Down and Return from inside its list,
// which may run a loop of its own; then the window given the keys back, as a
// window manager gives them once the list is gone. Fails when no list opens
// or one stays open.
inline ::testing::AssertionResult pickAnotherBySpace(QWidget* picker, const QString& shown, QWidget* window) {
    if (!picker) return ::testing::AssertionFailure() << "no picker";
    QObject scope; // the timers go with it
    bool picked = false;
    std::function<void(int)> pickBelow = [&](int tries) {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) {
            if (tries > 0) QTimer::singleShot(10, &scope, [&pickBelow, tries] { pickBelow(tries - 1); });
            return;
        }
        picked = true;
        for (int i = 0; i < 6 && (!menu->activeAction() || menu->activeAction()->text() == shown); ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    };
    QTimer::singleShot(10, &scope, [&pickBelow] { pickBelow(200); });
    // The picker may be made anew before the key comes up.
    const QPointer<QWidget> pressed = picker;
    QTest::keyPress(picker, Qt::Key_Space);
    if (pressed) QTest::keyRelease(pressed, Qt::Key_Space);
    if (!settleUntil([&] { return picked && !QApplication::activePopupWidget(); }))
        return ::testing::AssertionFailure() << (picked ? "the list stayed open" : "no list opened");
    if (QApplication::activeWindow() != window) return bringToFront(window);
    return ::testing::AssertionSuccess();
}

// Whether typing into `w` would change what it holds: a text field, a text
// box, a spin box or date field, a picker (a letter picks an entry).
inline bool typingChanges(const QWidget* w) {
    if (const auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
    if (const auto* box = qobject_cast<const QPlainTextEdit*>(w)) return !box->isReadOnly();
    if (const auto* box = qobject_cast<const QTextEdit*>(w)) return !box->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) return !spin->isReadOnly();
    return qobject_cast<const QComboBox*>(w) != nullptr;
}

// Where the focus landed after a screen changed: on a control the person
// sees in its window and a reader can name, and not on a field the next keys would change out of
// the way (`field` names the one field a form may open on).
inline ::testing::AssertionResult focusLandsInView(const QString& field = QString()) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return ::testing::AssertionFailure() << "nothing has the focus";
    const std::string name = focuswalk::describe(focus).toStdString();
    // A holder the program parks the focus on while it makes its controls
    // anew: no ring, no name, and the next key goes nowhere.
    if (focus->focusPolicy() == Qt::NoFocus)
        return ::testing::AssertionFailure()
               << "the focus waits on " << name << ", which takes none of its own";
    if (focuswalk::spokenName(focus).isEmpty())
        return ::testing::AssertionFailure() << "the focus is on " << name << ", which has no name to read";
    if (const QString cut = focuswalk::outOfView(focus, focus->window()); !cut.isEmpty())
        return ::testing::AssertionFailure() << "the focus is on " << name << ", which " << cut.toStdString();
    if (typingChanges(focus) && (field.isEmpty() || focus->objectName() != field))
        return ::testing::AssertionFailure()
               << "the focus is on " << name << ": the next keys would change what it holds";
    return ::testing::AssertionSuccess();
}

// Runs `step` on the modal dialog of type D once it is up, from inside the
// loop that shows it; looked for every 10 ms for up to two seconds, and never
// after `scope` is gone (a dialog of a later step or test is not this one's).
template <typename D> void whenModal(QObject* scope, std::function<void(D*)> step, int tries = 200) {
    QTimer::singleShot(10, scope, [scope, step = std::move(step), tries] {
        auto* modal = qobject_cast<D*>(QApplication::activeModalWidget());
        if (modal && modal->isVisible()) return step(modal);
        if (tries > 0) whenModal<D>(scope, step, tries - 1);
    });
}

// The picture of a widget as it is, saved beside the test program for a look:
// `file` is the path under that folder, without ".png".
inline void saveShot(QWidget* w, const QString& file) {
    settle();
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(file + QStringLiteral(".png"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath())) << path.toStdString();
    ASSERT_TRUE(w->grab().save(path)) << path.toStdString();
}

// The widget's pictures in the light and the dark look at each size (the
// window's default and smallest unless told), named `file-look-WxH`; its look
// and size are back afterwards.
inline void saveLooks(QWidget* w, const QString& file,
                      std::initializer_list<QSize> sizes = {QSize(1100, 720), QSize(880, 560)}) {
    const QPalette original = QApplication::palette();
    const QSize size = w->size();
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        for (const QSize at : sizes) {
            w->resize(at);
            settle();
            saveShot(w, QStringLiteral("%1-%2-%3x%4")
                            .arg(file, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                            .arg(at.width())
                            .arg(at.height()));
        }
    }
    QApplication::setPalette(original);
    w->resize(size);
    settle();
}

} // namespace vitrel::test::person
