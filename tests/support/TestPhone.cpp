/*
 * Plays the client's end of a session on a QSslSocket driven from the test's own thread. Waiting
 * is done in 5 ms turns of the event loop, so a server in the same thread can answer meanwhile.
 * Received bytes gather in one buffer, which both readLine and waitClosed fill and only readLine
 * empties, so lines that came before a close can still be read.
 */
#include "TestPhone.h"

#include "link/SessionTLS.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QSslPreSharedKeyAuthenticator>
#include <QTest>

namespace vitrel::test {

TestPhone::TestPhone(const QString& code) {
    const SessionTLS::Parameters params = SessionTLS::parameters(code);
    m_socket.setSslConfiguration(params.tls);
    QObject::connect(&m_socket, &QSslSocket::preSharedKeyAuthenticationRequired, &m_socket,
                     [params](QSslPreSharedKeyAuthenticator* a) {
                         // Runs during the handshake, which takes the identity and key once this
                         // returns. `params` is captured by value because the constructor's local
                         // is gone by then.
                         a->setIdentity(params.identity);
                         a->setPreSharedKey(params.psk);
                     });
    QObject::connect(&m_socket, &QAbstractSocket::errorOccurred, &m_socket,
                     [this](QAbstractSocket::SocketError e) {
                         if (e == QAbstractSocket::SslHandshakeFailedError) m_handshakeFailed = true;
                     });
}

void TestPhone::connectOnly(quint16 port) {
    m_socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port, QStringLiteral("vitrel"));
}

bool TestPhone::connectTo(quint16 port, std::chrono::milliseconds timeout) {
    connectOnly(port);
    QDeadlineTimer deadline(timeout);
    // A refused connection sets no handshake failure; it ends the wait early by leaving the socket
    // unconnected.
    while (!m_socket.isEncrypted() && !deadline.hasExpired() && !m_handshakeFailed &&
           m_socket.state() != QAbstractSocket::UnconnectedState)
        QTest::qWait(5);
    return m_socket.isEncrypted();
}

void TestPhone::send(const QByteArray& line) {
    m_socket.write(line);
    if (!line.endsWith('\n')) m_socket.write("\n");
    m_socket.flush();
}

QByteArray TestPhone::readLine(std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(timeout);
    for (;;) {
        m_pending += m_socket.readAll();
        const qsizetype lf = m_pending.indexOf('\n');
        if (lf >= 0) {
            QByteArray line = m_pending.left(lf);
            m_pending.remove(0, lf + 1);
            return line;
        }
        // Checked only after a read, so a zero timeout still returns a line that is already here.
        if (deadline.hasExpired()) return {};
        if (m_socket.state() == QAbstractSocket::UnconnectedState && m_socket.bytesAvailable() == 0)
            return {};
        QTest::qWait(5);
    }
}

bool TestPhone::waitClosed(std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(timeout);
    while (m_socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) {
        m_pending += m_socket.readAll();
        QTest::qWait(5);
    }
    return m_socket.state() == QAbstractSocket::UnconnectedState;
}

} // namespace vitrel::test
