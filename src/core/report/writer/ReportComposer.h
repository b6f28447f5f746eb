#pragma once

#include "advisor/AdvisorError.h"
#include "advisor/AdvisorRequest.h"
#include "report/records/GateRecords.h"
#include "report/records/ReportDraft.h"
#include "report/records/ReportInput.h"
#include "report/records/ReportIssue.h"
#include "report/records/ReportRegistry.h"
#include "report/records/ReportRoutine.h"
#include "report/records/ReportRun.h"
#include "report/records/ReportVisual.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// Has a model word one report and makes sure what comes back is usable: at
// most two calls (the second only when the first reply cannot be read), the
// reply checked, completed from the rule-made page and put in reading order,
// and the rule-made page whenever the model's cannot stand. Never fails.
namespace vitrel::ReportComposer {

// The model call: the reply text, or the error whose description the person sees.
using Send = std::function<QCoro::Task<AdvisorResult<QString>>(AdvisorRequest)>;

struct Result {
    std::optional<QString> framing; // only when the model's page was used
    QList<ReportBlock> blocks;
    ReportRun::Status status = ReportRun::Status::ready; // ready, fromTemplate or generationFailed
    QStringList replies;                                 // every raw reply, in order
    QList<ReportIssue> issues;
    QString checks; // "n of 5", or "–" when no check of a model page decided
    std::optional<QString> note;

    bool operator==(const Result&) const = default;
};

// `modelRegistry` is what the model may see: gated and aliased already. Any
// profile but narrow takes the full road.
QCoro::Task<Result> compose(ReportRoutine routine, ReportInput input, GateOutcome outcome,
                            ReportRegistry modelRegistry, ReportVisual::Profile profile, Send send);

// ---- The texts sent to the model.

// The system text of the full report contract.
const QString& system();
// The system text of the narrow form.
const QString& narrowSystem();
// The full user prompt. `draft` is shown as the rule-made draft when not empty.
QString user(const ReportRoutine& routine, const ReportInput& input, const GateOutcome& outcome,
             const ReportRegistry& registry, const QList<ReportBlock>& draft,
             const std::optional<QString>& style, const std::optional<QString>& mood);
// The narrow user prompt; reads nothing of `input`.
QString narrowUser(const ReportRoutine& routine, const ReportInput& input, const GateOutcome& outcome,
                   const ReportRegistry& registry, const QStringList& evidence);
// The second try: the first user prompt, the complaints and the reply.
QString repair(const QString& user, const QString& reply, const QList<ReportIssue>& issues);
// The block types the full prompt suggests for the routine's template, in order.
QStringList layout(const ReportRoutine& routine);

// The evidence options of a narrow request: chart families and block type
// names of the draft's pictures, sorted; ["none"] when it has none.
QStringList evidenceOptions(const QList<ReportBlock>& draft);

} // namespace vitrel::ReportComposer
