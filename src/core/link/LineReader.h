#pragma once

#include "link/LineBuffer.h"

#include <QAbstractSocket>
#include <QObject>
#include <QPointer>

namespace vitrel {

// Reads one connection into line events, at most 1 MiB per read. Events are
// delivered in order through `lineEvent`; `finished` follows exactly once, when
// the peer closes, the connection fails or the cap trips (then right after the
// `TooLarge` event, and nothing more is read). Bytes after the last line feed
// are dropped when the stream finishes. A QSslSocket is read only once it is
// encrypted: what came before belongs to its handshake. Lives on the socket's thread; a
// receiver that wants to get rid of it uses deleteLater().
class LineReader : public QObject {
    Q_OBJECT
public:
    explicit LineReader(QAbstractSocket* socket, QObject* parent = nullptr);

    // Starts reading; bytes already waiting on the socket are handled at once.
    void start();
    bool isFinished() const { return m_finished; }

Q_SIGNALS:
    void lineEvent(const vitrel::LineEvent& event);
    void finished();

private:
    void beginReading();
    void receive();
    void endOfInput();
    void finish();

    QPointer<QAbstractSocket> m_socket;
    LineBuffer m_buffer;
    bool m_started = false;
    bool m_reading = false;
    bool m_receiving = false;
    bool m_endPending = false;
    bool m_finished = false;
};

} // namespace vitrel
