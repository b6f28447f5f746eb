#pragma once

#include "report/records/ReportDraft.h"
#include "report/records/ReportRegistry.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vitrel {

// The short form a small model fills instead of a whole report document. The
// picture and the details come from the rule-made page of the same run; the
// model adds only the headline, takeaway, scene, hero and evidence facts and
// the one action.
struct ReportNarrowSpec {
    QString headline;
    QString heroRef;
    QString scene;
    QString framing;  // read back by the caller; the expansion does not use it
    QString evidence; // a chart family or block type name of the rule-made page
    QString takeaway;
    QStringList evidenceRefs;
    QString actionID;
    QStringList details; // block types to bring over from the rule-made page

    // The block types a form may bring over, in the order offered.
    static const QStringList detailKinds;

    bool operator==(const ReportNarrowSpec&) const = default;

    // snake_case keys, all nine written.
    QJsonObject toJson() const;
    // All or nothing: every key required, each of its own JSON type.
    static std::optional<ReportNarrowSpec> fromJson(const QJsonValue& value);

    // The form's JSON Schema for one run: each choice lists exactly the values
    // the run allows (an empty list allows only the empty text).
    static QJsonObject schema(const ReportRegistry& registry, const QStringList& evidence,
                              const QStringList& scenes);

    // The form expanded into report blocks: cover, the evidence picture,
    // takeaway, the action as a checklist, the chosen details and the
    // disclosure, the page's blocks copied unchanged. Wrong values are left
    // for the draft checks.
    QList<ReportBlock> blocks(const QList<ReportBlock>& page, const ReportRegistry& registry) const;
};

} // namespace vitrel
