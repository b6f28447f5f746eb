/*
 * Checks how a LineBuffer cuts a byte stream into events: a finished line becomes a message or a
 * refusal with its reason, a blank line gives nothing, and bytes after the last line feed wait for
 * the next append. The tests append chosen pieces, compare the returned events with expected ones,
 * and read size() to see what is still held. Held bytes carry over between appends, so the order
 * of the calls matters within a test and each test makes its own buffer. The cap tests fill a
 * buffer to LineBuffer::kCap and show that going past it gives one TooLarge event and leaves the
 * buffer empty.
 */
#include "link/LineBuffer.h"

#include <gtest/gtest.h>

using namespace vitrel;

namespace {

// Only the type is set, so this equals a decoded line only when that line carries nothing else.
// The hello line with a code is therefore checked by its field instead.
LineEvent message(const char* type) {
    SessionCodec::Incoming in;
    in.type = QString::fromUtf8(type);
    return {LineEvent::Message{in}};
}

const LineEvent kTooLarge{LineEvent::TooLarge{}};

// Joins the events of all pieces in arrival order, so the result can be compared directly with
// that of a single append.
std::vector<LineEvent> feed(LineBuffer& buffer, std::initializer_list<QByteArray> pieces) {
    std::vector<LineEvent> all;
    for (const QByteArray& p : pieces)
        for (LineEvent& e : buffer.append(p))
            all.push_back(std::move(e));
    return all;
}

// One MiB of a byte that is neither a line feed nor JSON, made once.
const QByteArray& mebibyte() {
    static const QByteArray block(1 << 20, 'x');
    return block;
}

// Fills the buffer with exactly `n` MiB without a line feed.
void fillMiB(LineBuffer& buffer, int n) {
    // A failed ASSERT leaves this helper, not the test that called it.
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(buffer.append(mebibyte()).empty());
}

} // namespace

TEST(LineBuffer, EveryCutOfTheStreamGivesTheSameEvents) {
    // Two messages, a CR LF line, blank lines and an unreadable line.
    const QByteArray stream = "{\"type\":\"hello\",\"code\":\"042917\"}\n"
                              " \t\r\n"
                              "\n"
                              "{\"type\":\"days\"}\r\n"
                              "{\"type\":\n"
                              "{\"type\":\"library\"}\n";
    LineBuffer whole;
    const std::vector<LineEvent> want = whole.append(stream);
    // The stream has six line feeds but gives four events, because the line of blanks and the
    // empty line are skipped. This must be an ASSERT, since the indexing below needs all four.
    ASSERT_EQ(want.size(), 4u);
    EXPECT_EQ(want[0].get<LineEvent::Message>()->incoming.code, QStringLiteral("042917"));
    EXPECT_EQ(want[1], message("days"));
    ASSERT_TRUE(want[2].is<LineEvent::Invalid>());
    EXPECT_TRUE(want[2].get<LineEvent::Invalid>()->reason.startsWith(QStringLiteral("not valid JSON (")));
    EXPECT_EQ(want[3], message("library"));

    for (qsizetype i = 0; i <= stream.size(); ++i) {
        // The first cut visits every offset and the second moves in steps of 3 to limit the number
        // of pairs. When i equals j the middle piece is empty, so empty appends are covered too.
        for (qsizetype j = i; j <= stream.size(); j += 3) {
            LineBuffer buffer;
            const auto got = feed(buffer, {stream.left(i), stream.mid(i, j - i), stream.mid(j)});
            ASSERT_EQ(got, want) << "cut at " << i << " and " << j;
            EXPECT_EQ(buffer.size(), 0);
        }
    }
}

TEST(LineBuffer, AMessageWaitsForItsLineFeed) {
    LineBuffer buffer;
    EXPECT_TRUE(buffer.append("{\"type\":\"co").empty());
    EXPECT_TRUE(buffer.append("rpus\"}").empty());
    // The line feed comes first in this piece and completes the corpus line; the 15 bytes after it
    // have no line feed yet and give no event.
    EXPECT_EQ(buffer.append("\n{\"type\":\"days\"}"), std::vector<LineEvent>{message("corpus")});
    // Bytes after the last line feed stay until one arrives.
    EXPECT_EQ(buffer.size(), qsizetype(strlen("{\"type\":\"days\"}")));
}

TEST(LineBuffer, LinesThatAreNotBlankOrNotJsonAreInvalid) {
    struct Case {
        QByteArray line;
        QString reason; // a prefix of the reason
    };
    // A form feed is not JSON whitespace, so its line is not blank. The next two lines hold broken
    // UTF-8. The last two are valid JSON but fail on the message's shape: one has no type, the
    // other is an array.
    const Case cases[] = {
        {"\x0c\n", QStringLiteral("not valid JSON (")},
        {"{\"type\":\"a\xc3\"}\n", QStringLiteral("not valid JSON (")},
        {"\xff\xfe\n", QStringLiteral("not valid JSON (")},
        {"{\"kind\":\"hello\"}\n", QStringLiteral("missing type at ")},
        {"[]\r\n", QStringLiteral("wrong type at ")},
    };
    for (const Case& c : cases) {
        LineBuffer buffer;
        const auto events = buffer.append(c.line);
        ASSERT_EQ(events.size(), 1u) << c.line.toHex().constData();
        ASSERT_TRUE(events[0].is<LineEvent::Invalid>());
        EXPECT_TRUE(events[0].get<LineEvent::Invalid>()->reason.startsWith(c.reason))
            << qPrintable(events[0].get<LineEvent::Invalid>()->reason);
    }
}

TEST(LineBuffer, ExactlyTheCapWithoutALineFeedIsAccepted) {
    LineBuffer buffer;
    fillMiB(buffer, 64);
    EXPECT_EQ(buffer.size(), LineBuffer::kCap);
    // The line feed arrives with more lines: only what is left afterwards counts.
    const auto events = buffer.append("\n{\"type\":\"days\"}\n{\"ty");
    // The 64 MiB of 'x' end as one invalid line, the days line follows, and only the 4 bytes of
    // {"ty remain. The append went past the cap in total, yet it is accepted.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].is<LineEvent::Invalid>());
    EXPECT_EQ(events[1], message("days"));
    EXPECT_EQ(buffer.size(), 4);
}

TEST(LineBuffer, OneByteOverTheCapDropsTheRest) {
    LineBuffer buffer;
    // This line leaves the buffer as soon as it is complete, so it takes nothing from the cap and
    // the 64 MiB still fit.
    EXPECT_TRUE(buffer.append("{\"type\":\"days\"}\n").size() == 1);
    fillMiB(buffer, 64);
    EXPECT_EQ(buffer.append("x"), std::vector<LineEvent>{kTooLarge});
    EXPECT_EQ(buffer.size(), 0);
    // A fresh start afterwards.
    EXPECT_EQ(buffer.append("{\"type\":\"days\"}\n"), std::vector<LineEvent>{message("days")});
}

TEST(LineBuffer, TooLargeComesAfterTheLinesOfItsBatch) {
    LineBuffer buffer;
    EXPECT_TRUE(buffer.append("{\"type\":\"da").empty());
    QByteArray batch = "ys\"}\n{\"type\":\"library\"}\n";
    // The cap is passed only by the bytes after the last line feed, so the two lines before them
    // must still be delivered, and ahead of TooLarge.
    batch += QByteArray(LineBuffer::kCap + 1, 'z');
    const auto events = buffer.append(batch);
    EXPECT_EQ(events, (std::vector<LineEvent>{message("days"), message("library"), kTooLarge}));
    EXPECT_EQ(buffer.size(), 0);
}

TEST(LineBuffer, ALongLineArrivingInPiecesIsOneMessage) {
    const QByteArray line = "{\"type\":\"corpus\",\"profile\":\"" + QByteArray(2 << 20, 'p') + "\"}\n";
    LineBuffer buffer;
    std::vector<LineEvent> events;
    // The line is 2 MiB plus 31 bytes, so it arrives as 1 MiB, 1 MiB and 31 bytes, with the line
    // feed in the last piece. The min() keeps that slice inside the array.
    for (qsizetype at = 0; at < line.size(); at += 1 << 20)
        for (LineEvent& e :
             buffer.append(QByteArrayView(line).sliced(at, std::min<qsizetype>(1 << 20, line.size() - at))))
            events.push_back(std::move(e));
    ASSERT_EQ(events.size(), 1u);
    ASSERT_TRUE(events[0].is<LineEvent::Message>());
    EXPECT_EQ(events[0].get<LineEvent::Message>()->incoming.profile->size(), 2 << 20);
}
