/*
 * Checks how the memory of shown findings, daily card counts and lint counts is written, read
 * back, merged and kept on disk. The text form is fixed to the byte; missing parts read as empty,
 * while malformed ones reject the whole memory. Merging takes the later entry or the larger count
 * for each key. The store keeps all this in a single file, turns an absent file into an empty
 * memory, and moves one it cannot read out of the way so that a later save does not destroy it.
 */
#include "report/gate/ReportMemory.h"
#include "support/Printers.h"
#include "common/Json.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace vitrel;
using Direction = ReportCandidate::Direction;
using Entry = ReportMemory::Entry;

namespace {

Entry entry(const char* lastShown, Direction d = Direction::up, qint64 tier = 2,
            const char* confidence = "high") {
    return Entry{QString::fromUtf8(lastShown), d, tier, QString::fromUtf8(confidence)};
}

// The slash in the first key lets the store test show that escaping survives the trip through the
// file.
ReportMemory sample() {
    ReportMemory m;
    m.shown.emplace(QStringLiteral("sleep/length.week_up"), entry("2026-03-04"));
    m.shown.emplace(QStringLiteral("hrv.down"), entry("2026-03-01", Direction::down, 1, "low"));
    m.daily.emplace(QStringLiteral("2026-03-04"), 2);
    m.lint.emplace(QStringLiteral("numbers"), 3);
    return m;
}

} // namespace

TEST(ReportMemory, FileBytesAreSortedCompactWithEscapedSlashes) {
    ReportMemory m;
    m.shown.emplace(QStringLiteral("a/b"), entry("2026-03-04", Direction::steady, 0, "medium"));
    m.daily.emplace(QStringLiteral("2026-03-04"), 1);
    m.lint.emplace(QStringLiteral("rule"), 4);
    // Keys are sorted at every level, also inside an entry, and the slash in a/b is written with a
    // backslash before it. The raw string literal keeps that backslash as it is.
    EXPECT_EQ(m.encoded(),
              QByteArray(R"({"daily":{"2026-03-04":1},"lint":{"rule":4},"shown":{"a\/b":)"
                         R"({"confidenceClass":"medium","direction":"steady","lastShown":"2026-03-04",)"
                         R"("sizeTier":0}}})"));
    // An empty memory still writes its three parts.
    EXPECT_EQ(ReportMemory().encoded(), QByteArray(R"({"daily":{},"lint":{},"shown":{}})"));
}

TEST(ReportMemory, ReadingIsLenientAtTheTopOnly) {
    struct Case {
        const char* json;
        bool reads;
    };
    // A missing or null part counts as empty, but what is present must have the right type. An
    // array in place of a map, 1.5 or true as a count, an unknown direction or an entry without
    // sizeTier rejects everything, not only that entry.
    const Case cases[] = {
        {R"({"shown":{}})", true},
        {R"({})", true},
        {R"({"daily":null,"lint":{"x":1}})", true},
        {R"({"daily":[]})", false},
        {R"({"daily":{"2026-03-04":1.5}})", false},
        {R"({"lint":{"x":true}})", false},
        {R"({"shown":{"k":{"confidenceClass":"high","direction":"up","lastShown":"2026-03-04"}}})", false},
        {R"({"shown":{"k":{"confidenceClass":"high","direction":"left","lastShown":"2026-03-04","sizeTier":1}}})",
         false},
        {R"({"shown":{"k":{"confidenceClass":"high","direction":"up","lastShown":"2026-03-04","sizeTier":1}}})",
         true},
    };
    for (const Case& c : cases) {
        const auto parsed = json::parse(QByteArray(c.json));
        ASSERT_TRUE(parsed) << c.json;
        EXPECT_EQ(ReportMemory::fromJson(parsed.value()).has_value(), c.reads) << c.json;
    }
    const auto onlyShown = ReportMemory::fromJson(json::parse(QByteArray(R"({"shown":{}})")).value());
    EXPECT_EQ(*onlyShown, ReportMemory());
}

TEST(ReportMemory, MergeKeepsTheLaterEntryAndTheLargerCount) {
    ReportMemory mine;
    // The two sides disagree on the direction of k, so the direction in the result tells which
    // entry was taken.
    mine.shown.emplace(QStringLiteral("k"), entry("2026-03-04", Direction::up));
    mine.shown.emplace(QStringLiteral("only.mine"), entry("2026-01-01"));
    mine.daily.emplace(QStringLiteral("2026-03-04"), 1);
    mine.lint.emplace(QStringLiteral("a"), 5);
    ReportMemory theirs;
    theirs.shown.emplace(QStringLiteral("k"), entry("2026-03-01", Direction::down));
    theirs.shown.emplace(QStringLiteral("blank"), entry(""));
    theirs.daily.emplace(QStringLiteral("2026-03-04"), 2);
    theirs.daily.emplace(QStringLiteral("2026-03-05"), 1);
    theirs.lint.emplace(QStringLiteral("a"), 2);

    // Counts merge by maximum, so merging the same memory twice changes nothing, where adding
    // would count cards again.
    const ReportMemory m = mine.merged(theirs);
    EXPECT_EQ(m.shown.at(QStringLiteral("k")).direction, Direction::up);
    EXPECT_EQ(m.shown.count(QStringLiteral("only.mine")), 1u);
    EXPECT_EQ(m.shown.count(QStringLiteral("blank")), 0u);  // an empty lastShown is never later
    EXPECT_EQ(m.daily.at(QStringLiteral("2026-03-04")), 2); // not 3
    EXPECT_EQ(m.daily.at(QStringLiteral("2026-03-05")), 1);
    EXPECT_EQ(m.lint.at(QStringLiteral("a")), 5);

    // Swapped dates: theirs is later and is taken; equal dates keep mine.
    theirs.shown[QStringLiteral("k")].lastShown = QStringLiteral("2026-03-05");
    EXPECT_EQ(mine.merged(theirs).shown.at(QStringLiteral("k")).direction, Direction::down);
    theirs.shown[QStringLiteral("k")].lastShown = QStringLiteral("2026-03-04");
    EXPECT_EQ(mine.merged(theirs).shown.at(QStringLiteral("k")).direction, Direction::up);
}

TEST(ReportMemoryStore, SavesAndLoadsThroughTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ReportMemoryStore store(dir.path(), systemClock());
    EXPECT_EQ(QFileInfo(store.filePath()).fileName(), "report-memory.json");

    // An absent file is a normal start: empty memory and no error text.
    const auto missing = store.load();
    EXPECT_EQ(missing.memory, ReportMemory());
    EXPECT_TRUE(missing.error.isEmpty());

    ASSERT_TRUE(store.save(sample()));
    // A second store object holds nothing from the save, so equality here proves that the contents
    // came from the file.
    const auto loaded = ReportMemoryStore(dir.path(), systemClock()).load();
    EXPECT_TRUE(loaded.error.isEmpty());
    EXPECT_EQ(loaded.memory, sample());
    EXPECT_TRUE(test::readAll(store.filePath()).contains(R"("sleep\/length.week_up")"));

    ASSERT_TRUE(store.remove());
    EXPECT_FALSE(QFileInfo::exists(store.filePath()));
}

TEST(ReportMemoryStore, UnreadableFileIsMovedAsideNotOverwritten) {
    // Three ways to be unreadable: broken JSON, valid JSON that is not an object, and an object
    // whose entry lacks fields.
    for (const char* bytes : {"{", "[1,2]", R"({"shown":{"k":{"direction":"up"}}})"}) {
        // A new directory for each round keeps the number of files set aside at exactly one.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = QDir(dir.path()).filePath(QStringLiteral("report-memory.json"));
        ASSERT_TRUE(test::writeAll(path, bytes));

        ReportMemoryStore store(dir.path(), systemClock());
        const auto loaded = store.load();
        EXPECT_EQ(loaded.memory, ReportMemory()) << bytes;
        const QStringList aside =
            QDir(dir.path()).entryList({QStringLiteral("report-memory.json.unreadable-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << bytes;
        EXPECT_EQ(test::readAll(QDir(dir.path()).filePath(aside.first())), QByteArray(bytes));
        EXPECT_EQ(loaded.error, QStringLiteral("Could not read report-memory.json; it was kept as ") +
                                    aside.first() + QStringLiteral("."));

        // The next save writes a fresh file beside the kept one.
        ASSERT_TRUE(store.save(sample()));
        EXPECT_EQ(ReportMemoryStore(dir.path(), systemClock()).load().memory, sample());
        // Read again after the save, to show that saving leaves the kept copy alone.
        EXPECT_EQ(test::readAll(QDir(dir.path()).filePath(aside.first())), QByteArray(bytes));
    }
}
