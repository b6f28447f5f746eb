// Every store, one rule: an unreadable file that could not be moved aside is
// never written over, by the object that found it or by any other that saves
// the same path later.
#include "common/StoreFile.h"
#include "stores/Archive.h"
#include "stores/ChatStore.h"
#include "stores/CorpusStore.h"
#include "stores/MacFavorites.h"
#include "support/Printers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <functional>

using namespace vitrel;

namespace {

struct StoreCase {
    const char* name;
    QString fileName;
    // Each call makes its own store object, as the app does between a load
    // at start and a save much later.
    std::function<QString(const QString& folder)> load; // the load's error text
    std::function<Result<void>(const QString& folder)> save;
};

void PrintTo(const StoreCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<StoreCase> stores() {
    return {
        {"corpus", QStringLiteral("corpus.json"),
         [](const QString& folder) { return CorpusStore::inFolder(folder, systemClock()).load().error; },
         [](const QString& folder) {
             return CorpusStore::inFolder(folder, systemClock()).save(AdvisorCorpus::empty());
         }},
        {"archive", Archive::fileName(),
         [](const QString& folder) {
             ArchiveStore store(QDir(folder).filePath(Archive::fileName()), systemClock());
             (void)store.load();
             return store.loadError();
         },
         [](const QString& folder) {
             return ArchiveStore(QDir(folder).filePath(Archive::fileName()), systemClock())
                 .save({{QStringLiteral("@k"), QStringLiteral("v")}});
         }},
        {"chats", QStringLiteral("chats.json"),
         [](const QString& folder) { return ChatStore(folder, systemClock()).load().error; },
         [](const QString& folder) { return ChatStore(folder, systemClock()).save({}); }},
        {"favorites", MacFavorites::fileName(),
         [](const QString& folder) {
             return MacFavorites::load(QDir(folder).filePath(MacFavorites::fileName()), systemClock()).error;
         },
         [](const QString& folder) {
             return MacFavorites::save({}, QDir(folder).filePath(MacFavorites::fileName()), systemClock());
         }},
    };
}

class StoreRefusal : public ::testing::TestWithParam<StoreCase> {};

// Bytes no store can read: not JSON at all.
const QByteArray kUnreadable = QByteArrayLiteral("{\"not json");

} // namespace

TEST_P(StoreRefusal, AFileThatCouldNotBeMovedAsideIsNeverOverwritten) {
    const StoreCase& store = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(store.fileName);
    ASSERT_TRUE(test::writeAll(path, kUnreadable));
    if (!test::lockFolder(dir.path(), true)) GTEST_SKIP() << "this file system cannot lock a folder";

    const QString loadError = store.load(dir.path());
    EXPECT_EQ(loadError, QStringLiteral("Could not read ") + store.fileName +
                             QStringLiteral(", and it could not be moved aside; it will not be overwritten."));
    EXPECT_TRUE(StoreFile(path, systemClock()).blocked());

    // The folder takes files again, yet the refusal holds for a new object.
    ASSERT_TRUE(test::lockFolder(dir.path(), false));
    const Result<void> saved = store.save(dir.path());
    const Result<void> again = store.save(dir.path());
    EXPECT_FALSE(saved);
    EXPECT_FALSE(again);
    EXPECT_EQ(saved.error(), QStringLiteral("Could not save ") + store.fileName +
                                 QStringLiteral(": the unreadable file could not be moved aside."));
    EXPECT_EQ(test::readAll(path), kUnreadable);
    EXPECT_EQ(test::filesIn(dir.path()), QStringList{store.fileName});

    // The next load can move it aside: then saving is allowed, and the old bytes stay kept.
    EXPECT_TRUE(store.load(dir.path()).contains(QStringLiteral("it was kept as")));
    EXPECT_FALSE(StoreFile(path, systemClock()).blocked());
    EXPECT_TRUE(store.save(dir.path()));
    const QStringList files = test::filesIn(dir.path());
    ASSERT_EQ(files.size(), 2) << files.join(u' ').toStdString();
    EXPECT_EQ(test::readAll(dir.filePath(files.at(1))), kUnreadable);
}

INSTANTIATE_TEST_SUITE_P(EveryStore, StoreRefusal, ::testing::ValuesIn(stores()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StoreFile, AFailedWriteKeepsTheSystemsReasonBesideTheSentence) {
    QTemporaryDir dir;
    ASSERT_TRUE(test::writeAll(dir.filePath(QStringLiteral("notadir")), "x"));
    StoreFile f(dir.filePath(QStringLiteral("notadir/c.json")), systemClock());
    const auto written = f.write("new");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), QStringLiteral("Could not save c.json."));
    EXPECT_FALSE(f.detail().isEmpty());
}

TEST(StoreFile, StagedWritesLeaveTheFilesAloneUntilCommitted) {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.json"));
    const QString b = dir.filePath(QStringLiteral("b.json"));
    ASSERT_TRUE(test::writeAll(a, "old a"));
    StoreFile fa(a, systemClock());
    StoreFile fb(b, systemClock());
    {
        auto sa = fa.stage("new a");
        ASSERT_TRUE(sa);
        EXPECT_EQ(test::readAll(a), QByteArray("old a"));
        // Dropped without a commit: nothing changes, no temporary file stays.
    }
    EXPECT_EQ(test::readAll(a), QByteArray("old a"));
    EXPECT_EQ(test::filesIn(dir.path()), QStringList{QStringLiteral("a.json")});

    std::vector<StoreFile::Staged> staged;
    auto sa = fa.stage("new a");
    auto sb = fb.stage("new b");
    ASSERT_TRUE(sa && sb);
    staged.push_back(std::move(sa).value());
    staged.push_back(std::move(sb).value());
    ASSERT_TRUE(StoreFile::commitAll(staged));
    EXPECT_EQ(test::readAll(a), QByteArray("new a"));
    EXPECT_EQ(test::readAll(b), QByteArray("new b"));
}
