/*
 * Checks the state behind the Lab page without any widget: which screen shows, what the draft
 * holds and whether a sentence is being read. The tests drive a LabPageModel over the fixture's
 * app model. A sentence either matches the catalogue at once or goes to the scripted model, whose
 * answer arrives through the event loop, so those tests wait with until() before they look at the
 * result. Reply, delay and hold must be set before describe(), because the script copies the reply
 * when the call starts.
 */
#include "LabPageFixture.h"

#include "lab/LabDescribe.h"

#include <QSignalSpy>
#include <QTest>

namespace vitrel::test {
namespace {

using Kind = LabScreen::Kind;

class LabPageModelTest : public LabPageFixture {};

// The other tests lean on these entries: a magnesium item with a first day, and deep sleep among
// the numbers. When this one fails, look at the history data before the page's state.
TEST_F(LabPageModelTest, TheCatalogueOfTheFixtureOffersWhatTheTestsUse) {
    AppModel& m = makeWithData();
    LabPageModel page(m);
    const LabCatalog& c = page.catalog();
    ASSERT_FALSE(c.isEmpty());
    const auto mg = std::find_if(c.stack.begin(), c.stack.end(), [](const LabChoice& e) {
        return e.change.label == QLatin1String("Magnesium");
    });
    ASSERT_NE(mg, c.stack.end());
    EXPECT_TRUE(mg->firstDay);
    EXPECT_TRUE(std::any_of(c.metrics.begin(), c.metrics.end(),
                            [](const LabMetricChoice& e) { return e.metric == LabMetric::deep; }));
}

TEST_F(LabPageModelTest, ANewPageShowsTheHomeWithABlankDraft) {
    LabPageModel page(make());
    EXPECT_EQ(page.screen(), LabScreen::home());
    // The blank draft is made from the fixture's clock, so both sides use the same moment.
    EXPECT_EQ(page.draft(), LabDraft::blank(now));
    EXPECT_FALSE(page.describing());
}

TEST_F(LabPageModelTest, TheWaysInReplaceTheDraftAndPickTheStep) {
    AppModel& m = makeWithData();
    LabPageModel page(m);
    page.begin();
    EXPECT_EQ(page.screen(), LabScreen::wizard(1));
    page.openUnmatched(QStringLiteral("sauna"));
    EXPECT_EQ(page.screen(), LabScreen::wizard(1));
    EXPECT_EQ(page.draft().name, QStringLiteral("sauna"));
    page.cancel();
    EXPECT_EQ(page.screen(), LabScreen::home());
    EXPECT_EQ(page.draft().name, QStringLiteral("sauna")); // cancelling keeps the draft

    // A copy, taken because the value is used again after the page has moved on. The dereference
    // needs a catalogue with a look back, which the 120 days of data give.
    const LabLookBack lookBack = *page.catalog().lookBack;
    page.begin(lookBack);
    // A look back already brings its change and its days, and deep sleep is filled in as the
    // number, so the page goes straight to the last step.
    EXPECT_EQ(page.screen(), LabScreen::wizard(4));
    EXPECT_EQ(page.draft().metric, LabMetric::deep);

    LabExperiment test;
    test.change = lookBack.change;
    test.metric = LabMetric::hrv;
    // Set to look back on purpose: again() must turn it into a fresh plan and open on step 2,
    // where the days are chosen.
    test.mode = LabExperiment::Mode::lookBack;
    page.again(test);
    EXPECT_EQ(page.screen(), LabScreen::wizard(2));
    EXPECT_EQ(page.draft().mode, LabExperiment::Mode::fresh);

    // The count is read after the ways in have run, so the comparison below covers go() alone.
    const quint64 openings = page.openings();
    page.go(3);
    EXPECT_EQ(page.screen(), LabScreen::wizard(3));
    EXPECT_EQ(page.openings(), openings); // moving between steps is no new opening
}

TEST_F(LabPageModelTest, ALookBackWithoutNumbersOpensStepOne) {
    LabPageModel page(make()); // no data: no numbers
    page.begin(
        LabLookBack{LabChange{LabChange::Kind::stack, QStringLiteral("mg"), QStringLiteral("Magnesium")},
                    QStringLiteral("2026-10-01"), 30, 30});
    EXPECT_EQ(page.screen(), LabScreen::wizard(1));
    EXPECT_FALSE(page.draft().metric);
}

TEST_F(LabPageModelTest, ABlankSentenceDoesNothing) {
    LabPageModel page(makeWithData());
    QSignalSpy screens(&page, &LabPageModel::screenChanged);
    // The result says whether a reading has started, not whether something opened. Blank text
    // gives false and emits no screen change.
    EXPECT_FALSE(page.describe(QStringLiteral("  \n\t ")));
    EXPECT_EQ(screens.count(), 0);
    EXPECT_FALSE(page.describing());
    EXPECT_EQ(asked, 0);
}

TEST_F(LabPageModelTest, ALocalMatchOpensStepTwoWithTheAutomaticName) {
    LabPageModel page(makeWithData());
    // Also false, though the wizard opens: the sentence names one change and one number, so it is
    // settled at once and the model is not asked. The name stays empty, which leaves the automatic
    // one in force.
    EXPECT_FALSE(page.describe(QStringLiteral("  Does magnesium help my deep sleep? ")));
    EXPECT_EQ(page.screen(), LabScreen::wizard(2));
    ASSERT_TRUE(page.draft().change);
    EXPECT_EQ(page.draft().change->label, QStringLiteral("Magnesium"));
    EXPECT_EQ(page.draft().metric, LabMetric::deep);
    EXPECT_TRUE(page.draft().name.isEmpty());
    EXPECT_EQ(page.draft().mode, LabExperiment::Mode::lookBack); // first logged in the data
    EXPECT_TRUE(page.draft().since);
    EXPECT_EQ(asked, 0);
}

TEST_F(LabPageModelTest, AModelThatIsNotReadyOpensStepOneNamedAfterTheSentence) {
    AppModel& m = makeWithData();
    // A note in place of nullopt marks the on-device model as not ready, undoing what
    // makeWithData() set. The sentence then falls through to step 1 without a call.
    m.setAppleNote(QStringLiteral("Not here."));
    LabPageModel page(m);
    // Two changes in one sentence, so the local match cannot settle it and the model is needed.
    const QString sentence = QStringLiteral("magnesium or meditation for deep sleep");
    page.describe(sentence);
    ASSERT_TRUE(until([&] { return !page.describing(); }));
    EXPECT_EQ(page.screen(), LabScreen::wizard(1));
    EXPECT_EQ(page.draft().name, sentence);
    EXPECT_EQ(asked, 0);
}

TEST_F(LabPageModelTest, AReadingOpensStepTwoAndAllowsOneAtATime) {
    AppModel& m = makeWithData();
    LabPageModel page(m);
    // The words before the brace are part of the check: the reading has to find the JSON inside a
    // chatty answer.
    reply = QStringLiteral("Sure: {\"change\": \"stack:mg\", \"metric\": \"deep\"}");
    // Long enough for the second describe() below to arrive while the first is still running.
    delay = std::chrono::milliseconds(150);
    const QString sentence = QStringLiteral("magnesium or meditation for deep sleep");
    EXPECT_TRUE(page.describe(sentence));
    ASSERT_TRUE(page.describing());
    // Describing holds the time the reading began. The refused second sentence must neither
    // restart that time nor reach the model, so asked stays at 1.
    const QDateTime started = *page.describing();
    EXPECT_FALSE(page.describe(QStringLiteral("something else")));
    EXPECT_EQ(page.describing(), started);
    ASSERT_TRUE(until([&] { return !page.describing(); }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(page.screen(), LabScreen::wizard(2));
    // Unlike a local match, a reading names the draft after the sentence.
    EXPECT_EQ(page.draft().name, sentence);
    EXPECT_EQ(page.draft().metric, LabMetric::deep);
}

TEST_F(LabPageModelTest, AReadingThatFindsNothingOpensStepOne) {
    // In the last case the number is a known one but the change is not. That is still treated as
    // nothing found, and the page opens step 1 with the sentence as the name.
    struct Case {
        const char* name;
        QString reply;
    } cases[] = {{"empty ids", QStringLiteral("{\"change\": \"\", \"metric\": \"\"}")},
                 {"no JSON", QStringLiteral("I cannot tell.")},
                 {"unknown ids", QStringLiteral("{\"change\": \"stack:nope\", \"metric\": \"deep\"}")}};
    AppModel& m = makeWithData();
    delay = std::chrono::milliseconds(10);
    for (const Case& c : cases) {
        // A new page for each case, so no draft or screen is carried over from the one before; the
        // app model is shared.
        LabPageModel page(m);
        reply = c.reply;
        EXPECT_TRUE(page.describe(QStringLiteral("omega-3 or meditation and sleep"))) << c.name;
        ASSERT_TRUE(until([&] { return !page.describing(); })) << c.name;
        EXPECT_EQ(page.screen(), LabScreen::wizard(1)) << c.name;
        EXPECT_EQ(page.draft().name, QStringLiteral("omega-3 or meditation and sleep")) << c.name;
    }
}

// The person began another plan while the model was reading: the late answer
// leaves their plan alone.
TEST_F(LabPageModelTest, ALateReadingDoesNotReplaceAPlanBegunMeanwhile) {
    AppModel& m = makeWithData();
    LabPageModel page(m);
    reply = QStringLiteral("{\"change\": \"stack:mg\", \"metric\": \"deep\"}");
    delay = std::chrono::milliseconds(150);
    EXPECT_TRUE(page.describe(QStringLiteral("magnesium or meditation for deep sleep")));
    // Replaces the draft the sentence was asked for. From here on the running answer belongs to a
    // plan that is no longer on the page.
    page.begin();
    LabDraft mine = page.draft();
    mine.name = QStringLiteral("Mine");
    page.setDraft(mine);
    ASSERT_TRUE(until([&] { return !page.describing(); }));
    EXPECT_EQ(page.screen(), LabScreen::wizard(1));
    EXPECT_EQ(page.draft().name, QStringLiteral("Mine"));
    EXPECT_FALSE(page.draft().change);

    // Only opening a test meanwhile leaves the draft as it was asked for: the answer applies.
    EXPECT_TRUE(page.describe(QStringLiteral("magnesium or meditation for deep sleep")));
    // Changes the screen but not the draft, so the answer still applies and takes the person from
    // the detail screen to step 2.
    page.setScreen(LabScreen::detail(QStringLiteral("X")));
    ASSERT_TRUE(until([&] { return !page.describing(); }));
    EXPECT_EQ(page.screen(), LabScreen::wizard(2));
}

TEST_F(LabPageModelTest, ThePageMayCloseWhileAReadingRuns) {
    AppModel& m = makeWithData();
    reply = QStringLiteral("{\"change\": \"stack:mg\", \"metric\": \"deep\"}");
    // Held rather than delayed, so the answer cannot come before the page is destroyed, however
    // slow the machine.
    script->held = true;
    auto page = std::make_unique<LabPageModel>(m);
    EXPECT_TRUE(page->describe(QStringLiteral("magnesium or meditation for deep sleep")));
    // The call must have begun before the page goes; otherwise the test would not cover an answer
    // on its way.
    EXPECT_TRUE(until([&] { return asked == 1; }));
    page.reset();
    // The answer comes to a page that is gone, and nothing of it is touched.
    release();
    EXPECT_TRUE(until([&] { return answered == 1; }));
    // The script counts an answer just before it returns it. One more pass of the loop runs what
    // is still queued behind that answer.
    QCoreApplication::processEvents();
}

TEST_F(LabPageModelTest, SavingStoresTheTestFirstAndOpensIt) {
    AppModel& m = makeWithData();
    LabPageModel page(m);
    page.begin();
    // Without a change and a number save() refuses, returns false and leaves the list of tests
    // empty.
    EXPECT_FALSE(page.save(LabExperiment::Status::running)); // no change, no metric
    EXPECT_TRUE(m.labExperiments().empty());
    LabDraft d = page.draft();
    d.change = page.catalog().stack.front().change;
    d.metric = LabMetric::hrv;
    page.setDraft(d);
    ASSERT_TRUE(page.save(LabExperiment::Status::draft));
    ASSERT_EQ(m.labExperiments().size(), 1u);
    const LabExperiment& saved = m.labExperiments().front();
    EXPECT_EQ(saved.status, LabExperiment::Status::draft);
    EXPECT_EQ(saved.id.size(), 36);
    // Equal to its own upper case, so the id holds no lower-case letters.
    EXPECT_EQ(saved.id, saved.id.toUpper());
    EXPECT_EQ(page.screen(), LabScreen::detail(saved.id));
    // The time comes from the fixture's clock and is written in UTC.
    EXPECT_EQ(saved.createdAt, QStringLiteral("2026-12-14T09:30:00Z"));
    EXPECT_FALSE(m.saveMessage());
}

TEST_F(LabPageModelTest, AFailedSaveSetsTheSaveMessage) {
    AppModel& m = makeWithData();
    LabPageModel page(m);
    page.openDescribed(page.catalog().stack.front().change, LabMetric::hrv, QString());
    // Locking the folder makes the write fail. Where it cannot be locked the write would succeed,
    // so the test is skipped instead of failing.
    if (!lockFolder(dir.path(), true)) GTEST_SKIP() << "the folder cannot be locked here";
    page.save(LabExperiment::Status::running);
    // Unlocked before the assertions, because a failed ASSERT leaves the test at once and would
    // leave the folder locked.
    lockFolder(dir.path(), false);
    ASSERT_TRUE(m.saveMessage());
    EXPECT_TRUE(m.saveMessage()->startsWith(QStringLiteral("Your Lab tests could not be saved")));
    EXPECT_EQ(m.labExperiments().size(), 1u); // kept in memory
    // A second save that reaches the disk must clear the message of the first.
    page.openDescribed(page.catalog().stack.front().change, LabMetric::deep, QString());
    page.save(LabExperiment::Status::running);
    EXPECT_FALSE(m.saveMessage());
}

TEST_F(LabPageModelTest, TheRequestTextListsChangesAndNumbers) {
    LabCatalog c;
    c.stack = {
        LabChoice{{LabChange::Kind::stack, QStringLiteral("mg"), QStringLiteral("Magnesium")}, 1, 1, {}, {}}};
    c.workouts = {LabChoice{
        {LabChange::Kind::workout, QStringLiteral("any"), QStringLiteral("Any workout")}, 1, 1, {}, {}}};
    // Measures are in the catalogue but must not show up in the text, which lists stack items and
    // workouts as changes. The number's readable name, such as "Deep sleep", is not taken from the
    // choice, which carries only the metric.
    c.measures = {LabMeasure{LabMetric::steps, 8000, 60}};
    LabMetricChoice deep;
    deep.metric = LabMetric::deep;
    LabMetricChoice rhr;
    rhr.metric = LabMetric::restingHeartRate;
    c.metrics = {deep, rhr};
    EXPECT_EQ(
        LabPageModel::request(QStringLiteral("s"), c),
        QStringLiteral("Changes:\nstack:mg Magnesium\nworkout:any Any workout\n\nNumbers:\ndeep Deep sleep\n"
                       "restingHeartRate Resting heart rate\n\nSentence: s"));
}

} // namespace
} // namespace vitrel::test
