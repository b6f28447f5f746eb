// One app per user: a second launch of the real program asks the running one
// to show itself and ends without touching the stores.
#include "app/shell/SingleInstance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace vitrel;

namespace {

// Files and folders, where the support helper lists files alone.
QStringList entriesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

TEST(SingleInstance, TheFirstHoldsTheLockAndALaterOneInTheSameFolderDoesNot) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString socket = dir.filePath(QStringLiteral("app.socket"));
    SingleInstance first(dir.filePath(QStringLiteral("data")), socket);
    EXPECT_TRUE(first.isPrimary());
    SingleInstance second(dir.filePath(QStringLiteral("data")), dir.filePath(QStringLiteral("other.socket")));
    EXPECT_FALSE(second.isPrimary());
    // Only the first listens; the socket is the user's alone.
    EXPECT_TRUE(QFile::exists(socket));
    EXPECT_EQ((QFile::permissions(socket) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup)).toInt(), 0);
}

TEST(SingleInstance, ALockLeftByAProcessThatIsGoneIsTakenOver) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile lock(dir.filePath(SingleInstance::kLockName));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // A process id no system hands out.
    lock.write("999999999\nVitrelAdvisor\n\n");
    lock.close();
    SingleInstance instance(dir.path(), dir.filePath(QStringLiteral("app.socket")));
    EXPECT_TRUE(instance.isPrimary());
}

TEST(SingleInstance, ASecondLaunchOfTheProgramShowsTheFirstAndEndsWithZero) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString runtime = home.filePath(QStringLiteral("run"));
    const QString dataHome = home.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Where the program keeps its data under this data home.
    const QString dataFolder = QDir(dataHome).filePath(QStringLiteral("Vitrel/VitrelAdvisor/VitrelAdvisor"));

    // This test plays the running app.
    SingleInstance running(dataFolder, QDir(runtime).filePath(QStringLiteral("VitrelAdvisor.socket")));
    ASSERT_TRUE(running.isPrimary());
    QSignalSpy shows(&running, &SingleInstance::showRequested);
    const QStringList before = entriesIn(dataFolder);

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    QSignalSpy finished(&second, &QProcess::finished);
    second.start(QStringLiteral(VITREL_APP_BINARY), {});
    ASSERT_TRUE(second.waitForStarted(10000)) << second.errorString().toStdString();
    // The event loop runs meanwhile, so the running side can answer.
    ASSERT_TRUE(finished.wait(60000)) << second.readAllStandardError().toStdString();

    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(shows.count(), 1);
    // It read and wrote no store: the data folder is as the first left it.
    EXPECT_EQ(entriesIn(dataFolder), before);
}
