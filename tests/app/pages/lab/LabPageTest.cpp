/*
 * Drives the real Lab page with mouse and keyboard and checks what it shows, what its state
 * becomes and what the app model stores. A test makes the app model first, then opens the page
 * over it, finds widgets by object name and reads the result through state(). Screens and cards
 * may be replaced while a test runs and the old ones are deleted later, so the helpers flush those
 * deletions before they search, and pointers should be looked up again after an action. Several
 * tests also save pictures next to the test program. The later tests check looks, positions and
 * scrolling, and need the layout to settle first.
 */
#include "LabPageFixture.h"

#include "../../Palettes.h"
#include "app/kit/ink/Theme.h"
#include "app/model/LabWizardText.h"
#include "app/model/Place.h"
#include "app/pages/lab/LabBadge.h"
#include "app/pages/lab/LabHome.h"
#include "app/pages/lab/LabPage.h"
#include "app/pages/lab/LabWidgets.h"
#include "app/pages/lab/LabWizard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <map>

namespace vitrel::test {
namespace {

class LabPageTest : public LabPageFixture {
protected:
    // Destroyed before the members of the base fixture, so the page is gone before the app model
    // it works on.
    std::unique_ptr<LabPage> page;

    // Replaces a page opened earlier. It waits until the window is exposed, because the visibility
    // checks, clicks and pictures need a page that is really shown.
    LabPage& open(AppModel& m, int width = 1100) {
        page = std::make_unique<LabPage>(m);
        page->resize(width, 820);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        return *page;
    }
    LabPageModel& state() { return page->state(); }

    template <typename W = QWidget> W* find(const QString& name) {
        // A widget given to deleteLater() remains a child of the page until this runs, and a
        // search by name could return the old one. The flush can also end the life of widgets
        // found earlier. The result is null when no widget has the name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page->findChild<W*>(name);
    }
    template <typename W = QWidget> QList<W*> all(const QString& name) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page->findChildren<W*>(name);
    }
    // The card of that name (its accessible name) among the widgets so named.
    QAbstractButton* card(const QString& objectName, const QString& label) {
        // Cards of one kind share an object name and differ by their accessible name. The first
        // match wins, and null means none.
        for (QAbstractButton* b : all<QAbstractButton>(objectName))
            if (b->accessibleName() == label) return b;
        return nullptr;
    }
    void click(QWidget* w) {
        // ASSERT leaves only this helper, so after a null widget the test is marked as failed but
        // its body runs on.
        ASSERT_TRUE(w);
        // The press goes to the centre of the widget. That misses controls whose active part
        // covers only some of their width, as with the gap switch further down.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString text(const QString& name) {
        auto* l = find<QLabel>(name);
        // A rich text label would give its markup, so its accessible name is read instead. A
        // missing label gives an empty string, the same as a label without text.
        return l ? (l->textFormat() == Qt::RichText ? l->accessibleName() : l->text()) : QString();
    }

    // Call this only after makeWithData(), since it takes the first stack item of the model's
    // catalogue and an empty stack has none. Ten days without and ten with from 20 November, with
    // no gap between, end on 9 December, before the fixture's today of 14 December.
    LabExperiment test(const QString& id, const QString& name, LabExperiment::Status status) {
        LabExperiment t;
        t.id = id;
        t.name = name;
        t.change = model->boards().labCatalog().stack.front().change;
        t.metric = LabMetric::hrv;
        t.start = QStringLiteral("2026-11-20");
        t.withoutDays = 10;
        t.withDays = 10;
        t.status = status;
        t.createdAt = QStringLiteral("2026-11-20T08:00:00Z");
        return t;
    }

    // The whole page at its full height, wash included.
    void savePicture(const QString& name) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        auto* scroll = find<QScrollArea>(QStringLiteral("labScroll"));
        ASSERT_TRUE(scroll);
        QLayout* layout = scroll->widget()->layout();
        const int width = page->width();
        // The layout's height at the present width, where lines may wrap. Growing the page to it
        // brings the whole scrolled content into the picture; a page that is already taller keeps
        // its height.
        const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                       : layout->totalSizeHint().height();
        const QSize before = page->size();
        page->resize(width, std::max(before.height(), height));
        QCoreApplication::processEvents();
        const QImage image = page->grab().toImage();
        // Back to the old size, so that the next picture and the checks after it start from the
        // same page.
        page->resize(before);
        const QString dir =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lab-pages"));
        QDir().mkpath(dir);
        EXPECT_TRUE(image.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }
};

TEST_F(LabPageTest, TheFactoryMakesAPageOnItsHome) {
    AppModel& m = make();
    // The factory hands over a bare pointer without a parent, so the test has to own it.
    std::unique_ptr<QWidget> w(makeLabPage(Place::lab(), m));
    auto* lab = qobject_cast<LabPage*>(w.get());
    ASSERT_TRUE(lab);
    EXPECT_EQ(lab->state().screen(), LabScreen::home());
    EXPECT_TRUE(qobject_cast<LabHome*>(lab->screenWidget()));
}

TEST_F(LabPageTest, WithNothingToTestTheHomeShowsTheNoticeAndTheTests) {
    AppModel& m = make();
    open(m);
    EXPECT_TRUE(find(QStringLiteral("nothingToTest")));
    EXPECT_FALSE(find(QStringLiteral("newTestCard")));
    // The describe area is there but hidden, while the cards are not made at all. Hence a
    // visibility check here and null checks around it.
    EXPECT_FALSE(find(QStringLiteral("describe"))->isVisible());
    EXPECT_FALSE(find(QStringLiteral("lookBackCard")));
    EXPECT_EQ(text(QStringLiteral("noTests")), QStringLiteral("No tests yet."));
}

TEST_F(LabPageTest, TheHomeListsTheTestsNewestFirstWithBadgesAndSummaries) {
    AppModel& m = makeWithData();
    m.boards();
    open(m);
    EXPECT_TRUE(find(QStringLiteral("newTestCard")));
    EXPECT_TRUE(find(QStringLiteral("describe"))->isVisible());
    EXPECT_TRUE(find(QStringLiteral("lookBackCard")));
    EXPECT_TRUE(
        text(QStringLiteral("lookBackText")).startsWith(QStringLiteral("You first logged magnesium on ")));
    // Saved while the home is already open, so the list has to follow the model.
    m.saveLab(test(QStringLiteral("A"), QStringLiteral("First"), LabExperiment::Status::draft));
    m.saveLab(test(QStringLiteral("B"), QStringLiteral("Second"), LabExperiment::Status::paused));
    m.saveLab(test(QStringLiteral("C"), QStringLiteral("Third"), LabExperiment::Status::running));
    const QList<QAbstractButton*> rows = all<QAbstractButton>(QStringLiteral("testRow"));
    ASSERT_EQ(rows.size(), 3);
    QStringList names, words, summaries;
    for (QAbstractButton* row : rows) {
        names << row->accessibleName();
        words << row->findChild<LabBadge*>()->style().word;
        summaries << row->findChild<QLabel*>(QStringLiteral("testSummary"))->text();
    }
    // The three tests share one creation time, so this order comes from the saves: the last one
    // saved stands first.
    EXPECT_EQ(names, (QStringList{"Third", "Second", "First"}));
    EXPECT_EQ(words[1], QStringLiteral("PAUSED"));
    EXPECT_EQ(words[2], QStringLiteral("DRAFT"));
    EXPECT_EQ(summaries[1], QStringLiteral("Paused"));
    EXPECT_EQ(summaries[2], QStringLiteral("Not started"));
    // The rows are still the ones found above, as nothing has changed the list since. Index 1 is
    // the test with id B.
    click(rows[1]);
    EXPECT_EQ(state().screen(), LabScreen::detail(QStringLiteral("B")));
}

TEST_F(LabPageTest, TheDescribeFieldEmptiesWhenNothingIsRead) {
    AppModel& m = makeWithData();
    open(m);
    auto* field = find<QLineEdit>(QStringLiteral("describeField"));
    auto* setUp = find<QPushButton>(QStringLiteral("setItUp"));
    QTest::keyClicks(field, QStringLiteral("   "));
    EXPECT_FALSE(setUp->isEnabled());
    // The button stays disabled for blanks, but Return still submits the field. Nothing is read,
    // so the field empties and the home stays.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(state().screen(), LabScreen::home());

    reply = QStringLiteral("{\"change\": \"stack:mg\", \"metric\": \"deep\"}");
    // Keeps the answer back until release(), so the waiting line can be checked without a race.
    script->held = true;
    m.setModel(AdvisorModelKind::ollama(QStringLiteral("llama3")));
    QTest::keyClicks(field, QStringLiteral("omega-3 or meditation and sleep"));
    EXPECT_TRUE(setUp->isEnabled());
    click(setUp);
    ASSERT_TRUE(state().describing());
    // The sentence stays readable while the field is locked, which also prevents a second one from
    // being sent.
    EXPECT_FALSE(field->isEnabled());
    EXPECT_EQ(field->text(), QStringLiteral("omega-3 or meditation and sleep"));
    EXPECT_TRUE(find(QStringLiteral("waitingLine"))->isVisible());
    EXPECT_EQ(text(QStringLiteral("waitingText")), QStringLiteral("Reading your sentence\u2026"));
    now = now.addSecs(4); // the model's clock; the line re-reads it once a second
    // Only the fixture's clock has jumped four seconds. In real time the line needs about one
    // second to read it again, well within the three seconds until() allows.
    EXPECT_TRUE(until([&] {
        return text(QStringLiteral("waitingText")) ==
               QStringLiteral("Loading the model into memory. The first time can take a minute.");
    }));
    // The new wording is only a notice: the reading goes on and can still succeed.
    EXPECT_TRUE(state().describing());
    release();
    ASSERT_TRUE(until([&] { return !state().describing(); }));
    EXPECT_EQ(state().screen(), LabScreen::wizard(2));
}

TEST_F(LabPageTest, TheWizardWalksItsStepsAndSavesTheTest) {
    AppModel& m = makeWithData();
    open(m);
    click(find(QStringLiteral("startButton")));
    ASSERT_EQ(state().screen(), LabScreen::wizard(1));
    auto* next = find<QPushButton>(QStringLiteral("nextButton"));
    EXPECT_EQ(next->text(), QStringLiteral("Next: when"));
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(find<QPushButton>(QStringLiteral("backButton"))->text(), QStringLiteral("Cancel"));
    click(card(QStringLiteral("changeCard"), QStringLiteral("Magnesium")));
    // A change alone is not enough to go on; step 1 needs a number too. The button is looked up
    // again because the pick may have rebuilt the step.
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("nextButton"))->isEnabled());
    EXPECT_EQ(text(QStringLiteral("questionLine")),
              QStringLiteral("Does magnesium go with a different number?"));
    click(card(QStringLiteral("metricCard"), QStringLiteral("Deep sleep")));
    EXPECT_EQ(text(QStringLiteral("questionLine")),
              QStringLiteral("Does magnesium go with a different deep sleep?"));
    EXPECT_EQ(text(QStringLiteral("planDates")), QStringLiteral("Dates come in step 2."));
    click(find(QStringLiteral("nextButton")));
    ASSERT_EQ(state().screen(), LabScreen::wizard(2));

    // The steps bar on step 2: the first step done and clickable, the rest not.
    QStringList badges;
    for (int n = 1; n <= 4; ++n)
        badges << find(QStringLiteral("stepButton%1").arg(n))
                      ->findChild<QWidget*>(QStringLiteral("stepBadge"))
                      ->accessibleName();
    EXPECT_EQ(badges, (QStringList{"\u2713", "2", "3", "4"}));
    EXPECT_TRUE(find(QStringLiteral("stepButton1"))->isEnabled());
    EXPECT_FALSE(find(QStringLiteral("stepButton3"))->isEnabled());
    // 14 days without run from 14 to 27 December, and 14 with from 28 December to 10 January, both
    // ends counted.
    EXPECT_EQ(text(QStringLiteral("planDates")),
              QStringLiteral("28 days, 14 Dec to 10 Jan. 14 without, then 14 with."));

    click(find(QStringLiteral("withStepper"))->findChild<QWidget*>(QStringLiteral("stepperUp")));
    EXPECT_EQ(state().draft().with, 15);
    // On its box: the switch spans its row, its text only part of it.
    auto* gap = find(QStringLiteral("gapSwitch"));
    ASSERT_TRUE(gap);
    QTest::mouseClick(gap, Qt::LeftButton, {}, QPoint(8, gap->height() / 2));
    EXPECT_TRUE(state().draft().gap);
    // 14 days without, a gap of 3 and 15 with make 32 days. Counted from 14 December, the last one
    // is 14 January.
    EXPECT_EQ(text(QStringLiteral("timelineEnd")), QStringLiteral("Ends 14 Jan"));
    click(find(QStringLiteral("nextButton")));
    ASSERT_EQ(state().screen(), LabScreen::wizard(3));
    EXPECT_EQ(text(QStringLiteral("mainNumber")), QStringLiteral("Deep sleep stays the main number."));
    click(card(QStringLiteral("alsoChip"), QStringLiteral("HRV")));
    // Deep sleep remains the main number; the chip adds HRV to the list watched beside it.
    EXPECT_EQ(state().draft().also, std::vector<LabMetric>{LabMetric::hrv});
    click(find(QStringLiteral("nextButton")));
    ASSERT_EQ(state().screen(), LabScreen::wizard(4));
    EXPECT_EQ(find<QPushButton>(QStringLiteral("startTestButton"))->text(),
              QStringLiteral("Start on 14 Dec"));
    // The name is still empty, so the automatic one shows as a placeholder and not as text the
    // person would have to delete.
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("nameField"))->placeholderText(),
              QStringLiteral("Magnesium and deep sleep"));

    click(find(QStringLiteral("changeLink2")));
    EXPECT_EQ(state().screen(), LabScreen::wizard(2));
    click(find(QStringLiteral("stepButton1")));
    EXPECT_EQ(state().screen(), LabScreen::wizard(1));
    // Three presses lead from step 1 to step 4. They work only if the change and the number picked
    // earlier have survived the jumps back.
    for (int i = 0; i < 3; ++i)
        click(find(QStringLiteral("nextButton")));
    ASSERT_EQ(state().screen(), LabScreen::wizard(4));
    QTest::keyClicks(find(QStringLiteral("nameField")), QStringLiteral("  Mg  "));
    click(find(QStringLiteral("startTestButton")));
    ASSERT_EQ(m.labExperiments().size(), 1u);
    const LabExperiment& saved = m.labExperiments().front();
    // Typed with two spaces on either side and stored without them.
    EXPECT_EQ(saved.name, QStringLiteral("Mg"));
    EXPECT_EQ(saved.status, LabExperiment::Status::running);
    EXPECT_EQ(saved.gapDays, 3);
    EXPECT_EQ(saved.withDays, 15);
    EXPECT_EQ(saved.alsoWatch, std::vector<LabMetric>{LabMetric::hrv});
    EXPECT_EQ(state().screen(), LabScreen::detail(saved.id));
}

TEST_F(LabPageTest, StepOneEndsAtItsButtonsAndAPickMovesNoCard) {
    AppModel& m = makeWithData();
    // The boards are in before the page opens: their arrival would lay the
    // step out again, and this test is about the pick alone.
    m.boards();
    // The page's share of the smallest window.
    open(m, 640);
    // open() gives a height of 820, so the small height has to be set afterwards.
    page->resize(640, 420);
    click(find(QStringLiteral("startButton")));
    ASSERT_EQ(state().screen(), LabScreen::wizard(1));
    auto* scroll = find<QScrollArea>(QStringLiteral("labScroll"));
    ASSERT_TRUE(scroll);
    const auto settle = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };
    settle();
    // The scrolled content ends with the buttons and the page's margin: no blank run-out.
    // What scrolls below the buttons beyond the page's margin (none when it all fits).
    const auto runOut = [&] {
        QWidget* nav = find(QStringLiteral("navBar"));
        // Measured in the coordinates of the scrolled content, so the position of the scroll bar
        // does not matter.
        const int navBottom = nav->mapTo(scroll->widget(), QPoint(0, nav->height())).y();
        // With the buttons ending at 900, the content may be 946 high; at 966 the result is 20, a
        // blank strip. When everything fits, the viewport's height is the larger value and the
        // result is 0.
        return scroll->widget()->height() - std::max(scroll->viewport()->height(), navBottom + 28 + 18);
    };
    EXPECT_LE(runOut(), 0);

    const auto places = [&] {
        // Keyed by label and not by pointer, so cards rebuilt by a pick can still be compared with
        // those before it. Hidden cards are left out, and the places are relative to the content,
        // not the screen.
        std::map<QString, QRect> out;
        for (QAbstractButton* c : all<QAbstractButton>(QStringLiteral("changeCard")))
            if (c->isVisible())
                out[c->accessibleName()] = QRect(c->mapTo(scroll->widget(), QPoint()), c->size());
        return out;
    };
    // As the person first sees it: laid out, its scroll bar in place.
    QTest::qWait(20);
    settle();
    const std::map<QString, QRect> before = places();
    // With fewer than two cards, the comparison could not show that a neighbour had moved.
    ASSERT_GE(before.size(), 2u);
    QAbstractButton* magnesium = card(QStringLiteral("changeCard"), QStringLiteral("Magnesium"));
    ASSERT_TRUE(magnesium);
    const QPoint at(magnesium->width() / 2, magnesium->height() / 2);
    // Press and release are sent apart to catch a pressed look that changes a card's size. The
    // release goes to the same pointer after deferred deletions have run, so the card has to
    // outlive its own press.
    QTest::mousePress(magnesium, Qt::LeftButton, {}, at);
    settle();
    EXPECT_EQ(places(), before) << "between press and release";
    QTest::mouseRelease(magnesium, Qt::LeftButton, {}, at);
    settle();
    // Proves that the click landed. Without it, unchanged places could merely mean that nothing
    // was picked.
    ASSERT_TRUE(state().draft().change.has_value());
    EXPECT_EQ(places(), before) << "once picked";
    EXPECT_LE(runOut(), 0);
}

TEST_F(LabPageTest, CancelAndBackLeaveTheDraftAlone) {
    AppModel& m = makeWithData();
    open(m);
    // A change and a number together open step 2, with the given text as the draft's name.
    state().openDescribed(state().catalog().stack.front().change, LabMetric::deep, QStringLiteral("Kept"));
    const LabDraft before = state().draft();
    click(find(QStringLiteral("backButton"))); // step 2: Back
    EXPECT_EQ(state().screen(), LabScreen::wizard(1));
    // The same object name serves both buttons: on step 1 it leaves the wizard, on later steps it
    // goes back by one.
    click(find(QStringLiteral("backButton"))); // step 1: Cancel
    EXPECT_EQ(state().screen(), LabScreen::home());
    EXPECT_EQ(state().draft(), before);
}

TEST_F(LabPageTest, TheFifthTabBuildsAMeasureChange) {
    AppModel& m = makeWithData();
    open(m);
    state().begin();
    click(find(QStringLiteral("kindTab_measure")));
    ASSERT_TRUE(find(QStringLiteral("measureBuilder")));
    // Opening the tab is enough to put a change into the draft, before any control of the builder
    // is touched.
    ASSERT_TRUE(state().draft().change);
    const std::optional<LabChange::Threshold> threshold = state().draft().change->threshold();
    ASSERT_TRUE(threshold);
    EXPECT_EQ(threshold->metric, LabMetric::workoutMinutes); // offered: the builder starts on it
    EXPECT_TRUE(threshold->atLeast);
    const double before = threshold->value;
    click(find(QStringLiteral("builderValue"))->findChild<QWidget*>(QStringLiteral("stepperUp")));
    // One press adds 5 for workout minutes. The draft is read again because the builder stores a
    // new change, while threshold above is a copy of the old one.
    EXPECT_EQ(state().draft().change->threshold()->value, before + 5);
    EXPECT_TRUE(find(QStringLiteral("builderPreview")));
    // Picking a card of another kind replaces the measure.
    click(find(QStringLiteral("kindTab_stack")));
    click(card(QStringLiteral("changeCard"), QStringLiteral("Magnesium")));
    EXPECT_EQ(state().draft().change->kind, LabChange::Kind::stack);
}

TEST_F(LabPageTest, AGoneTestShowsOnceAndThenTheHome) {
    AppModel& m = makeWithData();
    open(m);
    // No stored test has this id. The notice must show at once, and the page returns to the home
    // only when the event loop runs, which is why the next checks differ in kind.
    state().setScreen(LabScreen::detail(QStringLiteral("gone")));
    EXPECT_TRUE(find(QStringLiteral("testGone")));
    EXPECT_TRUE(until([&] { return state().screen() == LabScreen::home(); }));
}

TEST_F(LabPageTest, TheDetailScreenComesFromTheGivenFactory) {
    AppModel& m = makeWithData();
    m.boards();
    m.saveLab(test(QStringLiteral("A"), QStringLiteral("First"), LabExperiment::Status::running));
    int made = 0;
    // Stands in for the page's own detail screen and counts how often it is built. The label gets
    // the parent it is given, which then owns it.
    page = std::make_unique<LabPage>(m, [&made](LabPageModel&, const LabExperiment& t, QWidget* parent) {
        ++made;
        auto* w = new QLabel(t.name, parent);
        w->setObjectName(QStringLiteral("customDetail"));
        return w;
    });
    page->show();
    state().setScreen(LabScreen::detail(QStringLiteral("A")));
    EXPECT_EQ(text(QStringLiteral("customDetail")), QStringLiteral("First"));
    m.saveLab(test(QStringLiteral("B"), QStringLiteral("Second"), LabExperiment::Status::draft));
    // Saving another test changes the list but must not rebuild the detail screen, or what the
    // person was doing there would be lost.
    EXPECT_EQ(made, 1); // the test's page follows its test itself
    // Deleting the test on show is different: its screen gives way to the notice, then to the
    // home.
    m.deleteLab(QStringLiteral("A"));
    EXPECT_TRUE(find(QStringLiteral("testGone")));
    EXPECT_TRUE(until([&] { return state().screen() == LabScreen::home(); }));
}

TEST_F(LabPageTest, ThePlainDetailGoesBackOrStartsAgain) {
    AppModel& m = makeWithData();
    m.boards();
    LabExperiment t = test(QStringLiteral("A"), QStringLiteral("First"), LabExperiment::Status::ended);
    // An ended look back, so that starting again has a mode to change: the new plan must be fresh.
    t.mode = LabExperiment::Mode::lookBack;
    m.saveLab(t);
    open(m);
    state().setScreen(LabScreen::detail(QStringLiteral("A")));
    EXPECT_EQ(text(QStringLiteral("detailName")), QStringLiteral("First"));
    click(find(QStringLiteral("detailAgain")));
    EXPECT_EQ(state().screen(), LabScreen::wizard(2));
    EXPECT_EQ(state().draft().mode, LabExperiment::Mode::fresh);
    // The first button has left for the wizard, so the detail screen is opened again to try the
    // other one.
    state().setScreen(LabScreen::detail(QStringLiteral("A")));
    click(find(QStringLiteral("detailBack")));
    EXPECT_EQ(state().screen(), LabScreen::home());
}

// Lab picked again in the sidebar: a test's own page goes back to the list;
// a wizard keeps its plan, and another place's pick does nothing here.
TEST_F(LabPageTest, LabPickedAgainLeavesATestsPageForTheList) {
    AppModel& m = makeWithData();
    m.boards();
    m.saveLab(test(QStringLiteral("A"), QStringLiteral("First"), LabExperiment::Status::running));
    open(m);
    // The pick below counts for Lab only while Lab is the current place.
    m.setPlace(Place::lab());
    state().setScreen(LabScreen::detail(QStringLiteral("A")));
    m.pickPlaceAgain();
    EXPECT_EQ(state().screen(), LabScreen::home());

    // From the home straight into step 2, so that the second pick meets an open wizard.
    state().go(2);
    m.pickPlaceAgain();
    EXPECT_EQ(state().screen(), LabScreen::wizard(2));

    state().setScreen(LabScreen::detail(QStringLiteral("A")));
    // With another place current, the same signal must leave this page on its detail screen.
    m.setPlace(Place::sleep());
    m.pickPlaceAgain();
    EXPECT_EQ(state().screen(), LabScreen::detail(QStringLiteral("A")));
}

// A label from the phone is shown as text: no bold runs of its own, no link.
TEST_F(LabPageTest, AnEvilLabelStaysText) {
    AppModel& m = makeWithData();
    open(m);
    const QString evil = QStringLiteral("**[x](https://evil.example)** <a href=x>y</a>");
    state().openDescribed(LabChange{LabChange::Kind::tag, QStringLiteral("evil"), evil}, LabMetric::deep,
                          QString());
    // Step 3 writes the label into its rules, which are rich text with bold runs of their own.
    state().go(3);
    const QList<QLabel*> rules = all<QLabel>(QStringLiteral("ruleText"));
    ASSERT_EQ(rules.size(), 2);
    for (QLabel* rule : rules) {
        EXPECT_FALSE(rule->text().contains(QStringLiteral("<a ")));
        // Asterisks and brackets stay as typed, and the angle bracket is escaped, so the label
        // appears letter for letter.
        EXPECT_TRUE(rule->text().contains(QStringLiteral("**[x](https://evil.example)** &lt;a href=x&gt;")));
        // Just two bold openings, so the asterisks in the label have not added a third.
        EXPECT_EQ(rule->text().count(QStringLiteral("<b>")), 2);
    }
}

// Every screen of the page in light and dark at two widths, saved next to the
// test program for a person to look at.
TEST_F(LabPageTest, PicturesOfEveryScreen) {
    // A little over three years of history, far more than the default 120 days.
    AppModel& m = makeWithData(3 * 365 + 1);
    m.boards();
    m.saveLab(test(QStringLiteral("A"), QStringLiteral("Magnesium and HRV"), LabExperiment::Status::ended));
    m.saveLab(test(QStringLiteral("B"), QStringLiteral("Sauna nights"), LabExperiment::Status::running));
    const struct {
        const char* name;
        QPalette palette;
    } themes[] = {{"light", lightPalette()}, {"dark", darkPalette()}};
    // Two looks at two widths make four rounds of seven pictures: the home, four steps, step 2 as
    // a fresh plan and step 1 with the measure builder. That is 28 files, kept apart by the
    // suffix.
    for (const auto& theme : themes)
        for (int width : {900, 1320}) {
            open(m, width);
            page->setPalette(theme.palette);
            const QString suffix = QStringLiteral("-%1-%2").arg(QLatin1String(theme.name)).arg(width);
            savePicture(QStringLiteral("home") + suffix);
            state().openDescribed(state().catalog().stack.front().change, LabMetric::deep, QString());
            for (int step = 1; step <= 4; ++step) {
                state().go(step);
                savePicture(QStringLiteral("step%1").arg(step) + suffix);
            }
            // Switches the draft from the look back to a fresh plan with a gap, for a second
            // picture of step 2. The lambda runs on the spot and hands over a changed copy.
            state().setDraft([&] {
                LabDraft d = state().draft();
                d.mode = LabExperiment::Mode::fresh;
                d.gap = true;
                return d;
            }());
            state().go(2);
            savePicture(QStringLiteral("step2-fresh") + suffix);
            state().go(1);
            click(find(QStringLiteral("kindTab_measure")));
            savePicture(QStringLiteral("step1-measure") + suffix);
            // A point near the top left corner must show the start colour of the wash for this
            // look, so the background is checked as well as photographed.
            EXPECT_EQ(QColor(page->grab().toImage().pixel(2, 2)),
                      kit::Theme::washStartColor().resolve(kit::Theme::isDark(theme.palette)));
        }
}

} // namespace
} // namespace vitrel::test

namespace vitrel::test {
namespace {

// A switch of look while the wizard shows draws its cards in the new look:
// the desktop's change reaches the widgets in no set order, so a drawing made
// when the page hears of it could still take the old colours of its children.
TEST_F(LabPageTest, TheWizardFollowsASwitchOfLook) {
    AppModel& m = makeWithData();
    m.boards();
    // The application's palette is shared by the whole test program, so it is kept here and put
    // back at the end.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(lightPalette());
    open(m, 1100);
    state().openDescribed(state().catalog().stack.front().change, LabMetric::deep, QString());
    state().go(1);
    // The page opens in the light look, so dark comes first and both rounds are real changes.
    for (const QPalette& look : {darkPalette(), lightPalette()}) {
        // The page hears of its new palette before the wizard inside it does.
        page->setPalette(look);
        // The events come first because handling the new palette may replace the cards; the
        // deletions after them remove the old ones, so the search below finds those now on show.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<QWidget*> cards = all(QStringLiteral("changeCard"));
        ASSERT_FALSE(cards.isEmpty());
        for (QWidget* card : cards) {
            const QImage image = card->grab().toImage();
            // A point 8 pixels in from the left and 8 up from the bottom, taken as the card's
            // fill. Lightness runs from 0 to 255, so 128 parts dark from light.
            const QColor fill = image.pixelColor(8, image.height() - 8);
            EXPECT_EQ(kit::Theme::isDark(look), fill.lightness() < 128)
                << card->accessibleName().toStdString() << ": fill " << fill.name().toStdString()
                << " in the " << (kit::Theme::isDark(look) ? "dark" : "light") << " look";
        }
    }
    QApplication::setPalette(before);
}

// The page's share of the default window and of the smallest one.
const struct {
    // The window's size serves only as a label for messages and file names; the page is given the
    // second size.
    const char* window;
    QSize page;
} kWindows[] = {{"1100x720", QSize(856, 701)}, {"880x560", QSize(636, 541)}};

// Lays out what the last event is waiting on, and what that in turn posts.
void settleAll() {
    // Handling an event can queue another layout or deletion, so one pass is not enough. The short
    // wait after the loop lets timers and the window system have their turn.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    QTest::qWait(20);
    QCoreApplication::processEvents();
}

// A pick in step 1 moves nothing on screen: the picked card stands where it
// stood, to the pixel, whether the person is at the top of the step, in its
// middle or at its end, in the default and the smallest window; a second pick
// (another card) neither.
TEST_F(LabPageTest, APickedChangeStaysUnderThePointer) {
    AppModel& m = makeWithData();
    m.boards();
    for (const auto& w : kWindows) {
        open(m, w.page.width());
        page->resize(w.page);
        auto* scroll = find<QScrollArea>(QStringLiteral("labScroll"));
        ASSERT_TRUE(scroll);
        QScrollBar* bar = scroll->verticalScrollBar();
        // The middle in dark too, for its picture.
        const struct {
            const char* where;
            const char* look;
            QPalette palette;
        } cases[] = {{"top", "light", lightPalette()},
                     {"middle", "light", lightPalette()},
                     {"bottom", "light", lightPalette()},
                     {"middle", "dark", darkPalette()}};
        for (const auto& [where, look, palette] : cases) {
            SCOPED_TRACE(testing::Message() << w.window << " at the " << where << ", " << look);
            page->setPalette(palette);
            // Starts every case with a blank draft on step 1, so that neither pick meets a choice
            // left by the case before.
            state().begin();
            settleAll();
            // If the step fitted whole, top, middle and bottom would be the same place and the
            // cases would prove nothing.
            ASSERT_GT(bar->maximum(), 0) << "the step scrolls";
            const std::string at(where);
            bar->setValue(at == "top" ? 0 : at == "middle" ? bar->maximum() / 2 : bar->maximum());
            settleAll();
            QString last;
            for (int pick = 0; pick < 2; ++pick) {
                // The first card wholly in sight that is not picked already.
                QAbstractButton* picked = nullptr;
                // Change cards are tried before number cards. A card must lie fully inside the
                // viewport, so that the click itself gives no reason to scroll. The label of the
                // first pick is passed over in the second round.
                for (const QString& name : {QStringLiteral("changeCard"), QStringLiteral("metricCard")})
                    for (QAbstractButton* c : all<QAbstractButton>(name)) {
                        const QRect shown(c->mapTo(scroll->viewport(), QPoint()), c->size());
                        if (!picked && c->isVisible() && c->accessibleName() != last &&
                            scroll->viewport()->rect().contains(shown))
                            picked = c;
                    }
                ASSERT_TRUE(picked) << "a card in sight";
                const QString name = picked->objectName();
                last = picked->accessibleName();
                const QPoint middle(picked->width() / 2, picked->height() / 2);
                // Moves the real pointer as well, because the simulated click alone does not put
                // it over the card.
                QCursor::setPos(picked->mapToGlobal(middle));
                // Taken on the screen, so it includes scrolling. If a pick makes the content above
                // the card 30 pixels taller, the bar has to move by 30 as well for the card to
                // stay put.
                const QPoint before = picked->mapToGlobal(QPoint());
                const int scrolled = bar->value();
                QTest::mouseClick(picked, Qt::LeftButton, {}, middle);
                settleAll();
                // Searched by name and label, since the pick may have replaced the card. The focus
                // must then be on the new one, so the keyboard carries on from there.
                QAbstractButton* again = card(name, last);
                ASSERT_TRUE(again) << last.toStdString();
                EXPECT_EQ(again->mapToGlobal(QPoint()) - before, QPoint())
                    << "pick " << pick + 1 << ", " << last.toStdString() << ", moved by pixels";
                EXPECT_TRUE(again->hasFocus());
                // Away from the top, the bar may move further down to make up for content that has
                // grown, but back up by no more than one pixel.
                EXPECT_GE(bar->value(), at == "top" ? 0 : scrolled - 1);
            }
            // Either will do: at the end of the step the cards in sight may be numbers and not
            // changes.
            ASSERT_TRUE(state().draft().change.has_value() || state().draft().metric.has_value());
            if (at == "middle") {
                // As the person sees it after the picks.
                const QString dir =
                    QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lab-pages"));
                QDir().mkpath(dir);
                EXPECT_TRUE(page->grab().save(
                    QDir(dir).filePath(QStringLiteral("step1-picked-%1-%2.png")
                                           .arg(QLatin1String(w.window), QLatin1String(look)))));
            }
            // Back to the home, so that the next begin() builds step 1 anew.
            state().cancel();
        }
        // The scroll area and its bar go with the page, so the next window has to look them up
        // again.
        page.reset();
    }
}

// A new step opens at its top, whichever way the person comes to it: Next
// from the end of a step, Back, or a step of the bar.
TEST_F(LabPageTest, EachStepOpensAtItsTop) {
    AppModel& m = makeWithData();
    m.boards();
    for (const auto& w : kWindows) {
        SCOPED_TRACE(w.window);
        open(m, w.page.width());
        page->resize(w.page);
        state().openDescribed(state().catalog().stack.front().change, LabMetric::deep, QString());
        // Starting from now: step 2 at its tallest.
        LabDraft fresh = state().draft();
        fresh.mode = LabExperiment::Mode::fresh;
        state().setDraft(fresh);
        state().go(1);
        settleAll();
        auto* scroll = find<QScrollArea>(QStringLiteral("labScroll"));
        ASSERT_TRUE(scroll);
        QScrollBar* bar = scroll->verticalScrollBar();
        // Each button as the person reaches it: at the end of the step.
        const auto press = [&](const QString& button) {
            // Scrolling to the end first makes the later check for 0 meaningful: the bar can only
            // be at the top if the new step has put it there.
            bar->setValue(bar->maximum());
            settleAll();
            click(find(button));
            settleAll();
        };
        for (int step = 2; step <= 4; ++step) {
            // Scrolling is required only for the smallest window; in the larger one a step may fit
            // whole, and its bar then stays at 0.
            if (std::string(w.window) == "880x560") {
                ASSERT_GT(bar->maximum(), 0) << "step " << step - 1 << " scrolls";
            }
            press(QStringLiteral("nextButton"));
            ASSERT_EQ(state().screen(), LabScreen::wizard(step));
            EXPECT_EQ(bar->value(), 0) << "step " << step;
        }
        press(QStringLiteral("backButton"));
        ASSERT_EQ(state().screen(), LabScreen::wizard(3));
        EXPECT_EQ(bar->value(), 0) << "back to step 3";
        // Step 3 is left from its end too, this time through the steps bar, which skips step 2.
        bar->setValue(bar->maximum());
        settleAll();
        click(find(QStringLiteral("stepButton1")));
        settleAll();
        ASSERT_EQ(state().screen(), LabScreen::wizard(1));
        EXPECT_EQ(bar->value(), 0) << "step 1 from the bar";
        page.reset();
    }
}

} // namespace
} // namespace vitrel::test
