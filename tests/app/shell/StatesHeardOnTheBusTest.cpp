// What a screen reader hears on the desktop's accessibility bus of the state
// each control shows, while a person works the real main window with the
// keys, in the light look at 1100×720 and the dark at 880×560: the bus
// carries every change (not only what Qt tells inside the app, which its
// bridge may drop), and a fresh read over the bus agrees with what shows.
// - a disclosure ("How this was made", "How this is calculated") tells each
//   change as Space opens and shuts it;
// - a picker opened by a key (the chat's Model, a draft's "Expect it", a
//   routine's Period) tells it is open, each arrow in its list is heard, and
//   it tells it is shut again;
// - a chip of the wizard's "Also watch" is a check box that says whether it
//   is chosen, told at each Space;
// - "Useful" tells it is checked;
// - Tab comes into a row of segments on the chosen one, a radio button that
//   says it is checked, and the arrows tell the one they pick;
// - every control that takes the keyboard takes it from the bus too (the
//   reader's "move the focus here", voice control), a card heard as a button
//   among them;
// - a card is heard as a button named by what it shows;
// - the chat's key field is there only for a model that needs a key;
// - a window a menu opens by keys is heard at a control it names.
#include "../../../bench/BenchLibrary.h"
#include "EveryChoiceFixture.h"
#include "PersonInput.h"
#include "ReaderSteps.h"
#include "RuleMadeReport.h"

#include "advisor/AdvisorModelKind.h"
#include "app/FocusWalk.h"
#include "app/Palettes.h"
#include "app/chat/ConversationText.h"
#include "app/kit/keys/FocusPlace.h"
#include "app/kit/keys/FocusRing.h"
#include "app/kit/reader/ReaderEvents.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/Tile.h"
#include "app/model/LabPageModel.h"
#include "app/model/Place.h"
#include "app/pages/lab/LabPage.h"
#include "app/shell/AboutDialog.h"
#include "app/shell/ChangelogView.h"
#include "app/shell/FeedbackSheet.h"
#include "app/shell/SettingsWindow.h"
#include "app/shell/Sidebar.h"
#include "common/AppVersion.h"
#include "lab/LabExperiment.h"
#include "lab/LabMetric.h"
#include "report/records/ReportRoutine.h"
#include "support/AtSpiBus.h"
#include "support/LabHistory.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QModelIndex>
#include <QPalette>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>

namespace vitrel::test {
namespace {

using person::press;
using person::settle;
using person::settleUntil;

// The test the reader met in the Lab, with a name of its own.
const QString kCaffeineTest = QStringLiteral("Caffeine after 14:00 and sleep length");

std::string said(const QWidget* w) {
    return w ? focuswalk::describe(const_cast<QWidget*>(w)).toStdString() : std::string("nothing");
}

class StatesHeardOnTheBus : public OnTheBus<EveryChoiceFixture>,
                            public testing::WithParamInterface<ReaderLook> {
protected:
    QPalette original = QApplication::palette();
    QString report;

    void TearDown() override {
        OnTheBus<EveryChoiceFixture>::TearDown();
        QApplication::setPalette(original);
        settle();
    }

    // The window with every choice (a Lab test named as the reader's was), a
    // report as the rules make it, in the look of the case. With
    // `realistic`, two months of every kind of data instead (VO₂max among them).
    AppModel& launch(bool realistic = false) {
        if (realistic) {
            EXPECT_TRUE(
                writeAll(path(QStringLiteral("library.json")), libraryFile(bench::realisticLibrary(60))));
        }
        AppModel& m = realistic ? make() : makeWithEveryChoice();
        if (!realistic)
            m.saveLab(magnesiumLookBack(m.boards().labCatalog(), now.date(), QStringLiteral("CAFFEINE"),
                                        kCaffeineTest));
        settings->setString(AppModel::kChangelogSeenKey, AppVersion::current());
        report = addRuleMadeReport(m).id;
        hooks.whatsNew = [](QWidget* parent) -> QDialog* { return new ChangelogView(parent); };
        hooks.feedback = [](QWidget* parent) -> QDialog* {
            return new FeedbackSheet(QUrl(QStringLiteral("http://127.0.0.1:9/feedback")), parent);
        };
        hooks.openSettings = [this] { SettingsWindow::open(*model, window.get()); };
        open();
        QApplication::setPalette(GetParam().dark ? darkPalette() : lightPalette());
        window->resize(GetParam().size);
        EXPECT_TRUE(person::bringToFront(window.get()));
        bus->settle();
        return m;
    }

    QWidget* shown(const QString& name) const {
        for (QWidget* w : window->findChildren<QWidget*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // Tab to the control, as a person walks to it (each key as the bus
    // hands it on), and what the bus carried is all in.
    ::testing::AssertionResult reach(QWidget* w) {
        if (!w) return ::testing::AssertionFailure() << "no control to reach";
        bus->settle();
        for (int i = 0; i < 150 && QApplication::focusWidget() != w; ++i) {
            if (!QApplication::focusWidget()) return ::testing::AssertionFailure() << "nothing has the focus";
            bus->press(Qt::Key_Tab);
        }
        if (QApplication::focusWidget() == w) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "Tab never reached " << said(w);
    }
    // The window given the keys back, as the window manager gives them once
    // a menu or list is gone.
    void keysBack() {
        if (QApplication::activeWindow() != window.get()) {
            EXPECT_TRUE(person::bringToFront(window.get()));
        }
        bus->settle();
    }
    // The changes of `state` the bus carried of `w` (of it made anew in its
    // place too: the same name and kind).
    static AtSpiEvents changesOf(const AtSpiEvents& heard, QStringView state, const QWidget* w) {
        AtSpiEvents out;
        for (const AtSpiEvent& e : heard.stateChanges(state)) {
            const auto* of = qobject_cast<const QWidget*>(e.object.data());
            if (e.object == w ||
                (of && w && of->objectName() == w->objectName() && of->metaObject() == w->metaObject() &&
                 of->accessibleName() == w->accessibleName()))
                out << e;
        }
        return out;
    }
};

} // namespace

// "How this was made" on a report and "How this is calculated" on VO₂max:
// each reads collapsed; Space opens it and the bus tells it expanded, Space
// again and it tells it collapsed; a fresh read agrees each time.
TEST_P(StatesHeardOnTheBus, ADisclosureTellsEachChange) {
    AppModel& m = launch(true);
    if (HasFatalFailure()) return;
    const auto openReport = [&] {
        m.setPlace(Place::report(report));
        settle();
    };
    const auto openVo2 = [&] { place(QStringLiteral("vo2")); };
    for (const auto& [screen, name, label] :
         {std::tuple{std::function<void()>(openReport), "receiptToggle", "How this was made"},
          std::tuple{std::function<void()>(openVo2), "vo2MethodToggle", "How this is calculated"}}) {
        SCOPED_TRACE(name);
        screen();
        QWidget* toggle = shown(QString::fromLatin1(name));
        ASSERT_TRUE(toggle);
        ASSERT_TRUE(reach(toggle));
        const AtSpiRead before = bus->read(toggle);
        EXPECT_EQ(before.name, QLatin1String(label));
        EXPECT_TRUE(before.has(u"expandable")) << "not heard as something that opens";
        EXPECT_FALSE(before.has(u"expanded"));
        for (const bool open : {true, false}) {
            const AtSpiEvents heard = bus->press(Qt::Key_Space);
            ASSERT_EQ(QApplication::focusWidget(), toggle) << said(QApplication::focusWidget());
            const AtSpiEvents told = changesOf(heard, u"expanded", toggle);
            ASSERT_EQ(told.size(), 1) << "its change is not carried once:\n" << heard.text();
            EXPECT_EQ(told.front().detail1, int(open)) << told.front().line().toStdString();
            EXPECT_EQ(told.front().source.has(u"expanded"), open) << told.front().line().toStdString();
            const AtSpiRead now = bus->read(toggle);
            EXPECT_EQ(now.has(u"expanded"), open);
            EXPECT_EQ(now.has(u"collapsed"), !open);
        }
    }
    ASSERT_TRUE(window->isVisible());
}

// The chat's Model and a draft's "Expect it" open by Space, each a menu
// running its own loop, and a routine's Period by Alt+Down: each tells the
// bus it is expanded as its list opens, every arrow in the list is heard
// as the item it comes to, and it tells it is collapsed as Escape shuts it.
TEST_P(StatesHeardOnTheBus, APickerOpenedByAKeyTellsItIsOpenAndEachArrowIsHeard) {
    AppModel& m = launch();
    if (HasFatalFailure()) return;
    // Each key as the desktop hands it on, through the bus's registry: it
    // reaches the app once the registry answers, which on a busy machine may
    // be after the bus has settled once. What it did is waited for, then
    // what the bus carried since it was pressed is all in.
    bus->setKeysThroughTheRegistry(true);
    const auto pressUntil = [&](Qt::Key key, Qt::KeyboardModifiers modifiers,
                                const std::function<bool()>& done) {
        const qsizetype from = bus->mark();
        bus->press(key, modifiers);
        settleUntil(done, 3000);
        bus->settle();
        return bus->since(from);
    };
    // A menu button: its menu is worked from inside the loop it runs.
    const auto byMenu = [&](QWidget* picker) {
        ASSERT_TRUE(picker);
        ASSERT_TRUE(reach(picker));
        const qsizetype mark = bus->mark();
        bool looked = false;
        AtSpiEvents opening;
        QStringList arrows; // what each Down was heard as
        QStringList items;  // the item each Down came to
        QObject scope;
        std::function<void(int)> work = [&](int tries) {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible()) {
                if (tries > 0) QTimer::singleShot(10, &scope, [&work, tries] { work(tries - 1); });
                return;
            }
            looked = true;
            bus->settle();
            opening = bus->since(mark);
            // Down to each of its items.
            int choices = 0;
            for (QAction* a : menu->actions())
                choices += a->isVisible() && a->isEnabled() && !a->isSeparator();
            for (int i = 0; i < std::min(choices, 6); ++i) {
                QAction* was = menu->activeAction();
                const AtSpiEvents focus = pressUntil(Qt::Key_Down, Qt::NoModifier, [&] {
                                              return menu->activeAction() != was;
                                          }).focus();
                arrows << (focus.isEmpty() ? QStringLiteral("(nothing)") : focus.last().source.name);
                // An arrow that moves nothing (at the end of the list) is heard as nothing.
                QAction* at = menu->activeAction();
                items << (at && at != was ? QString(at->text()).remove(QLatin1Char('&'))
                                          : QStringLiteral("(nothing)"));
            }
            EXPECT_GE(items.size() - items.count(QStringLiteral("(nothing)")), 2)
                << "the arrows move nothing";
            pressUntil(Qt::Key_Escape, Qt::NoModifier, [&] { return !menu->isVisible(); });
        };
        QTimer::singleShot(10, &scope, [&work] { work(200); });
        // Space opens it; the menu's loop runs until Escape shuts it.
        bus->press(Qt::Key_Space);
        ASSERT_TRUE(looked) << "no menu opened";
        keysBack();
        const AtSpiEvents opened = changesOf(opening, u"expanded", picker);
        ASSERT_EQ(opened.size(), 1) << "its opening is not carried once:\n" << opening.text();
        EXPECT_EQ(opened.front().detail1, 1);
        EXPECT_EQ(arrows, items) << "the arrows in its list are not heard as the items they come to";
        const AtSpiEvents all = bus->since(mark);
        const AtSpiEvents told = changesOf(all, u"expanded", picker);
        ASSERT_EQ(told.size(), 2) << "its closing is not carried:\n" << all.text();
        EXPECT_EQ(told.back().detail1, 0);
        EXPECT_FALSE(bus->read(picker).has(u"expanded"));
    };
    // A picker of Qt's: its list shows without a loop of its own.
    const auto byList = [&](QComboBox* picker) {
        ASSERT_TRUE(picker);
        ASSERT_TRUE(reach(picker));
        EXPECT_TRUE(bus->read(picker).has(u"expandable"));
        const qsizetype mark = bus->mark();
        const AtSpiEvents opening =
            pressUntil(Qt::Key_Down, Qt::AltModifier, [&] { return picker->view()->isVisible(); });
        ASSERT_TRUE(picker->view()->isVisible());
        // Heard where its list opens: on the row of its choice, never on a list with no name.
        const AtSpiEvents landed = opening.focus();
        ASSERT_FALSE(landed.isEmpty()) << "its list is not heard as it opens:\n" << opening.text();
        for (const AtSpiEvent& e : landed)
            EXPECT_FALSE(e.source.name.isEmpty()) << "heard with no name:\n" << opening.text();
        EXPECT_EQ(landed.last().source.name, picker->currentText()) << opening.text();
        EXPECT_EQ(landed.last().source.role, QStringLiteral("list item")) << opening.text();
        const AtSpiEvents opened = changesOf(opening, u"expanded", picker);
        ASSERT_EQ(opened.size(), 1) << "its opening is not carried once:\n" << opening.text();
        EXPECT_EQ(opened.front().detail1, 1);
        EXPECT_TRUE(bus->read(picker).has(u"expanded"));
        // Down to each choice below the one it shows (two at most).
        const int below = std::min(2, picker->count() - 1 - picker->currentIndex());
        ASSERT_GE(below, 1) << "no choice below the one it shows";
        for (int i = 0; i < below; ++i) {
            const QModelIndex was = picker->view()->currentIndex();
            const AtSpiEvents down = pressUntil(Qt::Key_Down, Qt::NoModifier,
                                                [&] { return picker->view()->currentIndex() != was; });
            const std::optional<AtSpiEvent> focus = down.lastFocus();
            ASSERT_TRUE(focus) << "an arrow in its list is not heard (keys to "
                               << said(QApplication::activePopupWidget()->focusWidget()) << ", focus on "
                               << said(QApplication::focusWidget()) << "):\n"
                               << down.text();
            EXPECT_EQ(focus->source.name, picker->view()->currentIndex().data().toString()) << down.text();
        }
        pressUntil(Qt::Key_Escape, Qt::NoModifier, [&] { return !picker->view()->isVisible(); });
        keysBack();
        EXPECT_EQ(QApplication::focusWidget(), picker) << said(QApplication::focusWidget());
        const AtSpiEvents all = bus->since(mark);
        const AtSpiEvents told = changesOf(all, u"expanded", picker);
        ASSERT_EQ(told.size(), 2) << "its closing is not carried:\n" << all.text();
        EXPECT_EQ(told.back().detail1, 0);
        EXPECT_FALSE(bus->read(picker).has(u"expanded"));
    };

    place(SidebarKey::chat(m.sessions().front().id));
    {
        SCOPED_TRACE("the chat's Model");
        byMenu(shown(QStringLiteral("modelMenu")));
    }
    auto* page = qobject_cast<LabPage*>(place(QStringLiteral("lab")));
    ASSERT_TRUE(page);
    page->state().setScreen(LabScreen::detail(QStringLiteral("DRAFT")));
    settle();
    {
        SCOPED_TRACE("a draft's Expect it");
        byMenu(shown(QStringLiteral("expectPicker")));
    }
    place(QStringLiteral("routines"));
    {
        SCOPED_TRACE("a routine's Period");
        byList(qobject_cast<QComboBox*>(shown(QStringLiteral("routinePeriod"))));
    }
    ASSERT_TRUE(window->isVisible());
}

// The wizard's "Also watch" chips: each is a check box that says whether it
// is chosen, as its fill shows; Space tells the change, and the chip the
// keyboard is on (made anew with the step) reads so afresh.
TEST_P(StatesHeardOnTheBus, AnAlsoWatchChipSaysWhetherItIsChosen) {
    launch();
    if (HasFatalFailure()) return;
    auto* page = qobject_cast<LabPage*>(lab([](LabPageModel& s) {
        s.openDescribed(s.catalog().stack.front().change, LabMetric::deep, QString());
        s.go(3);
    }));
    ASSERT_TRUE(page);
    QWidget* chip = nullptr;
    for (QWidget* w : page->findChildren<QWidget*>(QStringLiteral("alsoChip")))
        if (!chip && w->isVisible() && w->isEnabled()) chip = w;
    ASSERT_TRUE(chip) << "no chip to choose";
    const QString name = chip->accessibleName();
    ASSERT_TRUE(reach(chip));
    const AtSpiRead before = bus->read(chip);
    EXPECT_EQ(before.name, name);
    EXPECT_EQ(before.role, QLatin1String("check box"));
    EXPECT_FALSE(before.has(u"checked"));
    for (const bool chosen : {true, false}) {
        SCOPED_TRACE(chosen ? "chosen" : "left out");
        const AtSpiEvents heard = bus->press(Qt::Key_Space);
        QWidget* now = QApplication::focusWidget();
        ASSERT_TRUE(now && now->objectName() == QLatin1String("alsoChip") && now->accessibleName() == name)
            << said(now);
        EXPECT_EQ(qobject_cast<QAbstractButton*>(now)->isChecked(), chosen);
        // The chip pressed goes with the step made anew: its change is told,
        // then the keyboard is heard on the chip in its place, saying so.
        const AtSpiEvents told = heard.stateChanges(u"checked");
        ASSERT_FALSE(told.isEmpty()) << "its change is not carried:\n" << heard.text();
        for (const AtSpiEvent& e : told)
            EXPECT_EQ(e.detail1, int(chosen)) << "a wrong state is carried:\n" << heard.text();
        const AtSpiEvents focus = heard.focus();
        ASSERT_FALSE(focus.isEmpty()) << "the chip made anew is not heard:\n" << heard.text();
        EXPECT_EQ(focus.last().object, now) << heard.text();
        EXPECT_EQ(focus.last().source.has(u"checked"), chosen) << focus.last().line().toStdString();
        EXPECT_EQ(focus.last().source.role, QLatin1String("check box"));
        const AtSpiRead fresh = bus->read(now);
        EXPECT_EQ(fresh.role, QLatin1String("check box"));
        EXPECT_EQ(fresh.has(u"checked"), chosen) << "a fresh read says otherwise";
        EXPECT_TRUE(kit::focusShows(now));
    }
    ASSERT_TRUE(window->isVisible());
}

// "Useful" under a report is a toggle: it reads not checked, and Space
// checks it, carried with the keyboard still on it.
TEST_P(StatesHeardOnTheBus, UsefulTellsItIsChecked) {
    AppModel& m = launch();
    if (HasFatalFailure()) return;
    m.setPlace(Place::report(report));
    settle();
    QWidget* useful = shown(QStringLiteral("useful"));
    ASSERT_TRUE(useful);
    ASSERT_TRUE(reach(useful));
    const AtSpiRead before = bus->read(useful);
    EXPECT_TRUE(before.role == QLatin1String("check box") || before.role == QLatin1String("toggle button"))
        << "not heard as a toggle: " << before.role.toStdString();
    EXPECT_FALSE(before.has(u"checked"));
    const AtSpiEvents heard = bus->press(Qt::Key_Space);
    QWidget* now = QApplication::focusWidget();
    ASSERT_TRUE(now && now->objectName() == QLatin1String("useful")) << said(now);
    const AtSpiEvents told = changesOf(heard, u"checked", now);
    ASSERT_FALSE(told.isEmpty()) << "the change is not carried:\n" << heard.text();
    EXPECT_EQ(told.last().detail1, 1) << heard.text();
    EXPECT_TRUE(bus->read(now).has(u"checked"));
    ASSERT_TRUE(m.run(report) && m.run(report)->feedback);
    EXPECT_TRUE(m.run(report)->feedback->useful);
    ASSERT_TRUE(window->isVisible());
}

// A routine's "When it runs" and its look: Tab comes into the row on the
// chosen segment, heard as a checked radio button; Right picks the next,
// heard as it lands, checked.
TEST_P(StatesHeardOnTheBus, TabComesIntoASegmentRowOnTheChosenSegment) {
    AppModel& m = launch();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(selectRoutineChosenMidRow(m));
    place(QStringLiteral("routines"));
    int rows = 0;
    for (const char* name : {"routineCadence", "routinePersonality"}) {
        QWidget* row = shown(QString::fromLatin1(name));
        if (!row) continue; // too narrow: the cadence shows as a picker
        SCOPED_TRACE(name);
        ++rows;
        const QList<QAbstractButton*> segments = shownSegments(row);
        ASSERT_GE(segments.size(), 3);
        QAbstractButton* chosen = chosenSegment(segments);
        ASSERT_TRUE(chosen);
        const qsizetype at = segments.indexOf(chosen);
        ASSERT_LT(at + 1, segments.size());
        // From the control before the row.
        ASSERT_TRUE(backTabOutOf(row, chosen));
        AtSpiEvents heard = bus->press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), chosen) << said(QApplication::focusWidget());
        std::optional<AtSpiEvent> landed = heard.lastFocus();
        ASSERT_TRUE(landed) << heard.text();
        EXPECT_EQ(landed->object, chosen) << heard.text();
        EXPECT_EQ(landed->source.role, QLatin1String("radio button"));
        EXPECT_TRUE(landed->source.has(u"checked")) << landed->line().toStdString();
        heard = bus->press(Qt::Key_Right);
        ASSERT_EQ(QApplication::focusWidget(), segments[at + 1]);
        landed = heard.lastFocus();
        ASSERT_TRUE(landed) << heard.text();
        EXPECT_EQ(landed->object, segments[at + 1]) << heard.text();
        EXPECT_EQ(landed->source.name, segments[at + 1]->text());
        EXPECT_TRUE(landed->source.has(u"checked")) << heard.text();
        const AtSpiEvents checked = changesOf(heard, u"checked", segments[at + 1]);
        ASSERT_FALSE(checked.isEmpty()) << heard.text();
        EXPECT_EQ(checked.last().detail1, 1);
        press(Qt::Key_Left);
        EXPECT_EQ(QApplication::focusWidget(), chosen);
    }
    EXPECT_GE(rows, 1);
    const std::optional<ReportRoutine> stored = m.routine(QStringLiteral("builtin.caffeine_bedtime"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->personality, std::optional<QString>(QStringLiteral("analytical")));
    EXPECT_EQ(stored->cadence, ReportRoutine::Cadence::daily);
    ASSERT_TRUE(window->isVisible());
}

// The bus's "grab focus", as a reader's "move the focus here" and voice
// control ask it, with the keyboard in the sidebar: each control that takes
// the keyboard takes it (a Lab test's card heard as a button first), shows
// its ring, and the reader hears it there.
TEST_P(StatesHeardOnTheBus, EveryControlThatTakesTheKeyboardTakesItFromTheBus) {
    AppModel& m = launch();
    if (HasFatalFailure()) return;
    std::optional<ReportRoutine> routine = m.routine(QStringLiteral("builtin.caffeine_bedtime"));
    ASSERT_TRUE(routine);
    routine->cadence = ReportRoutine::Cadence::daily;
    m.saveRoutine(*routine);
    m.setSelectedRoutineID(routine->id);
    QStringList problems;
    int grabbed = 0;
    // A person who works the window by keys: Tab once.
    window->sidebar()->list()->setFocus(Qt::OtherFocusReason);
    press(Qt::Key_Tab);
    // From the sidebar, as the reader was.
    const auto grab = [&](QWidget* control, const QString& what) {
        if (!control) return problems << what + QStringLiteral(": not found"), void();
        window->sidebar()->list()->setFocus(Qt::TabFocusReason);
        bus->settle();
        ++grabbed;
        const qsizetype mark = bus->mark();
        const bool done = bus->grabFocus(control);
        bus->settle();
        if (!done) problems << what + QStringLiteral(": the bus's grab focus is refused");
        if (QApplication::focusWidget() != control)
            return problems << what + QStringLiteral(": the keyboard stays on ") +
                                   QString::fromStdString(said(QApplication::focusWidget())),
                   void();
        if (!kit::focusShows(control)) problems << what + QStringLiteral(": no ring");
        const AtSpiEvents focus = bus->since(mark).focus();
        if (focus.isEmpty() || focus.last().object != control)
            problems << what + QStringLiteral(": the reader does not hear it:\n") + bus->since(mark).lines();
    };
    const auto testCard = [&](const QString& name) -> QWidget* {
        for (QWidget* w : window->currentPage()->findChildren<QWidget*>(QStringLiteral("testRow")))
            if (w->isVisible() && w->accessibleName().startsWith(name)) return w;
        for (QWidget* w : window->currentPage()->findChildren<QWidget*>(QStringLiteral("testRow")))
            if (w->isVisible() && bus->read(w).name.startsWith(name)) return w;
        return nullptr;
    };
    place(QStringLiteral("lab"));
    grab(testCard(kCaffeineTest), QStringLiteral("the Lab's test card"));
    place(QStringLiteral("home"));
    QWidget* card = nullptr;
    for (kit::Card* c : window->currentPage()->findChildren<kit::Card*>())
        if (!card && c->isVisible() && (c->focusPolicy() & Qt::TabFocus)) card = c;
    grab(card, QStringLiteral("a card of Home"));
    place(QStringLiteral("routines"));
    grab(shown(QStringLiteral("routinePeriod")), QStringLiteral("a routine's Period"));
    if (QWidget* row = shown(QStringLiteral("routineCadence"))) {
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* b : row->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->isChecked()) chosen = b;
        grab(chosen, QStringLiteral("a segment"));
    }
    m.setPlace(Place::report(report));
    settle();
    grab(shown(QStringLiteral("receiptToggle")), QStringLiteral("a disclosure"));
    grab(shown(QStringLiteral("useful")), QStringLiteral("a toggle"));
    place(SidebarKey::chat(m.sessions().front().id));
    grab(shown(QStringLiteral("modelMenu")), QStringLiteral("the chat's Model"));
    QWidget* step1 = lab([](LabPageModel& s) {
        s.openDescribed(s.catalog().stack.front().change, LabMetric::deep, QString());
        s.go(1);
    });
    ASSERT_TRUE(step1);
    grab(shown(QStringLiteral("changeCard")), QStringLiteral("a change to pick"));
    lab([](LabPageModel& s) {
        s.openDescribed(s.catalog().stack.front().change, LabMetric::deep, QString());
        s.go(3);
    });
    QWidget* chip = nullptr;
    for (QWidget* w : window->currentPage()->findChildren<QWidget*>(QStringLiteral("alsoChip")))
        if (!chip && w->isVisible() && w->isEnabled()) chip = w;
    grab(chip, QStringLiteral("an Also watch chip"));
    // At the smallest size the cadence is a picker, not a row of segments.
    EXPECT_GE(grabbed, 8);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(window->isVisible());
}

// Each card a person meets with Tab on Home, Sleep, Training and the Lab is
// heard on the bus as a push button named by what it shows: every word on it
// is in its name or its description.
TEST_P(StatesHeardOnTheBus, ACardIsHeardAsAButtonNamedByWhatItShows) {
    launch();
    if (HasFatalFailure()) return;
    QStringList problems;
    int cards = 0;
    for (const char* key : {"home", "sleep", "training", "lab"}) {
        QWidget* page = place(QString::fromLatin1(key));
        ASSERT_TRUE(page) << key;
        QWidget* first = kit::firstControl(page);
        ASSERT_TRUE(first) << key;
        AtSpiEvents heard = bus->hearOn([&] { first->setFocus(Qt::TabFocusReason); });
        QList<QWidget*> seen;
        for (int i = 0; i < 120; ++i) {
            QWidget* at = QApplication::focusWidget();
            if (!at || seen.contains(at) || !page->isAncestorOf(at)) break;
            seen << at;
            const bool card = qobject_cast<kit::Card*>(at) != nullptr ||
                              (qobject_cast<kit::Tile*>(at) && !qobject_cast<kit::Tile*>(at)->isCheckable());
            if (card) {
                ++cards;
                const QString where =
                    QString::fromLatin1(key) + QStringLiteral(": ") + focuswalk::describe(at);
                const AtSpiEvents focus = heard.focus();
                if (focus.isEmpty() || focus.last().object != at) {
                    problems << where + QStringLiteral(": no focus heard:\n") + heard.lines();
                } else {
                    const AtSpiRead& r = focus.last().source;
                    if (r.role != QLatin1String("push button") && r.role != QLatin1String("radio button"))
                        problems << where + QStringLiteral(": heard as a %1, not a button").arg(r.role);
                    if (r.name.isEmpty()) problems << where + QStringLiteral(": heard with no name");
                    const QString read = r.name + QLatin1Char(' ') + r.description;
                    for (const QString& word : wordsShownOn(at))
                        if (!read.contains(word))
                            problems << where +
                                            QStringLiteral(": shows \"%1\", heard \"%2\"").arg(word, read);
                }
            }
            heard = bus->press(Qt::Key_Tab);
        }
    }
    EXPECT_GE(cards, 4) << "too few cards met";
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(window->isVisible());
}

// A cloud model with no key, asked a question: the key field shows and is
// heard, named for the key it takes. The local model chosen then by keys:
// the field goes, as a reader hears it; back on the cloud model, it is back.
TEST_P(StatesHeardOnTheBus, TheChatsKeyFieldIsThereOnlyForAModelThatNeedsAKey) {
    AppModel& m = launch();
    if (HasFatalFailure()) return;
    place(SidebarKey::chat(m.sessions().front().id));
    auto* menu = qobject_cast<QToolButton*>(shown(QStringLiteral("modelMenu")));
    ASSERT_TRUE(menu);
    const auto pickModel = [&](const std::function<bool(const AdvisorModelKind&)>& wanted) {
        ASSERT_TRUE(reach(menu));
        QString title;
        for (const auto& choice : ConversationText::modelChoices(m.ollamaModels(), m.onDeviceOffered()))
            if (title.isEmpty() && wanted(choice.kind)) title = choice.title;
        ASSERT_FALSE(title.isEmpty());
        // In the menu, from inside its loop: Down to the title, then Return.
        QObject scope;
        std::function<void(int)> pick = [&](int tries) {
            auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!open || !open->isVisible()) {
                if (tries > 0) QTimer::singleShot(10, &scope, [&pick, tries] { pick(tries - 1); });
                return;
            }
            const auto at = [&] {
                return open->activeAction() &&
                       QString(open->activeAction()->text()).remove(QLatin1Char('&')) == title;
            };
            for (int i = 0; i < 12 && !at(); ++i)
                QTest::keyClick(open, Qt::Key_Down);
            QTest::keyClick(open, at() ? Qt::Key_Return : Qt::Key_Escape);
        };
        QTimer::singleShot(10, &scope, [&pick] { pick(200); });
        const QPointer<QWidget> pressed = menu;
        QTest::keyPress(menu, Qt::Key_Space);
        if (pressed) QTest::keyRelease(pressed, Qt::Key_Space);
        ASSERT_TRUE(settleUntil([] { return !QApplication::activePopupWidget(); }));
        keysBack();
        ASSERT_TRUE(settleUntil([&] { return m.model().menuTitle() == title; })) << title.toStdString();
    };
    // Tab from the Model round the window: whether the key field is a stop
    // a reader hears, and its name when it is.
    const auto keyFieldHeard = [&]() -> std::optional<QString> {
        EXPECT_TRUE(reach(menu));
        const qsizetype mark = bus->mark();
        for (int i = 0; i < 40; ++i) {
            bus->press(Qt::Key_Tab);
            if (QApplication::focusWidget() == menu) break;
        }
        for (const AtSpiEvent& e : bus->since(mark).focus())
            if (e.object && e.object->objectName() == QLatin1String("keyField")) return e.source.name;
        return std::nullopt;
    };
    pickModel([](const AdvisorModelKind& k) { return k.keyAccount().has_value(); });
    if (HasFatalFailure()) return;
    const AdvisorModelKind cloud = m.model();
    QWidget* question = shown(QStringLiteral("questionField"));
    ASSERT_TRUE(question);
    ASSERT_TRUE(reach(question));
    QTest::keyClicks(question, QStringLiteral("How did I sleep?"));
    press(Qt::Key_Return);
    ASSERT_TRUE(settleUntil([&] { return m.showKeyField(); }));
    bus->settle();
    EXPECT_EQ(keyFieldHeard(), std::optional<QString>(cloud.menuTitle() + QStringLiteral(" API key")));

    pickModel([](const AdvisorModelKind& k) { return !k.keyAccount().has_value(); });
    if (HasFatalFailure()) return;
    EXPECT_EQ(keyFieldHeard(), std::nullopt)
        << "the key field stays for " << m.model().menuTitle().toStdString();
    pickModel([&](const AdvisorModelKind& k) { return k == cloud; });
    if (HasFatalFailure()) return;
    EXPECT_TRUE(keyFieldHeard().has_value()) << "the key field is not back";
    ASSERT_TRUE(window->isVisible());
}

// Each item of the Vitrel menu that opens a window, and Help's About, picked
// by keys (Alt, the arrows, Down, Return): the last focus the bus carries is
// the control the window's keyboard is on, named.
TEST_P(StatesHeardOnTheBus, AWindowAMenuOpensByKeysIsHeardAtANamedControl) {
    launch();
    if (HasFatalFailure()) return;
    place(QStringLiteral("home"));
    int opened = 0;
    for (QAction* top : window->menuBar()->actions()) {
        QMenu* menu = top->menu();
        if (!isAppOrHelpMenu(menu)) continue;
        for (QAction* item : menu->actions()) {
            if (!opensAWindow(item)) continue;
            SCOPED_TRACE(item->objectName().toStdString());
            ASSERT_TRUE(person::bringToFront(window.get()));
            bus->settle();
            const qsizetype mark = bus->mark();
            QWidget* opens = openFromMenuBarByKeys(window.get(), top, item);
            ASSERT_TRUE(opens);
            // Past a holder's wait: what a reader hears in the end.
            bus->settle();
            kit::settleReaderWaits();
            bus->settle();
            ++opened;
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus && focus->window() == opens) << said(focus);
            const AtSpiEvents heard = bus->since(mark).focus();
            ASSERT_FALSE(heard.isEmpty()) << bus->since(mark).text();
            EXPECT_EQ(heard.last().object, focus) << heard.text();
            EXPECT_FALSE(heard.last().source.name.isEmpty()) << heard.last().line().toStdString();
            closeOpened(opens);
            settle();
        }
    }
    EXPECT_EQ(opened, 5);
    ASSERT_TRUE(window->isVisible());
}

// The sidebar by its arrows from Home down to Nutrition, each place's first
// visit: each row is heard as the keyboard comes to it, a tree item named as
// it reads; and the row a reader was told of stays there to be read while
// the sidebar's other rows are made anew (a chat comes, and the chats are
// drawn again, as they are at each change of them).
TEST_P(StatesHeardOnTheBus, EachPlaceTheSidebarsArrowsComeToIsHeardAtARowThatStays) {
    AppModel& m = launch(true);
    if (HasFatalFailure()) return;
    place(QStringLiteral("home"));
    window->sidebar()->list()->setFocus(Qt::TabFocusReason);
    bus->settle();
    auto chats = m.sessions();
    QStringList problems;
    int rows = 0;
    while (window->sidebar()->current() != QLatin1String("nutrition") && rows < 12) {
        const QString from = window->sidebar()->current();
        const AtSpiEvents heard = bus->press(Qt::Key_Down);
        const QString key = window->sidebar()->current();
        ASSERT_NE(key, from) << "Down stays on " << from.toStdString();
        ASSERT_EQ(QApplication::focusWidget(), window->sidebar()->list());
        ++rows;
        const QString row = window->sidebar()->item(key)->text(0);
        const std::optional<AtSpiEvent> told = heard.lastFocus();
        if (!told || told->source.name != row || !told->source.error.isEmpty() ||
            told->source.role != QLatin1String("tree item") || !told->source.has(u"focused")) {
            problems << row + QStringLiteral(": not heard at its row:\n") + heard.lines();
            continue;
        }
        chats << chatNamed(QStringLiteral("Chat %1").arg(rows));
        m.setSessions(chats);
        settle();
        bus->settle();
        const AtSpiRead again = bus->readAt(told->path);
        if (again.name != row || !again.has(u"focused"))
            problems << row + QStringLiteral(": gone from where it was told: ") + again.name +
                            QLatin1Char(' ') + again.error;
    }
    EXPECT_EQ(window->sidebar()->current(), QStringLiteral("nutrition"));
    EXPECT_GE(rows, 7);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(window->isVisible());
}

// The bus's "grab focus" on a row of the sidebar (a place, a chat), as a
// reader's "move the focus here" and voice control ask it, from a page: the
// keyboard goes to the row, with its ring, the row's place opens as the
// arrows open it, and a reader hears the row.
TEST_P(StatesHeardOnTheBus, ASidebarRowTakesTheKeyboardFromTheBus) {
    AppModel& m = launch();
    if (HasFatalFailure()) return;
    QTreeWidget* list = window->sidebar()->list();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list);
    ASSERT_TRUE(face);
    const auto childNamed = [&](const QString& name) {
        for (int i = 0; i < face->childCount(); ++i)
            if (QAccessibleInterface* row = face->child(i); row && row->text(QAccessible::Name) == name)
                return i;
        return -1;
    };
    place(QStringLiteral("home"));
    // A person who works the window by keys: Tab once.
    press(Qt::Key_Tab);
    for (const QString& key :
         {QStringLiteral("lab"), QStringLiteral("sleep"), SidebarKey::chat(m.sessions().front().id)}) {
        SCOPED_TRACE(key.toStdString());
        // From the page on show, as a reader is there.
        QWidget* first = kit::firstControl(window->currentPage());
        ASSERT_TRUE(first);
        first->setFocus(Qt::TabFocusReason);
        bus->settle();
        const QString name = window->sidebar()->item(key)->text(0);
        const int child = childNamed(name);
        ASSERT_GE(child, 0);
        const qsizetype mark = bus->mark();
        EXPECT_TRUE(bus->grabFocusAt(AtSpiBus::pathOf(list, child))) << "the bus's grab focus is refused";
        settle();
        bus->settle();
        EXPECT_EQ(QApplication::focusWidget(), list) << said(QApplication::focusWidget());
        EXPECT_EQ(window->sidebar()->current(), key);
        EXPECT_TRUE(kit::focusShows(list)) << "no ring";
        const std::optional<AtSpiEvent> told = bus->since(mark).lastFocus();
        ASSERT_TRUE(told) << bus->since(mark).text();
        EXPECT_EQ(told->source.name, name) << bus->since(mark).text();
        EXPECT_TRUE(told->source.has(u"focused")) << told->line().toStdString();
    }
    ASSERT_TRUE(window->isVisible());
}

// The chat's key field says the key it takes in its name and again in its
// description (what it shows while empty). A cloud model picked: both
// change, and a reader is told each, so that it keeps no description of the
// model before; a fresh read says the same.
TEST_P(StatesHeardOnTheBus, TheKeyFieldsNameAndDescriptionAreEachToldAsAModelIsPicked) {
    AppModel& m = launch();
    if (HasFatalFailure()) return;
    m.setModel(AdvisorModelKind::ollama(QStringLiteral("llama3.1:8b")));
    place(SidebarKey::chat(m.sessions().front().id));
    auto* key = window->findChild<QLineEdit*>(QStringLiteral("keyField"));
    ASSERT_TRUE(key);
    bus->settle();
    for (const AdvisorModelKind& model : {AdvisorModelKind::anthropic(), AdvisorModelKind::openai()}) {
        SCOPED_TRACE(model.menuTitle().toStdString());
        const QString name = model.menuTitle() + QStringLiteral(" API key");
        const AtSpiEvents heard = bus->hearOn([&] {
            m.setModel(model);
            settle();
        });
        ASSERT_EQ(key->accessibleName(), name);
        const AtSpiEvents told = heard.of(key);
        const AtSpiEvents names = told.ofType(u"object:property-change:accessible-name");
        const AtSpiEvents descriptions = told.ofType(u"object:property-change:accessible-description");
        ASSERT_FALSE(names.isEmpty()) << "its new name is not told:\n" << heard.text();
        ASSERT_FALSE(descriptions.isEmpty()) << "its new description is not told:\n" << heard.text();
        EXPECT_EQ(descriptions.last().source.description, name) << heard.text();
        const AtSpiRead now = bus->read(key);
        EXPECT_EQ(now.name, name);
        EXPECT_EQ(now.description, name);
    }
    ASSERT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Looks, StatesHeardOnTheBus, testing::ValuesIn(kReaderLooks), readerLookName);

} // namespace vitrel::test
