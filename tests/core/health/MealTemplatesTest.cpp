/*
 * Checks the readers that turn stored phone JSON into meal templates, evening rows, hunger words
 * and the caffeine and alcohol of a day. The template tests parse a text, pass it through
 * objectArray and hand the array to templates, whose flag chooses between favourites and the
 * counted meal index. The hunger and event tests start from a small PhoneLibrary, since those
 * readers look up their own key. Tests that turn instants into local days or clocks pin the time
 * zone first.
 */
#include "health/MealTemplates.h"
#include "support/TestSupport.h"

#include "HealthTestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>

using namespace vitrel;
using test::jo;
using test::jv;
using test::qs;

namespace {

using test::ids;

QJsonArray objects(const char* text) {
    return MealTemplates::objectArray(jv(text));
}

QStringList mealDates(const std::vector<EveningRow>& rows) {
    QStringList out;
    for (const EveningRow& r : rows)
        out << r.date;
    return out;
}

} // namespace

// Halves round up, 512.5 to 513 and 11.5 to 12, while 18.4 falls to 18. A number written as text,
// like the "250" of Toast, reads as 0, and createdAt does not stand in for a missing lastLoggedAt.
// An entry with a blank summary is skipped.
TEST(MealTemplates, Favourites) {
    const auto meals = MealTemplates::templates(objects(R"([
        {"id":"f1","summary":" Porridge with berries ","calories":512.5,"protein":18.4,"carbs":80,"fat":11.5,
         "fiber":9,"lastLoggedAt":"2026-03-04T07:10:00Z","count":7},
        {"id":"f2","summary":"  ","calories":300},
        {"summary":"Toast","calories":"250","protein":null,"createdAt":"2026-03-01T10:00:00Z"}
    ])"),
                                                false);
    ASSERT_EQ(meals.size(), 2u);
    const FoodTemplate& porridge = meals[0];
    EXPECT_EQ(porridge.id, qs("f1"));
    EXPECT_EQ(porridge.name, qs("Porridge with berries"));
    EXPECT_EQ(porridge.kcal, 513);
    EXPECT_EQ(porridge.protein, 18);
    EXPECT_EQ(porridge.carbs, 80);
    EXPECT_EQ(porridge.fat, 12);
    EXPECT_EQ(porridge.count, std::nullopt); // favourites have no count
    EXPECT_EQ(porridge.extras, qs("Fiber 9 g"));
    // Position 2 in the array, the skipped favourite counted.
    const FoodTemplate toast{qs("fav-2"), qs("Toast"), 0, 0, 0, 0, std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(meals[1], toast);
}

// A missing or blank key is replaced by "meal-" and the zero-based position. A count that is no
// number becomes 0 here instead of staying absent.
TEST(MealTemplates, MealIndexEntries) {
    // Early in March Warsaw is one hour ahead of UTC, so 23:30 on the 4th is 00:30 on the 5th.
    test::ZoneGuard zone("Europe/Warsaw");
    const auto meals = MealTemplates::templates(objects(R"([
        {"key":"oats","summary":"Oats","calories":350,"count":12.5,"lastLoggedAt":"2026-03-04T23:30:00Z"},
        {"summary":"Soup","count":"3","lastLoggedAt":"2025-03-04 lunch"},
        {"key":"  ","summary":"Rice","lastLoggedAt":7}
    ])"),
                                                true);
    ASSERT_EQ(meals.size(), 3u);
    EXPECT_EQ(ids(meals), (QStringList{qs("oats"), qs("meal-1"), qs("meal-2")}));
    EXPECT_EQ(meals[0].count, 13);
    EXPECT_EQ(meals[0].lastDate, qs("2026-03-05")); // the local day of the instant
    EXPECT_EQ(meals[1].count, 0);
    EXPECT_EQ(meals[1].lastDate, qs("2025-03-04"));
    EXPECT_EQ(meals[2].lastDate, std::nullopt);
}

TEST(MealTemplates, ExtraLine) {
    struct Case {
        const char* meal;
        std::optional<QString> want;
    } cases[] = {
        {R"({"satFat":4.5,"fiber":12.3,"sugar":0,"sodium":819.5})",
         qs("Sat 4.5 g \u00B7 Fiber 12 g \u00B7 Sodium 820 mg")},
        {R"({"sugar":2.25,"satFat":-1})", qs("Sugar 2.2 g")},
        {R"({"satFat":"4","fiber":null})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MealTemplates::extraLine(jo(c.meal)), c.want) << c.meal;
}

TEST(MealTemplates, ArraysOfObjectsAreReadWholeOrNotAtAll) {
    EXPECT_TRUE(objects(R"([{"summary":"a"},null])").isEmpty());
    EXPECT_TRUE(objects(R"({"summary":"a"})").isEmpty());
    // An object without members is still an object, so both elements survive; dropping entries
    // without a name is left to templates.
    EXPECT_EQ(objects(R"([{"summary":"a"},{}])").size(), 2);
}

// A record is dropped when its date is empty or when it tells nothing, as on 1 March with 0 kcal
// and no deltas. On the 2nd the alcohol flag alone is enough to keep it.
TEST(MealTemplates, EveningRows) {
    const auto rows = MealTemplates::eveningRows(qs(R"({"records":[
        {"date":"2026-03-01","exposure":{"eveningKcal":0},"response":{}},
        {"date":"2026-03-02","exposure":{"eveningKcal":0,"flags":{"alcohol":true}}},
        {"date":"2026-03-03","exposure":{"eveningKcal":640,"lastMealToBedMin":150,
         "flags":{"lateCaffeine":1,"alcohol":false}},
         "response":{"deltas":{"deepSleepMin":-12,"hrvPct":-8.5,"rhrBpm":2,"efficiencyPct":"3"}}},
        {"date":"","exposure":{"eveningKcal":500}},
        {"date":"2026-03-04","exposure":{"eveningKcal":-50},"response":{"deltas":{"hrvPct":4}}}
    ]})"));
    ASSERT_EQ(mealDates(rows), (QStringList{qs("2026-03-04"), qs("2026-03-03"), qs("2026-03-02")}));
    EXPECT_EQ(rows[0].kcal, -50); // taken as read
    EXPECT_EQ(rows[0].hrvPct, 4);
    // The 150 minutes to bed become 2.5 hours, the flag 1 counts as true, and the efficiency
    // written as the text "3" is absent.
    const EveningRow want{qs("2026-03-03"), 640, 2.5, true, false, -12, -8.5, 2, std::nullopt};
    EXPECT_EQ(rows[1], want);
    EXPECT_EQ(rows[2], (EveningRow{qs("2026-03-02"), 0, std::nullopt, false, true}));
}

TEST(MealTemplates, EveningRowsKeepTheLatestFourteen) {
    QJsonArray records;
    // Twenty evenings in scrambled order, two of them on one date.
    for (int i = 0; i < 20; ++i) {
        // Seven and 20 share no factor, so each day from 1 to 20 comes up exactly once. Day 20
        // needs the remainder 19, which is i = 17, hence the 117 kcal expected below.
        const int day = (i * 7) % 20 + 1;
        records.append(
            QJsonObject{{QStringLiteral("date"), QStringLiteral("2026-03-%1").arg(day, 2, 10, QChar(u'0'))},
                        {QStringLiteral("exposure"), QJsonObject{{QStringLiteral("eveningKcal"), 100 + i}}}});
    }
    records.append(
        QJsonObject{{QStringLiteral("date"), QStringLiteral("2026-03-20")},
                    {QStringLiteral("exposure"), QJsonObject{{QStringLiteral("eveningKcal"), 999}}}});
    const auto rows =
        MealTemplates::eveningRowsOf(QJsonValue(QJsonObject{{QStringLiteral("records"), records}}));
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(rows.front().date, qs("2026-03-20"));
    EXPECT_EQ(rows.front().kcal, 117); // equal dates keep their order
    EXPECT_EQ(rows[1].kcal, 999);
    // The fourteen rows are the two of the 20th and one each from the 19th down to the 8th.
    EXPECT_EQ(rows.back().date, qs("2026-03-08"));
    EXPECT_TRUE(MealTemplates::eveningRows(qs("not json")).empty());
    EXPECT_TRUE(MealTemplates::eveningRows(std::nullopt).empty());
    EXPECT_TRUE(MealTemplates::eveningRows(qs(R"({"records":[{"date":"2026-03-01"},5]})")).empty());
}

// The first record of a date decides: 1 March gives Hungry, not Full, and on the 3rd a first
// record without a level gives no word although a later one has it. Upper-casing the first letter
// can lengthen the word, as ß becomes SS.
TEST(MealTemplates, HungerWord) {
    const PhoneLibrary library{{MealTemplates::hungerKey, qs(R"({"records":[
        {"date":"2026-03-01","level":"HUNGRY"},{"date":"2026-03-01","level":"full"},
        {"date":"2026-03-02","level":" peckish "},{"date":"2026-03-03"},{"date":"2026-03-03","level":"fine"},
        {"date":"2026-03-04","level":"Ravenous"},{"date":"2026-03-05","level":"ßatt"}
    ]})")}};
    struct Case {
        const char* on;
        std::optional<QString> want;
    } cases[] = {
        {"2026-03-01", qs("Hungry")},   {"2026-03-02", qs("Peckish")}, {"2026-03-03", std::nullopt},
        {"2026-03-04", qs("Ravenous")}, {"2026-03-05", qs("SSatt")},   {"2026-03-06", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MealTemplates::hungerWord(qs(c.on), library), c.want) << c.on;
    EXPECT_EQ(MealTemplates::hungerWord(qs("2026-03-01"), PhoneLibrary{}), std::nullopt);
}

// Only entries of kind event count, and the latest clock of the local day wins wherever it stands
// in the array: 13:40 UTC gives 14:40 although a 9:00 entry follows it.
TEST(MealTemplates, CaffeineClockAndAlcoholOfTheDay) {
    test::ZoneGuard zone("Europe/Warsaw");
    const PhoneLibrary library{{MealTemplates::eventsKey, qs(R"([
        {"kind":"event","subtype":"caffeine","timestamp":"2026-03-05T07:15:00Z"},
        {"kind":"event","subtype":"caffeine","timestamp":"2026-03-05T13:40:00Z"},
        {"kind":"event","subtype":"caffeine","timestamp":"2026-03-05T09:00:00.500+01:00"},
        {"kind":"workout","subtype":"caffeine","timestamp":"2026-03-05T20:00:00Z"},
        {"kind":"event","subtype":"caffeine","timestamp":"2026-03-05T23:30:00Z"},
        {"kind":"event","subtype":"caffeine","timestamp":"2025-03-05T18:00:00Z"},
        {"kind":"event","subtype":"alcohol","timestamp":"2026-03-04T20:00:00Z"},
        {"kind":"event","subtype":"alcohol","timestamp":"2026-03-06T19:00:00Z"},
        {"kind":"event","subtype":"caffeine","timestamp":"2026-03-07T0915"}
    ])")}};
    using Clocks = MealTemplates::Clocks;
    EXPECT_EQ(MealTemplates::clocks(qs("2026-03-05"), library), (Clocks{qs("14:40"), false}));
    // 23:30 UTC is already the next local day.
    EXPECT_EQ(MealTemplates::clocks(qs("2026-03-06"), library), (Clocks{qs("00:30"), true}));
    EXPECT_EQ(MealTemplates::clocks(qs("2026-03-04"), library), (Clocks{std::nullopt, true}));
    // A timestamp that is no instant counts for its first ten characters.
    EXPECT_EQ(MealTemplates::clocks(qs("2026-03-07"), library), (Clocks{qs("0915"), false}));
    EXPECT_EQ(MealTemplates::clocks(qs("2026-03-05"), PhoneLibrary{}), Clocks{});
    // One element that is no object makes the whole list read as empty, so the valid alcohol event
    // beside it is not seen either.
    const PhoneLibrary mixed{
        {MealTemplates::eventsKey,
         qs(R"([{"kind":"event","subtype":"alcohol","timestamp":"2026-03-05T20:00:00Z"},3])")}};
    EXPECT_EQ(MealTemplates::clocks(qs("2026-03-05"), mixed), Clocks{});
}
