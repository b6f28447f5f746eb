/*
 * Tests when BoardCache rebuilds its boards and what they then hold. Each refresh compares a token
 * made from the inputs with the one of the last build; equal tokens build nothing, and refresh
 * returns false. The tests change one input at a time and watch that result, the token and the
 * rebuild count. The last test compares every board with its builder called directly. The current
 * time is passed in but is no part of the token, so a later clock alone doesn't cause a rebuild.
 */
#include "boards/BoardCache.h"

#include "support/Printers.h"

#include "../../../bench/BenchLibrary.h"
#include "core/health/Fortnight.h"
#include "lab/LabEngine.h"
#include "lab/LabReceiptRecord.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <functional>

using namespace vitrel;

namespace {

const QDateTime kNow(QDate(2026, 12, 14), QTime(9, 0), QTimeZone::utc());

// Owns what a refresh reads. Tests change a field and call inputs() again; a change to library
// needs ++revision too, as nothing here does that by itself.
struct Data {
    AdvisorCorpus corpus;
    PhoneLibrary library;
    quint64 revision = 1;
    qint64 meals = 0;
    std::vector<MacFavorite> mac;

    BoardCache::Inputs inputs() const { return {corpus, library, revision, meals, mac}; }
};

// Three library keys of known length and one day, the starting point for the counts in the token
// tests.
Data base() {
    Data d;
    d.corpus.updatedAt = QStringLiteral("2026-12-13T08:00:00Z");
    AdvisorDay day;
    day.date = QStringLiteral("2026-12-12");
    d.corpus.days = {day};
    d.library[QStringLiteral("@events/log_v1")] = QStringLiteral("[]");
    d.library[QStringLiteral("@nights/derived_v1")] = QStringLiteral("{\"nights\":{}}");
    d.library[QStringLiteral("@settings/units")] = QStringLiteral("\"metric\"");
    return d;
}

MacFavorite favorite(const QString& id) {
    MacFavorite f;
    f.id = id;
    f.summary = QStringLiteral("Oats");
    f.calories = 300;
    f.createdAt = QStringLiteral("2026-12-01T08:00:00Z");
    return f;
}

TEST(BoardCache, TokenTextHasEveryPartInOrder) {
    Data d = base();
    d.library[QStringLiteral("@history/daily_v1")] = QStringLiteral("[\"\u00e9\"]"); // 2 bytes for é
    BoardCache cache;
    // In order: meals revision 0, the update time, 1 day, 4 keys, seven text lengths, library
    // revision 1. Lengths are in UTF-8 bytes, so the five characters of the history entry count as
    // 6, and the nights entry as 13. The units entry has no length of its own and shows just in
    // the key count.
    EXPECT_EQ(cache.tokenOf(d.inputs()).text(), QStringLiteral("0#2026-12-13T08:00:00Z#1#4#2#0#0#13#6#0#0#1"));
}

// Each part of the token, changed alone (with a new library revision where the
// library changes, as the listener gives), changes the token and rebuilds.
TEST(BoardCache, EveryPartOfTheTokenRebuilds) {
    // partDiffers names the part that has to change. This matters where a case moves two parts: a
    // new key comes with a new revision, and the rebuild alone wouldn't prove that the key count
    // is in the token.
    const struct {
        const char* name;
        std::function<void(Data&)> change;
        std::function<bool(const BoardCache::Token&, const BoardCache::Token&)> partDiffers;
    } cases[] = {
        {"meals revision", [](Data& d) { d.meals = 1; },
         [](auto& a, auto& b) { return a.mealsRevision != b.mealsRevision; }},
        {"updatedAt only", [](Data& d) { d.corpus.updatedAt = QStringLiteral("2026-12-14T08:00:00Z"); },
         [](auto& a, auto& b) { return a.updatedAt != b.updatedAt; }},
        {"day count", [](Data& d) { d.corpus.days.push_back(d.corpus.days.front()); },
         [](auto& a, auto& b) { return a.days != b.days; }},
        {"key count",
         [](Data& d) {
             d.library[QStringLiteral("@other/key")] = QStringLiteral("1");
             ++d.revision;
         },
         [](auto& a, auto& b) { return a.keys != b.keys; }},
        {"library revision alone", [](Data& d) { ++d.revision; },
         [](auto& a, auto& b) { return a.libraryRevision != b.libraryRevision; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Data d = base();
        BoardCache cache;
        ASSERT_TRUE(cache.refresh(d.inputs(), kNow));
        // A copy, because the refresh below replaces the token held by the cache.
        const BoardCache::Token before = *cache.token();
        c.change(d);
        EXPECT_TRUE(cache.refresh(d.inputs(), kNow));
        EXPECT_TRUE(c.partDiffers(before, *cache.token()));
        EXPECT_EQ(cache.rebuilds(), 2u);
    }

    for (size_t i = 0; i < BoardCache::tokenKeys().size(); ++i) {
        const QString key = BoardCache::tokenKeys()[i];
        SCOPED_TRACE(key.toStdString());
        Data d = base();
        BoardCache cache;
        ASSERT_TRUE(cache.refresh(d.inputs(), kNow));
        const BoardCache::Token before = *cache.token();
        // Ten spaces change the length but not the JSON value of an entry that exists: [] goes
        // from 2 to 12. A missing key is created here and goes from 0 to 10, which also raises the
        // key count, so the length is checked at its own index.
        d.library[key] = d.library[key] + QStringLiteral("          ");
        ++d.revision;
        EXPECT_TRUE(cache.refresh(d.inputs(), kNow));
        EXPECT_NE(before.lengths[i], cache.token()->lengths[i]);
    }
}

TEST(BoardCache, UnchangedDataBuildsNothingAndANewDayAloneNeither) {
    Data d = base();
    BoardCache cache;
    EXPECT_TRUE(cache.refresh(d.inputs(), kNow));
    EXPECT_FALSE(cache.refresh(d.inputs(), kNow));
    // A whole day later with the same inputs still builds nothing; a caller that needs boards for
    // the new day has to force it, as invalidate does below.
    EXPECT_FALSE(cache.refresh(d.inputs(), kNow.addDays(1)));
    EXPECT_EQ(cache.rebuilds(), 1u);

    // A new corpus alone rebuilds from the same records of the library.
    const PhoneDataPtr records = cache.data();
    d.corpus.updatedAt = QStringLiteral("2026-12-14T08:00:00Z");
    EXPECT_TRUE(cache.refresh(d.inputs(), kNow));
    // Compares pointers, not contents: the records are read once per library revision and shared
    // by later builds.
    EXPECT_EQ(cache.data(), records);
    ++d.revision;
    EXPECT_TRUE(cache.refresh(d.inputs(), kNow));
    // The text of the library is the same, but a new revision is enough to read the records again.
    EXPECT_NE(cache.data(), records);
    cache.invalidate();
    EXPECT_TRUE(cache.refresh(d.inputs(), kNow));
}

TEST(BoardCache, FavouritesAreMergedUnderTheirKey) {
    Data d = base();
    BoardCache cache;
    // Neither the phone nor the Mac has favourites: no key, length 0.
    EXPECT_EQ(cache.boardLibrary(d.inputs()).count(BoardCache::favoritesKey), 0u);
    // Index 6 is the place of the favourites among the token's lengths. A missing entry counts as
    // 0 here, while the merge key below marks it with -1.
    EXPECT_EQ(cache.tokenOf(d.inputs()).lengths[6], 0);
    EXPECT_EQ(cache.favoritesMergeKey(), QStringLiteral("0#0#-1"));

    // One Mac favourite and meals revision 1 give the two leading 1s of the merge key; its last
    // number is the length of the phone's own entry.
    d.mac = {favorite(QStringLiteral("m1"))};
    d.meals = 1;
    const PhoneLibrary merged = cache.boardLibrary(d.inputs());
    ASSERT_EQ(merged.count(BoardCache::favoritesKey), 1u);
    EXPECT_TRUE(merged.at(BoardCache::favoritesKey).contains(QStringLiteral("\"m1\"")));
    EXPECT_EQ(d.library.count(BoardCache::favoritesKey), 0u) << "the given library is never changed";
    EXPECT_EQ(cache.favoritesMergeKey(), QStringLiteral("1#1#-1"));

    // An empty phone entry (length 0) is not a missing one (-1).
    d.library[BoardCache::favoritesKey] = QString();
    EXPECT_EQ(BoardCache::mergeKey(1, 1, QString()), QStringLiteral("1#1#0"));
    (void)cache.boardLibrary(d.inputs());
    // The remembered key belongs to the latest merge, so boardLibrary has to run first; its result
    // isn't needed.
    EXPECT_EQ(cache.favoritesMergeKey(), QStringLiteral("1#1#0"));
}

} // namespace

// Every board of a rebuild is what its builder makes of the board library on
// its own, on the first rebuild of a snapshot and on a later one for a new
// corpus, which reads what the snapshot derived the first time.
// The phone's new favourites of the same length as the old ones are not the old ones.
TEST(BoardCache, NewFavouritesOfTheSameLengthAreMergedAnew) {
    Data d = base();
    // Both texts are 29 characters long, so the token's length and the merge key come out equal
    // for them. The new library revision is what tells them apart.
    d.library[BoardCache::favoritesKey] = QStringLiteral(R"([{"id":"a","summary":"Oats"}])");
    BoardCache cache;
    cache.refresh(d.inputs(), kNow, QTimeZone::utc());
    d.library[BoardCache::favoritesKey] = QStringLiteral(R"([{"id":"b","summary":"Eggs"}])");
    ++d.revision;
    cache.refresh(d.inputs(), kNow, QTimeZone::utc());
    EXPECT_EQ(cache.library().at(BoardCache::favoritesKey), d.library.at(BoardCache::favoritesKey));
    // The merged library and the records read from it are checked separately, since either could
    // still hold the old entry.
    EXPECT_EQ(cache.data()->text(BoardCache::favoritesKey), d.library.at(BoardCache::favoritesKey));
}

TEST(BoardCache, BoardsAreTheirBuildersOnTheBoardLibrary) {
    Data d;
    d.library = bench::realisticLibrary(120); // every board has days to build from
    d.corpus = test::fortnightCorpus();
    d.corpus.updatedAt = QStringLiteral("2026-12-13T08:00:00Z");
    d.mac = {favorite(QStringLiteral("mac-1"))};
    BoardCache cache;
    // Round 0 reads a new library; round 1 keeps its revision and drops one day of the corpus, so
    // the boards are built again from records already in use.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) d.corpus.days.pop_back(); // same library, another corpus
        d.corpus.updatedAt = QStringLiteral("2026-12-1%1T08:00:00Z").arg(3 + round);
        ASSERT_TRUE(cache.refresh(d.inputs(), kNow, QTimeZone::utc()));
        // The builders need the merged library: d.library lacks the Mac favourite that the cache's
        // boards include.
        const PhoneLibrary library = cache.boardLibrary(d.inputs());
        // Built first, because the home and rhythm boards take its sessions, nights, vo2 and
        // profile.
        const HealthBoard health = HealthBoard::make(d.corpus, library, kNow);
        EXPECT_EQ(cache.health(), health);
        EXPECT_EQ(cache.home(), HomeBoard::make(d.corpus, library, health.sessions, health.vo2, health.profile));
        EXPECT_EQ(cache.rhythm(), RhythmBoard::make(library, health.nights, health.sessions));
        EXPECT_EQ(cache.findings(), Findings::make(library, kNow, QTimeZone::utc()));
        const auto days = LabEngine::days(d.corpus, library);
        EXPECT_EQ(cache.labDays(), days);
        const LabLog log = LabLog::make(library);
        EXPECT_EQ(cache.labLog(), log);
        EXPECT_EQ(cache.labCatalog(), LabCatalog::make(log, days, LabEngine::dayKey(kNow)));
        EXPECT_EQ(cache.labNightSources(), LabSource::nightSources(library));
        // Keeps the comparison above from passing on two empty maps.
        EXPECT_FALSE(cache.labNightSources().empty());
    }
    EXPECT_EQ(cache.rebuilds(), 2u);
}
