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

// One rebuild from a snapshot (the day rows read once and shared by the three
// boards) gives the boards the text entry points give.
TEST(BoardsFromRecords, GiveTheTextEntryPointsBoards) {
    const QDateTime now(QDate(2026, 12, 14), QTime(8, 0), QTimeZone::utc());
    const PhoneLibrary libraries[] = {test::fortnightLibrary(), test::fortnightBoardLibrary(),
                                      bench::realisticLibrary(3 * 365 + 1)};
    for (const PhoneLibrary& library : libraries) {
        const AdvisorCorpus corpus = test::fortnightCorpus();
        const HealthBoard fromTexts = HealthBoard::make(corpus, library, now);

        const auto data = PhoneData::make(library);
        const auto& rows = data->dayRows();
        EXPECT_EQ(rows, HealthRows::daily(library));
        EXPECT_FALSE(rows.empty());
        EXPECT_EQ(&data->dayRows(), &rows); // merged once per snapshot
        const HealthBoard health = HealthBoard::make(corpus, *data, rows, now);
        EXPECT_EQ(health, fromTexts);
        EXPECT_FALSE(health.sessions.empty());
        EXPECT_EQ(HomeBoard::make(corpus, *data, rows, health.sessions, health.vo2, health.profile),
                  HomeBoard::make(corpus, library, fromTexts.sessions, fromTexts.vo2, fromTexts.profile));
        const RhythmBoard rhythm = RhythmBoard::make(*data, rows, health.nights, health.sessions);
        // The caffeine of the log is gathered once per snapshot.
        const auto nightRows = RhythmBoard::nightRowsOf(health.nights, health.sessions, data->events);
        EXPECT_FALSE(nightRows.empty());
        EXPECT_EQ(RhythmBoard::nightRowsOf(health.nights, health.sessions, *data), nightRows);
        EXPECT_EQ(RhythmBoard::nightRowsOf(health.nights, health.sessions, *data), nightRows);
        EXPECT_EQ(rhythm, RhythmBoard::make(library, fromTexts.nights, fromTexts.sessions));
        EXPECT_EQ(Findings::fromData(*data, now, QTimeZone::utc()), Findings::make(library, now, QTimeZone::utc()));
        // A second rebuild reads what the first derived from the snapshot and
        // gives the same boards.
        const HealthBoard again = HealthBoard::make(corpus, *data, rows, now);
        EXPECT_EQ(again, fromTexts);
        EXPECT_EQ(HomeBoard::make(corpus, *data, rows, again.sessions, again.vo2, again.profile),
                  HomeBoard::make(corpus, library, fromTexts.sessions, fromTexts.vo2, fromTexts.profile));
        // Rows that are not the snapshot's own are read as given.
        const std::vector<DayRow> copy = rows;
        EXPECT_EQ(HealthBoard::make(corpus, *data, copy, now), fromTexts);
        EXPECT_EQ(HomeBoard::make(corpus, *data, copy, health.sessions, health.vo2, health.profile),
                  HomeBoard::make(corpus, library, fromTexts.sessions, fromTexts.vo2, fromTexts.profile));
        // Without a corpus, the rows alone make the days.
        EXPECT_EQ(HealthBoard::make(AdvisorCorpus(), *data, rows, now), HealthBoard::make(AdvisorCorpus(), library, now));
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
    EXPECT_EQ(*seen.front(), HealthRows::daily(library));
    EXPECT_TRUE(PhoneData::read({}).dayRows().empty());
}

} // namespace
} // namespace vitrel
