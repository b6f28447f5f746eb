#pragma once

#include "report/records/ReportInput.h"

// JSON cannot hold a number that is not finite, and every input is stored
// with its run: one such number would make the report book impossible to save
// from then on. A computation's input passes through here before anyone reads
// it, so what cannot be stored is never shown or sent either.
namespace vitrel::ReportFinite {

// The input without facts whose value is not finite, points whose value or x
// is not, and candidates with such a number; optional series and event
// numbers that are not finite become absent. Everything else as it was.
ReportInput input(ReportInput in);

} // namespace vitrel::ReportFinite
