#pragma once

#include "report/records/ReportInput.h"
#include "report/records/ReportRoutine.h"
#include "report/compute/ReportSources.h"

#include <QString>

namespace vitrel::ReportCompute {

// The one entry point of a report run: runs the computation of the routine's
// template, drops the daylight action when the phone has no daylight data and
// sets the registry's events to the sources' events of the 7 days ending at
// the input's last day. `today` is a "yyyy-MM-dd" key. Never fails.
ReportInput input(const ReportRoutine& routine, const ReportSources& sources, const QString& today);

} // namespace vitrel::ReportCompute
