/*
 * Runs the weekly sleep report on made-up nights and checks the facts, notes, series, coverage and
 * change candidates it returns. The helpers build nights from a date key, a length and a start
 * hour counted from that date's midnight, and the tests join such runs into this week, the week
 * before and older history. Today is a fixed Sunday and the zone is UTC, so dates, weekdays and
 * clock times come out the same on any machine. The first test also passes the result on to the
 * novelty gate, to show that candidates and coverage together decide whether a run goes on.
 */
#include "common/Days.h"
#include "core/report/ReportComputeFixture.h"
#include "report/compute/ReportCompute.h"
#include "report/gate/NoveltyGate.h"
#include "report/records/ReportRoutine.h"
#include "support/Printers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vitrel;
using namespace vitrel::test;

namespace {

// Sunday: this week runs Monday 9 to Sunday 15 March, the week before 2 to 8 March.
const QString kSleepWeekToday = QStringLiteral("2026-03-15");

// Takes the routine by its position. The tests count on the first built-in having no goal, a
// seven-day period and a need of 5 nights, so placing another routine in front of it would break
// them.
ReportRoutine sleepWeekRoutine() {
    return ReportRoutine::builtIns().front();
}

// One night keyed on `date`, starting at `startHour` (24 and more: after midnight).
SleepNight weekNight(const QString& date, double hours, double startHour) {
    // Source, deep sleep and heart values stay unset, so a test that needs them has to add them
    // afterwards.
    SleepNight n;
    n.date = date;
    n.hours = hours;
    // The date is dereferenced without a check, so the key must be a readable day.
    const QDateTime evening(Days::date(date)->date(), QTime(0, 0), Qt::UTC);
    // Hours count on from the key's own midnight: 23 is 23:00 on that date and 25 is 01:00 on the
    // next, yet both nights keep the same key.
    n.start = evening.addSecs(qint64(startHour * 3600));
    n.end = n.start->addSecs(qint64(hours * 3600));
    return n;
}

// Nights for `count` days ending on `last`; i counts back from it (0 = `last`).
std::vector<SleepNight> span(const QString& last, int count, const std::function<double(int)>& hours,
                             const std::function<double(int)>& start) {
    // The loop counts down, so nights come out oldest first while the callbacks see the distance
    // from the last day. Four nights ending 15 March call them with 3, 2, 1, 0 for the 12th to the
    // 15th.
    std::vector<SleepNight> out;
    for (int i = count - 1; i >= 0; --i)
        out.push_back(weekNight(Days::shift(last, -i), hours(i), start(i)));
    return out;
}

class ReportComputeSleepWeek : public ::testing::Test {
protected:
    // Expected clock times such as 03:00 hold because the report runs in the same zone in which
    // the nights are built.
    test::ZoneGuard zone{"UTC"};
};

TEST_F(ReportComputeSleepWeek, EmptyWeekIsShortOfDataThroughTheGate) {
    const ReportRoutine routine = sleepWeekRoutine();
    // The need and goal labels below depend on this; with a goal set, the need fact reads "Your
    // goal" instead.
    ASSERT_TRUE(routine.goal.isEmpty());
    const ReportInput in = ReportCompute::sleepWeek(routine, {}, kSleepWeekToday);

    // Without nights there are still counts, the need and the targets, but no averages, because
    // there is nothing to average.
    EXPECT_EQ(ids(in), (QStringList{"fact_valid_nights", "fact_valid_nights_previous", "fact_need_hours",
                                    "fact_nights_under_need", "fact_goal_hours", "fact_nights_over_goal",
                                    "fact_nights_target"}));
    EXPECT_EQ(in.registry.fact(qs("fact_valid_nights"))->display, qs("0 of 7"));
    EXPECT_EQ(in.registry.fact(qs("fact_need_hours"))->display, qs("7 h 00 min"));
    EXPECT_EQ(in.registry.fact(qs("fact_need_hours"))->label,
              qs("Your sleep need (from your nights, never under 7 h)"));
    EXPECT_EQ(in.registry.fact(qs("fact_nights_under_need"))->display, qs("0 of 0 nights"));
    EXPECT_EQ(in.registry.fact(qs("fact_goal_hours"))->label, qs("Goal (none set, so the 7 h floor)"));
    EXPECT_EQ(in.registry.fact(qs("fact_goal_hours"))->source, qs("Routine goal"));
    EXPECT_FALSE(in.registry.fact(qs("fact_goal_hours"))->category);
    EXPECT_EQ(in.registry.fact(qs("fact_nights_target"))->display, qs("7 nights"));
    EXPECT_EQ(in.source, qs("iPhone sleep data"));
    // Sleep length gets no note when both weeks are empty, unlike the case further down where the
    // week before alone is thin.
    EXPECT_EQ(*in.notes,
              (QStringList{"Deep sleep: 0 and 0 nights with a stage estimate, fewer than 4 a side, so no comparison.",
                           "Sleep midpoint: 0 nights with times this week, too few for a spread.",
                           "Wake time: 0 nights with times this week, too few for a spread."}));
    EXPECT_TRUE(in.candidates.empty());
    ASSERT_EQ(in.registry.series.size(), 1u);
    const ReportSeries& series = in.registry.series.front();
    // Both weeks keep their seven points each. A day without a night is a point with no value,
    // which keeps the time axis whole.
    EXPECT_EQ(series.points.size(), 14u);
    for (const ReportPoint& p : series.points)
        EXPECT_FALSE(p.value);
    EXPECT_FALSE(series.bandLow);
    // Missing days are listed for this week alone; the empty week before does not count against
    // coverage.
    EXPECT_EQ(in.coverage, (ReportCoverage{0, 5, qs("nights"),
                                           {"2026-03-09", "2026-03-10", "2026-03-11", "2026-03-12", "2026-03-13",
                                            "2026-03-14", "2026-03-15"}}));
    EXPECT_EQ(in.from, qs("2026-03-09"));
    EXPECT_EQ(in.compareFrom, qs("2026-03-02"));
    EXPECT_EQ(in.compareTo, qs("2026-03-08"));

    // The run stops at the gate on the coverage, and says so in its words.
    const GateOutcome outcome = NoveltyGate::evaluate(in.candidates, in.coverage, routine.gate, {}, kSleepWeekToday,
                                                      ReportTrigger::weekly, {});
    EXPECT_EQ(outcome.result, GateResult::insufficientData);
    EXPECT_EQ(outcome.why(), qs("0 of 5 nights with data"));
}

TEST_F(ReportComputeSleepWeek, ShortPeriodsUseThreeNights) {
    ReportRoutine routine = sleepWeekRoutine();
    // A period of 1 day is raised to 3: 13 to 15 March, three days plus the three before them for
    // 6 points, and a need lowered from 5 to 3 so that it can be met.
    routine.periodDays = 1;
    const ReportInput in = ReportCompute::sleepWeek(routine, {}, kSleepWeekToday);
    EXPECT_EQ(in.from, qs("2026-03-13"));
    EXPECT_EQ(in.registry.series.front().points.size(), 6u);
    EXPECT_EQ(in.coverage.need, 3);
}

TEST_F(ReportComputeSleepWeek, CandidateKeys) {
    const auto flat = [](double v) { return [v](int) { return v; }; };
    struct Case {
        const char* name;
        std::vector<SleepNight> nights;
        QStringList want;
    };
    // The week before: 7 nights ending 8 March; this week ending 15 March.
    const QString before = qs("2026-03-08");
    const auto join = [](std::vector<SleepNight> a, const std::vector<SleepNight>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Candidates appear whatever their size, since they carry a threshold to be judged by later. A
    // weekend shift of 0 is therefore still listed, and timing that is equally steady in both
    // weeks reads up. In the third case the history alternates weeks of 6.9 h and 7.1 h, so usual
    // is about 7 h; the 9 h week lies well outside that and the 7 h week inside. In the last case
    // the weekend shift survives because it compares nights by weekday, not week with week.
    const Case cases[] = {
        {"longer, same timing",
         join(span(before, 7, flat(7), flat(23)), span(kSleepWeekToday, 7, flat(8), flat(23))),
         {"sleep.duration.week_up", "sleep.regularity.up", "sleep.wake.up", "sleep.weekend.shift"}},
        {"shorter and steadier",
         join(span(before, 7, flat(8), [](int i) { return i % 2 ? 22.0 : 24.0; }),
              span(kSleepWeekToday, 7, flat(7), flat(23))),
         {"sleep.duration.week_down", "sleep.regularity.down", "sleep.wake.down", "sleep.weekend.shift"}},
        {"back to usual after a long week",
         join(join(span(qs("2026-03-01"), 70, [](int i) { return (i / 7) % 2 ? 6.9 : 7.1; }, flat(23)),
                   span(before, 7, flat(9), flat(23))),
              span(kSleepWeekToday, 7, flat(7), flat(23))),
         {"sleep.duration.back_to_usual", "sleep.regularity.up", "sleep.wake.up", "sleep.weekend.shift"}},
        {"too few nights the week before",
         join(span(before, 3, flat(7), flat(23)), span(kSleepWeekToday, 7, flat(8), flat(23))),
         {"sleep.weekend.shift"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The keys are compared in order, so the order in which candidates are added is part of
        // what is checked.
        const ReportInput in = ReportCompute::sleepWeek(sleepWeekRoutine(), c.nights, kSleepWeekToday);
        EXPECT_EQ(keys(in), c.want);
    }

    // The first case in detail: a full week on the side of the change.
    const ReportInput in = ReportCompute::sleepWeek(sleepWeekRoutine(), cases[0].nights, kSleepWeekToday);
    const ReportCandidate& length = in.candidates.front();
    // The size is in minutes: 8 h less 7 h is 60.
    EXPECT_EQ(length.size, 60);
    EXPECT_EQ(length.threshold, 15);
    // All seven nights lie on the longer side, well over the 4 needed, and this goes with full
    // confidence.
    EXPECT_EQ(length.lastedDays, 7);
    EXPECT_EQ(length.neededDays, 4);
    EXPECT_EQ(length.confidence, 1.0);
    EXPECT_EQ(in.registry.fact(qs("fact_sleep_delta"))->display, qs("+1 h 0 min"));
    // Eight hours from 23:00 have their middle four hours later, at 03:00.
    EXPECT_EQ(in.registry.fact(qs("fact_midpoint_avg"))->display, qs("03:00"));
    EXPECT_EQ(in.registry.fact(qs("fact_midpoint_spread"))->display, qs("\u00B10 min"));
    EXPECT_EQ(in.candidates[1].threshold, 10); // no history: the floor alone
    EXPECT_TRUE(in.registry.hasPair(qs("fact_sleep_avg_previous"), qs("fact_sleep_avg_current"),
                                    qs("fact_sleep_delta")));
    // Three nights before: the length note, the timing notes for the week before.
    const ReportInput thin = ReportCompute::sleepWeek(sleepWeekRoutine(), cases[3].nights, kSleepWeekToday);
    // Three nights fall one short of the 4 a comparison needs, and each measure left out for that
    // reason says so in its own note.
    EXPECT_EQ(*thin.notes,
              (QStringList{"Sleep length: 3 nights with data the week before, fewer than 4, so no comparison.",
                           "Deep sleep: 0 and 0 nights with a stage estimate, fewer than 4 a side, so no comparison.",
                           "Sleep midpoint: 3 nights with times the week before, fewer than 4, so no comparison.",
                           "Wake time: 3 nights with times the week before, fewer than 4, so no comparison."}));
}

// The shift is the mean midpoint of weekend nights less that of weekday nights, over both weeks.
// Late Fridays and Saturdays give 120 - 0. Late Saturdays and Sundays give 60 for the weekend, two
// late nights of four, less 24 for the weekdays, two late nights of ten, so 36.
TEST_F(ReportComputeSleepWeek, WeekendShiftIsFridayAndSaturdayNights) {
    // Two hours later to bed on the nights keyed on the given weekdays (Sunday = 1).
    const auto later = [](std::initializer_list<int> weekdays) {
        std::vector<SleepNight> out;
        for (int i = 13; i >= 0; --i) {
            const QString key = Days::shift(kSleepWeekToday, -i);
            // Qt numbers Monday 1 to Sunday 7. Taking the remainder by 7 and adding 1 makes Sunday
            // 1, Friday 6 and Saturday 7.
            const int weekday = Days::date(key)->date().dayOfWeek() % 7 + 1;
            const bool late = std::find(weekdays.begin(), weekdays.end(), weekday) != weekdays.end();
            // Length is the same for all nights, so two hours later to bed moves the midpoint by
            // exactly two hours.
            out.push_back(weekNight(key, 8, late ? 25 : 23));
        }
        return out;
    };
    const ReportInput in = ReportCompute::sleepWeek(sleepWeekRoutine(), later({6, 7}), kSleepWeekToday);
    const ReportFact* shift = in.registry.fact(qs("fact_weekend_shift"));
    ASSERT_TRUE(shift);
    EXPECT_EQ(*shift->value, 120);
    EXPECT_EQ(shift->display, qs("+2 h 0 min"));
    // All nights of both weeks count, four at the weekend and ten on weekdays.
    EXPECT_EQ(shift->samples, 14);
    // The weekend shift is read from the end of the list, as it comes after the week comparisons.
    const ReportCandidate& c = in.candidates.back();
    EXPECT_EQ(c.key, qs("sleep.weekend.shift"));
    EXPECT_EQ(c.direction, ReportCandidate::Direction::up);
    EXPECT_EQ(c.size, 120);
    EXPECT_EQ(c.threshold, 60);
    EXPECT_EQ(c.confidence, 1.0);
    EXPECT_EQ(*c.rule, qs("Noted when weekend and weekday sleep midpoints differ by more than 60 min (general guide "
                         "on social jetlag; verify)."));

    // Late on Saturday and Sunday: only Saturday's nights are the weekend's.
    const ReportInput sunday = ReportCompute::sleepWeek(sleepWeekRoutine(), later({7, 1}), kSleepWeekToday);
    // Weekend: two late Saturdays and two plain Fridays; weekdays: two late Sundays among ten.
    EXPECT_NEAR(*sunday.registry.fact(qs("fact_weekend_shift"))->value, 60 - 240.0 / 10, 1e-9);

    // One weekend night with a midpoint is too few: no fact, no note.
    std::vector<SleepNight> one = later({});
    // Drops the weekend nights except Friday 13 March, which leaves one of them beside ten weekday
    // nights.
    std::erase_if(one, [](const SleepNight& n) {
        const int weekday = Days::date(n.date)->date().dayOfWeek() % 7 + 1;
        return (weekday == 6 || weekday == 7) && n.date != u"2026-03-13";
    });
    const ReportInput few = ReportCompute::sleepWeek(sleepWeekRoutine(), one, kSleepWeekToday);
    EXPECT_FALSE(few.registry.fact(qs("fact_weekend_shift")));
}

TEST_F(ReportComputeSleepWeek, SourceChangeHoldsBackDeepAndHRV) {
    std::vector<SleepNight> nights = span(qs("2026-03-08"), 7, [](int) { return 7.0; }, [](int) { return 23.0; });
    for (SleepNight& n : nights)
        n.source = qs("Ring");
    // The loop variable is a copy, so the fields set on it reach the report through the push
    // alone.
    for (SleepNight n : span(kSleepWeekToday, 7, [](int) { return 7.5; }, [](int) { return 23.0; })) {
        n.source = qs("Anna\u2019s Watch");
        // Resting, HRV and deep values exist for all seven nights of this week and for none of the
        // week before.
        n.hrv = 50;
        n.resting = 55;
        n.deep = 60;
        nights.push_back(n);
    }
    const ReportInput in = ReportCompute::sleepWeek(sleepWeekRoutine(), nights, kSleepWeekToday);
    // The 9th is the first night under the new source. The note shortens the source name to its
    // last word, "Watch".
    EXPECT_EQ(in.notes->front(),
              qs("Your source changed on 9 Mar (Ring to Watch); deep sleep and HRV compare from then on."));
    // Both facts are held back although this week has seven values for them. The resting heart
    // rate below is still reported, so a change of source does not silence everything.
    EXPECT_FALSE(in.registry.fact(qs("fact_deep_avg")));
    EXPECT_FALSE(in.registry.fact(qs("fact_night_hrv")));
    ASSERT_TRUE(in.registry.fact(qs("fact_night_rhr")));
    EXPECT_EQ(in.registry.fact(qs("fact_night_rhr"))->display, qs("55 bpm"));
    // Tied counts: the name first in text order is the main source.
    EXPECT_EQ(in.source, qs("Ring, 7 of 14 nights"));
    EXPECT_EQ(in.registry.fact(qs("fact_source"))->display, qs("Ring on 7 nights"));
}

TEST_F(ReportComputeSleepWeek, GoalAndBedtimeAcrossMidnight) {
    ReportRoutine routine = sleepWeekRoutine();
    // The goal is free text with words after the time; 7:30 is read as 7.5 hours.
    routine.goal = qs("7:30 a night");
    // 23:00 and 01:00 bedtimes alternate: the mean is midnight.
    std::vector<SleepNight> nights = span(kSleepWeekToday, 4, [](int) { return 7.0; }, [](int i) { return i % 2 ? 23.0 : 25.0; });
    const ReportInput in = ReportCompute::sleepWeek(routine, nights, kSleepWeekToday);
    EXPECT_EQ(in.registry.fact(qs("fact_bedtime_avg"))->display, qs("00:00"));
    // The value is minutes from the evening's midnight and does not wrap: (23 + 25) / 2 = 24
    // hours, or 1440, which is shown as 00:00. Averaging the wrapped times 23:00 and 01:00 would
    // give noon.
    EXPECT_EQ(*in.registry.fact(qs("fact_bedtime_avg"))->value, 1440);
    EXPECT_EQ(in.registry.fact(qs("fact_need_hours"))->label, qs("Your goal"));
    EXPECT_EQ(*in.registry.fact(qs("fact_need_hours"))->value, 7.5);
    // The second number is the nights that have data, not the days of the week; all four are 7 h,
    // below 7.5.
    EXPECT_EQ(in.registry.fact(qs("fact_nights_under_need"))->display, qs("4 of 4 nights"));
    EXPECT_EQ(in.registry.fact(qs("fact_nights_over_goal"))->display, qs("0 nights"));
    // The nights start on 12 March, so the week before has nothing to take a spread from.
    EXPECT_FALSE(in.registry.fact(qs("fact_bedtime_spread_previous")));
}

} // namespace
