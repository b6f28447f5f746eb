#pragma once

#include <QByteArray>
#include <QSslSocket>
#include <QString>

#include <chrono>

namespace vitrel::test {

// A phone for tests: a TLS-PSK client on 127.0.0.1 that speaks in lines.
class TestPhone {
public:
    explicit TestPhone(const QString& code);

    // Connects and completes the TLS handshake; false when it fails.
    bool connectTo(quint16 port, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    // Connects without waiting for the handshake to end.
    void connectOnly(quint16 port);
    void send(const QByteArray& line);
    // The next line without its line feed; empty when none came in time.
    QByteArray readLine(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    // True when the other end closed within the time.
    bool waitClosed(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    bool handshakeFailed() const { return m_handshakeFailed; }
    QSslSocket& socket() { return m_socket; }

private:
    QSslSocket m_socket;
    QByteArray m_pending;
    bool m_handshakeFailed = false;
};

} // namespace vitrel::test
