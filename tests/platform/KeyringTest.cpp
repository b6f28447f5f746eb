#include "stores/KeychainStore.h"
#include "platform/SecretServiceKeyring.h"

#include "common/Ids.h"
#include "support/OwnKeyring.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

#include <QCoro/QCoroTask>

// These talk to a real Secret Service, only the private one of the test run.

using namespace vitrel;
using namespace std::chrono_literals;
using Status = KeyringReply::Status;

namespace {

#define REQUIRE_OWN_KEYRING()                                                                                \
    if (!test::onOwnKeyring())                                                                               \
    GTEST_SKIP() << "not on the private keyring of ./build.sh test (VITREL_TEST_KEYRING=1 on its own "       \
                    "session bus): the keyring tests never touch a person's own keyring"

// A service of its own per test, so tests running side by side never meet.
QString testService() {
    return QStringLiteral("com.vitrel.advisor.test.") + newId();
}

// The items the keyring holds for (service, account), as the desktop's own tool sees them.
int itemCount(const QString& service, const QString& account) {
    if (QStandardPaths::findExecutable(QStringLiteral("secret-tool")).isEmpty()) return -1;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("secret-tool"),
            {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("server"), service,
             QStringLiteral("user"), account});
    if (!p.waitForFinished(20000)) return -1;
    return int((QByteArray("\n") + p.readAll()).count("\n[/"));
}

std::optional<QByteArray> lookup(const QString& service, const QString& account) {
    QProcess p;
    p.start(QStringLiteral("secret-tool"),
            {QStringLiteral("lookup"), QStringLiteral("server"), service, QStringLiteral("user"), account});
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return std::nullopt;
    return p.readAllStandardOutput();
}

} // namespace

TEST(SecretServiceKeyring, WritesReadsReplacesAndRemoves) {
    REQUIRE_OWN_KEYRING();
    SecretServiceKeyring keyring(60s);
    const QString service = testService();
    const QString account = QStringLiteral("anthropic");

    EXPECT_EQ(QCoro::waitFor(keyring.read(service, account)).status, Status::NotFound);

    const KeyringReply written =
        QCoro::waitFor(keyring.write(service, account, QStringLiteral("sk-first \u00e9")));
    ASSERT_TRUE(written.ok()) << written.detail.toStdString();
    const KeyringReply read = QCoro::waitFor(keyring.read(service, account));
    ASSERT_TRUE(read.ok()) << read.detail.toStdString();
    EXPECT_EQ(read.secret, QStringLiteral("sk-first \u00e9").toUtf8());

    ASSERT_TRUE(QCoro::waitFor(keyring.write(service, account, QStringLiteral("sk-second"))).ok());
    EXPECT_EQ(QCoro::waitFor(keyring.read(service, account)).secret, QByteArray("sk-second"));
    EXPECT_EQ(itemCount(service, account), 1); // replaced in place, not added beside
    EXPECT_EQ(QCoro::waitFor(keyring.read(service, QStringLiteral("openai"))).status, Status::NotFound);

    const KeyringReply removed = QCoro::waitFor(keyring.remove(service, account));
    EXPECT_TRUE(removed.ok() || removed.status == Status::NotFound) << removed.detail.toStdString();
    EXPECT_EQ(QCoro::waitFor(keyring.read(service, account)).status, Status::NotFound);
    EXPECT_EQ(itemCount(service, account), 0);
    const KeyringReply again = QCoro::waitFor(keyring.remove(service, account));
    EXPECT_TRUE(again.ok() || again.status == Status::NotFound);
}

TEST(SecretServiceKeyring, ProviderKeysLiveUnderTheAppServiceAndSurviveARelaunch) {
    REQUIRE_OWN_KEYRING();
    auto keyring = std::make_shared<SecretServiceKeyring>(60s);
    const QString account = QStringLiteral("gemini");
    {
        KeychainStore store(keyring);
        const Result<void> saved = QCoro::waitFor(store.set(QStringLiteral("AIza-test-key"), account));
        ASSERT_TRUE(saved) << saved.error().toStdString();
        EXPECT_EQ(QCoro::waitFor(store.get(account)), QStringLiteral("AIza-test-key"));
    }
    EXPECT_EQ(lookup(QStringLiteral("com.vitrel.advisor.mac"), account), QByteArray("AIza-test-key"));

    KeychainStore relaunched(keyring);
    EXPECT_TRUE(QCoro::waitFor(relaunched.has(account)));
    EXPECT_EQ(QCoro::waitFor(relaunched.get(account)), QStringLiteral("AIza-test-key"));
    EXPECT_TRUE(QCoro::waitFor(relaunched.remove(account)));
    EXPECT_FALSE(QCoro::waitFor(relaunched.has(account)));
    EXPECT_FALSE(QCoro::waitFor(KeychainStore(keyring).get(account)));
}

// Three reads of a key saved through the store all return it, from the store
// that saved it and from one started afresh over the same keyring.
TEST(SecretServiceKeyring, EveryReadOfASavedKeyReturnsIt) {
    REQUIRE_OWN_KEYRING();
    auto keyring = std::make_shared<SecretServiceKeyring>(60s);
    const QString service = testService();
    const QString account = QStringLiteral("anthropic");
    const QString key = QStringLiteral("sk-ant-every-read");
    KeychainStore saving(keyring, service);
    const Result<void> saved = QCoro::waitFor(saving.set(key, account));
    ASSERT_TRUE(saved) << saved.error().toStdString();
    KeychainStore relaunched(keyring, service);
    for (KeychainStore* store : {&saving, &relaunched}) {
        SCOPED_TRACE(store == &saving ? "the store that saved it" : "a store started afresh");
        for (int read = 1; read <= 3; ++read)
            EXPECT_EQ(QCoro::waitFor(store->get(account)), key) << "read " << read;
    }
    EXPECT_TRUE(QCoro::waitFor(saving.remove(account)));
}

// Run in a child process whose session bus address leads nowhere: there is no
// Secret Service at all. Saving must fail with a clear text, and the key must
// not turn up in any file (no plain-text fallback).
TEST(SecretServiceKeyring, WithoutASecretServiceSavingFailsAndStoresNothing) {
    const QString secret = QStringLiteral("sk-never-stored-") + newId();
    if (qEnvironmentVariableIsSet("VITREL_KEYRING_CHILD")) {
        auto keyring = std::make_shared<SecretServiceKeyring>(20s);
        KeychainStore store(keyring);
        const Result<void> saved = QCoro::waitFor(
            store.set(qEnvironmentVariable("VITREL_KEYRING_CHILD"), QStringLiteral("anthropic")));
        ASSERT_FALSE(saved);
        std::printf("SAVE-ERROR:%s\n", qPrintable(saved.error()));
        std::fflush(stdout);
        EXPECT_FALSE(QCoro::waitFor(store.has(QStringLiteral("anthropic"))));
        EXPECT_FALSE(QCoro::waitFor(store.get(QStringLiteral("anthropic"))));
        return;
    }

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QDir root(home.path());
    for (const char* sub : {"config", "data", "cache", "runtime"})
        ASSERT_TRUE(root.mkpath(QLatin1String(sub)));
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VITREL_KEYRING_CHILD"), secret);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + root.filePath(QStringLiteral("no-such-bus")));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
    env.remove(QStringLiteral("DISPLAY"));

    const testing::TestInfo* self = testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QLatin1String(self->test_suite_name()), QLatin1String(self->name()))});
    ASSERT_TRUE(child.waitForStarted(10000));
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished(5000);
        FAIL() << "the keyring call without a Secret Service did not finish";
    }
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The person reads what to do; the system's reason is in the warning log.
    EXPECT_TRUE(output.contains(QStringLiteral(
        "SAVE-ERROR:Could not save the key. No keyring service is running: start your desktop's keyring "
        "(for example GNOME Keyring or KWallet) and try again.")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral(
        "Could not save the anthropic key in the keyring: the system keyring is not available (")))
        << output.toStdString();
    EXPECT_FALSE(output.contains(secret));

    QDirIterator files(home.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_FALSE(f.readAll().contains(secret.toUtf8()))
            << "the key was written to " << path.toStdString();
    }
}
