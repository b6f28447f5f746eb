#include "common/Clock.h"
#include "common/Settings.h"
#include "common/StoreFile.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace vitrel;

TEST(StoreFile, MissingFileIsNoError) {
    QTemporaryDir dir;
    StoreFile f(dir.filePath(QStringLiteral("x.json")), systemClock());
    const auto r = f.read();
    EXPECT_EQ(r.state, StoreFile::ReadState::Missing);
    EXPECT_TRUE(r.error.isEmpty());
}

TEST(StoreFile, UnusableFileIsMovedAsideAndTheNextWriteLeavesItAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lab.json"));
    ASSERT_TRUE(test::writeAll(path, "{"));
    StoreFile f(path, systemClock());
    const auto r = f.read();
    ASSERT_EQ(r.state, StoreFile::ReadState::Ok);
    const QString error = f.setAside();
    EXPECT_TRUE(
        error.startsWith(QStringLiteral("Could not read lab.json; it was kept as lab.json.unreadable-")))
        << error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(test::readAll(f.setAsidePath()), QByteArray("{"));
    ASSERT_TRUE(f.write("{}"));
    EXPECT_EQ(test::readAll(path), QByteArray("{}"));
    EXPECT_EQ(test::readAll(f.setAsidePath()), QByteArray("{"));

    // A second unreadable file in the same second gets its own name.
    ASSERT_TRUE(test::writeAll(path, "[["));
    StoreFile again(path, systemClock());
    again.setAside();
    EXPECT_NE(again.setAsidePath(), f.setAsidePath());
    EXPECT_EQ(test::readAll(again.setAsidePath()), QByteArray("[["));
}

using test::lockFolder;

TEST(StoreFile, FailedWriteKeepsTheOldBytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.json"));
    ASSERT_TRUE(test::writeAll(path, "old"));
    if (!lockFolder(dir.path(), true))
        GTEST_SKIP() << "this file system cannot make a folder read-only for root";
    StoreFile f(path, systemClock());
    const auto w = f.write("new");
    lockFolder(dir.path(), false);
    EXPECT_FALSE(w);
    EXPECT_EQ(w.error(), QStringLiteral("Could not save c.json."));
    EXPECT_EQ(test::readAll(path), QByteArray("old"));
}

TEST(StoreFile, WriteIntoAFileInPlaceOfTheFolderFails) {
    QTemporaryDir dir;
    ASSERT_TRUE(test::writeAll(dir.filePath(QStringLiteral("notadir")), "x"));
    StoreFile f(dir.filePath(QStringLiteral("notadir/c.json")), systemClock());
    EXPECT_FALSE(f.write("new"));
}

// A failure the person is told about in a fixed sentence leaves the system's
// reason in the log, once, as a warning; never what the file holds.
TEST(StoreFile, FailuresLogOneWarningWithTheReasonAndNothingOfTheContent) {
    const QByteArray content = R"({"hrv":61.5,"key":"sk-ant-secret"})";
    QTemporaryDir dir;
    ASSERT_TRUE(test::writeAll(dir.filePath(QStringLiteral("notadir")), "x"));
    {
        SCOPED_TRACE("a save");
        test::LogCapture log;
        StoreFile f(dir.filePath(QStringLiteral("notadir/c.json")), systemClock());
        ASSERT_FALSE(f.write(content));
        ASSERT_FALSE(f.detail().isEmpty());
        const std::vector<QString> warnings = log.warnings(QStringLiteral("vitrel.stores"));
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings.front(), QStringLiteral("Could not save c.json: ") + f.detail());
    }
    {
        SCOPED_TRACE("a file set aside");
        const QString path = dir.filePath(QStringLiteral("lab.json"));
        ASSERT_TRUE(test::writeAll(path, content));
        test::LogCapture log;
        StoreFile f(path, systemClock());
        ASSERT_EQ(f.read().state, StoreFile::ReadState::Ok);
        f.setAside(); // the owner could not use what it read
        const std::vector<QString> warnings = log.warnings(QStringLiteral("vitrel.stores"));
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings.front(),
                  QStringLiteral("Could not read lab.json; it was kept as ") + QFileInfo(f.setAsidePath()).fileName());
    }
    {
        SCOPED_TRACE("a file that cannot be read");
        const QString path = dir.filePath(QStringLiteral("big.json"));
        ASSERT_TRUE(test::writeAll(path, content));
        test::LogCapture log;
        StoreFile f(path, systemClock(), 8);
        ASSERT_EQ(f.read().state, StoreFile::ReadState::Unreadable);
        const std::vector<QString> warnings = log.warnings(QStringLiteral("vitrel.stores"));
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_TRUE(
            warnings.front().startsWith(QStringLiteral("Could not read big.json (File too large); it was "
                                                       "kept as big.json.unreadable-")))
            << warnings.front().toStdString();
    }
}

TEST(Settings, BoolsSurviveAsTextAndChangesSignalOnce) {
    auto s = Settings::inMemory();
    QSignalSpy spy(s.get(), &Settings::changed);
    s->setBool(QStringLiteral("home.layers.sleep"), false);
    EXPECT_EQ(spy.count(), 1);
    s->setBool(QStringLiteral("home.layers.sleep"), false);
    EXPECT_EQ(spy.count(), 1);
    s->setValue(QStringLiteral("menuBar.on"), QStringLiteral("false"));
    EXPECT_FALSE(s->boolValue(QStringLiteral("menuBar.on"), true));
    s->setValue(QStringLiteral("menuBar.on"), QStringLiteral("maybe"));
    EXPECT_TRUE(s->boolValue(QStringLiteral("menuBar.on"), true));
    EXPECT_FALSE(s->boolValue(QStringLiteral("vitrel.consent.openai"), false));
}

// The settings file holds the pairing code: owner-only, in an owner-only
// folder, under the usual umask; an older, looser file and folder are closed.
TEST(Settings, TheFileAndItsFolderAreOwnerOnly) {
    const mode_t previousMask = ::umask(022);
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0777u + 1;
    };
    QTemporaryDir base;
    const QString folder = base.filePath(QStringLiteral("Vitrel"));
    const QString file = folder + QStringLiteral("/VitrelAdvisor.conf");
    {
        std::unique_ptr<Settings> s = Settings::inFile(file);
        s->setString(QStringLiteral("vitrel.pairing.code"), QStringLiteral("123456"));
    }
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(mode(file), 0600u);
    EXPECT_TRUE(test::readAll(file).contains("123456"));

    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    {
        std::unique_ptr<Settings> s = Settings::inFile(file);
        EXPECT_EQ(s->string(QStringLiteral("vitrel.pairing.code")), QStringLiteral("123456"));
        s->setString(QStringLiteral("vitrel.pairing.code"), QStringLiteral("654321"));
        s->sync();
        EXPECT_EQ(mode(file), 0600u);
    }
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(mode(file), 0600u);
    ::umask(previousMask);
}
