/*
 * Holds the single table of change floors, guide values and minimum counts, keyed by metric name,
 * and a shortcut that returns only the number. ReportRules::text reads both the floor and the unit
 * of a row to explain a threshold, so a change here alters the sentence as well as any decision
 * made with the number. Callers share one constant table by reference and cannot modify it. The
 * keys are plain strings that nothing checks at compile time, so a renamed key has to be renamed
 * at its callers too.
 */
#include "report/rules/ReportThresholds.h"

namespace vitrel::ReportThresholds {

// The map sorts by key, so the order of the rows carries no meaning, and a key entered twice would
// leave just one row without an error. The numbers differ in kind: sleep_length is a least change
// of 15 min, caffeine_half_life a duration of 5.5 h, nutrition_days a count of 4, so read each
// with its unit and label. Similar keys are independent: sleep and sleep_length both hold 15 min,
// but editing one leaves the other. Some figures are repeated as text, such as fiber's 25 g in
// ReportGuides and meal_gap's 3 h in its own label.
const std::map<QString, Entry>& floors() {
    // A function-local static: built once, safely when first touched from several threads.
    static const std::map<QString, Entry> table{
        {QStringLiteral("sleep_length"), {15, QStringLiteral("min"), QStringLiteral("sleep length"), false}},
        {QStringLiteral("bedtime_shift"),
         {20, QStringLiteral("min"), QStringLiteral("average bedtime"), false}},
        {QStringLiteral("bedtime_spread"),
         {10, QStringLiteral("min"), QStringLiteral("bedtime spread"), false}},
        {QStringLiteral("deep"), {10, QStringLiteral("min"), QStringLiteral("deep sleep"), false}},
        {QStringLiteral("recovery"), {5, QStringLiteral("points"), QStringLiteral("Recovery"), false}},
        {QStringLiteral("hrv"), {3, QStringLiteral("ms"), QStringLiteral("HRV"), false}},
        {QStringLiteral("resting"), {2, QStringLiteral("bpm"), QStringLiteral("resting heart rate"), false}},
        {QStringLiteral("steps"), {1000, QStringLiteral("steps"), QStringLiteral("steps"), false}},
        {QStringLiteral("workouts"), {120, QStringLiteral("min"), QStringLiteral("workout time"), false}},
        {QStringLiteral("sleep"), {15, QStringLiteral("min"), QStringLiteral("sleep"), false}},
        {QStringLiteral("consistency"),
         {15, QStringLiteral("points"), QStringLiteral("share of your Stack taken"), false}},
        {QStringLiteral("regularity"),
         {10, QStringLiteral("min"), QStringLiteral("sleep midpoint spread"), true}},
        {QStringLiteral("wake"), {10, QStringLiteral("min"), QStringLiteral("wake time spread"), true}},
        {QStringLiteral("weekend_shift"), {60, QStringLiteral("min"), QStringLiteral("weekend shift"), true}},
        {QStringLiteral("ramp"),
         {30, QStringLiteral("%"), QStringLiteral("load against the 4-week average"), true}},
        {QStringLiteral("monotony"), {2, QString(), QStringLiteral("Foster monotony"), false}},
        {QStringLiteral("rhr_rise"),
         {3, QStringLiteral("bpm"), QStringLiteral("resting HR over baseline"), true}},
        {QStringLiteral("rhr_days"),
         {3, QStringLiteral("days"), QStringLiteral("days with resting HR raised"), true}},
        {QStringLiteral("easy_share"),
         {70, QStringLiteral("%"), QStringLiteral("easy share of zone minutes before it is noted"), true}},
        {QStringLiteral("caffeine_half_life"),
         {5.5, QStringLiteral("h"), QStringLiteral("caffeine half-life (the iPhone's default)"), false}},
        {QStringLiteral("caffeine_split"),
         {30, QStringLiteral("mg"), QStringLiteral("caffeine on board split (the iPhone's 'late' level)"),
          true}},
        {QStringLiteral("link_per_side"),
         {5, QStringLiteral("nights"), QStringLiteral("nights a side for a link"), false}},
        {QStringLiteral("awake"),
         {10, QStringLiteral("min"), QStringLiteral("time awake after falling asleep"), true}},
        {QStringLiteral("caffeine_sleep"),
         {20, QStringLiteral("min"), QStringLiteral("sleep length gap"), true}},
        {QStringLiteral("stack_link"),
         {10, QStringLiteral("min"), QStringLiteral("with/without gap for a Stack item"), true}},
        {QStringLiteral("vo2_floor"),
         {1.75, QStringLiteral("mL/kg/min"),
          QStringLiteral("VO\u2082max noise floor (the iPhone's Sorvane floor)"), false}},
        {QStringLiteral("vo2_readings"),
         {3, QStringLiteral("readings"), QStringLiteral("VO\u2082max readings in each half of the 90 days"),
          false}},
        {QStringLiteral("who_moderate"),
         {150, QStringLiteral("min"),
          QStringLiteral("WHO general guide: moderate minutes a week (vigorous counts double)"), false}},
        {QStringLiteral("zone2_week"),
         {20, QStringLiteral("min"), QStringLiteral("zone 2 minutes a week"), true}},
        {QStringLiteral("walking_pace"), {0.2, QStringLiteral("km/h"), QStringLiteral("walking pace"), true}},
        {QStringLiteral("zone_minutes"),
         {60, QStringLiteral("min"), QStringLiteral("zone minutes in the period before the mix is read"),
          false}},
        {QStringLiteral("who_strength"),
         {2, QStringLiteral("days"), QStringLiteral("WHO general guide: strength days a week"), false}},
        {QStringLiteral("strength_change"),
         {1, QStringLiteral("days"), QStringLiteral("strength days a week against your usual four"), true}},
        {QStringLiteral("full_day_kcal"),
         {1000, QStringLiteral("kcal"),
          QStringLiteral("a fully logged day, at least (or half your energy goal)"), true}},
        {QStringLiteral("nutrition_days"),
         {4, QStringLiteral("days"), QStringLiteral("fully logged days for a week view"), false}},
        {QStringLiteral("protein_active"),
         {1.2, QStringLiteral("g/kg"), QStringLiteral("protein, general guide for active people (low end)"),
          false}},
        {QStringLiteral("protein_build"),
         {1.6, QStringLiteral("g/kg"),
          QStringLiteral("protein, general guide when building muscle (low end)"), false}},
        {QStringLiteral("fiber"),
         {25, QStringLiteral("g"), QStringLiteral("fiber, general guide (low end)"), false}},
        {QStringLiteral("meal_gap"),
         {3, QStringLiteral("h"), QStringLiteral("last meal to bed, general guide (2\u20133 h)"), true}},
        {QStringLiteral("close_meal_nights"),
         {3, QStringLiteral("nights"), QStringLiteral("nights with the last meal close to bed"), true}},
    };
    // The table lives as long as the program, so callers may keep iterators and references into
    // it, as ReportRules::text does while it builds its sentence.
    return table;
}

// An unknown metric gives 0 instead of an error: "steps" returns 1000, a misspelt name 0. Passed
// on to PersonalBaseline::threshold, that 0 leaves the scaled spread alone to decide, so a wrong
// key shows up as a lower threshold and not as a failure.
double floor(const QString& metric) {
    const auto& table = floors();
    const auto it = table.find(metric);
    return it == table.end() ? 0 : it->second.floor;
}

} // namespace vitrel::ReportThresholds
