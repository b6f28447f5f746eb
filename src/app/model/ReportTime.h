#pragma once

#include <QString>

// The one text of a report run's time, shared by the report page and the
// routines page.
namespace vitrel::ReportTime {

// A stored run time ("2026-03-03T07:12:00Z", whole seconds and a zone
// designator) as "Tue 3 Mar, 07:12" in British English and the computer's
// time zone. Any other text (fractional seconds, no zone, empty) comes back
// unchanged.
QString ran(const QString& iso);

} // namespace vitrel::ReportTime
