#include "link/LineReader.h"

#include <QSslSocket>

namespace vitrel {

LineReader::LineReader(QAbstractSocket* socket, QObject* parent) : QObject(parent), m_socket(socket) {}

void LineReader::start() {
    if (m_started) return;
    m_started = true;
    if (!m_socket) {
        finish();
        return;
    }
    connect(m_socket, &QAbstractSocket::disconnected, this, &LineReader::endOfInput);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &LineReader::endOfInput);
    connect(m_socket, &QObject::destroyed, this, &LineReader::endOfInput);
    // A TLS connection is read only once it is encrypted: until then its bytes
    // belong to the handshake, and are never lines.
    auto* tls = qobject_cast<QSslSocket*>(m_socket.data());
    if (tls && !tls->isEncrypted()) {
        connect(tls, &QSslSocket::encrypted, this, &LineReader::beginReading);
        if (tls->state() == QAbstractSocket::UnconnectedState) endOfInput();
        return;
    }
    beginReading();
}

void LineReader::beginReading() {
    if (m_reading || m_finished || !m_socket) return;
    m_reading = true;
    connect(m_socket, &QIODevice::readyRead, this, &LineReader::receive);
    receive();
    if (m_socket && m_socket->state() == QAbstractSocket::UnconnectedState) endOfInput();
}

void LineReader::receive() {
    if (m_finished || m_receiving || !m_reading) return;
    m_receiving = true;
    const QPointer<LineReader> self(this);
    while (m_socket && m_socket->bytesAvailable() > 0) {
        const QByteArray chunk =
            m_socket->read(std::min(m_socket->bytesAvailable(), qint64(LineBuffer::kReceiveBytes)));
        if (chunk.isEmpty()) break;
        for (const LineEvent& event : m_buffer.append(chunk)) {
            // A receiver may close the socket, which can re-enter here through
            // its signals; those only mark the end, handled after this batch.
            Q_EMIT lineEvent(event);
            if (!self) return;
            if (event.is<LineEvent::TooLarge>()) {
                m_receiving = false;
                finish();
                return;
            }
        }
    }
    m_receiving = false;
    if (m_endPending) finish();
}

void LineReader::endOfInput() {
    if (m_finished) return;
    if (m_receiving) {
        m_endPending = true;
        return;
    }
    m_endPending = true;
    const QPointer<LineReader> self(this);
    receive(); // what the peer sent before closing still counts
    if (self && !m_finished) finish();
}

void LineReader::finish() {
    if (m_finished) return;
    m_finished = true;
    if (m_socket) disconnect(m_socket, nullptr, this, nullptr);
    Q_EMIT finished();
}

} // namespace vitrel
