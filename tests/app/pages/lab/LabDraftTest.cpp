/*
 * Follows an experiment draft from each way of starting one (blank, proposal, look back, repeat or
 * description) through edits to the experiment that gets stored. The tests pass a fixed time and a
 * sample catalogue into the draft, because first logged days and offered metrics come from the
 * catalogue. Mode and since work together: a look back counts from since, while a fresh plan keeps
 * the field but ignores it. The last test covers the builder for measured changes, which reads a
 * draft and reports whether it has a new change for it.
 */
#include "LabFixtures.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vitrel::test {
namespace {

using Mode = LabExperiment::Mode;

// Googletest builds a new fixture for each test, so a test may change its catalogue without
// affecting the others.
class LabDraftTest : public ::testing::Test {
protected:
    // Must stay the first member: members are built in this order, so the zone exists before now
    // is made, and it is destroyed last. The tests compare calendar days, which depend on the
    // zone.
    ZoneGuard zone{"UTC"};
    QDateTime now = march5();
    LabCatalog catalog = sampleCatalog();
};

TEST_F(LabDraftTest, TheBlankDraftHoldsEveryDefault) {
    const LabDraft d = LabDraft::blank(now);
    // An empty change and metric mark the draft as unfinished; experiment() returns nothing until
    // both are set.
    EXPECT_FALSE(d.change);
    EXPECT_FALSE(d.metric);
    EXPECT_TRUE(d.also.empty());
    EXPECT_EQ(d.mode, Mode::fresh);
    // The start keeps the exact moment it was given and is not cut to the start of the day.
    EXPECT_EQ(d.startDate, now);
    EXPECT_FALSE(d.since);
    EXPECT_EQ(d.without, 14);
    EXPECT_EQ(d.with, 14);
    EXPECT_FALSE(d.gap);
    EXPECT_TRUE(d.name.isEmpty());
    EXPECT_NE(LabDraft::blank(now), LabDraft::blank(now.addMSecs(1))); // start dates differ
}

TEST_F(LabDraftTest, AProposalNamesItselfAfterItsLastExcludedChange) {
    const LabChange caffeine = change(LabChange::Kind::tag, "caffeine_late", "Caffeine after 14:00");
    const LabChange sauna = change(LabChange::Kind::tag, "sauna", "Sauna");
    LabProposal p = LabProposal::make(magnesium(), LabMetric::deep, QStringLiteral("why"), Mode::lookBack,
                                      QStringLiteral("2026-01-12"), {}, QStringLiteral("T1"));
    LabDraft d = LabDraft::fromProposal(p, now);
    // With nothing excluded the name stays empty, which leaves it to experiment() to make one when
    // the draft is saved.
    EXPECT_TRUE(d.name.isEmpty());
    EXPECT_EQ(d.mode, Mode::lookBack);
    EXPECT_EQ(d.since, QStringLiteral("2026-01-12"));
    EXPECT_EQ(d.basedOn, QStringLiteral("T1"));
    // The proposal was made without lengths, so the default of 14 days applies.
    EXPECT_EQ(d.without, 14);
    // Only the last entry reaches the name, so the order matters here. Both changes are still
    // excluded.
    p.exclude = {caffeine, sauna};
    d = LabDraft::fromProposal(p, now);
    EXPECT_EQ(d.name, QStringLiteral("Magnesium, without Sauna"));
    EXPECT_EQ(d.exclude.size(), 2u);
}

TEST_F(LabDraftTest, ALookBackClampsItsDaysAndPrefersDeepSleep) {
    struct Case {
        // Days before are raised to at least 7 and days since are cut to at most 60: 3 and 90
        // become 7 and 60. The second row sits on both limits, and the third passes through
        // unchanged.
        qint64 before, since, wantWithout, wantWith;
    } cases[] = {{3, 90, 7, 60}, {7, 60, 7, 60}, {30, 12, 30, 12}};
    for (const Case& c : cases) {
        const LabDraft d = LabDraft::fromLookBack(
            {magnesium(), QStringLiteral("2026-01-12"), c.before, c.since}, catalog, now);
        EXPECT_EQ(d.without, c.wantWithout) << c.before;
        EXPECT_EQ(d.with, c.wantWith) << c.since;
        EXPECT_EQ(d.mode, Mode::lookBack);
        EXPECT_EQ(d.since, QStringLiteral("2026-01-12"));
    }
    LabCatalog metrics = catalog;
    // Moves deep sleep away from the front, so that picking it shows a search by metric and not
    // just the first entry.
    std::rotate(metrics.metrics.begin(), metrics.metrics.begin() + 2,
                metrics.metrics.end()); // deep not first
    EXPECT_EQ(LabDraft::fromLookBack(*catalog.lookBack, metrics, now).metric, LabMetric::deep);
    // Without deep sleep the first metric left is used, and with an empty list none is set.
    // front() is therefore read before the list is cleared.
    metrics.metrics.erase(
        std::remove_if(metrics.metrics.begin(), metrics.metrics.end(),
                       [](const LabMetricChoice& m) { return m.metric == LabMetric::deep; }),
        metrics.metrics.end());
    EXPECT_EQ(LabDraft::fromLookBack(*catalog.lookBack, metrics, now).metric, metrics.metrics.front().metric);
    metrics.metrics.clear();
    EXPECT_FALSE(LabDraft::fromLookBack(*catalog.lookBack, metrics, now).metric);
}

TEST_F(LabDraftTest, AgainIsAFreshPlanFromNowWithoutTheTestsOwnChangeLeftOut) {
    LabExperiment t;
    t.name = QStringLiteral("Mine");
    t.change = magnesium();
    t.metric = LabMetric::hrv;
    t.alsoWatch = {LabMetric::steps};
    // The source is a look back from 2025, so a mode, start or since copied from it would show up
    // in the checks below.
    t.mode = Mode::lookBack;
    t.start = QStringLiteral("2025-01-01");
    t.withoutDays = 30;
    t.withDays = 21;
    t.gapDays = 3;
    t.basedOn = QStringLiteral("old");
    const LabChange relabelled = change(LabChange::Kind::stack, "mg", "Magnesium glycinate");
    // Only the entry equal to the experiment's own change is dropped. The relabelled one does not
    // compare equal, so it stays excluded.
    t.exclude = {magnesium(), relabelled};
    const LabDraft d = LabDraft::again(t, now);
    EXPECT_EQ(d.mode, Mode::fresh);
    EXPECT_FALSE(d.since);
    EXPECT_EQ(d.startDate, now);
    EXPECT_EQ(d.without, 30);
    EXPECT_EQ(d.with, 21);
    // The draft holds the break as yes or no: 3 stored days become true, and 0 below becomes
    // false.
    EXPECT_TRUE(d.gap);
    EXPECT_EQ(d.name, QStringLiteral("Mine"));
    EXPECT_EQ(d.also, std::vector<LabMetric>{LabMetric::steps});
    EXPECT_EQ(d.exclude, std::vector<LabChange>{relabelled});
    EXPECT_FALSE(d.basedOn);
    t.gapDays = 0;
    EXPECT_FALSE(LabDraft::again(t, now).gap);
}

TEST_F(LabDraftTest, ADescribedChangeLooksBackFromItsFirstLoggedDay) {
    // The catalogue knows a first logged day for this change, and that alone makes the draft a
    // look back.
    LabDraft d = LabDraft::described(magnesium(), LabMetric::deep, QString(), catalog, now);
    EXPECT_EQ(d.mode, Mode::lookBack);
    EXPECT_EQ(d.since, QStringLiteral("2026-01-12"));
    // A measured change has no first logged day to count from, so the plan starts fresh. The name
    // passed in is kept.
    d = LabDraft::described(LabChange::measure(LabMetric::steps, true, 8000), LabMetric::deep,
                            QStringLiteral("Steps and sleep"), catalog, now);
    EXPECT_EQ(d.mode, Mode::fresh);
    EXPECT_FALSE(d.since);
    EXPECT_EQ(d.name, QStringLiteral("Steps and sleep"));
    d = LabDraft::described(change(LabChange::Kind::stack, "omega", "Omega-3"), LabMetric::hrv, QString(),
                            catalog, now);
    EXPECT_EQ(d.mode, Mode::fresh); // listed, but with no first day
    // Text that matches no change is not lost; it becomes the name of the draft.
    EXPECT_EQ(LabDraft::unmatched(QStringLiteral("sauna and sleep"), now).name,
              QStringLiteral("sauna and sleep"));
}

TEST_F(LabDraftTest, ThePlanDatesFollowTheModeAndTheBreak) {
    struct Case {
        const char* name;
        Mode mode;
        std::optional<QString> since;
        bool gap;
        QString start, end;
        // The total includes both the first and the last day, so the end is start + total - 1: 5
        // March plus 27 days is 1 April. A break adds 3 days to a fresh plan, 31 in all, ending on
        // 4 April. A look back ignores the break, and without since it falls back to the start
        // date.
        qint64 total;
    } cases[] = {
        {"fresh", Mode::fresh, std::nullopt, false, "2026-03-05", "2026-04-01", 28},
        {"fresh with break", Mode::fresh, std::nullopt, true, "2026-03-05", "2026-04-04", 31},
        {"fresh ignores since", Mode::fresh, QStringLiteral("2026-01-12"), false, "2026-03-05", "2026-04-01",
         28},
        {"look back", Mode::lookBack, QStringLiteral("2026-01-12"), true, "2026-01-12", "2026-02-08", 28},
        {"look back without since", Mode::lookBack, std::nullopt, false, "2026-03-05", "2026-04-01", 28},
    };
    for (const Case& c : cases) {
        LabDraft d = LabDraft::blank(now);
        d.mode = c.mode;
        d.since = c.since;
        d.gap = c.gap;
        EXPECT_EQ(d.startKey(), c.start) << c.name;
        EXPECT_EQ(d.endKey(), c.end) << c.name;
        EXPECT_EQ(d.totalDays(), c.total) << c.name;
    }
}

TEST_F(LabDraftTest, SavingMapsEveryField) {
    LabDraft d = LabDraft::blank(now);
    // Both a change and a metric are required. With neither, and then with the change alone, the
    // result is empty, so callers must check it before use.
    EXPECT_FALSE(d.experiment(LabExperiment::Status::draft, QStringLiteral("X"), QStringLiteral("n")));
    d.change = magnesium();
    EXPECT_FALSE(d.experiment(LabExperiment::Status::draft, QStringLiteral("X"), QStringLiteral("n")));
    d.metric = LabMetric::deep;
    // The main metric is also put in the extra list to show that saving filters it out.
    d.also = {LabMetric::deep, LabMetric::hrv};
    // A name of only white space counts as empty, so the stored name is built from the change and
    // the metric.
    d.name = QStringLiteral("  \n ");
    d.gap = true;
    d.since = QStringLiteral("2026-01-12");
    d.exclude = {change(LabChange::Kind::tag, "sauna", "Sauna")};
    d.basedOn = QStringLiteral("T0");
    const LabExperiment t = *d.experiment(LabExperiment::Status::running, QStringLiteral("ID"),
                                          QStringLiteral("2026-03-05T10:00:00Z"));
    EXPECT_EQ(t.id, QStringLiteral("ID"));
    EXPECT_EQ(t.name, QStringLiteral("Magnesium and deep sleep"));
    EXPECT_EQ(t.alsoWatch, std::vector<LabMetric>{LabMetric::hrv});
    EXPECT_EQ(t.start, QStringLiteral("2026-03-05")); // a fresh plan ignores since
    EXPECT_EQ(t.gapDays, 3);
    EXPECT_EQ(t.status, LabExperiment::Status::running);
    EXPECT_EQ(t.exclude, d.exclude);
    EXPECT_EQ(t.basedOn, QStringLiteral("T0"));
    // Both stamps come from the one time string passed in.
    EXPECT_EQ(t.createdAt, t.updatedAt);
    EXPECT_TRUE(t.notes.empty() && t.excludeDates.isEmpty() && t.receipts.empty() && t.replies.empty());
    EXPECT_FALSE(t.deleted || t.endedAt || t.expectedWindow || t.baseUpdatedAt);

    // The draft still has its break switched on and its since set. Changing only the mode turns
    // the first into 0 days and makes the second the start.
    d.mode = Mode::lookBack;
    d.name = QStringLiteral("  Mg test ");
    const LabExperiment back =
        *d.experiment(LabExperiment::Status::draft, QStringLiteral("ID"), QStringLiteral("n"));
    EXPECT_EQ(back.start, QStringLiteral("2026-01-12"));
    EXPECT_EQ(back.gapDays, 0); // a look back never stores a break
    EXPECT_EQ(back.name, QStringLiteral("Mg test"));
}

TEST_F(LabDraftTest, PickingAChangeEmptiesOnlyTheAutomaticName) {
    const LabChange caffeine = change(LabChange::Kind::tag, "caffeine_late", "Caffeine");
    struct Case {
        const char* name;
        // The name is emptied when it equals the automatic name of the picked change with the
        // current metric. Picking caffeine would give another automatic name, so the magnesium one
        // counts as typed and stays.
        QString before, after;
        LabChange picked;
    } cases[] = {
        {"automatic name of the new change", QStringLiteral("Magnesium and deep sleep"), QString(),
         magnesium()},
        {"another change keeps it", QStringLiteral("Magnesium and deep sleep"),
         QStringLiteral("Magnesium and deep sleep"), caffeine},
        {"own name stays", QStringLiteral("My test"), QStringLiteral("My test"), magnesium()},
    };
    for (const Case& c : cases) {
        LabDraft d = LabDraft::blank(now);
        // Set before the pick because the automatic name contains the metric; without it the first
        // case could not match.
        d.metric = LabMetric::deep;
        d.name = c.before;
        d.pickChange(c.picked, catalog);
        EXPECT_EQ(d.name, c.after) << c.name;
        EXPECT_EQ(d.change, c.picked) << c.name;
    }
}

// A look back reads from its change's first logged day; replacing the change
// must not keep the old change's day.
TEST_F(LabDraftTest, ALookBackWhoseChangeIsReplacedMovesToTheNewFirstDay) {
    LabDraft d = LabDraft::fromLookBack(*catalog.lookBack, catalog, now);
    d.pickChange(catalog.sessions.front().change, catalog);
    EXPECT_EQ(d.since, QStringLiteral("2025-02-01"));
    d.pickChange(catalog.sessions.front().change, catalog); // the same change again: nothing moves
    EXPECT_EQ(d.since, QStringLiteral("2025-02-01"));
    // The old day is cleared and not kept, since it belonged to the change that was replaced.
    d.pickChange(catalog.stack[2].change, catalog); // listed without a first day
    EXPECT_FALSE(d.since);
    d.setChange(LabChange::measure(LabMetric::steps, true, 8000), catalog);
    EXPECT_FALSE(d.since);
    // Losing since does not change the mode. Such a draft is valid, and startKey() then uses the
    // start date.
    EXPECT_EQ(d.mode, Mode::lookBack);

    LabDraft fresh = LabDraft::blank(now);
    fresh.since = QStringLiteral("2026-01-12");
    fresh.pickChange(catalog.sessions.front().change, catalog);
    EXPECT_EQ(fresh.since, QStringLiteral("2026-01-12")); // a fresh plan keeps it
}

TEST_F(LabDraftTest, MetricsAndExtraNumbers) {
    LabDraft d = LabDraft::blank(now);
    d.also = {LabMetric::hrv, LabMetric::steps};
    d.name = QStringLiteral("Kept");
    // Choosing a main metric takes it out of the extra numbers, so it is not watched twice. A
    // typed name is left alone.
    d.pickMetric(LabMetric::hrv);
    EXPECT_EQ(d.metric, LabMetric::hrv);
    EXPECT_EQ(d.also, std::vector<LabMetric>{LabMetric::steps});
    EXPECT_EQ(d.name, QStringLiteral("Kept"));

    d.also.clear();
    // Extra numbers keep the order in which they were switched on.
    d.toggleAlso(LabMetric::steps); // B
    d.toggleAlso(LabMetric::deep);  // A
    EXPECT_EQ(d.also, (std::vector<LabMetric>{LabMetric::steps, LabMetric::deep}));
    // Two extra numbers are the limit. A chip is disabled only when both places are taken and it
    // is not one of them, so a chosen one can still be switched off to make room.
    EXPECT_TRUE(d.alsoChipDisabled(LabMetric::mood));
    EXPECT_FALSE(d.alsoChipDisabled(LabMetric::steps));
    d.toggleAlso(LabMetric::mood); // disabled: nothing
    EXPECT_EQ(d.also.size(), 2u);
    d.toggleAlso(LabMetric::steps);
    EXPECT_EQ(d.also, std::vector<LabMetric>{LabMetric::deep});
    EXPECT_FALSE(d.alsoChipDisabled(LabMetric::mood));
}

TEST_F(LabDraftTest, StepTwoSetsSinceOnlyWhenALookBackNeedsIt) {
    LabDraft d = LabDraft::blank(now);
    d.change = magnesium();
    d.setMode(Mode::lookBack, catalog);
    EXPECT_EQ(d.since, QStringLiteral("2026-01-12"));
    // Going back to a fresh plan leaves since in place; it has no effect there.
    d.setMode(Mode::fresh, catalog);
    EXPECT_EQ(d.since, QStringLiteral("2026-01-12"));
    d.since = QStringLiteral("2026-02-01");
    d.setMode(Mode::lookBack, catalog); // a tap on Look back reads the first day again
    EXPECT_EQ(d.since, QStringLiteral("2026-01-12"));
    d.since = QStringLiteral("2026-02-01");
    // fillSince() writes only into an empty field, whereas setMode() with a look back overwrites
    // what is there.
    d.fillSince(catalog); // already set: stays
    EXPECT_EQ(d.since, QStringLiteral("2026-02-01"));
    d.since.reset();
    d.fillSince(catalog);
    EXPECT_EQ(d.since, QStringLiteral("2026-01-12"));
}

TEST_F(LabDraftTest, TheMeasureBuilderLoadsOrStartsFromTheCatalogue) {
    LabMeasureBuilder b;
    LabDraft d = LabDraft::blank(now);
    // True means the builder fell back to a catalogue measure and the draft has yet to take its
    // change. sync() does not store it: it also accepts a temporary draft, as the last line of
    // this test does.
    ASSERT_TRUE(b.sync(d, catalog)); // workout time not offered: the first measure
    EXPECT_EQ(b.metric, LabMetric::steps);
    EXPECT_EQ(b.value, 8000);
    EXPECT_TRUE(b.atLeast);
    // The thousands are split by a narrow no-break space, so a plain space in the label would fail
    // here.
    EXPECT_EQ(b.change().label, QStringLiteral("Steps of 8\u202F000 or more"));

    // A measured change already in the draft is loaded as it is, direction and value included, and
    // the catalogue default of 8000 does not replace the 6000.
    d.change = LabChange::measure(LabMetric::steps, false, 6000);
    LabMeasureBuilder loaded;
    EXPECT_FALSE(loaded.sync(d, catalog)); // the draft is not rewritten
    EXPECT_EQ(loaded.metric, LabMetric::steps);
    EXPECT_FALSE(loaded.atLeast);
    EXPECT_EQ(loaded.value, 6000);

    loaded.metric = LabMetric::activeEnergy;
    // resetValue() takes the default of the current metric from the catalogue, so it has to follow
    // the change of metric.
    loaded.resetValue(catalog);
    EXPECT_EQ(loaded.value, 450);
    loaded.metric = LabMetric::zone2; // not offered: the value stays
    loaded.resetValue(catalog);
    EXPECT_EQ(loaded.value, 450);

    struct Step {
        LabMetric metric;
        double step;
    } steps[] = {{LabMetric::steps, 1000}, {LabMetric::trainingLoad, 10}, {LabMetric::workoutMinutes, 5},
                 {LabMetric::zone2, 5},    {LabMetric::distance, 1},      {LabMetric::activeEnergy, 50}};
    for (const Step& s : steps) {
        LabMeasureBuilder x;
        x.metric = s.metric;
        // The raw metric name is printed so that a failure says which row it came from.
        EXPECT_EQ(x.step(), s.step) << rawValue(s.metric).toStdString();
    }
    EXPECT_FALSE(LabMeasureBuilder{}.sync(LabDraft::blank(now), LabCatalog{})); // no measures: nothing
}

} // namespace
} // namespace vitrel::test
