/*
 * Checks the training sessions built from phone records against golden records, on fixture
 * libraries, on generated ones and on odd event texts. A helper reads the records afresh for each
 * call, and one test instead keeps a single snapshot across several time zones and compares it
 * with fresh reads. The three-year library is compared by digest.
 */
#include "Fortnight.h"
#include "health/TrainingSessions.h"
#include "phone/PhoneData.h"
#include "support/GoldenRecords.h"
#include "support/TestSupport.h"

#include "../../../bench/BenchLibrary.h"

#include <gtest/gtest.h>

namespace vitrel {
namespace {

// The corpus is empty, so sessions can come only from the library itself.
std::vector<TrainingSession> fromRecords(const PhoneLibrary& library, const LocalZone& zone) {
    return TrainingSessions::make(AdvisorCorpus(), PhoneData::read(library), {}, zone);
}

// The sessions from the records are the text path's, field for field.
TEST(TrainingSessionsRecords, GiveTheTextPathsSessions) {
    test::Golden golden;
    const LocalZone zone;
    const PhoneLibrary libraries[] = {test::fortnightLibrary(), test::fortnightBoardLibrary(),
                                      bench::realisticLibrary(90)};
    for (const PhoneLibrary& library : libraries) {
        const auto got = fromRecords(library, zone);
        ASSERT_FALSE(got.empty());
        EXPECT_TRUE(golden.check(QStringLiteral("sessions"), got));
    }
}

TEST(TrainingSessionsRecords, SlowThreeGeneratedYearsGiveTheirSessions) {
    test::Golden golden;
    const LocalZone zone;
    const PhoneLibrary library = bench::realisticLibrary(3 * 365 + 1);
    EXPECT_TRUE(golden.checkDigest(QStringLiteral("sessions"), fromRecords(library, zone)));
}

// A snapshot works out its workout sessions once; every later build, in
// whatever zone it runs, reads them again and gives the text path's sessions.
TEST(TrainingSessionsRecords, OneSnapshotServesEveryZone) {
    test::Golden golden;
    const PhoneLibrary libraries[] = {test::fortnightLibrary(), bench::realisticLibrary(90)};
    for (const PhoneLibrary& library : libraries) {
        // Made once, outside the zone loop, so that all three builds share it.
        const auto data = PhoneData::make(library);
        // Warsaw comes again after Los Angeles to show that a build in another zone leaves nothing
        // behind in the snapshot.
        for (const char* zoneName : {"Europe/Warsaw", "America/Los_Angeles", "Europe/Warsaw"}) {
            // The guard must come before the LocalZone below, which is meant to be constructed
            // while the named zone is in force.
            test::ZoneGuard guard(zoneName);
            const LocalZone zone;
            const auto got = TrainingSessions::make(AdvisorCorpus(), *data, {}, zone);
            ASSERT_FALSE(got.empty());
            EXPECT_TRUE(golden.check(QString::fromUtf8(zoneName), got));
            EXPECT_EQ(got, fromRecords(library, zone));
        }
    }
}

TEST(TrainingSessionsRecords, GiveTheTextPathsSessionsOnOddEvents) {
    test::Golden golden;
    const LocalZone zone;
    // Among the oddities are a boolean duration, mixed tags, an empty id, a missing timestamp, one
    // with a date only, a repeated "kind" member, and an id written with a combining accent.
    const char* logs[] = {
        R"([{"kind":"workout","id":"a","timestamp":"2026-03-05T07:00:00Z","durationMinutes":true,"rpe":6.5,)"
        R"("indoor":1,"tags":["x",1],"notes":"","customName":"","subtype":"custom","activityType":"trailRun"}])",
        R"([{"kind":"workout","id":"","timestamp":"2026-03-05T07:00:00Z"},{"kind":"workout","id":"b"},)"
        R"({"kind":"workout","id":"c","timestamp":"2026-03-05"},{"kind":"workout","kind":"event","id":"d"}])",
        R"([{"kind":"workout","id":"e\u0301","timestamp":"2026-03-05T07:00:00+02:00","source":"healthkit",)"
        R"("customName":"Lunch run","durationMinutes":1e300}])",
    };
    // The first summary's key is the composed form of the accented letter, while the event's id
    // uses the decomposed form. This pins how the two are matched.
    const char* derived =
        R"({"summaries":{"\u00e9":{"avgHr":140.5,"hrr":{"value":-0.5,"reason":"no_tail"},"zoneMinutes":[1,2,3,4,5],)"
        R"("spark":[{"t":0,"v":1},{"v":2}],"loadEstimated":true,"distanceMetres":5100},"a":{"hrr":7},"c":3}})";
    for (const char* log : logs) {
        SCOPED_TRACE(log);
        // The derived summaries stay the same for each log, so the results differ only through the
        // events.
        const PhoneLibrary library{{TrainingSessions::eventsKey, test::qs(log)},
                                   {TrainingSessions::workoutsKey, test::qs(derived)}};
        EXPECT_TRUE(golden.check(QStringLiteral("fromRecords"), fromRecords(library, zone)));
    }
}

} // namespace
} // namespace vitrel
