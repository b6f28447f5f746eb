#include "common/StoreFile.h"
#include "stores/AppSupport.h"
#include "stores/Archive.h"
#include "stores/ChatStore.h"
#include "stores/CorpusStore.h"
#include "stores/MacFavorites.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace vitrel;

namespace {

// The usual desktop umask, under which plain files come out world-readable.
class Umask022 : public ::testing::Test {
protected:
    void SetUp() override { m_previous = ::umask(022); }
    void TearDown() override { ::umask(m_previous); }

    static mode_t mode(const QString& path) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
        return st.st_mode & 0777;
    }

private:
    mode_t m_previous = 0;
};

} // namespace

TEST_F(Umask022, TheDataFolderIsOwnerOnlyMadeOrFound) {
    QTemporaryDir base;
    const QString folder = *AppSupport::directory(base.path());
    EXPECT_EQ(mode(folder), 0700u);
    // A folder an earlier version left open is closed on the next start.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther));
    ASSERT_EQ(mode(folder), 0705u);
    EXPECT_EQ(*AppSupport::directory(base.path()), folder);
    EXPECT_EQ(mode(folder), 0700u);
}

TEST_F(Umask022, EveryStoreFileIsOwnerOnly) {
    QTemporaryDir base;
    const QString folder = *AppSupport::directory(base.path());
    const QDir dir(folder);

    ASSERT_TRUE(CorpusStore::inFolder(folder, systemClock()).save(AdvisorCorpus::empty()));
    ASSERT_TRUE(ArchiveStore(dir.filePath(Archive::fileName()), systemClock()).save(PhoneLibrary{}));
    ASSERT_TRUE(ChatStore(folder, systemClock()).save({}));
    ASSERT_TRUE(MacFavorites::save({}, dir.filePath(QStringLiteral("favorites.json")), systemClock()));
    // An old world-readable file is closed when it is next written.
    const QString old = dir.filePath(QStringLiteral("library.json"));
    ASSERT_TRUE(test::writeAll(old, "{}"));
    ASSERT_EQ(mode(old), 0644u);
    ASSERT_TRUE(StoreFile(old, systemClock()).write("{}"));

    const QStringList files = dir.entryList(QDir::Files);
    EXPECT_EQ(files.size(), 5) << files.join(u' ').toStdString();
    for (const QString& name : files)
        EXPECT_EQ(mode(dir.filePath(name)), 0600u) << name.toStdString();
}

TEST_F(Umask022, AStoreFileMakesItsMissingFolderOwnerOnly) {
    QTemporaryDir base;
    const QString folder = base.filePath(QStringLiteral("a/VitrelAdvisor"));
    ASSERT_TRUE(StoreFile(folder + QStringLiteral("/chats.json"), systemClock()).write("[]"));
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(mode(folder + QStringLiteral("/chats.json")), 0600u);
}
