#include "../../advisor/FakeOnDeviceModel.h"
#include "report/writer/GenReport.h"
#include "report/writer/OnDeviceReport.h"
#include "report/records/ReportContract.h"

#include <QJsonDocument>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace vitrel {
namespace {

using B = ReportBlock;

QString s(const char* text) {
    return QString::fromUtf8(text);
}

GeneratedContent content(const char* json) {
    const Result<GeneratedContent> c = GeneratedContent::fromJson(s(json));
    EXPECT_TRUE(c) << json;
    return c ? *c : GeneratedContent(QJsonValue());
}

TEST(GenReportRead, BlocksReadAsTheirDocumentRecords) {
    struct Case {
        const char* block;
        std::optional<B> expected; // absent: the read fails
        const char* error = "";
    };
    const Case cases[] = {
        {R"({"type":"headline","value":{"text":" A week ","tone":"neutral"}})", B::Headline{s(" A week "), s("neutral")}},
        {R"({"type":"metric_tiles","value":{"tiles":[{"label":"Sleep","value_ref":"f1","delta_ref":" none "}]}})",
         B::MetricTiles{{B::Tile{s("Sleep"), s("f1"), s(" none ")}}}},
        {R"({"type":"metric_tiles","value":{"tiles":[{"label":"a","value_ref":"f1"},{"label":"b"}]}})", std::nullopt,
         "Missing property \"value_ref\"."},
        {R"({"type":"chart","value":{"chart_kind":"bars","series_refs":["s1"],"range":"full"}})",
         B::Chart{s("bars"), {s("s1")}, s("full"), std::nullopt}},
        {R"({"type":"chart","value":{"chart_kind":"bars","series_refs":["s1",2],"range":"full"}})", std::nullopt,
         "The property \"series_refs\" is not a list of texts."},
        {R"({"type":"chart","value":{"chart_kind":"bars","series_refs":["s1"],"range":"full",
             "annotation":{"text":"n","anchor_ref":"f"}}})",
         B::Chart{s("bars"), {s("s1")}, s("full"), B::Annotation{s("n"), s("f")}}},
        {R"({"type":"follow_up_question","value":{"prompt":"p","answer_kind":"yes_no"}})",
         B::FollowUp{s("p"), s("yes_no"), std::nullopt}},
        {R"({"type":"follow_up_question","value":{"prompt":"p","answer_kind":"yes_no","choices":[]}})",
         B::FollowUp{s("p"), s("yes_no"), QStringList{}}},
        {R"({"type":"cover","value":{"text":"t","scene":"sleep","hero_ref":"f"}})", std::nullopt,
         "Missing property \"tone\"."},
        {R"({"type":"cover","value":{"text":"t","scene":"sleep","hero_ref":"f","tone":""}})",
         B::Cover{s("t"), s("sleep"), s("f"), s("")}},
        {R"({"type":"week_timeline","value":{"label":"w","event_kinds":["anything"]}})",
         B::WeekTimeline{s("w"), std::nullopt, {s("anything")}}},
        {R"({"type":"small_table","value":{"columns":["a"],"rows":[{"label":"r","cells":["f1","f2"]}]}})",
         B::SmallTable{{s("a")}, {B::TableRow{s("r"), {s("f1"), s("f2")}}}}},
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
        if (c.expected) {
            ASSERT_TRUE(read) << read.error().toStdString();
            EXPECT_EQ(*read, *c.expected);
        } else {
            ASSERT_FALSE(read);
            EXPECT_EQ(read.error(), s(c.error));
        }
    }
}

TEST(GenReportRead, TheFirstFailingReadEndsTheRecordAndAFailingBlockFailsTheReport) {
    // "blocks" is read before "style": its failure is the one reported.
    const Result<GenReport> bad = GenReport::read(
        content(R"({"blocks":[{"type":"headline","value":{"text":"t","tone":"neutral"}},{"type":"x","value":{}}]})"));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), s("Unexpected type \"x\" for GenBlock"));
    const Result<GenReport> noMood = GenReport::read(content(R"({"blocks":[],"style":"poster"})"));
    ASSERT_FALSE(noMood);
    EXPECT_EQ(noMood.error(), s("Missing property \"mood\"."));
    const Result<GenReport> ok = GenReport::read(content(R"({"blocks":[],"style":"","mood":"calm"})"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, (GenReport{{}, s(""), s("calm")}));
}

TEST(GenReportDraft, OptionalTextRule) {
    const struct {
        std::optional<QString> in;
        std::optional<QString> out;
    } cases[] = {
        {std::nullopt, std::nullopt}, {s(""), std::nullopt},          {s(" \t "), std::nullopt},
        {s("NULL"), std::nullopt},    {s("\t None "), std::nullopt},   {s(" f1\t"), s("f1")},
        {s("f1\n"), s("f1\n")},       {s("\u00a0f1\u2003"), s("f1")}, {s("nones"), s("nones")},
    };
    for (const auto& c : cases) EXPECT_EQ(GenReport::optional(c.in), c.out) << c.in.value_or(s("<absent>")).toStdString();
}

TEST(GenReportDraft, ConvertsBlockByBlockInOrder) {
    const GenReport report{{B::MetricTiles{{B::Tile{s(" a "), s(" f1 "), s(" f2 ")}, B::Tile{s("b"), s("f3"), s("none")}}},
                            B::WeekTimeline{s("w"), s("None"), {s("workout")}},
                            B::WeekTimeline{s("w"), s(" s1 "), {s("workout")}},
                            B::Cover{s("t"), s("sleep"), s("f"), s("none")},
                            B::Cover{s("t"), s("sleep"), s("f"), s("none")}},
                           s(""),
                           s("calm")};
    const ReportDraft draft = report.draft();
    EXPECT_EQ(draft.schema, s("app.vitrel.report.v1"));
    EXPECT_EQ(draft.style, s(""));
    EXPECT_EQ(draft.mood, s("calm"));
    EXPECT_EQ(draft.framing, std::nullopt);
    EXPECT_EQ(draft.look, std::nullopt);
    const QList<ReportBlock> expected{
        B::MetricTiles{{B::Tile{s(" a "), s(" f1 "), s("f2")}, B::Tile{s("b"), s("f3"), std::nullopt}}},
        B::WeekTimeline{s("w"), std::nullopt, {s("workout")}}, B::WeekTimeline{s("w"), s("s1"), {s("workout")}},
        B::Cover{s("t"), s("sleep"), s("f"), s("none")}, B::Cover{s("t"), s("sleep"), s("f"), s("none")}};
    EXPECT_EQ(draft.blocks, expected);
    EXPECT_TRUE(GenReport{}.draft().blocks.isEmpty());
}

using test::FakeOnDeviceModel;

AdvisorRequest request(std::optional<QString> format, std::optional<QString> jsonSchema) {
    AdvisorRequest r;
    r.system = s("");
    r.user = s("Write the report.");
    r.format = std::move(format);
    r.jsonSchema = std::move(jsonSchema);
    r.temperature = 0.2;
    return r;
}

TEST(OnDeviceReport, NarrowHandsTheModelTheBuiltSchemaAndReturnsItsContent) {
    auto model = std::make_shared<FakeOnDeviceModel>();
    model->reply = [](const FakeOnDeviceModel::Call&) { return AdvisorResult<QString>(s(R"({"headline":"x"})")); };
    const QString format = s(R"({"properties":{"headline":{"type":"string"},"scene":{"enum":["sleep"]}}})");
    const AdvisorResult<QString> r = QCoro::waitFor(OnDeviceReport::completeNarrow(request(format, s("{}")), model));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), s(R"({"headline":"x"})"));
    ASSERT_EQ(model->calls.size(), 1);
    const FakeOnDeviceModel::Call& call = model->calls.front();
    EXPECT_EQ(call.schemaName, s("NarrowReport"));
    EXPECT_EQ(call.instructions, s(""));
    EXPECT_EQ(call.prompt, s("Write the report."));
    EXPECT_EQ(call.schema, narrowReportSchema(format)->toJson());

    const AdvisorResult<QString> none =
        QCoro::waitFor(OnDeviceReport::completeNarrow(request(s(R"({"properties":[]})"), std::nullopt), model));
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().description(), s("No narrow schema."));
    EXPECT_EQ(model->calls.size(), 1);
}

TEST(OnDeviceReport, ReportConvertsTheGeneratedReportToTheDocumentText) {
    auto model = std::make_shared<FakeOnDeviceModel>();
    model->reply = [](const FakeOnDeviceModel::Call&) {
        return AdvisorResult<QString>(s(R"({"blocks":[{"type":"one_picture","value":{"series_ref":"s/1"}}],
                                            "style":"poster","mood":"calm"})"));
    };
    const AdvisorResult<QString> r =
        QCoro::waitFor(OnDeviceReport::completeReport(request(std::nullopt, s("whatever")), model));
    ASSERT_TRUE(r.ok()) << r.error().description().toStdString();
    EXPECT_EQ(r.value(), s(R"({"blocks":[{"series_ref":"s/1","type":"one_picture"}],"mood":"calm",)"
                           R"("schema":"app.vitrel.report.v1","style":"poster"})"));
    EXPECT_EQ(model->calls.front().kind, s("report"));

    model->reply = [](const FakeOnDeviceModel::Call&) { return AdvisorResult<QString>(s(R"({"blocks":[{"type":"x"}]})")); };
    const AdvisorResult<QString> bad =
        QCoro::waitFor(OnDeviceReport::completeReport(request(std::nullopt, s("{}")), model));
    ASSERT_FALSE(bad.ok());
    EXPECT_TRUE(bad.error().detail().contains(s("Unexpected type \"x\" for GenBlock")));

    model->reply = [](const FakeOnDeviceModel::Call&) { return AdvisorResult<QString>(AdvisorError(s("refused"))); };
    const AdvisorResult<QString> refused =
        QCoro::waitFor(OnDeviceReport::completeReport(request(std::nullopt, s("{}")), model));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), AdvisorError(s("refused")));
}

TEST(OnDeviceReport, AnUnavailableModelGivesItsReasonBeforeAnythingElse) {
    const struct {
        OnDeviceModel::Availability availability;
        const char* reason;
    } cases[] = {
        {OnDeviceModel::Availability::DeviceNotEligible, "Apple Intelligence is not available on this Mac."},
        {OnDeviceModel::Availability::Other, "Apple Intelligence is not available on this Mac."},
        {OnDeviceModel::Availability::NotEnabled, "Turn on Apple Intelligence in System Settings."},
        {OnDeviceModel::Availability::NotReady, "Apple Intelligence is still downloading."},
    };
    for (const auto& c : cases) {
        auto model = std::make_shared<FakeOnDeviceModel>();
        model->available = c.availability;
        const AdvisorResult<QString> narrow =
            QCoro::waitFor(OnDeviceReport::completeNarrow(request(std::nullopt, std::nullopt), model));
        const AdvisorResult<QString> report =
            QCoro::waitFor(OnDeviceReport::completeReport(request(std::nullopt, s("{}")), model));
        EXPECT_EQ(narrow.error().description(), s(c.reason));
        EXPECT_EQ(report.error().description(), s(c.reason));
        EXPECT_TRUE(model->calls.isEmpty());
    }
}

} // namespace
} // namespace vitrel
