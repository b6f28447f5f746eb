/*
 * Checks the texts, badges, symbols and step rules that the LabWizardText functions derive from a
 * draft, an experiment or a result, by comparing them with literal English strings. Most tests
 * start from a blank draft or from the fixture's magnesium plan, copy it, change a few fields and
 * pass it to one function at a time. Many go through a table of cases and print a value from the
 * failing row. Sentences come back as pieces that are either strong or plain, so the tests flatten
 * them to check wording and look at single pieces to check emphasis. The expected dates rest on a
 * fixed day, 5 March 2026, in UTC.
 */
#include "LabFixtures.h"

#include "app/model/LabWizardText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vitrel::test {
namespace {

namespace W = LabWizardText;
using Mode = LabExperiment::Mode;
using Status = LabExperiment::Status;

// Gives each test its own fresh zone, day and catalogue, so a draft changed in one test cannot
// reach another.
class LabWizardTextTest : public ::testing::Test {
protected:
    // Must stay the first member: members are built in declaration order, so the zone is in place
    // before march5() makes the date that the expected day names rest on.
    ZoneGuard zone{"UTC"};
    QDateTime now = march5();
    // The tab counts, group sizes and data-day numbers expected below come from this sample, so a
    // change to it means changing those numbers too.
    LabCatalog catalog = sampleCatalog();

    // The smallest plan that passes step 1, with both a change and a number chosen. The lengths
    // are left as blank() sets them, and the expected sentences rely on those being 14 days
    // without and 14 with.
    LabDraft magnesiumPlan() const {
        LabDraft d = LabDraft::blank(now);
        d.change = magnesium();
        d.metric = LabMetric::deep;
        return d;
    }
};

// Sets only the three fields that the summary and badge cases vary; the rest of the result keeps
// its defaults.
LabResult resultOf(bool complete, LabVerdict verdict, bool mixed) {
    LabResult r;
    r.isComplete = complete;
    r.primary.verdict = verdict;
    r.primary.mixed = mixed;
    return r;
}

// Status is weighed before the result: the draft and paused rows carry a complete, clear result,
// yet still read "Not started" and "Paused". A running look back is READY even when incomplete,
// while an ended experiment shows its verdict whether complete or not. The mixed suffix appears on
// the moderate row but not on "Not enough days", although that row is mixed too.
TEST_F(LabWizardTextTest, SummaryAndBadgeFollowTheStatusAndTheResult) {
    struct Case {
        const char* name;
        Status status;
        Mode mode;
        bool complete;
        LabVerdict verdict;
        bool mixed;
        QString summary;
        QString word;
        W::BadgeTone tone;
    } cases[] = {
        {"draft", Status::draft, Mode::fresh, true, LabVerdict::clear, false, "Not started", "DRAFT",
         W::BadgeTone::secondary},
        {"paused", Status::paused, Mode::fresh, true, LabVerdict::clear, false, "Paused", "PAUSED",
         W::BadgeTone::orange},
        {"running, complete", Status::running, Mode::fresh, true, LabVerdict::moderate, true,
         "Moderate \u00B7 mixed", "READY", W::BadgeTone::accent},
        {"running look back, incomplete", Status::running, Mode::lookBack, false, LabVerdict::small, false,
         "Small", "READY", W::BadgeTone::accent},
        {"ended, incomplete", Status::ended, Mode::fresh, false, LabVerdict::clear, true, "Clear", "DONE",
         W::BadgeTone::secondary},
        {"ended, too few", Status::ended, Mode::fresh, true, LabVerdict::tooFew, true, "Not enough days",
         "DONE", W::BadgeTone::secondary},
        {"ended, none", Status::ended, Mode::fresh, true, LabVerdict::none, false, "No clear link", "DONE",
         W::BadgeTone::secondary},
    };
    for (const Case& c : cases) {
        LabExperiment t;
        t.status = c.status;
        t.mode = c.mode;
        const LabResult r = resultOf(c.complete, c.verdict, c.mixed);
        EXPECT_EQ(W::summary(t, r, QStringLiteral("2026-03-05")), c.summary) << c.name;
        // The parentheses around the braced value are needed: the preprocessor does not treat
        // braces as grouping, so the comma inside would otherwise split the macro argument.
        EXPECT_EQ(W::badge(t, r), (W::Badge{c.word, c.tone})) << c.name;
    }
    // The mode is left at its default, which must not be a look back, since that would give READY
    // as in the table. The expected summary is built from the result's own dayLine and
    // countedLine, so this pins how they are joined and not their wording.
    LabExperiment running;
    running.status = Status::running;
    const LabResult r = resultOf(false, LabVerdict::clear, false);
    EXPECT_EQ(W::badge(running, r).word, QStringLiteral("RUNNING"));
    EXPECT_EQ(W::summary(running, r, QStringLiteral("2026-03-05")),
              r.dayLine(QStringLiteral("2026-03-05")) + QStringLiteral(" \u00B7 ") + r.countedLine());
}

// The switch comes at exactly 3 seconds: 2.99 still gives the reading line and 3.0 does not. From
// then on the model decides, with apple and ollama getting the loading line and the other three
// the waiting line.
TEST_F(LabWizardTextTest, TheWaitingLineDependsOnTimeAndModel) {
    const QString reading = QStringLiteral("Reading your sentence\u2026");
    const QString loading =
        QStringLiteral("Loading the model into memory. The first time can take a minute.");
    const QString waiting = QStringLiteral("Still waiting for the answer\u2026");
    struct Case {
        double elapsed;
        AdvisorModelKind model;
        QString want;
    } cases[] = {
        {0, AdvisorModelKind::apple(), reading},
        {2.99, AdvisorModelKind::anthropic(), reading},
        {3.0, AdvisorModelKind::apple(), loading},
        {12, AdvisorModelKind::ollama(QStringLiteral("llama3")), loading},
        {3.0, AdvisorModelKind::anthropic(), waiting},
        {4, AdvisorModelKind::openai(), waiting},
        {4, AdvisorModelKind::gemini(), waiting},
    };
    for (const Case& c : cases)
        EXPECT_EQ(W::waitingText(c.elapsed, c.model), c.want) << c.elapsed;
}

TEST_F(LabWizardTextTest, CanContinueAndTheNavigationTexts) {
    LabDraft none = LabDraft::blank(now);
    LabDraft changeOnly = none;
    changeOnly.change = magnesium();
    const LabDraft both = magnesiumPlan();
    LabDraft lookBack = both;
    lookBack.mode = Mode::lookBack;
    // A look back needs a since value to pass step 2, but an empty string counts as one. The field
    // therefore has to tell "not set" from "set to empty", and the two look back rows differ in
    // nothing else.
    LabDraft lookBackEmptySince = lookBack;
    lookBackEmptySince.since = QString();
    struct Case {
        const char* name;
        int step;
        // Points at the local drafts above, so several rows can share one draft; those drafts must
        // outlive the table.
        const LabDraft* draft;
        bool want;
    } cases[] = {
        {"step 1, nothing", 1, &none, false},
        {"step 1, change only", 1, &changeOnly, false},
        {"step 1, both", 1, &both, true},
        {"step 2, fresh", 2, &none, true},
        {"step 2, look back, no since", 2, &lookBack, false},
        {"step 2, look back, empty since", 2, &lookBackEmptySince, true},
        {"step 3", 3, &none, true},
        {"step 4", 4, &none, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(W::canContinue(c.step, *c.draft), c.want) << c.name;

    // Steps count from 1, so step 4 reads entry 3. Its next title is empty, and the start button's
    // text is checked separately through startTitle.
    const QString back[] = {"Cancel", "Back", "Back", "Back"};
    const QString next[] = {"Next: when", "Next: which days count", "Next: check and start", ""};
    for (int step = 1; step <= 4; ++step) {
        EXPECT_EQ(W::backTitle(step), back[step - 1]);
        EXPECT_EQ(W::nextTitle(step), next[step - 1]);
    }
    EXPECT_EQ(W::startTitle(both), QStringLiteral("Start on 5 Mar"));
    EXPECT_EQ(W::startTitle(lookBack), QStringLiteral("See the result"));
}

TEST_F(LabWizardTextTest, StepOneTexts) {
    LabDraft d = LabDraft::blank(now);
    EXPECT_EQ(W::plain(W::question(d)), QStringLiteral("Does a change go with a different number?"));
    d.change = magnesium();
    EXPECT_EQ(W::plain(W::question(d)), QStringLiteral("Does magnesium go with a different number?"));
    d.metric = LabMetric::hrv;
    // The sentence splits into "Does ", "magnesium", " go with a different ", "HRV" and "?", which
    // puts the two strong pieces at indexes 1 and 3.
    const W::Pieces q = W::question(d);
    EXPECT_EQ(W::plain(q), QStringLiteral("Does magnesium go with a different HRV?"));
    EXPECT_EQ(q[1], (W::Piece{QStringLiteral("magnesium"), true}));
    EXPECT_EQ(q[3], (W::Piece{QStringLiteral("HRV"), true}));

    // Both sides of the 60-day window need at least 5 days. At 55 days with the change, 5 remain
    // without it, which is enough; at 56 only 4 remain, so the note turns to a warning.
    struct Balance {
        qint64 recent;
        bool good;
        QString text;
    } balances[] = {{4, false, "Few days with it yet"},
                    {5, true, "Enough days with and without"},
                    {55, true, "Enough days with and without"},
                    {56, false, "Almost every day \u2014 few days without"},
                    {60, false, "Almost every day \u2014 few days without"}};
    for (const Balance& b : balances)
        EXPECT_EQ(W::balanceNote(b.recent), (W::Note{b.text, b.good})) << b.recent;

    // The kind alone does not settle the symbol: the two tag rows differ from each other, and so
    // do the two workout rows.
    struct Symbol {
        LabChange change;
        QString symbol;
    } symbols[] = {{magnesium(), "pills"},
                   {change(LabChange::Kind::tag, "caffeine_late", "Caffeine"), "cup.and.saucer"},
                   {change(LabChange::Kind::tag, "sauna", "Sauna"), "tag"},
                   {change(LabChange::Kind::session, "yoga", "Yoga"), "flame"},
                   {change(LabChange::Kind::workout, "late", "Late"), "moon.stars"},
                   {change(LabChange::Kind::workout, "any", "Any"), "figure.run"},
                   {LabChange::measure(LabMetric::steps, true, 8000), "slider.horizontal.3"}};
    for (const Symbol& s : symbols)
        EXPECT_EQ(W::changeSymbol(s.change), s.symbol) << s.change.key.toStdString();

    const std::vector<W::KindTab> tabs = W::kindTabs(catalog);
    // ASSERT leaves the test at once on a wrong size, which keeps the indexing below within
    // bounds.
    ASSERT_EQ(tabs.size(), 5u);
    const QString titles[] = {"Stack", "Tags", "Sessions", "Workouts", "A day when\u2026"};
    // No count is not the same as a count of zero: the Tags tab shows 0, while the last tab has no
    // count at all.
    const std::optional<qint64> counts[] = {3, 0, 1, 2, std::nullopt};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(tabs[i].title, titles[i]);
        EXPECT_EQ(tabs[i].count, counts[i]);
    }
}

TEST_F(LabWizardTextTest, NumbersAreGroupedByAreaInCatalogueOrder) {
    const std::vector<W::MetricGroup> groups = W::metricGroups(catalog);
    ASSERT_EQ(groups.size(), 4u);
    const QString names[] = {"Sleep", "Heart", "Activity", "Feel"};
    const size_t sizes[] = {2, 1, 1, 1};
    const QString symbols[] = {"moon.zzz", "heart", "figure.walk", "face.smiling"};
    for (size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].name, names[i]);
        EXPECT_EQ(groups[i].items.size(), sizes[i]);
        EXPECT_EQ(W::groupSymbol(groups[i].name), symbols[i]);
    }
    EXPECT_EQ(W::groupSymbol(QStringLiteral("Training")), QStringLiteral("dumbbell"));
    // A name outside the known areas gets the same symbol as "Feel".
    EXPECT_EQ(W::groupSymbol(QStringLiteral("Other")), QStringLiteral("face.smiling"));
    // The limit is 5 matching days: 4 against 40 fails, although the other side has plenty, and 5
    // against 5 passes. In the text below, 4 and 40 make 44, so the other 16 of the 60 days are
    // the ones left out.
    EXPECT_FALSE(W::previewNote(4, 40).good);
    EXPECT_TRUE(W::previewNote(5, 5).good);
    EXPECT_EQ(
        W::previewNote(4, 40).text,
        QStringLiteral("In the last 60 days, 4 days match and 40 do not. Days with no number are left out."));
}

TEST_F(LabWizardTextTest, StepTwoHintTimelineAndLookBackDay) {
    // The hint turns good only once both parts reach 10 days; 10 without and 9 with is still
    // short.
    LabDraft d = magnesiumPlan();
    d.without = 10;
    d.with = 9;
    EXPECT_FALSE(W::hint(d).good);
    d.with = 10;
    EXPECT_TRUE(W::hint(d).good);

    d.startDate = QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc());
    d.without = 14;
    d.with = 14;
    d.gap = true;
    // The fields run total, days without, break, days with, then the first day, the day the change
    // begins and the last day. The first day counts as day 1: 14 + 3 days after 1 Mar is 18 Mar,
    // and day 31 is 31 Mar. Without the break the change begins on 15 Mar and day 28 is 28 Mar.
    EXPECT_EQ(W::timeline(d), (W::Timeline{31, 14, 3, 14, "1 Mar", "18 Mar", "31 Mar"}));
    d.gap = false;
    EXPECT_EQ(W::timeline(d), (W::Timeline{28, 14, 0, 14, "1 Mar", "15 Mar", "28 Mar"}));
    d.mode = Mode::lookBack; // a look back has no break days, whatever gap says
    d.gap = true;
    d.since = QStringLiteral("2026-01-12");
    EXPECT_EQ(W::timeline(d).breakDays, 0);
    // In a look back the label comes from since, not from the startDate of 1 Mar still held by the
    // draft.
    EXPECT_EQ(W::timeline(d).startDay, QStringLiteral("12 Jan"));
    // With both parts empty the total stays at 1 and does not drop to 0.
    d.without = 0;
    d.with = 0;
    EXPECT_EQ(W::timeline(d).total, 1);

    // The order of preference is the draft's own since, then the day passed as second argument,
    // then today. The last check supplies both days, and the draft's 30 Dec wins over 12 Jan.
    LabDraft noSince = LabDraft::blank(now);
    EXPECT_EQ(W::lookBackDay(noSince, std::nullopt, now), QStringLiteral("5 Mar"));
    EXPECT_EQ(W::lookBackDay(noSince, QStringLiteral("2026-01-12"), now), QStringLiteral("12 Jan"));
    noSince.since = QStringLiteral("2025-12-30");
    EXPECT_EQ(W::lookBackDay(noSince, QStringLiteral("2026-01-12"), now), QStringLiteral("30 Dec"));
}

TEST_F(LabWizardTextTest, TheSourceOfEachKindOfChange) {
    LabDraft d = LabDraft::blank(now);
    // With no change chosen, the name is the same as for a tag.
    EXPECT_EQ(W::sourceName(d), QStringLiteral("your wellness log"));
    struct Case {
        LabChange::Kind kind;
        QString want;
    } cases[] = {{LabChange::Kind::stack, "your Stack log"},
                 {LabChange::Kind::tag, "your wellness log"},
                 {LabChange::Kind::session, "your session log"},
                 {LabChange::Kind::workout, "your workout log"},
                 {LabChange::Kind::measure, "your daily numbers"}};
    for (const Case& c : cases) {
        // The placeholder key and label show that the kind is enough to pick the source.
        d.change = LabChange{c.kind, QStringLiteral("k"), QStringLiteral("K")};
        EXPECT_EQ(W::sourceName(d), c.want);
    }
}

// End dates include the first day: 5 to 31 March is 27 days, so day 28 is 1 Apr, and the 3-day
// break moves the end to 4 Apr. Further numbers are joined into the watch sentence, as in "and
// also HRV and steps".
TEST_F(LabWizardTextTest, ThePlanSentenceForEachShapeOfPlan) {
    const LabDraft fresh = magnesiumPlan();
    LabDraft withBreak = fresh;
    withBreak.gap = true;
    LabDraft lookBack = fresh;
    lookBack.mode = Mode::lookBack;
    lookBack.since = QStringLiteral("2026-01-12");
    lookBack.without = 30;
    lookBack.with = 30;
    // Set on purpose: the expected look back sentence mentions no break, so gap must be ignored in
    // this mode.
    lookBack.gap = true;
    LabDraft alsoOne = fresh;
    alsoOne.also = {LabMetric::hrv};
    LabDraft alsoTwo = fresh;
    alsoTwo.also = {LabMetric::hrv, LabMetric::steps};
    LabDraft measure = fresh;
    measure.change = LabChange::measure(LabMetric::steps, true, 8000);
    LabDraft tag = fresh;
    tag.change = change(LabChange::Kind::tag, "sauna", "Sauna");
    LabDraft workout = fresh;
    workout.change = change(LabChange::Kind::workout, "run", "Run");
    const QString tail = QStringLiteral("We watch deep sleep. A day counts by your Stack log.");
    struct Case {
        const char* name;
        const LabDraft* draft;
        QString want;
    } cases[] = {
        {"fresh", &fresh,
         "For 28 days, from 5 Mar to 1 Apr: 14 days without magnesium, then 14 days with it. " + tail},
        {"break", &withBreak,
         "For 31 days, from 5 Mar to 4 Apr: 14 days without magnesium, a 3-day break, then 14 days with "
         "it. " +
             tail},
        {"look back", &lookBack,
         "Look back: 30 days before you first logged magnesium on 12 Jan, against 30 days since. " + tail},
        {"one also", &alsoOne,
         "For 28 days, from 5 Mar to 1 Apr: 14 days without magnesium, then 14 days with it. We watch deep "
         "sleep, "
         "and also HRV. A day counts by your Stack log."},
        {"two also", &alsoTwo,
         "For 28 days, from 5 Mar to 1 Apr: 14 days without magnesium, then 14 days with it. We watch deep "
         "sleep, "
         "and also HRV and steps. A day counts by your Stack log."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(W::plain(W::planSentence(*c.draft)), c.want) << c.name;
    // For these three plans only the ending is compared, because the source of the change is what
    // sets them apart here.
    EXPECT_TRUE(
        W::plain(W::planSentence(measure)).endsWith(QStringLiteral("A day counts by your daily numbers.")));
    EXPECT_TRUE(
        W::plain(W::planSentence(tag)).endsWith(QStringLiteral("A day counts by your wellness log.")));
    EXPECT_TRUE(
        W::plain(W::planSentence(workout)).endsWith(QStringLiteral("A day counts by your workout log.")));

    // The emphasised runs of the break sentence, in order.
    QStringList strong;
    for (const W::Piece& p : W::planSentence(withBreak))
        if (p.strong) strong << p.text;
    EXPECT_EQ(strong, (QStringList{"31 days", "5 Mar", "14 days without", "3-day break", "14 days with it",
                                   "deep sleep", "Stack log"}));
    // A plan with no change says "a change" once in its place; the second mention has to be "it",
    // or the count would be 2.
    EXPECT_EQ(W::plain(W::planSentence(LabDraft::blank(now))).count(QStringLiteral("a change")), 1);
}

TEST_F(LabWizardTextTest, ThePlanCardAndWhatHappensNext) {
    LabDraft d = LabDraft::blank(now);
    // The short question marks both gaps with an ellipsis, whereas question() fills them with "a
    // change" and "number".
    EXPECT_EQ(W::plain(W::smallQuestion(d)), QStringLiteral("Does \u2026 go with a different \u2026?"));
    EXPECT_TRUE(W::dataCheck(d, catalog, std::nullopt).empty());
    d = magnesiumPlan();
    // Step 1 shows no dates even for a finished plan, and further down step 4 shows none when the
    // draft has no change.
    EXPECT_FALSE(W::datesLine(1, d));
    EXPECT_EQ(W::datesLine(2, d), QStringLiteral("28 days, 5 Mar to 1 Apr. 14 without, then 14 with."));
    // A separate copy, so the later edits to d do not reach it and it can be used again at the end
    // of the test.
    LabDraft back = d;
    back.mode = Mode::lookBack;
    back.since = QStringLiteral("2026-01-12");
    back.without = 30;
    back.with = 30;
    EXPECT_EQ(W::datesLine(3, back), QStringLiteral("30 days before and 30 days since 12 Jan."));
    LabDraft noChange = LabDraft::blank(now);
    EXPECT_FALSE(W::datesLine(4, noChange));

    // Rows come in a fixed order: the change, the number, then the last sync, which is there
    // because a time is passed in. Only the start of the sync row is compared.
    const std::vector<W::Note> rows = W::dataCheck(d, catalog, now);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (W::Note{"Magnesium logged on 12 of the last 60 days", true}));
    EXPECT_EQ(rows[1], (W::Note{"Deep sleep: data on 55 of the last 60 days", true}));
    EXPECT_TRUE(rows[2].text.startsWith(QStringLiteral("Last sync from iPhone: ")));
    d.metric = LabMetric::hrv;                                   // 29 days: a warning
    d.change = LabChange::measure(LabMetric::steps, true, 8000); // no change row
    const std::vector<W::Note> warn = W::dataCheck(d, catalog, std::nullopt);
    // The measured change brings no row and the absent sync time removes another, which leaves
    // just the row for the number.
    ASSERT_EQ(warn.size(), 1u);
    EXPECT_EQ(warn[0], (W::Note{"HRV: data on 29 of the last 60 days", false}));
    d.metric = LabMetric::mood; // 30 days: good
    EXPECT_TRUE(W::dataCheck(d, catalog, std::nullopt)[0].good);

    const std::vector<W::Pieces> fresh = W::nextLines(magnesiumPlan());
    ASSERT_EQ(fresh.size(), 3u);
    // The result day is the plan's last day, 1 Apr. The strong piece ends at the full stop, so the
    // plain piece after it has to begin with the space.
    EXPECT_EQ(fresh[2][0], (W::Piece{"On 1 Apr you get the result.", true}));
    EXPECT_EQ(fresh[2][1].text,
              QStringLiteral(" Early numbers jump around, so the result waits until both parts are done."));
    EXPECT_EQ(W::plain(W::nextLines(back)[2]),
              QStringLiteral("You get the result right away, from the days already in your history."));
}

// A label from the phone is put in after the bold runs are read: whatever it
// holds stays literal text.
TEST_F(LabWizardTextTest, AnEvilLabelNeitherBoldsNorLinks) {
    // Holds bold marks, a link, a placeholder and a tag at once, so treating the label as markup
    // in any of these ways would change the pieces below.
    const QString evil = QStringLiteral("**[x](https://evil.example)** %1 <b>");
    const W::Pieces rule =
        W::markdown(QStringLiteral("**With days** count when %1 **is** logged that day."), {evil});
    // The template alone gives four pieces, split at its own bold marks. Had the label been put in
    // first, its asterisks would have made further splits; and its own %1 must survive without
    // being filled again.
    ASSERT_EQ(rule.size(), 4u);
    EXPECT_EQ(rule[0], (W::Piece{"With days", true}));
    EXPECT_EQ(rule[1], (W::Piece{" count when " + evil + " ", false}));
    EXPECT_EQ(rule[2], (W::Piece{"is", true}));
    EXPECT_EQ(rule[3], (W::Piece{" logged that day.", false}));
    // With no arguments a %1 in the template is kept as it is.
    EXPECT_EQ(W::markdown(QStringLiteral("100%1 sure"), {}).front().text, QStringLiteral("100%1 sure"));
}

} // namespace
} // namespace vitrel::test
