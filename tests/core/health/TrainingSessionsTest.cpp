/*
 * Tests how training sessions are chosen and filled in from three sources: the event log, the
 * workouts inside the daily rows, and the advisor corpus. The sources are tried in that order, and
 * the first that yields a session supplies the whole list. Helpers build the library and corpus
 * from JSON, and derived summaries are joined to events by id. Further tests pin the order of the
 * list, the rounding and dropping of fields, the display names and the number lists.
 */
#include "health/TrainingSessions.h"
#include "health/HealthRows.h"
#include "support/TestSupport.h"

#include "HealthTestSupport.h"

#include <gtest/gtest.h>

using namespace vitrel;
using test::jo;
using test::jv;
using test::qs;

namespace {

// Null leaves the key out altogether, so the case of a missing events entry can be told apart from
// unreadable text.
PhoneLibrary eventsLibrary(const char* events, const char* derived = nullptr) {
    PhoneLibrary lib;
    if (events) lib[TrainingSessions::eventsKey] = qs(events);
    if (derived) lib[TrainingSessions::workoutsKey] = qs(derived);
    return lib;
}

AdvisorCorpus corpusWith(const char* daysJson) {
    AdvisorCorpus c;
    for (const QJsonValue& v : jv(daysJson).toArray())
        c.days.push_back(AdvisorDay::fromJson(v).value());
    return c;
}

// The daily rows are taken from the same library, so a test sets up row workouts by writing the
// history key alone.
std::vector<TrainingSession> sessions(const PhoneLibrary& lib, const AdvisorCorpus& corpus = {}) {
    return TrainingSessions::make(corpus, lib, HealthRows::daily(lib));
}

QStringList ids(const std::vector<TrainingSession>& list) {
    QStringList out;
    for (const TrainingSession& s : list)
        out << s.id;
    return out;
}

// Only the first workout has a start time, and the durations lie on either side of the rounding
// limit: 42.5 gives 43 and 42.4 gives 42.
const char* kRowsWithWorkouts = R"([{"date":"2026-03-05","workouts":[
    {"startTime":"2026-03-05T06:00:00Z","type":"running","durationMinutes":42.5,"activeEnergyKcal":380.5},
    {"type":"yoga","durationMinutes":42.4}]}])";

const char* kCorpusWithWorkouts =
    R"([{"date":"2026-03-05","workouts":[{"type":"running","minutes":30},{"type":"yoga","minutes":20}]}])";

} // namespace

TEST(TrainingSessions, TheFirstSourceThatYieldsIsTheWholeAnswer) {
    test::ZoneGuard zone("Europe/Warsaw");
    PhoneLibrary lib = eventsLibrary(R"([{"kind":"workout","id":"w1","timestamp":"2026-03-04T17:00:00Z"}])");
    lib[HealthRows::historyKey] = qs(kRowsWithWorkouts);
    const AdvisorCorpus corpus = corpusWith(kCorpusWithWorkouts);
    // All three sources have workouts here, yet only the event appears: sources are not merged.
    EXPECT_EQ(ids(sessions(lib, corpus)), QStringList{qs("w1")});

    // Session ids show which source answered. Row workouts are named by date and place in the day,
    // as in "2026-03-05#0", so each case here expects the events to yield nothing and the rows to
    // step in.
    struct Case {
        const char* name;
        const char* events;
        QStringList want;
    } cases[] = {
        {"no events entry", nullptr, {qs("2026-03-05#0"), qs("2026-03-05#1")}},
        {"kind is case sensitive",
         R"([{"kind":"Workout","id":"w1"}])",
         {qs("2026-03-05#0"), qs("2026-03-05#1")}},
        {"other kinds and empty ids",
         R"([{"kind":"sleep","id":"s"},{"kind":"workout","id":""},{"kind":"workout"}])",
         {qs("2026-03-05#0"), qs("2026-03-05#1")}},
        {"one non-object member spoils the events",
         R"([{"kind":"workout","id":"w1"},5])",
         {qs("2026-03-05#0"), qs("2026-03-05#1")}},
        {"not JSON", "[{", {qs("2026-03-05#0"), qs("2026-03-05#1")}},
    };
    for (const Case& c : cases) {
        PhoneLibrary l = eventsLibrary(c.events);
        l[HealthRows::historyKey] = qs(kRowsWithWorkouts);
        EXPECT_EQ(ids(sessions(l, corpus)), c.want) << c.name;
    }
    // Without events or row workouts the corpus speaks.
    PhoneLibrary rowsWithout;
    // These row workouts give no session, so the corpus is used; its ids carry the type as well,
    // as in "2026-03-05#0#running".
    rowsWithout[HealthRows::historyKey] = qs(R"([{"date":"2026-03-05","workouts":[{"type":"yoga"},3]}])");
    EXPECT_EQ(ids(sessions(rowsWithout, corpus)),
              (QStringList{qs("2026-03-05#0#running"), qs("2026-03-05#1#yoga")}));
    EXPECT_TRUE(sessions({}, {}).empty());
}

TEST(TrainingSessions, EventsWithTheirDerivedSummaries) {
    test::ZoneGuard zone("Europe/Warsaw");
    const auto list = sessions(eventsLibrary(
        R"([{"kind":"workout","id":"w1","timestamp":"2026-03-05T23:30:00Z","subtype":"running",
              "durationMinutes":45.5,"indoor":false,"notes":"hilly","rpe":6.5,"tags":["tempo","hills"],
              "source":"healthkit"}])",
        R"({"summaries":{"w1":{"avgHr":151.5,"maxHr":183.4,"load":88.25,"distanceMetres":5230,"activeKcal":512.5,
              "highIntensityMinutes":12.5,"zoneMinutes":[1.6,"x",2,true],"loadEstimated":true,
              "spark":[{"v":120,"t":0},{"v":130},{"t":2}],"hrr":{"value":23.6}},
            "w2":5}})"));
    ASSERT_EQ(list.size(), 1u);
    TrainingSession want;
    want.id = qs("w1");
    want.date = qs("2026-03-06"); // 00:30 in Warsaw
    want.clock = qs("00:30");
    want.name = qs("Running");
    // Whole-number fields round to the nearest, with halves going up here: 45.5 minutes gives 46,
    // the rpe 6.5 gives 7, 512.5 kcal gives 513, and the heart rate drop 23.6 gives 24.
    want.minutes = 46;
    want.indoor = false;
    want.notes = qs("hilly");
    want.rpe = 7;
    want.tags = QStringList{qs("tempo"), qs("hills")};
    want.avgHr = 152;
    want.maxHr = 183;
    want.load = 88.25;
    // From [1.6, "x", 2, true]: 1.6 rounds to 2, the text is skipped and true counts as 1. Later
    // values therefore move up a place when one is dropped.
    want.zoneMinutes = {2, 2, 1};
    // 5230 metres, kept as a fraction of a kilometre.
    want.distanceKm = 5.23;
    want.activeKcal = 513;
    want.spark = {120, 130};
    want.recoveryDrop = 24;
    // Shorter than spark: the point 130 has no time, and the point with only a time gives neither
    // a value nor a minute. The two lists cannot be paired by index here.
    want.sparkMinutes = {0};
    want.highIntensityMinutes = 12.5;
    want.loadEstimated = true;
    want.fromHealth = true;
    EXPECT_EQ(list[0], want);
    EXPECT_EQ(list[0].monthKey(), qs("2026-03"));
}

TEST(TrainingSessions, EventFieldsDropOneByOne) {
    test::ZoneGuard zone("Europe/Warsaw");
    // Nearly every field has a wrong type or an impossible value. The event must still give a
    // session, with the bad fields left at their defaults.
    const auto fixed = sessions(eventsLibrary(
        R"([{"kind":"workout","id":"a","timestamp":"2026-03-05 morning","notes":"","tags":["x",1],
              "durationMinutes":"30","indoor":"yes","source":"HealthKit","rpe":1e300},
            {"kind":"workout","id":"b"}])",
        R"({"summaries":{"a":{"loadEstimated":"true","hrr":{"reason":"no_tail"},"spark":[{"v":1},2],
              "zoneMinutes":"1,2","avgHr":1e19}}})"));
    ASSERT_EQ(fixed.size(), 2u);
    const TrainingSession& a = fixed[0];
    EXPECT_EQ(a.id, qs("a"));
    // The date is still read from "2026-03-05 morning", but without a readable time the clock
    // stays empty.
    EXPECT_EQ(a.date, qs("2026-03-05"));
    EXPECT_EQ(a.clock, qs(""));
    EXPECT_EQ(a.name, qs("Workout"));
    // A duration given as text counts as 0 minutes and is not converted to 30.
    EXPECT_EQ(a.minutes, 0);
    // A text "yes" is no boolean, the empty note counts as absent, and 1e300 and 1e19 are beyond a
    // signed 64-bit integer.
    EXPECT_FALSE(a.indoor || a.notes || a.rpe || a.avgHr || a.recoveryDrop);
    EXPECT_TRUE(a.tags.isEmpty());
    // The source must be exactly "healthkit"; "HealthKit" does not match.
    EXPECT_FALSE(a.fromHealth);
    EXPECT_FALSE(a.loadEstimated);
    EXPECT_EQ(a.hrrReason, qs("no_tail"));
    // One member that is not an object empties the sparkline, and zone minutes must be a list.
    EXPECT_TRUE(a.spark.empty() && a.sparkMinutes.empty() && a.zoneMinutes.empty());
    // No timestamp: empty date and clock, after every dated session.
    EXPECT_EQ(fixed[1].id, qs("b"));
    EXPECT_EQ(fixed[1].date, qs(""));
    EXPECT_EQ(fixed[1].clock, qs(""));
}

TEST(TrainingSessions, NewestFirstByDateThenClock) {
    test::ZoneGuard zone("UTC");
    const auto list = sessions(eventsLibrary(R"([
        {"kind":"workout","id":"mar4","timestamp":"2026-03-04T20:00:00Z"},
        {"kind":"workout","id":"morning","timestamp":"2026-03-05T07:10:00Z"},
        {"kind":"workout","id":"noclock","timestamp":"2026-03-05"},
        {"kind":"workout","id":"evening","timestamp":"2026-03-05T18:40:00Z"},
        {"kind":"workout","id":"twin1","timestamp":"2026-03-03T09:00:00Z"},
        {"kind":"workout","id":"twin2","timestamp":"2026-03-03T09:00:30Z"},
        {"kind":"workout","id":"twin1","timestamp":"2026-03-02T09:00:00Z"}])"));
    // Within a day, later clocks come first and an empty clock comes last. The events of 3 March
    // are 30 seconds apart but share the clock 09:00, so they keep the order of the log. The id
    // twin1 occurs on two dates and both sessions stay.
    EXPECT_EQ(ids(list), (QStringList{qs("evening"), qs("morning"), qs("noclock"), qs("mar4"), qs("twin1"),
                                      qs("twin2"), qs("twin1")}));
}

TEST(TrainingSessions, DayRowAndCorpusSessions) {
    test::ZoneGuard zone("Europe/Warsaw");
    PhoneLibrary lib;
    lib[HealthRows::historyKey] = qs(kRowsWithWorkouts);
    const auto rows = sessions(lib);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, qs("2026-03-05#0"));
    // 06:00 UTC is 07:00 in Warsaw in early March, before the clocks change.
    EXPECT_EQ(rows[0].clock, qs("07:00"));
    EXPECT_EQ(rows[0].name, qs("Running"));
    EXPECT_EQ(rows[0].minutes, 43);
    EXPECT_EQ(rows[0].activeKcal, 381);
    EXPECT_EQ(rows[1].id, qs("2026-03-05#1"));
    EXPECT_EQ(rows[1].clock, qs("")); // an empty clock comes after its day's clocks
    EXPECT_EQ(rows[1].minutes, 42);
    EXPECT_FALSE(rows[1].activeKcal);

    const auto corpus = sessions({}, corpusWith(R"([
        {"date":"2026-03-04","workouts":[{"type":"cycling","minutes":60}]},
        {"date":"2026-03-05","workouts":[{"type":"running","minutes":30},{"type":"yoga","minutes":20}]}])"));
    ASSERT_EQ(corpus.size(), 3u);
    // Days are turned newest first although the corpus lists the older one first. Workouts without
    // a clock keep their order within the day, and the number in the id starts again at 0 for each
    // day.
    EXPECT_EQ(ids(corpus),
              (QStringList{qs("2026-03-05#0#running"), qs("2026-03-05#1#yoga"), qs("2026-03-04#0#cycling")}));
    EXPECT_EQ(corpus[0].name, qs("Running"));
    EXPECT_EQ(corpus[1].name, qs("Yoga"));
    EXPECT_EQ(corpus[0].clock, qs(""));
    EXPECT_EQ(corpus[0].minutes, 30);
}

TEST(TrainingSessions, DisplayNames) {
    // A non-empty custom name wins. The subtype "custom" then uses the activity type split into
    // words, or "Custom" if that is empty or missing. Other subtypes only get a capital first
    // letter, so "mixedCardio" is not split, and "hiit" is a special case. Upper-casing can
    // lengthen the text, as when ß becomes SS.
    struct Case {
        const char* event;
        const char* want;
    } cases[] = {
        {R"({"customName":"","subtype":"running"})", "Running"},
        {R"({"customName":"Park run","subtype":"running"})", "Park run"},
        {R"({"subtype":"custom","activityType":"traditionalStrengthTraining"})",
         "Traditional Strength Training"},
        {R"({"subtype":"custom","activityType":""})", "Custom"},
        {R"({"subtype":"custom"})", "Custom"},
        {R"({})", "Workout"},
        {R"({"subtype":"hiit"})", "HIIT"},
        {R"({"subtype":"mixedCardio"})", "MixedCardio"},
        {R"({"subtype":"Running"})", "Running"},
        {R"({"subtype":"ßki"})", "SSki"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrainingSessions::workoutName(jo(c.event)), qs(c.want)) << c.event;
    // A space goes before each upper-case letter except at the start, so "HIIT" falls apart into
    // single letters. A combining accent stays with its letter, and a digit starts no new word.
    struct Spaced {
        const char* in;
        const char* want;
    } spaced[] = {
        {"highIntensityIntervalTraining", "High Intensity Interval Training"},
        {"HIIT", "H I I T"},
        {"", ""},
        {"Ab", "Ab"},
        {"crossCountrySkiing", "Cross Country Skiing"},
        {"zumbaÉlan", "Zumba Élan"},
        {"zumbaE\u0301lan", "Zumba E\u0301lan"},
        {"x\u2160", "X \u2160"}, // a Roman numeral counts as upper case
        {"a1B", "A1 B"},
    };
    for (const Spaced& s : spaced)
        EXPECT_EQ(TrainingSessions::spaced(qs(s.in)), qs(s.want)) << s.in;
}

TEST(TrainingSessions, NumberLists) {
    // Values round with halves away from zero, so -2.5 gives -3. Text, null and 1e20, which does
    // not fit 64 bits, are skipped without spoiling the rest.
    EXPECT_EQ(TrainingSessions::ints(jv(R"([1.6,"a",2,null,-2.5,1e20])")), (std::vector<qint64>{2, 2, -3}));
    EXPECT_TRUE(TrainingSessions::ints(jv("5")).empty());
    // An object without "v" is merely skipped, while a member that is not an object empties the
    // whole list.
    EXPECT_EQ(TrainingSessions::sparkline(jv(R"([{"v":1},{"t":1},{"v":2.5}])")),
              (std::vector<double>{1, 2.5}));
    EXPECT_TRUE(TrainingSessions::sparkline(jv(R"([{"v":1},3])")).empty());
    TrainingSession s;
    EXPECT_EQ(s.monthKey(), qs(""));
    s.date = qs("2026");
    // A date shorter than a year and month is returned as it stands.
    EXPECT_EQ(s.monthKey(), qs("2026"));
}
