#include "core/health/Fortnight.h"

#include "../../../bench/BenchLibrary.h"
#include "health/HealthBoard.h"
#include "home/Findings.h"
#include "home/HomeBoard.h"
#include "home/RhythmBoard.h"
#include "phone/PhoneData.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <atomic>
#include <thread>

namespace vitrel {
namespace {

// Every rebuild from a snapshot (the day rows merged once and shared by the
// three boards, what the boards derive kept with the snapshot) gives the
// boards of a fresh reading whose rows are not its own, so that nothing
// derived is kept: on the first rebuild, and on a second that reads what the
// first derived.
TEST(BoardsFromRecords, RebuildsFromASnapshotGiveTheBoardsOfAFreshReading) {
    const QDateTime now(QDate(2026, 12, 14), QTime(8, 0), QTimeZone::utc());
    const PhoneLibrary libraries[] = {test::fortnightLibrary(), test::fortnightBoardLibrary(),
                                      bench::realisticLibrary(90)};
    for (const PhoneLibrary& library : libraries) {
        const AdvisorCorpus corpus = test::fortnightCorpus();
        const auto data = PhoneData::make(library);
        const auto& rows = data->dayRows();
        EXPECT_FALSE(rows.empty());
        EXPECT_EQ(&data->dayRows(), &rows); // merged once per snapshot

        const PhoneData fresh = PhoneData::read(library);
        const std::vector<DayRow> freshRows = PhoneDayRows::read(library);
        EXPECT_EQ(rows, freshRows);
        const HealthBoard health = HealthBoard::make(corpus, fresh, freshRows, now);
        EXPECT_FALSE(health.sessions.empty());
        const HomeBoard home = HomeBoard::make(corpus, fresh, freshRows, health.sessions, health.vo2, health.profile);
        const RhythmBoard rhythm = RhythmBoard::make(fresh, freshRows, health.nights, health.sessions);
        for (int rebuild = 1; rebuild <= 2; ++rebuild) {
            SCOPED_TRACE(rebuild);
            const HealthBoard again = HealthBoard::make(corpus, *data, rows, now);
            EXPECT_EQ(again, health);
            EXPECT_EQ(HomeBoard::make(corpus, *data, rows, again.sessions, again.vo2, again.profile), home);
            EXPECT_EQ(RhythmBoard::make(*data, rows, again.nights, again.sessions), rhythm);
        }
        EXPECT_EQ(HealthBoard::make(corpus, *data, now), health);
        // The caffeine of the log is gathered once per snapshot.
        const auto nightRows = RhythmBoard::nightRowsOf(health.nights, health.sessions, fresh.events);
        EXPECT_FALSE(nightRows.empty());
        EXPECT_EQ(RhythmBoard::nightRowsOf(health.nights, health.sessions, *data), nightRows);
        EXPECT_EQ(RhythmBoard::nightRowsOf(health.nights, health.sessions, *data), nightRows);
        EXPECT_EQ(Findings::fromData(*data, now, QTimeZone::utc()), Findings::fromData(fresh, now, QTimeZone::utc()));
        // Without a corpus, the rows alone make the days.
        EXPECT_EQ(HealthBoard::make(AdvisorCorpus(), *data, rows, now),
                  HealthBoard::make(AdvisorCorpus(), fresh, freshRows, now));
    }
}

// Threads sharing one snapshot derive each record once and see the same one.
TEST(BoardsFromRecords, DerivedRecordsMadeOnceAcrossThreads) {
    struct Probe {
        int value = 0;
    };
    const auto data = PhoneData::make(test::fortnightLibrary());
    std::atomic<int> made{0};
    std::vector<const Probe*> seen(6, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            seen[i] = &data->derived<Probe>([&made] { return Probe{++made}; });
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(made.load(), 1);
    for (const Probe* p : seen)
        EXPECT_EQ(p, seen.front());
    EXPECT_EQ(seen.front()->value, 1);
}

// Threads sharing one snapshot see one merge of the day rows.
TEST(BoardsFromRecords, DayRowsMergedOnceAcrossThreads) {
    const PhoneLibrary library = test::fortnightLibrary();
    const auto data = PhoneData::make(library);
    std::vector<const std::vector<DayRow>*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = &data->dayRows(); });
    for (std::thread& t : threads)
        t.join();
    for (const auto* rows : seen)
        EXPECT_EQ(rows, seen.front());
    EXPECT_EQ(*seen.front(), PhoneDayRows::read(library));
    EXPECT_TRUE(PhoneData::read({}).dayRows().empty());
}

} // namespace
} // namespace vitrel
