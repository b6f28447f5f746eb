// Which reader a number's text takes: simdjson, or Qt where the two could read
// it otherwise. Whichever it takes, the line reader, the records reader and
// the archive give what their Qt path gives when forced, value for value and
// byte for byte, and what the golden file holds (made from the Qt-only
// readers they replaced).
#include "common/Json.h"
#include "link/SessionCodec.h"
#include "phone/PhoneData.h"
#include "stores/Archive.h"
#include "support/Golden.h"
#include "support/Printers.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace vitrel;

namespace {

struct NumberCase {
    const char* token;
    bool rule;            // the fallback rule lets simdjson read it
    bool refused = false; // simdjson refuses the whole text, so Qt reads it
};

// The phone writes ids with digits after an "e": no string decides a path.
constexpr const char* kId = "ev_1702818405000_e124";

const NumberCase kCases[] = {
    {"0", true},
    {"-0", true},
    {"0.0", true},
    {"-0.0", true},
    {"0.000", true},
    {"0e5", true},
    {"0e-5", true},
    {"-0.0E+400", true},
    {"72.0", true},
    {"1e-300", true},
    {"1e-323", true},
    {"0.00001e-318", true},
    {"100e-325", true},
    {"10e-325", false},  // 1e-324: at the edge of the smallest double, its rounding is Qt's
    {"4.9e-324", false}, // the smallest double itself
    {"1e-400", false},
    {"-1e-400", false},
    {"0.000001e-320", false},
    {"1e308", true},
    {"1e309", true, true},                // beyond the double range
    {"18446744073709551615", true},       // 2^64 - 1: simdjson's own unsigned integer
    {"18446744073709551616", true, true}, // beyond 64 bits
    {"-9223372036854775809", true, true},
};

QByteArray eventsText(const char* token) {
    return QByteArray("[{\"id\":\"") + kId + "\",\"kind\":\"event\",\"label\":\"1e-400 and e999\",\"timestamp\":"
           "\"2026-03-05T08:30:00Z\",\"quantity\":" + token + ",\"ratings\":{\"mood\":" + token + "}},"
           "{\"id\":\"ev_2\",\"kind\":\"event\",\"timestamp\":\"2026-03-06T08:30:00Z\",\"quantity\":0.0}]";
}

// A line's decoding: the message, or the reason it was refused.
std::pair<std::optional<SessionCodec::Incoming>, QString> numberPathsDecoding(const QByteArray& line) {
    const auto decoded = SessionCodec::Incoming::decode(line);
    if (!decoded) return {std::nullopt, decoded.error()};
    return {*decoded, QString()};
}

// The value `read` gives, checked against its golden entry and against what
// it gives when every reader is made to take its Qt path.
template <class Read> void expectBothPathsGive(test::Golden& golden, const char* kind, const Read& read) {
    const auto fast = read();
    const auto qtPath = [&read] {
        const json::QtPathOnly forced;
        return read();
    }();
    EXPECT_EQ(fast, qtPath) << kind;
    EXPECT_TRUE(golden.check(QString::fromLatin1(kind), fast)) << kind;
}

} // namespace

// The switch the last test leans on, which nests.
TEST(NumberPaths, TheQtPathCanBeForced) {
    EXPECT_FALSE(json::qtPathForced());
    {
        const json::QtPathOnly forced;
        EXPECT_TRUE(json::qtPathForced());
        {
            const json::QtPathOnly again;
            EXPECT_TRUE(json::qtPathForced());
        }
        EXPECT_TRUE(json::qtPathForced());
    }
    EXPECT_FALSE(json::qtPathForced());
}

TEST(NumberPaths, EachNumberTakesItsPathByItsOwnText) {
    for (const NumberCase& c : kCases) {
        SCOPED_TRACE(std::string(c.token) + (c.rule && !c.refused ? " read by simdjson" : " read by Qt"));
        EXPECT_EQ(json::numberReadsAsQt(c.token), c.rule);
        const QByteArray events = eventsText(c.token);
        EXPECT_EQ(json::numbersReadAsQt(std::string_view(events.constData(), size_t(events.size()))), c.rule);
        // In a string nothing is a number, escaped quotes or not.
        for (const QByteArray& text : {QByteArray("[0.0,\"") + c.token + "\",\"x\\\"" + c.token + "\"]",
                                       QByteArray("{\"id\":\"") + kId + "\",\"a\\\\\":0.0,\"e\\\"1e-999\":[-0.0]}"})
            EXPECT_TRUE(json::numbersReadAsQt(std::string_view(text.constData(), size_t(text.size()))))
                << text.toStdString();
    }
}

TEST(NumberPaths, BothPathsGiveTheSameRecordsAndStoredBytes) {
    const Archive::Store* events = nullptr;
    for (const Archive::Store& s : Archive::stores())
        if (s.key == PhoneData::eventsKey) events = &s;
    ASSERT_NE(events, nullptr);
    const Archive::Shape& shape = events->shape;
    const QString archived = QString::fromUtf8(eventsText("2.5"))
                                 .replace(QStringLiteral("2026-03-0"), QStringLiteral("2026-02-0"))
                                 .replace(QString::fromLatin1(kId), QStringLiteral("ev_old"));
    test::Golden golden;
    for (const NumberCase& c : kCases) {
        SCOPED_TRACE(c.token);
        const QString text = QString::fromUtf8(eventsText(c.token));

        // The records reader.
        expectBothPathsGive(golden, "events", [&] { return PhoneEventLog::read(text); });

        // The archive's merge and union, as stored.
        expectBothPathsGive(golden, "merge", [&] { return Archive::merge(std::nullopt, text, shape); });
        expectBothPathsGive(golden, "merge", [&] { return Archive::merge(archived, text, shape); });
        expectBothPathsGive(golden, "merge", [&] { return Archive::merge(text, archived, shape); });
        expectBothPathsGive(golden, "unite", [&] { return Archive::unite(archived, text, shape); });

        // The line reader: a library send and a day's numbers.
        const QByteArray quoted = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        const QByteArray library = "{\"type\":\"library\",\"entries\":{\"@events/log_v1\":" +
                                   quoted.mid(1, quoted.size() - 2) + "},\"other\":" + c.token + "}";
        const QByteArray day = QByteArray("{\"type\":\"days\",\"days\":[{\"date\":\"2026-03-01\",\"id\":\"") + kId +
                               "\",\"hrv\":" + c.token + ",\"steps\":" + c.token + "}]}";
        for (const QByteArray& line : {library, day})
            expectBothPathsGive(golden, "decoding", [&] { return numberPathsDecoding(line); });
    }
}
