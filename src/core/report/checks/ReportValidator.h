#pragma once

#include "report/records/ReportBudget.h"
#include "report/records/ReportDraft.h"
#include "report/records/ReportIssue.h"
#include "report/checks/ReportRefCheck.h"
#include "report/records/ReportRegistry.h"

#include <QList>
#include <QString>

#include <optional>
#include <set>
#include <utility>

namespace vitrel {

// What survived the checks of a page, and every problem found on the way.
struct ReportValidation {
    QList<ReportBlock> blocks; // in the order given
    QList<ReportIssue> issues; // in the order found
    bool fatal = false;        // the reply was unusable; no blocks then
    std::optional<QString> style;
    std::optional<QString> mood;
    std::optional<QString> framing;

    // The five scored stages (parse, schema, refs, copy, budget), each passed
    // when none of its issues were recorded. Capability and lint count for none.
    QList<std::pair<ReportIssue::Stage, bool>> checks() const;
    // How many of the five passed, 0 to 5; shown as "n of 5".
    int passedCount() const;

    // The page's look words take no part.
    bool operator==(const ReportValidation& o) const {
        return blocks == o.blocks && issues == o.issues && fatal == o.fatal;
    }
};

// Checks a report page before any of it is filled in and shown, keeping only
// what the desktop can stand behind. Nothing here throws or stops at the first
// problem: each one becomes an issue saying what was done about it.
namespace ReportValidator {

// A model's reply in the full report form: the JSON object is cut out of it,
// unknown look words set aside, blocks the schema rejects dropped, and the rest
// decoded and handed to `check`. Fatal only when nothing usable is left.
// `fallbackChart` takes the place of a chart of a kind no page can draw.
ReportValidation validate(const QString& reply, const ReportRegistry& registry, const ReportBudget& budget,
                          const std::optional<ReportBlock>& fallbackChart);

// Decoded blocks (a model's, the rule-made page's, or an expanded narrow form),
// block by block: drawable chart kind, sound references, the copy rules; then
// the per-type caps and the routine's block budget. Never fatal.
ReportValidation check(const QList<ReportBlock>& blocks, const ReportRegistry& registry,
                       const ReportBudget& budget, const std::optional<ReportBlock>& fallbackChart);

// From the first "{" through the last "}" of the text, each a character of its
// own; absent when there is no such pair in that order.
std::optional<QString> extractJSON(const QString& text);

// The positions an over-budget page keeps: the lead, the picture, the first
// checklist and the first disclosure, then the rest by position, up to `max`.
std::set<qsizetype> essentials(const QList<ReportBlock>& blocks, qint64 max);

} // namespace ReportValidator

} // namespace vitrel
