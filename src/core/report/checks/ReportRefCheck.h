#pragma once

#include "report/records/ReportDraft.h"
#include "report/records/ReportRegistry.h"

#include <QString>

#include <optional>

namespace vitrel::ReportValidator {

// Whether a block's references can be trusted: every fact, series and action
// it names is in the registry, nothing is named twice where that makes no
// sense, and the block type's drawing needs are met. The first problem, as a
// sentence for the person, or nothing.
std::optional<QString> refProblem(const ReportBlock& block, const ReportRegistry& registry);

} // namespace vitrel::ReportValidator
