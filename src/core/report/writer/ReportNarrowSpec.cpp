/*
 * Defines the short reply form of the narrow profile and turns it into page blocks. schema limits
 * the model's choices to the ids and options of one run, fromJson reads the reply, and blocks
 * expands it by copying ready-made blocks from the rule-made draft. The model's own words end up
 * only in the cover and the takeaway. A renamed field has to change in toJson, fromJson and schema
 * alike, and in the prompt where it is named.
 */
#include "report/writer/ReportNarrowSpec.h"

#include "common/JsonRecord.h"
#include "report/records/ReportChartFamily.h"
#include "report/records/ReportLook.h"

#include <QJsonArray>

namespace vitrel {

// Offered in the schema and the narrow prompt and then compared with ReportBlock::type() in
// blocks, so each entry must be an exact block type name.
const QStringList ReportNarrowSpec::detailKinds{
    QStringLiteral("metric_tiles"),  QStringLiteral("small_table"), QStringLiteral("week_timeline"),
    QStringLiteral("progress_ring"), QStringLiteral("comparison"),  QStringLiteral("follow_up_question")};

QJsonObject ReportNarrowSpec::toJson() const {
    return QJsonObject{
        {QStringLiteral("headline"), headline},
        {QStringLiteral("hero_ref"), heroRef},
        {QStringLiteral("scene"), scene},
        {QStringLiteral("framing"), framing},
        {QStringLiteral("evidence"), evidence},
        {QStringLiteral("takeaway"), takeaway},
        {QStringLiteral("evidence_refs"), jsonrecord::textArray(evidenceRefs)},
        {QStringLiteral("action_id"), actionID},
        {QStringLiteral("details"), jsonrecord::textArray(details)},
    };
}

std::optional<ReportNarrowSpec> ReportNarrowSpec::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    // The reader is asked once, after the last field, whether the reads worked. Lengths, list
    // sizes and enum values are not checked here; a reply that broke the schema can still become a
    // spec.
    jsonrecord::Reader f(value.toObject());
    ReportNarrowSpec spec;
    spec.headline = f.text("headline");
    spec.heroRef = f.text("hero_ref");
    spec.scene = f.text("scene");
    spec.framing = f.text("framing");
    spec.evidence = f.text("evidence");
    spec.takeaway = f.text("takeaway");
    spec.evidenceRefs = f.texts("evidence_refs");
    spec.actionID = f.text("action_id");
    spec.details = f.texts("details");
    if (!f.ok()) return std::nullopt;
    return spec;
}

namespace {

// An empty list becomes an enum with one blank string, since JSON Schema expects at least one
// value there. This is the case for action_id when the registry has no actions.
QJsonObject choice(const QStringList& values) {
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                       {QStringLiteral("enum"),
                        QJsonArray::fromStringList(values.isEmpty() ? QStringList{QString()} : values)}};
}

QJsonObject specText(int maxLength) {
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                       {QStringLiteral("maxLength"), maxLength}};
}

// The same five kinds that evidenceOptions offers, used as second choice when the named evidence
// is not on the page.
const QStringList kChartFamilyTypes{QStringLiteral("chart"), QStringLiteral("comparison"),
                                    QStringLiteral("then_vs_now"), QStringLiteral("record_badge"),
                                    QStringLiteral("one_picture")};

} // namespace

QJsonObject ReportNarrowSpec::schema(const ReportRegistry& registry, const QStringList& evidence,
                                     const QStringList& scenes) {
    QStringList factIDs;
    for (const ReportFact& f : registry.facts)
        factIDs << f.id;
    QStringList actionIDs;
    for (const ReportAction& a : registry.actions)
        actionIDs << a.id;
    // QJsonObject keeps its keys sorted, so the order of the entries here does not carry over.
    // evidence_refs asks for 1 to 3 facts, while details has no lower bound and may be empty.
    const QJsonObject properties{
        {QStringLiteral("headline"), specText(70)},
        {QStringLiteral("hero_ref"), choice(factIDs)},
        {QStringLiteral("scene"), choice(scenes)},
        {QStringLiteral("framing"), choice(ReportShell::framings)},
        {QStringLiteral("evidence"), choice(evidence)},
        {QStringLiteral("takeaway"), specText(180)},
        {QStringLiteral("evidence_refs"), QJsonObject{{QStringLiteral("type"), QStringLiteral("array")},
                                                      {QStringLiteral("items"), choice(factIDs)},
                                                      {QStringLiteral("minItems"), 1},
                                                      {QStringLiteral("maxItems"), 3}}},
        {QStringLiteral("action_id"), choice(actionIDs)},
        {QStringLiteral("details"), QJsonObject{{QStringLiteral("type"), QStringLiteral("array")},
                                                {QStringLiteral("items"), choice(detailKinds)},
                                                {QStringLiteral("maxItems"), 3}}},
    };
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"), properties},
        {QStringLiteral("required"),
         QJsonArray::fromStringList(
             {QStringLiteral("headline"), QStringLiteral("hero_ref"), QStringLiteral("scene"),
              QStringLiteral("framing"), QStringLiteral("evidence"), QStringLiteral("takeaway"),
              QStringLiteral("evidence_refs"), QStringLiteral("action_id"), QStringLiteral("details")})},
        {QStringLiteral("additionalProperties"), false},
    };
}

QList<ReportBlock> ReportNarrowSpec::blocks(const QList<ReportBlock>& page,
                                            const ReportRegistry& registry) const {
    using B = ReportBlock;
    QList<ReportBlock> out;
    out << B::Cover{headline, scene, heroRef, std::nullopt};

    const ReportBlock* picture = nullptr;
    // Takes the first block whose type or chart family equals evidence, so bars finds a bars
    // chart. If none matches, the loop after it takes the first picture in page order, and a page
    // without one adds nothing. The pointer stays valid because page is not changed.
    for (const ReportBlock& b : page)
        if (b.type() == evidence || ReportShell::chartFamily(b) == evidence) {
            picture = &b;
            break;
        }
    if (!picture)
        for (const ReportBlock& b : page)
            if (kChartFamilyTypes.contains(b.type())) {
                picture = &b;
                break;
            }
    if (picture) out << *picture;

    out << B::Takeaway{takeaway, evidenceRefs, QStringLiteral("descriptive")};
    // An id the registry does not know gives no checklist. The label comes from the registry, so
    // the model picks an action but does not word it.
    if (const ReportAction* action = registry.action(actionID))
        out << B::Checklist{{B::Item{action->id, action->label, QStringLiteral("primary")}}};

    // Looks at out as it grows, so a repeated detail or one already used as evidence is skipped.
    // With a comparison as the picture and details of comparison, metric_tiles, metric_tiles, a
    // single metric_tiles block is added. A kind the page lacks adds nothing.
    auto has = [&](const QString& type) {
        for (const ReportBlock& b : out)
            if (b.type() == type) return true;
        return false;
    };
    for (const QString& kind : details) {
        if (has(kind)) continue;
        for (const ReportBlock& b : page)
            if (b.type() == kind) {
                out << b;
                break;
            }
    }
    // The disclosure is not among the model's choices, so it is copied from the page whatever the
    // reply says.
    for (const ReportBlock& b : page)
        if (b.type() == QLatin1String("disclosure")) {
            out << b;
            break;
        }
    return out;
}

} // namespace vitrel
