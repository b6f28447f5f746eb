/*
 * Exercises the strict reading of a report document into a ReportDraft and of a single block into
 * a ReportBlock. A read gives either a value or one failure made of a kind, a path and a
 * description, and a fault at any depth fails the whole document. The tests first go through the
 * faults, then through input that must be accepted: null optionals, empty lists, unknown keys and
 * values outside the contract. Reading looks at shape alone, so a draft that reads well can still
 * be refused by the schema check.
 */
#include "core/report/ReportTestSupport.h"

#include <gtest/gtest.h>

namespace vitrel {
namespace {

using test::B;
using Kind = ReportReadFailure::Kind;

// A document around the given blocks (JSON text of the array's elements).
QByteArray readerDoc(const char* blocks, const char* extra = "") {
    // The first literal is wrapped in a QByteArray because two plain C strings cannot be added.
    // The blocks go in as written, commas included, and the extra text needs its own leading
    // comma.
    return QByteArray(R"({"schema":"app.vitrel.report.v1","blocks":[)") + blocks + "]" + extra + "}";
}

// A block without faults, for the cases whose fault lies outside the blocks, in look or style.
// With a faulty block here, that block would be reported in their place.
constexpr const char* headline = R"({"type":"headline","text":"Fine","tone":"neutral"})";

// The kinds separate what a reader of the failure may want to tell apart: an absent key, a null
// where a value is needed, a value of another JSON type, and content that cannot be understood,
// such as an unknown block type.
TEST(ReportDraftReader, AnyFaultFailsTheWholeDocumentAtItsPath) {
    struct Case {
        QByteArray json;
        Kind kind;
        // Leads from the root $ to the fault, with list positions counted from 0. For an absent
        // key it ends in the name of that key, as in $.blocks[0].tone.
        const char* path;
        QString description;
    };
    const QString missing = QStringLiteral("Required key is missing");
    // The schema id is read before the blocks, so an object lacking a schema fails there even
    // though its list is empty. The id itself is not judged, which lets these cases use plain "s".
    // Block types must match exactly: a capital letter or a leading space makes them unknown, and
    // the space is kept in the description, hence the two spaces in that case. An optional member
    // may be absent, but when it is present with the wrong type, like a cover's tone of 3, it
    // still fails.
    const std::vector<Case> cases{
        {"[]", Kind::TypeMismatch, "$", QStringLiteral("Expected an object but found a list")},
        {R"({"blocks":[]})", Kind::KeyMissing, "$.schema", missing},
        {R"({"schema":1,"blocks":[]})", Kind::TypeMismatch, "$.schema",
         QStringLiteral("Expected text but found a number")},
        {R"({"schema":"s"})", Kind::KeyMissing, "$.blocks", missing},
        {R"({"schema":"s","blocks":null})", Kind::ValueNull, "$.blocks",
         QStringLiteral("Expected a list but found null")},
        {R"({"schema":"s","blocks":{}})", Kind::TypeMismatch, "$.blocks",
         QStringLiteral("Expected a list but found an object")},
        {readerDoc(R"("headline")"), Kind::TypeMismatch, "$.blocks[0]",
         QStringLiteral("Expected an object but found text")},
        {readerDoc(R"({"text":"Fine","tone":"neutral"})"), Kind::KeyMissing, "$.blocks[0].type", missing},
        {readerDoc(R"({"type":true})"), Kind::TypeMismatch, "$.blocks[0].type",
         QStringLiteral("Expected text but found a Boolean")},
        // One unknown type spoils the sound blocks around it.
        {readerDoc(R"({"type":"headline","text":"A","tone":"neutral"},{"type":"Headline","text":"B","tone":"neutral"},)"
             R"({"type":"one_picture","series_ref":"s"})"),
         Kind::DataCorrupted, "$.blocks[1].type", QStringLiteral("Unknown block type Headline")},
        {readerDoc(R"({"type":" headline","text":"A","tone":"neutral"})"), Kind::DataCorrupted, "$.blocks[0].type",
         QStringLiteral("Unknown block type  headline")},
        {readerDoc(R"({"type":"headline","text":"A"})"), Kind::KeyMissing, "$.blocks[0].tone", missing},
        {readerDoc(R"({"type":"headline","text":"A","tone":null})"), Kind::ValueNull, "$.blocks[0].tone",
         QStringLiteral("Expected text but found null")},
        {readerDoc(R"({"type":"cover","text":"A","scene":"sleep","hero_ref":"f","tone":3})"), Kind::TypeMismatch,
         "$.blocks[0].tone", QStringLiteral("Expected text but found a number")},
        {readerDoc(R"({"type":"chart","chart_kind":"bars","series_refs":["s"],"range":"full",)"
             R"("annotation":{"text":"note"}})"),
         Kind::KeyMissing, "$.blocks[0].annotation.anchor_ref", missing},
        {readerDoc(R"({"type":"chart","chart_kind":"bars","series_refs":["s",2],"range":"full"})"),
         Kind::TypeMismatch, "$.blocks[0].series_refs[1]",
         QStringLiteral("Expected text but found a number")},
        {readerDoc(R"({"type":"metric_tiles","tiles":[{"label":"a","value_ref":"v"},"b"]})"), Kind::TypeMismatch,
         "$.blocks[0].tiles[1]", QStringLiteral("Expected an object but found text")},
        {readerDoc(R"({"type":"metric_tiles","tiles":[{"label":"a","value_ref":"v","delta_ref":false}]})"),
         Kind::TypeMismatch, "$.blocks[0].tiles[0].delta_ref",
         QStringLiteral("Expected text but found a Boolean")},
        {readerDoc(R"({"type":"checklist","items":[{"action_id":"a","label":"b"}]})"), Kind::KeyMissing,
         "$.blocks[0].items[0].priority", missing},
        {readerDoc(R"({"type":"small_table","columns":["c"],"rows":[{"label":"r","cells":[null]}]})"),
         Kind::ValueNull, "$.blocks[0].rows[0].cells[0]", QStringLiteral("Expected text but found null")},
        {readerDoc(R"({"type":"follow_up_question","prompt":"p","answer_kind":"yes_no","choices":"Yes"})"),
         Kind::TypeMismatch, "$.blocks[0].choices", QStringLiteral("Expected a list but found text")},
        {readerDoc(R"({"type":"week_timeline","label":"w","event_kinds":"note"})"), Kind::TypeMismatch,
         "$.blocks[0].event_kinds", QStringLiteral("Expected a list but found text")},
        {readerDoc(headline, R"(,"look":{"hero":"h","chart":"c","framing":"f"})"), Kind::KeyMissing,
         "$.look.illustration", missing},
        {readerDoc(headline, R"(,"look":"calm")"), Kind::TypeMismatch, "$.look",
         QStringLiteral("Expected an object but found text")},
        {readerDoc(headline, R"(,"style":7)"), Kind::TypeMismatch, "$.style",
         QStringLiteral("Expected text but found a number")},
        // The first fault in reading order is the one reported: blocks come before style.
        {readerDoc(R"({"type":"headline","text":"A"})", R"(,"style":7)"), Kind::KeyMissing, "$.blocks[0].tone",
         missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        const ReportRead<ReportDraft> read = ReportDraft::readText(c.json);
        // An ASSERT is needed because the lines after it ask for the failure, which exists only
        // when the read did not succeed. It ends the whole test, so the cases after such a one are
        // not run.
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.failure().kind, c.kind);
        EXPECT_EQ(read.failure().path, QString::fromUtf8(c.path));
        EXPECT_EQ(read.failure().description, c.description);
    }
}

TEST(ReportDraftReader, TextThatIsNoJsonFailsAsCorruptData) {
    const ReportRead<ReportDraft> read = ReportDraft::readText("{\"schema\":");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.failure().kind, Kind::DataCorrupted);
    EXPECT_EQ(read.failure().path, QStringLiteral("$"));
    // Only the start of the description is fixed. What follows the bracket is left open, so a
    // different wording of the parse error does not break the test.
    EXPECT_TRUE(read.failure().description.startsWith(QStringLiteral("not valid JSON (")));
}

TEST(ReportDraftReader, ABlockAloneIsReadFromItsOwnRoot) {
    // Read on its own, a block is the root of its paths. The same fault that gives
    // $.blocks[0].type inside a document gives $.type here.
    const ReportRead<ReportBlock> unknown = ReportBlock::read(test::parseObject(R"({"type":"poem"})"));
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.failure().path, QStringLiteral("$.type"));
    EXPECT_EQ(unknown.failure().description, QStringLiteral("Unknown block type poem"));

    const ReportRead<ReportBlock> picture =
        ReportBlock::read(test::parseObject(R"({"type":"one_picture","series_ref":"s"})"));
    ASSERT_TRUE(picture.ok());
    EXPECT_EQ(picture.value(), ReportBlock(B::OnePicture{QStringLiteral("s")}));
}

TEST(ReportDraftReader, NullOptionalsReadAsAbsentAndEmptyListsStayEmpty) {
    // Each optional member of these blocks is given as null, as are the four optional page
    // settings. The two questions differ only in their choices: null must become an absent list,
    // while [] must become a list that is present and empty. Lists that are not optional, such as
    // event_kinds, are simply empty.
    const ReportRead<ReportDraft> read = ReportDraft::readText(
        readerDoc(R"({"type":"metric_tiles","tiles":[{"label":"a","value_ref":"v","delta_ref":null}]},)"
            R"({"type":"cover","text":"c","scene":"sleep","hero_ref":"h","tone":null},)"
            R"({"type":"week_timeline","label":"w","series_ref":null,"event_kinds":[]},)"
            R"({"type":"follow_up_question","prompt":"p","answer_kind":"yes_no","choices":null},)"
            R"({"type":"follow_up_question","prompt":"p","answer_kind":"single_choice","choices":[]},)"
            R"({"type":"chart","chart_kind":"bars","series_refs":[],"range":"full","annotation":null})",
            R"(,"style":null,"mood":null,"framing":null,"look":null)"));
    // The streamed path is evaluated only when the assertion fails, so failure() is not called on
    // a read that went well.
    ASSERT_TRUE(read.ok()) << read.failure().path.toStdString();
    const ReportDraft expected{
        QStringLiteral("app.vitrel.report.v1"),
        {B::MetricTiles{{B::Tile{QStringLiteral("a"), QStringLiteral("v"), std::nullopt}}},
         B::Cover{QStringLiteral("c"), QStringLiteral("sleep"), QStringLiteral("h"), std::nullopt},
         B::WeekTimeline{QStringLiteral("w"), std::nullopt, {}},
         B::FollowUp{QStringLiteral("p"), QStringLiteral("yes_no"), std::nullopt},
         B::FollowUp{QStringLiteral("p"), QStringLiteral("single_choice"), QStringList()},
         B::Chart{QStringLiteral("bars"), {}, QStringLiteral("full"), std::nullopt}},
        {},
        {},
        {},
        {}};
    // One comparison covers everything, because equality tells an absent list from an empty one;
    // reading null choices as an empty list would fail here.
    EXPECT_EQ(read.value(), expected);
}

TEST(ReportDraftReader, ChecksShapeOnlyAndIgnoresKeysItDoesNotKnow) {
    // Foreign keys at every level, values outside every list, texts of any
    // length, any schema id and no blocks: all of it is the schema check's job.
    const ReportRead<ReportDraft> read = ReportDraft::readText(
        R"({"schema":"something else","note":"x","style":"loud","mood":"grey","framing":"sideways",)"
        R"("blocks":[{"type":"headline","text":"","tone":"shouting","tiles":[],"look":{}},)"
        R"({"type":"metric_tiles","tiles":[{"label":"a","value_ref":"v","extra":1}]}],)"
        R"("look":{"hero":"h","chart":"c","framing":"f","illustration":"i","more":true}})");
    ASSERT_TRUE(read.ok()) << read.failure().path.toStdString();
    EXPECT_EQ(read->schema, QStringLiteral("something else"));
    EXPECT_EQ(read->style, QStringLiteral("loud"));
    EXPECT_EQ(read->framing, QStringLiteral("sideways"));
    // The tiles and look members of this headline belong to other places and are dropped without a
    // failure. Its empty text and unlisted tone come through unchanged.
    EXPECT_EQ(read->blocks.at(0), ReportBlock(B::Headline{QString(), QStringLiteral("shouting")}));
    // The extra parentheses keep the commas of the braced value from being taken as separators
    // between macro arguments.
    EXPECT_EQ(read->look, (ReportShell::Look{QStringLiteral("h"), QStringLiteral("c"), QStringLiteral("f"),
                                             QStringLiteral("i")}));

    // An empty blocks list reads as a draft with no blocks, although the schema check asks for at
    // least one.
    const ReportRead<ReportDraft> none = ReportDraft::readText(readerDoc(""));
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->blocks.isEmpty());
}

} // namespace
} // namespace vitrel
