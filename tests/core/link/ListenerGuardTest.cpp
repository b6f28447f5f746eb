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
        phone->send("{\"type\":\"hello\",\"schema\":1,\"code\":\"" + listener->pairingCode().toUtf8() +
                    "\"}");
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
                      QStringLiteral("-cipher"), QStringLiteral("PSK-AES128-GCM-SHA256"),
                      QStringLiteral("-psk"), QString::fromLatin1(SessionTLS::pskData(code).toHex()),
                      QStringLiteral("-psk_identity"), QString::fromLatin1(identity),
                      QStringLiteral("-quiet")});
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

// The waiting room is bounded: an address keeps its newest few connections,
// and when the room is full an address holding more than its share gives one
// up to an address that holds fewer. The owner gets in and pairs either way.
TEST_F(ListenerGuard, TheWaitingRoomIsBoundedAndFairBetweenAddresses) {
    start();
    // Silent connections: they never get a turn, so they stay until their
    // wait ends.
    const auto fill = [&](std::vector<std::unique_ptr<QTcpSocket>>& into, const QString& from, int n) {
        for (int i = 0; i < n; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            EXPECT_TRUE(socket->bind(QHostAddress(from), 0));
            socket->connectToHost(QHostAddress::LocalHost, listener->port());
            // The listener runs on this thread: it accepts while we wait.
            QTcpSocket* s = socket.get();
            EXPECT_TRUE(QTest::qWaitFor([s] { return s->state() == QAbstractSocket::ConnectedState; }, 2000));
            into.push_back(std::move(socket));
        }
    };
    const auto open = [](const std::vector<std::unique_ptr<QTcpSocket>>& sockets) {
        return int(std::count_if(sockets.begin(), sockets.end(), [](const auto& s) {
            return s->state() == QAbstractSocket::ConnectedState;
        }));
    };
    const auto settle = [&] {
        QTest::qWait(100);
        QCoreApplication::processEvents();
    };

    // One address: its newest connections stay, the older ones are closed.
    std::vector<std::unique_ptr<QTcpSocket>> first;
    fill(first, QStringLiteral("127.0.0.2"), SessionListener::kWaitingPerAddress + 3);
    settle();
    EXPECT_EQ(open(first), SessionListener::kWaitingPerAddress);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(first[size_t(i)]->state(), QAbstractSocket::ConnectedState) << i;
    EXPECT_EQ(heldConnections(), SessionListener::kWaitingPerAddress);

    // Fill the room from as many addresses as it takes, each to its bound.
    std::vector<std::unique_ptr<QTcpSocket>> rest;
    const int addresses = SessionListener::kWaitingLimit / SessionListener::kWaitingPerAddress;
    for (int a = 1; a < addresses; ++a)
        fill(rest, QStringLiteral("127.0.1.%1").arg(a), SessionListener::kWaitingPerAddress);
    settle();
    EXPECT_EQ(heldConnections(), SessionListener::kWaitingLimit);
    // Full: the owner's address, holding nothing, takes the oldest place of
    // an address that holds the most, and pairs.
    const int before = open(first);
    auto owner = paired();
    EXPECT_EQ(listener->statusLine(), QStringLiteral("Paired"));
    settle();
    EXPECT_LE(heldConnections(), SessionListener::kWaitingLimit + 1);
    EXPECT_EQ(open(first) + open(rest), SessionListener::kWaitingLimit - 1);
    EXPECT_LE(open(first), before);
    EXPECT_TRUE(listener->lastError().isEmpty()) << listener->lastError().toStdString();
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
        return std::count_if(flood.begin(), flood.end(),
                             [state](const auto& s) { return s->state() == state; });
    };
    const int bound = SessionListener::kWaitingPerAddress;
    QDeadlineTimer settle(5000);
    while ((count(QAbstractSocket::ConnectingState) > 0 || count(QAbstractSocket::ConnectedState) > bound) &&
           !settle.hasExpired())
        QTest::qWait(10);
    QCoreApplication::processEvents();
    EXPECT_EQ(everConnected, 300);
    // One address holds no more than its places in the waiting room.
    EXPECT_EQ(count(QAbstractSocket::ConnectedState), bound);
    EXPECT_EQ(heldConnections(), bound);
    EXPECT_EQ(listener->pairingCode(), code);
    EXPECT_TRUE(listener->lastError().isEmpty()) << listener->lastError().toStdString();

    // The phone on the same address pairs while the flood's last connections
    // still wait: its new try takes the place of the oldest.
    auto phone = paired();
    EXPECT_EQ(listener->statusLine(), QStringLiteral("Paired"));
    flood.clear();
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
