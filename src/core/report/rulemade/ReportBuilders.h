#pragma once

#include "report/records/GateRecords.h"
#include "report/records/ReportDraft.h"
#include "report/records/ReportRegistry.h"
#include "report/records/ReportRoutine.h"

#include <QList>

#include <optional>

// The blocks the rules make from a routine's registry and its top finding.
// Each reads only ids the template's computation registers; a missing one
// leaves its tile, chart, comparison or item out.
namespace vitrel::ReportTemplates {

// Zero, one or two metric-tile blocks: the template's row, then body signals.
QList<ReportBlock> tiles(const ReportRoutine& routine, const ReportRegistry& reg, const ReportCandidate* top);
// The template's main chart; also the fallback for a model's chart that cannot be drawn.
std::optional<ReportBlock> defaultChart(const ReportRoutine& routine, const ReportRegistry& reg,
                                        const ReportCandidate* top);
std::optional<ReportBlock> comparison(const ReportRoutine& routine, const ReportRegistry& reg,
                                      const ReportCandidate* top);
std::optional<ReportAction> action(const ReportCandidate* top, const ReportRegistry& reg);
// "Facts used": the first twenty facts of the registry.
ReportBlock disclosure(const ReportRegistry& reg);

} // namespace vitrel::ReportTemplates
