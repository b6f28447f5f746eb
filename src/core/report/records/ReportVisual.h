#pragma once

#include "advisor/AdvisorModelKind.h"
#include "report/records/GateRecords.h"
#include "report/records/ReportRoutine.h"

#include <QString>

#include <optional>

// How much of a report a model may write, and the pictures of a page that do
// not depend on who wrote its words.
namespace vitrel::ReportVisual {

// full: the model writes the whole document; narrow: only the short form;
// rules: nothing, the rule-made page is the report.
enum class Profile { full, narrow, rules };
QString rawValue(Profile p);

Profile profile(const AdvisorModelKind& model);

// 0, 1 or 2, the same for the seven days of a Monday week and cycling week
// to week, so the cover drawing changes weekly; 0 for an unreadable day.
int variant(const QString& day);

// The illustration of a cover.
QString scene(ReportRoutine::Template t, const ReportCandidate* top);

// A sleep goal in hours read from a routine's goal text: "7h30", "7:30" and
// "7.5 h" all give 7.5; nothing without a goal under 14 hours.
std::optional<double> goalHours(const QString& goal);

} // namespace vitrel::ReportVisual
