#pragma once

#include "advisor/FieldGroups.h"
#include "phone/Corpus.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <set>
#include <vector>

// The terse per-day lines of the health data sent with a question
// ("2026-03-05 | Sleep 7.5h | Deep 85m | HRV 48"), the compact pack's line of
// averages and the line that says older days were left out.
namespace vitrel::ContextSelector {

// The groups whose fields a line may show; absent opens every group.
using GroupFilter = std::optional<std::set<FieldGroup>>;

// A whole value without a point ("8", "-3"), anything else with one decimal.
QString format(double value);

// The parts of one day, in a fixed order, for the open groups.
QStringList fieldParts(const AdvisorDay& day, const GroupFilter& groups);

// The day's date, " | " and its parts; nothing when the day has no part.
std::optional<QString> dayLine(const AdvisorDay& day, const GroupFilter& groups);

// "WEEK avg | ..." of eight averaged fields; nothing without days or values.
std::optional<QString> weeklyLine(const std::vector<AdvisorDay>& days, const GroupFilter& groups);

// "2026-03-05" -> "5 Mar 2026"; an unreadable day comes back unchanged.
QString spelled(const QString& day);

// Said only when the selection leaves older days out. Both lists oldest first.
std::optional<QString> coverageLine(const std::vector<AdvisorDay>& all, const std::vector<AdvisorDay>& slice);

} // namespace vitrel::ContextSelector
