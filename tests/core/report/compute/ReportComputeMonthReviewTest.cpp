/*
 * Runs the month review on generated days and checks what comes out: facts, notes, series,
 * coverage and the candidates that may lead a report. Each test narrows the built-in routine to a
 * few metrics, shapes day values by their distance from the last day, and passes both to
 * ReportCompute::monthReview. The last test carries the result on through the novelty gate, the
 * page templates and the validator, in that order, as each step needs the result of the one
 * before.
 */
#include "common/Days.h"
#include "core/report/ReportComputeFixture.h"
#include "report/checks/ReportValidator.h"
#include "report/compute/ReportCompute.h"
#include "report/gate/NoveltyGate.h"
#include "report/records/ReportRoutine.h"
#include "report/rulemade/ReportTemplates.h"
#include "support/Printers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vitrel;
using namespace vitrel::test;

namespace {

// The period's 30 days run from 2026-03-02 to this day, so they include 29 March, when clocks in
// Warsaw go forward.
const QString kMonthEnd = QStringLiteral("2026-03-31");

// Replaces only the data choice; period, gate and budget stay as shipped, and the tests' 30-day
// figures depend on that period.
ReportRoutine monthRoutine(QStringList data) {
    for (const ReportRoutine& r : ReportRoutine::builtIns())
        if (r.routineTemplate == ReportRoutine::Template::monthReview) {
            ReportRoutine out = r;
            out.data = std::move(data);
            return out;
        }
    return {};
}

// `count` days ending today; i counts back (0 = today, 30 = the last day of the month before).
std::vector<AdvisorDay> daysBack(int count, const std::function<void(int, AdvisorDay&)>& fill) {
    std::vector<AdvisorDay> out;
    // Counting down puts the oldest day first, so the result is in date order and ends at
    // kMonthEnd. The date is set before fill runs, because a fill may read it.
    for (int i = count - 1; i >= 0; --i) {
        AdvisorDay d;
        d.date = Days::shift(kMonthEnd, -i);
        fill(i, d);
        out.push_back(d);
    }
    return out;
}

// Holds the time zone as a member, so it is in force for the whole of each test.
class ReportComputeMonthReview : public ::testing::Test {
protected:
    test::ZoneGuard zone{"Europe/Warsaw"};
};

TEST_F(ReportComputeMonthReview, CandidateKeys) {
    using Fill = std::function<void(int, AdvisorDay&)>;
    // One run over `days` days. want is the exact, ordered list of candidate keys, so an extra
    // candidate fails as surely as a missing one.
    struct Case {
        const char* name;
        QStringList data;
        int days;
        Fill fill;
        QStringList want;
    };
    // Rows 3 and 6 are read again by index below, so a new row belongs after them. Days with i
    // under 30 are this month and 30 to 59 the month before. A level metric still gives a
    // candidate, keyed down: 8000 steps throughout yields month.steps.down.
    const Case cases[] = {
        {"steps up", {"steps"}, 60, [](int i, AdvisorDay& d) { d.steps = i < 30 ? 9500 : 8000; }, {"month.steps.up"}},
        {"steps level", {"steps"}, 60, [](int, AdvisorDay& d) { d.steps = 8000; }, {"month.steps.down"}},
        {"resting down", {"resting"}, 60,
         [](int i, AdvisorDay& d) { d.restingHeartRate = i < 30 ? 52.0 : 56.0; }, {"month.resting.down"}},
        {"workouts up", {"workouts"}, 60,
         [](int i, AdvisorDay& d) {
             d.workouts = std::vector<AdvisorWorkout>{{qs("Run"), i < 30 ? 20 : 16}};
         },
         {"month.workouts.up"}},
        {"sleep back to usual", {"sleep"}, 150,
         [](int i, AdvisorDay& d) {
             // This month's 7.0 h is 2 h under the month before, but the 90 older days alternate
             // by week between 6.9 and 7.1. The drop returns to that older level, so the key is
             // back_to_usual and not down.
             d.sleepHours = i < 30 ? 7.0 : i < 60 ? 9.0 : ((i / 7) % 2 ? 6.9 : 7.1);
         },
         {"month.sleep.back_to_usual"}},
        // 38 days give 29 rolling values before the last week: too few for a range.
        {"hrv without a range", {"hrv"}, 38, [](int i, AdvisorDay& d) { d.hrv = i < 30 ? 40.0 : 50.0; },
         {"month.hrv.down"}},
        {"hrv below range", {"hrv"}, 120,
         [](int i, AdvisorDay& d) { d.hrv = i < 7 ? 30.0 : 50.0 + i % 5; }, {"month.hrv.below_range"}},
        {"hrv above range", {"hrv"}, 120,
         [](int i, AdvisorDay& d) { d.hrv = i < 7 ? 80.0 : 50.0 + i % 5; }, {"month.hrv.above_range"}},
        // Weeks swinging between 45 and 55 ms, the last one at 50: within, so no candidate at all.
        {"hrv inside range", {"hrv"}, 120,
         [](int i, AdvisorDay& d) { d.hrv = i < 7 ? 50.0 : (i / 7) % 2 ? 45.0 : 55.0; }, {}},
        {"every metric", {"sleep", "steps", "hrv", "resting", "workouts"}, 60,
         [](int i, AdvisorDay& d) {
             // Steps really fall here, since i is smaller in the recent month; sleep, resting rate
             // and the empty workout lists are level and still count as down. Level HRV gives no
             // candidate.
             d.sleepHours = 7;
             d.steps = 8000 + i;
             d.hrv = 50;
             d.restingHeartRate = 55;
             d.workouts = std::vector<AdvisorWorkout>{};
         },
         {"month.sleep.down", "month.steps.down", "month.resting.down", "month.workouts.down"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No nights are passed, so the sleep rows rest on sleepHours of the days alone.
        const ReportInput in = ReportCompute::monthReview(monthRoutine(c.data), {}, daysBack(c.days, c.fill), kMonthEnd);
        EXPECT_EQ(keys(in), c.want);
    }

    // Workouts: totals 600 against 480 over 30 days, compared per day.
    const ReportInput w =
        ReportCompute::monthReview(monthRoutine({"workouts"}), {}, daysBack(60, cases[3].fill), kMonthEnd);
    EXPECT_EQ(*w.registry.fact(qs("fact_workouts_current"))->value, 600);
    EXPECT_EQ(w.registry.fact(qs("fact_workouts_current"))->label, qs("Total workout time, this month"));
    EXPECT_EQ(w.registry.fact(qs("fact_workouts_delta"))->display, qs("+2 h 0 min"));
    // Size and threshold are minutes over the whole month: 20 a day less 16 a day, times 30, is
    // 120, exactly the threshold.
    EXPECT_NEAR(w.candidates.front().size, 120, 1e-9);
    EXPECT_EQ(w.candidates.front().threshold, 120);
    EXPECT_EQ(w.candidates.front().lastedDays, 2);
    EXPECT_EQ(w.candidates.front().summary,
              qs("Total workout time was {{fact_workouts_current}} this month, {{fact_workouts_delta}} against the "
                "month before."));

    // HRV below its range: the range facts and the direct candidate.
    const ReportInput h = ReportCompute::monthReview(monthRoutine({"hrv"}), {}, daysBack(120, cases[6].fill), kMonthEnd);
    EXPECT_EQ(ids(h), (QStringList{"fact_hrv_current", "fact_hrv_days", "fact_hrv_previous", "fact_hrv_delta",
                                   "fact_hrv_week", "fact_hrv_range", "fact_days_with_data"}));
    // The last seven days are all at 30 ms, so their average is 30, while the earlier days run
    // from 50 to 54.
    EXPECT_EQ(h.registry.fact(qs("fact_hrv_week"))->display, qs("30 ms"));
    const ReportCandidate& below = h.candidates.front();
    EXPECT_EQ(below.direction, ReportCandidate::Direction::down);
    // Size is 1 here, not the 20 ms or more that separate the week from the earlier days, and a
    // single day is both what is needed and what is counted.
    EXPECT_EQ(below.size, 1);
    EXPECT_EQ(below.lastedDays, 1);
    EXPECT_EQ(below.neededDays, 1);
    EXPECT_EQ(below.factIDs, (QStringList{"fact_hrv_week", "fact_hrv_range", "fact_hrv_current"}));
}

TEST_F(ReportComputeMonthReview, ThinDataAndCoverage) {
    // Steps on 5 days this month and 4 the month before; sleep on 4 days this month.
    const auto days = daysBack(60, [](int i, AdvisorDay& d) {
        // Five days are enough for a month's figures and four are not. Steps therefore keep their
        // current facts but lose the comparison, and sleep, with four days, gets no fact of its
        // own.
        if (i < 5 || (i >= 30 && i < 34)) d.steps = 8000;
        if (i >= 10 && i < 14) d.sleepHours = 7;
    });
    const ReportInput in = ReportCompute::monthReview(monthRoutine({"sleep", "steps"}), {}, days, kMonthEnd);
    EXPECT_EQ(ids(in), (QStringList{"fact_steps_current", "fact_steps_days", "fact_days_with_data"}));
    EXPECT_EQ(*in.notes, QStringList{qs("Steps: 4 days with data the month before, too few to compare.")});
    EXPECT_TRUE(in.candidates.empty());
    ASSERT_EQ(in.registry.series.size(), 1u);
    // The series covers both periods, 30 days each, with a point for a day without steps too.
    EXPECT_EQ(in.registry.series.front().points.size(), 60u);
    // The 4 sleep days still count as days with data.
    EXPECT_EQ(in.registry.fact(qs("fact_days_with_data"))->display, qs("9 of 30"));
    // The 5 step days and 4 sleep days do not overlap, so 9 days have data and 30 less 9 are
    // missing.
    EXPECT_EQ(in.coverage.have, 9);
    EXPECT_EQ(in.coverage.need, 20);
    EXPECT_EQ(in.coverage.missing.size(), 21);
    EXPECT_EQ(in.from, qs("2026-03-02"));
    // The comparison period is just as long and ends the day before: 31 January, the 28 days of
    // February and 1 March make 30.
    EXPECT_EQ(in.compareFrom, qs("2026-01-31"));
    EXPECT_EQ(in.compareTo, qs("2026-03-01"));

    // No metric named: only the days fact, every day missing.
    const ReportInput none = ReportCompute::monthReview(monthRoutine({"weather"}), {}, days, kMonthEnd);
    EXPECT_EQ(ids(none), QStringList{qs("fact_days_with_data")});
    EXPECT_EQ(none.coverage.missing.size(), 30);
    // A data choice that is no metric of this review is passed over without a note.
    EXPECT_TRUE(none.notes->isEmpty());

    // A period under 7 days works with 7.
    ReportRoutine shortRoutine = monthRoutine({"steps"});
    shortRoutine.periodDays = 5;
    const ReportInput week = ReportCompute::monthReview(shortRoutine, {}, days, kMonthEnd);
    // Seven days ending on 31 March begin on the 25th, and the series holds 7 days of each period,
    // 14 in all.
    EXPECT_EQ(week.from, qs("2026-03-25"));
    EXPECT_EQ(week.registry.series.front().points.size(), 14u);
}

TEST_F(ReportComputeMonthReview, SleepPrefersTheNightAndSourceChangeHoldsBackHRV) {
    // Filled as a side effect of the daysBack call below, which gives each day a night with the
    // same date. The night says 7.5 h and the day 7.0, so the result shows which one was used.
    std::vector<SleepNight> nights;
    const auto days = daysBack(60, [&](int i, AdvisorDay& d) {
        d.sleepHours = 7.0;
        d.hrv = i < 30 ? 45.0 : 50.0;
        SleepNight n;
        n.date = d.date;
        n.hours = 7.5;
        n.source = i < 30 ? qs("Watch") : qs("Ring");
        nights.push_back(n);
    });
    const ReportInput in = ReportCompute::monthReview(monthRoutine({"sleep", "hrv"}), nights, days, kMonthEnd);
    EXPECT_EQ(*in.registry.fact(qs("fact_sleep_current"))->value, 7.5);
    EXPECT_EQ(in.registry.fact(qs("fact_sleep_current"))->display, qs("7 h 30 min"));
    // The newest night from the old source is at i = 30, so the change falls at i = 29, which is 2
    // March.
    EXPECT_EQ(*in.notes, QStringList{qs("HRV held back: your source changed on 2 Mar (Ring to Watch).")});
    EXPECT_EQ(keys(in), QStringList{qs("month.sleep.down")});
    // Only the HRV candidate is held back; the figures and their comparison stay in the registry.
    EXPECT_TRUE(in.registry.hasPair(qs("fact_hrv_previous"), qs("fact_hrv_current"), qs("fact_hrv_delta")));
    // Equal sleep (ratio 0) is the steadiest; HRV keeps its entry.
    EXPECT_EQ(in.registry.fact(qs("fact_steadiest"))->display, qs("Sleep"));
}

} // namespace

// A month review led by HRV outside its range keeps its takeaway through the
// copy check, which refuses every digit a fact does not hold.
TEST_F(ReportComputeMonthReview, TheHrvRangeTakeawaySurvivesTheCopyCheck) {
    // The name is both the trace label and the word expected in the takeaway's text.
    const std::pair<const char*, std::function<void(int, AdvisorDay&)>> cases[] = {
        {"below", [](int i, AdvisorDay& d) { d.hrv = i < 7 ? 30.0 : 50.0 + i % 5; }},
        {"above", [](int i, AdvisorDay& d) { d.hrv = i < 7 ? 80.0 : 50.0 + i % 5; }},
    };
    for (const auto& [name, fill] : cases) {
        SCOPED_TRACE(name);
        const ReportRoutine routine = monthRoutine({"hrv"});
        const ReportInput input = ReportCompute::monthReview(routine, {}, daysBack(120, fill), kMonthEnd);
        ASSERT_FALSE(input.candidates.empty());
        // The history is empty and the callback accepts each candidate, so neither stands in the
        // way of the HRV candidate.
        const GateOutcome outcome =
            NoveltyGate::evaluate(input.candidates, input.coverage, routine.gate, {}, kMonthEnd,
                                  ReportTrigger::onDemand, [](const ReportCandidate&) { return true; });
        const auto page = ReportTemplates::page(routine, input, outcome);
        const ReportValidation checked = ReportValidator::check(page.blocks, input.registry, routine.budget, std::nullopt);
        // Points into checked.blocks, so checked has to stay alive while it is used. It is looked
        // up after the validator has run, because a refused text would be gone by then.
        const ReportBlock::Takeaway* takeaway = nullptr;
        for (const ReportBlock& b : checked.blocks)
            if (const auto* t = b.as<ReportBlock::Takeaway>()) takeaway = t;
        ASSERT_TRUE(takeaway) << "the takeaway was dropped";
        // Numbers appear only as fact placeholders, and "seven-day" is spelled out because a digit
        // there would belong to no fact.
        EXPECT_EQ(takeaway->text, QStringLiteral("Your seven-day HRV was {{fact_hrv_week}}, ") + QString::fromUtf8(name) +
                                      QStringLiteral(" your normal range of {{fact_hrv_range}}."));
        // Issues from other stages are allowed; one from the copy stage means a text was refused.
        for (const ReportIssue& issue : checked.issues)
            EXPECT_NE(issue.stage, ReportIssue::Stage::copy) << issue.message.toStdString();
    }
}
