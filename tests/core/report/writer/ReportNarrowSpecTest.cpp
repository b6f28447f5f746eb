#include "report/writer/ReportNarrowSpec.h"
#include "core/report/ReportCheckSupport.h"
#include "report/records/ReportContract.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace vitrel {
namespace {

using test::B;

QString s(const char* text) {
    return QString::fromUtf8(text);
}

ReportNarrowSpec form(const char* evidence, QStringList details, const char* action = "action_wind_down") {
    return ReportNarrowSpec{s("A calmer week"),    s("fact_sleep_avg"), s("sleep"),
                            s("progress"),         s(evidence),         s("Nights ran longer."),
                            {s("fact_sleep_avg")}, s(action),           std::move(details)};
}

const ReportBlock kCover = B::Cover{s("A calmer week"), s("sleep"), s("fact_sleep_avg"), std::nullopt};
const ReportBlock kTakeaway = B::Takeaway{s("Nights ran longer."), {s("fact_sleep_avg")}, s("descriptive")};
const ReportBlock kChecklist =
    B::Checklist{{B::Item{s("action_wind_down"), s("Start winding down earlier"), s("primary")}}};

TEST(ReportNarrowSpec, JsonIsAllOrNothing) {
    const ReportNarrowSpec spec = form("pair", {s("metric_tiles")});
    const QJsonObject json = spec.toJson();
    EXPECT_EQ(json.keys().size(), 9);
    EXPECT_EQ(json.value(s("evidence_refs")), QJsonArray{s("fact_sleep_avg")});
    EXPECT_EQ(ReportNarrowSpec::fromJson(json), spec);
    for (const QString& key : json.keys()) {
        SCOPED_TRACE(key.toStdString());
        QJsonObject missing = json;
        missing.remove(key);
        EXPECT_EQ(ReportNarrowSpec::fromJson(missing), std::nullopt);
        QJsonObject wrong = json;
        wrong.insert(key, 3);
        EXPECT_EQ(ReportNarrowSpec::fromJson(wrong), std::nullopt);
    }
    QJsonObject badItem = json;
    badItem.insert(s("details"), QJsonArray{s("comparison"), 1});
    EXPECT_EQ(ReportNarrowSpec::fromJson(badItem), std::nullopt);
    EXPECT_EQ(ReportNarrowSpec::fromJson(QJsonArray{json}), std::nullopt);
}

TEST(ReportNarrowSpec, SchemaListsTheRunsChoices) {
    const ReportRegistry registry = test::checkRegistry();
    const QJsonObject schema =
        ReportNarrowSpec::schema(registry, {s("trend_line"), s("pair")}, {s("sleep"), s("walk")});
    EXPECT_EQ(schema.value(s("type")), s("object"));
    EXPECT_EQ(schema.value(s("additionalProperties")), false);
    EXPECT_EQ(
        schema.value(s("required")),
        QJsonArray::fromStringList({s("headline"), s("hero_ref"), s("scene"), s("framing"), s("evidence"),
                                    s("takeaway"), s("evidence_refs"), s("action_id"), s("details")}));
    const QJsonObject p = schema.value(s("properties")).toObject();
    EXPECT_EQ(p.value(s("headline")), (QJsonObject{{"type", "string"}, {"maxLength", 70}}));
    EXPECT_EQ(p.value(s("takeaway")), (QJsonObject{{"type", "string"}, {"maxLength", 180}}));
    EXPECT_EQ(p.value(s("scene")), (QJsonObject{{"type", "string"}, {"enum", QJsonArray{"sleep", "walk"}}}));
    EXPECT_EQ(p.value(s("framing")).toObject().value(s("enum")),
              QJsonArray::fromStringList(ReportShell::framings));
    const QJsonArray facts = p.value(s("hero_ref")).toObject().value(s("enum")).toArray();
    ASSERT_EQ(facts.size(), qsizetype(registry.facts.size()));
    EXPECT_EQ(facts.first(), s("fact_sleep_avg"));
    EXPECT_EQ(p.value(s("action_id")).toObject().value(s("enum")),
              (QJsonArray{"action_wind_down", "action_daylight"}));
    const QJsonObject refs = p.value(s("evidence_refs")).toObject();
    EXPECT_EQ(refs.value(s("minItems")), 1);
    EXPECT_EQ(refs.value(s("maxItems")), 3);
    EXPECT_EQ(refs.value(s("items")).toObject().value(s("enum")).toArray(), facts);
    const QJsonObject details = p.value(s("details")).toObject();
    EXPECT_FALSE(details.contains(s("minItems")));
    EXPECT_EQ(details.value(s("items")).toObject().value(s("enum")),
              QJsonArray::fromStringList(ReportNarrowSpec::detailKinds));
    // Whole numbers are written as integers.
    EXPECT_TRUE(QJsonDocument(schema).toJson(QJsonDocument::Compact).contains("\"maxLength\":70"));

    // Empty offers still give a valid enum: only the empty text.
    const QJsonObject empty =
        ReportNarrowSpec::schema(ReportRegistry(), {}, {}).value(s("properties")).toObject();
    for (const char* key : {"hero_ref", "scene", "evidence", "action_id"})
        EXPECT_EQ(empty.value(s(key)).toObject().value(s("enum")), QJsonArray{QString()}) << key;

    // The form checks against its own schema with the project's checker.
    const QJsonObject answer = form("pair", {s("metric_tiles")}).toJson();
    EXPECT_EQ(ReportContract::schemaErrors(answer, schema), QStringList());
    QJsonObject offScene = answer;
    offScene.insert(s("scene"), s("beach"));
    EXPECT_FALSE(ReportContract::schemaErrors(offScene, schema).isEmpty());
}

TEST(ReportNarrowSpec, ExpansionTakesThePictureAndDetailsFromThePage) {
    const ReportRegistry registry = test::checkRegistry();
    const ReportBlock headline = B::Headline{s("Sleep rose"), s("positive")};
    const ReportBlock pair =
        B::Comparison{s("c"), s("fact_sleep_avg"), s("fact_sleep_prev"), s("fact_sleep_delta")};
    const ReportBlock trend = B::Chart{s("trend_line"), {s("series_sleep")}, s("full"), std::nullopt};
    const ReportBlock bars = B::Chart{s("bars"), {s("series_sleep")}, s("full"), std::nullopt};
    const ReportBlock tilesA = B::MetricTiles{{B::Tile{s("A"), s("fact_sleep_avg"), std::nullopt}}};
    const ReportBlock tilesB = B::MetricTiles{{B::Tile{s("B"), s("fact_hrv_avg"), std::nullopt}}};
    const ReportBlock more = B::Disclosure{s("How"), {s("fact_sleep_avg")}};
    const QList<ReportBlock> page{headline, pair, tilesA, trend, bars, tilesB, more};

    struct Case {
        const char* name;
        ReportNarrowSpec spec;
        QList<ReportBlock> page;
        QList<ReportBlock> expected;
    };
    const std::vector<Case> cases{
        {"chart kind picks the chart after a comparison",
         form("trend_line", {}),
         page,
         {kCover, trend, kTakeaway, kChecklist, more}},
        {"a type name picks the first of its type",
         form("chart", {}),
         page,
         {kCover, trend, kTakeaway, kChecklist, more}},
        {"pair picks the comparison; no second comparison",
         form("pair", {s("comparison"), s("metric_tiles"), s("metric_tiles")}),
         page,
         {kCover, pair, kTakeaway, kChecklist, tilesA, more}},
        {"unknown name falls back to the first chart-family block",
         form("scatter", {s("progress_ring")}),
         page,
         {kCover, pair, kTakeaway, kChecklist, more}},
        {"no chart-family block: takeaway follows the cover",
         form("scatter", {s("metric_tiles")}),
         {headline, tilesA},
         {kCover, kTakeaway, kChecklist, tilesA}},
        {"unknown action: no checklist", form("pair", {}, ""), {pair}, {kCover, pair, kTakeaway}},
        {"empty page", form("pair", {s("small_table")}), {}, {kCover, kTakeaway, kChecklist}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.spec.blocks(c.page, registry), c.expected);
    }
}

} // namespace
} // namespace vitrel
