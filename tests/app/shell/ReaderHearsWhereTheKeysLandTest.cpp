// While the keyboard moves, a screen reader hears only where it lands, once:
// a key that makes the page anew is heard as the control it lands on, never
// the sidebar or a holder it passed on the way, nor a control that went; an
// arrow in a list, and Tab into it, as the list's current row, never the
// bare list; a row of the routines as that row, not the editor's pickers
// filled anew for it; Ctrl+N as the new chat's question box; the start as
// What's New's first control. Each case by keys in the real window, in the
// light look at the window's size and the dark look at its smallest. What a
// reader hears is what the kit's rule lets through, from the key until what
// it set off has run and the rule has judged what it waits on.
#include "../../../bench/BenchLibrary.h"
#include "EveryChoiceFixture.h"
#include "PersonInput.h"
#include "RuleMadeReport.h"

#include "app/ReaderBus.h"
#include "app/kit/keys/FocusPlace.h"
#include "app/kit/reader/ReaderEvents.h"
#include "app/kit/reader/ValueFaces.h"
#include "app/model/HomeModel.h"
#include "app/model/LabPageModel.h"
#include "app/pages/lab/LabPage.h"
#include "app/shell/ChangelogView.h"
#include "app/shell/Sidebar.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTreeWidget>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

using namespace vitrel;
using namespace vitrel::test;

namespace {

struct Look {
    const char* name;
    bool dark;
    QSize size;
};

const Look looks[] = {{"light", false, QSize(1100, 720)}, {"dark", true, QSize(880, 560)}};

// What a control shows as its choice, for a reader: a picker, a spin box, a
// date field, the kit's stepper, a menu button that shows its choice.
bool isValueControl(const QObject* o) {
    const auto* w = qobject_cast<const QWidget*>(o);
    return w && (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
                 qobject_cast<const kit::Stepper*>(w) || kit::picksByMenu(w));
}

bool isChoiceNews(QAccessible::Event type) {
    switch (type) {
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::ValueChanged:
    case QAccessible::StateChanged:
        return true;
    default:
        return false;
    }
}

// What a reader heard from one key, and where the keyboard went meanwhile.
struct AfterKey {
    QList<Heard> heard;
    QList<Heard> focus;
    // Controls the focus passed on its way, as Qt moved it.
    QStringList passed;
    QPointer<QWidget> landed;

    // What a reader speaks of it: the focus, and what changed in a control.
    QString log() const {
        QList<Heard> spoken;
        for (const Heard& h : heard)
            if (h.type == QAccessible::Focus || isChoiceNews(h.type) || h.type == QAccessible::Selection ||
                h.type == QAccessible::SelectionAdd || h.type == QAccessible::SelectionRemove)
                spoken << h;
        QString out = QStringLiteral("\n  heard:\n  ") +
                      ReaderBus::lines(spoken).replace(QLatin1Char('\n'), QStringLiteral("\n  "));
        if (!passed.isEmpty())
            out += QStringLiteral("\n  the focus went to: ") + passed.join(QStringLiteral(", "));
        return out;
    }
};

class ReaderLandingTest : public EveryChoiceFixture, public ::testing::WithParamInterface<Look> {
protected:
    std::optional<ReaderBus> bus;
    const QPalette original = QApplication::palette();

    void TearDown() override {
        WindowFixture::TearDown();
        bus.reset();
        QApplication::setPalette(original);
        person::settle();
    }

    // The window in the case's look, in front, heard from now on.
    void openInLook() {
        QApplication::setPalette(GetParam().dark ? darkPalette() : lightPalette());
        open();
        window->resize(GetParam().size);
        ASSERT_TRUE(person::bringToFront(window.get()));
        bus.emplace();
    }

    QWidget* shown(const QString& name) const {
        for (QWidget* w : window->findChildren<QWidget*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    QWidget* shownStartingWith(const QString& prefix) const {
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->objectName().startsWith(prefix) && w->isVisible()) return w;
        return nullptr;
    }

    // The keyboard on `control`, as Tab puts it there.
    ::testing::AssertionResult focusOn(QWidget* control) {
        if (!control) return ::testing::AssertionFailure() << "no control to start from";
        person::scrollTo(control);
        control->setFocus(Qt::TabFocusReason);
        person::settle();
        kit::settleReaderWaits();
        person::settle();
        if (QApplication::focusWidget() != control)
            return ::testing::AssertionFailure()
                   << focuswalk::describe(control).toStdString() << " takes no focus";
        return ::testing::AssertionSuccess();
    }

    // The key on the control with the focus, as a reader hears it until what
    // it set off has run and the rule has judged the holders it waits on.
    AfterKey press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        AfterKey after;
        const qsizetype mark = bus->mark();
        QObject scope;
        QObject::connect(qApp, &QApplication::focusChanged, &scope, [&after](QWidget*, QWidget* now) {
            after.passed << (now ? focuswalk::describe(now) : QStringLiteral("nothing"));
        });
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        person::settle();
        kit::settleReaderWaits();
        person::settle();
        after.heard = bus->since(mark);
        after.focus = bus->focusSince(mark);
        after.landed = QApplication::focusWidget();
        return after;
    }

    // Heard once, where the keyboard landed, and nothing else spoken there:
    // no other focus, no choice of a control the key did not change.
    static void expectHeardOnceWhereItLanded(const AfterKey& after) {
        ASSERT_TRUE(after.landed) << "the keyboard went nowhere" << after.log().toStdString();
        ASSERT_EQ(after.focus.size(), 1)
            << "heard " << after.focus.size() << " focus events" << after.log().toStdString();
        const Heard& h = after.focus.front();
        EXPECT_EQ(h.object, after.landed.data()) << after.log().toStdString();
        EXPECT_TRUE(h.onShow && h.hasFocus) << after.log().toStdString();
        EXPECT_FALSE(h.name.isEmpty()) << "the control it landed on has no name" << after.log().toStdString();
        for (const Heard& other : after.heard)
            if (isChoiceNews(other.type) && isValueControl(other.object) &&
                other.object != after.landed.data())
                ADD_FAILURE() << "a control nobody changed says so: " << ReaderBus::line(other).toStdString()
                              << after.log().toStdString();
    }

    // As above, on the current row of a list, with the row's own words.
    static void expectHeardAsTheCurrentRow(const AfterKey& after, QAbstractItemView* list) {
        expectHeardOnceWhereItLanded(after);
        ASSERT_EQ(after.landed.data(), list) << after.log().toStdString();
        ASSERT_FALSE(after.focus.isEmpty());
        const Heard& h = after.focus.front();
        EXPECT_GE(h.child, 0) << "the bare list, naming no row" << after.log().toStdString();
        const QModelIndex row = list->currentIndex();
        const QVariant spoken = row.data(Qt::AccessibleTextRole);
        EXPECT_EQ(h.name, (spoken.isValid() ? spoken : row.data()).toString().simplified())
            << after.log().toStdString();
    }
};

// A key that makes the page anew, with where it starts and where it lands.
struct PageKey {
    const char* what;
    // Makes the screen and returns the control the key is pressed on.
    std::function<QWidget*(ReaderLandingTest&)> reach;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // The object name the keyboard lands on starts so.
    const char* lands;
};

class PageMadeAnewTest : public ReaderLandingTest {
public:
    using EveryChoiceFixture::lab;
    using EveryChoiceFixture::place;
    using ModelFixture::model;
    using ReaderLandingTest::shown;
    using ReaderLandingTest::shownStartingWith;
    using WindowFixture::window;

    // A look back at magnesium, on its last step.
    QWidget* lookBackChecked(const char* button) {
        lab([](LabPageModel&) {});
        QWidget* see = shown(QStringLiteral("seeItNow"));
        if (!see) return nullptr;
        see->setFocus(Qt::TabFocusReason);
        QTest::keyClick(see, Qt::Key_Space);
        person::settle();
        return shown(QString::fromLatin1(button));
    }

    void run(const QList<PageKey>& keys) {
        for (const PageKey& k : keys) {
            SCOPED_TRACE(k.what);
            ASSERT_TRUE(focusOn(k.reach(*this)));
            const AfterKey after = press(k.key, k.modifiers);
            expectHeardOnceWhereItLanded(after);
            ASSERT_TRUE(after.landed);
            EXPECT_TRUE(after.landed->objectName().startsWith(QLatin1String(k.lands)))
                << "landed on " << focuswalk::describe(after.landed).toStdString();
            // Where the keyboard really went: never out of the page to the
            // sidebar, while the page was made anew.
            for (const QString& passed : after.passed)
                EXPECT_FALSE(passed.contains(QLatin1String("sidebar"))) << after.log().toStdString();
        }
    }
};

} // namespace

// Space on the Lab's buttons that open another screen of it: each is heard
// as the control the new screen puts the keyboard on, alone. The Lab's
// list first, then a test's and the wizard's last step.
TEST_P(PageMadeAnewTest, TheLabsListKeysAreHeardWhereTheyLand) {
    makeWithEveryChoice();
    openInLook();
    const auto home = [](const char* name) {
        return [name](ReaderLandingTest& t) -> QWidget* {
            auto& f = static_cast<PageMadeAnewTest&>(t);
            f.lab([](LabPageModel&) {});
            return f.shown(QString::fromLatin1(name));
        };
    };
    run({
        {"Start", home("startButton"), Qt::Key_Space, {}, "stepButton1"},
        {"Try this", home("tryThis"), Qt::Key_Space, {}, "stepButton"},
        {"See it now", home("seeItNow"), Qt::Key_Space, {}, "stepButton4"},
    });
}

TEST_P(PageMadeAnewTest, TheLabsTestAndWizardKeysAreHeardWhereTheyLand) {
    makeWithEveryChoice();
    openInLook();
    const auto test = [](const char* id, const char* name) {
        return [id, name](ReaderLandingTest& t) -> QWidget* {
            auto& f = static_cast<PageMadeAnewTest&>(t);
            f.lab([id](LabPageModel& s) { s.setScreen(LabScreen::detail(QString::fromLatin1(id))); });
            return f.shown(QString::fromLatin1(name));
        };
    };
    const auto checked = [](const char* name) {
        return [name](ReaderLandingTest& t) -> QWidget* {
            return static_cast<PageMadeAnewTest&>(t).lookBackChecked(name);
        };
    };
    run({
        {"Save as draft", checked("saveDraftButton"), Qt::Key_Space, {}, "detailBack"},
        {"See the result", checked("startTestButton"), Qt::Key_Space, {}, "detailBack"},
        {"\u2039 Lab", test("READY", "detailBack"), Qt::Key_Space, {}, "startButton"},
    });
}

// Home's keys that open a report or a chat, and Ctrl+N from a page and from
// a chat's question box: each heard where it lands, a chat's question box
// (the new chat's too, where the keyboard stays on it).
TEST_P(PageMadeAnewTest, HomesKeysAndANewChatAreHeardWhereTheyLand) {
    ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), libraryFile(bench::realisticLibrary(60))));
    onDeviceReady = true;
    AppModel& m = make();
    m.setAppleNote(std::nullopt);
    addRuleMadeReport(m);
    ChatSession chat = chatNamed(QStringLiteral("Sleep this week"));
    chat.messages << turn(QStringLiteral("user"), QStringLiteral("How did I sleep?"))
                  << turn(QStringLiteral("assistant"), QStringLiteral("About **7 h** a night."));
    m.setSessions({chat});
    const QString chatKey = SidebarKey::chat(chat.id);
    openInLook();
    const auto home = [](const char* name) {
        return [name](ReaderLandingTest& t) -> QWidget* {
            auto& f = static_cast<PageMadeAnewTest&>(t);
            f.place(QStringLiteral("home"));
            f.model->feature<HomeModel>().setView(HomeModel::View::map);
            person::settle();
            return f.shownStartingWith(QString::fromLatin1(name));
        };
    };
    const auto questionOf = [chatKey](ReaderLandingTest& t) -> QWidget* {
        auto& f = static_cast<PageMadeAnewTest&>(t);
        f.place(chatKey);
        return f.shown(QStringLiteral("questionField"));
    };
    const auto training = [](ReaderLandingTest& t) -> QWidget* {
        return kit::firstControl(static_cast<PageMadeAnewTest&>(t).place(QStringLiteral("training")));
    };
    run({
        {"a report card", home("reportCard-"), Qt::Key_Space, {}, "homeLink"},
        {"Ask Advisor", home("homeAskAdvisor"), Qt::Key_Space, {}, "questionField"},
        {"a question link", home("briefQuestion0"), Qt::Key_Space, {}, "questionField"},
        {"Ctrl+N from a page", training, Qt::Key_N, Qt::ControlModifier, "questionField"},
        {"Ctrl+N from a chat", questionOf, Qt::Key_N, Qt::ControlModifier, "questionField"},
    });
}

// Down in the workouts, the nights and the sidebar, and Tab into each: the
// list is heard by its current row, once, never bare after it.
TEST_P(ReaderLandingTest, AListIsHeardByItsCurrentRowOnItsArrowsAndOnTabIntoIt) {
    makeWithEveryChoice();
    openInLook();
    struct List {
        const char* what;
        const char* place;
        const char* name;
    };
    for (const List& l :
         {List{"the workouts", "training", "trainingSessions"}, List{"the nights", "sleep", "sleepNightList"},
          List{"the sidebar", "bmi", "sidebarList"}}) {
        SCOPED_TRACE(l.what);
        place(QString::fromLatin1(l.place));
        auto* list = qobject_cast<QAbstractItemView*>(shown(QString::fromLatin1(l.name)));
        ASSERT_TRUE(list);
        ASSERT_TRUE(focusOn(list));
        for (const Qt::Key k : {Qt::Key_Down, Qt::Key_Up}) {
            const QString was = list->currentIndex().data().toString();
            const AfterKey after = press(k);
            EXPECT_NE(list->currentIndex().data().toString(), was) << "the arrow moved nothing";
            expectHeardAsTheCurrentRow(after, list);
        }
        // Tab into it from the stop before it.
        ASSERT_TRUE(person::tabTo(list));
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_NE(QApplication::focusWidget(), list);
        expectHeardAsTheCurrentRow(press(Qt::Key_Tab), list);
    }
}

// The sidebar's arrows onto a chat's row, past the section's heading: heard
// as that row, not the rows the sidebar made anew on the way.
TEST_P(ReaderLandingTest, TheSidebarsArrowOntoAChatIsHeardAsThatRowAlone) {
    AppModel& m = makeWithEveryChoice();
    m.setSessions({chatNamed(QStringLiteral("Sleep this week")), chatNamed(QStringLiteral("Training load"))});
    openInLook();
    place(QStringLiteral("nutrition"));
    QTreeWidget* list = window->sidebar()->list();
    ASSERT_TRUE(focusOn(list));
    for (const char* title : {"Sleep this week", "Training load"}) {
        SCOPED_TRACE(title);
        const AfterKey after = press(Qt::Key_Down);
        ASSERT_TRUE(m.place().isChat()) << "the arrow opened no chat";
        expectHeardAsTheCurrentRow(after, list);
        ASSERT_FALSE(after.focus.isEmpty());
        EXPECT_EQ(after.focus.front().name, QString::fromLatin1(title));
    }
}

// Down and Up in the routines' list: the next routine's row is heard, and
// none of its editor's pickers, filled anew for it, says it changed.
TEST_P(ReaderLandingTest, ARoutinesRowIsHeardWithoutItsEditorsPickers) {
    makeWithEveryChoice();
    openInLook();
    place(QStringLiteral("routines"));
    ASSERT_TRUE(focusOn(shownStartingWith(QStringLiteral("routineRow-"))));
    for (const Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) {
        QWidget* was = QApplication::focusWidget();
        const AfterKey after = press(k);
        EXPECT_NE(after.landed.data(), was) << "the arrow moved nothing";
        ASSERT_TRUE(after.landed);
        EXPECT_TRUE(after.landed->objectName().startsWith(QLatin1String("routineRow-")));
        expectHeardOnceWhereItLanded(after);
    }
}

// A start that shows What's New: the reader hears its first control, not
// the window's behind it first.
TEST_P(ReaderLandingTest, AStartWithWhatsNewIsHeardAtItsFirstControl) {
    hooks.whatsNew = [](QWidget* parent) -> QDialog* { return new ChangelogView(parent); };
    // The stored data is read once the window has painted, as at a start.
    ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), libraryFile(bench::realisticLibrary(60))));
    AppModel::Dependencies later = deps();
    later.listener.loadLater = true;
    model = std::make_unique<AppModel>(std::move(later));
    QApplication::setPalette(GetParam().dark ? darkPalette() : lightPalette());
    bus.emplace();
    open(false);
    ASSERT_FALSE(model->storesLoaded());
    window->resize(GetParam().size);
    window->show();
    ASSERT_TRUE(person::bringToFront(window.get()));
    QPointer<QDialog> sheet;
    ASSERT_TRUE(person::settleUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == QLatin1String("changelogView"))
                sheet = qobject_cast<QDialog*>(top);
        return sheet != nullptr;
    }));
    // As the window manager gives the sheet the keys.
    ASSERT_TRUE(person::bringToFront(sheet));
    person::settle();
    kit::settleReaderWaits();
    person::settle();
    const QList<Heard> focus = bus->focusSince(0);
    ASSERT_EQ(focus.size(), 1) << ReaderBus::lines(focus).toStdString();
    EXPECT_EQ(focus.front().object, QApplication::focusWidget());
    EXPECT_TRUE(sheet->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(focus.front().name, QStringLiteral("Done")) << ReaderBus::lines(focus).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, PageMadeAnewTest, ::testing::ValuesIn(looks),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Looks, ReaderLandingTest, ::testing::ValuesIn(looks),
                         [](const auto& info) { return std::string(info.param.name); });
