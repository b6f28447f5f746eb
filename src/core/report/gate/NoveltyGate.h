#pragma once

#include "report/records/GateRecords.h"
#include "report/gate/ReportMemory.h"

#include <QString>

#include <functional>
#include <vector>

// Keeps reports quiet: decides, before any model is involved, whether a run
// makes a report at all, which findings lead it (at most three), and records
// for every candidate why it passed or failed.
namespace vitrel::NoveltyGate {

// Report cards a day that runs not started on demand may produce.
inline constexpr qint64 dailyBudget = 2;

// Whether every fact behind a candidate may be sent to a model.
using Explainable = std::function<bool(const ReportCandidate&)>;

GateOutcome evaluate(const std::vector<ReportCandidate>& candidates, const ReportCoverage& coverage,
                     const GateSettings& settings, const ReportMemory& memory, const QString& today,
                     ReportTrigger trigger, const Explainable& explainable);

// The memory to keep after a run (the one given is not changed). `counts` is
// true for every run not started on demand.
ReportMemory remember(const GateOutcome& outcome, const ReportMemory& memory, const QString& today,
                      bool counts);

// Whole calendar days from one day key to another (negative when `to` is
// earlier); the largest integer when either key does not read as a day.
qint64 daysBetween(const QString& from, const QString& to);

} // namespace vitrel::NoveltyGate
