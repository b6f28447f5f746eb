// What a peer on the network can and cannot do to the listener before pairing:
// guessing codes costs the same on every connection, a flood of connections is
// capped, and bytes that are no TLS handshake at all change nothing.
#include "common/Clock.h"
#include "common/Json.h"
#include "common/Settings.h"
#include "link/SessionListener.h"
#include "support/TestPhone.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

using namespace vitrel;
using namespace std::chrono_literals;

namespace {

const QString kHelp = QStringLiteral(
    "An iPhone could not pair. Check the code, and update Vitrel on the iPhone to 2.11.21 or later.");
const QByteArray kBusyLine = R"({"type":"error","message":"This Mac is already in a session."})";

class ListenerGuard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings = Settings::inMemory();
    }

    void start(std::chrono::milliseconds pairing = 10s) {
        SessionListener::Environment env;
        env.settings = settings.get();
        env.dataFolder = dir.path();
        env.address = QHostAddress::LocalHost;
        env.pairingDeadline = pairing;
        env.clock = systemClock();
        // These guards are about slots and counts, with the owner and the
        // stranger on one address: the slowing of guesses has tests of its own.
        env.verdictInterval = 0ms;
        env.firstHold = 0ms;
        listener = std::make_unique<SessionListener>(CorpusStore::inFolder(dir.path(), systemClock()), env);
        listener->start();
        ASSERT_NE(listener->port(), 0);
    }

    QString wrongCode() const {
        return listener->pairingCode() == QStringLiteral("000000") ? QStringLiteral("000001")
                                                                   : QStringLiteral("000000");
    }

    std::unique_ptr<test::TestPhone> paired() {
        auto phone = std::make_unique<test::TestPhone>(listener->pairingCode());
        EXPECT_TRUE(phone->connectTo(listener->port()));
        phone->send("{\"type\":\"hello\",\"schema\":1,\"code\":\"" + listener->pairingCode().toUtf8() + "\"}");
        const auto hello = json::parse(phone->readLine());
        EXPECT_TRUE(hello && hello->toObject().value(QStringLiteral("type")) == QStringLiteral("hello"));
        return phone;
    }

    // A plain TCP connection, made before the listener has seen it.
    std::unique_ptr<QTcpSocket> raw() {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, listener->port());
        EXPECT_TRUE(socket->waitForConnected(2000));
        return socket;
    }

    static bool closedWithin(QAbstractSocket& socket, std::chrono::milliseconds timeout) {
        QDeadlineTimer deadline(timeout);
        while (socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) {
            socket.readAll();
            QTest::qWait(5);
        }
        return socket.state() == QAbstractSocket::UnconnectedState;
    }

    // openssl's own client naming `identity` with the key of `code`; the
    // listener runs on this thread, so its events keep moving while we wait.
    void opensslHandshake(const QByteArray& identity, const QString& code) {
        QProcess client;
        client.start(QStringLiteral("openssl"),
                     {QStringLiteral("s_client"), QStringLiteral("-connect"),
                      QStringLiteral("127.0.0.1:%1").arg(listener->port()), QStringLiteral("-tls1_2"),
                      QStringLiteral("-cipher"), QStringLiteral("PSK-AES128-GCM-SHA256"), QStringLiteral("-psk"),
                      QString::fromLatin1(SessionTLS::pskData(code).toHex()), QStringLiteral("-psk_identity"),
                      QString::fromLatin1(identity), QStringLiteral("-quiet")});
        ASSERT_TRUE(client.waitForStarted(5000));
        client.closeWriteChannel();
        QDeadlineTimer deadline(10000);
        while (client.state() != QProcess::NotRunning && !deadline.hasExpired())
            QTest::qWait(20);
        if (client.state() != QProcess::NotRunning) client.kill();
        client.waitForFinished(2000);
        // The client ends on the listener's alert, sent as the listener gave
        // its verdict: only what that verdict posted is left to run.
        QCoreApplication::processEvents();
    }

    // The connections the listener holds, the session's and the busy one.
    int heldConnections() const {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return int(listener->findChildren<QSslSocket*>().size());
    }

    // The session's slot is free once the listener has seen its connection go.
    bool sessionSlotFree() const {
        return QTest::qWaitFor(
            [this] { return listener->statusLine() == QStringLiteral("Waiting for iPhone"); }, 5000);
    }

    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<SessionListener> listener;
};

} // namespace

TEST_F(ListenerGuard, WrongCodesOnBusyConnectionsDrawANewCodeAfterFive) {
    start();
    auto first = paired();
    const QString code = listener->pairingCode();
    const QString wrong = wrongCode();
    for (int i = 1; i <= 5; ++i) {
        test::TestPhone guess(wrong);
        EXPECT_FALSE(guess.connectTo(listener->port())) << i;
        EXPECT_TRUE(guess.readLine(200ms).isEmpty()) << i; // no busy line to confirm anything
        // The guess fails on the listener's alert, sent with its verdict.
        QCoreApplication::processEvents();
        if (i < 5) {
            EXPECT_EQ(listener->lastError(), kHelp) << i;
            EXPECT_EQ(listener->pairingCode(), code) << i;
        }
    }
    EXPECT_NE(listener->pairingCode(), code);
    EXPECT_TRUE(listener->lastError().startsWith(QStringLiteral("Too many failed pairing attempts")));
    // The phone's paired session was not the stranger's: it goes on.
    EXPECT_EQ(listener->statusLine(), QStringLiteral("Paired"));
    first->send(R"({"type":"library"})");
    EXPECT_EQ(first->readLine(), QByteArray("{\"type\":\"ok\"}"));
    first.reset();
    ASSERT_TRUE(sessionSlotFree());
    // The right code on a busy connection still hears the busy line.
    auto again = paired();
    test::TestPhone right(listener->pairingCode());
    right.connectOnly(listener->port());
    EXPECT_EQ(right.readLine(), kBusyLine);
    EXPECT_TRUE(right.waitClosed());
}

TEST_F(ListenerGuard, ASecondBusyConnectionIsClosedAtOnce) {
    start();
    auto first = paired();
    auto holder = raw(); // silent: it keeps the busy slot while it handshakes
    ASSERT_TRUE(QTest::qWaitFor([this] { return heldConnections() == 2; }, 5000));
    test::TestPhone second(listener->pairingCode());
    second.connectOnly(listener->port());
    EXPECT_TRUE(second.waitClosed(1s));
    EXPECT_TRUE(second.readLine(50ms).isEmpty());
    EXPECT_TRUE(listener->lastError().isEmpty()) << listener->lastError().toStdString();

    // The slot is free again once its connection has gone.
    holder->abort();
    ASSERT_TRUE(QTest::qWaitFor([this] { return heldConnections() == 1; }, 5000));
    test::TestPhone third(listener->pairingCode());
    third.connectOnly(listener->port());
    EXPECT_EQ(third.readLine(), kBusyLine);
    first->send(R"({"type":"library"})");
    EXPECT_EQ(first->readLine(), QByteArray("{\"type\":\"ok\"}"));
}

TEST_F(ListenerGuard, AFloodOfSilentConnectionsStaysUnderTheCapAndThePhonePairsAfter) {
    start();
    const QString code = listener->pairingCode();
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    int everConnected = 0;
    for (int i = 0; i < 300; ++i) {
        flood.push_back(std::make_unique<QTcpSocket>());
        QObject::connect(flood.back().get(), &QTcpSocket::connected, [&] { ++everConnected; });
        flood.back()->connectToHost(QHostAddress::LocalHost, listener->port());
        if (i % 20 == 0) QTest::qWait(1); // let the listener keep up with its backlog
    }
    const auto count = [&](QAbstractSocket::SocketState state) {
        return std::count_if(flood.begin(), flood.end(), [state](const auto& s) { return s->state() == state; });
    };
    QDeadlineTimer settle(5000);
    while ((count(QAbstractSocket::ConnectingState) > 0 || count(QAbstractSocket::ConnectedState) > 2) &&
           !settle.hasExpired())
        QTest::qWait(10);
    QCoreApplication::processEvents();
    EXPECT_EQ(everConnected, 300);
    EXPECT_EQ(count(QAbstractSocket::ConnectedState), 2); // the session's slot and the busy slot
    EXPECT_EQ(listener->pairingCode(), code);
    EXPECT_TRUE(listener->lastError().isEmpty()) << listener->lastError().toStdString();

    flood.clear();
    ASSERT_TRUE(sessionSlotFree());
    auto phone = paired();
    EXPECT_EQ(listener->statusLine(), QStringLiteral("Paired"));
}

TEST_F(ListenerGuard, BytesThatAreNoTlsHandshakeChangeNothing) {
    QByteArray noise(600, '\0');
    QRandomGenerator random(15);
    for (char& c : noise)
        c = char(random.bounded(256));
    noise[0] = 'G'; // never a TLS record's first byte
    const QByteArray http = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (const bool whileBusy : {false, true}) {
        start();
        std::unique_ptr<test::TestPhone> session;
        if (whileBusy) session = paired();
        const QString code = listener->pairingCode();
        for (int i = 0; i < 10; ++i) {
            auto socket = raw();
            socket->write(i % 2 ? noise : http);
            // The listener closes it as it gives up on it.
            EXPECT_TRUE(closedWithin(*socket, 2s)) << whileBusy << ' ' << i;
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(listener->pairingCode(), code) << whileBusy;
        EXPECT_TRUE(listener->lastError().isEmpty()) << whileBusy << listener->lastError().toStdString();
        session.reset();
        listener.reset();
    }
}

TEST_F(ListenerGuard, AWrongCodeNamingTheLinkIdentityStillCounts) {
    start();
    const QString code = listener->pairingCode();
    opensslHandshake("someone-else", code);
    EXPECT_TRUE(listener->lastError().isEmpty()) << listener->lastError().toStdString();
    opensslHandshake(SessionTLS::linkLabel(), wrongCode());
    EXPECT_EQ(listener->lastError(), kHelp);
    for (int i = 2; i <= 5; ++i)
        opensslHandshake(SessionTLS::linkLabel(), wrongCode());
    EXPECT_NE(listener->pairingCode(), code);
}
