#include "link/LineBuffer.h"

#include <QMutexLocker>

#include <algorithm>
#include <cstring>
#include <utility>

namespace vitrel {

namespace {

bool isBlank(QByteArrayView line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

LineEvent eventFor(QByteArrayView line) {
    // The line goes to the decoder untrimmed: a carriage return before the line
    // feed is JSON whitespace.
    auto decoded = SessionCodec::Incoming::decode(line);
    if (decoded) return {LineEvent::Message{std::move(decoded).value()}};
    return {LineEvent::Invalid{decoded.error()}};
}

// One buffer left by a finished connection, kept for the next; only buffers
// a large line grew are worth keeping.
constexpr qsizetype kWorthKeeping = qsizetype(1) << 20;
QMutex spareLock;
QByteArray spare;

QByteArray takeSpare(qsizetype needed) {
    QMutexLocker locker(&spareLock);
    if (spare.capacity() < needed) return {};
    return std::exchange(spare, QByteArray());
}

void giveSpare(QByteArray buffer) {
    if (buffer.capacity() < kWorthKeeping) return;
    buffer.resize(0);
    QMutexLocker locker(&spareLock);
    if (buffer.capacity() > spare.capacity()) spare = std::move(buffer);
}

} // namespace

LineBuffer::~LineBuffer() {
    giveSpare(std::move(m_buffer));
}

std::vector<LineEvent> LineBuffer::append(QByteArrayView bytes) {
    QMutexLocker locker(&m_lock);
    const qsizetype needed = m_buffer.size() + bytes.size();
    if (needed > m_buffer.capacity() && needed >= kWorthKeeping) {
        QByteArray kept = takeSpare(needed);
        if (!kept.isNull()) {
            kept.append(m_buffer);
            m_buffer.swap(kept);
        }
    }
    // Grow geometrically, but never past what the cap and one receive can need.
    if (needed > m_buffer.capacity() && needed <= kCap + kReceiveBytes)
        m_buffer.reserve(std::min(std::max(needed, 2 * m_buffer.capacity()), kCap + kReceiveBytes));
    m_buffer.append(bytes);

    std::vector<LineEvent> events;
    const char* data = m_buffer.constData();
    const qsizetype size = m_buffer.size();
    qsizetype start = 0;
    qsizetype from = m_scanned;
    while (from < size) {
        const void* found = std::memchr(data + from, '\n', size_t(size - from));
        if (!found) break;
        const qsizetype end = static_cast<const char*>(found) - data;
        const QByteArrayView line(data + start, end - start);
        if (!isBlank(line)) events.push_back(eventFor(line));
        start = end + 1;
        from = start;
    }
    if (start > 0) m_buffer.remove(0, start);
    m_scanned = m_buffer.size();

    // Only what is left after every complete line counts against the cap.
    if (m_buffer.size() > kCap) {
        m_buffer = QByteArray(); // releases the memory, not just the length
        m_scanned = 0;
        events.push_back({LineEvent::TooLarge{}});
    }
    return events;
}

qsizetype LineBuffer::size() const {
    QMutexLocker locker(&m_lock);
    return m_buffer.size();
}

} // namespace vitrel
