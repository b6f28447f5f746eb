#include "link/LineReader.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace vitrel;

namespace {

// Runs the event loop until `done` holds, without the fixed naps of
// QTest::qWaitFor, so that 64 MiB cross the loopback quickly.
template <typename Predicate> bool spinUntil(Predicate done, int timeoutMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// A loopback connection: the test writes on `peer`, the reader reads `accepted`.
struct Connection {
    QTcpServer server;
    QTcpSocket peer;
    QPointer<QTcpSocket> accepted;
    std::unique_ptr<LineReader> reader;
    std::vector<LineEvent> events;
    int finished = 0;

    Connection() {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        peer.connectToHost(QHostAddress::LocalHost, server.serverPort());
        EXPECT_TRUE(spinUntil([&] { return server.hasPendingConnections(); }));
        accepted = server.nextPendingConnection();
        reader = std::make_unique<LineReader>(accepted.data());
        QObject::connect(reader.get(), &LineReader::lineEvent,
                         [this](const LineEvent& e) { events.push_back(e); });
        QObject::connect(reader.get(), &LineReader::finished, [this] { ++finished; });
        reader->start();
    }

    void send(const QByteArray& bytes) {
        peer.write(bytes);
        peer.flush();
    }
    // Sends and waits until the bytes have reached the reader's socket. The
    // reader listens to it first, so it has had them too.
    bool sendAndWait(const QByteArray& bytes) {
        QSignalSpy arrived(accepted.data(), &QIODevice::readyRead);
        send(bytes);
        return arrived.wait(20000);
    }
    bool waitForEvents(size_t n) {
        return spinUntil([&] { return events.size() >= n; });
    }
};

SessionCodec::Incoming typed(const char* type) {
    SessionCodec::Incoming in;
    in.type = QString::fromUtf8(type);
    return in;
}

} // namespace

TEST(LineReader, DeliversLinesInOrderAndDropsTheUnterminatedRestAtClose) {
    Connection c;
    ASSERT_TRUE(c.sendAndWait("{\"type\":\"he"));
    EXPECT_TRUE(c.events.empty());
    c.send("llo\"}\r\n{\"type\":\"days\"}\n{\"type\":\"lib");
    ASSERT_TRUE(c.waitForEvents(2));
    c.peer.disconnectFromHost();
    ASSERT_TRUE(spinUntil([&] { return c.finished > 0; }));
    // Anything already on its way to the reader arrives before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(c.events, (std::vector<LineEvent>{{LineEvent::Message{typed("hello")}},
                                                {LineEvent::Message{typed("days")}}}));
    EXPECT_EQ(c.finished, 1);
    EXPECT_TRUE(c.reader->isFinished());
}

TEST(LineReader, LinesSentJustBeforeClosingStillArrive) {
    Connection c;
    c.send("{\"type\":\"days\"}\n");
    c.peer.disconnectFromHost();
    ASSERT_TRUE(spinUntil([&] { return c.finished > 0; }));
    EXPECT_EQ(c.events, (std::vector<LineEvent>{{LineEvent::Message{typed("days")}}}));
}

TEST(LineReader, StopsReadingAfterTooLarge) {
    Connection c;
    const QByteArray block(1 << 20, 'x');
    for (int i = 0; i < 64; ++i)
        c.send(block);
    c.send("x");
    ASSERT_TRUE(c.waitForEvents(1));
    EXPECT_EQ(c.events, std::vector<LineEvent>{{LineEvent::TooLarge{}}});
    EXPECT_EQ(c.finished, 1);
    // Nothing more is read: a line that follows gives no event, also once the
    // socket has taken it in and heard the end.
    QSignalSpy closed(c.accepted.data(), &QAbstractSocket::disconnected);
    c.send("\n{\"type\":\"days\"}\n");
    c.peer.disconnectFromHost();
    ASSERT_TRUE(closed.wait(20000));
    EXPECT_EQ(c.events.size(), 1u);
    EXPECT_EQ(c.finished, 1);
}

TEST(LineReader, ASocketThatGoesAwayFinishesTheStream) {
    Connection c;
    ASSERT_TRUE(c.sendAndWait("{\"type\":\"days\"}"));
    delete c.accepted.data();
    EXPECT_EQ(c.finished, 1);
    EXPECT_TRUE(c.events.empty());
}

namespace {

// Accepts connections as TLS sockets whose handshake has not started.
class TlsAcceptor : public QTcpServer {
public:
    QPointer<QSslSocket> accepted;

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QSslSocket(this);
        if (socket->setSocketDescriptor(descriptor)) accepted = socket;
    }
};

} // namespace

// Before its handshake a TLS connection's bytes are the handshake's: the
// reader leaves them where they are and reports no line, up to the close.
TEST(LineReader, ATlsConnectionIsNotReadBeforeItIsEncrypted) {
    TlsAcceptor server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(spinUntil([&] { return !server.accepted.isNull(); }));
    QSslSocket* socket = server.accepted;
    LineReader reader(socket);
    std::vector<LineEvent> events;
    int finished = 0;
    QObject::connect(&reader, &LineReader::lineEvent, [&](const LineEvent& e) { events.push_back(e); });
    QObject::connect(&reader, &LineReader::finished, [&] { ++finished; });
    reader.start();

    const QByteArray line = "{\"type\":\"hello\",\"code\":\"123456\"}\n";
    peer.write(line);
    ASSERT_TRUE(spinUntil([&] { return socket->bytesAvailable() == line.size(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(socket->peek(line.size()), line);

    peer.disconnectFromHost();
    ASSERT_TRUE(spinUntil([&] { return finished > 0; }));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(finished, 1);
}
