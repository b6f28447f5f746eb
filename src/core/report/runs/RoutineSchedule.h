#pragma once

#include "report/records/ReportRoutine.h"

#include <QDateTime>

#include <optional>

// When scheduled routines are due. Daily routines run every day at 07:00,
// weekly ones on Monday at 07:00 and monthly ones on the 1st at 07:00, local
// time. Nothing keeps timers: each look asks whether the latest slot at or
// before now has passed since the routine's newest run, so a desktop that was
// asleep at 07:00 runs the routine at its next look, and a run stored after
// the slot keeps that slot from making the routine due again.
//
// The local time zone of the process is the calendar; a 07:00 skipped by a
// clock change becomes the next existing time, a repeated one the first.
namespace vitrel::RoutineSchedule {

// The latest slot of the cadence at or before `now`, looking at most 40 days
// back; none for on-demand and after-sync routines.
std::optional<QDateTime> lastSlot(ReportRoutine::Cadence cadence, const QDateTime& now);

// Whether the routine should run now, given the run time of its newest stored
// run (none when it never ran). Deleted routines are never due.
bool isDue(const ReportRoutine& routine, const std::optional<QDateTime>& lastRun, const QDateTime& now);

} // namespace vitrel::RoutineSchedule
