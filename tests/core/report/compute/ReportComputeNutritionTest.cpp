/*
 * Checks the nutrition computation on made-up food days, weights, meal times and nights. Food days
 * first pass a calorie line that decides which count as fully logged; coverage, the averages and
 * the candidates build on those days. Protein, fiber, energy and meal timing are then tested one
 * by one through the routine's data choice, each at the edge where a fact, a note or a candidate
 * appears or disappears.
 */
#include "report/compute/ReportComputeBody.h"
#include "report/records/ReportFormat.h"
#include "support/Printers.h"
#include "core/report/ReportComputeFixture.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace vitrel;
using namespace vitrel::test;

namespace {

const auto kNutrition = ReportRoutine::Template::nutritionWeek;

// The 4 is the number of days the tests expect back as coverage.need, whatever the period. An
// empty data list leaves only the two facts about logged days.
ReportRoutine nutritionRoutine(QStringList data, qint64 periodDays = 7) {
    return routineOf(kNutrition, std::move(data), periodDays, 4);
}

// `days` fully logged days this period with the given protein and fiber.
ReportSources logged(int days, std::optional<double> protein, std::optional<double> fiber = std::nullopt) {
    ReportSources s;
    // 2000 kcal is above the full-day line for each goal used here, so these days count. They run
    // back from today without gaps.
    for (int i = 0; i < days; ++i) s.food[ago(i)] = FoodDay{2000, protein, fiber};
    return s;
}

// Hours before noon belong to the next calendar day: 0:30 for the night of the 9th starts on the
// 10th, while 23:00, or even 14:00, stays on the 9th.
SleepNight nightAt(const QString& date, int hour, int minute) {
    SleepNight n;
    n.date = date;
    // The night of `date` starts that evening, or after midnight the day after.
    const QDate day = QDate::fromString(date, Qt::ISODate).addDays(hour < 12 ? 1 : 0);
    n.start = QDateTime(day, QTime(hour, minute));
    return n;
}

} // namespace

TEST(ReportComputeNutrition, FullDayLineAndCoverage) {
    // The line is half the goal but at least 1000 kcal: 2600 gives 1300, while 1800 would give 900
    // and is raised to 1000. No goal gives 1000 as well.
    const struct {
        std::optional<double> goal;
        QString shown;
    } rows[] = {{std::nullopt, "1000 kcal"}, {2600, "1300 kcal"}, {1800, "1000 kcal"}};
    for (const auto& row : rows) {
        ReportSources s = logged(3, 100);
        // One kcal under the lowest line, so this day is not fully logged in any row.
        s.food[ago(3)] = FoodDay{999, 100, std::nullopt};
        s.kcalGoal = row.goal;
        const auto in = ReportCompute::nutrition(nutritionRoutine({}, 3), s, kToday);
        EXPECT_EQ(display(in, QStringLiteral("fact_full_day_line")), row.shown);
        EXPECT_EQ(factIds(in), (QStringList{"fact_full_days_logged", "fact_full_day_line"}));
        EXPECT_TRUE(in.notes->isEmpty());
        // A period of 3 days is raised to 7, so it starts six days before today.
        EXPECT_EQ(in.from, ago(6));
        EXPECT_EQ(in.coverage.need, 4);
    }
    ReportSources s = logged(3, 100);
    s.food[ago(3)] = FoodDay{999, 100, std::nullopt};
    const auto in = ReportCompute::nutrition(nutritionRoutine({"protein"}), s, kToday);
    EXPECT_EQ(in.coverage.have, 3);
    // Missing days are listed oldest first. Three have no food at all; the fourth, ago(3), has
    // food but falls under the line.
    EXPECT_EQ(in.coverage.missing, (QStringList{ago(6), ago(5), ago(4), ago(3)}));
    EXPECT_EQ(display(in, QStringLiteral("fact_full_days_logged")), "3 days");
    // Points start at ago(6), so index 3 is ago(3). Its 100 g of protein is left out because the
    // day is not fully logged.
    EXPECT_FALSE(in.registry.series.at(0).points[3].value.has_value());

    const auto fourteen = ReportCompute::nutrition(nutritionRoutine({}, 14), ReportSources{}, kToday);
    // Two periods of 14 days make 28, so the earlier one starts 27 days before today.
    EXPECT_EQ(fourteen.compareFrom, ago(27));
    EXPECT_EQ(fourteen.coverage.missing.size(), 14);
    EXPECT_EQ(display(fourteen, QStringLiteral("fact_full_days_logged")), "0 days");
}

TEST(ReportComputeNutrition, ProteinAgainstTheGuide) {
    // Protein is divided by the latest weight: 88 / 80 is 1.1 g/kg, below the guide's 1.2. 93 / 80
    // is 1.1625, which is shown as 1.2 and gives no candidate. A weight from 60 days ago is still
    // used; one from 61 days ago is treated like no weight.
    struct Row {
        int days;
        double protein;
        std::optional<QString> weightDay; // the latest weight, 80 kg
        QString perKg;
        QStringList keys;
        bool band;
    };
    const Row rows[] = {
        {4, 88, ago(3), "1.1 g/kg", {"nutrition.protein.below_guide"}, true},
        {4, 93, ago(3), "1.2 g/kg", {}, true},
        {3, 88, ago(3), "1.1 g/kg", {}, true}, // under the 4 days every candidate needs
        {4, 88, ago(60), "1.1 g/kg", {"nutrition.protein.below_guide"}, true},
        {4, 88, ago(61), "<none>", {}, false},
        {4, 88, std::nullopt, "<none>", {}, false},
    };
    for (const Row& row : rows) {
        ReportSources s = logged(row.days, row.protein);
        if (row.weightDay) s.weight[*row.weightDay] = 80;
        const auto in = ReportCompute::nutrition(nutritionRoutine({"protein"}), s, kToday);
        // Packs the row into one number: 4088 is 4 days at 88 g.
        SCOPED_TRACE(row.days * 1000 + row.protein);
        EXPECT_EQ(display(in, QStringLiteral("fact_protein_per_kg")), row.perKg);
        EXPECT_EQ(candidateKeys(in), row.keys);
        ASSERT_EQ(in.registry.series.size(), 1u);
        // The guide is per kilogram, so the band and its label appear only when a usable weight
        // exists.
        EXPECT_EQ(in.registry.series[0].bandLow.has_value(), row.band);
        EXPECT_EQ(in.registry.series[0].bandLabel.has_value(), row.band);
        const QString perMeal =
            "Protein per meal: the phone sends day totals only, so the spread across meals is left out.";
        const QStringList notes = row.band ? QStringList{perMeal}
                                           : QStringList{"Protein: no weight in the last 60 days, so it is shown in "
                                                         "grams only.",
                                                         perMeal};
        // The per-meal note comes with each protein run; the weight note, when there is one,
        // stands before it.
        EXPECT_EQ(*in.notes, notes);
    }
    ReportSources s = logged(4, 88);
    s.weight[ago(1)] = 80;
    const auto in = ReportCompute::nutrition(nutritionRoutine({"protein"}), s, kToday);
    // The size is the shortfall in g/kg, 1.2 less 88 / 80, hence the tolerance.
    EXPECT_NEAR(in.candidates.at(0).size, 0.1, 1e-9);
    EXPECT_EQ(in.candidates[0].threshold, 0.05);
    // Confidence grows with the share of fully logged days: 4 of 7, plus 0.3, is about 0.87.
    EXPECT_DOUBLE_EQ(in.candidates[0].confidence, 4.0 / 7 + 0.3);
    EXPECT_EQ(factOf(in, QStringLiteral("fact_protein_guide"))->label,
              "General guide (ISSN 2017: 1.2\u20131.6 g/kg a day when active, 1.6\u20132.2 g/kg when building "
              "muscle)");
    EXPECT_EQ(display(in, QStringLiteral("fact_protein_guide")),
              "1.2\u20131.6 g/kg active \u00b7 1.6\u20132.2 g/kg building muscle");

    // No fully logged day: only the per-meal note.
    const auto none = ReportCompute::nutrition(nutritionRoutine({"protein"}), ReportSources{}, kToday);
    // The two facts are the day count and the line. With no protein to show, the missing weight is
    // not mentioned.
    EXPECT_EQ(factIds(none).size(), 2);
    EXPECT_EQ(none.notes->size(), 1);
}

TEST(ReportComputeNutrition, PeriodBeforeAndEnergy) {
    ReportSources s = logged(4, 100);
    // Days 7 to 10 back lie in the period before. 1500 kcal clears the line, so four full days
    // there are enough to compare: 100 less 80 g and 2000 less 1500 kcal.
    for (int i = 7; i < 11; ++i) s.food[ago(i)] = FoodDay{1500, 80, std::nullopt};
    const auto in = ReportCompute::nutrition(nutritionRoutine({"protein", "energy"}), s, kToday);
    EXPECT_EQ(display(in, QStringLiteral("fact_protein_delta")), "+20 g");
    EXPECT_EQ(display(in, QStringLiteral("fact_kcal_delta")), "+500 kcal");
    EXPECT_EQ(display(in, QStringLiteral("fact_kcal_avg")), "2000 kcal");
    EXPECT_EQ(in.registry.pairs.size(), 2u);
    EXPECT_EQ(in.registry.pairs[1].left, "fact_kcal_previous");
    EXPECT_TRUE(in.candidates.empty()); // energy never makes one

    s.food.erase(ago(10)); // three days before: no period-before facts
    const auto thin = ReportCompute::nutrition(nutritionRoutine({"protein", "energy"}), s, kToday);
    // Both the earlier averages and the pairs built on them go, since a pair needs its left side.
    EXPECT_EQ(factOf(thin, QStringLiteral("fact_protein_previous")), nullptr);
    EXPECT_EQ(factOf(thin, QStringLiteral("fact_kcal_previous")), nullptr);
    EXPECT_TRUE(thin.registry.pairs.empty());
}

TEST(ReportComputeNutrition, Fiber) {
    // Fiber needs 3 days that carry it. An average of 24.5 is shown as 25, the guide's low end,
    // and gives no candidate; 23.9 does. The notes for 2, 1 and 0 days also fix the singular and
    // plural wording.
    struct Row {
        int days;
        double fiber;
        QString note;
        QStringList keys;
    };
    const Row rows[] = {
        {4, 24.5, {}, {}},
        {4, 23.9, {}, {"nutrition.fiber.below_guide"}},
        {2, 10, "Fiber: 2 fully logged days carry fiber, fewer than 3.", {}},
        {1, 10, "Fiber: 1 fully logged day carries fiber, fewer than 3.", {}},
        {0, 10, "Fiber: 0 fully logged days carry fiber, fewer than 3.", {}},
    };
    for (const Row& row : rows) {
        const auto in = ReportCompute::nutrition(nutritionRoutine({"fiber"}), logged(row.days, 100, row.fiber), kToday);
        // Joining makes a run without notes equal to a row without one, and a second, unexpected
        // note would fail too.
        EXPECT_EQ(in.notes->join(QString()), row.note);
        EXPECT_EQ(candidateKeys(in), row.keys);
        EXPECT_EQ(factOf(in, QStringLiteral("fact_fiber_avg")) != nullptr, row.note.isEmpty());
    }
    const auto in = ReportCompute::nutrition(nutritionRoutine({"fiber"}), logged(4, 100, 24.5), kToday);
    EXPECT_EQ(display(in, QStringLiteral("fact_fiber_avg")), "25 g");
    EXPECT_EQ(display(in, QStringLiteral("fact_fiber_guide")), "25\u201338 g a day");
    const auto low = ReportCompute::nutrition(nutritionRoutine({"fiber"}), logged(4, 100, 23.9), kToday);
    // Taken from the unrounded average: 25 less 23.9 is 1.1, not 25 less 24.
    EXPECT_NEAR(low.candidates.at(0).size, 1.1, 1e-9);
}

TEST(ReportComputeNutrition, MealTiming) {
    // A last meal at minute `meal` of a day and a bedtime on that night.
    struct Night {
        // Counted from midnight of the day and allowed past 1440: 1500 is 1:00 the next morning.
        double meal;
        int hour;
        int minute;
    };
    auto sources = [](std::vector<Night> nights) {
        // All seven days are fully logged, so too few food days cannot be what holds back a timing
        // candidate.
        ReportSources s = logged(7, 100);
        for (size_t i = 0; i < nights.size(); ++i) {
            const QString day = ago(qint64(i));
            // The earlier meal is a decoy: using it instead of the last one would widen each gap
            // by an hour.
            s.mealMinutes[day] = {nights[i].meal - 60, nights[i].meal};
            s.nights.push_back(nightAt(day, nights[i].hour, nights[i].minute));
        }
        return s;
    };
    // 3.5 h, 0 (-0.5 h), 0.5 h: one late, two close.
    auto in = ReportCompute::nutrition(nutritionRoutine({"timing"}),
                                       sources({{1260, 0, 30}, {1500, 0, 30}, {810, 14, 0}}), kToday);
    EXPECT_EQ(display(in, QStringLiteral("fact_close_meal_nights")), "2 of 3 nights");
    // The middle of the gaps 0, 0.5 and 3.5 h is 0.5; their mean would be about 1.3. The meal at
    // 1500 comes after the 0:30 bedtime, minute 1470, and its -0.5 h counts as 0.
    EXPECT_EQ(display(in, QStringLiteral("fact_meal_gap")), ReportFormat::hours(0.5));
    EXPECT_EQ(factOf(in, QStringLiteral("fact_meal_gap"))->value, 30);
    EXPECT_TRUE(in.candidates.empty()); // 2 is under 3

    // Gaps of 12 h or more, or -1 h or less, are dropped.
    in = ReportCompute::nutrition(nutritionRoutine({"timing"}),
                                  sources({{1260, 0, 30}, {480, 20, 0}, {1560, 0, 0}}), kToday);
    // From 8:00 to 20:00 is 12 h and from 2:00 back to midnight is -2 h, so only the 3.5 h night
    // remains.
    EXPECT_EQ(*in.notes, QStringList{"Last meal before bed: 1 nights with a meal time and a bedtime, fewer than 3."});

    // A candidate needs at least 3 close nights that are at least half of all: 3 of 6 passes, 3 of
    // 7 is under half, and 2 of 4 is half but too few.
    struct Row {
        int nights;
        int close;
        bool candidate;
    };
    for (const Row& row : {Row{6, 3, true}, Row{7, 3, false}, Row{4, 2, false}}) {
        std::vector<Night> nights;
        // A meal at 22:00 with bed at 23:00 leaves 1 h, which is close; 20:00 and 23:30 leave 3.5
        // h, which is not.
        for (int i = 0; i < row.nights; ++i) nights.push_back(i < row.close ? Night{1320, 23, 0} : Night{1200, 23, 30});
        in = ReportCompute::nutrition(nutritionRoutine({"timing"}), sources(nights), kToday);
        EXPECT_EQ(candidateKeys(in).size(), row.candidate ? 1 : 0) << row.nights;
        if (row.candidate) {
            EXPECT_EQ(in.candidates[0].threshold, 2.5);
        }
    }

    // Two nights with one date: the first listed wins.
    ReportSources twice = sources({{1260, 23, 0}, {1260, 23, 0}, {1260, 23, 0}});
    // This second night for today starts at 2:00, 5 h after the 21:00 meal. If it replaced the
    // first, the result would be 2 of 3; if both counted, 3 of 4.
    twice.nights.push_back(nightAt(ago(0), 2, 0));
    in = ReportCompute::nutrition(nutritionRoutine({"timing"}), twice, kToday);
    EXPECT_EQ(display(in, QStringLiteral("fact_close_meal_nights")), "3 of 3 nights");
}

TEST(ReportComputeNutrition, HugeValuesAreShownGuarded) {
    // Four times 1e300 still fits a double, so the averages are finite but far beyond any integer
    // type. The display puts a dash in place of the number and keeps the unit.
    ReportSources s = logged(4, 1e300, 1e300);
    // logged sets 2000 kcal, so the calories have to be overwritten to make energy huge as well.
    for (int i = 0; i < 4; ++i) s.food[ago(i)].kcal = 1e300;
    const auto in = ReportCompute::nutrition(nutritionRoutine({"protein", "fiber", "energy"}), s, kToday);
    EXPECT_EQ(display(in, QStringLiteral("fact_protein_avg")), "\u2013 g");
    EXPECT_EQ(display(in, QStringLiteral("fact_fiber_avg")), "\u2013 g");
    EXPECT_EQ(display(in, QStringLiteral("fact_kcal_avg")), "\u2013 kcal");
}
