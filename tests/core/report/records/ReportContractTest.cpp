/*
 * Pins the fixed lists of the report contract, the pattern that finds fact tokens in text, and the
 * messages of the schema check. The schema tests build a small JSON document with doc(), pass it
 * through errors() and compare the whole list of messages, so wording, paths and order all count.
 * Unlike a reader that stops at its first fault, schemaErrors() goes on and collects several
 * messages from one document. The last test calls it directly with tiny handmade schemas to show
 * what happens when a schema says little or nothing.
 */
#include "core/report/ReportTestSupport.h"

#include "report/records/ReportContract.h"

#include <QJsonArray>
#include <QRegularExpressionMatchIterator>

#include <gtest/gtest.h>

namespace vitrel {
namespace {

// Text that does not parse turns into an empty object here, so a typo in a case shows up as
// missing keys and not as a parse error. With false as its argument jsonSchema() gives a schema
// that does not allow a look member, which one of the cases below relies on.
QStringList errors(const QByteArray& json) {
    return ReportContract::schemaErrors(QJsonDocument::fromJson(json).object(),
                                        ReportContract::jsonSchema(false));
}

// The blocks are the bare elements of the array, separated by commas, and may be empty. The extra
// text goes in after the closing bracket, so it has to bring its own leading comma, as in
// ,"look":{}.
QByteArray doc(const QByteArray& blocks, const QByteArray& extra = {}) {
    return R"({"schema":"app.vitrel.report.v1","blocks":[)" + blocks + "]" + extra + "}";
}

QString repeated(const QString& unit, int n) {
    QString s;
    for (int i = 0; i < n; ++i)
        s += unit;
    return s;
}

TEST(ReportContract, ListsKeepTheirOrderAndEveryKindButTimingStripIsDrawn) {
    EXPECT_EQ(ReportContract::blockTypes.size(), 15);
    EXPECT_EQ(ReportContract::blockTypes.first(), QStringLiteral("headline"));
    EXPECT_EQ(ReportContract::blockTypes.last(), QStringLiteral("one_picture"));
    EXPECT_EQ(ReportContract::sceneKeys.size(), 11);
    EXPECT_EQ(ReportContract::eventKinds.size(), 7);
    // Turning the list into a set drops its order, so this compares membership only. The size
    // check afterwards fixes the number of drawn kinds at five, and adding a chart kind means
    // updating it.
    QSet<QString> drawn(ReportContract::chartKinds.cbegin(), ReportContract::chartKinds.cend());
    drawn.remove(QStringLiteral("timing_strip"));
    EXPECT_EQ(ReportContract::renderedChartKinds(), drawn);
    EXPECT_EQ(ReportContract::renderedChartKinds().size(), 5);
}

TEST(ReportContract, TokenPatternFindsLowerCaseFactIdsBetweenDoubleBraces) {
    struct Case {
        QString text;
        QStringList ids;
    };
    // Padding inside the braces may be any of the spaces tried here, including a no-break space
    // and an em space, and the captured id comes without it. Dots, digits and underscores are
    // accepted within an id, but a capital or a digit at its start, a hyphen in it or single
    // braces give no match.
    const std::vector<Case> cases{
        {QStringLiteral("Up {{ fact_sleep_delta }} now"), {QStringLiteral("fact_sleep_delta")}},
        {QStringLiteral("Up{{fact_sleep_delta}}now"), {QStringLiteral("fact_sleep_delta")}},
        {QStringLiteral("{{\u00a0a.b_2\u2003}} and {{c}}"), {QStringLiteral("a.b_2"), QStringLiteral("c")}},
        {QStringLiteral("{{Fact_sleep}}"), {}},
        {QStringLiteral("{{1fact}}"), {}},
        {QStringLiteral("{fact_sleep}"), {}},
        {QStringLiteral("{{fact-sleep}}"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QStringList found;
        QRegularExpressionMatchIterator it = ReportContract::tokenRegex().globalMatch(c.text);
        while (it.hasNext())
            found << it.next().captured(1);
        EXPECT_EQ(found, c.ids);
    }
}

TEST(ReportSchemaErrors, GivesPathPrefixedMessagesInCheckingOrder) {
    const QString headlineOf70 = repeated(QStringLiteral("e\u0301"), 70); // 140 code units, 70 characters
    // One visible character made of five code points: three emoji held together by two joiners, or
    // eight UTF-16 units. Twenty of them are 160 units, yet the column title built from them below
    // must count as 20 characters and pass.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    struct Case {
        const char* name;
        QByteArray json;
        // The complete list in the order the check produces it; an empty list means the document
        // is accepted.
        QStringList expected;
    };
    // Within an object the missing required members come first, then the members that are not
    // allowed, then faults inside the members present. The comparison case gives three missing
    // references, then alpha before zeta although zeta is written first, then the label that is a
    // number. A null counts as absent: it is reported for a required member and accepted for an
    // optional one. A block without a usable type gets a single message and no further checks.
    const std::vector<Case> cases{
        {"a sound page", doc(R"({"type":"headline","text":"Fine","tone":"neutral"})"), {}},
        {"no schema, no blocks",
         R"({"blocks":[]})",
         {QStringLiteral("$.schema: missing"), QStringLiteral("$.blocks: needs at least 1")}},
        {"empty text and unknown tone",
         doc(R"({"type":"headline","text":"","tone":"loud"})"),
         {QStringLiteral("$.blocks[0].text: empty"),
          QStringLiteral("$.blocks[0].tone: \"loud\" is not one of neutral, positive, attention")}},
        {"unknown block type",
         doc(R"({"type":"poem","text":"x"})"),
         {QStringLiteral("$.blocks[0].type: unknown block type \"poem\"")}},
        {"block that is text", doc(R"("headline")"), {QStringLiteral("$.blocks[0]: not a block object")}},
        {"block that is a number", doc("3"), {QStringLiteral("$.blocks[0]: not a block object")}},
        {"empty block", doc("{}"), {QStringLiteral("$.blocks[0]: not a block object")}},
        {"block whose type is no text",
         doc(R"({"type":1})"),
         {QStringLiteral("$.blocks[0]: not a block object")}},
        {"one extra member",
         doc(R"({"type":"headline","text":"Fine","tone":"neutral","mood":"x"})"),
         {QStringLiteral("$.blocks[0].mood: not allowed")}},
        {"required member null",
         doc(R"({"type":"headline","text":"Fine","tone":null})"),
         {QStringLiteral("$.blocks[0].tone: missing")}},
        {"optional member null",
         doc(R"({"type":"cover","text":"C","scene":"sleep","hero_ref":"f","tone":null})"),
         {}},
        {"missing, then not allowed, then members",
         doc(R"({"type":"comparison","zeta":1,"alpha":2,"label":7})"),
         {QStringLiteral("$.blocks[0].left_ref: missing"), QStringLiteral("$.blocks[0].right_ref: missing"),
          QStringLiteral("$.blocks[0].delta_ref: missing"), QStringLiteral("$.blocks[0].alpha: not allowed"),
          QStringLiteral("$.blocks[0].zeta: not allowed"),
          QStringLiteral("$.blocks[0].label: expected text")}},
        {"71 characters",
         doc(R"({"type":"headline","text":")" + QByteArray(71, 'a') + R"(","tone":"neutral"})"),
         {QStringLiteral("$.blocks[0].text: longer than 70 characters")}},
        {"70 characters of two code points each",
         doc(R"({"type":"headline","text":")" + headlineOf70.toUtf8() + R"(","tone":"neutral"})"),
         {}},
        {"an emoji family counts once",
         doc(R"({"type":"small_table","columns":[")" + repeated(family, 20).toUtf8() +
             R"("],"rows":[{"label":"r","cells":["f"]}]})"),
         {}},
        {"nested paths",
         doc(R"({"type":"small_table","columns":["a","b","c","d"],"rows":[{"label":"r","cells":[5]}]})"),
         {QStringLiteral("$.blocks[0].columns: at most 3"),
          QStringLiteral("$.blocks[0].rows[0].cells[0]: expected text")}},
        {"too few choices",
         doc(R"({"type":"follow_up_question","prompt":"p","answer_kind":"single_choice","choices":["a"]})"),
         {QStringLiteral("$.blocks[0].choices: needs at least 2")}},
        {"wrong schema id and a look",
         doc(R"({"type":"one_picture","series_ref":"s"})", R"(,"look":{})")
             .replace("app.vitrel.report.v1", "other"),
         {QStringLiteral("$.look: not allowed"),
          QStringLiteral("$.schema: must be \"app.vitrel.report.v1\"")}},
        {"blocks that are no list",
         R"({"schema":"app.vitrel.report.v1","blocks":{}})",
         {QStringLiteral("$.blocks: expected a list")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errors(c.json), c.expected);
    }
}

TEST(ReportSchemaErrors, ListBoundsAreInclusive) {
    const QByteArray one = R"({"type":"one_picture","series_ref":"s"})";
    // Starts with one block and the loop adds thirteen, each with a comma in front, which makes
    // fourteen. The last check appends a fifteenth, the first count to be refused.
    QByteArray fourteen = one;
    for (int i = 1; i < 14; ++i)
        fourteen += "," + one;
    EXPECT_TRUE(errors(doc(one)).isEmpty());
    EXPECT_TRUE(errors(doc(fourteen)).isEmpty());
    EXPECT_EQ(errors(doc(fourteen + "," + one)), QStringList{QStringLiteral("$.blocks: at most 14")});
}

TEST(ReportSchemaErrors, UnknownAndEmptySchemasAcceptAnything) {
    using ReportContract::schemaErrors;
    // A schema without a type, or with a type the check does not know such as integer, sets no
    // demands. That is why the text "x" passes as an integer.
    EXPECT_TRUE(schemaErrors(QJsonValue(42), QJsonObject()).isEmpty());
    EXPECT_TRUE(schemaErrors(QJsonValue(QStringLiteral("x")), QJsonObject{{"type", "integer"}}).isEmpty());
    EXPECT_TRUE(schemaErrors(QJsonValue(1), QJsonObject{{"description", "no type"}}).isEmpty());
    // A null value has no exemption at the root: where an object is wanted it is an error. The
    // path starts at $ unless the caller gives another start as the third argument, as the next
    // check does with x.
    EXPECT_EQ(schemaErrors(QJsonValue(), QJsonObject{{"type", "object"}}),
              QStringList{QStringLiteral("$: expected an object")});
    EXPECT_EQ(schemaErrors(QJsonValue(true), QJsonObject{{"type", "string"}}, QStringLiteral("x")),
              QStringList{QStringLiteral("x: expected text")});
    // A bound that is no whole number is no bound.
    EXPECT_TRUE(
        schemaErrors(QJsonValue(QString()), QJsonObject{{"type", "string"}, {"minLength", 1.5}}).isEmpty());
}

} // namespace
} // namespace vitrel
