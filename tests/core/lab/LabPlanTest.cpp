/*
 * Checks the day-by-day plans of a lab test and the map of days left out of it. `freshPlan` walks
 * forward from the start and adds days until both sides have enough counted ones, while
 * `lookBackPlan` walks both ways from the start through days already logged. `exclusions` builds
 * the map from date to reason that both plans take, though the layout tests write that map by
 * hand. Days are given as offsets from 1 March 2026, and plans are compared as short strings made
 * by `shape`.
 */
#include "lab/LabEngine.h"

#include "support/Printers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace vitrel;

namespace {

// Builds a hand-made test of magnesium against HRV. The label matters as well as the key, because
// it appears in the reasons checked below. The day counts are signed, which lets a case pass a
// negative one.
LabExperiment plannedTest(LabExperiment::Mode mode, const char* start, qint64 without, qint64 gap,
                          qint64 with) {
    LabExperiment t;
    t.id = QStringLiteral("T");
    t.change = {LabChange::Kind::stack, QStringLiteral("mg"), QStringLiteral("Magnesium")};
    t.metric = LabMetric::hrv;
    t.mode = mode;
    t.start = QString::fromLatin1(start);
    t.withoutDays = without;
    t.gapDays = gap;
    t.withDays = with;
    return t;
}

// Offset 0 is 1 March 2026, so a start of "2026-03-10" is offset 9. Negative offsets reach back
// before March.
QString labPlanDay(int offset) {
    return QDate(2026, 3, 1).addDays(offset).toString(Qt::ISODate);
}

// One letter per day: c counted, n not counted, t to come, g gap; parts as -, _, +.
QString shape(const std::vector<LabDay>& plan) {
    // Writes two characters a day, the part and then the state: a gap day followed by a counted
    // day with the change reads "_g+c". The text is therefore twice as long as the plan.
    QString s;
    for (const LabDay& d : plan) {
        s += d.part == LabPart::without ? u'-' : d.part == LabPart::gap ? u'_' : u'+';
        switch (d.state.state) {
        case LabDayState::Case::counted:
            s += u'c';
            break;
        case LabDayState::Case::notCounted:
            s += u'n';
            break;
        case LabDayState::Case::toCome:
            s += u't';
            break;
        case LabDayState::Case::gap:
            s += u'g';
            break;
        }
    }
    return s;
}

// Both ends are included, so 3 to 5 gives three days. A start above the end gives an empty set.
LabDaySet daysFrom(int from, int to) {
    LabDaySet set;
    for (int i = from; i <= to; ++i)
        set.insert(labPlanDay(i));
    return set;
}

} // namespace

// Walks a fresh plan through kept, broken, excluded and unreadable input. A day that breaks the
// rule stays in the plan as not counted and another is added, so the plan grows rather than losing
// days.
TEST(LabPlan, FreshLayouts) {
    test::ZoneGuard zone("Europe/Warsaw"); // the walks cross the clock change of 29 March
    const QString today = labPlanDay(60);
    struct Case {
        const char* name;
        LabExperiment test;
        LabDaySet changeDays;
        LabEngine::Exclusions excluded;
        QString today;
        QString shape;
    };
    // The checks after the loop use rows 3 and 7 by position, so a new row belongs at the end. In
    // row 3, days 0 and 2 count without the change and day 1 does not, as it was logged. Days 4
    // and 6 then count with it, while 3 and 5 fail for want of a log: seven days for a plan of
    // four. In the row without a first part, day 0 is logged but still a gap, since gap days are
    // not judged by the log.
    const Case cases[] = {
        {"a kept log",
         plannedTest(LabExperiment::Mode::fresh, "2026-03-01", 3, 0, 3),
         daysFrom(3, 5),
         {},
         today,
         QStringLiteral("-c-c-c+c+c+c")},
        {"with a gap",
         plannedTest(LabExperiment::Mode::fresh, "2026-03-01", 2, 2, 2),
         daysFrom(4, 5),
         {},
         today,
         QStringLiteral("-c-c_g_g+c+c")},
        {"no without days",
         plannedTest(LabExperiment::Mode::fresh, "2026-03-01", 0, 1, 2),
         daysFrom(0, 10),
         {},
         today,
         QStringLiteral("_g+c+c")},
        {"broken rules stretch the plan",
         plannedTest(LabExperiment::Mode::fresh, "2026-03-01", 2, 0, 2),
         LabDaySet{labPlanDay(1), labPlanDay(4), labPlanDay(6)},
         {},
         today,
         QStringLiteral("-c-n-c+n+c+n+c")},
        // 2 × 4 + 14 = 22 steps at most when the change is never logged.
        {"the bound ends it",
         plannedTest(LabExperiment::Mode::fresh, "2026-03-01", 2, 0, 2),
         {},
         {},
         today,
         QStringLiteral("-c-c") + QStringLiteral("+n").repeated(20)},
        {"starts after today",
         plannedTest(LabExperiment::Mode::fresh, "2026-03-10", 2, 1, 2),
         {},
         {},
         labPlanDay(0),
         QStringLiteral("-t-t_g+t+t")},
        // Today is judged by the log; an excluded future day is still to come.
        {"today and the future",
         plannedTest(LabExperiment::Mode::fresh, "2026-03-01", 2, 0, 2),
         {labPlanDay(2)},
         {{labPlanDay(3), QStringLiteral("Travel")}},
         labPlanDay(2),
         QStringLiteral("-c-c+c+t")},
        {"excluded beats logged",
         plannedTest(LabExperiment::Mode::fresh, "2026-03-01", 1, 0, 1),
         {labPlanDay(0), labPlanDay(2)},
         {{labPlanDay(0), QStringLiteral("Illness")}},
         today,
         QStringLiteral("-n-c+c")},
        {"nothing planned",
         plannedTest(LabExperiment::Mode::fresh, "2026-03-01", -10, 0, 0),
         {},
         {},
         today,
         QString()},
        {"a start that is no day",
         plannedTest(LabExperiment::Mode::fresh, "2026-3-x", 3, 0, 3),
         {},
         {},
         today,
         QStringLiteral("-t")},
    };
    for (const Case& c : cases) {
        const auto plan = LabEngine::freshPlan(c.test, c.changeDays, c.excluded, c.today);
        EXPECT_EQ(shape(plan), c.shape) << c.name;
        // Starts at 1 so that the empty plan is passed over. The dates must follow one another
        // without holes or repeats, across the gap and the parts alike.
        for (size_t i = 1; i < plan.size(); ++i)
            EXPECT_EQ(plan[i].date, LabEngine::shift(plan[i - 1].date, 1)) << c.name;
    }
    const auto plan = LabEngine::freshPlan(cases[3].test, cases[3].changeDays, {}, today);
    // The reason depends on the side: the same change is at fault for being there on day 1 and for
    // being absent on day 3.
    EXPECT_EQ(plan[1].state.reason, QStringLiteral("Magnesium was logged on a without day"));
    EXPECT_EQ(plan[3].state.reason, QStringLiteral("Magnesium was not logged"));
    const auto excluded = LabEngine::freshPlan(cases[7].test, cases[7].changeDays, cases[7].excluded, today);
    // Day 0 is both logged and excluded. The exclusion's reason is the one kept, not the one about
    // a logged without day.
    EXPECT_EQ(excluded[0].state, LabDayState::notCounted(QStringLiteral("Illness")));
    EXPECT_EQ(LabEngine::freshPlan(plannedTest(LabExperiment::Mode::fresh, "2026-03-01", 14, 0, 14),
                                   daysFrom(14, 27), {}, today)
                  .size(),
              28u);
}

// Walks back from the day before the start for the without side and forward from the start for the
// with side. No gap appears, although the test asks for five days of it.
TEST(LabPlan, LookBackLayouts) {
    // The longest walk below runs from 10 March 2026 back to 10 March 2025, across both clock
    // changes of that year. Stepping by 24 hours instead of by date could skip or repeat a day
    // there.
    test::ZoneGuard zone("Europe/Warsaw");
    const LabExperiment t = plannedTest(LabExperiment::Mode::lookBack, "2026-03-10", 3, 5, 3);
    // The start is offset 9. Going back, 8 counts, 7 was logged, 6 is excluded, and 5 and 4
    // complete the three. Going forward, 9 and 10 count, 11 is excluded and 12 completes the
    // three. The plan thus runs from 4 to 12 in date order.
    const LabDaySet logged{labPlanDay(7), labPlanDay(9), labPlanDay(10), labPlanDay(12)};
    const LabEngine::Exclusions excluded{{labPlanDay(6), QStringLiteral("Alcohol")},
                                         {labPlanDay(11), QStringLiteral("Travel")}};

    auto plan = LabEngine::lookBackPlan(t, logged, excluded, labPlanDay(30), std::nullopt);
    EXPECT_EQ(shape(plan), QStringLiteral("-c-c-n-n-c+c+c+n+c"));
    EXPECT_EQ(plan.front().date, labPlanDay(4));
    EXPECT_EQ(plan[2].state.reason, QStringLiteral("Alcohol"));
    EXPECT_EQ(plan[3].state.reason, QStringLiteral("Magnesium was logged"));
    EXPECT_EQ(plan[7].state.reason, QStringLiteral("Travel"));
    // Today is offset 11, so the with side ends there with one counted day out of three. The plan
    // is returned short rather than filled up with days to come.
    EXPECT_EQ(shape(LabEngine::lookBackPlan(t, {labPlanDay(9)}, {}, labPlanDay(11), std::nullopt)),
              QStringLiteral("-c-c-c+c+n+n"));
    EXPECT_EQ(LabEngine::lookBackPlan(t, {labPlanDay(9)}, {}, labPlanDay(11), std::nullopt)[4].state.reason,
              QStringLiteral("Magnesium was not logged"));

    // The without side stops at the oldest day with data, the with side at today.
    EXPECT_EQ(shape(LabEngine::lookBackPlan(t, logged, excluded, labPlanDay(10), labPlanDay(7))),
              QStringLiteral("-n-c+c+c"));
    // Nothing found for 365 days back ends the walk there.
    LabDaySet always;
    // Reaches further back than the limit at offset -356. If the logged days ended inside the
    // limit, the walk would find countable days and could stop for that reason instead.
    for (int i = -400; i < 10; ++i)
        always.insert(labPlanDay(i));
    plan = LabEngine::lookBackPlan(t, always, {}, labPlanDay(9), std::nullopt);
    EXPECT_EQ(plan.size(), 366u); // 365 days back, then the start
    EXPECT_EQ(plan.front().date, labPlanDay(-356));
    // A start that is no day ends both walks at once.
    EXPECT_TRUE(LabEngine::lookBackPlan(plannedTest(LabExperiment::Mode::lookBack, "x", 3, 0, 3), {}, {},
                                        labPlanDay(9), std::nullopt)
                    .empty());
}

// Several reasons fall on the same day here, and the map must keep one in a fixed order: a travel
// or alcohol tag comes before a left-out change, and a left-out change before a left-out date. The
// tags exclude days without being listed in the test.
TEST(LabPlan, ExclusionsKeepTheFirstReason) {
    LabLog log;
    log.tags[QStringLiteral("travel")] = {labPlanDay(1), labPlanDay(2)};
    log.tags[QStringLiteral("alcohol")] = {labPlanDay(3)};
    // Day 2 is also a travel day and day 6 also a left-out date, so sauna loses on the first and
    // wins on the second.
    log.sessions[QStringLiteral("sauna")] = {labPlanDay(2), labPlanDay(4), labPlanDay(6)};
    std::vector<AdvisorDay> rows(3);
    for (int i = 0; i < 3; ++i) {
        rows[size_t(i)].date = labPlanDay(1 + i * 2); // days 1, 3, 5
        // Day 3 gets a row without steps. It is an alcohol day too, and that tag is the reason
        // that stays.
        if (i != 1) rows[size_t(i)].steps = 12000;
    }
    // Holds pointers into `rows`, so `rows` must not grow or shrink from here on. It also means
    // that a later edit of a row is seen through this map.
    LabDayRows known;
    for (const AdvisorDay& r : rows)
        known.emplace(r.date, &r);

    LabExperiment t = plannedTest(LabExperiment::Mode::fresh, "2026-03-01", 3, 0, 3);
    t.change = LabChange::measure(LabMetric::steps, true, 10000);
    // The test's own change is put in its exclude list on purpose. Day 5 has 12000 steps and still
    // is not in the expected map, so the own change is ignored there; otherwise the days with the
    // change would all be left out.
    t.exclude = {{LabChange::Kind::session, QStringLiteral("sauna"), QStringLiteral("Sauna")}, t.change};
    t.excludeDates = {labPlanDay(6), labPlanDay(7)};
    const LabEngine::Exclusions map = LabEngine::exclusions(t, log, log.evidence(t.change, known), known);
    const LabEngine::Exclusions expected{
        {labPlanDay(1), QStringLiteral("Travel")},          {labPlanDay(2), QStringLiteral("Travel")},
        {labPlanDay(3), QStringLiteral("Alcohol")}, // also a day without a steps number
        {labPlanDay(4), QStringLiteral("Left out: Sauna")}, {labPlanDay(6), QStringLiteral("Left out: Sauna")},
        {labPlanDay(7), QStringLiteral("Left out")},
    };
    EXPECT_EQ(map, expected);

    // Clears the steps of day 1, and the empty log takes away its travel tag, so the missing
    // number is the reason left to report. The evidence is built again because it depends on the
    // rows.
    rows[0].steps.reset();
    EXPECT_EQ(LabEngine::exclusions(t, LabLog{}, LabLog{}.evidence(t.change, known), known).at(labPlanDay(1)),
              QStringLiteral("no steps of 10\u202F000 or more number"));
}
