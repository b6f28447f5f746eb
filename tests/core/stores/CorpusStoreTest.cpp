/*
 * Covers how the application data folder is made and how the corpus is saved to and loaded from a
 * file. Loading a missing file gives the empty corpus without an error, while an unusable file is
 * renamed, reported and left for the next save to work around. A save that cannot be expressed in
 * JSON must leave the earlier file as it was. Most comparisons rest on sample(), which returns
 * equal values on every call.
 */
#include "stores/CorpusStore.h"
#include "stores/AppSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

using namespace vitrel;

namespace {

// The workouts list is set but empty, which has to survive a round trip. The JSON in
// UnknownMembersAreDropped spells out these same values, so change both together.
AdvisorCorpus sample() {
    AdvisorCorpus c;
    c.profile = QStringLiteral("runner");
    c.updatedAt = QStringLiteral("2026-12-12T18:20:12Z");
    AdvisorDay d;
    d.date = QStringLiteral("2026-12-12");
    d.steps = 8421;
    d.hrv = 41.7;
    d.workouts = std::vector<AdvisorWorkout>{};
    c.days.push_back(d);
    return c;
}

// Returns bare file names, so callers join them with the folder before reading.
QStringList setAside(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("corpus.json.unreadable-*")}, QDir::Files);
}

} // namespace

TEST(AppSupport, MakesTheFolderOnEveryCall) {
    QTemporaryDir base;
    const QString folder = *AppSupport::directory(base.path());
    EXPECT_EQ(folder, base.path() + QStringLiteral("/VitrelAdvisor"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // A marker file shows that a second call leaves the contents of an existing folder alone.
    ASSERT_TRUE(test::writeAll(folder + QStringLiteral("/corpus.json"), "{}"));
    EXPECT_EQ(*AppSupport::directory(base.path()), folder);
    EXPECT_EQ(test::readAll(folder + QStringLiteral("/corpus.json")), QByteArray("{}"));
    // With the folder gone, the third call must create it again and not rely on having done so
    // before.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(*AppSupport::directory(base.path()), folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(AppSupport, LivesInAppDataAndRefusesAMissingLocation) {
    QTemporaryDir tmp;
    const QByteArray previous = qgetenv("TMPDIR");
    // Points the temporary location at an empty folder, so that a fallback to it would leave a
    // trace there.
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    const Result<QString> none = AppSupport::directory(QString());
    // Restored before the first ASSERT, because a failing ASSERT leaves the test at once and would
    // skip it.
    qputenv("TMPDIR", previous);
    ASSERT_FALSE(none);
    EXPECT_TRUE(none.error().contains(QStringLiteral("no folder for application data")));
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + QStringLiteral("/VitrelAdvisor")));

    const Result<QString> data = AppSupport::directory();
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                         QStringLiteral("/VitrelAdvisor"));
    EXPECT_TRUE(QFileInfo(*data).isDir());
}

TEST(CorpusStore, SavesAndLoadsTheCorpus) {
    QTemporaryDir dir;
    CorpusStore store = CorpusStore::inFolder(dir.path(), systemClock());
    EXPECT_EQ(QFileInfo(store.filePath()).fileName(), QStringLiteral("corpus.json"));

    const CorpusStore::Loaded missing = store.load();
    EXPECT_EQ(missing.corpus, AdvisorCorpus::empty());
    EXPECT_TRUE(missing.error.isEmpty());

    ASSERT_TRUE(store.save(sample()));
    // Opens the same file through the constructor that takes a full path, whereas inFolder() adds
    // the file name itself.
    const CorpusStore::Loaded loaded = CorpusStore(store.filePath(), systemClock()).load();
    EXPECT_EQ(loaded.corpus, sample());
    EXPECT_TRUE(loaded.error.isEmpty());
}

TEST(CorpusStore, UnknownMembersAreDropped) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("corpus.json"));
    ASSERT_TRUE(
        test::writeAll(path, R"({"schema":1,"profile":"runner","extra":[1],"updatedAt":"2026-12-12T18:20:12Z",
        "days":[{"date":"2026-12-12","steps":8421,"hrv":41.7,"workouts":[],"mood":"ok"}]})"));
    // Equality with sample() shows both that "extra" and "mood" are ignored and that the known
    // members beside them are still read.
    const CorpusStore::Loaded loaded = CorpusStore(path, systemClock()).load();
    EXPECT_EQ(loaded.corpus, sample());
    EXPECT_TRUE(loaded.error.isEmpty());
}

TEST(CorpusStore, AnUnreadableFileIsKeptAsideAndNeverOverwritten) {
    // In turn: broken JSON, a day that lacks its date, a schema number given as a string, and a
    // list where an object belongs.
    const QByteArray unusable[] = {
        "{",
        R"({"schema":1,"profile":"","days":[{"steps":1}],"updatedAt":""})", // a day without a date
        R"({"schema":"1","profile":"","days":[],"updatedAt":""})",
        R"([])",
    };
    for (const QByteArray& bytes : unusable) {
        SCOPED_TRACE(bytes.constData());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("corpus.json"));
        ASSERT_TRUE(test::writeAll(path, bytes));

        CorpusStore store(path, systemClock());
        const CorpusStore::Loaded loaded = store.load();
        EXPECT_EQ(loaded.corpus, AdvisorCorpus::empty());

        const QStringList aside = setAside(dir.path());
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(test::readAll(dir.filePath(aside.first())), bytes);
        EXPECT_EQ(loaded.error, QStringLiteral("Could not read corpus.json; it was kept as ") +
                                    aside.first() + QStringLiteral("."));
        // The original path must be free, or the save below would be writing over the unreadable
        // bytes.
        EXPECT_FALSE(QFileInfo::exists(path));

        // The next save writes a new file beside the one kept aside.
        ASSERT_TRUE(store.save(sample()));
        EXPECT_EQ(CorpusStore(path, systemClock()).load().corpus, sample());
        EXPECT_EQ(test::readAll(dir.filePath(aside.first())), bytes);
    }
}

TEST(CorpusStore, ANumberThatIsNotFiniteFailsTheSaveAndKeepsTheFile) {
    QTemporaryDir dir;
    CorpusStore store = CorpusStore::inFolder(dir.path(), systemClock());
    ASSERT_TRUE(store.save(sample()));
    const QByteArray before = test::readAll(store.filePath());
    AdvisorCorpus bad = sample();
    // JSON has no way to write infinity, so the save has to fail as a whole.
    bad.days[0].weight = std::numeric_limits<double>::infinity();
    const Result<void> saved = store.save(bad);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(saved.error().isEmpty());
    // Compared byte for byte, which also rules out a rewrite of the old corpus in another form.
    EXPECT_EQ(test::readAll(store.filePath()), before);
}
