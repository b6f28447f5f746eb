/*
 * Picks the computation for a routine's template and then applies the steps that all reports
 * share. These drop the daylight action when there is no daylight data, attach the recent events
 * and pass the result through ReportFinite.
 */
#include "report/compute/ReportComputeInput.h"

#include "common/Days.h"
#include "report/compute/ReportCompute.h"
#include "report/compute/ReportComputeBody.h"
#include "report/compute/ReportComputeMore.h"
#include "report/records/ReportFinite.h"

#include <algorithm>

namespace vitrel::ReportCompute {
namespace {

// What a value outside the enumeration gets: an empty period ending today, with
// no data and nothing for the gate.
ReportInput unknown(const ReportRoutine& routine, const QString& today) {
    ReportInput input;
    // The allowed actions and the coverage unit are still filled in from the routine.
    input.registry.actions = routine.allowedActions();
    input.coverage.unit = ReportRoutine::unit(routine.routineTemplate);
    input.from = today;
    input.to = today;
    input.notes = QStringList{};
    return input;
}

ReportInput compute(const ReportRoutine& routine, const ReportSources& sources, const QString& today) {
    using T = ReportRoutine::Template;
    // There is no default case, so compilers can warn when a new template isn't handled; such a
    // value ends in unknown().
    switch (routine.routineTemplate) {
    case T::sleepWeek:
        return sleepWeek(routine, sources.nights, today);
    case T::monthReview:
        return monthReview(routine, sources.nights, sources.days, today);
    case T::caffeineBedtime:
        return caffeineBedtime(routine, sources, today);
    case T::stackCheck:
        return stackCheck(routine, sources, today);
    case T::trainingRecovery:
        return trainingRecovery(routine, sources, today);
    case T::fitness:
        return fitness(routine, sources, today);
    case T::strengthWeek:
        return strength(routine, sources, today);
    case T::nutritionWeek:
        return nutrition(routine, sources, today);
    }
    return unknown(routine, today);
}

} // namespace

ReportInput input(const ReportRoutine& routine, const ReportSources& sources, const QString& today) {
    ReportInput result = compute(routine, sources, today);

    if (!sources.hasDaylight) {
        auto& actions = result.registry.actions;
        actions.erase(std::remove_if(actions.begin(), actions.end(),
                                     [](const ReportAction& a) { return a.id == QLatin1String("action_daylight"); }),
                      actions.end());
    }

    // Seven days with both ends included, counted back from the report's last day: a report ending
    // on the 14th keeps events from the 8th.
    const QString start = Days::shift(result.to, -6);
    std::vector<ReportEvent> events;
    for (const ReportEvent& e : sources.events)
        if (e.date >= start && e.date <= result.to) events.push_back(e);
    // Replaces any events the computation may have set.
    result.registry.events = std::move(events);
    // Comes last so that it sees the result with its final actions and events.
    return ReportFinite::input(std::move(result));
}

} // namespace vitrel::ReportCompute
