/*
 * Checks ReportCompute::fitness on VO₂max trend, weekly zone minutes, and daily walking pace and
 * resting heart rate. Each case fills date-keyed maps in ReportSources, runs a routine whose data
 * list picks the measures, and compares the resulting facts, notes, candidates and series. The
 * measures look at different spans: VO₂max reads two halves of 90 days, while the others compare
 * the period with the one before it. Many cases sit right on a limit, so a small change to a
 * fixture number can move it to the other side.
 */
#include "report/compute/ReportComputeBody.h"
#include "report/records/ReportFormat.h"
#include "support/Printers.h"
#include "core/report/ReportComputeFixture.h"

#include <gtest/gtest.h>

using namespace vitrel;
using namespace vitrel::test;

namespace {

const auto kFitness = ReportRoutine::Template::fitness;

// The default of 28 days is also the shortest period the computation uses, so the ages in these
// tests can be read as ago(0) to ago(27) now and ago(28) to ago(55) before.
ReportRoutine fitnessRoutine(QStringList data, qint64 periodDays = 28) {
    return routineOf(kFitness, std::move(data), periodDays, 14);
}

// Three readings at each given age, `later` near today and `earlier` 60-62 days back.
ReportSources vo2(double earlier, double later) {
    ReportSources s;
    for (int i = 0; i < 3; ++i) {
        s.vo2[ago(i)] = later;
        s.vo2[ago(60 + i)] = earlier;
    }
    return s;
}

} // namespace

TEST(ReportComputeFitness, PeriodFloorOf28Days) {
    // Here n is the period really used. A 7-day routine is widened to 28: it starts at ago(27),
    // and the comparison runs from ago(55) to ago(28). At 30 days the routine's own length stands.
    const struct {
        qint64 periodDays;
        qint64 n;
    } rows[] = {{7, 28}, {14, 28}, {28, 28}, {30, 30}};
    for (const auto& row : rows) {
        const auto in = ReportCompute::fitness(fitnessRoutine({}, row.periodDays), ReportSources{}, kToday);
        EXPECT_EQ(in.from, ago(row.n - 1));
        EXPECT_EQ(in.compareTo, ago(row.n));
        EXPECT_EQ(in.compareFrom, ago(2 * row.n - 1));
        EXPECT_EQ(factIds(in), QStringList{"fact_days_with_data"});
        EXPECT_EQ(display(in, QStringLiteral("fact_days_with_data")), QStringLiteral("0 of ") + QString::number(row.n));
        EXPECT_TRUE(in.notes->isEmpty());
        EXPECT_EQ(in.coverage.missing.size(), row.n);
    }
}

TEST(ReportComputeFitness, Vo2Halves) {
    struct Row {
        ReportSources sources;
        QStringList keys;
        QString note;
        double confidence;
    };
    ReportSources edges;
    // Two readings land in each half: 0 and 44 days back in the later, 45 and 89 in the earlier.
    // If the one at 90 were read, the earlier half would have three and the note would no longer
    // say "2 and 2".
    edges.vo2 = {{ago(44), 40}, {ago(45), 40}, {ago(89), 40}, {ago(90), 40}, {ago(0), 40}};
    ReportSources fiveEach = vo2(42, 43.75);
    // Adds readings 3 and 4 days back, and 63 and 64 days back, making five in each half. The
    // values are unchanged, so only the confidence moves, from 0.6 to 1.0.
    for (int i = 3; i < 5; ++i) {
        fiveEach.vo2[ago(i)] = 43.75;
        fiveEach.vo2[ago(60 + i)] = 42;
    }
    // The limit is inclusive: 43.75 - 42 is exactly 1.75 in binary floating point and counts,
    // while 43.74 falls just short and gives no candidate. An empty note means that no notes at
    // all are expected, since the list is joined before comparing.
    const Row rows[] = {
        {vo2(42, 43.75), {"fitness.vo2.up"}, {}, 0.6},
        {vo2(43.75, 42), {"fitness.vo2.down"}, {}, 0.6},
        {vo2(42, 43.74), {}, {}, 0},
        {fiveEach, {"fitness.vo2.up"}, {}, 1.0},
        // 44 days back is later, 45 earlier; 89 is read, 90 is not.
        {edges, {}, "VO\u2082max: 2 and 2 readings in the two halves of 90 days, fewer than 3 each, so no trend.", 0},
        {ReportSources{}, {}, "VO\u2082max: 0 and 0 readings in the two halves of 90 days, fewer than 3 each, so no trend.", 0},
    };
    for (const Row& row : rows) {
        const auto in = ReportCompute::fitness(fitnessRoutine({QStringLiteral("vo2")}), row.sources, kToday);
        SCOPED_TRACE(row.note.toStdString() + row.keys.join(',').toStdString());
        EXPECT_EQ(candidateKeys(in), row.keys);
        EXPECT_EQ(in.notes->join(QString()), row.note);
        if (!row.keys.isEmpty()) {
            const auto& c = in.candidates[0];
            EXPECT_DOUBLE_EQ(c.confidence, row.confidence);
            EXPECT_EQ(c.threshold, 1.75);
            EXPECT_EQ(c.rule, "VO\u2082max counts when the later half of 90 days differs from the earlier half by "
                              "1.75 mL/kg/min or more, with 3 readings or more in each half (Apple Watch noise).");
        }
        EXPECT_EQ(in.coverage.have, 0); // readings count toward no coverage
    }
    // The readings 60 to 62 days back are older than the comparison period, which ends at ago(55),
    // yet all six count. The routine's period does not limit VO₂max.
    const auto in = ReportCompute::fitness(fitnessRoutine({QStringLiteral("vo2")}), vo2(42, 43.75), kToday);
    EXPECT_EQ(factIds(in), (QStringList{"fact_vo2_readings", "fact_vo2_current", "fact_vo2_previous",
                                        "fact_vo2_delta", "fact_vo2_floor", "fact_days_with_data"}));
    // The change is rounded to one decimal, 1.75 to +1.8, while the floor keeps two so that it
    // reads as the exact limit.
    EXPECT_EQ(display(in, QStringLiteral("fact_vo2_delta")), "+1.8");
    EXPECT_EQ(display(in, QStringLiteral("fact_vo2_floor")), "1.75");
    EXPECT_EQ(display(in, QStringLiteral("fact_vo2_readings")), "6 readings");
    EXPECT_EQ(factOf(in, QStringLiteral("fact_vo2_previous"))->to, ago(45));
    EXPECT_EQ(in.registry.series.at(0).points.size(), 6u);
}

TEST(ReportComputeFitness, ZoneMinutes) {
    const QStringList minutes{QStringLiteral("minutes")};
    // Places the workouts three days apart from the offset on, each with the same five zone
    // totals. Four from offset 0 fall on days 0, 3, 6 and 9, all inside the period.
    auto workouts = [](qint64 offset, int count, std::array<double, 5> z) {
        ReportSources s;
        for (int i = 0; i < count; ++i) s.zones[ago(offset + i * 3)] = z;
        return s;
    };
    // Four workouts of 30 zone 2 minutes in 28 days: 30 min a week.
    auto in = ReportCompute::fitness(fitnessRoutine(minutes), workouts(0, 4, {0, 30, 0, 0, 0}), kToday);
    EXPECT_EQ(display(in, QStringLiteral("fact_zone2_week")), "30 min");
    EXPECT_EQ(display(in, QStringLiteral("fact_activity_guide")), "150 min a week");
    EXPECT_EQ(in.coverage.have, 4);
    EXPECT_EQ(factOf(in, QStringLiteral("fact_zone2_week_previous")), nullptr); // previous under the floor, silently
    EXPECT_TRUE(in.notes->isEmpty());

    in = ReportCompute::fitness(fitnessRoutine(minutes), workouts(0, 1, {59, 0, 0, 0, 0}), kToday);
    // The minimum is 60 minutes over the whole period, summed across zones: 59 leaves a note and
    // no zone facts, and 60 in the next case is enough.
    EXPECT_EQ(*in.notes, QStringList{"Zone minutes: 59 min in recorded workouts this period, too few to read the mix."});
    EXPECT_EQ(factIds(in), QStringList{"fact_days_with_data"});

    in = ReportCompute::fitness(fitnessRoutine(minutes), workouts(0, 1, {60, 0, 0, 0, 0}), kToday);
    EXPECT_EQ(factIds(in).size(), 6);

    // Moderate 100 and vigorous 30 a week: activity 160.
    in = ReportCompute::fitness(fitnessRoutine(minutes), workouts(0, 4, {0, 100, 0, 30, 0}), kToday);
    // A vigorous minute counts double: 100 + 2 × 30 = 160. The weekly figures equal the
    // per-workout ones because four workouts are spread over four weeks.
    EXPECT_EQ(display(in, QStringLiteral("fact_activity_week")), "160 min");

    struct Row {
        double cur;  // zone 2 minutes a week this period
        double prev; // and the period before
        QStringList keys;
    };
    // The floor is 20 minutes a week: 40 against 25 differs by 15 and gives no candidate, while 50
    // against 25 and the reverse differ by 25 and do.
    const Row rows[] = {{40, 25, {}}, {50, 25, {"fitness.zone2.up"}}, {25, 50, {"fitness.zone2.down"}}};
    for (const Row& row : rows) {
        ReportSources s;
        // One workout carries the whole period, so the weekly figure is multiplied by the four
        // weeks in 28 days. The entry at ago(30) falls in the period before, and its 100 minutes
        // or more clear the 60-minute minimum.
        s.zones[ago(0)] = {0, row.cur * 4, 0, 0, 0};
        s.zones[ago(30)] = {0, row.prev * 4, 0, 0, 0};
        in = ReportCompute::fitness(fitnessRoutine(minutes), s, kToday);
        EXPECT_EQ(candidateKeys(in), row.keys);
        EXPECT_EQ(in.registry.pairs.size(), 2u);
        if (!row.keys.isEmpty()) {
            EXPECT_EQ(in.candidates[0].threshold, 20);
            EXPECT_EQ(in.candidates[0].lastedDays, 2);
        }
    }
    // Reads the result of the last row, 25 - 50, which is still in `in` after the loop. Reordering
    // the rows would change this value.
    EXPECT_EQ(display(in, QStringLiteral("fact_zone2_week_delta")), "\u221225 min");
}

TEST(ReportComputeFitness, DailyMeasures) {
    ReportSources s;
    for (int i = 0; i < 4; ++i) s.walkingSpeed[ago(i)] = 4.86;
    auto in = ReportCompute::fitness(fitnessRoutine({QStringLiteral("walking")}), s, kToday);
    EXPECT_EQ(*in.notes, QStringList{"Walking pace: 4 days with data, too few."});
    EXPECT_TRUE(in.registry.series.empty());

    // A fifth day is what makes the measure readable; four gave only a note and no series.
    s.walkingSpeed[ago(4)] = 4.86;
    in = ReportCompute::fitness(fitnessRoutine({QStringLiteral("walking")}), s, kToday);
    EXPECT_EQ(display(in, QStringLiteral("fact_walking_current")), "4.9 km/h");
    EXPECT_EQ(*in.notes, QStringList{"Walking pace: 0 days with data the period before, too few to compare."});
    ASSERT_EQ(in.registry.series.size(), 1u);
    // The series has a point for each day of both periods, 2 × 28 = 56, although just five days
    // have data.
    EXPECT_EQ(in.registry.series[0].points.size(), 56u);
    EXPECT_EQ(in.coverage.have, 5);

    // Resting 58 against 61, no usual: a change of 3 against the floor of 2.
    ReportSources r;
    // Three days at 57.5 and three at 58.5 average 58, against a flat 61 before, so the change is
    // -3.
    for (int i = 0; i < 6; ++i) {
        r.resting[ago(i)] = i % 2 ? 58.5 : 57.5;
        r.resting[ago(28 + i)] = 61;
    }
    in = ReportCompute::fitness(fitnessRoutine({QStringLiteral("resting")}), r, kToday);
    EXPECT_EQ(display(in, QStringLiteral("fact_resting_current")), "58 bpm");
    EXPECT_EQ(display(in, QStringLiteral("fact_resting_delta")), "\u22123 bpm");
    EXPECT_EQ(factOf(in, QStringLiteral("fact_resting_delta"))->label, "Change in resting heart rate");
    EXPECT_EQ(candidateKeys(in), QStringList{"fitness.resting.down"});
    EXPECT_EQ(in.candidates[0].summary,
              "Resting heart rate averaged {{fact_resting_current}}, {{fact_resting_delta}} against the period before.");

    // A usual of 58 with a spread of about 1.5: back to usual, naming the previous fact.
    for (int w = 0; w < 8; ++w)
        for (int d = 0; d < 7; ++d) r.resting[ago(56 + w * 7 + d)] = w % 2 ? 59.5 : 56.5;
    in = ReportCompute::fitness(fitnessRoutine({QStringLiteral("resting")}), r, kToday);
    ASSERT_EQ(candidateKeys(in), QStringList{"fitness.resting.back_to_usual"});
    EXPECT_TRUE(in.candidates[0].summary.contains(QStringLiteral("{{fact_resting_previous}}")));
}

TEST(ReportComputeFitness, CandidateOrderAndHugeValues) {
    ReportSources s = vo2(40, 45);
    // 200 minutes over four weeks is 50 a week against 60 / 4 = 15 before, a rise of 35. The 60 is
    // just enough for the earlier period to be read.
    s.zones[ago(0)] = {0, 200, 0, 0, 0};
    s.zones[ago(30)] = {0, 60, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        s.resting[ago(i)] = 50;
        s.resting[ago(28 + i)] = 60;
    }
    const QStringList all{"vo2", "minutes", "walking", "resting"};
    auto in = ReportCompute::fitness(fitnessRoutine(all), s, kToday);
    // Candidates do not follow the data list: resting comes ahead of zone 2 minutes although it is
    // asked for last.
    EXPECT_EQ(candidateKeys(in), (QStringList{"fitness.vo2.up", "fitness.resting.down", "fitness.zone2.up"}));
    EXPECT_EQ(in.notes->size(), 1); // walking: no days

    ReportSources huge;
    for (int i = 0; i < 6; ++i) {
        // Six values of 1e300 still sum to a finite double, so this tests the display of a huge
        // number and not of infinity.
        huge.resting[ago(i)] = 1e300;
        huge.resting[ago(28 + i)] = 60;
    }
    huge.zones[ago(0)] = {0, 1e300, 0, 0, 0};
    in = ReportCompute::fitness(fitnessRoutine(all), huge, kToday);
    EXPECT_EQ(display(in, QStringLiteral("fact_resting_current")), "\u2013 bpm");
    EXPECT_EQ(display(in, QStringLiteral("fact_zone2_week")), "\u2013 min");
    // Subtracting 60 is lost in the precision of a double at this size, so the change can be
    // written as 1e300. The expected text is taken from the formatter itself.
    EXPECT_EQ(display(in, QStringLiteral("fact_resting_delta")), ReportFormat::signedValue(1e300, 0, "bpm"));
}
