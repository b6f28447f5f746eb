#pragma once

#include "lab/LabExperiment.h"
#include "lab/LabReceiptRecord.h"
#include "lab/LabResult.h"

#include <QString>

#include <optional>

// Finished results are frozen into receipt records under the key of the plan
// they answer, so what a test showed stays as it was while days keep coming in.
namespace vitrel::LabFreeze {

// What the result depends on: change, metrics, mode, dates, day counts and
// exclusions, joined with "|". Name, notes, status and stored records do not enter.
QString planKey(const LabExperiment& test);
// The last stored record made for the test's present plan.
std::optional<LabReceiptRecord> current(const LabExperiment& test);
// An ended test, or a running or paused one whose plan is complete, that has
// no record for its present plan yet.
bool shouldFreeze(const LabExperiment& test, const LabResult& result);
// A new record of the result under the test's plan key, with a new id.
LabReceiptRecord record(const LabExperiment& test, const LabResult& result,
                        const std::optional<LabSource>& source, const std::optional<QString>& dataUpTo,
                        const QString& now);
// How the size was set, in words.
QString rule(const LabMetricResult& result);
// FNV-1a 64 of the text's UTF-8, lower-case hex without leading zeros.
QString hash(const QString& text);

} // namespace vitrel::LabFreeze
