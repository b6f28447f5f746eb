#include "stores/KeychainStore.h"

#include "support/LogCapture.h"
#include "support/MemoryKeyring.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <functional>

using namespace vitrel;
using test::MemoryKeyring;
using Status = KeyringReply::Status;

namespace {

const QString anthropic = QStringLiteral("anthropic");
const QString openai = QStringLiteral("openai");

struct Fixture {
    std::shared_ptr<MemoryKeyring> keyring = std::make_shared<MemoryKeyring>();
    // A new store over the same keyring: the app after a relaunch.
    KeychainStore launch() const { return KeychainStore(keyring); }
    QByteArray stored(const QString& account) const {
        auto it = keyring->items.find({KeychainStore::serviceName(), account});
        return it == keyring->items.end() ? QByteArray() : it->second;
    }
};

} // namespace

TEST(KeychainStore, KeysLiveUnderTheAppServiceOneItemPerAccount) {
    Fixture f;
    KeychainStore store = f.launch();
    ASSERT_TRUE(QCoro::waitFor(store.set(QStringLiteral("sk-1"), anthropic)));
    ASSERT_TRUE(QCoro::waitFor(store.set(QStringLiteral("sk-2"), anthropic)));
    ASSERT_TRUE(QCoro::waitFor(store.set(QStringLiteral("sk-o"), openai)));
    EXPECT_EQ(KeychainStore::serviceName(), QStringLiteral("com.vitrel.advisor.mac"));
    ASSERT_EQ(f.keyring->items.size(), 2u);
    EXPECT_EQ(f.stored(anthropic), QByteArray("sk-2"));
    EXPECT_EQ(f.stored(openai), QByteArray("sk-o"));
    // Replaced in place: nothing is deleted first.
    EXPECT_EQ(f.keyring->count(QStringLiteral("remove anthropic")), 0);
}

TEST(KeychainStore, SetThenGetIsServedFromTheCache) {
    Fixture f;
    KeychainStore store = f.launch();
    ASSERT_TRUE(QCoro::waitFor(store.set(QStringLiteral("sk-ant"), anthropic)));
    EXPECT_EQ(QCoro::waitFor(store.get(anthropic)), QStringLiteral("sk-ant"));
    EXPECT_TRUE(QCoro::waitFor(store.has(anthropic)));
    EXPECT_EQ(f.keyring->count(QStringLiteral("read anthropic")), 0);
}

TEST(KeychainStore, AfterARelaunchTheFirstGetAsksTheKeyringAndTheSecondDoesNot) {
    Fixture f;
    ASSERT_TRUE(QCoro::waitFor(f.launch().set(QStringLiteral("sk-ant"), anthropic)));

    KeychainStore relaunched = f.launch();
    EXPECT_TRUE(QCoro::waitFor(relaunched.has(anthropic)));
    EXPECT_EQ(f.keyring->count(QStringLiteral("read anthropic")), 1); // has fills no cache
    EXPECT_EQ(QCoro::waitFor(relaunched.get(anthropic)), QStringLiteral("sk-ant"));
    EXPECT_EQ(QCoro::waitFor(relaunched.get(anthropic)), QStringLiteral("sk-ant"));
    EXPECT_TRUE(QCoro::waitFor(relaunched.has(anthropic)));
    EXPECT_EQ(f.keyring->count(QStringLiteral("read anthropic")), 2);
    EXPECT_FALSE(QCoro::waitFor(relaunched.has(openai)));
    EXPECT_FALSE(QCoro::waitFor(relaunched.get(openai)));
}

// The cache that serves every read after the first must not be used up by it:
// each of three reads returns the key, after a save and after a relaunch.
TEST(KeychainStore, EveryReadOfAStoredKeyReturnsIt) {
    const struct {
        const char* name;
        bool relaunch;
        int keyringReads; // the first read after a relaunch asks the keyring, the rest do not
    } cases[] = {{"after a save", false, 0}, {"after a relaunch", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        KeychainStore store = f.launch();
        ASSERT_TRUE(QCoro::waitFor(store.set(QStringLiteral("sk-ant"), anthropic)));
        ASSERT_TRUE(QCoro::waitFor(store.set(QStringLiteral("sk-o"), openai)));
        if (c.relaunch) store = f.launch();
        for (int read = 1; read <= 3; ++read) {
            EXPECT_EQ(QCoro::waitFor(store.get(anthropic)), QStringLiteral("sk-ant")) << "read " << read;
            EXPECT_TRUE(QCoro::waitFor(store.has(anthropic)));
        }
        EXPECT_EQ(QCoro::waitFor(store.get(openai)), QStringLiteral("sk-o"));
        EXPECT_EQ(f.keyring->count(QStringLiteral("read anthropic")), c.keyringReads);
    }
}

TEST(KeychainStore, AFailedSaveKeepsTheOldKeyCachesNothingAndSaysWhy) {
    const struct {
        Status status;
        QString error;
    } cases[] = {
        {Status::Failed,
         QStringLiteral("Could not save the key. No keyring service is running: start your desktop's keyring "
                        "(for example GNOME Keyring or KWallet) and try again.")},
        {Status::Denied, QStringLiteral("Could not save the key: the keyring refused access.")},
        {Status::TimedOut, QStringLiteral("Could not save the key: the keyring did not answer.")},
    };
    for (const auto& c : cases) {
        Fixture f;
        ASSERT_TRUE(QCoro::waitFor(f.launch().set(QStringLiteral("sk-old"), anthropic)));
        KeychainStore store = f.launch();
        ASSERT_EQ(QCoro::waitFor(store.get(anthropic)), QStringLiteral("sk-old"));

        f.keyring->failWith = c.status;
        const Result<void> replaced = QCoro::waitFor(store.set(QStringLiteral("sk-new"), anthropic));
        const Result<void> added =
            QCoro::waitFor(store.set(QStringLiteral("sk-gem"), QStringLiteral("gemini")));
        ASSERT_FALSE(replaced);
        EXPECT_EQ(replaced.error(), c.error);
        EXPECT_FALSE(added);
        EXPECT_EQ(added.error(), c.error);

        // The old key is still in the keyring and in the cache; the new ones are nowhere.
        f.keyring->failWith = Status::Ok;
        EXPECT_EQ(f.stored(anthropic), QByteArray("sk-old"));
        EXPECT_EQ(QCoro::waitFor(store.get(anthropic)), QStringLiteral("sk-old"));
        EXPECT_FALSE(QCoro::waitFor(store.has(QStringLiteral("gemini"))));
        EXPECT_EQ(QCoro::waitFor(f.launch().get(anthropic)), QStringLiteral("sk-old"));
    }
}

// Each failure leaves one warning naming the account and the keyring's reason,
// never the key.
TEST(KeychainStore, AFailureLogsOneWarningWithTheReasonAndNeverTheKey) {
    Fixture f;
    KeychainStore store = f.launch();
    ASSERT_TRUE(QCoro::waitFor(store.set(QStringLiteral("sk-ant-old"), anthropic)));
    f.keyring->failWith = Status::Failed;
    const QString reason = QStringLiteral("the system keyring is not available (test keyring failure)");
    const struct {
        const char* what;
        std::function<void()> call;
        QString warning;
    } cases[] = {
        {"save", [&] { (void)QCoro::waitFor(store.set(QStringLiteral("sk-ant-new"), anthropic)); },
         QStringLiteral("Could not save the anthropic key in the keyring: ") + reason},
        {"read", [&] { (void)QCoro::waitFor(f.launch().get(anthropic)); },
         QStringLiteral("Could not read the anthropic key in the keyring: ") + reason},
        {"remove", [&] { (void)QCoro::waitFor(store.remove(anthropic)); },
         QStringLiteral("Could not remove the anthropic key in the keyring: ") + reason},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture log;
        c.call();
        EXPECT_EQ(log.warnings(QStringLiteral("vitrel.stores")), std::vector<QString>{c.warning});
    }
}

TEST(KeychainStore, RemoveForgetsTheCachedKeyAndAsksTheKeyringAgain) {
    Fixture f;
    KeychainStore store = f.launch();
    ASSERT_TRUE(QCoro::waitFor(store.set(QStringLiteral("sk-ant"), anthropic)));
    EXPECT_TRUE(QCoro::waitFor(store.remove(anthropic)));
    EXPECT_FALSE(QCoro::waitFor(store.has(anthropic)));
    EXPECT_EQ(f.keyring->count(QStringLiteral("read anthropic")), 1);
    EXPECT_TRUE(f.keyring->items.empty());
    // Removing what is not there is no error.
    EXPECT_TRUE(QCoro::waitFor(store.remove(anthropic)));
}

TEST(KeychainStore, AFailedRemoveIsReportedAndTheKeyringStillHasTheKey) {
    Fixture f;
    KeychainStore store = f.launch();
    ASSERT_TRUE(QCoro::waitFor(store.set(QStringLiteral("sk-ant"), anthropic)));
    f.keyring->failWith = Status::Failed;
    const Result<void> removed = QCoro::waitFor(store.remove(anthropic));
    ASSERT_FALSE(removed);
    // What to do, for the person; the keyring's own words only in the log.
    EXPECT_EQ(removed.error(),
              QStringLiteral("Could not remove the key. No keyring service is running: start your desktop's "
                             "keyring (for example GNOME Keyring or KWallet) and try again."));
    f.keyring->failWith = Status::Ok;
    EXPECT_TRUE(QCoro::waitFor(store.has(anthropic)));
    EXPECT_EQ(QCoro::waitFor(store.get(anthropic)), QStringLiteral("sk-ant"));
}

TEST(KeychainStore, AKeyThatIsNotUtf8ExistsButReadsAsNothingEveryTime) {
    Fixture f;
    f.keyring->items[{KeychainStore::serviceName(), anthropic}] = QByteArray("sk-\xC3", 4);
    KeychainStore store = f.launch();
    EXPECT_TRUE(QCoro::waitFor(store.has(anthropic)));
    EXPECT_FALSE(QCoro::waitFor(store.get(anthropic)));
    EXPECT_FALSE(QCoro::waitFor(store.get(anthropic)));
    EXPECT_EQ(f.keyring->count(QStringLiteral("read anthropic")), 3);
}

TEST(KeychainStore, AFailedReadIsNothingAndIsAskedAgain) {
    Fixture f;
    ASSERT_TRUE(QCoro::waitFor(f.launch().set(QStringLiteral("sk-ant"), anthropic)));
    KeychainStore store = f.launch();
    f.keyring->failWith = Status::Failed;
    EXPECT_FALSE(QCoro::waitFor(store.get(anthropic)));
    EXPECT_FALSE(QCoro::waitFor(store.has(anthropic)));
    f.keyring->failWith = Status::Ok;
    EXPECT_EQ(QCoro::waitFor(store.get(anthropic)), QStringLiteral("sk-ant"));
}

TEST(KeychainStore, AReadOverlappedByASetNeverCachesTheOldKey) {
    Fixture f;
    ASSERT_TRUE(QCoro::waitFor(f.launch().set(QStringLiteral("sk-old"), anthropic)));
    KeychainStore store = f.launch();
    f.keyring->readDelay = std::chrono::milliseconds(30);
    QCoro::Task<std::optional<QString>> slowRead = store.get(anthropic); // asks while the old key is stored
    ASSERT_TRUE(QCoro::waitFor(store.set(QStringLiteral("sk-new"), anthropic)));
    EXPECT_EQ(QCoro::waitFor(slowRead), QStringLiteral("sk-old"));
    EXPECT_EQ(QCoro::waitFor(store.get(anthropic)), QStringLiteral("sk-new"));

    // The same after a remove: the slow read must not bring the key back.
    KeychainStore other = f.launch();
    QCoro::Task<std::optional<QString>> readBeforeRemove = other.get(anthropic);
    ASSERT_TRUE(QCoro::waitFor(other.remove(anthropic)));
    EXPECT_EQ(QCoro::waitFor(readBeforeRemove), QStringLiteral("sk-new"));
    EXPECT_FALSE(QCoro::waitFor(other.has(anthropic)));
}

TEST(KeychainStore, AnOperationOutlivesItsStore) {
    Fixture f;
    ASSERT_TRUE(QCoro::waitFor(f.launch().set(QStringLiteral("sk-ant"), anthropic)));
    f.keyring->readDelay = std::chrono::milliseconds(10);
    QCoro::Task<std::optional<QString>> pending = [&] {
        KeychainStore gone = f.launch();
        return gone.get(anthropic);
    }();
    EXPECT_EQ(QCoro::waitFor(pending), QStringLiteral("sk-ant"));
}
