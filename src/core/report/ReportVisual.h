#pragma once

#include <QString>

#include <optional>

// How a report looks and reads beyond its numbers.
namespace vitrel::ReportVisual {

// A sleep goal in hours read from a routine's goal text: "7h30", "7:30" and
// "7.5 h" all give 7.5; nothing without a goal under 14 hours.
std::optional<double> goalHours(const QString& goal);

} // namespace vitrel::ReportVisual
