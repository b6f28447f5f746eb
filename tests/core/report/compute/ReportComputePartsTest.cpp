/*
 * Checks three builders that turn a current fact into parts of a report. One derives the fact for
 * the week before and the fact for the change, one appends both to the lists a report keeps, and
 * one closes a report input with its coverage, dates, source, notes and actions. The first test
 * carries one comparison from building to appending, and the second starts from an input that
 * holds a single fact. Whole facts are compared with equality, so a field that is lost, or copied
 * when it should stay unset, fails the test.
 */
#include "report/compute/ReportComputeParts.h"
#include "core/report/ReportComputeFixture.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace vitrel;
using namespace vitrel::ReportCompute;

namespace {

// Fills the optional fields too, such as samples, series and date, so that a builder which wrongly
// drops or keeps one produces an unequal fact.
ReportFact currentFact() {
    return {.id = QStringLiteral("fact_x_current"),
            .label = QStringLiteral("X, this week"),
            .display = QStringLiteral("7.5 h"),
            .value = 7.5,
            .unit = QStringLiteral("h"),
            .precision = 2,
            .source = QStringLiteral("Watch"),
            .from = QStringLiteral("2025-03-04"),
            .to = QStringLiteral("2025-03-10"),
            .samples = 7,
            .calc = QStringLiteral("mean v1"),
            .category = QStringLiteral("sleep"),
            .series = QStringLiteral("series_x"),
            .date = QStringLiteral("2025-03-04")};
}

// Holds the first day of the earlier week, its last day, and the last day of the current week. The
// earlier fact spans the first two dates and the change spans the first and third, 25 February to
// 10 March.
const parts::Window kWindow{QStringLiteral("2025-02-25"), QStringLiteral("2025-03-03"),
                            QStringLiteral("2025-03-10")};

TEST(ReportComputeParts, WeekComparisonTakesTheCurrentFactsFieldsAndThePeriodsWindow) {
    // Each initializer names just what differs from the current fact. Source, dates and category
    // are left out on purpose, because the builder has to supply them from the current fact and
    // the window.
    const auto c = parts::weekComparison(currentFact(), kWindow,
                                         {.id = QStringLiteral("fact_x_previous"),
                                          .label = QStringLiteral("X, the week before"),
                                          .display = QStringLiteral("7 h"),
                                          .value = 7.0,
                                          .samples = 6,
                                          .date = QStringLiteral("2025-02-25")},
                                         {.id = QStringLiteral("fact_x_delta"),
                                          .label = QStringLiteral("Change in X"),
                                          .display = QStringLiteral("+30 min"),
                                          .value = 30.0,
                                          .unit = QStringLiteral("min"),
                                          .precision = 0},
                                         QStringLiteral("this week minus the week before v1"));

    // Starting from a copy states the rule: unit, precision, source, calc, category and series
    // must come through from the current fact unchanged.
    ReportFact previous = currentFact();
    previous.id = QStringLiteral("fact_x_previous");
    previous.label = QStringLiteral("X, the week before");
    previous.display = QStringLiteral("7 h");
    previous.value = 7.0;
    previous.from = QStringLiteral("2025-02-25");
    previous.to = QStringLiteral("2025-03-03");
    previous.samples = 6;
    previous.date = QStringLiteral("2025-02-25");
    EXPECT_EQ(c.previous, previous);

    // Samples, series and date stay unset here although the current fact has all three, so they
    // must not be carried over to a change.
    const ReportFact change{.id = QStringLiteral("fact_x_delta"),
                            .label = QStringLiteral("Change in X"),
                            .display = QStringLiteral("+30 min"),
                            .value = 30.0,
                            .unit = QStringLiteral("min"),
                            .source = QStringLiteral("Watch"),
                            .from = QStringLiteral("2025-02-25"),
                            .to = QStringLiteral("2025-03-10"),
                            .calc = QStringLiteral("this week minus the week before v1"),
                            .category = QStringLiteral("sleep")};
    EXPECT_EQ(c.change, change);
    // The order is previous, current, change. The middle id comes from the current fact, the other
    // two from the initializers.
    EXPECT_EQ(c.pair, (ReportPair{QStringLiteral("fact_x_previous"), QStringLiteral("fact_x_current"),
                                  QStringLiteral("fact_x_delta")}));

    // Without a day it marks, the earlier fact is on no series; the change keeps current's unit and
    // precision.
    const auto plain = parts::weekComparison(currentFact(), kWindow, {.id = QStringLiteral("p")},
                                             {.id = QStringLiteral("d")}, QStringLiteral("v1"));
    EXPECT_EQ(plain.previous.series, std::nullopt);
    EXPECT_EQ(plain.previous.date, std::nullopt);
    // A sample count that was not given stays unset; falling back to the current fact's 7 would
    // claim data for the wrong week.
    EXPECT_EQ(plain.previous.samples, std::nullopt);
    EXPECT_EQ(plain.change.unit, QStringLiteral("h"));
    EXPECT_EQ(plain.change.precision, 2);

    std::vector<ReportFact> facts;
    std::vector<ReportPair> pairs;
    parts::add(facts, pairs, c);
    // The current fact is not appended although the pair names its id, so a caller has to put that
    // fact into the list itself.
    ASSERT_EQ(facts.size(), 2u);
    EXPECT_EQ(facts[0].id, QStringLiteral("fact_x_previous"));
    EXPECT_EQ(facts[1].id, QStringLiteral("fact_x_delta"));
    EXPECT_EQ(pairs, std::vector<ReportPair>{c.pair});
}

TEST(ReportComputeParts, FinishSetsTheClosingFieldsAndTheRoutinesActions) {
    const ReportRoutine routine = test::routineOf(ReportRoutine::Template::sleepWeek, {}, 7, 5);
    ReportInput input;
    input.registry.facts.push_back(currentFact());
    // The need is the smaller of the routine's 5 and the period's 3 days, so 3. The 4 days that
    // have data pass through uncapped, even though they exceed the period.
    const ReportInput out = parts::finish(
        input, routine,
        {.coverage = parts::coverage(routine, 4, 3, QStringLiteral("nights"), {QStringLiteral("2025-03-09")}),
         .from = QStringLiteral("2025-03-08"),
         .to = QStringLiteral("2025-03-10"),
         .source = QStringLiteral("Watch")});
    // Closing the input must leave its facts as they were, while the actions come from the
    // routine, since the input brought none.
    EXPECT_EQ(out.registry.facts, input.registry.facts);
    EXPECT_EQ(out.registry.actions, routine.allowedActions());
    // The routine asks for 5 days, but a period of 3 can hold no more than 3.
    EXPECT_EQ(out.coverage, (ReportCoverage{4, 3, QStringLiteral("nights"), {QStringLiteral("2025-03-09")}}));
    EXPECT_EQ(out.from, QStringLiteral("2025-03-08"));
    EXPECT_EQ(out.to, QStringLiteral("2025-03-10"));
    // No comparison dates were passed, and none may be worked out from the period.
    EXPECT_EQ(out.compareFrom, std::nullopt);
    EXPECT_EQ(out.source, QStringLiteral("Watch"));
    // Notes are always present, empty when nothing was left out.
    EXPECT_EQ(out.notes, QStringList{});
}

} // namespace
