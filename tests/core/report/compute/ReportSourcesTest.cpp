/*
 * Checks how ReportSources turns stored phone records into per-day maps and an ordered event list.
 * One shared fixture library mixes valid records with near misses such as wrong letter case, wrong
 * types and missing fields, and the tests read it through eventsOf, fillBody and make in turn.
 * Times are stored in UTC but expected as minutes of the local day in Warsaw, so each test depends
 * on the zone guard. Some series count the hours before 04:00 to the previous day, with minutes
 * above 1440, while events keep their calendar day. A last test covers empty and malformed
 * libraries.
 */
#include "report/compute/ReportSources.h"
#include "support/Printers.h"
#include "lab/LabLog.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

using namespace vitrel;

namespace {

// Warsaw is UTC+1 in early March 2026.
QString ms(const char* utc) {
    // Gives the decimal milliseconds used in meal keys: "2026-03-05T20:15:00Z" becomes
    // 1772741700000.
    return QString::number(QDateTime::fromString(QString::fromUtf8(utc), Qt::ISODate).toMSecsSinceEpoch());
}

// Several tests share these records, so a changed or added one can shift the expected values of
// events, body, food and caffeine alike.
PhoneLibrary fixture() {
    PhoneLibrary lib;
    // Kinds and subtypes differing in letter case sit beside the exact ones to pin down where case
    // matters. The "Event" and "Workout" kinds and the "Caffeine" subtype yield no event, yet the
    // workout with subtype "Strength" is still listed, though it does not count as a strength
    // session. The numeric timestamp, the custom event "Sauna" and the checkin are left out as
    // well.
    lib[QStringLiteral("@events/log_v1")] = QStringLiteral(R"([
        {"kind":"event","subtype":"caffeine","timestamp":"2026-03-05T00:30:00Z","quantity":80},
        {"kind":"event","subtype":"caffeine","timestamp":"2026-03-06T14:30:00.500Z","label":"Espresso"},
        {"kind":"event","subtype":"caffeine","timestamp":"2026-03-06T07:00:00Z","quantity":"80"},
        {"kind":"event","subtype":"caffeine","timestamp":"2026-03-07T03:00:00Z","quantity":0},
        {"kind":"Event","subtype":"caffeine","timestamp":"2026-03-07T10:00:00Z"},
        {"kind":"event","subtype":"Caffeine","timestamp":"2026-03-07T11:00:00Z"},
        {"kind":"workout","subtype":"strength","timestamp":"2026-03-03T17:00:00Z","durationMinutes":40},
        {"kind":"workout","subtype":"strength","timestamp":"2026-03-03T18:00:00Z"},
        {"kind":"workout","subtype":"strength","timestamp":"2026-03-04T17:00:00Z","durationMinutes":45},
        {"kind":"workout","subtype":"strength","timestamp":"2026-03-04T18:00:00Z","durationMinutes":45},
        {"kind":"Workout","subtype":"strength","timestamp":"2026-03-04T19:00:00Z","durationMinutes":45},
        {"kind":"workout","subtype":"Strength","timestamp":"2026-03-04T19:30:00Z","durationMinutes":45},
        {"kind":"workout","subtype":"custom","timestamp":"2026-03-02T06:00:00Z"},
        {"kind":"workout","timestamp":"2026-03-02T05:00:00Z"},
        {"kind":"workout","subtype":"strength_training","timestamp":"2026-03-02T16:00:00Z"},
        {"kind":"session","subtype":"custom","timestamp":"2026-03-02T20:00:00Z"},
        {"kind":"session","timestamp":"2026-03-02T06:15:00Z"},
        {"kind":"event","subtype":"travel","timestamp":"2026-03-06T20:00:00Z"},
        {"kind":"event","subtype":"late_meal","timestamp":"2026-03-05T23:00:00Z"},
        {"kind":"event","subtype":"alcohol","timestamp":"2026-03-05T19:00:00Z"},
        {"kind":"event","subtype":"alcohol","timestamp":12345},
        {"kind":"event","subtype":"custom","label":"Sauna","timestamp":"2026-03-05T19:00:00Z"},
        {"kind":"checkin","timestamp":"2026-03-05T08:00:00Z"},
        {"kind":"event","subtype":"caffeine","timestamp":"2026-03-30T00:30:00Z","quantity":60},
        {"kind":"workout","subtype":"strength","timestamp":"2026-03-20T07:00:00Z","durationMinutes":30}
    ])");
    // Two of these five entries become notes. A key with a time counts for its date, while an
    // empty tag list, a list holding a number and an entry without tags give nothing.
    lib[QStringLiteral("@nights/notes_v1")] = QStringLiteral(R"({
        "2026-03-06T07:00:00Z":{"tags":["sore throat","late dinner","noise"]},
        "2026-03-07":{"tags":["cold room"]},
        "2026-03-02":{"tags":[]},
        "2026-03-03":{"tags":["x",3]},
        "2026-03-04":{"note":"no tags"}
    })");
    // Rows come from two keys, this one and the health summaries, and end up in the same maps. The
    // row with a numeric date is dropped together with its weight.
    lib[QStringLiteral("@history/daily_v1")] = QStringLiteral(R"([
        {"date":"2026-03-03","walkingSpeed":1.25,"weight":72,"vo2Max":47.5,"restingHeartRate":54,
         "nutrition":{"kcal":1800,"proteinG":0},
         "workouts":[{"type":"TraditionalStrengthTraining","durationMinutes":30},{"type":"Running","durationMinutes":20}]},
        {"date":"2026-03-04",
         "workouts":[{"type":"functional_strength","durationMinutes":30},{"type":"strength","durationMinutes":30}]},
        {"date":5,"weight":80}
    ])");
    // The text "72" is no weight and a walking speed of 0 is no speed, but 2026-03-05 still counts
    // as a row date. The row with an empty date is dropped.
    lib[QStringLiteral("@health/summaries_v8")] = QStringLiteral(R"([
        {"date":"2026-03-05","weight":"72","walkingSpeed":0,"timeInDaylight":null,"nutrition":{"proteinG":90}},
        {"date":"2026-03-06","nutrition":{"kcal":2100,"proteinG":95.5,"fiberG":"x"},
         "workouts":[{"type":"Strength","durationMinutes":50},{"type":"Strength"},{"type":"Yoga"}]},
        {"date":"","weight":70}
    ])");
    // The meal time is taken from the key, and both a trailing "_2" and an extra underscore before
    // the number are accepted.
    const QString meal = QStringLiteral("@nutrition/meal/meal_");
    lib[meal + ms("2026-03-05T20:15:00Z")] = QStringLiteral("{}");             // 21:15
    lib[meal + ms("2026-03-06T00:30:00Z") + QStringLiteral("_2")] = QString(); // 01:30, to the day before
    lib[meal + QStringLiteral("_") + ms("2026-03-07T03:00:00Z")] = QString();  // exactly 04:00
    lib[meal + ms("2026-03-28T23:30:00Z")] = QString();   // 00:30, before the clock change
    // Read as milliseconds this would fall in January 1970, and the expected meal minutes hold no
    // such day.
    lib[meal + QStringLiteral("1772740800")] = QString(); // seconds, not milliseconds
    lib[meal + QStringLiteral("lunch")] = QString();
    lib[QStringLiteral("@settings/nutritionBaseline")] = QStringLiteral(R"({"dailyKcal":2200})");
    // The id "mg" appears twice and the later compound wins. An empty compound and a numeric id
    // leave no entry.
    lib[QStringLiteral("@supplements/items_v1")] = QStringLiteral(R"([
        {"id":"mg","name":"Magnesium","compoundId":"magnesium_glycinate"},
        {"id":"cr","name":"Creatine","compoundId":""},
        {"id":5,"name":"Five","compoundId":"five"},
        {"id":"mg","name":"Magnesium","compoundId":"magnesium_citrate"}
    ])");
    lib[QStringLiteral("@supplements/intakes_v1")] = QStringLiteral(R"([
        {"id":"i1","status":"taken","itemId":"mg","date":"2026-03-04T21:00:00Z"},
        {"id":"i2","status":"skipped","itemId":"mg","date":"2026-03-05T21:00:00Z"}
    ])");
    return lib;
}

// A compact row for the expected tables, with its fields in the order in which expected() fills a
// ReportEvent. An empty minute means the event has a day but no time.
struct Ev {
    const char* date;
    std::optional<double> minute;
    const char* kind;
    const char* label;
};

std::vector<ReportEvent> expected(std::initializer_list<Ev> list) {
    std::vector<ReportEvent> out;
    for (const Ev& e : list)
        out.push_back(ReportEvent{QString::fromUtf8(e.date), e.minute, QString::fromUtf8(e.kind),
                                  QString::fromUtf8(e.label)});
    return out;
}

class ReportSourcesTest : public ::testing::Test {
protected:
    // Being a fixture member, the guard is in place before each test body starts and lasts until
    // it ends, which covers every conversion to local time. In another zone the expected minutes
    // and some days would shift.
    test::ZoneGuard zone{"Europe/Warsaw"};
};

} // namespace

TEST_F(ReportSourcesTest, EventsByDayThenMinute) {
    const PhoneData phone = PhoneData::read(fixture());
    const auto events = ReportSources::eventsOf(phone);
    // A missing minute ranks like 0 and ties keep their input order: on 2026-03-06 travel without
    // a minute precedes the late meal at 0, and the note follows both because notes come after the
    // log. The late meal at 23:00 UTC is midnight in Warsaw, hence the next day. A custom or
    // missing workout subtype reads "Workout", whereas a custom session reads "Custom".
    EXPECT_EQ(events, expected({
                          {"2026-03-02", 360, "workout", "Workout"},
                          {"2026-03-02", 420, "workout", "Workout"},
                          {"2026-03-02", 435, "session", "Session"},
                          {"2026-03-02", 1020, "workout", "Strength training"},
                          {"2026-03-02", 1260, "session", "Custom"},
                          {"2026-03-03", 1080, "workout", "Strength"},
                          {"2026-03-03", 1140, "workout", "Strength"},
                          {"2026-03-04", 1080, "workout", "Strength"},
                          {"2026-03-04", 1140, "workout", "Strength"},
                          {"2026-03-04", 1230, "workout", "Strength"},
                          {"2026-03-05", 90, "caffeine", "Caffeine"},
                          {"2026-03-05", 1200, "alcohol", "Alcohol"},
                          {"2026-03-06", std::nullopt, "travel", "Travel"},
                          {"2026-03-06", 0, "late_meal", "Late meal"},
                          {"2026-03-06", std::nullopt, "note", "Sore throat, late dinner"},
                          {"2026-03-06", 480, "caffeine", "Caffeine"},
                          {"2026-03-06", 930, "caffeine", "Espresso"},
                          {"2026-03-07", std::nullopt, "note", "Cold room"},
                          {"2026-03-07", 240, "caffeine", "Caffeine"},
                          {"2026-03-20", 480, "workout", "Strength"},
                          {"2026-03-30", 150, "caffeine", "Caffeine"},
                      }));
}

TEST_F(ReportSourcesTest, BodyAndFoodFromRowsTheLogAndMealKeys) {
    const PhoneData phone = PhoneData::read(fixture());
    ReportSources s;
    // Called directly on an empty object, so the maps below depend on neither the lab log nor the
    // caffeine step of make.
    s.fillBody(phone);

    // Days known from the event log alone, such as 2026-03-02 and 2026-03-20, are not row dates.
    EXPECT_EQ(s.rowDates, (std::set<QString>{"2026-03-03", "2026-03-04", "2026-03-05", "2026-03-06"}));
    // Speeds are scaled by 3.6, so the stored 1.25 becomes 4.5.
    EXPECT_EQ(s.walkingSpeed, (std::map<QString, double>{{"2026-03-03", 1.25 * 3.6}}));
    EXPECT_EQ(s.weight, (std::map<QString, double>{{"2026-03-03", 72}}));
    EXPECT_EQ(s.vo2, (std::map<QString, double>{{"2026-03-03", 47.5}}));
    EXPECT_EQ(s.resting, (std::map<QString, double>{{"2026-03-03", 54}}));
    // A zero protein value is kept as a value, while the text "x" for fibre becomes a missing one.
    // The row of 2026-03-05 has protein but no kcal and gives no food day.
    EXPECT_EQ(s.food, (std::map<QString, FoodDay>{{"2026-03-03", FoodDay{1800, 0.0, std::nullopt}},
                                                  {"2026-03-06", FoodDay{2100, 95.5, std::nullopt}}}));
    // 03-03: the log saw two sessions against the row's one; 03-04: a tie, the
    // row wins with its smaller minutes; 03-06: the row alone, one workout without minutes.
    EXPECT_EQ(s.strength, (std::map<QString, qint64>{
                              {"2026-03-03", 2}, {"2026-03-04", 2}, {"2026-03-06", 2}, {"2026-03-20", 1}}));
    // Minutes come from the source that won the count and are not mixed. On 2026-03-03 the log
    // gives 40 plus a session without minutes, so 40; on 2026-03-04 the row gives 30 + 30 = 60
    // although the log holds 90.
    EXPECT_EQ(s.strengthMinutes,
              (std::map<QString, double>{
                  {"2026-03-03", 40}, {"2026-03-04", 60}, {"2026-03-06", 50}, {"2026-03-20", 30}}));
    // A meal at 01:30 goes to the day before as 1440 + 90 = 1530, and one at exactly 04:00 stays
    // on its own day as 240.
    EXPECT_EQ(s.mealMinutes,
              (std::map<QString, std::vector<double>>{
                  {"2026-03-05", {1275, 1530}}, {"2026-03-07", {240}}, {"2026-03-28", {1470}}}));
    EXPECT_EQ(s.kcalGoal, 2200);
}

TEST_F(ReportSourcesTest, MakeFillsCaffeineStackAndLogFields) {
    const PhoneData phone = PhoneData::read(fixture());
    LabLog log;
    // The lab log is built by hand here, so the load, recovery, zone and stack values can be
    // checked apart from how a log is made from a library.
    log.daily[QStringLiteral("2026-03-02")] = {{QStringLiteral("zone2"), 30},
                                               {QStringLiteral("trainingLoad"), 85}};
    log.daily[QStringLiteral("2026-03-03")] = {{QStringLiteral("zone1"), 0},
                                               {QStringLiteral("recovery"), 71}};
    log.stackNames[QStringLiteral("mg")] = QStringLiteral("Magnesium");
    log.stack[QStringLiteral("mg")] = {QStringLiteral("2026-03-04")};

    std::vector<SleepNight> nights(1);
    nights[0].date = QStringLiteral("2026-03-05");
    std::vector<AdvisorDay> days(1);
    days[0].date = QStringLiteral("2026-03-04");
    const ReportSources s = ReportSources::make(nights, days, phone, log);

    EXPECT_EQ(s.nights, nights);
    EXPECT_EQ(s.days, days);
    EXPECT_EQ(s.load, (std::map<QString, double>{{"2026-03-02", 85}}));
    EXPECT_EQ(s.recovery, (std::map<QString, double>{{"2026-03-03", 71}}));
    // The key zone2 lands at index 1 and absent zones read as 0. The day whose sole zone value is
    // 0 gets no entry at all.
    EXPECT_EQ(s.zones, (std::map<QString, std::array<double, 5>>{{"2026-03-02", {0, 30, 0, 0, 0}}}));
    EXPECT_EQ(s.stackNames, (std::map<QString, QString>{{"mg", "Magnesium"}}));
    EXPECT_EQ(s.stackTaken, (std::map<QString, std::set<QString>>{{"mg", {"2026-03-04"}}}));
    EXPECT_EQ(s.stackCompound, (std::map<QString, QString>{{"mg", "magnesium_citrate"}}));

    // The last caffeine is the latest minute of the calendar day, so the drink at 01:30 on
    // 2026-03-05 stays there as 90, unlike in the doses below.
    EXPECT_EQ(s.caffeineLast,
              (std::map<QString, double>{
                  {"2026-03-05", 90}, {"2026-03-06", 930}, {"2026-03-07", 240}, {"2026-03-30", 150}}));
    // Doses keep the log's order, which puts 930 before 480. A missing quantity and the text "80"
    // both fall back to 95, while an explicit 0 is kept.
    EXPECT_EQ(s.caffeineDoses, (std::map<QString, std::vector<CaffeineDose>>{
                                   {"2026-03-04", {{1530, 80}}},
                                   {"2026-03-06", {{930, 95}, {480, 95}}},
                                   {"2026-03-07", {{240, 0}}},
                                   {"2026-03-29", {{1590, 60}}}, // 02:30 summer time, to the day before
                               }));
    // The fixture's one timeInDaylight value is null, so the presence of the field is enough to
    // set this.
    EXPECT_TRUE(s.hasDaylight);
    EXPECT_EQ(s.events, ReportSources::eventsOf(phone));
    EXPECT_EQ(s.kcalGoal, 2200);
    EXPECT_EQ(s.strength.size(), 4u);
}

TEST_F(ReportSourcesTest, AnEmptyOrUnreadableLibraryGivesEmptySources) {
    PhoneLibrary broken;
    // The first entry is a valid caffeine event, but the stray 3 beside it makes the whole log
    // yield nothing.
    broken[QStringLiteral("@events/log_v1")] = QStringLiteral(R"([{"kind":"event","subtype":"caffeine",
        "timestamp":"2026-03-05T10:00:00Z"}, 3])");
    broken[QStringLiteral("@nights/notes_v1")] = QStringLiteral("[1]");
    // A goal of 0 counts as no goal, so kcalGoal stays empty instead of holding 0.
    broken[QStringLiteral("@settings/nutritionBaseline")] = QStringLiteral(R"({"dailyKcal":0})");
    broken[QStringLiteral("@supplements/items_v1")] = QStringLiteral(R"({"id":"mg","compoundId":"x"})");
    // Both libraries must give the same empty result, so malformed records look no different from
    // absent ones.
    for (const PhoneLibrary& lib : {PhoneLibrary(), broken}) {
        const PhoneData phone = PhoneData::read(lib);
        const ReportSources s = ReportSources::make({}, {}, phone, LabLog::make(lib));
        EXPECT_TRUE(s.load.empty() && s.recovery.empty() && s.caffeineLast.empty() && s.stackNames.empty());
        EXPECT_TRUE(s.stackTaken.empty() && s.stackCompound.empty() && s.events.empty() &&
                    s.caffeineDoses.empty());
        EXPECT_TRUE(s.zones.empty() && s.rowDates.empty() && s.vo2.empty() && s.food.empty());
        EXPECT_TRUE(s.strength.empty() && s.mealMinutes.empty());
        EXPECT_FALSE(s.hasDaylight);
        EXPECT_FALSE(s.kcalGoal);
    }
}
