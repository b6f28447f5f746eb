#include "Fortnight.h"
#include "TrainingSessionsTextPath.h"
#include "support/TestSupport.h"

#include "../../../bench/BenchLibrary.h"

#include <gtest/gtest.h>

namespace vitrel {
namespace {

std::vector<TrainingSession> fromRecords(const PhoneLibrary& library, const LocalZone& zone) {
    return TrainingSessions::make(AdvisorCorpus(), PhoneData::read(library), {}, zone);
}

// The sessions from the records are the text path's, field for field.
TEST(TrainingSessionsRecords, GiveTheTextPathsSessions) {
    const LocalZone zone;
    const PhoneLibrary libraries[] = {test::fortnightLibrary(), test::fortnightBoardLibrary(),
                                      bench::realisticLibrary(3 * 365 + 1)};
    for (const PhoneLibrary& library : libraries) {
        const auto want = test::textpath::sessions(library, zone);
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(fromRecords(library, zone), want);
    }
}

// A snapshot works out its workout sessions once; every later build, in
// whatever zone it runs, reads them again and gives the text path's sessions.
TEST(TrainingSessionsRecords, OneSnapshotServesEveryZone) {
    const PhoneLibrary libraries[] = {test::fortnightLibrary(), bench::realisticLibrary(3 * 365 + 1)};
    for (const PhoneLibrary& library : libraries) {
        const auto data = PhoneData::make(library);
        for (const char* zoneName : {"Europe/Warsaw", "America/Los_Angeles", "Europe/Warsaw"}) {
            test::ZoneGuard guard(zoneName);
            const LocalZone zone;
            const auto want = test::textpath::sessions(library, zone);
            ASSERT_FALSE(want.empty());
            EXPECT_EQ(TrainingSessions::make(AdvisorCorpus(), *data, {}, zone), want) << zoneName;
        }
    }
}

TEST(TrainingSessionsRecords, GiveTheTextPathsSessionsOnOddEvents) {
    const LocalZone zone;
    const char* logs[] = {
        R"([{"kind":"workout","id":"a","timestamp":"2026-03-05T07:00:00Z","durationMinutes":true,"rpe":6.5,)"
        R"("indoor":1,"tags":["x",1],"notes":"","customName":"","subtype":"custom","activityType":"trailRun"}])",
        R"([{"kind":"workout","id":"","timestamp":"2026-03-05T07:00:00Z"},{"kind":"workout","id":"b"},)"
        R"({"kind":"workout","id":"c","timestamp":"2026-03-05"},{"kind":"workout","kind":"event","id":"d"}])",
        R"([{"kind":"workout","id":"e\u0301","timestamp":"2026-03-05T07:00:00+02:00","source":"healthkit",)"
        R"("customName":"Lunch run","durationMinutes":1e300}])",
    };
    const char* derived =
        R"({"summaries":{"\u00e9":{"avgHr":140.5,"hrr":{"value":-0.5,"reason":"no_tail"},"zoneMinutes":[1,2,3,4,5],)"
        R"("spark":[{"t":0,"v":1},{"v":2}],"loadEstimated":true,"distanceMetres":5100},"a":{"hrr":7},"c":3}})";
    for (const char* log : logs) {
        SCOPED_TRACE(log);
        const PhoneLibrary library{{TrainingSessions::eventsKey, test::qs(log)},
                                   {TrainingSessions::workoutsKey, test::qs(derived)}};
        EXPECT_EQ(fromRecords(library, zone), test::textpath::sessions(library, zone));
    }
}

} // namespace
} // namespace vitrel
