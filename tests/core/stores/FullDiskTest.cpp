// A save is done only when every byte reached the disk. Each store is saved in
// a child process whose files may not grow past a few bytes: the save must
// fail, the previous file must stay byte for byte, and no temporary file may
// be left beside it.
#include "common/StoreFile.h"
#include "home/BriefBaseline.h"
#include "lab/LabStore.h"
#include "artifacts/ArtifactStore.h"
#include "report/runs/ReportBook.h"
#include "report/gate/ReportMemory.h"
#include "report/records/ReportRoutine.h"
#include "stores/Archive.h"
#include "stores/ChatStore.h"
#include "stores/CorpusStore.h"
#include "stores/MacFavorites.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <functional>
#include <memory>

#include <unistd.h>

using namespace vitrel;

namespace {

// The fileName must be the file that save writes inside the folder: the test uses it to measure
// the new text and to plant the previous file.
struct StoreCase {
    const char* name;
    QString fileName;
    std::function<bool(const QString& folder)> save; // saves the store's new text into the folder
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the same namespace
// as StoreCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const StoreCase& c, std::ostream* os) {
    *os << c.name;
}

// Nothing here is random, so the size measured in the unlimited save also holds for the limited
// ones.
ChatSession aChat() {
    ChatSession chat;
    chat.id = QUuid::fromString(QStringLiteral("{7d3f6f2e-6c51-4b8e-9c1e-0a5b7d1c2e3f}"));
    chat.title = QStringLiteral("Sleep and training");
    chat.createdAt = QStringLiteral("2025-03-01T08:00:00Z");
    chat.updatedAt = chat.createdAt;
    return chat;
}

// Each closure builds its store from the folder it is given, so one case can save first to the
// scratch folder and then to each limited one. Some stores take the folder and others the full
// path, hence the mix of plain f and QDir(f).filePath(). A new store needs an entry here to be
// covered.
std::vector<StoreCase> stores() {
    return {
        {"corpus", QStringLiteral("corpus.json"),
         [](const QString& f) {
             return CorpusStore::inFolder(f, systemClock()).save(AdvisorCorpus::empty()).ok();
         }},
        {"archive", Archive::fileName(),
         [](const QString& f) {
             return ArchiveStore(QDir(f).filePath(Archive::fileName()), systemClock())
                 .save({{QStringLiteral("@vitrel/day_2025-03-01"), QStringLiteral("{\"steps\":1200.0}")}})
                 .ok();
         }},
        {"library", QStringLiteral("library.json"),
         [](const QString& f) {
             return StoreFile(QDir(f).filePath(QStringLiteral("library.json")), systemClock())
                 .write("{\"@vitrel/day_2025-03-01\":\"{}\"}")
                 .ok();
         }},
        {"chats", QStringLiteral("chats.json"),
         [](const QString& f) { return ChatStore(f, systemClock()).save({aChat()}).ok(); }},
        {"favorites", MacFavorites::fileName(),
         [](const QString& f) {
             MacFavorite meal;
             meal.id = QStringLiteral("m1");
             meal.summary = QStringLiteral("Porridge with berries");
             meal.calories = 350.0;
             return MacFavorites::save({meal}, QDir(f).filePath(MacFavorites::fileName()), systemClock())
                 .ok();
         }},
        {"lab", LabStore::fileName,
         [](const QString& f) {
             return LabStore(QDir(f).filePath(LabStore::fileName), systemClock()).save({}).ok();
         }},
        {"report memory", ReportMemory::fileName,
         [](const QString& f) {
             ReportMemory memory;
             memory.daily[QStringLiteral("2025-03-01")] = 2;
             memory.lint[QStringLiteral("digits")] = 1;
             return ReportMemoryStore(f, systemClock()).save(memory).ok();
         }},
        {"brief baseline", QStringLiteral("brief-baseline.json"),
         [](const QString& f) {
             BriefBaseline baseline;
             baseline.current[QStringLiteral("sleep.short")] = QStringLiteral("down:2");
             return BriefBaselineStore(f, systemClock()).save(baseline).ok();
         }},
        {"reports", ReportBook::fileName,
         [](const QString& f) {
             return ReportBook{ReportRoutine::builtIns(), {}}
                 .save(QDir(f).filePath(ReportBook::fileName), systemClock())
                 .ok();
         }},
        {"pages", QStringLiteral("artifacts.json"),
         [](const QString& f) { return ArtifactStore(f, systemClock()).save({}).ok(); }},
    };
}

class FullDisk : public ::testing::TestWithParam<StoreCase> {};

// Deliberately not JSON: the closures save without loading first, and the test compares only
// bytes.
const QByteArray kPrevious = QByteArrayLiteral("the previous file, which must survive\n");

} // namespace

TEST_P(FullDisk, ASaveThatCannotWriteEveryByteFailsAndKeepsThePreviousFile) {
    const StoreCase& store = GetParam();
    // The size of the new text, from a save with no limit.
    QTemporaryDir scratch;
    ASSERT_TRUE(store.save(scratch.path()));
    const qint64 size = QFileInfo(scratch.filePath(store.fileName)).size();
    // With at least two bytes, the size - 1 limit below is never zero and always cuts a text that
    // has begun.
    ASSERT_GT(size, 1);

    // The limits cover nothing written, one byte, a part, and all but the last byte. The last is
    // the hardest to notice, as only the final write or flush comes up short.
    for (const qint64 limit : {qint64(0), qint64(1), qint64(16), size - 1}) {
        // A limit that fits the whole text would let the save succeed. For a text of 10 bytes, 16
        // is skipped while 0, 1 and 9 still run.
        if (limit >= size) continue;
        SCOPED_TRACE(limit);
        QTemporaryDir dir;
        const QString path = dir.filePath(store.fileName);
        ASSERT_TRUE(test::writeAll(path, kPrevious));
        // An empty optional is kept apart from false, so a child that died is not mistaken for a
        // save that correctly reported failure.
        const std::optional<bool> saved = test::underFileSizeLimit(limit, [&] { return store.save(dir.path()); });
        ASSERT_TRUE(saved.has_value()) << "the child did not finish";
        EXPECT_FALSE(*saved) << "a save cut at " << limit << " of " << size << " bytes was reported done";
        EXPECT_EQ(test::readAll(path), kPrevious);
        // The exact listing would reveal a temporary file left behind by the failed save.
        EXPECT_EQ(test::filesIn(dir.path()), QStringList{store.fileName});
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStore, FullDisk, ::testing::ValuesIn(stores()),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "report memory" becomes "report_memory".
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

// The same on a real full file system, where one can be mounted: a small
// tmpfs filled to the last byte.
TEST(FullDiskTmpfs, ASaveOnAFullFileSystemFailsAndKeepsThePreviousFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    QTemporaryDir dir;
    // True only when the program started, ended within 30 seconds, did not crash and returned 0.
    const auto run = [](const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    if (!run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                       QStringLiteral("size=64k,mode=0700"), QStringLiteral("vitrel-full"), dir.path()}))
        GTEST_SKIP() << "this sandbox cannot mount a tmpfs";
    // Serves as a scope guard that also runs when an ASSERT leaves the test early. The pointer is
    // never used, but it must not be null or the deleter would not be called. Declared after dir,
    // it unmounts before dir tries to delete the folder.
    const std::unique_ptr<void, std::function<void(void*)>> unmount(
        &dir, [&](void*) { run(QStringLiteral("umount"), {dir.path()}); });
    const QString path = dir.filePath(QStringLiteral("chats.json"));
    ASSERT_TRUE(test::writeAll(path, kPrevious));
    // Fill what is left, to the last byte.
    {
        QFile filler(dir.filePath(QStringLiteral("filler")));
        // Unbuffered, so that write() reports what the file system took and not what fitted into a
        // buffer in memory.
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(512, 'x');
        // Whole blocks go in until one comes up short, then single bytes use up what is left.
        while (filler.write(block) == block.size()) {}
        while (filler.write("x", 1) == 1) {}
    }
    ChatSession chat = aChat();
    // Makes the new text at least 5000 bytes long, so the save needs space that the full disk no
    // longer has.
    chat.title = QString(5000, u'a');
    const Result<void> saved = ChatStore(dir.path(), systemClock()).save({chat});
    EXPECT_FALSE(saved.ok());
    EXPECT_EQ(test::readAll(path), kPrevious);
    EXPECT_EQ(test::filesIn(dir.path()), (QStringList{QStringLiteral("chats.json"), QStringLiteral("filler")}));
}

// A group of files goes in place together: a rename that fails part way puts
// the files already renamed back, so all are old or all are new.
TEST(CommitAll, ARenameThatFailsPartWayPutsTheEarlierFilesBack) {
    const QStringList names{QStringLiteral("corpus.json"), QStringLiteral("library.json"),
                            QStringLiteral("archive.json")};
    // Index 0 is left out because no earlier file would need putting back. With 1, one renamed
    // file has to be restored; with 2, two.
    for (int failing = 1; failing < 3; ++failing) {
        SCOPED_TRACE(failing);
        QTemporaryDir dir;
        std::vector<StoreFile::Staged> staged;
        for (const QString& name : names) {
            ASSERT_TRUE(test::writeAll(dir.filePath(name), "old " + name.toUtf8()));
            auto s = StoreFile(dir.filePath(name), systemClock()).stage("new " + name.toUtf8());
            ASSERT_TRUE(s.ok());
            staged.push_back(std::move(s).value());
        }
        const QString failingPath = dir.filePath(names[failing]);
        // The fault is a static hook that affects every StoreFile in the process, and it refers to
        // the local failingPath. It is therefore cleared right after the commit, before any check.
        StoreFile::setRenameFaultForTests([&](const QString& path) { return path == failingPath; });
        // Starts outside the valid indexes 0 to 2, so a commit that never sets it cannot pass by
        // chance.
        std::size_t failedAt = 99;
        const Result<void> done = StoreFile::commitAll(staged, &failedAt);
        StoreFile::setRenameFaultForTests({});
        EXPECT_FALSE(done.ok());
        EXPECT_EQ(failedAt, std::size_t(failing));
        for (const QString& name : names)
            EXPECT_EQ(test::readAll(dir.filePath(name)), "old " + name.toUtf8()) << name.toStdString();
        // The staged objects are destroyed before the folder is listed, so that only what the
        // commit itself left behind is counted.
        staged.clear();
        // Alphabetical order: archive, corpus, library.
        EXPECT_EQ(test::filesIn(dir.path()), (QStringList{names[2], names[0], names[1]}));
    }
    // A file that did not exist before is removed again.
    QTemporaryDir dir;
    std::vector<StoreFile::Staged> staged;
    for (const QString& name : names)
        staged.push_back(StoreFile(dir.filePath(name), systemClock()).stage("new").value());
    // Failing on the last name means the first two are already in place and have no old version to
    // return to, so the folder must end up empty.
    StoreFile::setRenameFaultForTests([&](const QString& path) { return path == dir.filePath(names[2]); });
    EXPECT_FALSE(StoreFile::commitAll(staged).ok());
    StoreFile::setRenameFaultForTests({});
    staged.clear();
    EXPECT_EQ(test::filesIn(dir.path()), QStringList{});

    // Without a fault every file is new and no kept copy is left.
    QTemporaryDir ok;
    staged.clear();
    for (const QString& name : names) {
        ASSERT_TRUE(test::writeAll(ok.filePath(name), "old"));
        staged.push_back(StoreFile(ok.filePath(name), systemClock()).stage("new " + name.toUtf8()).value());
    }
    ASSERT_TRUE(StoreFile::commitAll(staged).ok());
    for (const QString& name : names) EXPECT_EQ(test::readAll(ok.filePath(name)), "new " + name.toUtf8());
    // Exactly the three targets: a leftover backup or staged file would raise the count.
    EXPECT_EQ(test::filesIn(ok.path()).size(), 3);
}

// The refusal to write over an unreadable file that could not be moved aside
// holds however the folder is spelled: through a symlink, the same file.
TEST(StoreFileRefusal, HoldsThroughASymlinkedFolder) {
    QTemporaryDir base;
    const QString real = base.filePath(QStringLiteral("real"));
    ASSERT_TRUE(QDir().mkpath(real));
    const QString link = base.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(real, link));
    const QString path = real + QStringLiteral("/chats.json");
    ASSERT_TRUE(test::writeAll(path, "{\"not json"));
    // A locked folder stops the rename, which is what makes setAside() fail and the path become
    // blocked.
    if (!test::lockFolder(real, true)) GTEST_SKIP() << "this file system cannot lock a folder";
    StoreFile found(path, systemClock());
    (void)found.setAside();
    // Only noted here and asserted after unlocking, since an ASSERT that failed now would leave a
    // locked folder that cannot be cleaned up.
    const bool blocked = found.blocked();
    ASSERT_TRUE(test::lockFolder(real, false));
    ASSERT_TRUE(blocked);

    // A new object with a different spelling of the path still sees the block, so the block is not
    // held in one object or tied to the path text. The folder is writable again by now, so the
    // refused write is due to the block and not to permissions.
    StoreFile other(link + QStringLiteral("/chats.json"), systemClock());
    EXPECT_TRUE(other.blocked());
    EXPECT_FALSE(other.write("[]").ok());
    EXPECT_EQ(test::readAll(path), "{\"not json");
    // Removing the file through the store works even though writing to it was refused.
    ASSERT_TRUE(StoreFile(path, systemClock()).remove().ok());
}
