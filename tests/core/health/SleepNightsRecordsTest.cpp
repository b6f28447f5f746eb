/*
 * Checks that nights and merged days built from a phone library come out equal by different
 * routes: freshly read records, the library itself, and one snapshot that is used again. For
 * nights, the corpus and library are first merged into days, the days go into SleepNights::make,
 * and the result is held against golden records as well as against the other routes. For merged
 * days, the reference is the snapshot's rows gathered by date. Non-empty assertions keep two empty
 * lists from passing as equal.
 */
#include "Fortnight.h"
#include "HealthTestSupport.h"
#include "health/HealthBoard.h"
#include "health/SleepNights.h"
#include "support/GoldenRecords.h"

#include "../../../bench/BenchLibrary.h"

#include <gtest/gtest.h>

namespace vitrel {
namespace {

// Whole nights, recovery mornings included, from the records are the text
// path's: on the fixtures, on three generated years and on odd night texts.
TEST(SleepNightsRecords, GiveTheTextPathsNights) {
    test::Golden golden;
    const LocalZone zone;
    const AdvisorCorpus corpus = test::fortnightCorpus();
    const PhoneLibrary libraries[] = {test::fortnightLibrary(), test::fortnightBoardLibrary(),
                                      bench::realisticLibrary(90)};
    for (const PhoneLibrary& library : libraries) {
        const auto days = HealthBoard::mergedDaily(corpus, library);
        const auto want = SleepNights::make(days, PhoneData::read(library), zone);
        EXPECT_TRUE(golden.check(QStringLiteral("nights with days"), want));
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(SleepNights::make(days, PhoneData::read(library), zone), want);
        // This overload takes neither records nor a zone, and must agree with the call that is
        // given a default LocalZone.
        EXPECT_EQ(SleepNights::make(days, library), want);
        EXPECT_TRUE(golden.check(QStringLiteral("SleepNights::make"),
                                 SleepNights::make({}, PhoneData::read(library), zone)));
        // What one snapshot works out once serves every later build, whatever its days.
        const auto data = PhoneData::make(library);
        // The snapshot's first build is given no days, so anything it keeps from this call must
        // not leak into the two builds with days below.
        EXPECT_EQ(SleepNights::make({}, *data, zone), SleepNights::make({}, PhoneData::read(library), zone));
        EXPECT_EQ(SleepNights::make(days, *data, zone), want);
        // The same call again: the first build with days must leave the snapshot unchanged for the
        // next.
        EXPECT_EQ(SleepNights::make(days, *data, zone), want);
    }
}

TEST(SleepNightsRecords, SlowThreeGeneratedYearsGiveTheirNights) {
    test::Golden golden;
    const LocalZone zone;
    // 3 * 365 + 1 is 1096 days, three years with one leap day.
    const PhoneLibrary library = bench::realisticLibrary(3 * 365 + 1);
    const auto days = HealthBoard::mergedDaily(test::fortnightCorpus(), library);
    const auto want = SleepNights::make(days, PhoneData::read(library), zone);
    EXPECT_TRUE(golden.checkDigest(QStringLiteral("nights"), want));
    EXPECT_EQ(SleepNights::make(days, *PhoneData::make(library), zone), want);
}

TEST(SleepNightsRecords, GiveTheTextPathsNightsOnOddTexts) {
    test::Golden golden;
    const LocalZone zone;
    // The first text mixes wrong types, fractions and an empty stage; the second repeats a date
    // key and has an accented letter in both its composed and decomposed forms. In the third the
    // nights member is a list, and the last is no JSON at all.
    const char* nights[] = {
        R"({"nights":{"2026-03-01":{"asleepMinutes":true,"totals":{"DEEP":60.5,"REM":"9","AWAKE":30},)"
        R"("segments":[{"stage":"CORE","minutes":30,"t0":0},{"stage":"","minutes":3},{"stage":"REM","minutes":-1}],)"
        R"("score":81.5,"efficiency":1e300,"startIso":"2026-03-01T23:10:00.5+01:00","endIso":"2026-03-02",)"
        R"("source":"Watch\u00a0Ultra"},"2026-03-02":{"totals":{"AWAKE":40}},"2026-03-03":5,)"
        R"("2026-03-04":{"segments":[{"stage":"DEEP","minutes":20},7]}}})",
        R"({"nights":{"2026-03-01":{"score":1},"2026-03-01":{"asleepMinutes":400},"\u00e9":{"asleepMinutes":1},)"
        R"("e\u0301":{"asleepMinutes":2}}})",
        R"({"nights":[]})",
        "not json",
    };
    const char* recovery =
        R"({"2026-03-02":{"score":71.5,"label":"Good","components":{"sleep":80,"hrv":true,"rhr":"x"}},)"
        R"("2026-03-03":{},"2026-03-04":{"score":"9"},"2026-03-05":{"score":1e300},"2026-03-05":{"score":-3.5}})";
    // The day shares its date with entries in the first two texts, so its 50 deep minutes meet the
    // first text's DEEP total of 60.5.
    const auto days = std::vector<AdvisorDay>{[] {
        AdvisorDay d;
        d.date = QStringLiteral("2026-03-01");
        d.deepMinutes = 50;
        d.hrv = 41.5;
        return d;
    }()};
    for (const char* text : nights) {
        SCOPED_TRACE(text);
        const PhoneLibrary library{{SleepNights::nightsKey, test::qs(text)},
                                   {SleepNights::recoveryKey, test::qs(recovery)}};
        EXPECT_TRUE(golden.check(QStringLiteral("SleepNights::make"),
                                 SleepNights::make(days, PhoneData::read(library), zone)));
    }
}

} // namespace
} // namespace vitrel

namespace vitrel {
namespace {

// The merged days of a snapshot, its row measures read once, are those of its
// rows gathered by date on every call, with or without a corpus.
TEST(MergedDays, FromASnapshotAreThoseOfItsRowsByDate) {
    const PhoneLibrary libraries[] = {test::fortnightLibrary(), test::fortnightBoardLibrary(),
                                      bench::realisticLibrary(366)};
    for (const PhoneLibrary& library : libraries) {
        const auto data = PhoneData::make(library);
        DayRowsByDate byDate;
        // try_emplace keeps the first row of a date and ignores later ones, so the reference
        // depends on the order of dayRows().
        for (const DayRow& row : data->dayRows())
            byDate.try_emplace(row.date, row);
        // With the empty corpus the rows alone must still yield days, which the assertion below
        // demands.
        for (const AdvisorCorpus& corpus : {test::fortnightCorpus(), AdvisorCorpus()}) {
            const auto want = HealthBoard::mergedDays(corpus, byDate);
            ASSERT_FALSE(want.empty());
            EXPECT_EQ(HealthBoard::mergedDays(corpus, *data), want);
            // Asked twice on purpose: the second answer comes from a snapshot that has already
            // served one.
            EXPECT_EQ(HealthBoard::mergedDays(corpus, *data), want);
            EXPECT_EQ(HealthBoard::mergedDaily(corpus, library), want);
        }
    }
}

} // namespace
} // namespace vitrel
