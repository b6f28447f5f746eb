/*
 * Exercises the link's pre-shared-key TLS setup, from key derivation and configuration values up
 * to real handshakes with the openssl command line client. The handshake test starts a PeerServer
 * on a loopback port, and runClient launches the client against it with chosen options, key and
 * identity. Server and test share one thread, so the server makes progress only while runClient or
 * the test spins the event loop. The test then compares what the client printed and how it exited
 * with the counters and messages the server gathered.
 */
#include "link/SessionTLS.h"
#include "link/LineReader.h"

#include <gtest/gtest.h>

#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QProcess>
#include <QSslCipher>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using namespace vitrel;

namespace {

const QString kCode = QStringLiteral("042917");

// Returns the option's value, or -1 when the lookup fails, so a failed read cannot pass for an
// enabled option.
int socketOption(qintptr fd, int level, int name) {
    int value = -1;
    socklen_t size = sizeof value;
    if (::getsockopt(int(fd), level, name, &value, &size) != 0) return -1;
    return value;
}

// A listener with the link's parameters that answers each "hello" line with
// the Mac's hello, as the phone expects.
class PeerServer {
public:
    // Port 0 lets the system pick a free port, which port() then reports. The 5 s handshake limit
    // is shorter than the client's 10 s wait, so a stalled handshake fails on the server first.
    explicit PeerServer(const QString& code) {
        SessionTLS::configure(m_server, SessionTLS::parameters(code));
        m_server.setHandshakeTimeout(5000);
        QObject::connect(&m_server, &QSslServer::errorOccurred,
                         [this](QSslSocket*, QAbstractSocket::SocketError) { ++handshakeErrors; });
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, [this] { take(); });
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
    }

    quint16 port() const { return m_server.serverPort(); }

    int handshakeErrors = 0;
    int connections = 0;
    // Both stay -1 until a connection is accepted; later connections overwrite them.
    int keepAlive = -1;
    int keepIdle = -1;
    std::vector<SessionCodec::Incoming> received;

private:
    // QSslServer queues a socket only once its handshake has completed, so connections counts
    // encrypted links, not TCP attempts. The loop drains the queue because one signal may cover
    // several sockets.
    void take() {
        while (QTcpSocket* next = m_server.nextPendingConnection()) {
            auto* socket = qobject_cast<QSslSocket*>(next);
            ++connections;
            keepAlive = socketOption(socket->socketDescriptor(), SOL_SOCKET, SO_KEEPALIVE);
            keepIdle = socketOption(socket->socketDescriptor(), IPPROTO_TCP, TCP_KEEPIDLE);
            auto* reader = new LineReader(socket, socket);
            QObject::connect(reader, &LineReader::lineEvent, [this, socket](const LineEvent& e) {
                if (const auto* m = e.get<LineEvent::Message>()) {
                    received.push_back(m->incoming);
                    // The name is passed already quoted as JSON: "\"Test Mac\"" appears in the
                    // reply as "deviceName":"Test Mac".
                    socket->write(SessionCodec::helloLine("\"Test Mac\""));
                }
            });
            // Started after the handler is connected, so no line can be reported before something
            // listens.
            reader->start();
        }
    }

    // Declared last and so destroyed first, while the counters and the list its callbacks write to
    // still exist.
    QSslServer m_server;
};

struct ClientRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// openssl s_client as the phone: sends one hello line, waits for the reply line.
ClientRun runClient(quint16 port, const QStringList& options, const QByteArray& key,
                    const QByteArray& identity) {
    QProcess p;
    QStringList args{QStringLiteral("s_client"), QStringLiteral("-connect"),
                     QStringLiteral("127.0.0.1:%1").arg(port)};
    // -quiet keeps session details out of stdout, leaving just the reply line to compare. It also
    // makes the client ignore end of input, which -no_ign_eof reverts so that closing stdin ends
    // the run.
    args << options << QStringList{QStringLiteral("-psk"),          QString::fromLatin1(key.toHex()),
                                   QStringLiteral("-psk_identity"), QString::fromLatin1(identity),
                                   QStringLiteral("-quiet"),        QStringLiteral("-no_ign_eof")};
    p.start(QStringLiteral("openssl"), args);
    EXPECT_TRUE(p.waitForStarted(5000));
    // Written before the handshake is done; the pipe holds it until the client reads. The code
    // must match kCode, which the test compares with what the server parsed.
    p.write("{\"type\":\"hello\",\"code\":\"042917\"}\n");
    ClientRun run;
    // The event loop must run: the server lives on this thread.
    (void)QTest::qWaitFor(
        [&] {
            // Output can arrive in pieces, so it accumulates until a newline shows a whole reply.
            // A refused client exits without one, which ends the wait early.
            run.out += p.readAllStandardOutput();
            return run.out.contains('\n') || p.state() == QProcess::NotRunning;
        },
        10000);
    // End of input tells the client to close the link and exit normally, giving exit code 0 in the
    // successful case.
    p.closeWriteChannel();
    (void)QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 10000);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(2000);
    }
    run.out += p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    // A crashed or killed client reports -1, distinct from a normal exit code.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return run;
}

bool haveOpenssl() {
    return !QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty();
}

} // namespace

TEST(SessionTLS, KeyIsTheHmacOfTheLabelUnderTheCode) {
    EXPECT_EQ(SessionTLS::linkLabel().size(), 16);
    const QByteArray key = SessionTLS::pskData(kCode);
    EXPECT_EQ(key.size(), 32);
    EXPECT_EQ(key, SessionTLS::pskData(kCode));
    EXPECT_NE(key, SessionTLS::pskData(QStringLiteral("042918")));
    // RFC 4231 test case 2 pins the argument order: key "Jefe".
    EXPECT_EQ(
        QMessageAuthenticationCode::hash("what do ya want for nothing?", "Jefe", QCryptographicHash::Sha256)
            .toHex(),
        QByteArray("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"));
    // Qt takes the message first and the key second, so the label is the message and the code's
    // UTF-8 bytes are the key.
    EXPECT_EQ(key, QMessageAuthenticationCode::hash(SessionTLS::linkLabel(), kCode.toUtf8(),
                                                    QCryptographicHash::Sha256));
}

TEST(SessionTLS, ConfigurationIsTls12WithOnePskSuite) {
    const QSslConfiguration c = SessionTLS::configuration();
    EXPECT_EQ(c.protocol(), QSsl::TlsV1_2);
    ASSERT_EQ(c.ciphers().size(), 1);
    EXPECT_EQ(c.ciphers().first().name(), QStringLiteral("PSK-AES128-GCM-SHA256"));
    EXPECT_FALSE(c.ciphers().first().isNull());
    EXPECT_EQ(c.peerVerifyMode(), QSslSocket::VerifyNone);
    EXPECT_TRUE(c.localCertificate().isNull());
    EXPECT_TRUE(c.privateKey().isNull());
}

TEST(SessionTLS, KeepAliveHelperSetsIdleTime) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    // The kernel completes the connection from the listen backlog, so no event loop or accept is
    // needed here.
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(client.waitForConnected(5000));
    ASSERT_TRUE(SessionTLS::setKeepAlive(client.socketDescriptor()));
    EXPECT_EQ(socketOption(client.socketDescriptor(), SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(socketOption(client.socketDescriptor(), IPPROTO_TCP, TCP_KEEPIDLE), 10);
    EXPECT_FALSE(SessionTLS::setKeepAlive(-1));
}

TEST(SessionTLS, RealClientPairsOnlyWithTheRightKeyIdentityVersionAndSuite) {
    if (!haveOpenssl()) GTEST_SKIP() << "openssl is not installed";
    const QStringList tls12{QStringLiteral("-tls1_2"), QStringLiteral("-cipher"),
                            QStringLiteral("PSK-AES128-GCM-SHA256")};
    struct Case {
        const char* name;
        QStringList options;
        QByteArray key;
        QByteArray identity;
        bool pairs;
        const char* alert = ""; // what the client is told
    };
    // The wrong identity has 16 characters like the real label, so length alone cannot reject it.
    // With a wrong code the identity still matches, and the mismatch shows only when the first
    // encrypted record fails to authenticate.
    const Case cases[] = {
        {"right code", tls12, SessionTLS::pskData(kCode), SessionTLS::linkLabel(), true},
        {"wrong code", tls12, SessionTLS::pskData(QStringLiteral("042918")), SessionTLS::linkLabel(), false,
         "bad record mac"},
        {"wrong identity", tls12, SessionTLS::pskData(kCode), "vitrel-advisor-2", false,
         "unknown psk identity"},
        {"TLS 1.3 only",
         {QStringLiteral("-tls1_3")},
         SessionTLS::pskData(kCode),
         SessionTLS::linkLabel(),
         false,
         "protocol version"},
        {"certificate suite only",
         {QStringLiteral("-tls1_2"), QStringLiteral("-cipher"),
          QStringLiteral("ECDHE-RSA-AES128-GCM-SHA256")},
         SessionTLS::pskData(kCode),
         SessionTLS::linkLabel(),
         false,
         "handshake failure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server per case starts its counters at zero.
        PeerServer server(kCode);
        const ClientRun run = runClient(server.port(), c.options, c.key, c.identity);
        if (c.pairs) {
            EXPECT_EQ(run.exitCode, 0) << run.err.constData();
            EXPECT_EQ(server.connections, 1);
            EXPECT_EQ(server.handshakeErrors, 0);
            // Stops the test if the list is empty, as the next line indexes it.
            ASSERT_EQ(server.received.size(), 1u);
            EXPECT_EQ(server.received[0].code, kCode);
            EXPECT_EQ(run.out, QByteArray("{\"type\":\"hello\",\"schema\":1,\"deviceName\":\"Test Mac\"}\n"));
            EXPECT_EQ(server.keepAlive, 1);
            EXPECT_EQ(server.keepIdle, SessionTLS::kKeepAliveIdleSeconds);
        } else {
            // The client may exit before the server has handled the failure, hence the further
            // wait before its error count is checked.
            EXPECT_NE(run.exitCode, 0);
            EXPECT_TRUE(run.err.contains(c.alert)) << run.err.constData();
            (void)QTest::qWaitFor([&] { return server.handshakeErrors > 0; }, 5000);
            EXPECT_GE(server.handshakeErrors, 1);
            EXPECT_EQ(server.connections, 0);
            EXPECT_TRUE(server.received.empty());
            EXPECT_TRUE(run.out.isEmpty()) << run.out.constData();
        }
    }
}
