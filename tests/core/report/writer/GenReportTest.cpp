/*
 * Follows a generated report from the model's JSON to the document text. Reading turns JSON into
 * typed blocks and keeps their texts as written; the draft step then cleans the optional
 * references; the on-device functions run these steps around a model call. A fake model supplies
 * the replies and records its calls, so the tests can check both what was sent and whether the
 * model was asked at all. Errors are compared by text, so rewording one in the reader means
 * changing it here too.
 */
#include "../../advisor/FakeOnDeviceModel.h"
#include "report/writer/GenReport.h"
#include "report/writer/OnDeviceReport.h"
#include "report/records/ReportContract.h"
#include "support/TestSupport.h"

#include <QJsonDocument>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace vitrel {
namespace {

using B = ReportBlock;
using test::qs;

// Bad JSON is reported with EXPECT because ASSERT cannot be used in a function that returns a
// value. A null JSON value is then returned, so the caller carries on and its own checks fail as
// well.
GeneratedContent content(const char* json) {
    const Result<GeneratedContent> c = GeneratedContent::fromJson(qs(json));
    EXPECT_TRUE(c) << json;
    return c ? *c : GeneratedContent(QJsonValue());
}

TEST(GenReportRead, BlocksReadAsTheirDocumentRecords) {
    struct Case {
        const char* block;
        std::optional<B> expected; // absent: the read fails
        const char* error = "";
    };
    // Reading checks shape, not meaning. Spaces and " none " are kept, an empty tone passes while
    // a missing one fails, the event kind "anything" is accepted, and one column may have two
    // cells. One wrong element fails its whole list, as with ["s1",2]. An empty choices list stays
    // distinct from an absent one. Type names must match exactly, including case and underscores.
    const Case cases[] = {
        {R"({"type":"headline","value":{"text":" A week ","tone":"neutral"}})", B::Headline{qs(" A week "), qs("neutral")}},
        {R"({"type":"metric_tiles","value":{"tiles":[{"label":"Sleep","value_ref":"f1","delta_ref":" none "}]}})",
         B::MetricTiles{{B::Tile{qs("Sleep"), qs("f1"), qs(" none ")}}}},
        {R"({"type":"metric_tiles","value":{"tiles":[{"label":"a","value_ref":"f1"},{"label":"b"}]}})", std::nullopt,
         "Missing property \"value_ref\"."},
        {R"({"type":"chart","value":{"chart_kind":"bars","series_refs":["s1"],"range":"full"}})",
         B::Chart{qs("bars"), {qs("s1")}, qs("full"), std::nullopt}},
        {R"({"type":"chart","value":{"chart_kind":"bars","series_refs":["s1",2],"range":"full"}})", std::nullopt,
         "The property \"series_refs\" is not a list of texts."},
        {R"({"type":"chart","value":{"chart_kind":"bars","series_refs":["s1"],"range":"full",
             "annotation":{"text":"n","anchor_ref":"f"}}})",
         B::Chart{qs("bars"), {qs("s1")}, qs("full"), B::Annotation{qs("n"), qs("f")}}},
        {R"({"type":"follow_up_question","value":{"prompt":"p","answer_kind":"yes_no"}})",
         B::FollowUp{qs("p"), qs("yes_no"), std::nullopt}},
        {R"({"type":"follow_up_question","value":{"prompt":"p","answer_kind":"yes_no","choices":[]}})",
         B::FollowUp{qs("p"), qs("yes_no"), QStringList{}}},
        {R"({"type":"cover","value":{"text":"t","scene":"sleep","hero_ref":"f"}})", std::nullopt,
         "Missing property \"tone\"."},
        {R"({"type":"cover","value":{"text":"t","scene":"sleep","hero_ref":"f","tone":""}})",
         B::Cover{qs("t"), qs("sleep"), qs("f"), qs("")}},
        {R"({"type":"week_timeline","value":{"label":"w","event_kinds":["anything"]}})",
         B::WeekTimeline{qs("w"), std::nullopt, {qs("anything")}}},
        {R"({"type":"small_table","value":{"columns":["a"],"rows":[{"label":"r","cells":["f1","f2"]}]}})",
         B::SmallTable{{qs("a")}, {B::TableRow{qs("r"), {qs("f1"), qs("f2")}}}}},
        {R"({"type":"one_picture","value":{"series_ref":3}})", std::nullopt, "The property \"series_ref\" is not a text."},
        {R"({"type":"Headline","value":{"text":"t","tone":"neutral"}})", std::nullopt,
         "Unexpected type \"Headline\" for GenBlock"},
        {R"({"type":"metric-tiles","value":{}})", std::nullopt, "Unexpected type \"metric-tiles\" for GenBlock"},
        {R"({"type":"disclosure"})", std::nullopt, "Missing property \"value\"."},
        {R"({"value":{}})", std::nullopt, "Missing property \"type\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        const Result<GenBlock> read = GenReport::readBlock(content(c.block));
        // The ASSERT in either branch stops the test before a result is opened on the wrong side,
        // as a value when it holds an error or the reverse.
        if (c.expected) {
            ASSERT_TRUE(read) << read.error().toStdString();
            EXPECT_EQ(*read, *c.expected);
        } else {
            ASSERT_FALSE(read);
            EXPECT_EQ(read.error(), qs(c.error));
        }
    }
}

TEST(GenReportRead, TheFirstFailingReadEndsTheRecordAndAFailingBlockFailsTheReport) {
    // "blocks" is read before "style": its failure is the one reported.
    const Result<GenReport> bad = GenReport::read(
        content(R"({"blocks":[{"type":"headline","value":{"text":"t","tone":"neutral"}},{"type":"x","value":{}}]})"));
    // The text above also lacks "style" and "mood", so an error naming type "x" can only come from
    // the blocks being read first. The valid headline before it does not rescue the report.
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), qs("Unexpected type \"x\" for GenBlock"));
    const Result<GenReport> noMood = GenReport::read(content(R"({"blocks":[],"style":"poster"})"));
    ASSERT_FALSE(noMood);
    EXPECT_EQ(noMood.error(), qs("Missing property \"mood\"."));
    // An empty block list and an empty style both read successfully; a property has to be present,
    // not filled.
    const Result<GenReport> ok = GenReport::read(content(R"({"blocks":[],"style":"","mood":"calm"})"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, (GenReport{{}, qs(""), qs("calm")}));
}

// Text is trimmed first, then counts as absent if it is empty or is exactly "none" or "null" in
// any letter case. Trimming takes spaces, tabs and Unicode spaces such as U+00A0, but not line
// breaks, so "f1\n" stays as it is. "nones" stays because the whole word has to match.
TEST(GenReportDraft, OptionalTextRule) {
    const struct {
        std::optional<QString> in;
        std::optional<QString> out;
    } cases[] = {
        {std::nullopt, std::nullopt}, {qs(""), std::nullopt},          {qs(" \t "), std::nullopt},
        {qs("NULL"), std::nullopt},    {qs("\t None "), std::nullopt},   {qs(" f1\t"), qs("f1")},
        {qs("f1\n"), qs("f1\n")},       {qs("\u00a0f1\u2003"), qs("f1")}, {qs("nones"), qs("nones")},
    };
    for (const auto& c : cases) EXPECT_EQ(GenReport::optional(c.in), c.out) << c.in.value_or(qs("<absent>")).toStdString();
}

// Only optional references go through the cleaning rule. In the first tile the third text " f2 "
// becomes "f2", while the required " a " and " f1 " keep their spaces. The cover's tone "none" is
// a required text and survives. The two equal covers show that repeated blocks are neither merged
// nor rejected at this step.
TEST(GenReportDraft, ConvertsBlockByBlockInOrder) {
    const GenReport report{{B::MetricTiles{{B::Tile{qs(" a "), qs(" f1 "), qs(" f2 ")}, B::Tile{qs("b"), qs("f3"), qs("none")}}},
                            B::WeekTimeline{qs("w"), qs("None"), {qs("workout")}},
                            B::WeekTimeline{qs("w"), qs(" s1 "), {qs("workout")}},
                            B::Cover{qs("t"), qs("sleep"), qs("f"), qs("none")},
                            B::Cover{qs("t"), qs("sleep"), qs("f"), qs("none")}},
                           qs(""),
                           qs("calm")};
    const ReportDraft draft = report.draft();
    EXPECT_EQ(draft.schema, qs("app.vitrel.report.v1"));
    EXPECT_EQ(draft.style, qs(""));
    EXPECT_EQ(draft.mood, qs("calm"));
    // The generated report has only blocks, style and mood, so the draft leaves these two fields
    // unset.
    EXPECT_EQ(draft.framing, std::nullopt);
    EXPECT_EQ(draft.look, std::nullopt);
    const QList<ReportBlock> expected{
        B::MetricTiles{{B::Tile{qs(" a "), qs(" f1 "), qs("f2")}, B::Tile{qs("b"), qs("f3"), std::nullopt}}},
        B::WeekTimeline{qs("w"), std::nullopt, {qs("workout")}}, B::WeekTimeline{qs("w"), qs("s1"), {qs("workout")}},
        B::Cover{qs("t"), qs("sleep"), qs("f"), qs("none")}, B::Cover{qs("t"), qs("sleep"), qs("f"), qs("none")}};
    EXPECT_EQ(draft.blocks, expected);
    EXPECT_TRUE(GenReport{}.draft().blocks.isEmpty());
}

using test::FakeOnDeviceModel;

// The narrow path takes its form from format, while the tests of the full path fill jsonSchema;
// passing both separately lets a test show which one is used.
AdvisorRequest request(std::optional<QString> format, std::optional<QString> jsonSchema) {
    AdvisorRequest r;
    r.system = qs("");
    r.user = qs("Write the report.");
    r.format = std::move(format);
    r.jsonSchema = std::move(jsonSchema);
    r.temperature = 0.2;
    return r;
}

TEST(OnDeviceReport, NarrowHandsTheModelTheBuiltSchemaAndReturnsItsContent) {
    auto model = std::make_shared<FakeOnDeviceModel>();
    // The reply is a function, so a test can replace it between calls and keep the same model with
    // its call record.
    model->reply = [](const FakeOnDeviceModel::Call&) { return AdvisorResult<QString>(qs(R"({"headline":"x"})")); };
    const QString format = qs(R"({"properties":{"headline":{"type":"string"},"scene":{"enum":["sleep"]}}})");
    // waitFor runs the event loop until the coroutine finishes, which keeps the test body
    // sequential. The jsonSchema here is "{}", which gives no narrow schema, so success shows that
    // format was used.
    const AdvisorResult<QString> r = QCoro::waitFor(OnDeviceReport::completeNarrow(request(format, qs("{}")), model));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), qs(R"({"headline":"x"})"));
    ASSERT_EQ(model->calls.size(), 1);
    const FakeOnDeviceModel::Call& call = model->calls.front();
    EXPECT_EQ(call.schemaName, qs("NarrowReport"));
    EXPECT_EQ(call.instructions, qs(""));
    EXPECT_EQ(call.prompt, qs("Write the report."));
    // Both sides come from the same builder, so this checks that the schema reaches the model
    // unchanged, not what it contains.
    EXPECT_EQ(call.schema, narrowReportSchema(format)->toJson());

    // "properties" is a list here, so no schema can be built and the call fails before the model
    // is asked. The call count therefore stays at 1.
    const AdvisorResult<QString> none =
        QCoro::waitFor(OnDeviceReport::completeNarrow(request(qs(R"({"properties":[]})"), std::nullopt), model));
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().description(), qs("No narrow schema."));
    EXPECT_EQ(model->calls.size(), 1);
}

TEST(OnDeviceReport, ReportConvertsTheGeneratedReportToTheDocumentText) {
    auto model = std::make_shared<FakeOnDeviceModel>();
    model->reply = [](const FakeOnDeviceModel::Call&) {
        return AdvisorResult<QString>(qs(R"({"blocks":[{"type":"one_picture","value":{"series_ref":"s/1"}}],
                                            "style":"poster","mood":"calm"})"));
    };
    // The jsonSchema is not even valid JSON and the call still succeeds, so the full path does not
    // depend on its content.
    const AdvisorResult<QString> r =
        QCoro::waitFor(OnDeviceReport::completeReport(request(std::nullopt, qs("whatever")), model));
    ASSERT_TRUE(r.ok()) << r.error().description().toStdString();
    // The reply is read, drafted and written out again, not passed through. The members of "value"
    // move up beside "type", the schema name is added, keys come out in alphabetical order and the
    // slash in "s/1" is not escaped.
    EXPECT_EQ(r.value(), qs(R"({"blocks":[{"series_ref":"s/1","type":"one_picture"}],"mood":"calm",)"
                           R"("schema":"app.vitrel.report.v1","style":"poster"})"));
    EXPECT_EQ(model->calls.front().kind, qs("report"));

    model->reply = [](const FakeOnDeviceModel::Call&) { return AdvisorResult<QString>(qs(R"({"blocks":[{"type":"x"}]})")); };
    const AdvisorResult<QString> bad =
        QCoro::waitFor(OnDeviceReport::completeReport(request(std::nullopt, qs("{}")), model));
    ASSERT_FALSE(bad.ok());
    // The reading error is looked for in the detail with contains, which leaves room for other
    // text around it.
    EXPECT_TRUE(bad.error().detail().contains(qs("Unexpected type \"x\" for GenBlock")));

    // An error from the model itself is returned unchanged, unlike a reply that cannot be read.
    model->reply = [](const FakeOnDeviceModel::Call&) { return AdvisorResult<QString>(AdvisorError(qs("refused"))); };
    const AdvisorResult<QString> refused =
        QCoro::waitFor(OnDeviceReport::completeReport(request(std::nullopt, qs("{}")), model));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), AdvisorError(qs("refused")));
}

TEST(OnDeviceReport, AnUnavailableModelGivesItsReasonBeforeAnythingElse) {
    const struct {
        OnDeviceModel::Availability availability;
        const char* reason;
    } cases[] = {
        {OnDeviceModel::Availability::DeviceNotEligible,
         "Apple Intelligence is not available on this computer."},
        {OnDeviceModel::Availability::Other, "Apple Intelligence is not available on this computer."},
        {OnDeviceModel::Availability::NotEnabled, "Turn on Apple Intelligence in System Settings."},
        {OnDeviceModel::Availability::NotReady, "Apple Intelligence is still downloading."},
    };
    for (const auto& c : cases) {
        auto model = std::make_shared<FakeOnDeviceModel>();
        model->available = c.availability;
        // This request has no format, which would give "No narrow schema." if the form were looked
        // at first. Getting the availability reason instead fixes the order of the two checks.
        const AdvisorResult<QString> narrow =
            QCoro::waitFor(OnDeviceReport::completeNarrow(request(std::nullopt, std::nullopt), model));
        const AdvisorResult<QString> report =
            QCoro::waitFor(OnDeviceReport::completeReport(request(std::nullopt, qs("{}")), model));
        EXPECT_EQ(narrow.error().description(), qs(c.reason));
        EXPECT_EQ(report.error().description(), qs(c.reason));
        // Neither path may call a model that is unavailable. The model is new for each case, so
        // the record cannot hold calls from an earlier one.
        EXPECT_TRUE(model->calls.isEmpty());
    }
}

} // namespace
} // namespace vitrel
