/*
 * Turns single summary rows into NutritionDay values and checks them, along with the helpers that
 * read loose settings and print grams. The edge cases compare whole days, so a field filled by
 * mistake shows up as well as one that is lost. A number written as text is left out without
 * spoiling the rest of the row, whereas an unusable date rejects the row.
 */
#include "health/NutritionDay.h"
#include "common/Numbers.h"

#include "HealthTestSupport.h"

#include <gtest/gtest.h>

using namespace vitrel;
using test::jo;
using test::jv;
using test::qs;

// No two numbers in the row are equal, so a member read into the wrong field cannot pass.
TEST(NutritionDay, ReadsTheRowLoosely) {
    const auto d = NutritionDay::from(jo(R"({"date":"2026-03-05","weight":81.2,"basalEnergy":1720,
        "activeEnergy":540,"nutrition":{"kcal":2150,"proteinG":132.5,"carbsG":240,"fatG":70,"fiberG":28,
        "sugarG":55,"sodiumMg":2300,"cholesterolMg":210,"caffeineMg":190,"calciumMg":900,"ironMg":14,
        "vitaminCMg":85,"satFatG":22,"alcoholDrinks":1,"waterMl":2100}})"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->date, qs("2026-03-05"));
    EXPECT_EQ(d->weight, 81.2);
    EXPECT_EQ(d->basal, 1720);
    EXPECT_EQ(d->active, 540);
    EXPECT_EQ(d->kcal, 2150);
    EXPECT_EQ(d->protein, 132.5);
    EXPECT_EQ(d->carbs, 240);
    EXPECT_EQ(d->fat, 70);
    EXPECT_EQ(d->fiber, 28);
    EXPECT_EQ(d->sugar, 55);
    EXPECT_EQ(d->sodium, 2300);
    EXPECT_EQ(d->cholesterol, 210);
    EXPECT_EQ(d->caffeine, 190);
    EXPECT_EQ(d->calcium, 900);
    EXPECT_EQ(d->iron, 14);
    EXPECT_EQ(d->vitaminC, 85);
    EXPECT_EQ(d->saturatedFat, 22);
    EXPECT_EQ(d->alcoholDrinks, 1);
    EXPECT_EQ(d->water, 2100);
}

// Weight and resting energy have to be above 0, while active energy is kept as it is, 0 and -20
// included. Booleans count as numbers, true as 1 kcal and false as 0 water. Of the two saturated
// fat members the longer name wins unless its value is null.
TEST(NutritionDay, EdgeCases) {
    struct Case {
        const char* row;
        NutritionDay want;
    } cases[] = {
        // Without a nutrition object only the date, weight and energy are read.
        {R"({"date":"2026-03-05","weight":80,"activeEnergy":0,"nutrition":[1]})",
         {.date = qs("2026-03-05"), .weight = 80, .active = 0}},
        // No calories: no protein either, the rest as read.
        {R"({"date":"d","nutrition":{"kcal":0,"proteinG":40,"carbsG":120}})",
         {.date = qs("d"), .carbs = 120}},
        {R"({"date":"d","nutrition":{"kcal":1800,"proteinG":"40"}})", {.date = qs("d"), .kcal = 1800}},
        {R"({"date":"d","nutrition":{"saturatedFatG":12,"satFatG":30}})",
         {.date = qs("d"), .saturatedFat = 12}},
        {R"({"date":"d","nutrition":{"saturatedFatG":null,"satFatG":30}})",
         {.date = qs("d"), .saturatedFat = 30}},
        {R"({"date":"d","weight":0,"basalEnergy":-5,"activeEnergy":-20})", {.date = qs("d"), .active = -20}},
        {R"({"date":"d","nutrition":{"kcal":true,"waterMl":false}})",
         {.date = qs("d"), .kcal = 1, .water = 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NutritionDay::from(jo(c.row)), c.want) << c.row;
    // The date has to be a text that is not empty; a number that looks like a date does not count.
    for (const char* row : {R"({"date":"","weight":80})", R"({"date":20260305})", R"({"weight":80})"})
        EXPECT_FALSE(NutritionDay::from(jo(row))) << row;
}

// Trimming takes the no-break space too, and a blank text is absent. A flag is on for true and for
// numbers other than 0, but not for the text "true".
TEST(NutritionDay, LooseReaders) {
    EXPECT_EQ(NutritionJSON::text(jv("\" Oats \\n\"")), qs("Oats"));
    EXPECT_EQ(NutritionJSON::text(jv("\"\\u00a0\\n\"")), std::nullopt);
    EXPECT_EQ(NutritionJSON::text(jv("5")), std::nullopt);

    struct FlagCase {
        const char* value;
        bool want;
    } flags[] = {{"true", true}, {"false", false},    {"1", true},     {"0", false},
                 {"-0.5", true}, {"\"true\"", false}, {"null", false}, {"{}", false}};
    for (const FlagCase& c : flags)
        EXPECT_EQ(NutritionJSON::flag(jv(c.value)), c.want) << c.value;

    // The setting is trimmed first and then loses one pair of quotes. A lone quote stays, since it
    // has no partner.
    struct PlainCase {
        std::optional<QString> setting;
        std::optional<QString> want;
    } plains[] = {
        {qs("\"oz\""), qs("oz")},
        {qs("\"\""), std::nullopt},
        {qs("  ml \n"), qs("ml")},
        {qs("\" ml \""), qs(" ml ")}, // quotes go, nothing is trimmed again
        {qs("\""), qs("\"")},
        {qs("2500"), qs("2500")},
        {qs("\"\\u00e9\""), qs("\\u00e9")},     // no unescaping
        {qs("\"\u0301x\""), qs("\"\u0301x\"")}, // the mark belongs to the opening quote
        {qs("   "), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const PlainCase& c : plains)
        EXPECT_EQ(NutritionJSON::plain(c.setting), c.want) << c.setting.value_or(qs("(none)")).toStdString();
}

// Below ten grams one decimal is kept, from ten up the value is whole. Ties differ between the
// two: 12.5 goes up to 13, while 0.25 goes to the even digit, 0.2.
TEST(NutritionDay, MealGrams) {
    struct Case {
        double grams;
        const char* want;
    } cases[] = {{9.5, "9.5 g"}, {10.4, "10 g"}, {3, "3 g"}, {12.5, "13 g"}, {0.25, "0.2 g"}, {0, "0 g"}};
    for (const Case& c : cases)
        EXPECT_EQ(mealGrams(c.grams), qs(c.want)) << c.grams;
    // Beyond 64 bits the whole digits are written out rather than dropped.
    EXPECT_EQ(mealGrams(1e300), fixed(1e300, 0) + qs(" g"));
}
