/*
 * Checks what ReportCompute::strength makes of hand-built strength, food and weight days: the
 * period and its four-week comparison, fact texts, change candidates, coverage and the weekly
 * series. The tests fill a ReportSources by day key counted back from kToday, run the compute step
 * with a routine, and look facts up by id in the returned ReportInput. One test carries the series
 * on through ReportHydrator, so the chart titles are held to the same dates as the facts. Limits
 * and exact wording are pinned together, so a change to either shows up here.
 */
#include "core/report/ReportComputeFixture.h"
#include "report/compute/ReportComputeBody.h"
#include "report/records/ReportFormat.h"
#include "report/records/ReportHydrator.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vitrel;
using namespace vitrel::test;

namespace {

const auto kStrength = ReportRoutine::Template::strengthWeek;
// Asks for both groups of facts. The protein test passes its own list instead, which is how it can
// expect an exact set of protein facts with no strength facts among them.
const QStringList kReportComputeStrengthBoth{QStringLiteral("sessions"), QStringLiteral("protein")};

// `current` strength days at the end of the period, `usual` strength days at
// the end of the 28 days before a period of n days.
ReportSources sessions(qint64 n, int current, int usual) {
    // The two runs must not overlap: with current above n the first run reaches into the
    // comparison days and both counts change. For n = 7, current = 1 and usual = 8 the keys are
    // ago(0) and ago(7) to ago(14).
    ReportSources s;
    for (int i = 0; i < current; ++i) s.strength[ago(i)] = 1;
    for (int i = 0; i < usual; ++i) s.strength[ago(n + i)] = 1;
    return s;
}

} // namespace

TEST(ReportComputeStrength, PeriodLabelAndDays) {
    struct Row {
        qint64 periodDays;
        int strengthDays;
        QString from;
        QString label;
        QString shown;
        qint64 precision;
    };
    // A 5-day period still starts at ago(6), so less than a week is read as a full week. Over 14
    // days the count becomes a weekly rate: 3 strength days in 2 weeks give 1.5, hence the other
    // label and one decimal.
    const Row rows[] = {
        {5, 3, ago(6), QStringLiteral("Strength days, this week"), QStringLiteral("3 days"), 0},
        {7, 1, ago(6), QStringLiteral("Strength days, this week"), QStringLiteral("1 day"), 0},
        {7, 0, ago(6), QStringLiteral("Strength days, this week"), QStringLiteral("0 days"), 0},
        {14, 3, ago(13), QStringLiteral("Strength days a week, this period"), QStringLiteral("1.5 days"), 1},
    };
    for (const Row& row : rows) {
        const auto in = ReportCompute::strength(routineOf(kStrength, kReportComputeStrengthBoth, row.periodDays),
                                                sessions(row.periodDays, row.strengthDays, 0), kToday);
        SCOPED_TRACE(row.periodDays);
        EXPECT_EQ(in.from, row.from);
        EXPECT_EQ(in.to, kToday);
        // The comparison is 28 days long and ends the day before the period, whatever the period's
        // length. For a start of ago(13) it runs from ago(41) to ago(14).
        EXPECT_EQ(in.compareFrom, Days::shift(row.from, -28));
        EXPECT_EQ(in.compareTo, Days::shift(row.from, -1));
        const ReportFact* days = factOf(in, QStringLiteral("fact_strength_days"));
        ASSERT_NE(days, nullptr);
        EXPECT_EQ(days->label, row.label);
        EXPECT_EQ(days->display, row.shown);
        EXPECT_EQ(days->precision, row.precision);
    }
}

TEST(ReportComputeStrength, GuideAndChangeCandidates) {
    struct Row {
        int current; // strength days in a 7-day period
        int usual;   // strength days in the 28 days before
        QStringList keys;
        QString change;
    };
    // The change is the period's count less the usual per week, the 28-day count over 4. Row one:
    // 1 − 8/4 = −1, enough for the down candidate. Row two: 2 − 6/4 = +0.5, too little for up.
    // Reaching the guide is noted where the usual was under 2 (1.5 in rows two and three); in the
    // last row it is already 2, so no candidate is made.
    const Row rows[] = {
        {1, 8, {QStringLiteral("strength.days.below_guide"), QStringLiteral("strength.days.down")},
         QStringLiteral("\u22121 days")},
        {2, 6, {QStringLiteral("strength.days.on_guide")}, QStringLiteral("+0.5 days")},
        {3, 6, {QStringLiteral("strength.days.on_guide"), QStringLiteral("strength.days.up")},
         QStringLiteral("+1.5 days")},
        {2, 8, {}, QStringLiteral("\u00b10 days")},
    };
    for (const Row& row : rows) {
        auto sources = sessions(7, row.current, row.usual);
        // Marks the whole period as covered, so missing days play no part in these rows.
        for (int i = 0; i < 7; ++i) sources.rowDates.insert(ago(i));
        const auto in = ReportCompute::strength(routineOf(kStrength, kReportComputeStrengthBoth, 7), sources, kToday);
        // Packs both counts into one number for the failure message: 1 and 8 print as 108.
        SCOPED_TRACE(row.current * 100 + row.usual);
        EXPECT_EQ(candidateKeys(in), row.keys);
        EXPECT_EQ(display(in, QStringLiteral("fact_strength_change")), row.change);
        EXPECT_EQ(factOf(in, QStringLiteral("fact_strength_change"))->precision, 0);
        // A change against the usual has a threshold of a whole day, the guide candidates half a
        // day, and their confidence differs too, so the check branches on the key.
        for (const auto& c : in.candidates) {
            EXPECT_EQ(c.area, "Strength days");
            EXPECT_EQ(c.lastedDays, 1);
            if (c.key == u"strength.days.up" || c.key == u"strength.days.down") {
                EXPECT_EQ(c.threshold, 1);
                EXPECT_DOUBLE_EQ(c.confidence, 0.9);
                EXPECT_EQ(c.rule, QStringLiteral("Counted when strength days a week differ from your four-week "
                                                 "usual by 1 day or more."));
            } else {
                EXPECT_EQ(c.threshold, 0.5);
                EXPECT_DOUBLE_EQ(c.confidence, 1.0);
            }
        }
    }
    const auto low = ReportCompute::strength(routineOf(kStrength, kReportComputeStrengthBoth, 7), sessions(7, 1, 8), kToday);
    EXPECT_DOUBLE_EQ(low.candidates.at(0).size, 1.0);
}

TEST(ReportComputeStrength, SessionsMinutesSeriesAndCoverage) {
    ReportSources s;
    s.strength[ago(0)] = 2; // two sessions, one strength day
    s.strength[ago(1)] = 0; // covered, not a strength day
    s.strength[ago(20)] = 1;
    s.strengthMinutes[ago(0)] = 45.5;
    s.rowDates = {ago(3)};
    const auto in = ReportCompute::strength(routineOf(kStrength, kReportComputeStrengthBoth, 7), s, kToday);
    EXPECT_EQ(display(in, QStringLiteral("fact_strength_days")), "1 day");
    EXPECT_EQ(display(in, QStringLiteral("fact_strength_sessions")), "2 sessions");
    EXPECT_EQ(display(in, QStringLiteral("fact_strength_minutes")), "46 min");
    EXPECT_EQ(display(in, QStringLiteral("fact_strength_guide")), "2 days a week");
    EXPECT_EQ(factOf(in, QStringLiteral("fact_strength_guide"))->label,
              "General guide (WHO 2020: muscle-strengthening activity on 2 or more days a week)");
    // Covered are ago(0) with its sessions, ago(1) by its entry of 0 and ago(3) by its row date
    // alone. The missing days are listed oldest first.
    EXPECT_EQ(in.coverage.have, 3);
    EXPECT_EQ(in.coverage.need, 4);
    EXPECT_EQ(in.coverage.missing, (QStringList{ago(6), ago(5), ago(4), ago(2)}));
    ASSERT_EQ(in.registry.series.size(), 1u);
    // Points carry the first day of their week: ago(34), 27, 20, 13 and 6. The session on ago(20)
    // thus sits on the first day of the third week, where a shift by one day would move it to the
    // second.
    const auto& weeks = in.registry.series[0];
    // The four weeks of the usual, then the week of the period.
    ASSERT_EQ(weeks.points.size(), 5u);
    EXPECT_EQ(weeks.points.front().date, ago(34));
    EXPECT_EQ(weeks.points.back().date, ago(6));
    EXPECT_EQ(weeks.points.back().value, 1.0);
    EXPECT_EQ(weeks.points[2].value, 1.0); // the week of ago(20)
    EXPECT_EQ(weeks.currentFrom, ago(6));
    EXPECT_EQ(weeks.previousTo, ago(7));
    EXPECT_EQ(weeks.bandLow, 2.0);
    EXPECT_EQ(in.registry.pairs.size(), 1u);
}

// A then-vs-now part of the weeks names the days the receipt names: its
// "before" side the usual four weeks the facts compare with, its "now" side
// the period, each to the last day of its last week.
TEST(ReportComputeStrength, TheWeeksChartNamesTheDaysOfTheReceipt) {
    for (const qint64 n : {qint64(7), qint64(14)}) {
        SCOPED_TRACE(n);
        const ReportInput in = ReportCompute::strength(routineOf(kStrength, kReportComputeStrengthBoth, n),
                                                       sessions(n, 2, 3), kToday);
        ASSERT_TRUE(in.compareFrom && in.compareTo);
        ASSERT_EQ(in.registry.series.size(), 1u);
        // (28 + 7) / 7 = 5 weeks and (28 + 14) / 7 = 6; the first four go to the "Before" panel in
        // both cases.
        EXPECT_EQ(in.registry.series[0].points.size(), size_t((28 + n) / 7));
        const QList<HydratedBlock> parts =
            ReportHydrator::hydrate({ReportBlock::ThenVsNow{QStringLiteral("Strength days"),
                                                            {QStringLiteral("series_strength_weeks")}}},
                                    in.registry);
        ASSERT_EQ(parts.size(), 1);
        const auto* part = parts.front().as<HydratedBlock::ThenVsNow>();
        ASSERT_TRUE(part);
        ASSERT_EQ(part->panels.size(), 2);
        EXPECT_EQ(part->panels[0].title,
                  QStringLiteral("Before \u00B7 ") + ReportFormat::period(*in.compareFrom, *in.compareTo));
        EXPECT_EQ(part->panels[1].title,
                  QStringLiteral("Now \u00B7 ") + ReportFormat::period(in.from, in.to));
        EXPECT_EQ(part->panels[0].points.size(), 4u);
    }
}

TEST(ReportComputeStrength, ProteinOnStrengthDays) {
    ReportSources s;
    // The three other days lie outside the 7-day period. That they count shows protein is compared
    // over a longer window, the 28 days named in the note further down.
    for (int i = 0; i < 3; ++i) {
        s.strength[ago(i)] = 1;
        s.food[ago(i)] = FoodDay{2000, 128, std::nullopt};
        s.food[ago(10 + i)] = FoodDay{2000, 96, std::nullopt};
    }
    s.food[ago(20)] = FoodDay{999, 300, std::nullopt}; // not fully logged
    // The newer weight has to win: 128 / 80 = 1.6 g/kg, while 75 would show 1.7.
    s.weight[ago(30)] = 75;
    s.weight[ago(5)] = 80;
    const QStringList protein{QStringLiteral("protein")};
    auto in = ReportCompute::strength(routineOf(kStrength, protein, 7), s, kToday);
    EXPECT_EQ(factIds(in), (QStringList{"fact_protein_train", "fact_protein_other", "fact_protein_train_gap",
                                        "fact_protein_train_per_kg", "fact_protein_build_guide"}));
    EXPECT_EQ(display(in, QStringLiteral("fact_protein_train_gap")), "+32 g");
    EXPECT_EQ(display(in, QStringLiteral("fact_protein_train_per_kg")), "1.6 g/kg");
    EXPECT_EQ(display(in, QStringLiteral("fact_protein_build_guide")), "1.6\u20132.2 g/kg");
    EXPECT_FALSE(factOf(in, QStringLiteral("fact_protein_build_guide"))->value.has_value());
    // Three samples, not four: the 300 g of the 999 kcal day would have raised the mean of the
    // other days from 96 to 147.
    EXPECT_EQ(factOf(in, QStringLiteral("fact_protein_other"))->samples, 3);
    EXPECT_TRUE(in.candidates.empty());

    // The only weight 61 days old: the comparison stands without the per-kg facts.
    s.weight = {{ago(61), 80}};
    in = ReportCompute::strength(routineOf(kStrength, protein, 7), s, kToday);
    EXPECT_EQ(factIds(in), (QStringList{"fact_protein_train", "fact_protein_other", "fact_protein_train_gap"}));

    // An energy goal of 2600 kcal lifts the line to 1300; 1200 kcal no longer counts.
    s.food[ago(12)] = FoodDay{1200, 96, std::nullopt};
    // The days at 2000 kcal stay over the new line, so just ago(12) drops out. With two days left
    // on one side the whole group of facts goes, not the gap alone, and a note gives both counts.
    s.kcalGoal = 2600;
    in = ReportCompute::strength(routineOf(kStrength, protein, 7), s, kToday);
    EXPECT_TRUE(factIds(in).isEmpty());
    EXPECT_EQ(in.notes->last(), "Protein on strength days: 3 strength days and 2 other days fully logged in 28 "
                                "days, fewer than 3 each.");
}

TEST(ReportComputeStrength, NoDataAndHugeValues) {
    const auto empty = ReportCompute::strength(routineOf(kStrength, {}, 7), ReportSources{}, kToday);
    EXPECT_TRUE(empty.registry.facts.empty());
    EXPECT_TRUE(empty.registry.series.empty());
    EXPECT_TRUE(empty.candidates.empty());
    EXPECT_EQ(*empty.notes,
              QStringList{
                  "Sets are not sent to this computer yet, so muscle groups and progression are left out."});
    EXPECT_EQ(empty.coverage.have, 0);
    EXPECT_EQ(empty.coverage.missing.size(), 7);

    // Numbers too large to print show as a dash while their facts stay in the registry. The tiny
    // weight makes grams per kilogram overflow, and that fact has to stay as well.
    ReportSources s;
    s.strength[ago(0)] = 1;
    s.strengthMinutes[ago(0)] = 1e300;
    for (int i = 0; i < 3; ++i) {
        s.strength[ago(i)] = 1;
        s.food[ago(i)] = FoodDay{1e300, 1e300, std::nullopt};
        s.food[ago(10 + i)] = FoodDay{2000, 90, std::nullopt};
    }
    s.weight[ago(1)] = std::numeric_limits<double>::denorm_min();
    const auto in = ReportCompute::strength(routineOf(kStrength, kReportComputeStrengthBoth, 7), s, kToday);
    EXPECT_EQ(display(in, QStringLiteral("fact_strength_minutes")), "\u2013 min");
    EXPECT_EQ(display(in, QStringLiteral("fact_protein_train")), "\u2013 g");
    EXPECT_NE(factOf(in, QStringLiteral("fact_protein_train_per_kg")), nullptr);
}
