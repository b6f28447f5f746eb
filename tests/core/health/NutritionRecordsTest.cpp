/*
 * Holds the different ways of building a nutrition board to one result, over fixture, generated
 * and deliberately odd phone libraries. expectTheTextPathsBoard builds a board from the parsed
 * PhoneData and the day rows, checks it against the golden answer, and then demands the same board
 * from the other overloads, down to the one that takes the raw library. The first three tests
 * differ in the libraries they pass in; the last one checks the template and evening readers on
 * their own.
 */
#include "Fortnight.h"
#include "HealthTestSupport.h"

#include "../../../bench/BenchLibrary.h"
#include "common/LocalZone.h"
#include "health/HealthRows.h"
#include "health/MealTemplates.h"
#include "health/NutritionBoard.h"
#include "health/PersonProfile.h"
#include "phone/PhoneData.h"
#include "support/Golden.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace vitrel {
namespace {

using test::qs;

// A fixed instant, so that nothing the profile derives from the current time changes with the day
// the tests run. Its date is the one the generated libraries are read with.
const QDateTime kNow(QDate(2026, 12, 14), QTime(8, 0), QTimeZone::utc());

// Every entry point of the board gives the text path's board for the library.
void expectTheTextPathsBoard(test::Golden& golden, const PhoneLibrary& library, const QString& today,
                             const char* name, bool digest = false) {
    // Constructed inside the helper, and so after a ZoneGuard of the caller is in place. The
    // overloads that take no zone have to agree with it.
    const LocalZone zone;
    // Rows read straight from the library. The snapshot's own dayRows are the second source, and
    // boards from both have to match.
    const auto rows = HealthRows::daily(library);
    const auto data = PhoneData::make(library);
    // The reference for the comparisons below. If only the golden check fails, the overloads have
    // moved together; if one of the comparisons fails, that overload has parted from the others.
    const NutritionBoard want = NutritionBoard::make(*data, rows, today, zone);
    // The digest flag changes only the form of the golden check; the comparisons between overloads
    // use the whole boards in either case.
    EXPECT_TRUE(digest ? golden.checkDigest(QStringLiteral("board"), want)
                       : golden.check(QStringLiteral("board"), want))
        << name;
    EXPECT_EQ(NutritionBoard::make(*data, data->dayRows(), today, zone), want) << name;
    // The second rebuild of the snapshot reads what the first derived.
    EXPECT_EQ(NutritionBoard::make(*data, data->dayRows(), today, zone), want) << name;
    // The first call once more, now after dayRows has been used, so deriving the rows must not
    // change what the snapshot gives.
    EXPECT_EQ(NutritionBoard::make(*data, rows, today, zone), want) << name;
    EXPECT_EQ(NutritionBoard::make(*data, data->dayRows(), today), want) << name;
    // A snapshot read afresh for this call, so nothing derived by the calls above can help it.
    EXPECT_EQ(NutritionBoard::make(PhoneData::read(library), rows, today, zone), want) << name;
    EXPECT_EQ(NutritionBoard::make(library, today), want) << name;
    // The profile needs only the settings and the fixed instant. The line after it holds the
    // library overload to the same profile.
    EXPECT_TRUE(golden.check(QStringLiteral("profile"), PersonProfile::from(data->settings, kNow))) << name;
    EXPECT_EQ(PersonProfile::from(library, kNow), PersonProfile::from(data->settings, kNow)) << name;
}

TEST(NutritionRecords, FixturesAndAGeneratedQuarterGiveTheTextPathsBoard) {
    test::Golden golden;
    // The zones lie ahead of, behind and at UTC, so an instant near midnight can land on different
    // days. On 29 March 2026 Warsaw moves to summer time, while New York has done so on the 8th.
    for (const char* zoneName : {"Europe/Warsaw", "America/New_York", "UTC"}) {
        test::ZoneGuard zone(zoneName);
        expectTheTextPathsBoard(golden, test::fortnightLibrary(), qs("2026-03-29"), "fortnight");
        expectTheTextPathsBoard(golden, test::fortnightBoardLibrary(), qs("2026-03-29"), "fortnight board");
        expectTheTextPathsBoard(golden, test::fortnightBoardLibrary(), qs("2026-03-28"),
                                "fortnight board, a day late");
    }
    const PhoneLibrary quarter = bench::realisticLibrary(90);
    expectTheTextPathsBoard(golden, quarter, qs("2026-12-14"), "90 days");
    const auto data = PhoneData::make(quarter);
    const NutritionBoard board = NutritionBoard::make(*data, data->dayRows(), qs("2026-12-14"), LocalZone());
    // Equal boards would prove little if their parts were empty, so this makes sure that the
    // generated quarter fills the optional ones.
    EXPECT_TRUE(board.goalKcal && board.eatingWindow && board.notes && board.water && board.net);
    EXPECT_FALSE(board.favourites.empty());
    EXPECT_FALSE(board.evenings.empty());
}

TEST(NutritionRecords, SlowThreeGeneratedYearsGiveTheirBoard) {
    test::Golden golden;
    // Three years of 365 days and one more, 1096 days in all.
    const PhoneLibrary years = bench::realisticLibrary(3 * 365 + 1);
    expectTheTextPathsBoard(golden, years, qs("2026-12-14"), "three years", true);
    // The generated library fills every part the records feed.
    const auto data = PhoneData::make(years);
    const NutritionBoard board = NutritionBoard::make(*data, data->dayRows(), qs("2026-12-14"), LocalZone());
    EXPECT_EQ(board.favourites.size(), 8u);
    // Repeated meals are cut to twelve and evenings to fourteen, so full lists here mean that the
    // library has at least enough records to reach both limits.
    EXPECT_EQ(board.repeated.size(), 12u);
    EXPECT_EQ(board.evenings.size(), 14u);
    EXPECT_TRUE(board.goalKcal && board.eatingWindow && board.notes && board.water && board.net);
    EXPECT_TRUE(board.water->goalIsCustom);
    // Hunger is checked on the parsed records because a board carries at most the one word of its
    // day.
    EXPECT_FALSE(data->meals.hunger.empty());
}

// A library of one logged day with the given texts of the keys the records read.
PhoneLibrary dayWith(std::initializer_list<std::pair<const char*, const char*>> keys) {
    // 5 March is complete: 2350 eaten less 1500 and 400 burned leaves a net of 450, and a weight
    // of 80 gives a protein target of 128. A case that sets one odd key is thus read with the
    // other parts of the day filled. The day before has calories only.
    PhoneLibrary lib{
        {HealthRows::summariesKey,
         qs(R"([{"date":"2026-03-04","nutrition":{"kcal":1200}},)"
            R"({"date":"2026-03-05","activeEnergy":400,"basalEnergy":1500,"weight":80,)"
            R"("nutrition":{"kcal":2350,"proteinG":120,"carbsG":200,"fatG":80,"waterMl":1800}}])")}};
    // A text given for a key that is already there replaces it, the day summaries included.
    for (const auto& [key, text] : keys)
        lib[QString::fromUtf8(key)] = QString::fromUtf8(text);
    return lib;
}

// The expected boards are in the golden data, so the name of a case has to say what its text
// shows. Where a member is written twice the last one counts, even if it is the one that does not
// read: a dailyKcal of 2000 followed by the text "2500" leaves no goal, since a goal has to be a
// number. Likewise one null in a list of meals empties the whole list.
TEST(NutritionRecords, OddTextsGiveTheTextPathsBoard) {
    test::Golden golden;
    struct Case {
        const char* name;
        PhoneLibrary library;
    } cases[] = {
        {"nothing else", dayWith({})},
        {"meals of wrong types",
         dayWith(
             {{"@nutrition/favorites",
               R"([{"id":5,"summary":" Oats ","calories":"300","protein":true,"carbs":null,"fat":1e300,)"
               R"("fiber":-2,"sodium":1e25,"lastLoggedAt":" 2026-03-05T23:30:00+01:00 "},)"
               R"({"id":" ","summary":"\u00a0Soup\u00a0","lastLoggedAt":"yesterday at noon"},{"summary":7}])"},
              {"@nutrition/mealIndex",
               R"([{"key":"a","summary":"A","count":2.5,"lastLoggedAt":"2026-03-01"},)"
               R"({"key":"b","summary":"B","count":"9"},{"summary":"C","count":true,"lastLoggedAt":"2026-03-02T10:00:00Z"},)"
               R"({"summary":"D","count":2.5,"lastLoggedAt":"2026-03-03"},{"summary":"E","count":-1e20}])"}})},
        {"a list with one wrong element reads as empty",
         dayWith({{"@nutrition/favorites", R"([{"summary":"Oats"},null])"},
                  {"@nutrition/mealIndex", R"([{"summary":"Oats"},"x"])"},
                  {"@nutrition/reactions_v1",
                   R"({"records":[{"date":"2026-03-05","exposure":{"eveningKcal":5}},1]})"},
                  {"@nutrition/hunger_v1", R"({"records":[{"date":"2026-03-05","level":"full"},[]]})"}})},
        {"objects where arrays go and the reverse",
         dayWith({{"@nutrition/favorites", R"({"summary":"Oats"})"},
                  {"@nutrition/reactions_v1", R"([{"date":"2026-03-05"}])"},
                  {"@nutrition/hunger_v1", R"({"records":{"date":"2026-03-05"}})"},
                  {"@settings/nutritionBaseline", R"([{"dailyKcal":2000}])"}})},
        {"duplicate members: the last counts",
         dayWith(
             {{"@nutrition/favorites",
               R"([{"summary":"A","summary":3,"id":"x","id":"y","calories":1,"calories":"2"}])"},
              {"@nutrition/reactions_v1",
               R"({"records":[],"records":[{"date":"2026-03-05","date":"2026-03-04","exposure":{"eveningKcal":700},)"
               R"("exposure":{"flags":{"alcohol":1},"flags":5},"response":{"deltas":{"hrvPct":3}},"response":{"deltas":7}},)"
               R"({"date":"2026-03-03","exposure":{"flags":{"lateCaffeine":0.5,"lateCaffeine":false,"alcohol":"1"}}}]})"},
              {"@nutrition/hunger_v1",
               R"({"records":[{"date":"2026-03-05","level":"full","level":2},{"date":"2026-03-05","level":"fine"}]})"},
              {"@settings/nutritionBaseline",
               R"({"dailyKcal":2000,"dailyKcal":"2500","proteinPct":30,"proteinPct":35,"approach":"A","approach":" "})"}})},
        {"reactions read newest first, fourteen at most",
         dayWith(
             {{"@nutrition/reactions_v1",
               R"({"records":[{"date":"2026-03-01","exposure":{"eveningKcal":1}},{"date":"2026-03-09"},)"
               R"({"date":"","exposure":{"eveningKcal":9}},{"date":5,"exposure":{"eveningKcal":9}},)"
               R"({"date":"2026-03-02","exposure":{"lastMealToBedMin":true}},{"date":"2026-03-02","response":{"deltas":{"rhrBpm":-1}}},)"
               R"({"date":"2026-03-03","exposure":{"eveningKcal":-5,"flags":{"alcohol":true}}},)"
               R"({"date":"2026-03-04","exposure":{"eveningKcal":0},"response":{"deltas":{"deepSleepMin":0}}},)"
               R"({"date":"2026-03-05","exposure":{"eveningKcal":1},"response":{"deltas":{"efficiencyPct":"2"}}},)"
               R"({"date":"2026-03-06","exposure":{"eveningKcal":1}},{"date":"2026-03-07","exposure":{"eveningKcal":1}},)"
               R"({"date":"2026-03-08","exposure":{"eveningKcal":1}},{"date":"2026-03-10","exposure":{"eveningKcal":1}},)"
               R"({"date":"2026-03-11","exposure":{"eveningKcal":1}},{"date":"2026-03-12","exposure":{"eveningKcal":1}},)"
               R"({"date":"2026-03-13","exposure":{"eveningKcal":1}},{"date":"2026-03-14","exposure":{"eveningKcal":1}},)"
               R"({"date":"2026-3-15","exposure":{"eveningKcal":1}},{"date":"\u00e9","exposure":{"eveningKcal":1}}]})"}})},
        {"hunger words",
         dayWith(
             {{"@nutrition/hunger_v1",
               R"({"records":[{"date":"2026-03-04","level":"full"},{"date":" 2026-03-05","level":"full"},)"
               R"({"date":"2026-03-05","level":" \u00dfatt \n"}]})"}})},
        {"hunger without a word",
         dayWith({{"@nutrition/hunger_v1", R"({"records":[{"date":"2026-03-05","level":" "}]})"}})},
        {"baseline texts and numbers",
         dayWith({{"@settings/nutritionBaseline",
                   R"({"dailyKcal":true,"proteinPct":"30","carbsPct":40.5,"fatPct":-3,"approach":"\tKeto\n",)"
                   R"("notes":7,"ifWindowStart":" 12:00","ifWindowEnd":"20:00 ","netEnergyBandLow":-400,)"
                   R"("netEnergyBandHigh":true,"netEnergyHidden":0})"}})},
        {"baseline hides net energy with a number",
         dayWith({{"@settings/nutritionBaseline", R"({"dailyKcal":2400,"netEnergyHidden":0.5})"}})},
        {"baseline with a huge number is unreadable",
         dayWith({{"@settings/nutritionBaseline", R"({"dailyKcal":2400,"fatPct":1e400})"}})},
        {"baseline nested deep",
         dayWith({{"@settings/nutritionBaseline",
                   R"({"dailyKcal":{"a":[[[[[[[[[[{"b":1}]]]]]]]]]]},"proteinPct":20})"}})},
        {"water settings quoted",
         dayWith({{"@settings/hydrationGoalMl", R"( "3000" )"}, {"@settings/hydrationUnit", R"("oz")"}})},
        {"water settings as plain texts",
         dayWith({{"@settings/hydrationGoalMl", "2.5e3"}, {"@settings/hydrationUnit", " oz\n"}})},
        {"water settings that do not read", dayWith({{"@settings/hydrationGoalMl", R"({"value":3000})"},
                                                     {"@settings/hydrationUnit", R"("OZ")"}})},
        {"water goal with one quote",
         dayWith({{"@settings/hydrationGoalMl", "\"3000"}, {"@settings/hydrationUnit", "\"\""}})},
        {"water goal not finite",
         dayWith({{"@settings/hydrationGoalMl", "1e999"}, {"@settings/hydrationUnit", "ml"}})},
        {"profile settings", dayWith({{"@settings/birthDate", "\"1990-06-15\"\n"},
                                      {"@settings/gender", " \"MALE\" "},
                                      {"@settings/userHeightCm", "\"181.5\""}})},
        {"profile settings that do not read", dayWith({{"@settings/birthDate", R"({"value":"1990-06-15"})"},
                                                       {"@settings/gender", "\"other\""},
                                                       {"@settings/userHeightCm", "\"tall\""}})},
        {"profile settings, odd", dayWith({{"@settings/birthDate", "1990-6-5T00:00"},
                                           {"@settings/gender", "Female"},
                                           {"@settings/userHeightCm", "\t180"}})},
    };
    for (const Case& c : cases) {
        // Read once with the described day as today and once with the day after. The latest logged
        // day is 5 March both times, so the second run covers a header that is not today and a net
        // energy that is no longer so far.
        expectTheTextPathsBoard(golden, c.library, qs("2026-03-05"), c.name);
        expectTheTextPathsBoard(golden, c.library, qs("2026-03-06"), c.name);
    }
}

TEST(NutritionRecords, TemplateReadersOfParsedJsonGiveTheTextPaths) {
    test::Golden golden;
    // The numbers sit at the limits of rounding: 1e300 is far beyond 64 bits, a count of 9.2e18
    // still fits just below 2^63, about 9.22e18, and there are halves of either sign. The other
    // texts bring letters outside ASCII, a date that is no date, and an empty array.
    const char* arrays[] = {
        R"([{"id":"f1","summary":" Porridge ","calories":512.5,"protein":18.4,"fiber":9,"satFat":4.5,"sugar":2.25,)"
        R"("sodium":819.5,"lastLoggedAt":"2026-03-04T23:30:00Z","count":7,"key":"k"},{"summary":"Toast","calories":"250"}])",
        R"([{"summary":"A","calories":1e300,"protein":-0.5,"carbs":0.5,"fat":-1.5,"count":9.2e18}])",
        R"([{"summary":"\ud83c\udf5c Ramen","lastLoggedAt":"\u00e9t\u00e9 2026"}])",
        R"([])",
    };
    const LocalZone zone;
    for (const char* text : arrays) {
        const QJsonArray objects = MealTemplates::objectArray(test::jv(text));
        // Each array is read both as favourites and as a meal index, since the flag changes the
        // fallback ids and whether a count is given.
        for (const bool counted : {false, true}) {
            EXPECT_TRUE(golden.check(QStringLiteral("templates"), MealTemplates::templates(objects, counted, zone)))
                << text;
        }
        // The extra line is made from one object at a time, so the empty array is covered by the
        // templates check alone.
        for (const QJsonValue& v : objects) {
            EXPECT_TRUE(golden.check(QStringLiteral("extra line"), MealTemplates::extraLine(v.toObject()))) << text;
        }
    }
    // One record with values, one with nothing but a date, and one text whose top level is an
    // array where an object with records belongs.
    const char* reactions[] = {
        R"({"records":[{"date":"2026-03-02","exposure":{"eveningKcal":640,"lastMealToBedMin":150,)"
        R"("flags":{"lateCaffeine":1}},"response":{"deltas":{"deepSleepMin":-12,"hrvPct":"3"}}}]})",
        R"({"records":[{"date":"2026-03-02"}]})",
        R"([{"records":[]}])",
    };
    for (const char* text : reactions) {
        EXPECT_TRUE(golden.check(QStringLiteral("evening rows"), MealTemplates::eveningRowsOf(test::jv(text)))) << text;
        // Leaving the parsing to eveningRows has to give the same rows as parsing the text
        // beforehand.
        EXPECT_EQ(MealTemplates::eveningRows(qs(text)), MealTemplates::eveningRowsOf(test::jv(text))) << text;
    }
    // A default QJsonValue is null, so it holds no records and gives no rows.
    EXPECT_TRUE(MealTemplates::eveningRowsOf(QJsonValue()).empty());
}

} // namespace
} // namespace vitrel
