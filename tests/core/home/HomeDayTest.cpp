/*
 * Checks how HomeDays::make merges daily rows, corpus days, training sessions, recovery scores and
 * logged events into one map of HomeDay by date. The tests write small phone libraries as JSON
 * text and compare the merged fields with worked values. Rows and corpus days create the entries;
 * sessions, recoveries and events only add to entries already there. Events are placed by local
 * date, so a ZoneGuard has to be set before a build whose result depends on it. The last test
 * repeats the additions one by one in a plain reference routine and expects the same map from both
 * the text and the PhoneData overloads.
 */
#include "home/HomeDay.h"
#include "support/TestSupport.h"

#include "HomeTestSupport.h"
#include "core/health/Fortnight.h"

#include "../../../bench/BenchLibrary.h"
#include "common/Days.h"
#include "common/LocalZone.h"
#include "health/TrainingSessions.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <span>
#include <string_view>

#include <gtest/gtest.h>

using namespace vitrel;
using test::arrayText;
using test::event;
using test::jo;
using test::qs;

namespace {

// Holds nothing but the daily history, so recoveries and events stay absent until a test adds
// their keys itself.
PhoneLibrary rows(const std::vector<QJsonObject>& days) {
    return {{QStringLiteral("@history/daily_v1"), arrayText(days)}};
}

// Sets the date alone, so any other corpus value seen in a merged day is one the test filled in.
AdvisorDay corpusDay(const char* date) {
    AdvisorDay d;
    d.date = qs(date);
    return d;
}

// An absent date gives an empty HomeDay, static so that the returned reference outlives the call.
// A check for nullopt therefore also passes when the day is missing; pair it with a check of the
// map's size where presence matters.
const HomeDay& day(const HomeDayMap& days, const char* key) {
    static const HomeDay missing;
    const auto it = days.find(qs(key));
    return it == days.end() ? missing : it->second;
}

} // namespace

TEST(HomeDays, RowsComeFirstAndTheCorpusFillsTheRest) {
    AdvisorCorpus corpus;
    // Shares its date with a row: the 5.0 h must lose to the row's 7.5, while the deep minutes and
    // steps, which the row lacks, must come through.
    AdvisorDay both = corpusDay("2026-03-02");
    both.sleepHours = 5.0;
    both.deepMinutes = 50;
    both.steps = 4000;
    both.heartRate = 70; // not read
    AdvisorDay alone = corpusDay("2026-03-03");
    alone.weight = 80.5;
    alone.remMinutes = 90;
    corpus.days = {both, alone};

    const auto days = HomeDays::make(
        corpus,
        rows(
            {jo(R"({"date":"2026-03-02","sleep":{"totalHours":7.5,"phases":{"remMinutes":80}},"hrv":{"avg":41},
                  "restingHeartRate":55,"distanceWalkingRunning":5250,"standHoursCount":9,
                  "nutrition":{"kcal":0,"proteinG":0,"caffeineMg":120},"waistCircumference":84,"height":181,
                  "timeInDaylight":35,"mindfulMinutes":10,"bodyFatPercentage":0.21})"),
             jo(R"({"date":"","steps":1})"), jo(R"({"date":5,"steps":1})"),
             jo(R"({"date":"2026-03-04","sleep":7,"hrv":33})")}),
        {});

    // The three are 2 and 4 March from rows and 3 March from the corpus alone.
    ASSERT_EQ(days.size(), 3u); // the rows without a text date make nothing
    const HomeDay& d = day(days, "2026-03-02");
    EXPECT_EQ(d.date, qs("2026-03-02"));
    EXPECT_EQ(d.sleepHours, 7.5);
    EXPECT_EQ(d.rem, 80.0);
    EXPECT_EQ(d.deep, 50.0); // from the corpus: the row's phases had none
    EXPECT_EQ(d.steps, 4000.0);
    EXPECT_EQ(d.hrv, 41.0);
    EXPECT_EQ(d.resting, 55.0);
    // The row counts metres and the day kilometres: 5250 / 1000 = 5.25.
    EXPECT_EQ(d.distanceKm, 5.25);
    EXPECT_EQ(d.standHours, 9.0);
    EXPECT_EQ(d.kcal, std::nullopt); // eating nothing is no reading
    // Unlike calories, a protein of 0 is kept as a value.
    EXPECT_EQ(d.protein, 0.0);
    EXPECT_EQ(d.caffeine, 120.0);
    EXPECT_EQ(d.waist, 84.0);
    EXPECT_EQ(d.height, 181.0);
    EXPECT_EQ(d.daylight, 35.0);
    EXPECT_EQ(d.mindful, 10.0);
    EXPECT_EQ(d.bodyFat, 0.21);
    EXPECT_EQ(d.exercise, std::nullopt);

    // Compared as a whole, so a field that should have stayed empty on a corpus-only day fails the
    // test too.
    HomeDay onlyCorpus;
    onlyCorpus.date = qs("2026-03-03");
    onlyCorpus.weight = 80.5;
    onlyCorpus.rem = 90;
    EXPECT_EQ(day(days, "2026-03-03"), onlyCorpus);

    // "sleep" and "hrv" that are no objects give nothing.
    EXPECT_EQ(day(days, "2026-03-04").sleepHours, std::nullopt);
    EXPECT_EQ(day(days, "2026-03-04").hrv, std::nullopt);
}

TEST(HomeDays, ExerciseFallsBackToWorkoutsThenToTheCorpus) {
    AdvisorCorpus corpus;
    AdvisorDay d4 = corpusDay("2026-03-04");
    d4.workouts = std::vector<AdvisorWorkout>{{qs("Run"), 20}, {qs("Bike"), 25}};
    // Its 99 minutes must be ignored, because the row for 1 March has an exercise time of its own.
    AdvisorDay d1 = corpusDay("2026-03-01");
    d1.workouts = std::vector<AdvisorWorkout>{{qs("Run"), 99}};
    AdvisorDay d5 = corpusDay("2026-03-05");
    d5.workouts = std::vector<AdvisorWorkout>{};
    corpus.days = {d4, d1, d5};

    const auto days = HomeDays::make(
        corpus,
        rows({jo(R"({"date":"2026-03-01","appleExerciseTime":12,"workouts":[{"durationMinutes":50}]})"),
              jo(R"({"date":"2026-03-02","workouts":[{"durationMinutes":30},{"durationMinutes":"x"}]})"),
              jo(R"({"date":"2026-03-03","workouts":[{"type":"Run"}]})"),
              jo(R"({"date":"2026-03-04","workouts":[]})"),
              jo(R"({"date":"2026-03-05","workouts":[{"durationMinutes":30},7]})")}),
        {});
    // The row's own 12 wins over its 50 workout minutes and the corpus's 99.
    EXPECT_EQ(day(days, "2026-03-01").exercise, 12.0);
    // The text duration adds nothing and does not spoil the 30 beside it.
    EXPECT_EQ(day(days, "2026-03-02").exercise, 30.0);
    // A workout without a duration is still a workout, so the day reads 0 and not nullopt.
    EXPECT_EQ(day(days, "2026-03-03").exercise, 0.0);
    // An empty list in the row counts as no workouts, so the corpus supplies 20 + 25 = 45.
    EXPECT_EQ(day(days, "2026-03-04").exercise, 45.0);
    // The 7 voids the row's whole list, its valid 30 minutes included, and an empty corpus list
    // gives no value instead of 0.
    EXPECT_EQ(day(days, "2026-03-05").exercise, std::nullopt); // a non-object element, and no corpus workouts
}

TEST(HomeDays, SessionsAndRecoveryOnlyAddToExistingDays) {
    // Two sessions share 2 March to show that their minutes are summed, and 9 March has no row.
    std::vector<TrainingSession> sessions = {test::session("2026-03-02", "07:00", "Run", 40),
                                             test::session("2026-03-02", "18:00", "Intervals", 30),
                                             test::session("2026-03-03", "07:00", "Walk", 30),
                                             test::session("2026-03-09", "07:00", "Run", 30)};
    sessions[0].highIntensityMinutes = 12;
    sessions[1].highIntensityMinutes = 8;
    sessions[2].highIntensityMinutes = 0;
    sessions[3].highIntensityMinutes = 15;
    PhoneLibrary library = rows({jo(R"({"date":"2026-03-02"})"), jo(R"({"date":"2026-03-03"})")});
    // 3 March carries its score as text, which is not read as a number, and 8 March has no row to
    // land on.
    library[qs("@recovery/scores_v1")] =
        qs(R"({"2026-03-02":{"score":71.5},"2026-03-03":{"score":"80"},"2026-03-08":{"score":60}})");

    const auto days = HomeDays::make({}, library, sessions);
    // The session of 9 March and the score of 8 March must not create days.
    ASSERT_EQ(days.size(), 2u);
    // 12 + 8 from the morning and evening sessions.
    EXPECT_EQ(day(days, "2026-03-02").vigorous, 20.0);
    // Zero hard minutes leave the field unset, so "none" and "0" do not become two different
    // states.
    EXPECT_EQ(day(days, "2026-03-03").vigorous, std::nullopt);
    EXPECT_EQ(day(days, "2026-03-02").recovery, 71.5);
    EXPECT_EQ(day(days, "2026-03-03").recovery, std::nullopt);
}

TEST(HomeDays, CheckInsAndCalmingSessionsCountOnTheirLocalDay) {
    // Set before the build, because the local zone decides the date of each event. Warsaw is one
    // hour ahead of UTC on these dates.
    test::ZoneGuard zone("Europe/Warsaw");
    PhoneLibrary library = rows({jo(R"({"date":"2026-03-01"})"), jo(R"({"date":"2026-03-02"})")});
    library[qs("@events/log_v1")] = arrayText({
        event("2026-03-01T07:30:00.250Z", "checkin", R"({"ratings":{"mood":7}})"),
        event("2026-03-01T08:30:00Z", "checkin", R"({"ratings":{"mood":5,"stress":4}})"),
        event("2026-03-01T09:00:00Z", "checkin"),
        event("2026-03-01", "checkin", R"({"ratings":{"mood":1}})"),             // a bare day is no instant
        event("2026-03-01T23:30:00Z", "checkin", R"({"ratings":{"stress":6}})"), // 00:30 on 2 March here
        event("2026-03-01T10:00:00Z", "session", R"({"subtype":"sauna"})"),
        event("2026-03-01T11:00:00Z", "session", R"({"subtype":"Meditation"})"),
        event("2026-03-01T12:00:00Z", "session", R"({"subtype":"yoga"})"),
        event("2026-03-02T10:00:00Z", "session", R"({"subtype":"breathwork"})"),
        event("2026-03-05T10:00:00Z", "checkin", R"({"ratings":{"mood":9}})"), // no such day
    });
    const auto days = HomeDays::make({}, library, {});
    const HomeDay& first = day(days, "2026-03-01");
    // Ratings keep the order of the log. The check-in without ratings adds nothing, and the bare
    // date's mood of 1 is left out.
    EXPECT_EQ(first.moods, (std::vector<double>{7, 5}));
    EXPECT_EQ(first.stress, (std::vector<double>{4}));
    // Only the sauna counts: "Meditation" fails on its capital letter, and yoga is not among the
    // calming subtypes.
    EXPECT_EQ(first.calmSessions, 1);
    const HomeDay& second = day(days, "2026-03-02");
    // The rating logged at 23:30 UTC on 1 March belongs to 2 March.
    EXPECT_EQ(second.stress, (std::vector<double>{6}));
    EXPECT_EQ(second.calmSessions, 1);
    EXPECT_EQ(days.size(), 2u);

    // One element that is no object spoils the whole log.
    library[qs("@events/log_v1")] =
        qs("[") + test::objectText(event("2026-03-01T07:30:00Z", "checkin", R"({"ratings":{"mood":7}})")) +
        qs(",3]");
    const auto spoiled = HomeDays::make({}, library, {});
    EXPECT_TRUE(day(spoiled, "2026-03-01").moods.empty());
}

TEST(HomeDays, RecoveriesReadOnlyNumberScores) {
    // With nullopt the key is left out altogether, which tests an absent entry apart from one
    // whose text cannot be used.
    const auto recoveries = [](const std::optional<QString>& text) {
        PhoneLibrary library;
        if (text) library[PhoneData::recoveryKey] = *text;
        return HomeDays::recoveriesOf(PhoneData::read(library).recoveries);
    };
    EXPECT_TRUE(recoveries(std::nullopt).empty());
    // Valid JSON, but an array where an object by date is expected.
    EXPECT_TRUE(recoveries(qs(R"([{"score":50}])")).empty());
    // The outer brace is never closed, so the text does not parse and even the complete first
    // score is lost.
    EXPECT_TRUE(recoveries(qs(R"({"2026-03-01":{"score":50})")).empty());
    const auto scores = recoveries(qs(
        R"({"2026-03-01":{"score":50},"2026-03-02":{"score":"80"},"2026-03-03":7,"any key":{"score":1e3}})"));
    // Keys are not checked for being dates here; one that matches no day simply finds nothing when
    // the days are built. The text "80" and the bare 7 are dropped, while 1e3 reads as 1000.
    const std::map<QString, double, TextLess> want = {{qs("2026-03-01"), 50.0}, {qs("any key"), 1000.0}};
    EXPECT_EQ(scores, want);
}

namespace {

// The days as they were made before the log's events were read once per
// snapshot: every session, morning and event looked up on its day, one by one.
HomeDayMap daysEventByEvent(const AdvisorCorpus& corpus, const PhoneLibrary& library,
                            std::span<const TrainingSession> sessions) {
    // With the log, the recoveries and the sessions withheld, make yields only what rows and
    // corpus give. The loops below then add the rest by hand; leaving any of it in would count it
    // twice.
    PhoneLibrary quiet = library;
    quiet.erase(PhoneData::eventsKey);
    quiet.erase(PhoneData::recoveryKey);
    HomeDayMap days = HomeDays::make(corpus, quiet, {});
    // Reads the full library, since the two entries erased above are needed from here on.
    const PhoneData data = PhoneData::read(library);
    for (const TrainingSession& s : sessions) {
        // Written as !(x > 0) so that a NaN is skipped along with zero and negative minutes, and
        // the day stays unset.
        if (!s.highIntensityMinutes || !(*s.highIntensityMinutes > 0)) continue;
        if (const auto it = days.find(s.date); it != days.end())
            it->second.vigorous = it->second.vigorous.value_or(0) + *s.highIntensityMinutes;
    }
    for (const auto& [key, score] : HomeDays::recoveriesOf(data.recoveries))
        if (const auto it = days.find(key); it != days.end()) it->second.recovery = score;
    // Created while the caller's ZoneGuard is in force, so events fall on the dates of the zone
    // under test.
    const LocalZone zone;
    static const QString calming[] = {qs("meditation"), qs("breathwork"), qs("sauna"), qs("stretching"),
                                      qs("massage")};
    for (const PhoneEvent& e : data.events.entries) {
        // An event without a readable instant has no local day to go to.
        if (!e.at) continue;
        const auto it = days.find(Days::dayKey(*e.at, zone));
        if (it == days.end()) continue;
        HomeDay& d = it->second;
        if (e.kindText() == qs("checkin")) {
            if (!e.ratings) continue;
            // Appends in log order, which matters because the lists are later compared element by
            // element.
            for (const auto& [name, list] : {std::pair{"mood", &d.moods}, std::pair{"stress", &d.stress}}) {
                const auto r = e.ratings->find(qs(name));
                // A rating can be named and still hold no value, hence the second condition.
                if (r != e.ratings->end() && r->second) list->push_back(*r->second);
            }
        } else if (e.kindText() == qs("session")) {
            // The comparison is exact, capitals included, as the check-in test above expects.
            if (std::find(std::begin(calming), std::end(calming), e.subtypeText()) != std::end(calming))
                d.calmSessions += 1;
        }
    }
    return days;
}

// The log in reverse, so that no two neighbours share a day.
PhoneLibrary reversedLog(PhoneLibrary library) {
    // The library is taken by value, so the caller's log keeps its order. Text that is no JSON
    // array reads as empty here and is written back as an empty array.
    const auto doc = QJsonDocument::fromJson(library[PhoneData::eventsKey].toUtf8());
    QJsonArray reversed;
    for (const QJsonValue& v : doc.array())
        reversed.prepend(v);
    library[PhoneData::eventsKey] = QString::fromUtf8(QJsonDocument(reversed).toJson(QJsonDocument::Compact));
    return library;
}

} // namespace

// Check-ins, calming sessions, hard training minutes and morning recoveries
// land on the days they did when each was looked up on its own,
// in any zone and in any order of the log, on first and later builds alike.
TEST(HomeDays, SessionsMorningsAndEventsAddWhatTheyDidOneByOne) {
    const AdvisorCorpus corpus = test::fortnightCorpus();
    const PhoneLibrary libraries[] = {test::fortnightLibrary(), test::fortnightBoardLibrary(),
                                      bench::realisticLibrary(366)};
    for (const char* zoneName : {"Europe/Warsaw", "Pacific/Auckland"}) {
        test::ZoneGuard zone(zoneName);
        // Taken by reference because the check below recognises the third library by its address;
        // a copy would never match.
        for (const PhoneLibrary& given : libraries) {
            // The generated year (both switches of the clocks) once, in one
            // zone: the fixtures cover the rest.
            if (&given == &libraries[2] && zoneName != std::string_view("Europe/Warsaw")) continue;
            // The expected map is worked out anew for each order, since moods and stress follow
            // the log and may differ between the two.
            for (const PhoneLibrary& library : {given, reversedLog(given)}) {
                const auto data = PhoneData::make(library);
                const auto sessions = TrainingSessions::make(corpus, *data, data->dayRows(), LocalZone());
                const auto want = daysEventByEvent(corpus, library, sessions);
                // Two empty maps would be equal and prove nothing.
                ASSERT_FALSE(want.empty());
                EXPECT_EQ(HomeDays::make(corpus, *data, data->dayRows(), sessions), want) << zoneName;
                // The same call on the same snapshot: whatever the first build left there must not
                // be lost or added twice.
                EXPECT_EQ(HomeDays::make(corpus, *data, data->dayRows(), sessions), want) << zoneName;
                // This overload starts from the library's text, not from the snapshot used above.
                EXPECT_EQ(HomeDays::make(corpus, library, sessions), want) << zoneName;
            }
        }
    }
}
