/*
 * Takes the phone link's text protocol through its steps with no socket or file involved. A line
 * goes through Incoming::decode, then decide turns the decoded message, the expected code and the
 * paired flag into one Decision, while failure gives the reason a line was refused. merging and
 * keepingHistory then join what was sent with what was stored, and okLine, helloLine and errorLine
 * build the replies. Several tests are tables of cases run by one loop, so a new rule can usually
 * be pinned by adding a row.
 */
#include "link/SessionCodec.h"

#include <gtest/gtest.h>

using namespace vitrel;
using namespace vitrel::SessionCodec;

namespace {

// A line that does not decode is reported with its reason and comes back as a default Incoming, so
// the calling test goes on and its own comparison shows what else differs.
Incoming incoming(const char* line) {
    auto decoded = Incoming::decode(QByteArray(line));
    EXPECT_TRUE(decoded) << line << ": " << qPrintable(decoded.error());
    return decoded ? decoded.value() : Incoming{};
}

AdvisorDay day(const char* date, qint64 steps) {
    AdvisorDay d;
    d.date = QString::fromUtf8(date);
    d.steps = steps;
    return d;
}

// The order matters: kindOf casts the variant's index straight to this enum, so the names must
// stand in the order of Decision's alternatives. Reordering either one alone would make the table
// below compare the wrong kinds.
enum class Kind { Replace, Merge, Library, HelloOk, Refused, SchemaMismatch, Ignore };

Kind kindOf(const Decision& d) {
    return static_cast<Kind>(d.value.index());
}

} // namespace

TEST(SessionCodec, DecideFollowsSchemaThenPairingThenType) {
    struct Case {
        const char* line;
        bool authenticated;
        Kind want;
    };
    // A fractional schema is rounded to the nearest whole number, halves away from zero: 0.5 and
    // 1.2 become 1 and pass, 1.5 becomes 2 and is a mismatch. A message with no schema is
    // accepted. The paired corpus with schema 3 shows that the schema is judged before the type,
    // and an unpaired corpus is refused whatever it carries.
    const Case cases[] = {
        {R"({"type":"hello","code":"042917"})", false, Kind::HelloOk},
        {R"({"type":"hello","code":"042917","schema":"1"})", false, Kind::HelloOk},
        {R"({"type":"hello","code":"042917","schema":1.2})", false, Kind::HelloOk},
        {R"({"type":"hello","code":"042917","schema":true})", false, Kind::HelloOk},
        {R"({"type":"hello","code":"042917","schema":2})", false, Kind::SchemaMismatch},
        {R"({"type":"hello","code":"042917","schema":"2"})", false, Kind::SchemaMismatch},
        {R"({"type":"hello","code":"042917","schema":0.5})", false, Kind::HelloOk},
        {R"({"type":"hello","code":"042917","schema":1.5})", false, Kind::SchemaMismatch},
        // Too large for 64 bits is still not schema 1.
        {R"({"type":"hello","code":"042917","schema":1e20})", false, Kind::SchemaMismatch},
        {R"({"type":"hello","code":"042917","schema":"-1e30"})", false, Kind::SchemaMismatch},
        {R"({"type":"hello","code":"042918"})", false, Kind::Refused},
        {R"({"type":"hello"})", false, Kind::Refused},
        {R"({"type":"hello","code":42917})", false, Kind::Refused},
        {R"({"type":"Hello","code":"042917"})", false, Kind::Refused},
        {R"({"type":"corpus","days":[]})", false, Kind::Refused},
        {R"({"type":"corpus","schema":3})", true, Kind::SchemaMismatch},
        {R"({"type":"hello","code":"042917"})", true, Kind::Ignore},
        {R"({"type":"ping"})", true, Kind::Ignore},
        {R"({"type":"corpus"})", true, Kind::Replace},
        {R"({"type":"days"})", true, Kind::Merge},
        {R"({"type":"library"})", true, Kind::Library},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kindOf(decide(incoming(c.line), QStringLiteral("042917"), c.authenticated)), c.want)
            << c.line;
}

TEST(SessionCodec, CorpusAndDaysCarryTheirDaysAndLibrary) {
    const QString code = QStringLiteral("000001");
    const Decision bare = decide(incoming(R"({"type":"corpus"})"), code, true);
    EXPECT_EQ(bare, (Decision{Decision::Replace{QString(), {}, std::nullopt}}));

    const Decision full = decide(
        incoming(R"({"type":"corpus","profile":"p","days":[{"date":"2026-03-01","steps":5},{"steps":1},7,
                          {"date":"2026-03-02","steps":"6"}],"history":"[]","receive":"yes"})"),
        code, true);
    const PhoneLibrary history{{kHistoryKey, QStringLiteral("[]")}};
    // Of the four elements two survive: the object without a date and the bare 7 are dropped, and
    // the text "6" is read as 6 steps. The history text lands in the library under kHistoryKey
    // although no entries were sent.
    EXPECT_EQ(full, (Decision{Decision::Replace{
                        QStringLiteral("p"), {day("2026-03-01", 5), day("2026-03-02", 6)}, history}}));

    // "profile" does not count for "days".
    const Decision merge =
        decide(incoming(R"({"type":"days","profile":"p","entries":{"a":"1"}})"), code, true);
    EXPECT_EQ(merge,
              (Decision{Decision::Merge{{}, PhoneLibrary{{QStringLiteral("a"), QStringLiteral("1")}}}}));
}

TEST(SessionCodec, LibraryViewFoldsTheHistoryIn) {
    struct Case {
        const char* line;
        std::optional<PhoneLibrary> want;
    };
    // No value and an empty library are different answers: when neither entries nor history is
    // usable the view is nullopt. When both name the history, the separate member wins, so "old"
    // under @history/daily_v1 gives way to "new".
    const QString a = QStringLiteral("@health/summaries_v8");
    const Case cases[] = {
        {R"({"type":"library"})", std::nullopt},
        {R"({"type":"library","history":"[1]"})", PhoneLibrary{{kHistoryKey, QStringLiteral("[1]")}}},
        {R"({"type":"library","entries":{"@history/daily_v1":"old","@health/summaries_v8":"{}"},"history":"new"})",
         PhoneLibrary{{kHistoryKey, QStringLiteral("new")}, {a, QStringLiteral("{}")}}},
        {R"({"type":"library","entries":{"@health/summaries_v8":"{}"}})",
         PhoneLibrary{{a, QStringLiteral("{}")}}},
        // A map is read whole or not at all.
        {R"({"type":"library","entries":{"@health/summaries_v8":"{}","x":5}})", std::nullopt},
        {R"({"type":"library","entries":{"x":null}})", std::nullopt},
        {R"({"type":"library","entries":"{}","history":7})", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(incoming(c.line).library(), c.want) << c.line;
    // A library message with nothing in it is still a Library decision, not a refusal. The empty
    // expected code plays no part, because the session is already paired.
    EXPECT_EQ(decide(incoming(R"({"type":"library"})"), QString(), true), (Decision{Decision::Library{}}));
}

TEST(SessionCodec, OptionalMembersOfTheWrongTypeAreAbsent) {
    const Incoming in = incoming(R"({"type":"corpus","schema":{},"deviceName":1,"code":true,"profile":[],
                                     "days":{},"entries":[],"history":{},"receive":"yes","extra":1})");
    // Comparing with a default Incoming that has just its type set checks every member at once: a
    // wrongly typed member must leave its default behind, and the unknown "extra" must not disturb
    // the rest.
    Incoming want;
    want.type = QStringLiteral("corpus");
    EXPECT_EQ(in, want);
    EXPECT_EQ(incoming(R"({"type":"days","receive":true})").receive, true);
    // A numeric code is kept as text with a decimal part, so it can't equal a six-digit code. That
    // is why the number 42917 is refused in the table of decisions above.
    EXPECT_EQ(incoming(R"({"type":"hello","code":123456})").code, QStringLiteral("123456.0"));
}

TEST(SessionCodec, FailureNamesWhatIsWrong) {
    struct Case {
        QByteArray line;
        QString want;
    };
    // The words after "at" are the path to the fault, which is empty when the fault is in the
    // outermost value; hence the texts that end in a space. A line that decodes has no fault to
    // name and gives "unknown", also with a trailing carriage return, which JSON counts as
    // whitespace.
    const Case cases[] = {
        {R"({"kind":"hello"})", QStringLiteral("missing type at ")},
        {R"({"type":null})", QStringLiteral("empty value at type")},
        {R"({"type":5})", QStringLiteral("wrong type at type")},
        {R"({"type":["hello"]})", QStringLiteral("wrong type at type")},
        {R"(["hello"])", QStringLiteral("wrong type at ")},
        {R"({"type":"hello"})", QStringLiteral("unknown")},
        {R"({"type":"hello"})"
         "\r",
         QStringLiteral("unknown")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure(c.line), c.want) << c.line.constData();

    // The parser's own words sit inside the fixed frame.
    const QByteArray notJson[] = {"{",      "hello", "5", "{\"type\":\"a\"} x", "{\"type\":\"a\xff\"}",
                                  "\x0c{}", ""};
    // These lines fail for different reasons: cut short, a bare word, a number standing alone,
    // text after the object, a byte that is not UTF-8, a leading form feed, and nothing at all.
    // The wording between the brackets is left open, so a change of parser messages does not break
    // the test.
    for (const QByteArray& line : notJson) {
        const QString text = failure(line);
        EXPECT_TRUE(text.startsWith(QStringLiteral("not valid JSON (")) && text.endsWith(QLatin1Char(')')))
            << line.toHex().constData() << " -> " << qPrintable(text);
        EXPECT_FALSE(Incoming::decode(line));
    }
}

TEST(SessionCodec, MergingKeepsOneDayPerDateInDateOrder) {
    struct Case {
        const char* name;
        std::vector<AdvisorDay> sent, stored, want;
    };
    // Later entries win over earlier ones, and sent days over stored ones. In the last row UTF-16
    // order would mislead: U+1F600 starts with the unit D83D, which is below FF5E, yet its scalar
    // value is the higher one, so it must come second.
    const Case cases[] = {
        {"sent day replaces stored",
         {day("2026-03-02", 2), day("2026-03-01", 10)},
         {day("2026-03-01", 1), day("2026-03-03", 3)},
         {day("2026-03-01", 10), day("2026-03-02", 2), day("2026-03-03", 3)}},
        {"later sent day wins", {day("2026-03-01", 1), day("2026-03-01", 2)}, {}, {day("2026-03-01", 2)}},
        {"duplicates in the store collapse",
         {},
         {day("2026-03-01", 1), day("2026-03-01", 2)},
         {day("2026-03-01", 2)}},
        {"nothing sent sorts the store",
         {},
         {day("2026-03-03", 3), day("2026-03-01", 1)},
         {day("2026-03-01", 1), day("2026-03-03", 3)}},
        {"empty", {}, {}, {}},
        // Outside text: canonically equal dates are one date, order is by scalar value.
        {"canonical equivalence", {day("caf\u00e9", 2)}, {day("cafe\u0301", 1)}, {day("caf\u00e9", 2)}},
        {"scalar order",
         {day("\U0001F600", 1), day("\uFF5E", 2)},
         {},
         {day("\uFF5E", 2), day("\U0001F600", 1)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(merging(c.sent, c.stored), c.want) << c.name;
}

TEST(SessionCodec, KeepingHistoryNeverLosesTheStoredHistory) {
    const QString a = QStringLiteral("a");
    struct Case {
        PhoneLibrary incoming, previous, want;
    };
    // Just the history is carried over from the previous library. In the third row nothing is
    // sent, and the stored "a" is gone while the history stays; in the second, a history that was
    // sent replaces the stored one.
    const Case cases[] = {
        {{{a, "1"}}, {{kHistoryKey, "old"}, {a, "0"}}, {{a, "1"}, {kHistoryKey, "old"}}},
        {{{kHistoryKey, "new"}}, {{kHistoryKey, "old"}}, {{kHistoryKey, "new"}}},
        {{}, {{kHistoryKey, "old"}, {a, "0"}}, {{kHistoryKey, "old"}}},
        {{{a, "1"}}, {{a, "0"}}, {{a, "1"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keepingHistory(c.incoming, c.previous), c.want);
}

TEST(SessionCodec, MacLinesAreExact) {
    EXPECT_EQ(okLine(), QByteArray("{\"type\":\"ok\"}\n"));
    // helloLine takes the device name as a finished JSON string, quotes and escapes included, and
    // puts it in unchanged. A caller that passes a raw name would produce a line that does not
    // parse.
    EXPECT_EQ(helloLine("\"Ada's \\\"Mac\\\"\""),
              QByteArray("{\"type\":\"hello\",\"schema\":1,\"deviceName\":\"Ada's \\\"Mac\\\"\"}\n"));
    // The phone receives these bytes as they stand, so the order of the members, the wording and
    // the closing newline are all part of the check.
    const std::pair<Refusal, const char*> lines[] = {
        {Refusal::Busy, "{\"type\":\"error\",\"message\":\"This Mac is already in a session.\"}\n"},
        {Refusal::PairingRefused, "{\"type\":\"error\",\"message\":\"Pairing code refused.\"}\n"},
        {Refusal::SchemaMismatch, "{\"type\":\"error\",\"message\":\"This Mac expects schema 1.\"}\n"},
        {Refusal::TooLarge,
         "{\"type\":\"error\",\"message\":\"The send is larger than this Mac accepts (64 MB).\"}\n"},
        {Refusal::Unreadable,
         "{\"type\":\"error\",\"message\":\"The Mac could not read this send. Update Vitrel "
         "on both, then send again.\"}\n"},
    };
    for (const auto& [refusal, line] : lines)
        EXPECT_EQ(errorLine(refusal), QByteArray(line));
}
