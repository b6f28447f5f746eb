#pragma once

#include "report/records/GateRecords.h"
#include "report/records/ReportDraft.h"
#include "report/records/ReportRegistry.h"
#include "report/records/ReportRoutine.h"
#include "report/rulemade/ReportShell.h"

#include <optional>

// The hero fact, main series and secondary blocks of the rule-made page.
namespace vitrel::ReportTemplates {

std::optional<QString> heroFact(const ReportRoutine& routine, const ReportRegistry& reg, const ReportCandidate* top);
std::optional<QString> mainSeries(const ReportRoutine& routine, const ReportRegistry& reg,
                                  const ReportCandidate* top);
std::optional<ReportBlock> ring(const ReportRoutine& routine, const ReportRegistry& reg);
// Before, now and change of up to four of the registry's comparisons.
std::optional<ReportBlock> table(const ReportRegistry& reg);
std::optional<ReportBlock> thenVsNow(const ReportRoutine& routine, const ReportRegistry& reg,
                                     const ReportCandidate* top);
// The page's main picture for its kind.
std::optional<ReportBlock> evidence(ReportShell::Kind kind, const ReportRoutine& routine, const ReportRegistry& reg,
                                    const ReportCandidate* top);
std::optional<ReportBlock> timeline(const ReportRoutine& routine, const ReportRegistry& reg);
// The main series as one picture when it can be drawn so, else the main chart.
std::optional<ReportBlock> picture(const ReportRoutine& routine, const ReportRegistry& reg);

} // namespace vitrel::ReportTemplates
