#pragma once

#include "report/records/ReportInput.h"
#include "report/records/ReportRoutine.h"
#include "report/compute/ReportSources.h"

#include <QString>

// The computations of the body templates: fitness, strength and nutrition.
// Each turns the report sources into one report input for the period ending
// `today` (a "yyyy-MM-dd" key). They never fail: thin data leaves facts,
// series, pairs and candidates out and says so in a note.
namespace vitrel::ReportCompute {

ReportInput fitness(const ReportRoutine& routine, const ReportSources& sources, const QString& today);
ReportInput strength(const ReportRoutine& routine, const ReportSources& sources, const QString& today);
ReportInput nutrition(const ReportRoutine& routine, const ReportSources& sources, const QString& today);

} // namespace vitrel::ReportCompute
