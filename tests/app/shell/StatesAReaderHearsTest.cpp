// What a screen reader is told of what a control is and of the state it is
// in, while a person works the real main window with the keys, heard on the
// bus as a reader hears it, in the light look at 1100×720 and the dark at
// 880×560:
// - a card that takes the focus is heard as the button it is, named by the
//   title and the line it shows, and every other word it shows is read too;
// - a disclosure ("How this was made", "How this is calculated") says it is
//   collapsed or expanded, and tells each change as Space opens and shuts it;
// - a toggle ("Useful") says it is checked, and tells the change;
// - a picker opened by Space ("Expect it", the chat's Model, a routine's
//   Period) says it is open while its list is, and tells it as it opens and
//   closes;
// - Tab comes into a row of segments on the chosen one and goes on from
//   there; the arrows pick along the row, as in a radio group;
// - the chat's key field shows only for a model that needs a key, and says
//   which key it takes;
// - each window a menu opens by keys lands on a control a reader can name.
#include "EveryChoiceFixture.h"
#include "PersonInput.h"
#include "ReaderSteps.h"
#include "RuleMadeReport.h"

#include "app/FocusWalk.h"
#include "app/Palettes.h"
#include "app/ReaderBus.h"
#include "app/chat/ConversationText.h"
#include "app/kit/keys/FocusPlace.h"
#include "app/kit/keys/FocusRing.h"
#include "app/kit/reader/ReaderEvents.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/ClampedLabel.h"
#include "app/kit/widgets/Tile.h"
#include "app/model/LabPageModel.h"
#include "app/model/Place.h"
#include "app/pages/lab/LabPage.h"
#include "app/pages/reports/ReportControls.h"
#include "app/shell/AboutDialog.h"
#include "app/shell/ChangelogView.h"
#include "app/shell/FeedbackSheet.h"
#include "app/shell/SettingsWindow.h"
#include "common/AppVersion.h"
#include "report/records/ReportRoutine.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace vitrel::test {
namespace {

using namespace person;

class StatesAReaderHearsTest : public EveryChoiceFixture, public testing::WithParamInterface<ReaderLook> {
protected:
    QPalette original = QApplication::palette();
    std::optional<ReaderBus> bus;

    void TearDown() override {
        WindowFixture::TearDown();
        bus.reset();
        QApplication::setPalette(original);
        settle();
    }

    // The window with every choice, a report as the rules make it and a
    // quiet one beside it, in the look of the case, the reader listening.
    // With `realistic`, two months of every kind of data in place of the Lab's
    // days and tests (VO₂max among them).
    AppModel& launch(bool realistic = false) {
        if (realistic) {
            EXPECT_TRUE(
                writeAll(path(QStringLiteral("library.json")), libraryFile(bench::realisticLibrary(60))));
        }
        AppModel& m = realistic ? make() : makeWithEveryChoice();
        settings->setString(AppModel::kChangelogSeenKey, AppVersion::current());
        const ReportRun made = addRuleMadeReport(m);
        ReportBook book = m.reportBook();
        ReportRun quiet = made;
        quiet.id = QStringLiteral("QUIET");
        quiet.status = ReportRun::Status::insufficientData;
        quiet.gate.coverage = {3, 5, QStringLiteral("days"), {}};
        quiet.routineID = QStringLiteral("builtin.strength_week");
        quiet.routineName = QStringLiteral("Strength week");
        book.runs.insert(book.runs.begin() + 1, quiet);
        m.setReportBook(book);
        report = made.id;
        hooks.whatsNew = [](QWidget* parent) -> QDialog* { return new ChangelogView(parent); };
        hooks.feedback = [](QWidget* parent) -> QDialog* {
            return new FeedbackSheet(QUrl(QStringLiteral("http://127.0.0.1:9/feedback")), parent);
        };
        hooks.openSettings = [this] { SettingsWindow::open(*model, window.get()); };
        open();
        QApplication::setPalette(GetParam().dark ? darkPalette() : lightPalette());
        window->resize(GetParam().size);
        EXPECT_TRUE(bringToFront(window.get()));
        bus.emplace();
        return m;
    }
    QString report;

    QWidget* place(const QString& key) {
        click(key);
        settle();
        return window->currentPage();
    }
    QWidget* shown(const QString& name) const {
        for (QWidget* w : window->findChildren<QWidget*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // The state changes heard from `w` since `mark`.
    QList<Heard> stateChanges(qsizetype mark, const QObject* w) const {
        QList<Heard> out;
        for (const Heard& h : bus->since(mark))
            if (h.type == QAccessible::StateChanged && h.object == w) out << h;
        return out;
    }
    std::string heardSince(qsizetype mark) const { return ReaderBus::lines(bus->since(mark)).toStdString(); }
    // The picture of `shown` (the main window, or a sheet over it) in the
    // case's look with the main window at each size, for a look; the
    // window's size is back afterwards.
    void shots(QWidget* shown, const QString& file) {
        for (const QSize size : {QSize(1100, 720), QSize(880, 560)}) {
            window->resize(size);
            settle();
            person::saveShot(shown, QStringLiteral("states-a-reader-hears/%1-%2-%3x%4")
                                        .arg(file, QLatin1String(GetParam().name))
                                        .arg(size.width())
                                        .arg(size.height()));
        }
        window->resize(GetParam().size);
        settle();
    }
};

QAccessible::State stateOf(QWidget* w) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face ? face->state() : QAccessible::State();
}

QAccessible::Role roleOf(QWidget* w) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face ? face->role() : QAccessible::NoRole;
}

QString textOf(QWidget* w, QAccessible::Text t) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(t).simplified() : QString();
}

std::string describe(QWidget* w) {
    return w ? focuswalk::describe(w).toStdString() : std::string("nothing");
}

// In the menu that comes up by a key, from inside the loop it runs: `look`
// at it open, then Escape.
void whileOpen(QObject* scope, std::function<void(QMenu*)> look, int tries = 200) {
    QTimer::singleShot(10, scope, [scope, look = std::move(look), tries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) {
            if (tries > 0) whileOpen(scope, look, tries - 1);
            return;
        }
        look(menu);
        QTest::keyClick(menu, Qt::Key_Escape);
    });
}

// In the menu that comes up by a key: Down until `choice` is the active item, then Return.
void pickInMenu(QObject* scope, const std::function<bool(QAction*)>& choice, int tries = 200) {
    QTimer::singleShot(10, scope, [scope, choice, tries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) {
            if (tries > 0) pickInMenu(scope, choice, tries - 1);
            return;
        }
        for (int i = 0; i < 12 && (!menu->activeAction() || !choice(menu->activeAction())); ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, menu->activeAction() && choice(menu->activeAction()) ? Qt::Key_Return
                                                                                   : Qt::Key_Escape);
    });
}

// Space on a menu button, as a person opens it; its menu runs a loop of its own.
void spaceOnMenuButton(QWidget* button) {
    const QPointer<QWidget> pressed = button;
    QTest::keyPress(button, Qt::Key_Space);
    if (pressed) QTest::keyRelease(pressed, Qt::Key_Space);
    settle();
}

} // namespace

// Each card a person meets with Tab on Home, Sleep, Training and the Lab is
// heard as a button, never a frame; what it shows is what a reader hears.
// Home's quiet card is named by its title and its line, not by a sentence it
// does not show.
TEST_P(StatesAReaderHearsTest, ACardIsHeardAsAButtonNamedByWhatItShows) {
    launch();
    if (HasFatalFailure()) return;
    QStringList problems;
    int cards = 0;
    for (const char* key : {"home", "sleep", "training", "lab"}) {
        QWidget* page = place(QString::fromLatin1(key));
        ASSERT_TRUE(page) << key;
        QWidget* first = kit::firstControl(page);
        ASSERT_TRUE(first) << key;
        // What the keyboard's landing on each stop is heard as, from the key that took it there.
        qsizetype mark = bus->mark();
        first->setFocus(Qt::TabFocusReason);
        settle();
        QList<QWidget*> seen;
        for (int i = 0; i < 120; ++i) {
            QWidget* at = QApplication::focusWidget();
            if (!at || seen.contains(at)) break;
            seen << at;
            const bool card = (qobject_cast<kit::Card*>(at) != nullptr) ||
                              (qobject_cast<kit::Tile*>(at) && !qobject_cast<kit::Tile*>(at)->isCheckable());
            if (card && page->isAncestorOf(at)) {
                ++cards;
                const QList<Heard> focus = bus->focusSince(mark);
                const QString where =
                    QString::fromLatin1(key) + QStringLiteral(": ") + focuswalk::describe(at);
                const QAccessible::Role role = roleOf(at);
                if (role != QAccessible::Button && role != QAccessible::RadioButton)
                    problems << where + QStringLiteral(": heard as role %1, not a button").arg(int(role));
                if (focus.isEmpty() || focus.last().object != at) {
                    problems << where + QStringLiteral(": no focus heard");
                } else {
                    const QString read =
                        focus.last().name + QLatin1Char(' ') + textOf(at, QAccessible::Description);
                    if (focus.last().name.isEmpty())
                        problems << where + QStringLiteral(": heard with no name");
                    for (const QString& word : wordsShownOn(at))
                        if (!read.contains(word))
                            problems << where +
                                            QStringLiteral(": shows \"%1\", heard \"%2\"").arg(word, read);
                }
            }
            mark = bus->mark();
            QTest::keyClick(at, Qt::Key_Tab);
            settle();
            if (!QApplication::focusWidget() || !page->isAncestorOf(QApplication::focusWidget())) break;
        }
        if (std::string(key) == "home") {
            // The quiet card: its top line and its line, as shown.
            QWidget* quiet = shown(QStringLiteral("reportCard-QUIET"));
            ASSERT_TRUE(quiet);
            auto* top = quiet->findChild<kit::ClampedLabel*>(QStringLiteral("reportTop"));
            auto* line = quiet->findChild<QLabel*>(QStringLiteral("reportHeadline"));
            ASSERT_TRUE(top && line);
            EXPECT_TRUE(line->text().startsWith(QLatin1String("Not enough data yet: 3 of 5 days")))
                << line->text().toStdString();
            if (QApplication::focusWidget() == quiet) person::press(Qt::Key_Tab);
            const qsizetype before = bus->mark();
            ASSERT_TRUE(tabTo(quiet));
            const QList<Heard> focus = bus->focusSince(before);
            ASSERT_FALSE(focus.isEmpty()) << heardSince(before);
            EXPECT_EQ(focus.last().name, top->fullText() + QStringLiteral(", ") + line->text());
            EXPECT_EQ(roleOf(quiet), QAccessible::Button);
            EXPECT_TRUE(kit::focusShows(quiet));
            person::saveShot(
                window.get(),
                QStringLiteral("states-a-reader-hears/card-%1").arg(QLatin1String(GetParam().name)));
        }
    }
    EXPECT_GE(cards, 4) << "too few cards met";
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(window->isVisible());
}

// "How this was made" on a report and "How this is calculated" on VO₂max:
// each says it is collapsed, then Space opens it and it says it is expanded,
// told as it changes; Space again, and it is collapsed again.
TEST_P(StatesAReaderHearsTest, ADisclosureSaysWhetherItIsOpenAndTellsEachChange) {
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
        ASSERT_TRUE(tabTo(toggle));
        EXPECT_EQ(textOf(toggle, QAccessible::Name), QLatin1String(label));
        EXPECT_TRUE(stateOf(toggle).expandable) << "not heard as something that opens";
        EXPECT_FALSE(stateOf(toggle).expanded);
        EXPECT_TRUE(stateOf(toggle).collapsed);
        for (const bool open : {true, false}) {
            const qsizetype mark = bus->mark();
            press(Qt::Key_Space);
            ASSERT_EQ(QApplication::focusWidget(), toggle) << describe(QApplication::focusWidget());
            EXPECT_EQ(stateOf(toggle).expanded, open);
            EXPECT_EQ(stateOf(toggle).collapsed, !open);
            const QList<Heard> told = stateChanges(mark, toggle);
            ASSERT_EQ(told.size(), 1) << "its change is not told once:\n" << heardSince(mark);
            EXPECT_TRUE(told.front().changed.expanded);
            if (open)
                person::saveShot(window.get(), QStringLiteral("states-a-reader-hears/%1-%2")
                                                   .arg(QLatin1String(name), QLatin1String(GetParam().name)));
        }
    }
    ASSERT_TRUE(window->isVisible());
}

// "Useful" under a report is a toggle: it says it is not checked, and Space
// checks it, told as it changes, with the keyboard still on it.
TEST_P(StatesAReaderHearsTest, AToggleSaysItIsCheckedAndTellsTheChange) {
    AppModel& m = launch();
    if (HasFatalFailure()) return;
    m.setPlace(Place::report(report));
    settle();
    auto* useful = qobject_cast<Chip*>(shown(QStringLiteral("useful")));
    ASSERT_TRUE(useful);
    ASSERT_TRUE(tabTo(useful));
    EXPECT_TRUE(stateOf(useful).checkable) << "not heard as a toggle";
    EXPECT_FALSE(stateOf(useful).checked);
    const qsizetype mark = bus->mark();
    press(Qt::Key_Space);
    QWidget* now = QApplication::focusWidget();
    ASSERT_TRUE(now && now->objectName() == QLatin1String("useful")) << describe(now);
    EXPECT_TRUE(stateOf(now).checkable);
    EXPECT_TRUE(stateOf(now).checked) << "filled, but not heard as checked";
    bool told = false;
    for (const Heard& h : stateChanges(mark, now))
        told = told || h.changed.checked;
    EXPECT_TRUE(told) << "the change is not told:\n" << heardSince(mark);
    ASSERT_TRUE(m.run(report));
    ASSERT_TRUE(m.run(report)->feedback);
    EXPECT_TRUE(m.run(report)->feedback->useful);
    EXPECT_TRUE(kit::focusShows(now));
    ASSERT_TRUE(window->isVisible());
}

// A draft's "Expect it" and the chat's Model open by Space, and a routine's
// Period by Alt+Down: while the list is open each says it is expanded, told
// as it opens; closed by Escape, it says so again.
TEST_P(StatesAReaderHearsTest, APickerOpenedByAKeySaysItIsOpen) {
    AppModel& m = launch();
    if (HasFatalFailure()) return;
    // A picker of Qt's: its list shows without a loop of its own.
    const auto byList = [&](QComboBox* picker) {
        ASSERT_TRUE(picker);
        ASSERT_TRUE(tabTo(picker));
        EXPECT_TRUE(stateOf(picker).expandable);
        EXPECT_FALSE(stateOf(picker).expanded);
        const qsizetype mark = bus->mark();
        press(Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(settleUntil([&] { return picker->view()->isVisible(); }));
        EXPECT_TRUE(stateOf(picker).expanded) << "open, but not heard as expanded";
        EXPECT_EQ(stateChanges(mark, picker).size(), 1) << "its opening is not told once:\n"
                                                        << heardSince(mark);
        QTest::keyClick(picker->view(), Qt::Key_Escape);
        settle();
        if (QApplication::activeWindow() != window.get()) {
            ASSERT_TRUE(bringToFront(window.get()));
        }
        EXPECT_EQ(QApplication::focusWidget(), picker) << describe(QApplication::focusWidget());
        EXPECT_FALSE(stateOf(picker).expanded);
        const QList<Heard> told = stateChanges(mark, picker);
        EXPECT_EQ(told.size(), 2) << "its opening and closing are not told:\n" << heardSince(mark);
        for (const Heard& h : told)
            EXPECT_TRUE(h.changed.expanded);
    };
    // A menu button: its list is looked at from inside the loop it runs.
    const auto byMenu = [&](QWidget* picker) {
        const qsizetype mark = bus->mark();
        std::optional<bool> expanded;
        int told = -1;
        whileOpen(window.get(), [&](QMenu*) {
            expanded = stateOf(picker).expanded;
            told = int(stateChanges(mark, picker).size());
        });
        spaceOnMenuButton(picker);
        ASSERT_TRUE(settleUntil([] { return !QApplication::activePopupWidget(); }));
        EXPECT_TRUE(expanded.value_or(false)) << "open, but not heard as expanded";
        EXPECT_EQ(told, 1) << "its opening is not told once:\n" << heardSince(mark);
        EXPECT_EQ(stateChanges(mark, picker).size(), 2) << "its closing is not told:\n" << heardSince(mark);
    };

    auto* page = qobject_cast<LabPage*>(place(QStringLiteral("lab")));
    ASSERT_TRUE(page);
    page->state().setScreen(LabScreen::detail(QStringLiteral("DRAFT")));
    settle();
    QWidget* expect = shown(QStringLiteral("expectPicker"));
    ASSERT_TRUE(expect);
    ASSERT_TRUE(tabTo(expect));
    EXPECT_TRUE(stateOf(expect).expandable);
    byMenu(expect);
    if (QApplication::activeWindow() != window.get()) {
        ASSERT_TRUE(bringToFront(window.get()));
    }
    EXPECT_FALSE(stateOf(expect).expanded);

    place(SidebarKey::chat(m.sessions().front().id));
    QWidget* model = shown(QStringLiteral("modelMenu"));
    ASSERT_TRUE(model);
    ASSERT_TRUE(tabTo(model));
    byMenu(model);
    if (QApplication::activeWindow() != window.get()) {
        ASSERT_TRUE(bringToFront(window.get()));
    }
    EXPECT_FALSE(stateOf(model).expanded);

    place(QStringLiteral("routines"));
    byList(qobject_cast<QComboBox*>(shown(QStringLiteral("routinePeriod"))));
    ASSERT_TRUE(window->isVisible());
}

// A routine's "When it runs" and its look are rows of segments: Tab comes
// in on the chosen one, and the next Tab leaves the row; the arrows pick
// along it, heard as radio buttons, the one picked checked and stored.
TEST_P(StatesAReaderHearsTest, TabComesIntoASegmentRowOnTheChosenSegment) {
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
        ASSERT_NE(chosen, segments.front());
        ASSERT_NE(chosen, segments.back());
        // From the control before the row.
        ASSERT_TRUE(backTabOutOf(row, chosen)) << "Shift+Tab never leaves the row";
        qsizetype mark = bus->mark();
        press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), chosen)
            << "Tab lands on " << describe(QApplication::focusWidget()) << ", not on " << describe(chosen);
        QList<Heard> focus = bus->focusSince(mark);
        ASSERT_FALSE(focus.isEmpty());
        EXPECT_EQ(focus.last().object, chosen) << heardSince(mark);
        EXPECT_EQ(roleOf(chosen), QAccessible::RadioButton);
        EXPECT_TRUE(stateOf(chosen).checked);
        EXPECT_TRUE(kit::focusShows(chosen));
        shots(window.get(), QLatin1String(name));
        // The next Tab goes on past the row.
        chosen->setFocus(Qt::TabFocusReason);
        settle();
        press(Qt::Key_Tab);
        EXPECT_FALSE(row->isAncestorOf(QApplication::focusWidget()))
            << "Tab stays in the row, on " << describe(QApplication::focusWidget());
        // The arrows pick along the row.
        chosen->setFocus(Qt::TabFocusReason);
        settle();
        const qsizetype at = segments.indexOf(chosen);
        mark = bus->mark();
        press(Qt::Key_Right);
        QWidget* next = QApplication::focusWidget();
        ASSERT_EQ(next, segments[at + 1]) << describe(next);
        EXPECT_TRUE(segments[at + 1]->isChecked());
        EXPECT_FALSE(chosen->isChecked());
        EXPECT_TRUE(stateOf(next).checked);
        focus = bus->focusSince(mark);
        ASSERT_FALSE(focus.isEmpty()) << heardSince(mark);
        EXPECT_EQ(focus.last().name, segments[at + 1]->text());
        press(Qt::Key_Left);
        EXPECT_EQ(QApplication::focusWidget(), chosen);
        EXPECT_TRUE(chosen->isChecked());
    }
    EXPECT_GE(rows, 1);
    const std::optional<ReportRoutine> stored = m.routine(QStringLiteral("builtin.caffeine_bedtime"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->personality, std::optional<QString>(QStringLiteral("analytical")));
    EXPECT_EQ(stored->cadence, ReportRoutine::Cadence::daily);
    ASSERT_TRUE(window->isVisible());
}

// A cloud model with no key, asked a question: the key field shows, named for
// the key it takes, under the ask for a key. The local model chosen then by
// keys: the field, "Save key" and the ask go, as a person sees and a reader
// hears them; back on the cloud model, they are back.
TEST_P(StatesAReaderHearsTest, TheChatsKeyFieldShowsOnlyForAModelThatNeedsAKey) {
    AppModel& m = launch();
    if (HasFatalFailure()) return;
    place(SidebarKey::chat(m.sessions().front().id));
    auto* menu = qobject_cast<QToolButton*>(shown(QStringLiteral("modelMenu")));
    ASSERT_TRUE(menu);
    const auto pickModel = [&](const std::function<bool(const AdvisorModelKind&)>& wanted) {
        ASSERT_TRUE(tabTo(menu));
        QString title;
        for (QAction* a : menu->menu()->actions())
            for (const auto& choice : ConversationText::modelChoices(m.ollamaModels(), m.onDeviceOffered()))
                if (a->text() == choice.title && wanted(choice.kind) && title.isEmpty()) title = choice.title;
        ASSERT_FALSE(title.isEmpty());
        pickInMenu(window.get(), [title](QAction* a) { return a->text() == title; });
        spaceOnMenuButton(menu);
        ASSERT_TRUE(settleUntil([] { return !QApplication::activePopupWidget(); }));
        if (QApplication::activeWindow() != window.get()) {
            ASSERT_TRUE(bringToFront(window.get()));
        }
        ASSERT_TRUE(settleUntil([&] { return m.model().menuTitle() == title; })) << title.toStdString();
    };
    pickModel([](const AdvisorModelKind& k) { return k.keyAccount().has_value(); });
    if (HasFatalFailure()) return;
    const AdvisorModelKind cloud = m.model();
    QWidget* question = shown(QStringLiteral("questionField"));
    ASSERT_TRUE(question);
    ASSERT_TRUE(tabTo(question));
    QTest::keyClicks(question, QStringLiteral("How did I sleep?"));
    press(Qt::Key_Return);
    ASSERT_TRUE(settleUntil([&] { return m.showKeyField(); }));
    settle();
    auto* key = qobject_cast<QLineEdit*>(shown(QStringLiteral("keyField")));
    ASSERT_TRUE(key) << "no key field for " << cloud.menuTitle().toStdString();
    EXPECT_TRUE(shown(QStringLiteral("saveKey")));
    EXPECT_TRUE(shown(QStringLiteral("chatBanner")));
    EXPECT_EQ(focuswalk::spokenName(key), cloud.menuTitle() + QStringLiteral(" API key"));
    shots(window.get(), QStringLiteral("key-shown"));

    pickModel([](const AdvisorModelKind& k) { return !k.keyAccount().has_value(); });
    if (HasFatalFailure()) return;
    settle();
    EXPECT_FALSE(shown(QStringLiteral("keyField")))
        << "the key field stays for " << m.model().menuTitle().toStdString();
    EXPECT_FALSE(shown(QStringLiteral("saveKey")));
    EXPECT_FALSE(shown(QStringLiteral("chatBanner"))) << "it still asks for a key";
    shots(window.get(), QStringLiteral("key-gone"));
    // Back to the cloud model, whose key is still missing: the field is back.
    pickModel([&](const AdvisorModelKind& k) { return k == cloud; });
    if (HasFatalFailure()) return;
    settle();
    EXPECT_TRUE(shown(QStringLiteral("keyField")));
    EXPECT_TRUE(shown(QStringLiteral("chatBanner")));
    ASSERT_TRUE(window->isVisible());
}

// Each item of the Vitrel menu that opens a window, and Help's About, picked
// by keys (Alt, Down, the arrows, Return): the window's control the keyboard
// lands on is the last one a reader hears as focused, named, ringed.
TEST_P(StatesAReaderHearsTest, AWindowAMenuOpensByKeysLandsOnANamedControl) {
    launch();
    if (HasFatalFailure()) return;
    place(QStringLiteral("home"));
    int opened = 0;
    for (QAction* top : window->menuBar()->actions()) {
        QMenu* menu = top->menu();
        if (!isAppOrHelpMenu(menu)) continue;
        for (QAction* item : menu->actions()) {
            if (!opensAWindow(item)) continue;
            const QString name = item->objectName();
            SCOPED_TRACE(name.toStdString());
            ASSERT_TRUE(bringToFront(window.get()));
            const qsizetype mark = bus->mark();
            QWidget* opens = openFromMenuBarByKeys(window.get(), top, item);
            ASSERT_TRUE(opens);
            // Past a holder's wait: what a reader hears in the end.
            settle();
            kit::settleReaderWaits();
            settle();
            ++opened;
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus && focus->window() == opens) << describe(focus);
            EXPECT_NE(focus->focusPolicy(), Qt::NoFocus) << "the focus waits on " << describe(focus);
            EXPECT_FALSE(focuswalk::spokenName(focus).isEmpty()) << describe(focus);
            EXPECT_TRUE(kit::focusShows(focus)) << "no ring on " << describe(focus);
            const QList<Heard> focusHeard = bus->focusSince(mark);
            ASSERT_FALSE(focusHeard.isEmpty()) << heardSince(mark);
            EXPECT_EQ(focusHeard.last().object, focus) << heardSince(mark);
            for (const Heard& h : focusHeard) {
                if (h.window != opens->objectName()) continue;
                EXPECT_FALSE(h.name.isEmpty())
                    << "an unnamed holder is heard: " << ReaderBus::line(h).toStdString();
            }
            if (name == QLatin1String("feedbackAction")) shots(opens, QStringLiteral("feedback"));
            closeOpened(opens);
            settle();
        }
    }
    EXPECT_EQ(opened, 5);
    ASSERT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Looks, StatesAReaderHearsTest, testing::ValuesIn(kReaderLooks), readerLookName);

} // namespace vitrel::test
