/*
 * Writes a report draft as JSON, from the single block payload up to the whole document.
 * ReportDraft::toJson collects the blocks in order, each block writes its payload through
 * payloadJson and adds its type name, and json turns the result into compact text. The key names
 * must match those in the report schema, which refuses unknown keys inside blocks. Unset optional
 * fields are left out rather than written as null.
 */
#include "report/records/ReportDraft.h"

#include "common/Json.h"
#include "common/Overloaded.h"
#include "common/Text.h"
#include "report/records/ReportContract.h"

#include <QJsonArray>

namespace vitrel {

namespace {

// An unset value leaves the key out altogether; a set but empty text is still written as "".
void putOptional(QJsonObject& o, const char* key, const std::optional<QString>& v) {
    if (v) o.insert(QLatin1String(key), *v);
}

QJsonArray textArray(const QStringList& list) {
    return QJsonArray::fromStringList(list);
}

// Applies one writer to each element and keeps the list's order. The writer is a plain function
// pointer, so a lambda that captures something cannot be passed.
template <typename T> QJsonArray objects(const QList<T>& list, QJsonObject (*write)(const T&)) {
    QJsonArray out;
    for (const T& e : list)
        out.append(write(e));
    return out;
}

QJsonObject tile(const ReportBlock::Tile& t) {
    QJsonObject o{{"label", t.label}, {"value_ref", t.valueRef}};
    putOptional(o, "delta_ref", t.deltaRef);
    return o;
}

QJsonObject item(const ReportBlock::Item& i) {
    return QJsonObject{{"action_id", i.actionID}, {"label", i.label}, {"priority", i.priority}};
}

QJsonObject row(const ReportBlock::TableRow& r) {
    return QJsonObject{{"label", r.label}, {"cells", textArray(r.cells)}};
}

QJsonObject payloadJson(const ReportBlock::Payload& p) {
    using B = ReportBlock;
    // There is no generic fallback here, unlike in chartFamily, so a new payload type does not
    // compile until it has its own writer.
    return std::visit(
        Overloaded{
            [](const B::Headline& b) {
                return QJsonObject{{"text", b.text}, {"tone", b.tone}};
            },
            [](const B::MetricTiles& b) {
                return QJsonObject{{"tiles", objects(b.tiles, &tile)}};
            },
            [](const B::Chart& b) {
                QJsonObject o{{"chart_kind", b.chartKind},
                              {"series_refs", textArray(b.seriesRefs)},
                              {"range", b.range}};
                // The note is written as a nested object with both of its fields, or not at all.
                if (b.annotation)
                    o.insert(
                        QLatin1String("annotation"),
                        QJsonObject{{"text", b.annotation->text}, {"anchor_ref", b.annotation->anchorRef}});
                return o;
            },
            [](const B::Comparison& b) {
                return QJsonObject{{"label", b.label},
                                   {"left_ref", b.leftRef},
                                   {"right_ref", b.rightRef},
                                   {"delta_ref", b.deltaRef}};
            },
            [](const B::Takeaway& b) {
                return QJsonObject{{"text", b.text},
                                   {"evidence_refs", textArray(b.evidenceRefs)},
                                   {"confidence", b.confidence}};
            },
            [](const B::Checklist& b) {
                return QJsonObject{{"items", objects(b.items, &item)}};
            },
            [](const B::FollowUp& b) {
                QJsonObject o{{"prompt", b.prompt}, {"answer_kind", b.answerKind}};
                // An unset list leaves the key out, while a list that is set but empty is written
                // as [].
                if (b.choices) o.insert(QLatin1String("choices"), textArray(*b.choices));
                return o;
            },
            [](const B::Disclosure& b) {
                return QJsonObject{{"label", b.label}, {"fact_refs", textArray(b.factRefs)}};
            },
            [](const B::Cover& b) {
                QJsonObject o{{"text", b.text}, {"scene", b.scene}, {"hero_ref", b.heroRef}};
                putOptional(o, "tone", b.tone);
                return o;
            },
            [](const B::ThenVsNow& b) {
                return QJsonObject{{"label", b.label}, {"series_refs", textArray(b.seriesRefs)}};
            },
            [](const B::WeekTimeline& b) {
                QJsonObject o{{"label", b.label}, {"event_kinds", textArray(b.eventKinds)}};
                putOptional(o, "series_ref", b.seriesRef);
                return o;
            },
            [](const B::SmallTable& b) {
                return QJsonObject{{"columns", textArray(b.columns)}, {"rows", objects(b.rows, &row)}};
            },
            [](const B::RecordBadge& b) {
                return QJsonObject{
                    {"label", b.label}, {"record_ref", b.recordRef}, {"previous_ref", b.previousRef}};
            },
            [](const B::ProgressRing& b) {
                return QJsonObject{
                    {"label", b.label}, {"value_ref", b.valueRef}, {"target_ref", b.targetRef}};
            },
            [](const B::OnePicture& b) {
                return QJsonObject{{"series_ref", b.seriesRef}};
            },
        },
        p);
}

} // namespace

QString ReportBlock::type() const {
    // The variant's index picks the name, so the payload's alternatives must stand in the same
    // order as blockTypes: index 0 gives "headline", index 2 gives "chart". A payload type
    // inserted in the middle of one list only would shift the names after it.
    return ReportContract::blockTypes.at(qsizetype(payload.index()));
}

QJsonObject ReportBlock::toJson() const {
    QJsonObject o = payloadJson(payload);
    // Added here once for all payloads, so none of the writers above sets "type" itself; a key of
    // that name in a payload would be overwritten.
    o.insert(QLatin1String("type"), type());
    return o;
}

QJsonObject ReportDraft::toJson() const {
    QJsonArray list;
    // An array keeps this order, which is the reading order of the page. Object keys are sorted by
    // Qt, so the order of the inserts below does not show in the text.
    for (const ReportBlock& b : blocks)
        list.append(b.toJson());
    QJsonObject o{{"schema", schema}, {"blocks", list}};
    putOptional(o, "style", style);
    putOptional(o, "mood", mood);
    putOptional(o, "framing", framing);
    // The look writes its own object and is nested whole under one key.
    if (look) o.insert(QLatin1String("look"), look->toJson());
    return o;
}

QString ReportDraft::json() const {
    // A failed write and bytes that do not decode both give "{}", so the caller sees an empty
    // object instead of an error and cannot tell the two cases apart.
    const std::optional<QByteArray> bytes = json::writeCompact(toJson());
    if (!bytes) return QStringLiteral("{}");
    return decodeUtf8Strict(*bytes).value_or(QStringLiteral("{}"));
}

} // namespace vitrel
