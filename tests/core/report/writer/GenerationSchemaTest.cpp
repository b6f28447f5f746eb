/*
 * Checks the two schemas that tell the on-device model what to generate: one translated from the
 * composer's narrow JSON form, the other describing a full report. Choices in the narrow form
 * become separate named dependencies that the properties point to by reference, so root and
 * dependencies have to agree on names. The full schema is compared with the lists in
 * ReportContract, which ties what the model may produce to what the document accepts.
 */
#include "report/writer/GenReport.h"
#include "report/writer/GenerationSchema.h"
#include "report/records/ReportContract.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vitrel {
namespace {

using test::qs;

// The false marks the property as not optional and the empty braces leave its guides unset.
GenProperty required(const char* name, GenSchema schema, std::optional<QString> description = std::nullopt) {
    return GenProperty{qs(name), std::move(description), std::move(schema), false, {}};
}

// The narrow form as the composer sends it, members out of order and with
// keywords the translation ignores.
const char* const kNarrowForm = R"({
  "type": "object", "additionalProperties": false,
  "required": ["headline"],
  "properties": {
    "takeaway": {"type": "string", "maxLength": 180},
    "scene": {"type": "string", "enum": ["sleep", "walk"]},
    "hero_ref": {"type": "string", "enum": ["fact_a", "fact_b"]},
    "headline": {"type": "string", "maxLength": 70},
    "framing": {"type": "string", "enum": ["progress", "watch"]},
    "evidence_refs": {"type": "array", "items": {"type": "string", "enum": ["fact_a", "fact_b"]},
                      "minItems": 1, "maxItems": 3},
    "evidence": {"type": "string", "enum": ["pair", "trend"]},
    "details": {"type": "array", "items": {"type": "string", "enum": ["comparison", "metric_tiles"]},
                "maxItems": 3},
    "action_id": {"type": "string", "enum": ["action_wind_down", ""]}
  }
})";

// Comparing whole schemas also catches extra members and changed order. Properties are expected in
// alphabetical order, however the form lists them, because QJsonObject keeps its keys sorted. All
// nine are required, although the form's own "required" list names only the headline.
TEST(NarrowReportSchema, BuiltFromTheFormComparedWhole) {
    const std::optional<GenerationSchema> built = narrowReportSchema(qs(kNarrowForm));
    ASSERT_TRUE(built);
    // A choice is named "E_" plus its member, so "scene" points to "E_scene". The same names must
    // appear among the dependencies below.
    const auto ref = [](const char* name) { return GenSchema::reference(qs("E_") + qs(name)); };
    GenerationSchema expected;
    expected.root = GenSchema::object(
        qs("NarrowReport"),
        {required("action_id", ref("action_id")),
         required("details", GenSchema::array(ref("details"), 0, 3)),
         required("evidence", ref("evidence")),
         required("evidence_refs", GenSchema::array(ref("evidence_refs"), 1, 3)),
         required("framing", ref("framing")),
         required("headline", GenSchema::text(), qs("At most 70 characters, no digits; numbers only as {{fact_id}}.")),
         required("hero_ref", ref("hero_ref")), required("scene", ref("scene")),
         required("takeaway", GenSchema::text(),
                  qs("At most 180 characters, no digits; numbers only as {{fact_id}}. Say coincided with, never "
                    "caused."))});
    // hero_ref and evidence_refs offer the same two facts and still get one choice each, since the
    // name follows the member and not the values. The empty text in action_id is kept as a real
    // option.
    expected.dependencies = {
        GenSchema::choice(qs("E_action_id"), {qs("action_wind_down"), qs("")}),
        GenSchema::choice(qs("E_details"), {qs("comparison"), qs("metric_tiles")}),
        GenSchema::choice(qs("E_evidence"), {qs("pair"), qs("trend")}),
        GenSchema::choice(qs("E_evidence_refs"), {qs("fact_a"), qs("fact_b")}),
        GenSchema::choice(qs("E_framing"), {qs("progress"), qs("watch")}),
        GenSchema::choice(qs("E_hero_ref"), {qs("fact_a"), qs("fact_b")}),
        GenSchema::choice(qs("E_scene"), {qs("sleep"), qs("walk")}),
    };
    EXPECT_EQ(*built, expected);
    EXPECT_EQ(built->root.description, std::nullopt);
}

TEST(NarrowReportSchema, MemberKinds) {
    struct Case {
        const char* member;
        GenSchema expected;
        bool dependency;
    };
    const GenSchema e = GenSchema::reference(qs("E_m"));
    // An enum of texts on the member wins over its items, and an enum of numbers gives plain text.
    // An array is built only when the type is exactly "array" and its items have an enum. Its
    // limits default to 0 and 3; a limit that is not a whole number is ignored, so maxItems 2.5
    // with minItems "1" gives 0 to 3.
    const Case cases[] = {
        {R"({"type": "array", "items": {"type": "string"}})", GenSchema::text(), false},
        {R"({"type": "integer", "enum": [1, 2]})", GenSchema::text(), false},
        {R"({"type": "array", "enum": ["a"], "items": {"enum": ["b"]}})", e, true},
        {R"({"type": "Array", "items": {"enum": ["b"]}})", GenSchema::text(), false},
        {R"({"type": "array", "items": {"enum": ["b"]}})", GenSchema::array(e, 0, 3), true},
        {R"({"type": "array", "items": {"enum": ["b"]}, "maxItems": 5})", GenSchema::array(e, 0, 5), true},
        {R"({"type": "array", "items": {"enum": ["b"]}, "maxItems": 2.5, "minItems": "1"})",
         GenSchema::array(e, 0, 3), true},
        {R"({})", GenSchema::text(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        // The form is glued together as text, so each member must be a complete JSON value for the
        // closing braces to fit.
        const std::optional<GenerationSchema> built =
            narrowReportSchema(qs(R"({"properties": {"m": )") + qs(c.member) + qs("}}"));
        ASSERT_TRUE(built);
        ASSERT_EQ(built->root.properties.size(), 1u);
        EXPECT_EQ(built->root.properties[0].schema, c.expected);
        // A reference needs exactly one dependency to point to; plain text must leave none behind.
        EXPECT_EQ(built->dependencies.size(), c.dependency ? 1u : 0u);
    }
}

TEST(NarrowReportSchema, UnusableFormsAndSkippedMembers) {
    // Invalid JSON, a top level that is not an object, and "properties" that is missing or not an
    // object all give no schema. An empty "properties" object is different: it gives a schema
    // without members.
    for (const char* text : {"[]", "null", "{}", "not json", R"({"properties": []})", ""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(narrowReportSchema(qs(text)), std::nullopt);
    }
    const std::optional<GenerationSchema> empty = narrowReportSchema(qs(R"({"properties": {}})"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->root.properties.empty());
    // Member "a" is a text and not an object, so it is dropped without failing the form. The
    // headline keeps its description even when an enum turns it into a reference.
    const std::optional<GenerationSchema> skipped =
        narrowReportSchema(qs(R"({"properties": {"a": "text", "headline": {"enum": ["x"]}}})"));
    ASSERT_TRUE(skipped);
    ASSERT_EQ(skipped->root.properties.size(), 1u);
    EXPECT_EQ(skipped->root.properties[0].schema, GenSchema::reference(qs("E_headline")));
    EXPECT_TRUE(skipped->root.properties[0].description);
}

TEST(GenReportSchema, BlocksAreWrappedChoicesOfTheDocumentsBlockNames) {
    const GenerationSchema schema = GenReport::generationSchema();
    const GenSchema& root = schema.root;
    ASSERT_EQ(root.properties.size(), 3u);
    EXPECT_EQ(root.properties[0].description, qs("Report blocks in reading order: a cover or a headline first."));
    // A report has at least 1 and at most 11 blocks.
    EXPECT_EQ(root.properties[0].guides.count, (std::pair{1, 11}));
    EXPECT_EQ(root.properties[1].guides.anyOf, ReportContract::styles);
    EXPECT_EQ(root.properties[2].guides.anyOf, ReportContract::moods);
    // The blocks property is an array whose single item schema is the choice; the choice's own
    // items are the 15 block wrappers.
    const GenSchema& choice = root.properties[0].schema.items.front();
    ASSERT_EQ(choice.items.size(), 15u);
    // Only the first letter of the block name is raised and the underscores stay, so
    // follow_up_question gives this name.
    EXPECT_EQ(choice.items[6].name, qs("DiscriminatedFollow_up_question"));
    for (qsizetype i = 0; i < 15; ++i) {
        const GenSchema& wrapper = choice.items[static_cast<size_t>(i)];
        ASSERT_EQ(wrapper.properties.size(), 2u);
        // Wrappers are matched to block types by position, so the two lists must change together.
        // The fixed type followed by "value" is the same shape that GenReport::readBlock takes
        // apart.
        EXPECT_EQ(wrapper.properties[0].guides.constant, ReportContract::blockTypes[i]);
        EXPECT_EQ(wrapper.properties[1].name, qs("value"));
    }
    const GenSchema& chart = choice.items[2].properties[1].schema;
    EXPECT_EQ(chart.properties[0].guides.anyOf.size(), 5);
    // The model is offered five chart kinds, and timing_strip is deliberately checked to be absent
    // from them.
    EXPECT_FALSE(chart.properties[0].guides.anyOf.contains(qs("timing_strip")));
    EXPECT_TRUE(chart.properties[3].optional);
    const GenSchema& cover = choice.items[8].properties[1].schema;
    // The cover's fourth property has to be generated, while the chart's fourth may be left out.
    EXPECT_FALSE(cover.properties[3].optional);
    EXPECT_EQ(cover.properties[0].description,
              qs("The page headline, at most 70 characters. No digits; numbers only as {{fact_id}}."));
}

} // namespace
} // namespace vitrel
