/*
 * Builds boards from small phone libraries and compares their parts with values worked out by
 * hand. withDays and oneDay write the day summaries and, if asked, the nutrition baseline as
 * texts; board then calls NutritionBoard::make with a given date as today. Meals, events, hunger
 * and water settings are put into the library before that call. The described day is the latest
 * one with calories, which need not be today, and the header, the net energy and the week follow
 * from it.
 */
#include "health/NutritionBoard.h"
#include "health/HealthRows.h"
#include "support/TestSupport.h"

#include "HealthTestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace vitrel;
using test::jo;
using test::qs;

namespace {

const QString baselineKey = QStringLiteral("@settings/nutritionBaseline");

PhoneLibrary withDays(const char* summaries, const char* baseline = nullptr) {
    PhoneLibrary lib{{HealthRows::summariesKey, qs(summaries)}};
    if (baseline) lib[baselineKey] = qs(baseline);
    return lib;
}

// One logged day with the given nutrition members and day members.
PhoneLibrary oneDay(const char* nutrition, const char* day = "", const char* baseline = nullptr) {
    // The day members go straight after the date, so a caller's text has to begin with a comma.
    // Filling both markers in one arg call keeps a percent sign in the first text from being taken
    // for a marker.
    const QString row = QStringLiteral(R"([{"date":"2026-03-05"%1,"nutrition":%2}])")
                            .arg(QString::fromUtf8(day), QString::fromUtf8(nutrition));
    PhoneLibrary lib{{HealthRows::summariesKey, row}};
    if (baseline) lib[baselineKey] = qs(baseline);
    return lib;
}

// The default is the date that oneDay writes, so its boards describe today and their net energy is
// marked as so far.
NutritionBoard board(const PhoneLibrary& lib, const char* today = "2026-03-05") {
    return NutritionBoard::make(lib, qs(today));
}

} // namespace

// A day with 0 kcal is not logged even though it has water, so the goal, the evening reaction and
// the hunger word leave no trace on the board. Only the two meal lists are filled, as they belong
// to no day.
TEST(NutritionBoard, NoLoggedDayGivesTheEmptyBoardWithTheMeals) {
    PhoneLibrary lib = withDays(R"([{"date":"2026-03-04","weight":80,"nutrition":{"kcal":0,"waterMl":900}}])",
                                R"({"dailyKcal":2000})");
    lib[MealTemplates::favoritesKey] = qs(R"([{"id":"f","summary":"Oats","calories":300}])");
    lib[MealTemplates::mealIndexKey] = qs(R"([{"key":"k","summary":"Soup","count":2}])");
    lib[MealTemplates::reactionsKey] =
        qs(R"({"records":[{"date":"2026-03-04","exposure":{"eveningKcal":500}}]})");
    lib[MealTemplates::hungerKey] = qs(R"({"records":[{"date":"2026-03-04","level":"hungry"}]})");
    const NutritionBoard b = board(lib);
    EXPECT_TRUE(b.isEmpty());
    ASSERT_EQ(b.favourites.size(), 1u);
    ASSERT_EQ(b.repeated.size(), 1u);
    // Clearing the two lists on a copy lets one comparison with the empty board cover the
    // remaining fields together.
    NutritionBoard rest = b;
    rest.favourites.clear();
    rest.repeated.clear();
    EXPECT_EQ(rest, NutritionBoard::empty());
    EXPECT_EQ(NutritionBoard::empty().mapProteinTarget, 120);
    EXPECT_TRUE(board(PhoneLibrary{}).isEmpty());
}

TEST(NutritionBoard, TheLatestLoggedDayIsDescribed) {
    // Yesterday is the last day with calories; today has only a weight.
    const PhoneLibrary lib = withDays(R"([
        {"date":"2026-03-03","weight":82,"nutrition":{"kcal":1900,"proteinG":120}},
        {"date":"2026-03-04","basalEnergy":1700,"activeEnergy":400,"nutrition":{"kcal":2300,"proteinG":140}},
        {"date":"2026-03-05","weight":80.5}])");
    const NutritionBoard b = board(lib);
    EXPECT_EQ(b.headerDate, qs("2026-03-04"));
    EXPECT_FALSE(b.isHeaderToday);
    ASSERT_TRUE(b.net);
    EXPECT_FALSE(b.net->soFar);
    EXPECT_EQ(b.net->net, 200);
    // The weight is that of 5 March, later than the described day: the newest one counts, and 80.5
    // times 1.6 is 128.8.
    EXPECT_EQ(b.mapProteinTarget, 80.5 * 1.6);
    EXPECT_TRUE(b.mapTargetUsesWeight);
    EXPECT_EQ(b.proteinGrams, 140);
    EXPECT_EQ(b.monthKcal, (std::vector<MetricPoint>{{qs("2026-03-03"), 1900}, {qs("2026-03-04"), 2300}}));
    EXPECT_EQ(b.monthProtein, (std::vector<MetricPoint>{{qs("2026-03-03"), 120}, {qs("2026-03-04"), 140}}));

    // The same library read with the 4th as today: the described day stays, but its intake now
    // counts as so far.
    const NutritionBoard today = board(lib, "2026-03-04");
    EXPECT_TRUE(today.isHeaderToday);
    ASSERT_TRUE(today.net);
    EXPECT_TRUE(today.net->soFar);
}

// On target runs from 95 to 105 percent, both ends included, and is judged before rounding: 2101
// of 2000 is 105.05 percent and so over, though 105 is shown, and 1899 is 94.95 and so under,
// though 95 is shown. The difference is rounded as well, 1000.5 to 1001.
TEST(NutritionBoard, CaloriesAgainstTheGoal) {
    using K = KcalStatus;
    struct Case {
        double kcal;
        K want;
    } cases[] = {
        {2100, K::onTarget(105)},     {2101, K::over(101, 105)}, {1900, K::onTarget(95)},
        {1899, K::under(101, 95)},    {1500, K::under(500, 75)}, {2000, K::onTarget(100)},
        {3000.5, K::over(1001, 150)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NutritionBoard::kcalStatus(c.kcal, 2000), c.want) << c.kcal;
    // A percent beyond 64 bits has no status rather than a wrong one.
    EXPECT_EQ(NutritionBoard::kcalStatus(2000, 1e-300), std::nullopt);

    EXPECT_EQ(board(oneDay(R"({"kcal":2101})", "", R"({"dailyKcal":2000})")).status, K::over(101, 105));
    // A goal that is zero, negative or written as text counts as no goal, as does a baseline that
    // is no object. Without a goal there is no status.
    for (const char* baseline :
         {R"({"dailyKcal":0})", R"({"dailyKcal":-100})", R"({"dailyKcal":"2000"})", "[1]"}) {
        const NutritionBoard b = board(oneDay(R"({"kcal":2101})", "", baseline));
        EXPECT_FALSE(b.goalKcal) << baseline;
        EXPECT_FALSE(b.status) << baseline;
    }
}

// Net is intake minus both burns, 2400 - 1700 - 450 = 250 in the full case. The thermic effect is
// reported beside it and not subtracted: 480 kcal of protein at 25 percent, 1000 of carbs at 7 and
// 540 of fat at 2 make 120 + 70 + 10.8 = 200.8. It needs all three macros. A band needs both ends
// and is dropped when the low one lies above the high one.
TEST(NutritionBoard, NetEnergy) {
    const char* burns = R"(,"basalEnergy":1700,"activeEnergy":450)";
    struct Case {
        const char* name;
        const char* nutrition;
        const char* day;
        const char* baseline;
        // Absent when the intake lies below a floor that moves with the goal: 700 fails with a
        // goal of 2000, yet 600 passes with one of 1500. Without a goal 799 is too low.
        std::optional<NetRead> net;
        // Whether a missing burn gets a note. A resting burn of 0 counts as missing; an intake
        // below the floor or a hidden net energy gives neither a reading nor a note.
        bool note;
    } cases[] = {
        {"full", R"({"kcal":2400,"proteinG":120,"carbsG":250,"fatG":60})", burns,
         R"({"dailyKcal":2300,"netEnergyBandLow":-300,"netEnergyBandHigh":200})",
         NetRead{2400, 1700, 450, 250, 120 * 4 * 0.25 + 250 * 4 * 0.07 + 60 * 9 * 0.02, -300, 200, true},
         false},
        {"no fat: no thermic effect", R"({"kcal":2400,"proteinG":120,"carbsG":250})", burns, "{}",
         NetRead{2400, 1700, 450, 250, std::nullopt, std::nullopt, std::nullopt, true}, false},
        {"band the wrong way round", R"({"kcal":2400})", burns,
         R"({"netEnergyBandLow":300,"netEnergyBandHigh":200})",
         NetRead{2400, 1700, 450, 250, std::nullopt, std::nullopt, std::nullopt, true}, false},
        {"half a band", R"({"kcal":2400})", burns, R"({"netEnergyBandLow":-300})",
         NetRead{2400, 1700, 450, 250, std::nullopt, std::nullopt, std::nullopt, true}, false},
        {"below the floor of the goal", R"({"kcal":700})", burns, R"({"dailyKcal":2000})", std::nullopt,
         false},
        {"below the floor without a goal", R"({"kcal":799})", burns, "{}", std::nullopt, false},
        {"at the floor of a small goal", R"({"kcal":600})", burns, R"({"dailyKcal":1500})",
         NetRead{600, 1700, 450, -1550, std::nullopt, std::nullopt, std::nullopt, true}, false},
        {"no resting burn", R"({"kcal":2400})", R"(,"basalEnergy":0,"activeEnergy":450)", "{}", std::nullopt,
         true},
        {"no active burn", R"({"kcal":2400})", R"(,"basalEnergy":1700)", "{}", std::nullopt, true},
        {"hidden", R"({"kcal":2400})", R"(,"activeEnergy":450)", R"({"netEnergyHidden":1})", std::nullopt,
         false},
    };
    for (const Case& c : cases) {
        const NutritionBoard b = board(oneDay(c.nutrition, c.day, c.baseline));
        EXPECT_EQ(b.net, c.net) << c.name;
        EXPECT_EQ(b.missingBurnNote.has_value(), c.note) << c.name;
        if (c.note) {
            EXPECT_EQ(*b.missingBurnNote, qs("Net energy needs resting burn from Apple Health."));
        }
    }
    NetRead band{};
    EXPECT_FALSE(band.hasBand());
    band.bandLow = -300;
    band.bandHigh = 200;
    EXPECT_TRUE(band.hasBand());
}

TEST(NutritionBoard, MacroLinesAndTheProteinTargets) {
    const NutritionBoard b =
        board(oneDay(R"({"kcal":2020,"proteinG":120,"carbsG":250,"fatG":60})", "",
                     R"({"dailyKcal":2000,"proteinPct":30,"carbsPct":"40","fatPct":29.5})"));
    const std::vector<MacroLine> want{{qs("protein"), qs("Protein"), 120, 24, 30},
                                      {qs("carbs"), qs("Carbs"), 250, 50, std::nullopt},
                                      {qs("fat"), qs("Fat"), 60, 27, 30}};
    EXPECT_EQ(b.macros, want);
    // 30 percent of 2000 kcal is 600 kcal, and at 4 kcal a gram that is 150 g.
    EXPECT_EQ(b.setProteinGrams, 150);
    EXPECT_EQ(b.mapProteinTarget, 120);
    EXPECT_FALSE(b.mapTargetUsesWeight);
    ASSERT_TRUE(b.net == std::nullopt);

    // Without fat, no shares; without a goal, the split still shows.
    const NutritionBoard partial =
        board(oneDay(R"({"kcal":2020,"proteinG":120,"carbsG":250})", "", R"({"proteinPct":30})"));
    // One missing macro takes the share from the other two as well, because the total is then
    // unknown. The missing one gets no line.
    EXPECT_EQ(partial.macros,
              (std::vector<MacroLine>{{qs("protein"), qs("Protein"), 120, std::nullopt, 30},
                                      {qs("carbs"), qs("Carbs"), 250, std::nullopt, std::nullopt}}));
    EXPECT_FALSE(partial.setProteinGrams);
    EXPECT_TRUE(board(oneDay(R"({"kcal":2020})")).macros.empty());
}

// Grams keep one decimal but drop a trailing zero, so 28.96 becomes 29 while 12.3 stays.
// Milligrams are whole, so iron at 12.3 shows 12. Unlike in the extra line of a meal, a logged 0
// is shown.
TEST(NutritionBoard, NutrientLines) {
    const NutritionBoard b = board(oneDay(R"({"kcal":2000,"fiberG":28.96,"sugarG":40.04,"satFatG":12.3,
        "sodiumMg":1449.6,"cholesterolMg":199.5,"calciumMg":0,"ironMg":12.3,"vitaminCMg":75})"));
    const std::vector<NutrientLine> want{{qs("fiber"), qs("Fiber"), qs("29 g")},
                                         {qs("sugar"), qs("Sugar"), qs("40 g")},
                                         {qs("sat"), qs("Saturated fat"), qs("12.3 g")},
                                         {qs("sodium"), qs("Sodium"), qs("1450 mg")},
                                         {qs("cholesterol"), qs("Cholesterol"), qs("200 mg")},
                                         {qs("calcium"), qs("Calcium"), qs("0 mg")},
                                         {qs("iron"), qs("Iron"), qs("12 mg")},
                                         {qs("vitaminC"), qs("Vitamin C"), qs("75 mg")}};
    EXPECT_EQ(b.extras, want);
    EXPECT_EQ(board(oneDay(R"({"kcal":2000,"saturatedFatG":12.04})")).extras,
              (std::vector<NutrientLine>{{qs("sat"), qs("Saturated fat"), qs("12 g")}}));
}

// Goal and unit are stored as texts, bare or in quotes, and both forms are read. A goal that is no
// number gives 2500 and is not marked as custom. The unit has to match in case, so OZ falls back
// to ml.
TEST(NutritionBoard, Water) {
    struct Case {
        std::optional<const char*> goal;
        std::optional<const char*> unit;
        WaterRead want;
    } cases[] = {
        {std::nullopt, std::nullopt, {1800, 2500, qs("ml"), false}},
        {"\"3000\"", "\"oz\"", {1800, 3000, qs("oz"), true}},
        {" 2750.5 ", "oz", {1800, 2750.5, qs("oz"), true}},
        {"\"lots\"", "\"OZ\"", {1800, 2500, qs("ml"), false}},
        {"\"\"", "\"\"", {1800, 2500, qs("ml"), false}},
    };
    for (const Case& c : cases) {
        PhoneLibrary lib = oneDay(R"({"kcal":2000,"waterMl":1800})");
        if (c.goal) lib[QStringLiteral("@settings/hydrationGoalMl")] = qs(*c.goal);
        if (c.unit) lib[QStringLiteral("@settings/hydrationUnit")] = qs(*c.unit);
        EXPECT_EQ(board(lib).water, c.want) << c.goal.value_or("none");
    }
    EXPECT_FALSE(board(oneDay(R"({"kcal":2000})")).water);
}

// A drink count above 0 wins over an event, and an event alone gives only Logged. The number is
// rounded for display but the plural looks at the value itself, hence "1 drinks" for 1.02.
TEST(NutritionBoard, AlcoholCaffeineAndHunger) {
    struct Case {
        const char* drinks;
        bool event;
        std::optional<QString> want;
    } cases[] = {
        {"2", false, qs("2 drinks")},    {"1.5", false, qs("1.5 drinks")}, {"1", false, qs("1 drink")},
        {"1.02", false, qs("1 drinks")}, {"0", true, qs("Logged")},        {"null", true, qs("Logged")},
        {"0", false, std::nullopt},      {"3", true, qs("3 drinks")},
    };
    for (const Case& c : cases) {
        const QString nutrition =
            QStringLiteral(R"({"kcal":2000,"alcoholDrinks":%1})").arg(QString::fromUtf8(c.drinks));
        // The byte array is a temporary that lives to the end of this statement, which is enough
        // because oneDay copies the text into a QString.
        PhoneLibrary lib = oneDay(nutrition.toUtf8().constData());
        if (c.event)
            lib[MealTemplates::eventsKey] =
                qs(R"([{"kind":"event","subtype":"alcohol","timestamp":"2026-03-05T12:00:00Z"}])");
        EXPECT_EQ(board(lib).alcohol, c.want) << c.drinks << ' ' << c.event;
    }

    // In UTC the clock shown is the one written in the event; the later of the two caffeine events
    // is reported.
    test::ZoneGuard zone("UTC");
    PhoneLibrary lib = oneDay(R"({"kcal":2000,"caffeineMg":190})");
    lib[MealTemplates::eventsKey] =
        qs(R"([{"kind":"event","subtype":"caffeine","timestamp":"2026-03-05T08:15:00Z"},
        {"kind":"event","subtype":"caffeine","timestamp":"2026-03-05T14:40:00Z"}])");
    lib[MealTemplates::hungerKey] = qs(R"({"records":[{"date":"2026-03-05","level":"full"}]})");
    const NutritionBoard b = board(lib);
    EXPECT_EQ(b.caffeineMg, 190);
    EXPECT_EQ(b.lastCaffeine, qs("14:40"));
    EXPECT_EQ(b.hunger, qs("Full"));
}

// The week is seven calendar days back from the described 4 March, not the last seven rows, so 28
// February and 3 March get columns although they have no row.
TEST(NutritionBoard, TheWeekEndingOnTheDescribedDay) {
    const NutritionBoard b = board(withDays(R"([
        {"date":"2026-02-26","nutrition":{"kcal":2500,"proteinG":100}},
        {"date":"2026-02-27","nutrition":{"kcal":1800}},
        {"date":"2026-03-01","nutrition":{"kcal":2000,"proteinG":130}},
        {"date":"2026-03-02","weight":80},
        {"date":"2026-03-04","nutrition":{"kcal":2200,"proteinG":150}}])"));
    QStringList dates;
    for (const WeekColumn& c : b.week)
        dates << c.date;
    EXPECT_EQ(dates, (QStringList{qs("2026-02-26"), qs("2026-02-27"), qs("2026-02-28"), qs("2026-03-01"),
                                  qs("2026-03-02"), qs("2026-03-03"), qs("2026-03-04")}));
    EXPECT_EQ(b.week[0], (WeekColumn{qs("2026-02-26"), 2500, 100}));
    EXPECT_EQ(b.week[1], (WeekColumn{qs("2026-02-27"), 1800, std::nullopt}));
    EXPECT_EQ(b.week[2], (WeekColumn{qs("2026-02-28")}));
    EXPECT_EQ(b.week[4], (WeekColumn{qs("2026-03-02")}));
    EXPECT_EQ(b.weekKcalLogged, 4);
    // Averages divide by the days that have the value, not by seven: 8500 / 4 = 2125 kcal, and 380
    // / 3 for protein, as 27 February has calories only.
    EXPECT_EQ(b.weekKcalAverage, (2500 + 1800 + 2000 + 2200) / 4.0);
    EXPECT_EQ(b.weekProteinLogged, 3);
    EXPECT_EQ(b.weekProteinAverage, (100 + 130 + 150) / 3.0);
}

// Both ends of the window are trimmed, and a window with only one end is no window. A number where
// a text belongs, like the notes below, reads as absent.
TEST(NutritionBoard, BaselineTexts) {
    struct Case {
        const char* baseline;
        std::optional<QString> window;
    } cases[] = {
        {R"({"ifWindowStart":"12:00","ifWindowEnd":" 20:00 "})", qs("12:00\u201320:00")},
        {R"({"ifWindowStart":"12:00"})", std::nullopt},
        {R"({"ifWindowStart":"12:00","ifWindowEnd":""})", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(board(oneDay(R"({"kcal":2000})", "", c.baseline)).eatingWindow, c.window) << c.baseline;
    const NutritionBoard b =
        board(oneDay(R"({"kcal":2000})", "", R"({"approach":" Mediterranean ","notes":4})"));
    EXPECT_EQ(b.approach, qs("Mediterranean"));
    EXPECT_EQ(b.notes, std::nullopt);
}

TEST(NutritionBoard, RepeatedMealsMostLoggedFirst) {
    QJsonArray index;
    // Count and day follow i % 5 and i % 3, so over 15 entries each pair turns up once and there
    // are no ties. Count 4 goes to m4, m9 and m14, logged on the 11th, 10th and 12th, which puts
    // m14 first. Of the 16 entries, m6 and the three with count 0 are cut.
    for (int i = 0; i < 15; ++i)
        index.append(
            QJsonObject{{QStringLiteral("key"), QStringLiteral("m%1").arg(i)},
                        {QStringLiteral("summary"), QStringLiteral("Meal %1").arg(i)},
                        {QStringLiteral("count"), i % 5},
                        {QStringLiteral("lastLoggedAt"), QStringLiteral("2026-03-%1").arg(10 + i % 3)}});
    index.append(QJsonObject{{QStringLiteral("key"), QStringLiteral("undated")},
                             {QStringLiteral("summary"), QStringLiteral("Undated")},
                             {QStringLiteral("count"), 4}});
    PhoneLibrary lib = oneDay(R"({"kcal":2000})");
    lib[MealTemplates::mealIndexKey] = QString::fromUtf8(QJsonDocument(index).toJson());
    const NutritionBoard b = board(lib, "2026-03-12");
    QStringList keys;
    for (const FoodTemplate& m : b.repeated)
        keys << m.id;
    // By count, then by the last day logged, newest first (no day last); twelve kept.
    EXPECT_EQ(keys, (QStringList{qs("m14"), qs("m4"), qs("m9"), qs("undated"), qs("m8"), qs("m13"), qs("m3"),
                                 qs("m2"), qs("m7"), qs("m12"), qs("m11"), qs("m1")}));
}
