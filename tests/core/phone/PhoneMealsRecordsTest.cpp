/*
 * Checks how the meal, night note and settings records are read from stored text. One test puts
 * the same awkward text under a list of keys, compares the snapshot from PhoneData::read with
 * golden results, then asks the separate readers for the same answer. Another pins how a setting's
 * text loses its quotes, and the last reads a large generated library and compares digests and
 * sizes. The tests share no state.
 */
#include "core/health/HealthTestSupport.h"
#include "phone/PhoneData.h"
#include "support/GoldenRecords.h"

#include <gtest/gtest.h>

#include "../../../bench/BenchLibrary.h"

namespace vitrel {
namespace {

using test::qs;

// Each level opens an object and an array, so depth 60 nests 120 containers and depth 400 nests
// 800 around the single 1. The closers mirror the openers, which keeps the text balanced at any
// depth.
QString phoneMealsRecordsNested(int depth) {
    QString s;
    for (int i = 0; i < depth; ++i)
        s += QStringLiteral("{\"a\":[");
    s += QStringLiteral("1");
    for (int i = 0; i < depth; ++i)
        s += QStringLiteral("]}");
    return s;
}

// One text given to every key the meal, note and settings records read.
TEST(PhoneMealsRecords, ReadAsTheTextPathOnHostileInput) {
    test::Golden golden;
    // Many rows hold duplicate members or numbers at the edge of the double range, where two
    // readers can easily disagree. A text need not suit the key it lands on: the favourites array
    // also reaches the settings, and the quoted birth date also reaches the meals.
    const QString texts[] = {
        qs(""),
        qs("not json"),
        qs("5"),
        qs("\"2500\""),
        qs(" \"oz\" "),
        qs("[]"),
        qs("{}"),
        qs(R"([{"id":"f","key":"k","summary":" Oats ","calories":512.5,"protein":true,"carbs":"80","fat":null,)"
           R"("count":2.5,"satFat":1e300,"fiber":-1,"sugar":0,"sodium":18446744073709551616,"lastLoggedAt":" x "}])"),
        qs(R"([{"summary":"a","summary":5,"id":"x","id":" ","key":3,"key":"k","count":1,"count":[]}])"),
        qs(R"([{"summary":"a"},null])"),
        qs(R"([{"summary":"a"},[]])"),
        qs(R"({"records":[{"date":"2026-03-05","level":" full ","exposure":{"eveningKcal":5,"lastMealToBedMin":"9",)"
           R"("flags":{"lateCaffeine":2,"alcohol":"yes"}},"response":{"deltas":{"deepSleepMin":-0,"hrvPct":false,)"
           R"("rhrBpm":1e300,"efficiencyPct":{}}}},{"date":""},{"date":7},{"level":"x"}]})"),
        qs(R"({"records":[{"date":"a","date":5},{"date":1,"date":"b","exposure":{"flags":{}},"exposure":[]}]})"),
        qs(R"({"records":[{"date":"a"}],"records":{"date":"b"}})"),
        qs(R"({"records":[{"date":"a"}],"records":[{"date":"b"}]})"),
        qs(R"({"records":[{"date":"a"},5]})"),
        qs(R"({"records":[{"date":"a","exposure":{"eveningKcal":1e400}}]})"),
        qs(R"({"records":[{"date":"a","exposure":{"eveningKcal":1e-400}}]})"),
        qs(R"({"records":[{"date":"a","exposure":{"eveningKcal":18446744073709551617}}]})"),
        qs(R"({"dailyKcal":2200,"proteinPct":"30","carbsPct":true,"fatPct":null,"approach":" \u00a0Keto\t",)"
           R"("notes":"","ifWindowStart":"12:00","ifWindowEnd":5,"netEnergyHidden":2,"netEnergyBandLow":-1e300,)"
           R"("netEnergyBandHigh":"1"})"),
        qs(R"({"dailyKcal":1,"dailyKcal":"1","netEnergyHidden":true,"netEnergyHidden":"true"})"),
        qs(R"({"2026-03-01":{"tags":["a","b"]},"2026-03-01":{"tags":["c"]},"2026-03-02":{"tags":[1]},)"
           R"("2026-03-03":5,"\u00e9":{"tags":["x"]},"e\u0301":{"tags":["y"]},"2026-03-04":{"tags":["z"]},"2026-03-04":[]})"),
        qs(R"({"d":{"tags":["a"],"tags":"b"},"e":{"tags":"a","tags":["b"]}})"),
        phoneMealsRecordsNested(60),
        phoneMealsRecordsNested(400),
        qs("\"1990-06-15\""),
        qs("\n\"MALE\" "),
        qs("\"181.5\"\n"),
        qs("\"\""),
        qs("\"\u0301\""),
        qs("1e999"),
    };
    const QString keys[] = {PhoneMeals::favoritesKey,
                            PhoneMeals::mealIndexKey,
                            PhoneMeals::reactionsKey,
                            PhoneMeals::hungerKey,
                            PhoneNightNotes::key,
                            PhoneSettings::nutritionBaselineKey,
                            PhoneSettings::hydrationGoalKey,
                            PhoneSettings::hydrationUnitKey,
                            PhoneSettings::birthDateKey,
                            PhoneSettings::genderKey,
                            PhoneSettings::heightKey};
    for (const QString& text : texts) {
        // The trace is cut to 200 characters because the deepest nested text has 3201: 400 times
        // six opening and two closing characters, plus the 1.
        SCOPED_TRACE(text.left(200).toStdString());
        PhoneLibrary library;
        for (const QString& key : keys)
            library[key] = text;
        const PhoneData records = PhoneData::read(library);
        EXPECT_TRUE(golden.check(QStringLiteral("records.meals"), records.meals));
        EXPECT_TRUE(golden.check(QStringLiteral("records.nightNotes"), records.nightNotes));
        EXPECT_TRUE(golden.check(QStringLiteral("records.settings"), records.settings));
        // Each reader on its own reads the same.
        EXPECT_EQ(PhoneMeals::read(library), records.meals);
        EXPECT_EQ(PhoneSettings::read(library), records.settings);
        // The night notes and the four meal parts below come from one text each, so they take the
        // text itself. PhoneMeals::read and PhoneSettings::read take the library because their
        // values are spread over several keys.
        EXPECT_EQ(PhoneNightNotes::read(text), records.nightNotes);
        EXPECT_EQ(PhoneMeals::readFavourites(text), records.meals.favourites);
        EXPECT_EQ(PhoneMeals::readMealIndex(text), records.meals.mealIndex);
        EXPECT_EQ(PhoneMeals::readReactions(text), records.meals.reactions);
        EXPECT_EQ(PhoneMeals::readHunger(text), records.meals.hunger);
    }
    // Missing keys give empty records.
    EXPECT_EQ(PhoneData::read({}).meals, PhoneMeals());
    EXPECT_EQ(PhoneData::read({}).settings, PhoneSettings());
    EXPECT_EQ(PhoneData::read({}).nightNotes, PhoneNightNotes());
}

// The table fixes these rules: outer white space goes, one pair of enclosing quotes is removed,
// and the rest is not unescaped. So doubled quotes around oz keep their inner pair, and a
// backslash before a quote stays. Text that is blank, or empty once unquoted, gives no value, and
// a lone opening quote is kept. A quote followed by a combining accent does not count as an
// enclosing quote, so that text comes back whole.
TEST(PhoneMealsRecords, SettingTextsKeepTheirRules) {
    struct Case {
        const char* text;
        std::optional<QString> plain;
    } cases[] = {
        {"", std::nullopt},           {" ", std::nullopt},          {"\"\"", std::nullopt},
        {"\"oz\"", qs("oz")},         {" \"oz\"\n", qs("oz")},      {"oz", qs("oz")},
        {"\"oz", qs("\"oz")},         {"\"\"oz\"\"", qs("\"oz\"")}, {"\"\u0301oz\"", qs("\"\u0301oz\"")},
        {"\"a\\\"b\"", qs("a\\\"b")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhoneSettings::plain(qs(c.text)), c.plain) << c.text;
    // An absent text counts as a blank one, so the result of a failed lookup can be passed
    // straight in.
    EXPECT_EQ(PhoneSettings::plain(std::nullopt), std::nullopt);
}

// The generator is asked for 3 * 365 + 1 = 1096, which is also the exact number of reactions
// expected below. Records of this size are compared by digest.
TEST(PhoneMealsRecords, SlowThreeGeneratedYearsHaveTheirRecords) {
    test::Golden golden;
    const PhoneLibrary library = bench::realisticLibrary(3 * 365 + 1);
    const PhoneData data = PhoneData::read(library);
    EXPECT_TRUE(golden.checkDigest(QStringLiteral("meals"), data.meals));
    EXPECT_TRUE(golden.checkDigest(QStringLiteral("nightNotes"), data.nightNotes));
    EXPECT_TRUE(golden.checkDigest(QStringLiteral("settings"), data.settings));
    // The sizes show that the digests cover well-filled records. Some are exact and tie the test
    // to the generator's output; hunger and tags have just a lower bound.
    EXPECT_EQ(data.meals.favourites.size(), 8u);
    EXPECT_EQ(data.meals.mealIndex.size(), 60u);
    EXPECT_EQ(data.meals.reactions.size(), size_t(3 * 365 + 1));
    EXPECT_GT(data.meals.hunger.size(), 300u);
    EXPECT_GT(data.nightNotes.tags.size(), 200u);
    EXPECT_TRUE(data.settings.nutritionBaseline);
    // at(0) throws on an empty list, which fails the test instead of reading past the end.
    EXPECT_EQ(data.supplements.items.at(0).compoundId, qs("magnesium-glycinate"));
}

} // namespace
} // namespace vitrel
