/*
 * Builds a complete ReportInput for one report template without running any computation, so the
 * expected page follows from constants alone. The small builders make one fact, series or
 * candidate each, and fixture() assembles them into a registry, adds the routine and returns the
 * lot by value. The parts refer to one another by id text: pairs and candidates name facts that
 * the same switch case must register. Nothing here checks those ids, or that a display text agrees
 * with its number, so both sides have to be edited together.
 */
#pragma once

#include "report/records/ReportInput.h"
#include "report/records/ReportRoutine.h"

#include <optional>

// Hand-built report inputs with the ids each template's computation registers,
// one finding each, for the rule-made page tests.
namespace vitrel::test {

// Display and value are given separately and neither is derived from the other: "7 h 12 min" goes
// with 7.2 and "h", since 0.2 h is 12 minutes. Ids and units are read as Latin-1, so keep them
// ASCII. Labels and displays are read as UTF-8 because some hold a minus sign or a subscript two.
inline ReportFact fact(const char* id, const char* label, const char* display, std::optional<double> value = {},
                       const char* unit = "", std::optional<QString> from = {}, std::optional<QString> to = {}) {
    ReportFact f;
    f.id = QString::fromLatin1(id);
    f.label = QString::fromUtf8(label);
    f.display = QString::fromUtf8(display);
    f.value = value;
    f.unit = QString::fromLatin1(unit);
    f.source = QStringLiteral("iPhone data");
    f.calc = QStringLiteral("mean v1");
    // Either end may be left open. In the sleep facts a current value has only a start and a
    // previous value only an end.
    f.from = from;
    f.to = to;
    return f;
}

// Fourteen days from 2026-03-01, the last seven the current period.
inline ReportSeries series(const char* id, const char* label, const char* format, double base) {
    // The remainder binds before the sum, so values cycle through base + 1, + 2, + 3 and + 0. With
    // base 7 that is 8, 9, 10, 7, then 8 again, which keeps neighbouring days distinct and the
    // series predictable.
    ReportSeries s;
    s.id = QString::fromLatin1(id);
    s.label = QString::fromUtf8(label);
    s.format = QString::fromLatin1(format);
    for (int d = 1; d <= 14; ++d)
        s.points.push_back(ReportPoint{QStringLiteral("2026-03-%1").arg(d, 2, 10, QLatin1Char('0')),
                                       base + d % 4, std::nullopt, std::nullopt});
    // These two dates are adjacent, so the fourteen points split into seven and seven with no day
    // left out or counted twice. They also match the dates set in fixture().
    s.currentFrom = QStringLiteral("2026-03-08");
    s.previousTo = QStringLiteral("2026-03-07");
    s.source = QStringLiteral("iPhone data");
    return s;
}

// The fact list must not be empty, and its last entry must be the change, because the summary
// quotes that one. {"fact_load_week", "fact_load_delta"} gives "This changed by
// {{fact_load_delta}}."
inline ReportCandidate candidate(const char* key, const char* area, QStringList facts,
                                 ReportCandidate::Direction dir = ReportCandidate::Direction::up) {
    ReportCandidate c;
    c.key = QString::fromLatin1(key);
    c.area = QString::fromLatin1(area);
    c.direction = dir;
    c.confidence = 0.8;
    // The list is moved here, so the summary below has to read c.factIDs; the parameter may
    // already be empty.
    c.factIDs = std::move(facts);
    c.summary = QStringLiteral("This changed by {{") + c.factIDs.back() + QStringLiteral("}}.");
    return c;
}

// The candidate in top is a copy of the one in input.candidates. Changing either after fixture()
// returns leaves the other as it was.
struct Fixture {
    ReportRoutine routine;
    ReportInput input;
    ReportCandidate top;
};

inline Fixture fixture(ReportRoutine::Template t) {
    using T = ReportRoutine::Template;
    Fixture f;
    // The template's enum value serves as the index, so this relies on the built-in routines
    // standing in enum order. The index is not checked.
    f.routine = ReportRoutine::builtIns()[size_t(t)];
    // A reference, so everything written to r lands in the input that is returned.
    ReportRegistry& r = f.input.registry;
    const QString before = QStringLiteral("2026-03-07");
    const QString now = QStringLiteral("2026-03-08");
    // The two counts are the same for all templates; only the unit follows t.
    f.input.coverage = ReportCoverage{7, 5, ReportRoutine::unit(t), {}};
    // The input covers 2026-03-08 to 2026-03-14, the last seven of the fourteen days that series()
    // produces.
    f.input.from = now;
    f.input.to = QStringLiteral("2026-03-14");
    // Shared by all templates. This assignment replaces the whole list, so it must stay ahead of
    // the switch, where the sleep case appends a third action.
    r.actions = {{QStringLiteral("action_collect_week"), QStringLiteral("Collect one more week")},
                 {QStringLiteral("action_keep_going"), QStringLiteral("Keep going")}};
    // There is no default case. A template added without a case here would come back with no facts
    // or series and with a default-made candidate, so give each new one its own case.
    switch (t) {
    case T::sleepWeek:
        // The numbers are consistent by hand: 7.2 h less 6.8 h is 0.4 h, the 24 min of the change,
        // and a spread of 38 min against 52 gives -14.
        r.facts = {fact("fact_sleep_avg_current", "Average sleep, this week", "7 h 12 min", 7.2, "h", now),
                   fact("fact_sleep_previous", "Average sleep, week before", "6 h 48 min", 6.8, "h", {}, before),
                   fact("fact_sleep_delta", "Change in sleep, this week", "+24 min", 24, "min"),
                   fact("fact_midpoint_spread", "Sleep timing spread", "38 min", 38, "min", now),
                   fact("fact_spread_previous", "Timing spread before", "52 min", 52, "min", {}, before),
                   fact("fact_midpoint_spread_change", "Change in timing spread", "\u221214 min", -14, "min"),
                   fact("fact_valid_nights", "Nights with data", "7 nights", 7, "nights"),
                   fact("fact_night_hrv", "Overnight HRV", "48 ms", 48, "ms"),
                   fact("fact_nights_over_goal", "Nights at goal", "5 nights", 5, "nights"),
                   fact("fact_nights_target", "Your goal nights", "7 nights", 7, "nights")};
        r.series = {series("series_sleep_nights", "Sleep, nightly", "hours", 7)};
        // Each pair lists the earlier value, the later value and then their change. Swapping the
        // first two would contradict the sign of the change.
        r.pairs = {{QStringLiteral("fact_sleep_previous"), QStringLiteral("fact_sleep_avg_current"),
                    QStringLiteral("fact_sleep_delta")},
                   {QStringLiteral("fact_spread_previous"), QStringLiteral("fact_midpoint_spread"),
                    QStringLiteral("fact_midpoint_spread_change")}};
        r.actions.push_back({QStringLiteral("action_keep_window"), QStringLiteral("Keep your sleep window")});
        // The sleep case alone has an event. Its date falls inside the current period.
        r.events = std::vector<ReportEvent>{{QStringLiteral("2026-03-12"), 1080, QStringLiteral("workout"),
                                             QStringLiteral("Run")}};
        f.top = candidate("sleep.duration.week_up", "Sleep", {"fact_sleep_avg_current", "fact_sleep_delta"});
        break;
    case T::trainingRecovery:
        r.facts = {fact("fact_load_week", "Training load, this week", "412", 412, "load"),
                   fact("fact_load_delta", "Change in load", "+96", 96, "load"),
                   fact("fact_recovery_avg", "Average Recovery", "61 points", 61, "points"),
                   fact("fact_recovery_after_low", "After low-load days", "66 points", 66, "points"),
                   fact("fact_recovery_after_high", "After high-load days", "55 points", 55, "points"),
                   fact("fact_recovery_high_low_gap", "Gap", "\u221211 points", -11, "points"),
                   fact("fact_hrv_week", "HRV, last seven days", "45 ms", 45, "ms")};
        r.series = {series("series_load_rolling", "Training load, rolling", "count", 400),
                    series("series_recovery_days", "Recovery, daily", "count", 60)};
        // The band belongs to the load series, reached by position, so that series must stay
        // first. Its points run from 400 to 403, inside 300 to 450. The recovery series gets no
        // band.
        r.series[0].bandLow = 300;
        r.series[0].bandHigh = 450;
        r.series[0].bandLabel = QStringLiteral("Your usual range");
        // A pair can also join two groups of days instead of two periods. The gap is still right
        // minus left: 55 - 66 = -11.
        r.pairs = {{QStringLiteral("fact_recovery_after_low"), QStringLiteral("fact_recovery_after_high"),
                    QStringLiteral("fact_recovery_high_low_gap")}};
        f.top = candidate("training.ramp.up", "Training load", {"fact_load_week", "fact_load_delta"});
        break;
    // The braces limit the local series to this case; without them the later case labels would
    // jump past its initialisation, which C++ does not allow.
    case T::caffeineBedtime: {
        r.facts = {fact("fact_cob_median", "Caffeine on board at sleep", "38 mg", 38, "mg"),
                   fact("fact_paired_days", "Days counted", "24 days", 24, "days"),
                   fact("fact_awake_low", "Little caffeine", "14 min", 14, "min"),
                   fact("fact_awake_high", "Some caffeine", "29 min", 29, "min"),
                   fact("fact_awake_gap", "Time awake gap", "+15 min", 15, "min")};
        ReportSeries s = series("series_caffeine_awake", "Caffeine against time awake", "count", 10);
        // All points share one x, so only their values differ, from 10 to 13.
        for (ReportPoint& p : s.points) p.x = 40;
        s.xFormat = QStringLiteral("count");
        // series() always sets a period split. Both ends are cleared to leave this series without
        // one, and that has to happen before s is copied into the registry.
        s.currentFrom.reset();
        s.previousTo.reset();
        r.series = {s};
        r.pairs = {{QStringLiteral("fact_awake_low"), QStringLiteral("fact_awake_high"),
                    QStringLiteral("fact_awake_gap")}};
        f.top = candidate("caffeine.onboard.awake_worse", "Caffeine", {"fact_cob_median", "fact_awake_gap"});
        break;
    }
    case T::stackCheck:
        // The change has no earlier value beside it, so this case registers no pair. "14 of 14"
        // with value 14 shows a display that is more than the number and its unit.
        r.facts = {fact("fact_consistency", "Items taken", "86 %", 86, "%"),
                   fact("fact_consistency_change", "Change in items taken", "+12 %", 12, "%"),
                   fact("fact_any_days", "Days with any item", "14 of 14", 14, "days"),
                   fact("fact_items", "Items", "5 items", 5, "items"),
                   fact("fact_full_days_count", "Days with every item", "12 days", 12, "days"),
                   fact("fact_period_days", "Days in the period", "14 days", 14, "days")};
        r.series = {series("series_stack_calendar", "Items taken, daily", "share", 0)};
        f.top = candidate("stack.consistency.up", "Stack", {"fact_consistency", "fact_consistency_change"});
        break;
    case T::monthReview:
        // Both changes stand without the previous month's values, so there are no pairs here
        // either. The 29 days with data are a plain constant and are not counted from the fourteen
        // points of the series.
        r.facts = {fact("fact_sleep_current", "Sleep, this month", "7 h 05 min", 7.08, "h"),
                   fact("fact_sleep_delta", "Change in sleep", "+6 min", 6, "min"),
                   fact("fact_hrv_current", "HRV, this month", "44 ms", 44, "ms"),
                   fact("fact_hrv_delta", "Change in HRV", "\u22123 ms", -3, "ms"),
                   fact("fact_hrv_week", "HRV, last seven days", "39 ms", 39, "ms"),
                   fact("fact_days_with_data", "Days with data", "29 days", 29, "days")};
        r.series = {series("series_sleep_days", "Sleep, daily", "hours", 7),
                    series("series_hrv_days", "HRV, daily", "count", 40)};
        // One of the two candidates that point down. It cites the seven-day HRV of 39 ms, below
        // the month's 44, and ends with the change of -3 that its summary quotes.
        f.top = candidate("month.hrv.below_range", "HRV", {"fact_hrv_week", "fact_hrv_delta"},
                          ReportCandidate::Direction::down);
        break;
    case T::fitness:
        // The displays of the three VO₂max facts leave out the unit, which is held only in the
        // unit field. 44.1 - 42.9 gives the 1.2 of the change.
        r.facts = {fact("fact_vo2_current", "VO\u2082max, recent", "44.1", 44.1, "ml/kg/min"),
                   fact("fact_vo2_previous", "VO\u2082max, earlier", "42.9", 42.9, "ml/kg/min"),
                   fact("fact_vo2_delta", "Change in VO\u2082max", "+1.2", 1.2, "ml/kg/min"),
                   fact("fact_activity_week", "Recorded workouts", "142 min", 142, "min"),
                   fact("fact_days_with_data", "Days with data", "80 days", 80, "days")};
        r.series = {series("series_vo2", "VO\u2082max", "count", 42)};
        r.pairs = {{QStringLiteral("fact_vo2_previous"), QStringLiteral("fact_vo2_current"),
                    QStringLiteral("fact_vo2_delta")}};
        f.top = candidate("fitness.vo2.up", "Fitness", {"fact_vo2_current", "fact_vo2_delta"});
        break;
    case T::strengthWeek:
        // The guide and the usual are both 2 days, so +1 would fit either. The pair below settles
        // it: the change is against the usual.
        r.facts = {fact("fact_strength_days", "Strength days", "3 days", 3, "days"),
                   fact("fact_strength_guide", "General guide", "2 days", 2, "days"),
                   fact("fact_strength_usual", "Your usual", "2 days", 2, "days"),
                   fact("fact_strength_change", "Change in strength days", "+1 day", 1, "days")};
        r.series = {series("series_strength_weeks", "Strength days, weekly", "count", 2)};
        r.pairs = {{QStringLiteral("fact_strength_usual"), QStringLiteral("fact_strength_days"),
                    QStringLiteral("fact_strength_change")}};
        f.top = candidate("strength.days.up", "Strength", {"fact_strength_days", "fact_strength_change"});
        break;
    case T::nutritionWeek:
        // 82 g against 90 g gives -8, hence the downward candidate below.
        r.facts = {fact("fact_protein_per_kg", "Protein per kg", "1.1 g/kg", 1.1, "g/kg"),
                   fact("fact_protein_avg", "Protein a day", "82 g", 82, "g"),
                   fact("fact_protein_previous", "Protein before", "90 g", 90, "g"),
                   fact("fact_protein_delta", "Change in protein", "\u22128 g", -8, "g"),
                   fact("fact_full_days_logged", "Fully logged days", "3 days", 3, "days")};
        r.series = {series("series_protein_days", "Protein, daily", "count", 80)};
        r.pairs = {{QStringLiteral("fact_protein_previous"), QStringLiteral("fact_protein_avg"),
                    QStringLiteral("fact_protein_delta")}};
        f.top = candidate("nutrition.protein.below_guide", "Protein", {"fact_protein_avg", "fact_protein_delta"},
                          ReportCandidate::Direction::down);
        break;
    }
    // Filled after the switch, since each case sets f.top. It makes top the sole candidate of the
    // input.
    f.input.candidates = {f.top};
    return f;
}

} // namespace vitrel::test
