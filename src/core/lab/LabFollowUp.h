#pragma once

#include "lab/LabExperiment.h"
#include "lab/LabResult.h"

#include <QString>
#include <QStringList>

#include <optional>

// A look-back copy of a test that reads the same days with a rival change or
// some dates left out. Nothing when too few days would remain on a side.
namespace vitrel::LabFollowUp {

// `switchDay` is the source result's first with day; `now` an ISO 8601 text.
std::optional<LabExperiment> leavingOut(const LabRival& rival, const LabExperiment& source,
                                        const std::optional<QString>& switchDay, const QString& now);
// Only dates that are counted days of the source's result are left out; `label`
// names what they share ("Travel days").
std::optional<LabExperiment> leavingOut(const QStringList& dates, const QString& label,
                                        const LabExperiment& source, const LabResult& result,
                                        const QString& now);

// The source's left-out changes without its own change.
std::vector<LabChange> exclusionsOf(const LabExperiment& source);

} // namespace vitrel::LabFollowUp
