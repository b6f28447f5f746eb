/*
 * Checks how days become lines of text. Hand-built days go through fieldParts, where an optional
 * set of groups picks the fields, then through dayLine, which puts the date in front, or
 * weeklyLine, which averages over several days. The tests compare whole strings, so part order,
 * separators, units and rounding are all fixed. They share no state and can run in any order. A
 * list of parts with nothing to show is empty, while a line with nothing to show is nullopt.
 */
#include "advisor/ContextLines.h"

#include "AdvisorTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vitrel;
using namespace vitrel::ContextSelector;
using G = FieldGroup;

namespace {

AdvisorDay day(const char* date) {
    AdvisorDay d;
    d.date = QString::fromLatin1(date);
    return d;
}

// The values are chosen to show formatting rules: 52.04 is not whole and prints as 52.0, while
// 48.0 prints as 48. Pushes is set to 0, which must still appear, because zero is a reading and an
// unset field is not.
AdvisorDay fullDay() {
    AdvisorDay d = day("2026-03-05");
    d.sleepHours = 7.5;
    d.deepMinutes = 85;
    d.remMinutes = 95;
    d.coreMinutes = 240;
    d.awakeMinutes = 12;
    d.hrv = 48.0;
    d.restingHeartRate = 52.04;
    d.heartRate = 61.0;
    d.temperature = 36.6;
    // The nearest double lies just under 72.35, so one decimal gives 72.3 and not 72.4.
    d.weight = 72.35;
    d.bmi = 22.0;
    d.bodyFat = 18.0;
    d.steps = 8012;
    d.pushes = 0;
    d.activeEnergy = 431.6;
    d.vo2 = 45.0;
    d.workouts = std::vector<AdvisorWorkout>{{"Running", 30}, {"Yoga", 20}};
    d.bloodPressure = QStringLiteral("120/80");
    d.spo2 = 97.5;
    d.nutrition = AdvisorNutrition{2100.4, 120.5};
    return d;
}

} // namespace

TEST(ContextLines, NumberFormat) {
    EXPECT_EQ(format(8.0), "8");
    EXPECT_EQ(format(-3.0), "-3");
    EXPECT_EQ(format(7.46), "7.5");
    EXPECT_EQ(format(36.6), "36.6");
    // Not a whole number, so it takes the one-decimal form, which keeps the sign. The -0.0 below
    // counts as whole and prints as a plain 0.
    EXPECT_EQ(format(-0.04), "-0.0");
    EXPECT_EQ(format(0.25), "0.2"); // "%.1f": the binary value, ties to even
    EXPECT_EQ(format(-0.0), "0");
    // Beyond the integer range: any text that does not fail.
    EXPECT_FALSE(format(1e30).isEmpty());
    EXPECT_FALSE(format(std::numeric_limits<double>::infinity()).isEmpty());
}

TEST(ContextLines, EveryPartInItsOrder) {
    const QStringList expected{
        "Sleep 7.5h",
        "Deep 85m",
        "REM 95m",
        "Core 240m",
        "Awake 12m",
        "HRV 48",
        "RHR 52.0",
        "HR 61",
        "Temp 36.6",
        "Weight 72.3",
        "BMI 22",
        "Fat 18%",
        "Steps 8012",
        "Pushes 0",
        "Active 432kcal",
        "VO2 45",
        "Workouts: Running(30min), Yoga(20min)",
        "BP 120/80",
        "SpO2 97.5",
        "Food 2100kcal P:121g",
    };
    EXPECT_EQ(fieldParts(fullDay(), std::nullopt), expected);
    // The sleep group opens five parts, from Sleep to Awake, and the hrv group adds one, so two
    // groups give six parts. They follow the field order, not the order of the set.
    EXPECT_EQ(dayLine(fullDay(), std::set<FieldGroup>{G::sleep, G::hrv}),
              "2026-03-05 | Sleep 7.5h | Deep 85m | REM 95m | Core 240m | Awake 12m | HRV 48");
}

TEST(ContextLines, GroupFilterAndMissingFields) {
    AdvisorDay bp = day("2026-03-05");
    bp.bloodPressure = QStringLiteral("120/80");
    EXPECT_EQ(fieldParts(bp, std::set<FieldGroup>{G::bloodPressure}), QStringList{"BP 120/80"});
    EXPECT_TRUE(fieldParts(bp, std::set<FieldGroup>{G::sleep}).isEmpty());
    // With no part left the line is absent, so a date never stands alone before an empty list.
    EXPECT_EQ(dayLine(bp, std::set<FieldGroup>{G::sleep}), std::nullopt);
    EXPECT_TRUE(fieldParts(fullDay(), std::set<FieldGroup>{G::bioAge}).isEmpty()); // opens no field

    AdvisorDay d = day("2026-03-05");
    // An empty workout list is set but has nothing to print, and must not leave a bare "Workouts:"
    // label.
    d.workouts = std::vector<AdvisorWorkout>{};
    EXPECT_TRUE(fieldParts(d, std::nullopt).isEmpty());
    d.nutrition = AdvisorNutrition{2100.4, std::nullopt};
    EXPECT_EQ(fieldParts(d, std::nullopt), QStringList{"Food 2100kcal"});
    d.nutrition = AdvisorNutrition{std::nullopt, 120.5};
    EXPECT_EQ(fieldParts(d, std::nullopt), QStringList{"Food P:121g"});
    d.nutrition = AdvisorNutrition{};
    EXPECT_TRUE(fieldParts(d, std::nullopt).isEmpty());
    // Rounds to zero without a minus sign, unlike the one-decimal form of format().
    d.nutrition = AdvisorNutrition{-0.4, std::nullopt};
    EXPECT_EQ(fieldParts(d, std::nullopt), QStringList{"Food 0kcal"});
}

TEST(ContextLines, WeekLineAveragesEightFields) {
    AdvisorDay a = day("2026-03-01");
    a.sleepHours = 7.0;
    a.hrv = 40.0;
    a.steps = 8000;
    a.weight = 72.0;
    a.nutrition = AdvisorNutrition{2000.0, 100.0};
    a.bloodPressure = QStringLiteral("120/80");
    AdvisorDay b = day("2026-03-02");
    b.sleepHours = 8.0;
    b.steps = 8001;
    b.activeEnergy = 400.5;
    b.weight = 73.0;
    const std::vector<AdvisorDay> days{a, b};
    // A mean divides by the days that have the field: HRV is 40 / 1, as the second day has none.
    // Steps are 16001 / 2 = 8000.5, shown as 8001, and 400.5 kcal is shown as 401. Protein and
    // blood pressure are set on the first day but have no place in this line.
    EXPECT_EQ(weeklyLine(days, std::nullopt),
              "WEEK avg | Sleep 7.5h | HRV 40 | Steps 8001 | Active 401kcal | Food 2000kcal | Weight 72.5");
    EXPECT_EQ(weeklyLine(days, std::set<FieldGroup>{G::heartRate}), std::nullopt);
    EXPECT_EQ(weeklyLine({}, std::nullopt), std::nullopt);

    AdvisorDay onlyBp = day("2026-03-03");
    onlyBp.bloodPressure = QStringLiteral("120/80"); // not averaged
    EXPECT_EQ(weeklyLine({onlyBp}, std::nullopt), std::nullopt);
}

TEST(ContextLines, SpelledDays) {
    EXPECT_EQ(spelled("2026-03-05"), "5 Mar 2026");
    EXPECT_EQ(spelled("2026-09-30"), "30 Sep 2026");
    EXPECT_EQ(spelled("2026-03-05T10:00:00Z"), "5 Mar 2026");
    // Months outside 1 to 12 have no name, so the input comes back unchanged rather than failing.
    EXPECT_EQ(spelled("2026-13-05"), "2026-13-05");
    EXPECT_EQ(spelled("2026-00-05"), "2026-00-05");
    EXPECT_EQ(spelled("yesterday"), "yesterday");
    EXPECT_EQ(spelled("2026-3-5"), "5 Mar 2026");
    EXPECT_EQ(spelled("\u0662\u0660\u0662\u0666-03-05"),
              "\u0662\u0660\u0662\u0666-03-05"); // ASCII digits only
}

TEST(ContextLines, CoverageLineOnlyWhenOlderDaysAreLeftOut) {
    const std::vector<AdvisorDay> all{day("2025-01-01"), day("2025-06-01"), day("2026-02-01"),
                                      day("2026-02-10")};
    // The total range and the count of 4 come from the full list, and the carried range from the
    // first and last day of the slice. The line is due because the slice starts later than the
    // full list.
    const std::vector<AdvisorDay> slice{day("2026-02-01"), day("2026-02-10")};
    EXPECT_EQ(
        coverageLine(all, slice),
        "DATA ON THIS MAC: 1 Jan 2025 to 10 Feb 2026, 4 days. This request carries 1 Feb 2026 to 10 Feb "
        "2026 only. If the answer needs older days, say they are on this Mac and suggest asking for a "
        "longer period, such as \"the last 6 months\" or \"all my history\".");
    EXPECT_EQ(coverageLine(all, all), std::nullopt);
    EXPECT_EQ(coverageLine({}, slice), std::nullopt);
    EXPECT_EQ(coverageLine(all, {}), std::nullopt);
}
