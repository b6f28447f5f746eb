/*
 * Checks the small form a narrow run fills in: how it is read from and written to JSON, which
 * schema is offered for it, and how it expands into report blocks. form() makes a spec whose texts
 * are constant and whose evidence, details and action vary, and the three block constants are what
 * those texts expand to. A text changed in form() must therefore be changed in the constants too.
 * The expansion draws the picture and the details from a page of ready blocks and the action's
 * label from the registry. Whole block lists are compared, so their order is part of what is
 * checked.
 */
#include "report/writer/ReportNarrowSpec.h"
#include "core/report/ReportCheckSupport.h"
#include "report/records/ReportContract.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace vitrel {
namespace {

using test::B;
using test::qs;

// The values are given by position, and several neighbours are plain texts, so two swapped values
// would still compile. The order is headline, hero reference, scene, framing, evidence, takeaway,
// evidence references, action, details.
ReportNarrowSpec form(const char* evidence, QStringList details, const char* action = "action_wind_down") {
    return ReportNarrowSpec{qs("A calmer week"),    qs("fact_sleep_avg"), qs("sleep"),
                            qs("progress"),         qs(evidence),         qs("Nights ran longer."),
                            {qs("fact_sleep_avg")}, qs(action),           std::move(details)};
}

const ReportBlock kCover = B::Cover{qs("A calmer week"), qs("sleep"), qs("fact_sleep_avg"), std::nullopt};
// The form has no field for "descriptive"; the expansion supplies it.
const ReportBlock kTakeaway = B::Takeaway{qs("Nights ran longer."), {qs("fact_sleep_avg")}, qs("descriptive")};
// The form names just the action's id. The label has to come from the registry, so this text must
// match the one in test::checkRegistry().
const ReportBlock kChecklist =
    B::Checklist{{B::Item{qs("action_wind_down"), qs("Start winding down earlier"), qs("primary")}}};

// Reading gives a spec or nothing, never a half-filled one. The loop takes the nine keys in turn,
// first removing the key and then setting it to 3, which is wrong for a text as well as for a list
// of texts.
TEST(ReportNarrowSpec, JsonIsAllOrNothing) {
    const ReportNarrowSpec spec = form("pair", {qs("metric_tiles")});
    const QJsonObject json = spec.toJson();
    EXPECT_EQ(json.keys().size(), 9);
    EXPECT_EQ(json.value(qs("evidence_refs")), QJsonArray{qs("fact_sleep_avg")});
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
    // One item that is not a text spoils the whole list, and with it the form; it is not skipped.
    badItem.insert(qs("details"), QJsonArray{qs("comparison"), 1});
    EXPECT_EQ(ReportNarrowSpec::fromJson(badItem), std::nullopt);
    EXPECT_EQ(ReportNarrowSpec::fromJson(QJsonArray{json}), std::nullopt);
}

// The enums come from two sources: facts and actions from the registry, evidence and scenes from
// the lists passed in. The model can thus be held to names this run really has.
TEST(ReportNarrowSpec, SchemaListsTheRunsChoices) {
    const ReportRegistry registry = test::checkRegistry();
    const QJsonObject schema =
        ReportNarrowSpec::schema(registry, {qs("trend_line"), qs("pair")}, {qs("sleep"), qs("walk")});
    EXPECT_EQ(schema.value(qs("type")), qs("object"));
    EXPECT_EQ(schema.value(qs("additionalProperties")), false);
    EXPECT_EQ(
        schema.value(qs("required")),
        QJsonArray::fromStringList({qs("headline"), qs("hero_ref"), qs("scene"), qs("framing"), qs("evidence"),
                                    qs("takeaway"), qs("evidence_refs"), qs("action_id"), qs("details")}));
    const QJsonObject p = schema.value(qs("properties")).toObject();
    EXPECT_EQ(p.value(qs("headline")), (QJsonObject{{"type", "string"}, {"maxLength", 70}}));
    EXPECT_EQ(p.value(qs("takeaway")), (QJsonObject{{"type", "string"}, {"maxLength", 180}}));
    EXPECT_EQ(p.value(qs("scene")), (QJsonObject{{"type", "string"}, {"enum", QJsonArray{"sleep", "walk"}}}));
    EXPECT_EQ(p.value(qs("framing")).toObject().value(qs("enum")),
              QJsonArray::fromStringList(ReportShell::framings));
    // Kept for the check further down: evidence_refs must offer the same facts in the same order
    // as hero_ref.
    const QJsonArray facts = p.value(qs("hero_ref")).toObject().value(qs("enum")).toArray();
    ASSERT_EQ(facts.size(), qsizetype(registry.facts.size()));
    EXPECT_EQ(facts.first(), qs("fact_sleep_avg"));
    EXPECT_EQ(p.value(qs("action_id")).toObject().value(qs("enum")),
              (QJsonArray{"action_wind_down", "action_daylight"}));
    const QJsonObject refs = p.value(qs("evidence_refs")).toObject();
    EXPECT_EQ(refs.value(qs("minItems")), 1);
    EXPECT_EQ(refs.value(qs("maxItems")), 3);
    EXPECT_EQ(refs.value(qs("items")).toObject().value(qs("enum")).toArray(), facts);
    const QJsonObject details = p.value(qs("details")).toObject();
    // Details may be an empty list, so no lower bound is written, whereas evidence_refs asks for
    // one to three entries.
    EXPECT_FALSE(details.contains(qs("minItems")));
    EXPECT_EQ(details.value(qs("items")).toObject().value(qs("enum")),
              QJsonArray::fromStringList(ReportNarrowSpec::detailKinds));
    // Whole numbers are written as integers.
    EXPECT_TRUE(QJsonDocument(schema).toJson(QJsonDocument::Compact).contains("\"maxLength\":70"));

    // Empty offers still give a valid enum: only the empty text.
    const QJsonObject empty =
        ReportNarrowSpec::schema(ReportRegistry(), {}, {}).value(qs("properties")).toObject();
    for (const char* key : {"hero_ref", "scene", "evidence", "action_id"})
        EXPECT_EQ(empty.value(qs(key)).toObject().value(qs("enum")), QJsonArray{QString()}) << key;

    // The form checks against its own schema with the project's checker.
    const QJsonObject answer = form("pair", {qs("metric_tiles")}).toJson();
    EXPECT_EQ(ReportContract::schemaErrors(answer, schema), QStringList());
    // The same answer passed a moment ago; "beach" is not among the offered sleep and walk, so the
    // scene alone makes it fail.
    QJsonObject offScene = answer;
    offScene.insert(qs("scene"), qs("beach"));
    EXPECT_FALSE(ReportContract::schemaErrors(offScene, schema).isEmpty());
}

// The result has a set order: cover, picture, takeaway, checklist, details, then the page's
// disclosure, which is added without being asked for. The page's own headline is not carried over,
// as the cover takes its place.
TEST(ReportNarrowSpec, ExpansionTakesThePictureAndDetailsFromThePage) {
    const ReportRegistry registry = test::checkRegistry();
    const ReportBlock headline = B::Headline{qs("Sleep rose"), qs("positive")};
    const ReportBlock pair =
        B::Comparison{qs("c"), qs("fact_sleep_avg"), qs("fact_sleep_prev"), qs("fact_sleep_delta")};
    const ReportBlock trend = B::Chart{qs("trend_line"), {qs("series_sleep")}, qs("full"), std::nullopt};
    const ReportBlock bars = B::Chart{qs("bars"), {qs("series_sleep")}, qs("full"), std::nullopt};
    const ReportBlock tilesA = B::MetricTiles{{B::Tile{qs("A"), qs("fact_sleep_avg"), std::nullopt}}};
    const ReportBlock tilesB = B::MetricTiles{{B::Tile{qs("B"), qs("fact_hrv_avg"), std::nullopt}}};
    const ReportBlock more = B::Disclosure{qs("How"), {qs("fact_sleep_avg")}};
    // The order matters to the cases. The comparison stands before both charts, so it is the first
    // chart-family block; trend stands before bars, so "chart" means trend; and tilesA stands
    // before tilesB, so "metric_tiles" means tilesA.
    const QList<ReportBlock> page{headline, pair, tilesA, trend, bars, tilesB, more};

    struct Case {
        const char* name;
        ReportNarrowSpec spec;
        QList<ReportBlock> page;
        QList<ReportBlock> expected;
    };
    // In the third case the evidence "pair" uses up the comparison, so asking for it again as a
    // detail adds nothing. The first "metric_tiles" brings tilesA, and the repeated one brings
    // neither tilesA again nor tilesB. In the last case the page is empty, so picture and details
    // fall away while cover, takeaway and checklist, which do not need the page, remain.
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
         form("pair", {qs("comparison"), qs("metric_tiles"), qs("metric_tiles")}),
         page,
         {kCover, pair, kTakeaway, kChecklist, tilesA, more}},
        {"unknown name falls back to the first chart-family block",
         form("scatter", {qs("progress_ring")}),
         page,
         {kCover, pair, kTakeaway, kChecklist, more}},
        {"no chart-family block: takeaway follows the cover",
         form("scatter", {qs("metric_tiles")}),
         {headline, tilesA},
         {kCover, kTakeaway, kChecklist, tilesA}},
        {"unknown action: no checklist", form("pair", {}, ""), {pair}, {kCover, pair, kTakeaway}},
        {"empty page", form("pair", {qs("small_table")}), {}, {kCover, kTakeaway, kChecklist}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.spec.blocks(c.page, registry), c.expected);
    }
}

} // namespace
} // namespace vitrel
