#pragma once

#include "report/records/ReportInput.h"
#include "report/records/ReportRoutine.h"
#include "report/compute/ReportSources.h"

#include <QString>

// The computations of the caffeine, training and Stack templates.
namespace vitrel::ReportCompute {

// Caffeine still on board at sleep onset against the nights, split at a fixed
// level; a link leads only when the period before pointed the same way.
ReportInput caffeineBedtime(const ReportRoutine& routine, const ReportSources& sources, const QString& today);

// Training load against the period before and its usual band, morning
// Recovery against the period before and after high- and low-load days, then
// the strain and body signals: ramp, monotony, intensity mix, HRV, raised
// resting heart rate, and a load signal meeting a body signal.
ReportInput trainingRecovery(const ReportRoutine& routine, const ReportSources& sources, const QString& today);

// How consistently the Stack was taken, and at most one plausible item-night
// link. The only computation that fills the input's aliases, so that the
// names of a person's Stack items never reach a model.
ReportInput stackCheck(const ReportRoutine& routine, const ReportSources& sources, const QString& today);

} // namespace vitrel::ReportCompute
