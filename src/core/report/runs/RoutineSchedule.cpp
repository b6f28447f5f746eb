/*
 * Finds the newest 07:00 slot by walking back from today, and calls a routine due when its last
 * run is older than that slot. No state is kept between calls.
 */
#include "report/runs/RoutineSchedule.h"

#include "common/Dates.h"

#include <QTime>

namespace vitrel::RoutineSchedule {

namespace {

using Cadence = ReportRoutine::Cadence;

// Enough for the longest gap: before 07:00 on the 1st, the previous monthly slot is up to 31 days
// back.
constexpr int kDaysBack = 40;
constexpr int kMonday = 2; // Sunday is 1

bool matches(Cadence cadence, const QDate& day) {
    switch (cadence) {
    case Cadence::daily:
        return true;
    case Cadence::weekly:
        return calendarWeekday(day) == kMonday;
    case Cadence::monthly:
        return day.day() == 1;
    case Cadence::onDemand:
    case Cadence::afterSync:
        return false;
    }
    return false;
}

QDateTime slotOf(const QDate& day) {
    const QDateTime slot = localTime(day, QTime(7, 0));
    return slot.isValid() ? slot : day.startOfDay();
}

} // namespace

std::optional<QDateTime> lastSlot(Cadence cadence, const QDateTime& now) {
    if (cadence == Cadence::onDemand || cadence == Cadence::afterSync) return std::nullopt;
    if (!now.isValid()) return std::nullopt;
    QDate day = now.toLocalTime().date();
    for (int i = 0; i < kDaysBack; ++i) {
        if (!day.isValid()) return std::nullopt;
        if (matches(cadence, day)) {
            const QDateTime slot = slotOf(day);
            // Today's slot may still lie ahead: on Monday at 06:30 the walk goes on to the Monday
            // before.
            if (slot <= now) return slot;
        }
        day = day.addDays(-1);
    }
    return std::nullopt;
}

bool isDue(const ReportRoutine& routine, const std::optional<QDateTime>& lastRun, const QDateTime& now) {
    if (routine.deleted) return false;
    const auto slot = lastSlot(routine.cadence, now);
    if (!slot) return false;
    if (!lastRun) return true;
    // Strictly older, so a run stored at exactly 07:00 already fills that slot.
    return *lastRun < *slot;
}

} // namespace vitrel::RoutineSchedule
