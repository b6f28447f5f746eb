/*
 * Compares ReportCompute::input with direct calls to the computation behind each template, on
 * small hand-filled sources. A routine, the sources and a last day go in; the routine's template
 * selects the computation. Two registry parts also depend on the sources: the actions, which need
 * daylight data for one entry, and the events of the last seven days. The tests take these parts
 * one at a time.
 */
#include "report/compute/ReportCompute.h"
#include "report/compute/ReportComputeBody.h"
#include "report/compute/ReportComputeInput.h"
#include "report/compute/ReportComputeMore.h"
#include "support/Printers.h"
#include "core/report/ReportComputeFixture.h"

#include <gtest/gtest.h>

using namespace vitrel;
using namespace vitrel::test;

namespace {

using T = ReportRoutine::Template;

// Returns the shipped routine unchanged. A template with no built-in would give a default routine,
// not a failure at this point.
ReportRoutine builtIn(T t) {
    for (const auto& r : ReportRoutine::builtIns())
        if (r.routineTemplate == t) return r;
    return {};
}

ReportEvent event(const QString& date, std::optional<double> minute, const char* kind) {
    return ReportEvent{date, minute, QString::fromLatin1(kind), QStringLiteral("logged")};
}

} // namespace

TEST(ReportComputeInput, EveryTemplateReachesItsComputation) {
    ReportSources s;
    for (int i = 0; i < 10; ++i) {
        s.food[ago(i)] = FoodDay{2000, 100, 30};
        s.strength[ago(i * 2)] = 1;
        s.zones[ago(i)] = {10, 20, 10, 5, 0};
    }
    // Without daylight data input drops an action, so the flag is set to keep the action lists
    // comparable.
    s.hasDaylight = true;
    for (T t : ReportRoutine::allTemplates()) {
        const ReportRoutine r = builtIn(t);
        SCOPED_TRACE(ReportRoutine::rawValue(t).toStdString());
        const ReportInput in = ReportCompute::input(r, s, kToday);
        std::optional<ReportInput> direct;
        // There is no default case: a template without its own case leaves direct empty and fails
        // the has_value check.
        switch (t) {
        case T::sleepWeek: direct = ReportCompute::sleepWeek(r, s.nights, kToday); break;
        case T::monthReview: direct = ReportCompute::monthReview(r, s.nights, s.days, kToday); break;
        case T::caffeineBedtime: direct = ReportCompute::caffeineBedtime(r, s, kToday); break;
        case T::stackCheck: direct = ReportCompute::stackCheck(r, s, kToday); break;
        case T::trainingRecovery: direct = ReportCompute::trainingRecovery(r, s, kToday); break;
        case T::fitness: direct = ReportCompute::fitness(r, s, kToday); break;
        case T::strengthWeek: direct = ReportCompute::strength(r, s, kToday); break;
        case T::nutritionWeek: direct = ReportCompute::nutrition(r, s, kToday); break;
        }
        EXPECT_EQ(in.to, kToday);
        ASSERT_TRUE(in.registry.events.has_value());
        EXPECT_TRUE(in.registry.events->empty());
        ASSERT_TRUE(direct.has_value());
        // The direct result gets the same empty event list, so the comparison turns on the rest of
        // the record.
        direct->registry.events = std::vector<ReportEvent>{};
        EXPECT_EQ(in, *direct);
    }
}

TEST(ReportComputeInput, DaylightActionNeedsDaylightData) {
    const ReportRoutine sleep = builtIn(T::sleepWeek);
    // Five allowed actions less the daylight one make the four expected at the end.
    ASSERT_EQ(sleep.allowedActions().size(), 5u);
    ReportSources s;
    s.hasDaylight = true;
    EXPECT_EQ(ReportCompute::input(sleep, s, kToday).registry.actions, sleep.allowedActions());

    s.hasDaylight = false;
    const auto actions = ReportCompute::input(sleep, s, kToday).registry.actions;
    std::vector<ReportAction> others;
    for (const auto& a : sleep.allowedActions())
        if (a.id != u"action_daylight") others.push_back(a);
    EXPECT_EQ(actions, others);
    EXPECT_EQ(actions.size(), 4u);
}

TEST(ReportComputeInput, EventsOfTheSevenDaysEndingAtTheInputsLastDay) {
    ReportSources s;
    // The window includes both ends: 2025-03-10 less six days is 2025-03-04, so the first and last
    // events fall one day outside. The note without a minute still counts, since the date decides.
    s.events = {event("2025-03-03", 600, "caffeine"), event("2025-03-04", std::nullopt, "note"),
                event("2025-03-04", 480, "workout"), event("2025-03-10", 1400, "alcohol"),
                event("2025-03-11", 60, "caffeine")};
    // Strength ends its period today: 2025-03-10.
    const auto in = ReportCompute::input(builtIn(T::strengthWeek), s, QStringLiteral("2025-03-10"));
    EXPECT_EQ(*in.registry.events, (std::vector<ReportEvent>{s.events[1], s.events[2], s.events[3]}));

    // With no event in the window the list is present but empty, not unset.
    s.events = {event("2025-03-03", 600, "caffeine"), event("2025-03-11", 60, "caffeine")};
    const auto none = ReportCompute::input(builtIn(T::nutritionWeek), s, QStringLiteral("2025-03-10"));
    ASSERT_TRUE(none.registry.events.has_value());
    EXPECT_TRUE(none.registry.events->empty());
}
