/*
 * Builds the schema that steers generation of a report. Small helpers make single properties,
 * `payloads` combines them into one record per block type, and `generationSchema` wraps those
 * records with their type names and offers them as alternatives for the elements of "blocks".
 * Nested records are embedded in place, not referenced by name. The result is what
 * `GenReport::read` later expects, so a renamed property or a changed optional flag must be
 * matched in the readers.
 */
#include "report/writer/GenReport.h"
#include "report/records/ReportContract.h"

namespace vitrel {

namespace {

// The base of the other property helpers: a required free text, whose schema or optional flag they
// then replace. Without a description the field stays unset, and `toJson` leaves the key out
// instead of writing an empty text.
GenProperty prop(const char* name, const char* description = nullptr, GenGuides guides = {}) {
    return GenProperty{QString::fromLatin1(name),
                       description ? std::optional<QString>(QString::fromUtf8(description)) : std::nullopt,
                       GenSchema::text(), false, std::move(guides)};
}

// The reader of such a property must use an optional read, because `text` fails on a missing or
// null value.
GenProperty optionalProp(const char* name, const char* description) {
    GenProperty p = prop(name, description);
    p.optional = true;
    return p;
}

// The permitted values go into the property's guides, and the node itself stays a plain text. In
// JSON they appear under "guides" as "anyOf", not as an "enum".
GenProperty oneOf(const char* name, QStringList values) {
    return prop(name, nullptr, GenGuides{std::move(values), std::nullopt, std::nullopt});
}

// A list of `element`; the count guide carries the bounds, so the array node has none of its own.
GenProperty listProp(const char* name, const char* description, GenSchema element,
                     std::optional<std::pair<int, int>> count) {
    // For a count of {1, 3}, the JSON has "count": [1, 3] in the guides while the array node says
    // minItems 0 and maxItems 0. Whoever consumes the schema must take the length from the guide,
    // since the zeros set no limit. Without a count, the guide is left out.
    GenProperty p = prop(name, description, GenGuides{{}, std::nullopt, count});
    p.schema = GenSchema::array(std::move(element), 0, 0);
    return p;
}

GenProperty recordProp(const char* name, GenSchema record) {
    GenProperty p = prop(name);
    p.schema = std::move(record);
    return p;
}

GenSchema record(const char* name, std::vector<GenProperty> properties) {
    return GenSchema::object(QString::fromLatin1(name), std::move(properties));
}

const char* const kHeadlineText =
    "One plain sentence, at most 70 characters. No digits; numbers only as {{fact_id}}.";
// Shared by the comparison and the then-versus-now records, so a change here alters the
// instruction for both.
const char* const kComparedLabel = "What is compared, at most 60 characters, no digits.";

// Returns the block records in the order of ReportContract::blockTypes, which is also the case
// order of `payload`. The position is the only link between a record and its type name, so an
// entry inserted out of place would pair a type with the wrong record without any error.
std::vector<GenSchema> payloads() {
    // Keeps the first five entries, which makes the order of chartKinds matter: a kind inserted
    // among them would push the fifth one out. The description of "chart_kind" below names five
    // kinds and has to be kept in step with this cut.
    const QStringList chartKinds = ReportContract::chartKinds.mid(0, 5); // no renderer-less "timing_strip"
    GenSchema tile = record("GenTile", {prop("label", "Short label, at most 32 characters, no digits."),
                                        prop("value_ref", "A fact id from the FACTS list."),
                                        optionalProp("delta_ref",
                                                     "Optional fact id from the FACTS list for the change.")});
    GenSchema annotation =
        record("GenAnnotation", {prop("text", "One short note, at most 100 characters. Numbers only as {{fact_id}}."),
                                 prop("anchor_ref", "A fact id that sits on this chart's series.")});
    GenProperty annotationProp = recordProp("annotation", annotation);
    // Set afterwards because `recordProp` always makes a required property. The chart reader
    // relies on it by accepting a chart without an annotation.
    annotationProp.optional = true;
    GenSchema item = record("GenItem", {prop("action_id", "An action id from the ACTIONS list."),
                                        prop("label", "The action in plain words, at most 80 characters, no digits."),
                                        oneOf("priority", ReportContract::priorities)});
    // The bounds of "cells" repeat those of the table's "columns", 1 to 3, so change them
    // together. Only the description asks for one cell per column; the schema has no way to tie
    // the two lengths.
    GenSchema row = record("GenRow", {prop("label", "Row title, at most 32 characters, no digits."),
                                      listProp("cells", "One fact id per column.", GenSchema::text(),
                                               std::pair{1, 3})});
    // No count guide, so the number of choices is unbounded by the schema, and the property may be
    // left out altogether.
    GenProperty choices = listProp("choices", nullptr, GenSchema::text(), std::nullopt);
    choices.optional = true;
    // The record names are titles within the schema. The readers never look at them; a block is
    // recognized by the "type" text of its wrapper.
    return {
        record("GenHeadline", {prop("text", kHeadlineText), oneOf("tone", ReportContract::tones)}),
        record("GenTiles", {listProp("tiles", nullptr, tile, std::pair{1, 3})}),
        record("GenChart",
               {prop("chart_kind",
                     "bars or trend_line for one series; range_band for two series in different units; scatter "
                     "only for a paired series; calendar_heatmap only for daily shares.",
                     GenGuides{chartKinds, std::nullopt, std::nullopt}),
                listProp("series_refs", "One or two series ids from the SERIES list.", GenSchema::text(),
                         std::pair{1, 2}),
                oneOf("range", ReportContract::chartRanges), annotationProp}),
        record("GenComparison", {prop("label", kComparedLabel), prop("left_ref", "Left fact id of a PAIRS line."),
                                 prop("right_ref", "Right fact id of the same PAIRS line."),
                                 prop("delta_ref", "Delta fact id of the same PAIRS line.")}),
        record("GenTakeaway",
               {prop("text", "One or two careful sentences, at most 180 characters. No digits; numbers only as "
                             "{{fact_id}}. Say coincided with, never caused."),
                listProp("evidence_refs", "The fact ids this rests on.", GenSchema::text(), std::pair{1, 4}),
                oneOf("confidence", ReportContract::confidences)}),
        record("GenChecklist", {listProp("items", nullptr, item, std::pair{1, 3})}),
        record("GenFollowUp", {prop("prompt", "One question back to the person, at most 120 characters."),
                               oneOf("answer_kind", ReportContract::answerKinds), choices}),
        record("GenDisclosure", {prop("label", "Title, at most 40 characters."),
                                 listProp("fact_refs", "Fact ids to list.", GenSchema::text(), std::pair{1, 20})}),
        record("GenCover",
               {prop("text", "The page headline, at most 70 characters. No digits; numbers only as {{fact_id}}."),
                oneOf("scene", ReportContract::sceneKeys), prop("hero_ref", "The fact id shown as the big number."),
                oneOf("tone", ReportContract::tones)}),
        record("GenThenVsNow",
               {prop("label", kComparedLabel),
                listProp("series_refs", "One series id (split into before and now), or two in the same unit.",
                         GenSchema::text(), std::pair{1, 2})}),
        record("GenTimeline", {prop("label", "Title of the week, at most 60 characters, no digits."),
                               optionalProp("series_ref", "Optional daily series id."),
                               listProp("event_kinds", "Event kinds to show.", GenSchema::text(), std::pair{1, 4})}),
        record("GenTable", {listProp("columns", "Column titles, at most 20 characters each.", GenSchema::text(),
                                     std::pair{1, 3}),
                            listProp("rows", nullptr, row, std::pair{1, 4})}),
        record("GenRecord", {prop("label", "What the record is, at most 80 characters, no digits."),
                             prop("record_ref"), prop("previous_ref")}),
        record("GenRing", {prop("label", "What the ring counts, at most 40 characters, no digits."),
                           prop("value_ref"), prop("target_ref")}),
        record("GenPicture", {prop("series_ref", "One series id, drawn big with no text.")}),
    };
}

} // namespace

GenerationSchema GenReport::generationSchema() {
    const std::vector<GenSchema> records = payloads();
    std::vector<GenSchema> wrappers;
    // The index runs over blockTypes but also reads `records`, without a bounds check, so
    // `payloads` must return at least as many records as there are block types.
    for (qsizetype i = 0; i < ReportContract::blockTypes.size(); ++i) {
        const QString& name = ReportContract::blockTypes[i];
        // The constant pins "type" to this one name, so picking a wrapper also fixes which record
        // belongs in "value". `readBlock` looks up the same text.
        GenProperty type = prop("type", nullptr, GenGuides{{}, name, std::nullopt});
        GenProperty value = recordProp("value", records[static_cast<size_t>(i)]);
        // Only the first letter is raised and the rest is kept, so a name like "someBlock" would
        // give "DiscriminatedSomeBlock".
        wrappers.push_back(GenSchema::object(QStringLiteral("Discriminated") + name.left(1).toUpper() + name.mid(1),
                                             {type, value}));
    }
    GenSchema report = record(
        "GenReport",
        {listProp("blocks", "Report blocks in reading order: a cover or a headline first.",
                  GenSchema::anyOf(QStringLiteral("GenBlock"), std::move(wrappers)), std::pair{1, 11}),
         oneOf("style", ReportContract::styles), oneOf("mood", ReportContract::moods)});
    // No node in this tree is a Reference, so there are no dependencies to list and "$defs" is
    // written as an empty object.
    return GenerationSchema{std::move(report), {}};
}

} // namespace vitrel
