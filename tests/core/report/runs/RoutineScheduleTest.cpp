/*
 * Checks which 07:00 slot a report routine last reached and whether it is due, with the local zone
 * pinned to Warsaw. Wall times go in as local text and slots come back as UTC text, so a wrong
 * offset shows up as a wrong hour. The local times must be built while the fixture is alive,
 * because they are resolved against the zone it pins. The due table builds on the same slots: it
 * puts the last run before, on or after one and checks the answer.
 */
#include "report/runs/RoutineSchedule.h"

#include "common/Dates.h"

#include "core/report/ReportTestText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace vitrel;
using test::qs;
using Cadence = ReportRoutine::Cadence;

namespace {

// A local wall time in the pinned zone, written "yyyy-MM-dd HH:mm".
QDateTime local(const char* text) {
    // Only the date and time parts of the parse are used. They are rebuilt as Qt::LocalTime below,
    // so the offset comes from the pinned zone.
    const QDateTime t = QDateTime::fromString(qs(text), QStringLiteral("yyyy-MM-dd HH:mm"));
    return QDateTime(t.date(), t.time(), Qt::LocalTime);
}

// An absent slot becomes the text "none", so cadences without a schedule fit the same table column
// as real stamps.
QString slotText(Cadence cadence, const char* now) {
    const auto slot = RoutineSchedule::lastSlot(cadence, local(now));
    return slot ? utcStamp(*slot) : QStringLiteral("none");
}

// Starts from a complete built-in routine and replaces just the cadence, so the tests need not
// fill in the other fields.
ReportRoutine routine(Cadence cadence) {
    ReportRoutine r = ReportRoutine::builtIns().front();
    r.cadence = cadence;
    return r;
}

// GoogleTest builds a new fixture object for each test, so the zone is pinned before the body
// creates its first local time.
class RoutineScheduleTest : public ::testing::Test {
protected:
    // Clocks go forward on 29 March 2026 and back on 25 October 2026.
    test::ZoneGuard zone{"Europe/Warsaw"};
};

} // namespace

// Each slot is 07:00 local time of its own day, whatever the offset that day:
// winter 07:00 is 06:00 UTC, summer 07:00 is 05:00 UTC.
TEST_F(RoutineScheduleTest, SlotsAcrossClockChangesAndMonthEnds) {
    struct Case {
        Cadence cadence;
        const char* now;  // local
        const char* slot; // UTC
    };
    // Rows come in pairs around an edge: at 06:59 the previous slot still holds, at 07:00 sharp
    // the new one counts. On Sunday 25 October at 12:00 the clocks are already on winter time, but
    // the weekly slot is Monday 19 October, still in summer, hence 05:00 UTC and not 06:00.
    const Case cases[] = {
        {Cadence::daily, "2026-03-10 06:59", "2026-03-09T06:00:00Z"},
        {Cadence::daily, "2026-03-10 07:00", "2026-03-10T06:00:00Z"},
        // Spring: the day of the change and the day after.
        {Cadence::daily, "2026-03-29 06:30", "2026-03-28T06:00:00Z"},
        {Cadence::daily, "2026-03-29 07:00", "2026-03-29T05:00:00Z"},
        {Cadence::daily, "2026-03-30 06:59", "2026-03-29T05:00:00Z"},
        // Autumn: the day of the change and the day after.
        {Cadence::daily, "2026-10-25 06:00", "2026-10-24T05:00:00Z"},
        {Cadence::daily, "2026-10-25 07:00", "2026-10-25T06:00:00Z"},
        {Cadence::daily, "2026-10-26 00:10", "2026-10-25T06:00:00Z"},
        // Month ends.
        {Cadence::daily, "2026-03-31 06:00", "2026-03-30T05:00:00Z"},
        {Cadence::daily, "2026-03-01 00:30", "2026-02-28T06:00:00Z"},
        {Cadence::daily, "2028-03-01 05:00", "2028-02-29T06:00:00Z"},
        // Weekly: Mondays 23 and 30 March straddle the spring change, 19 and 26 October the autumn one.
        {Cadence::weekly, "2026-03-30 06:30", "2026-03-23T06:00:00Z"},
        {Cadence::weekly, "2026-03-30 07:00", "2026-03-30T05:00:00Z"},
        {Cadence::weekly, "2026-03-29 23:59", "2026-03-23T06:00:00Z"},
        {Cadence::weekly, "2026-10-25 12:00", "2026-10-19T05:00:00Z"},
        {Cadence::weekly, "2026-10-26 07:00", "2026-10-26T06:00:00Z"},
        {Cadence::weekly, "2026-10-31 23:00", "2026-10-26T06:00:00Z"},
        // Monthly: February, a 31-day month and both clock changes.
        {Cadence::monthly, "2026-03-01 06:00", "2026-02-01T06:00:00Z"},
        {Cadence::monthly, "2026-03-01 07:00", "2026-03-01T06:00:00Z"},
        {Cadence::monthly, "2026-03-31 23:00", "2026-03-01T06:00:00Z"},
        {Cadence::monthly, "2026-04-01 06:59", "2026-03-01T06:00:00Z"},
        {Cadence::monthly, "2026-04-01 07:00", "2026-04-01T05:00:00Z"},
        {Cadence::monthly, "2026-11-01 06:59", "2026-10-01T05:00:00Z"},
        {Cadence::monthly, "2026-11-01 07:00", "2026-11-01T06:00:00Z"},
        {Cadence::monthly, "2028-03-01 05:00", "2028-02-01T06:00:00Z"},
        {Cadence::monthly, "2028-02-29 22:00", "2028-02-01T06:00:00Z"},
        // Never scheduled.
        {Cadence::onDemand, "2026-03-10 12:00", "none"},
        {Cadence::afterSync, "2026-03-10 12:00", "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(slotText(c.cadence, c.now), qs(c.slot))
            << ReportRoutine::rawValue(c.cadence).toStdString() << " at " << c.now;
}

// A routine is due when it is not deleted, its cadence has a slot, and the last run is missing or
// strictly earlier than that slot.
TEST_F(RoutineScheduleTest, DueWhenTheLastRunIsBeforeTheSlot) {
    // Monday at 06:30 is before that day's slot, so the weekly slot in force is still 2 March at
    // 07:00.
    const QDateTime mondayEarly = local("2026-03-09 06:30");
    const QDateTime previousMonday = local("2026-03-02 07:00");
    struct Case {
        Cadence cadence;
        bool deleted;
        std::optional<QDateTime> lastRun;
        QDateTime now;
        bool due;
        const char* why;
    };
    // With the slot at 07:00 on 2 March, a run at 07:00:00 covers it and a run at 06:59:59 does
    // not. The afterSync row uses a run from 2020 to show that age alone does not make a routine
    // due.
    const Case cases[] = {
        {Cadence::weekly, false, local("2026-03-02 07:10"), mondayEarly, false,
         "ran after last Monday's slot"},
        {Cadence::weekly, false, local("2026-03-02 07:10"), local("2026-03-09 07:00"), true,
         "a new Monday slot"},
        {Cadence::weekly, false, previousMonday, mondayEarly, false, "a run exactly at the slot"},
        {Cadence::weekly, false, previousMonday.addSecs(-1), mondayEarly, true, "a second before the slot"},
        {Cadence::daily, false, std::nullopt, mondayEarly, true, "never ran"},
        {Cadence::weekly, false, std::nullopt, mondayEarly, true, "never ran"},
        {Cadence::monthly, false, std::nullopt, mondayEarly, true, "never ran"},
        {Cadence::onDemand, false, std::nullopt, mondayEarly, false, "on demand"},
        {Cadence::afterSync, false, local("2020-01-01 00:00"), mondayEarly, false, "after sync"},
        {Cadence::daily, true, std::nullopt, mondayEarly, false, "deleted"},
        {Cadence::monthly, false, local("2026-02-28 12:00"), local("2026-03-01 07:00"), true,
         "the 1st at 07:00"},
    };
    for (const auto& c : cases) {
        ReportRoutine r = routine(c.cadence);
        // The deleted row is daily and has no run, which would be due otherwise, so this flag
        // alone decides the result.
        r.deleted = c.deleted;
        EXPECT_EQ(RoutineSchedule::isDue(r, c.lastRun, c.now), c.due) << c.why;
    }
}
