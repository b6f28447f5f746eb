// Boards rebuilt on a worker thread: the cache keeps its boards until the new
// ones are in place, all in one step; of quick changes only the last is built,
// and its boards are those a fresh build gives.
#include "boards/BoardCache.h"

#include "support/Printers.h"

#include "../../../bench/BenchLibrary.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTimeZone>

using namespace vitrel;

namespace {

const QDateTime kBoardRebuilderNow(QDate(2026, 12, 14), QTime(9, 0), QTimeZone::utc());

// The meals revision stays 0 in inputs(), so a change of Mac favourites shows through the library
// text and not through that number.
struct BoardRebuilderData {
    AdvisorCorpus corpus;
    PhoneLibrary library;
    quint64 revision = 1;
    std::vector<MacFavorite> mac;

    BoardCache::Inputs inputs() const { return {corpus, library, revision, 0, mac}; }
};

// A phone-written library of `days` days up to `last`, one revision each.
BoardRebuilderData dataOf(int days, const QDate& last, quint64 revision) {
    BoardRebuilderData d;
    d.library = bench::phoneWrittenLibrary(days, last);
    // The update time follows the last day, so data sets with different last days differ in their
    // tokens by more than the revision.
    d.corpus.updatedAt = last.toString(Qt::ISODate) + QStringLiteral("T07:00:00Z");
    d.revision = revision;
    return d;
}

// Everything a reader of the cache sees.
struct Seen {
    // Fields hold values, so a snapshot stays as it was when the cache takes new boards. Their
    // order has to match the list in seen().
    std::optional<BoardCache::Token> token;
    HealthBoard health;
    HomeBoard home = HomeBoard::empty();
    RhythmBoard rhythm = RhythmBoard::empty();
    std::vector<Finding> findings;
    std::vector<AdvisorDay> labDays;
    LabLog labLog;
    LabCatalog labCatalog = LabCatalog::empty();
    std::map<QString, QString> labNightSources;
    PhoneDataPtr data;
    // The records are compared by content, since two builds of the same data hold different
    // objects. Both pointers have to be null or both set, and the contents are read just when they
    // are set.
    bool operator==(const Seen& o) const {
        return token == o.token && health == o.health && home == o.home && rhythm == o.rhythm &&
               findings == o.findings && labDays == o.labDays && labLog == o.labLog && labCatalog == o.labCatalog &&
               labNightSources == o.labNightSources && bool(data) == bool(o.data) && (!data || *data == *o.data);
    }
};

Seen seen(const BoardCache& c) {
    return {c.token(),  c.health(),  c.home(),    c.rhythm(),          c.findings(),
            c.labDays(), c.labLog(), c.labCatalog(), c.labNightSources(), c.data()};
}

// The reference result: the same inputs built directly on the calling thread in a cache of its
// own, with the same time and zone as the requests.
Seen fresh(const BoardRebuilderData& d) {
    BoardCache cache;
    cache.refresh(d.inputs(), kBoardRebuilderNow, QTimeZone::utc());
    return seen(cache);
}

// Runs the event loop until the rebuilder is idle, checking at every turn
// that the cache shows one of `allowed`, whole.
void settle(BoardRebuilder& rebuilder, const BoardCache& cache, const std::vector<const Seen*>& allowed) {
    // A limit of 60 seconds, so a build that never finishes fails the test and doesn't hang it.
    const QDeadlineTimer deadline(60'000);
    while (rebuilder.busy() && !deadline.hasExpired()) {
        // Each turn handles events for about 5 ms at most, which keeps the checks close together.
        // If the rebuilder is idle from the start, no turn runs and no boards are compared.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const Seen now = seen(cache);
        bool known = false;
        for (const Seen* s : allowed)
            known = known || now == *s;
        // A failed ASSERT leaves this helper but not the test that called it, so the checks after
        // settle still run.
        ASSERT_TRUE(known) << "the cache showed boards of no whole build";
    }
    ASSERT_FALSE(rebuilder.busy());
}

} // namespace

TEST(BoardRebuilder, TheOldBoardsStayUntilTheNewOnesAreInPlaceInOneStep) {
    const BoardRebuilderData a = dataOf(120, QDate(2026, 12, 10), 1);
    const BoardRebuilderData b = dataOf(150, QDate(2026, 12, 14), 2);
    const Seen freshA = fresh(a);
    const Seen freshB = fresh(b);
    // With equal boards the test couldn't see a change at all.
    ASSERT_FALSE(freshA == freshB);

    BoardCache cache;
    cache.refresh(a.inputs(), kBoardRebuilderNow, QTimeZone::utc());
    // Declared after the cache and so destroyed before it, which keeps the cache alive for as long
    // as the rebuilder exists.
    BoardRebuilder rebuilder(cache);
    // Set up before the request, so that no signal can be missed.
    QSignalSpy adopted(&rebuilder, &BoardRebuilder::adopted);
    rebuilder.request(b.inputs(), kBoardRebuilderNow, QTimeZone::utc());
    EXPECT_TRUE(rebuilder.busy());
    // No events have been handled since the request, so the new boards can't be in place yet, even
    // if the worker is already done.
    EXPECT_TRUE(seen(cache) == freshA);
    settle(rebuilder, cache, {&freshA, &freshB});
    EXPECT_TRUE(seen(cache) == freshB);
    EXPECT_EQ(adopted.count(), 1);
    // One for the direct refresh and one for the adopted build.
    EXPECT_EQ(cache.rebuilds(), 2u);

    // Asking again for what the cache holds builds nothing.
    rebuilder.request(b.inputs(), kBoardRebuilderNow, QTimeZone::utc());
    EXPECT_FALSE(rebuilder.busy());
}

TEST(BoardRebuilder, QuickChangesGiveTheLastOneAsAFreshBuildWouldGiveIt) {
    const BoardRebuilderData a = dataOf(90, QDate(2026, 12, 10), 1);
    const BoardRebuilderData b = dataOf(120, QDate(2026, 12, 12), 2);
    BoardRebuilderData c = dataOf(150, QDate(2026, 12, 14), 3);
    // A Mac favourite makes the last request differ in more than its phone library, so the merge
    // on the worker is covered too.
    c.mac = {MacFavorite{}};
    c.mac.front().id = QStringLiteral("mac-oats");
    c.mac.front().summary = QStringLiteral("Oats");
    const Seen freshA = fresh(a);
    const Seen freshC = fresh(c);

    BoardCache cache;
    cache.refresh(a.inputs(), kBoardRebuilderNow, QTimeZone::utc());
    BoardRebuilder rebuilder(cache);
    QSignalSpy adopted(&rebuilder, &BoardRebuilder::adopted);
    rebuilder.request(b.inputs(), kBoardRebuilderNow, QTimeZone::utc());
    rebuilder.request(c.inputs(), kBoardRebuilderNow, QTimeZone::utc());
    // The boards of b aren't in the allowed list: showing them for even one turn fails.
    settle(rebuilder, cache, {&freshA, &freshC});
    EXPECT_TRUE(seen(cache) == freshC);
    EXPECT_EQ(adopted.count(), 1);
    // The build for b isn't counted, whether or not the worker had started on it.
    EXPECT_EQ(cache.rebuilds(), 2u);
}

TEST(BoardRebuilder, BoardsTheCacheBuiltItselfMeanwhileAreNotReplacedByOlderOnes) {
    const BoardRebuilderData a = dataOf(90, QDate(2026, 12, 10), 1);
    const BoardRebuilderData b = dataOf(120, QDate(2026, 12, 12), 2);
    const BoardRebuilderData c = dataOf(150, QDate(2026, 12, 14), 3);
    const Seen freshA = fresh(a);
    const Seen freshC = fresh(c);

    BoardCache cache;
    cache.refresh(a.inputs(), kBoardRebuilderNow, QTimeZone::utc());
    BoardRebuilder rebuilder(cache);
    QSignalSpy adopted(&rebuilder, &BoardRebuilder::adopted);
    rebuilder.request(b.inputs(), kBoardRebuilderNow, QTimeZone::utc());
    // Builds c at once, while the request for b is still open. From here on the cache holds newer
    // boards than the worker will deliver.
    cache.refresh(c.inputs(), kBoardRebuilderNow, QTimeZone::utc());
    // Just c is allowed, as the direct refresh had finished before the first turn of the loop.
    settle(rebuilder, cache, {&freshC});
    EXPECT_TRUE(seen(cache) == freshC);
    EXPECT_EQ(adopted.count(), 0);
}

// The records the worker read for the library are handed on for its other readers.
TEST(BoardRebuilder, TheRecordsReadOnTheWorkerAreHandedOn) {
    const BoardRebuilderData a = dataOf(60, QDate(2026, 12, 14), 4);
    BoardCache cache;
    // A cache that was never refreshed has no token and no records; it is what readers see until
    // the first adoption.
    const Seen none = seen(cache);
    const Seen freshA = fresh(a);
    BoardRebuilder rebuilder(cache);
    QSignalSpy adopted(&rebuilder, &BoardRebuilder::adopted);
    // The counter is shared by all caches, and fresh(a) above raised it too. It is read after that
    // call and compared as a difference.
    const quint64 makes = PhoneData::makes();
    rebuilder.request(a.inputs(), kBoardRebuilderNow, QTimeZone::utc());
    settle(rebuilder, cache, {&none, &freshA});
    ASSERT_EQ(adopted.count(), 1);
    // The signal carries the library revision first, here the 4 given to dataOf, so a receiver can
    // tell which library the records belong to.
    EXPECT_EQ(adopted.front().at(0).toULongLong(), 4u);
    // The same object, not an equal copy.
    EXPECT_EQ(adopted.front().at(1).value<PhoneDataPtr>(), cache.data());
    // One reading serves both the worker and the adoption; a second would mean the library was
    // parsed again on the way.
    EXPECT_EQ(PhoneData::makes() - makes, 1u);
}
