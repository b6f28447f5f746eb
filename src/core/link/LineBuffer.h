#pragma once

#include "link/SessionCodec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QMetaType>
#include <QMutex>
#include <QString>

#include <variant>
#include <vector>

namespace vitrel {

// What one received line became.
struct LineEvent {
    // A complete line that decoded.
    struct Message {
        SessionCodec::Incoming incoming;
        bool operator==(const Message&) const = default;
    };
    // A complete line that did not decode, with the reason.
    struct Invalid {
        QString reason;
        bool operator==(const Invalid&) const = default;
    };
    // More bytes than the cap arrived without a line feed; they were dropped.
    struct TooLarge {
        bool operator==(const TooLarge&) const = default;
    };

    std::variant<Message, Invalid, TooLarge> value;

    template <typename T> bool is() const { return std::holds_alternative<T>(value); }
    template <typename T> const T* get() const { return std::get_if<T>(&value); }
    bool operator==(const LineEvent&) const = default;
};

// The received bytes of one connection not yet cut into lines. Lines end in a
// line feed; a line of only spaces, tabs and carriage returns is skipped; the
// rest is decoded as a phone message. `append` may be called from any thread.
class LineBuffer {
public:
    // The unterminated rest may hold this many bytes; one more trips the cap.
    static constexpr qsizetype kCap = 67'108'864;
    // The most a reader hands over at once.
    static constexpr qsizetype kReceiveBytes = 1 << 20;

    LineBuffer() = default;
    // Hands a large buffer on to the next connection's LineBuffer, so a phone
    // that sends a large line each session does not have it grown afresh.
    ~LineBuffer();
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;

    // Adds received bytes and returns the events of every line they completed,
    // in order. A `TooLarge` event, when there is one, is the last.
    std::vector<LineEvent> append(QByteArrayView bytes);

    // Bytes held after the last line feed.
    qsizetype size() const;

private:
    mutable QMutex m_lock;
    QByteArray m_buffer;
    // The first m_scanned bytes of m_buffer are known to hold no line feed, so
    // a long line arriving in many pieces is searched once, not once per piece.
    qsizetype m_scanned = 0;
};

} // namespace vitrel

Q_DECLARE_METATYPE(vitrel::LineEvent)
