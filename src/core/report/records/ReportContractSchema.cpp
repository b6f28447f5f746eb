/*
 * Builds the report's JSON Schema from small pieces and writes it out as text. Rules makes the
 * fragments, blockSchemas combines them into one schema per block kind, and jsonSchema places
 * those under "blocks" in the root object. The strict flag travels inside Rules, where text and
 * list decide whether limits are added; jsonSchema consults it once more for the root keywords.
 * The result uses the keywords that schemaErrors understands, so a new keyword here has no effect
 * on that checker until it is taught there as well.
 */
#include "common/Json.h"
#include "common/Text.h"
#include "report/records/ReportContract.h"
#include "report/records/ReportLook.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vitrel::ReportContract {

namespace {

// Decodes a literal as UTF-8 into a JSON string, ready to stand as a value in the nested
// initializer lists below.
QJsonValue str(const char* s) {
    return QString::fromUtf8(s);
}

// The rules the schema is built from. Limits go in only when `strict` is false:
// providers with strict structured output refuse them.
struct Rules {
    bool strict;

    // The lower limit is fixed at 1, so an empty text is refused whenever limits are in. text(70,
    // ...) adds minLength 1 and maxLength 70 in the form with limits; the strict form keeps only
    // the type and the description.
    QJsonObject text(int maxLength, const char* description) const {
        QJsonObject o{{"type", str("string")}, {"description", str(description)}};
        if (!strict) {
            o.insert("minLength", 1);
            o.insert("maxLength", maxLength);
        }
        return o;
    }

    // Carries no length limit in either form and is therefore static. The schema accepts any text
    // here; that the id must come from a given list is told only in the description.
    static QJsonObject id(const char* description) {
        return QJsonObject{{"type", str("string")}, {"description", str(description)}};
    }

    // The value list is no limit in the sense of the strict flag, so "enum" stays in both forms.
    static QJsonObject choice(const QStringList& values) {
        return QJsonObject{{"type", str("string")}, {"enum", QJsonArray::fromStringList(values)}};
    }

    // The description often repeats the counts in words, such as "One to three tiles.", because
    // the strict form has no other place for them. Change the words and the numbers together.
    QJsonObject list(const QJsonObject& items, const char* description, int minItems, int maxItems) const {
        QJsonObject o{{"type", str("array")}, {"items", items}, {"description", str(description)}};
        if (!strict) {
            o.insert("minItems", minItems);
            o.insert("maxItems", maxItems);
        }
        return o;
    }

    // Closes the object to unknown keys. A property left out of `required` is optional, and that
    // is the only mark of it, in the strict form too.
    static QJsonObject nested(const QJsonObject& properties, const QStringList& required) {
        return QJsonObject{{"type", str("object")},
                           {"properties", properties},
                           {"required", QJsonArray::fromStringList(required)},
                           {"additionalProperties", false}};
    }

    // One block kind: its own "type" constant replaces any "type" property given.
    static QJsonObject object(const QString& type, QJsonObject properties, const QStringList& required) {
        // `properties` is a copy, so the insert leaves the caller's object alone. The constant
        // matters to anyOfErrors, which reads it to find the alternative a faulty block meant to
        // be. Since "type" is also put first in the required names, callers list only their own
        // fields.
        properties.insert("type", QJsonObject{{"type", str("string")}, {"const", type}});
        return nested(properties, QStringList{QStringLiteral("type")} + required);
    }
};

QJsonArray blockSchemas(const Rules& r) {
    // These fragments are shared by the blocks below. delta_ref is described but not required, so
    // a tile may show a value without its change.
    const QJsonObject tile = Rules::nested({{"label", r.text(32, "Short label, no numbers.")},
                                            {"value_ref", Rules::id("A fact id from the list.")},
                                            {"delta_ref", Rules::id("Optional fact id for the change.")}},
                                           {QStringLiteral("label"), QStringLiteral("value_ref")});
    const QJsonObject annotation =
        Rules::nested({{"text", r.text(100, "One short note on the chart. Numbers only as {{fact_id}}.")},
                       {"anchor_ref", Rules::id("A fact id that belongs to one of the chart's series.")}},
                      {QStringLiteral("text"), QStringLiteral("anchor_ref")});
    const QJsonObject item =
        Rules::nested({{"action_id", Rules::id("An action id from the allowed list.")},
                       {"label", r.text(80, "The action in plain words.")},
                       {"priority", Rules::choice(priorities)}},
                      {QStringLiteral("action_id"), QStringLiteral("label"), QStringLiteral("priority")});
    // The plain fact id serves wherever the field name says enough; fields that need more guidance
    // get an id with its own description.
    const QJsonObject factId = Rules::id("Fact id");
    const auto& t = blockTypes;
    const auto keys = [](std::initializer_list<const char*> names) {
        QStringList out;
        for (const char* n : names)
            out << QString::fromUtf8(n);
        return out;
    };

    QJsonArray out;
    // The index ties each shape to its name in blockTypes, so t[0] is "headline" and t[14] is
    // "one_picture". Reordering that list without moving these entries would give shapes the wrong
    // type name.
    out << Rules::object(t[0],
                         {{"text", r.text(70, "One plain sentence. Numbers only as {{fact_id}}.")},
                          {"tone", Rules::choice(tones)}},
                         keys({"text", "tone"}));
    out << Rules::object(t[1], {{"tiles", r.list(tile, "One to three tiles.", 1, 3)}}, keys({"tiles"}));
    // annotation is absent from the required keys, so a chart may come without a note; once given,
    // it needs both text and anchor_ref.
    out << Rules::object(
        t[2],
        {{"chart_kind", Rules::choice(chartKinds)},
         {"series_refs", r.list(Rules::id("A series id from the list."), "One or two series ids.", 1, 2)},
         {"range", Rules::choice(chartRanges)},
         {"annotation", annotation}},
        keys({"chart_kind", "series_refs", "range"}));
    out << Rules::object(t[3],
                         {{"label", r.text(60, "What is compared.")},
                          {"left_ref", factId},
                          {"right_ref", factId},
                          {"delta_ref", factId}},
                         keys({"label", "left_ref", "right_ref", "delta_ref"}));
    out << Rules::object(t[4],
                         {{"text", r.text(180, "One or two careful sentences. Numbers only as {{fact_id}}.")},
                          {"evidence_refs", r.list(factId, "The facts this rests on.", 1, 4)},
                          {"confidence", Rules::choice(confidences)}},
                         keys({"text", "evidence_refs", "confidence"}));
    out << Rules::object(t[5], {{"items", r.list(item, "One to three actions from the allowed list.", 1, 3)}},
                         keys({"items"}));
    // choices is not required, since only one of the answer kinds calls for it. Where it is given,
    // the form with limits wants two to four entries of at most 40 characters.
    out << Rules::object(t[6],
                         {{"prompt", r.text(120, "One question back to the person.")},
                          {"answer_kind", Rules::choice(answerKinds)},
                          {"choices", r.list(r.text(40, "A choice."), "Only for single_choice.", 2, 4)}},
                         keys({"prompt", "answer_kind"}));
    out << Rules::object(t[7],
                         {{"label", r.text(40, "Title of the details.")},
                          {"fact_refs", r.list(factId, "Facts to list.", 1, 20)}},
                         keys({"label", "fact_refs"}));
    // tone is optional for a cover, while the headline above requires it.
    out << Rules::object(t[8],
                         {{"text", r.text(70, "The page headline. Numbers only as {{fact_id}}.")},
                          {"scene", Rules::choice(sceneKeys)},
                          {"hero_ref", Rules::id("The fact shown as the big number.")},
                          {"tone", Rules::choice(tones)}},
                         keys({"text", "scene", "hero_ref"}));
    out << Rules::object(
        t[9],
        {{"label", r.text(60, "What is compared.")},
         {"series_refs", r.list(Rules::id("A series id"),
                                "One series (split into before and now) or two in the same unit.", 1, 2)}},
        keys({"label", "series_refs"}));
    // series_ref is optional: a week can be shown with its events alone.
    out << Rules::object(
        t[10],
        {{"label", r.text(60, "Title of the week.")},
         {"series_ref", Rules::id("Optional daily series drawn above the days.")},
         {"event_kinds", r.list(Rules::choice(eventKinds), "Which logged events to show.", 1, 4)}},
        keys({"label", "event_kinds"}));
    // The one to three cells mirror the one to three columns of the table below, so widening the
    // table means changing both limits. Each list is counted on its own; the schema does not
    // compare a row's cells with the columns.
    const QJsonObject row = Rules::nested(
        {{"label", r.text(32, "Row title.")}, {"cells", r.list(factId, "One fact id per column.", 1, 3)}},
        keys({"label", "cells"}));
    out << Rules::object(t[11],
                         {{"columns", r.list(r.text(20, "Column title."), "Column titles.", 1, 3)},
                          {"rows", r.list(row, "Up to four rows.", 1, 4)}},
                         keys({"columns", "rows"}));
    // Both ids are required, so a record cannot be shown without the old best beside it.
    out << Rules::object(t[12],
                         {{"label", r.text(80, "What the record is.")},
                          {"record_ref", Rules::id("The new record.")},
                          {"previous_ref", Rules::id("The old best.")}},
                         keys({"label", "record_ref", "previous_ref"}));
    out << Rules::object(t[13],
                         {{"label", r.text(40, "What the ring counts.")},
                          {"value_ref", Rules::id("Fact id of the value.")},
                          {"target_ref", Rules::id("Fact id of the target.")}},
                         keys({"label", "value_ref", "target_ref"}));
    out << Rules::object(t[14], {{"series_ref", Rules::id("The one series to draw, big, with no text.")}},
                         keys({"series_ref"}));
    return out;
}

} // namespace

QJsonObject jsonSchema(bool strict) {
    const Rules r{strict};
    // Only schema and blocks are required below; style, mood and framing may be left out, but when
    // given they must come from their lists, even the two marked as ignored.
    const QJsonObject properties{
        {"schema", QJsonObject{{"type", str("string")}, {"const", schemaID}}},
        {"blocks", r.list(QJsonObject{{"anyOf", blockSchemas(r)}}, "Report blocks in reading order.", 1, 14)},
        {"style",
         QJsonObject{{"type", str("string")},
                     {"enum", QJsonArray::fromStringList(styles)},
                     {"description", str("Ignored: the person's visual personality sets the layout.")}}},
        {"mood",
         QJsonObject{{"type", str("string")},
                     {"enum", QJsonArray::fromStringList(moods)},
                     {"description", str("Ignored: the person's visual personality sets the colours.")}}},
        {"framing", QJsonObject{{"type", str("string")},
                                {"enum", QJsonArray::fromStringList(ReportShell::framings)},
                                {"description", str("Narrative framing of the takeaway and the cover.")}}},
    };
    QJsonObject root{{"type", str("object")},
                     {"properties", properties},
                     {"required", QJsonArray{str("schema"), str("blocks")}},
                     {"additionalProperties", false}};
    // Returns before the document keywords are added, which keeps them out of the strict form.
    // Anything both forms need has to go in above this line.
    if (strict) return root;
    root.insert("$schema", str("https://json-schema.org/draft/2020-12/schema"));
    root.insert("$id", schemaID);
    root.insert("title", QStringLiteral("Vitrel report ") + version);
    return root;
}

QString jsonSchemaText(bool strict, bool pretty) {
    const QJsonObject schema = jsonSchema(strict);
    // The indented writer always hands back bytes, while the compact one can fail, so both are
    // brought to one optional type and share the check below.
    const std::optional<QByteArray> bytes =
        pretty ? std::optional<QByteArray>(QJsonDocument(schema).toJson(QJsonDocument::Indented))
               : json::writeCompact(schema);
    if (!bytes) return QStringLiteral("{}");
    // Bytes that are not valid UTF-8 also fall back to "{}", so the caller gets a parseable object
    // in either case.
    return decodeUtf8Strict(*bytes).value_or(QStringLiteral("{}"));
}

} // namespace vitrel::ReportContract
