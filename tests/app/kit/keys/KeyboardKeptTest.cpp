// A control the program makes busy, disables, hides or makes anew while it
// has the keyboard keeps it: the keyboard never passes on to the next stop
// (here a text field, which the next keys would change). Busy, the control
// keeps the focus and its ring, a reader hears it busy, and a press on it
// does nothing; disabled or hidden, the keyboard waits at its place (the
// ring still around a control on show) and comes back to it, or to the
// control made in its place; Tab and Shift+Tab go on from there. A move of
// the keyboard asked over the desktop's bus is told as the person's; the
// program's own moves are not.
#include "app/FocusWalk.h"
#include "app/kit/keys/Busy.h"
#include "app/kit/keys/FocusKeeper.h"
#include "app/kit/keys/FocusRing.h"
#include "app/kit/keys/KeyboardFocus.h"
#include "app/kit/widgets/Buttons.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QMetaObject>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QString>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <ostream>
#include <string>

namespace vitrel::test::kept {
namespace {

// A window as a page stands: "Before", a row with "Run" and "Copy", a text
// field that the next keys would change, and "After". The keyboard on "Run"
// by Tab, its ring showing.
struct Page {
    // Every control the keyboard came to, from the start.
    QList<QPointer<QWidget>> visited;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QPushButton* before = nullptr;
    QWidget* row = nullptr;
    QPushButton* run = nullptr;
    QPushButton* copy = nullptr;
    QLineEdit* field = nullptr;
    QPushButton* after = nullptr;

    Page() {
        kit::showKeyboardFocus();
        auto* column = new QVBoxLayout(window.get());
        before = button(QStringLiteral("Before"), window.get());
        column->addWidget(before);
        row = new QWidget(window.get());
        row->setObjectName(QStringLiteral("row"));
        auto* across = new QHBoxLayout(row);
        run = button(QStringLiteral("Run"), row);
        across->addWidget(run);
        copy = button(QStringLiteral("Copy"), row);
        across->addWidget(copy);
        column->addWidget(row);
        field = new QLineEdit(QStringLiteral("What changed this month?"), window.get());
        field->setObjectName(QStringLiteral("field"));
        field->setAccessibleName(QStringLiteral("Question"));
        column->addWidget(field);
        after = button(QStringLiteral("After"), window.get());
        column->addWidget(after);
        window->resize(320, 220);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        focuswalk::settle();
        QObject::connect(qApp, &QApplication::focusChanged, window.get(),
                         [this](QWidget*, QWidget* now) { visited << now; });
        before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        focuswalk::settle();
        EXPECT_TRUE(run->hasFocus());
        EXPECT_TRUE(kit::focusShows(run));
        visited.clear();
    }

    static QPushButton* button(const QString& text, QWidget* parent) {
        auto* b = new QPushButton(text, parent);
        b->setObjectName(text.toLower());
        b->setAccessibleName(text);
        return b;
    }

    // The shared ring, where it shows.
    QWidget* ring() const { return focuswalk::sharedRing(window.get()); }
    bool ringAround(const QWidget* w) const {
        QWidget* r = ring();
        return r && r->geometry().contains(QRect(w->mapTo(window.get(), QPoint()), w->size()));
    }
    bool fieldVisited() const {
        for (const QPointer<QWidget>& w : visited)
            if (w == field) return true;
        return false;
    }
    // A key to wherever the keyboard is.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << "the keyboard is nowhere";
        QTest::keyClick(focus, key, modifiers);
        focuswalk::settle();
    }
};

// How the program takes the keyboard's control away, and gives it back.
enum class Away { disabled, rowDisabled, hidden, remade };

struct AwayCase {
    const char* name;
    Away away;
};

void PrintTo(const AwayCase& c, std::ostream* out) {
    *out << c.name;
}

class KeyboardKept : public testing::TestWithParam<AwayCase> {};

} // namespace

// Space on "Run" makes the program take it away: the keyboard waits at its
// place, never in the text field, and keys typed meanwhile change nothing;
// it comes back to the control (or the one made in its place) with its
// ring. Taken away again, Tab and Shift+Tab go on from its place.
TEST_P(KeyboardKept, AControlTakenAwayKeepsTheKeyboardAndTabGoesOnFromItsPlace) {
    const Away away = GetParam().away;
    Page p;
    QPointer<QPushButton> made; // the control made in Run's place
    const auto takeAway = [&] {
        switch (away) {
        case Away::disabled:
            p.run->setEnabled(false);
            break;
        case Away::rowDisabled:
            p.row->setEnabled(false);
            break;
        case Away::hidden:
            p.run->hide();
            break;
        case Away::remade: {
            // Taken out and let go, and one made anew in its place.
            auto* row = static_cast<QHBoxLayout*>(p.row->layout());
            QPushButton* old = p.run;
            old->hide();
            old->deleteLater();
            made = Page::button(QStringLiteral("Run"), p.row);
            row->insertWidget(0, made);
            QWidget::setTabOrder(p.before, made);
            p.run = made;
            break;
        }
        }
    };
    const auto giveBack = [&] {
        switch (away) {
        case Away::disabled:
            p.run->setEnabled(true);
            break;
        case Away::rowDisabled:
            p.row->setEnabled(true);
            break;
        case Away::hidden:
            p.run->show();
            break;
        case Away::remade:
            break;
        }
    };
    QObject::connect(p.run, &QPushButton::clicked, p.window.get(), takeAway);
    const QString text = p.field->text();
    p.press(Qt::Key_Space);
    EXPECT_FALSE(p.fieldVisited()) << "the keyboard passed through the text field";
    EXPECT_FALSE(p.field->hasFocus());
    QWidget* waits = QApplication::focusWidget();
    ASSERT_TRUE(waits) << "the keyboard is nowhere";
    if (away == Away::disabled || away == Away::rowDisabled) {
        EXPECT_EQ(waits->focusPolicy(), Qt::NoFocus) << focuswalk::describe(waits).toStdString();
        EXPECT_TRUE(p.ringAround(p.run)) << "the ring stays around the control it was on";
        // A second press, or a Return, goes nowhere, and is no step elsewhere.
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        EXPECT_TRUE(kit::pressWhileWaiting(waits, &space));
        EXPECT_FALSE(kit::pressWhileWaiting(waits, &tab));
        EXPECT_FALSE(kit::pressWhileWaiting(p.after, &space));
        p.press(Qt::Key_Space);
        p.press(Qt::Key_Return);
        EXPECT_EQ(p.field->text(), text);
        EXPECT_FALSE(p.fieldVisited());
        giveBack();
        focuswalk::settle();
    } else if (away == Away::hidden) {
        giveBack();
        focuswalk::settle();
    }
    EXPECT_FALSE(p.fieldVisited()) << "the keyboard passed through the text field";
    ASSERT_TRUE(p.run);
    EXPECT_TRUE(p.run->hasFocus()) << "the keyboard is on "
                                   << focuswalk::describe(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(kit::focusShows(p.run)) << "with its ring";
    EXPECT_EQ(p.window->focusWidget(), p.run);

    // Taken away once more: Tab goes on to the stop after its place (past
    // "Copy" when its row is disabled too), Shift+Tab to the one before.
    QWidget* next = away == Away::rowDisabled ? static_cast<QWidget*>(p.field) : p.copy;
    for (const auto& [key, expected] :
         {std::pair{Qt::Key_Tab, next}, std::pair{Qt::Key_Backtab, static_cast<QWidget*>(p.before)}}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
        p.run->setFocus(Qt::TabFocusReason);
        focuswalk::settle();
        ASSERT_TRUE(p.run->hasFocus());
        if (away == Away::remade) {
            // Hidden for good, nothing in its place: it waits.
            p.run->hide();
        } else {
            takeAway();
        }
        focuswalk::settle();
        p.press(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(QApplication::focusWidget(), expected)
            << "the keyboard is on " << focuswalk::describe(QApplication::focusWidget()).toStdString();
        EXPECT_TRUE(kit::focusShows(expected));
        if (away == Away::remade)
            p.run->show();
        else
            giveBack();
        focuswalk::settle();
        EXPECT_EQ(QApplication::focusWidget(), expected)
            << "the control coming back takes nothing from where the keyboard went";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, KeyboardKept,
    testing::Values(AwayCase{"disabled", Away::disabled}, AwayCase{"itsRowDisabled", Away::rowDisabled},
                    AwayCase{"hidden", Away::hidden}, AwayCase{"madeAnewInItsPlace", Away::remade}),
    [](const testing::TestParamInfo<AwayCase>& info) { return std::string(info.param.name); });

// Busy, "Run" keeps the keyboard and its ring: Space, Return, a click and a
// reader's press do nothing, a reader hears it busy, and Tab goes on as ever.
TEST(KeyboardKeptTest, ABusyControlKeepsTheKeyboardAndAPressOnItDoesNothing) {
    Page p;
    QSignalSpy clicked(p.run, &QPushButton::clicked);
    QObject::connect(p.run, &QPushButton::clicked, p.window.get(), [&p] { kit::setBusy(p.run, true); });
    p.press(Qt::Key_Space);
    ASSERT_EQ(clicked.size(), 1);
    ASSERT_TRUE(kit::isBusy(p.run));
    EXPECT_TRUE(p.run->hasFocus());
    EXPECT_TRUE(kit::focusShows(p.run));
    EXPECT_TRUE(p.ringAround(p.run));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(p.run);
    ASSERT_TRUE(face);
    EXPECT_TRUE(face->state().busy) << "a reader hears it busy";

    p.press(Qt::Key_Space);
    p.press(Qt::Key_Return);
    p.press(Qt::Key_Enter);
    QTest::mouseClick(p.run, Qt::LeftButton);
    focuswalk::settle();
    if (QAccessibleActionInterface* actions = face->actionInterface())
        actions->doAction(QAccessibleActionInterface::pressAction());
    focuswalk::settle();
    EXPECT_EQ(clicked.size(), 1) << "a press on a busy control does nothing";
    EXPECT_TRUE(p.run->hasFocus());
    EXPECT_FALSE(p.fieldVisited());

    // The presses a busy control lets go by; a key that moves the keyboard is not one.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    EXPECT_TRUE(kit::pressOnBusy(p.run, &space));
    EXPECT_FALSE(kit::pressOnBusy(p.run, &tab));
    EXPECT_FALSE(kit::pressOnBusy(p.copy, &space));

    p.press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), p.copy);
    // It looks as a disabled one beside it does: a press on it does nothing now.
    auto* resting = Page::button(p.run->text(), p.row);
    p.row->layout()->addWidget(resting);
    resting->setEnabled(false);
    focuswalk::settle();
    resting->resize(p.run->size());
    QTest::mouseMove(p.window.get(), QPoint(1, 1));
    focuswalk::settle();
    EXPECT_EQ(p.run->grab().toImage(), resting->grab().toImage());
    kit::setBusy(p.run, false);
    EXPECT_FALSE(face->state().busy);
    p.press(Qt::Key_Backtab, Qt::ShiftModifier);
    p.press(Qt::Key_Space);
    EXPECT_EQ(clicked.size(), 2) << "no longer busy, it is pressed again";
}

// The keyboard waiting for a disabled "Run" as the page is made anew
// (`FocusKeeper`): it goes to the "Run" made in its place, with its ring.
TEST(KeyboardKeptTest, APageMadeAnewWhileTheKeyboardWaitsGivesItToTheControlMadeInItsPlace) {
    Page p;
    p.run->setEnabled(false);
    focuswalk::settle();
    ASSERT_EQ(kit::keyboardWaitsFor(QApplication::focusWidget()), p.run);
    {
        const kit::FocusKeeper keeper(p.window.get());
        auto* row = static_cast<QHBoxLayout*>(p.row->layout());
        delete p.run;
        p.run = Page::button(QStringLiteral("Run"), p.row);
        row->insertWidget(0, p.run);
    }
    focuswalk::settle();
    EXPECT_TRUE(p.run->hasFocus()) << "the keyboard is on "
                                   << focuswalk::describe(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(kit::focusShows(p.run));
    EXPECT_FALSE(p.fieldVisited());
}

// A move of the keyboard made while a call over the bus is delivered (a
// reader's "move here") is the person's; the program's own, queued or not,
// is not, nor is a call that moves nothing.
TEST(KeyboardKeptTest, AMoveAskedOverTheBusIsThePersonsAndTheProgramsIsNot) {
    Page p;
    int moves = 0;
    QObject context;
    kit::onFocusMovedOverTheBus(&context, [&moves] { ++moves; });
    p.after->setFocus(Qt::OtherFocusReason);
    QMetaObject::invokeMethod(
        p.window.get(), [&p] { p.before->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    focuswalk::settle();
    ASSERT_TRUE(p.before->hasFocus());
    EXPECT_EQ(moves, 0) << "the program moved it";
    {
        const kit::AskedOverTheBus asked;
        p.copy->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(p.copy->hasFocus());
        EXPECT_EQ(moves, 1) << "a reader moved it";
        p.copy->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(moves, 1) << "a call that moves nothing is no step";
    }
    p.after->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(moves, 1) << "the program moved it";
    {
        QObject gone;
        kit::onFocusMovedOverTheBus(&gone, [] { ADD_FAILURE() << "told after its context went"; });
    }
    const kit::AskedOverTheBus asked;
    p.before->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(moves, 2);
}

} // namespace vitrel::test::kept
