/*
 * Checks what ReportCompute::trainingRecovery makes of session loads, recovery scores, heart-rate
 * zones and body values. The tests put days into a ReportSources, call the run helper with the
 * data names the routine asks for, and read facts, candidates, series and coverage back from the
 * ReportInput. Load and recovery results depend on those names, while the zone and body groups are
 * made even with an empty list. Several candidates are expected below their own threshold, so a
 * small candidate and a missing one are different results. The mismatch candidate joins two
 * groups, so its tests set up a load signal and a body signal at once.
 */
#include "core/report/ReportComputeFixture.h"
#include "core/report/ReportTestSupport.h"
#include "report/compute/ReportCompute.h"
#include "report/compute/ReportComputeMore.h"
#include "report/checks/ReportCopy.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vitrel;
using namespace vitrel::test;

namespace {

using D = ReportCandidate::Direction;

// run leaves minimumDays at its default of 5, the same number the coverage checks expect as the
// need.
ReportRoutine training(QStringList data = {"load", "recovery"}, qint64 periodDays = 7,
                       qint64 minimumDays = 5) {
    return routineOf(ReportRoutine::Template::trainingRecovery, std::move(data), periodDays, minimumDays);
}

// Fixes today at kToday and takes the sources by const reference, so a test can change the same
// sources and run again for a second result.
ReportInput run(const ReportSources& s, QStringList data = {"load", "recovery"}, qint64 periodDays = 7) {
    return ReportCompute::trainingRecovery(training(std::move(data), periodDays), s, kToday);
}

// The pointer leads into in.candidates, so it holds while that ReportInput lives and is not
// assigned anew; after a second run into the same variable the candidate has to be looked up
// again. Null means the key was not made. If a key occurs twice, the first one is returned.
const ReportCandidate* candidateOf(const ReportInput& in, const QString& key) {
    for (const auto& c : in.candidates)
        if (c.key == key) return &c;
    return nullptr;
}

bool hasFact(const ReportInput& in, const char* id) {
    return factOf(in, QString::fromLatin1(id)) != nullptr;
}

// Corpus days with HRV and resting heart rate, by days back from today.
struct Body {
    std::map<qint64, double> hrv;
    std::map<qint64, double> rhr;

    // Merges the two maps into one row a day. A day found in just one of them still gets a row,
    // with the other value left unset, which is why both loops write the date. The keys count back
    // from today in rising order, so the list starts with the newest day.
    std::vector<AdvisorDay> days() const {
        std::map<qint64, AdvisorDay> out;
        for (const auto& [back, v] : hrv) {
            out[back].date = ago(back);
            out[back].hrv = v;
        }
        for (const auto& [back, v] : rhr) {
            out[back].date = ago(back);
            out[back].restingHeartRate = v;
        }
        std::vector<AdvisorDay> list;
        for (const auto& [back, d] : out)
            list.push_back(d);
        return list;
    }
};

// A usual resting heart rate of 52 over the 60 days before the period, and
// HRV that is flat (inside its range) or drops this week (below it).
Body body(bool hrvLow, std::vector<std::pair<qint64, double>> periodRhr) {
    // Days 7 to 80 cover the 60 days before a 7-day period, ago(7) to ago(66), with some to spare.
    // With hrvLow the earlier HRV alternates between 55 and 65, which gives the range a width, and
    // the period's 30 lies under both. Without it HRV is 50 throughout and the range has no width.
    // In the period itself, resting heart rate exists just on the days the caller names.
    Body b;
    for (qint64 back = 7; back <= 80; ++back) {
        b.rhr[back] = 52;
        b.hrv[back] = hrvLow ? (back % 2 ? 55 : 65) : 50;
    }
    for (qint64 back = 0; back <= 6; ++back)
        b.hrv[back] = hrvLow ? 30 : 50;
    for (const auto& [back, v] : periodRhr)
        b.rhr[back] = v;
    return b;
}

// Four weeks of 100 each before the last seven days, one session a week.
void fourWeeks(ReportSources& s, double week = 100) {
    // One day falls in each week: ago(7) to 13, 14 to 20, 21 to 27 and 28 to 34. Because the steps
    // are seven days, a 7-day window ending anywhere from ago(4) to ago(31) holds exactly one of
    // them, so with no other load the rolling sum stays level at one week's value.
    for (qint64 back : {10, 17, 24, 31})
        s.load[ago(back)] = week;
}

} // namespace

TEST(ReportComputeTraining, LoadAgainstThePeriodBefore) {
    // The period sums to 100 + 212.5 + 100 = 412.5, shown as 413 while the value keeps the half.
    // The week before holds 200, so the change is 212.5, shown as +213.
    ReportSources s;
    s.load[ago(1)] = 100;
    s.load[ago(3)] = 212.5;
    s.load[ago(5)] = 100;
    s.load[ago(4)] = 0; // an entry of 0 is no session
    s.load[ago(8)] = 200;
    const auto in = run(s, {"load"});

    EXPECT_EQ(display(in, "fact_load_week"), "413");
    const ReportFact* week = factOf(in, "fact_load_week");
    EXPECT_EQ(week->value, 412.5);
    EXPECT_EQ(week->samples, 3);
    EXPECT_EQ(week->series, "series_load_rolling");
    EXPECT_EQ(week->date, kToday);
    EXPECT_EQ(week->from, ago(6));
    EXPECT_EQ(week->category, "activityEnergy");
    EXPECT_EQ(week->source, "iPhone sessions and Recovery scores");
    EXPECT_EQ(week->calc, "sum of session load v1");
    EXPECT_EQ(display(in, "fact_load_previous"), "200");
    EXPECT_FALSE(factOf(in, "fact_load_previous")->samples.has_value());
    EXPECT_EQ(factOf(in, "fact_load_previous")->from, ago(13));
    EXPECT_EQ(factOf(in, "fact_load_previous")->to, ago(7));
    EXPECT_EQ(display(in, "fact_load_delta"), "+213");
    EXPECT_EQ(factOf(in, "fact_load_delta")->from, ago(13));
    EXPECT_EQ(display(in, "fact_session_days"), "3 of 7");
    EXPECT_EQ(factOf(in, "fact_session_days")->value, 3);
    EXPECT_EQ(in.registry.pairs,
              (std::vector<ReportPair>{{"fact_load_previous", "fact_load_week", "fact_load_delta"}}));

    // One session in the 28 days before: no band, no record (no history before).
    EXPECT_FALSE(hasFact(in, "fact_load_band"));
    EXPECT_FALSE(hasFact(in, "fact_load_record_previous"));

    ASSERT_EQ(in.registry.series.size(), 1u);
    // Point i is ago(13 − i), and its sum takes that day and the six before it. The early points
    // therefore need loads from before the comparison period, back to ago(19) for the first.
    const ReportSeries& rolling = in.registry.series[0];
    EXPECT_EQ(rolling.id, "series_load_rolling");
    EXPECT_EQ(rolling.label, "Training load, rolling 7 days");
    EXPECT_EQ(rolling.aggregation, "rolling 7-day sum of session load");
    EXPECT_EQ(rolling.format, "count");
    // The two dates are neighbours, so they split the points into the period and the one before
    // without a gap.
    EXPECT_EQ(rolling.currentFrom, ago(6));
    EXPECT_EQ(rolling.previousTo, ago(7));
    EXPECT_FALSE(rolling.bandLow.has_value());
    EXPECT_FALSE(rolling.bandLabel.has_value());
    ASSERT_EQ(rolling.points.size(), 14u);
    EXPECT_EQ(rolling.points.front().date, ago(13));
    EXPECT_EQ(rolling.points.back().date, kToday);
    EXPECT_EQ(rolling.points.back().value, 412.5); // the period's own total
    EXPECT_EQ(rolling.points[6].value, 200);       // ago(7): 7..13
    EXPECT_EQ(rolling.points[0].value, 0);         // ago(13): 13..19
    EXPECT_EQ(rolling.points[8].value, 300);       // ago(5): 5..11

    EXPECT_EQ(in.from, ago(6));
    EXPECT_EQ(in.to, kToday);
    EXPECT_EQ(in.compareFrom, ago(13));
    EXPECT_EQ(in.compareTo, ago(7));
    EXPECT_EQ(in.source, "iPhone sessions and Recovery scores");
    EXPECT_FALSE(in.registry.events.has_value());
    EXPECT_FALSE(in.aliases.has_value());
    EXPECT_EQ(in.registry.actions, training({"load"}).allowedActions());
}

TEST(ReportComputeTraining, ShortPeriodsReadAsFiveDays) {
    // The 3 days asked for widen to 5, and the comparison becomes the 5 days before those. The
    // loads sit on both sides of that edge: with 3 days ago(4) would fall out of the period, and
    // with 7 days ago(5) would fall into it.
    ReportSources s;
    s.load[ago(0)] = 40;
    s.load[ago(4)] = 40;
    s.load[ago(5)] = 40; // the day before the period
    const auto in = run(s, {"load", "recovery"}, 3);
    EXPECT_EQ(display(in, "fact_session_days"), "2 of 5");
    EXPECT_EQ(display(in, "fact_load_previous"), "40");
    EXPECT_EQ(in.from, ago(4));
    EXPECT_EQ(in.compareFrom, ago(9));
    EXPECT_EQ(in.registry.series[0].label, "Training load, rolling 5 days");
    EXPECT_EQ(in.registry.series[0].points.size(), 10u);
    EXPECT_EQ(in.registry.series[1].points.size(), 10u);
    EXPECT_EQ(in.coverage.need, 5);
}

TEST(ReportComputeTraining, UsualBandAndItsCandidates) {
    struct Row {
        std::vector<qint64> before; // days back with a session of 100
        double today;               // the period's only session
        QString key;                // empty: no band candidate
        double size;
        qint64 lasted;
    };
    const std::vector<qint64> four{10, 17, 24, 31};
    // With today the only session of the period, the rolling sum is 111 or 89 today, 0 on ago(1)
    // to ago(3) and 100 on ago(4) to ago(6). At 111 only today is over the band, a run of 1. At 89
    // today and the three zero days are under it, a run of 4. The size is the distance to the
    // edge, 11 both times.
    const Row rows[] = {
        {{10, 17, 24}, 111, "", 0, 0},                  // three days with load: no band at all
        {four, 100, "", 0, 0},                          // exactly the upper edge
        {four, 111, "training.load.above_band", 11, 1}, // rolling 100 on ago(4..6)
        {four, 89, "training.load.below_band", 11, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.today);
        ReportSources s;
        for (qint64 back : row.before)
            s.load[ago(back)] = 100;
        s.load[kToday] = row.today;
        const auto in = run(s, {"load"});
        // Four earlier days with load are the least that makes a band, and three are one short.
        // The fact and the band on the series have to appear or stay away together.
        const bool band = row.before.size() == 4;
        EXPECT_EQ(hasFact(in, "fact_load_band"), band);
        EXPECT_EQ(in.registry.series[0].bandLow.has_value(), band);
        const ReportCandidate* above = candidateOf(in, "training.load.above_band");
        const ReportCandidate* below = candidateOf(in, "training.load.below_band");
        if (!band) {
            EXPECT_FALSE(above || below);
            continue;
        }
        // 25 rolling values of 100 and three of 0 (ago 32 to 34).
        const ReportFact* f = factOf(in, "fact_load_band");
        // Three zeros among 28 values are less than a quarter, so the 25th percentile is still 100
        // and the two edges meet.
        EXPECT_EQ(f->display, "100 to 100");
        EXPECT_FALSE(f->value.has_value());
        EXPECT_EQ(f->samples, 28);
        EXPECT_EQ(f->from, ago(34));
        EXPECT_EQ(f->to, ago(7));
        EXPECT_EQ(f->label, "Your usual range (middle half of the 28 days before)");
        EXPECT_EQ(f->calc, "25th\u201375th percentile of rolling load v1");
        EXPECT_EQ(in.registry.series[0].bandHigh, 100);
        EXPECT_EQ(in.registry.series[0].bandLabel, "Your usual: middle half of the 28 days before");
        if (row.key.isEmpty()) {
            EXPECT_FALSE(above || below);
            continue;
        }
        const ReportCandidate* c = candidateOf(in, row.key);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->area, "Training load");
        EXPECT_EQ(c->direction, row.key.endsWith("above_band") ? D::up : D::down);
        EXPECT_DOUBLE_EQ(c->size, row.size);
        EXPECT_EQ(c->threshold, 10); // 0.1 × 100 is under 10
        EXPECT_EQ(c->lastedDays, row.lasted);
        EXPECT_EQ(c->neededDays, 2);
        EXPECT_DOUBLE_EQ(c->confidence, 4.0 / 12.0);
        EXPECT_EQ(c->factIDs, (QStringList{"fact_load_week", "fact_load_band", "fact_load_delta"}));
        EXPECT_FALSE(c->rule.has_value());
        EXPECT_FALSE(c->cooldownDays.has_value());
    }
}

TEST(ReportComputeTraining, RecordNeedsFiftySixDaysOfHistory) {
    struct Row {
        qint64 firstBack; // the first day of history
        double total;
        bool record;
    };
    // The period starts ago(6); ago(62) is 56 days before it.
    const Row rows[] = {{62, 101, true}, {61, 101, false}, {62, 100, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.firstBack);
        // The session on ago(20) makes the earlier best 100; the one on firstBack just sets how
        // far the history goes. From ago(61) there are 55 days before the period, one too few. A
        // total of 100 ties with the best and is no record, since the new load has to be higher.
        ReportSources s;
        s.load[ago(row.firstBack)] = 50;
        s.load[ago(20)] = 100;
        s.load[kToday] = row.total;
        const auto in = run(s, {"load"});
        const ReportCandidate* c = candidateOf(in, "training.load.record");
        ASSERT_EQ(c != nullptr, row.record);
        // The previous best becomes a fact just when it is beaten, so it is present or absent
        // together with the candidate that cites it.
        ASSERT_EQ(hasFact(in, "fact_load_record_previous"), row.record);
        if (!c) continue;
        const ReportFact* f = factOf(in, "fact_load_record_previous");
        EXPECT_EQ(f->display, "100");
        EXPECT_EQ(f->from, ago(62));
        EXPECT_EQ(f->to, ago(7));
        EXPECT_EQ(f->calc, "max of rolling load v1");
        EXPECT_EQ(c->size, 1);
        EXPECT_EQ(c->threshold, 1.0);
        EXPECT_TRUE(c->record);
        // The record carries a cooldown, unlike the band candidates, which are expected to have
        // none.
        EXPECT_EQ(c->cooldownDays, 90);
        EXPECT_EQ(c->direction, D::up);
        EXPECT_EQ(c->summary, "Training load reached {{fact_load_week}}, above your highest before, "
                              "{{fact_load_record_previous}}.");
    }
}

TEST(ReportComputeTraining, RollingLoadsMatchDaySums) {
    // A long period over an uneven history: every rolling point and the best
    // earlier rolling load equal plain sums of day keys walked back.
    ReportSources s;
    // Days whose distance from today is a multiple of 5 get no entry, so the windows have to cross
    // gaps. A daily load is at most 90 and a 60-day window holds 48 of them, at most 4320
    // together, which makes the 5000 set for today a sure record.
    for (qint64 back = 0; back < 400; ++back)
        if ((back * 7) % 5 != 0) s.load[ago(back)] = double((back * 37) % 90) + (back % 3) * 0.5;
    s.load[kToday] = 5000; // a record
    const qint64 n = 60;
    const auto in = run(s, {"load"}, n);
    // Walks back one day at a time and takes a missing key as 0. It shares no windowing with the
    // compute step, so an error there cannot repeat itself in the expected value.
    const auto sum = [&](const QString& day) {
        double total = 0;
        for (qint64 k = 0; k < n; ++k)
            if (const auto it = s.load.find(Days::shift(day, -k)); it != s.load.end()) total += it->second;
        return total;
    };
    const ReportSeries& rolling = in.registry.series[0];
    ASSERT_EQ(rolling.points.size(), std::size_t(2 * n));
    for (const auto& p : rolling.points)
        EXPECT_NEAR(*p.value, sum(p.date), 1e-9) << p.date.toStdString();
    double best = 0;
    // Starts at the first day with a full 60-day window behind it and ends at ago(60), the day
    // before the period. The shorter windows at the start can be skipped: loads are not negative
    // here, and those windows hold a part of the days of the first full one, so they cannot be
    // larger.
    for (const QString& d : ReportCompute::dates(Days::shift(s.load.begin()->first, n - 1), ago(n)))
        best = std::max(best, sum(d));
    ASSERT_TRUE(hasFact(in, "fact_load_record_previous"));
    EXPECT_NEAR(*factOf(in, "fact_load_record_previous")->value, best, 1e-9);
}

TEST(ReportComputeTraining, RecoveryAgainstThePeriodBefore) {
    struct Row {
        int now;    // scores this period
        int before; // scores the period before
        double nowScore;
        bool baseline; // 60 days of 70 before the period before
        QString key;   // empty: no candidate
        qint64 needed;
        double confidence;
    };
    // Five scores before are enough to compare with; three are not, and then the average stands
    // alone. The days needed are half the scored days rounded up, 5 to 3 and 7 to 4. The
    // confidence is the smaller of the two counts over 7, so 7 against 5 gives 5/7.
    const Row rows[] = {
        {5, 5, 70, false, "training.recovery.week_up", 3, 5.0 / 7},
        {7, 5, 70, false, "training.recovery.week_up", 4, 5.0 / 7},
        {7, 7, 50, false, "training.recovery.week_down", 4, 1.0},
        {7, 7, 70, true, "training.recovery.back_to_usual", 4, 1.0},
        {7, 3, 70, false, "", 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key.toStdString() + " " + std::to_string(row.now));
        ReportSources s;
        for (int i = 0; i < row.now; ++i)
            s.recovery[ago(i)] = row.nowScore;
        for (int i = 0; i < row.before; ++i)
            s.recovery[ago(7 + i)] = 60;
        // Sixty days at 70 set the usual level. The 60 of the period before then lies outside the
        // usual range and this period's 70 inside it, so the same rise of 10 is told as a return
        // to usual and not as week_up.
        if (row.baseline)
            for (int back = 14; back < 74; ++back)
                s.recovery[ago(back)] = 70;
        const auto in = run(s, {"recovery"});
        const ReportFact* avg = factOf(in, "fact_recovery_avg");
        ASSERT_NE(avg, nullptr);
        EXPECT_EQ(avg->display, QString::number(row.nowScore));
        EXPECT_EQ(avg->samples, row.now);
        EXPECT_EQ(avg->category, "sleep,heartVitals");
        if (row.key.isEmpty()) {
            EXPECT_EQ(factIds(in), QStringList{"fact_recovery_avg"});
            EXPECT_TRUE(in.candidates.empty());
            EXPECT_TRUE(in.registry.pairs.empty());
            continue;
        }
        EXPECT_EQ(display(in, "fact_recovery_previous"), "60");
        EXPECT_EQ(factOf(in, "fact_recovery_previous")->samples, row.before);
        EXPECT_EQ(display(in, "fact_recovery_delta"),
                  row.nowScore > 60 ? QString("+10 points") : QString("\u221210 points"));
        EXPECT_EQ(in.registry.pairs, (std::vector<ReportPair>{{"fact_recovery_previous", "fact_recovery_avg",
                                                               "fact_recovery_delta"}}));
        ASSERT_EQ(in.candidates.size(), 1u);
        const ReportCandidate& c = in.candidates[0];
        EXPECT_EQ(c.key, row.key);
        EXPECT_EQ(c.area, "Recovery");
        EXPECT_EQ(c.size, 10);
        EXPECT_EQ(c.threshold, 5);
        EXPECT_EQ(c.lastedDays, row.now);
        EXPECT_EQ(c.neededDays, row.needed);
        EXPECT_DOUBLE_EQ(c.confidence, row.confidence);
        EXPECT_EQ(c.summary, row.baseline
                                 ? "Recovery averaged {{fact_recovery_avg}} this period, back in your "
                                   "usual range after {{fact_recovery_previous}}."
                                 : "Recovery averaged {{fact_recovery_avg}} this period, "
                                   "{{fact_recovery_delta}} against the period before.");
    }

    // No score this period: no fact, but the morning series with every value absent.
    const auto empty = run(ReportSources{}, {"recovery"});
    EXPECT_TRUE(empty.registry.facts.empty());
    ASSERT_EQ(empty.registry.series.size(), 1u);
    const ReportSeries& mornings = empty.registry.series[0];
    EXPECT_EQ(mornings.id, "series_recovery_days");
    EXPECT_EQ(mornings.label, "Recovery each morning");
    EXPECT_EQ(mornings.aggregation, "morning score");
    EXPECT_EQ(mornings.category, "sleep,heartVitals");
    // Both periods get their points even without a score. The absent values keep such days as
    // gaps; a 0 would read as a very low score.
    ASSERT_EQ(mornings.points.size(), 14u);
    for (const auto& p : mornings.points)
        EXPECT_FALSE(p.value.has_value());
}

TEST(ReportComputeTraining, RecoveryAfterHighAndLowLoadDays) {
    // A score is matched with the load of the day before it. Mornings 7, 5 and 3 follow the
    // sessions on ago(8), ago(6) and ago(4). Mornings 1 and 0 follow days without a session, and
    // those count on the low side. That makes three high mornings, averaging 40, and four low
    // ones, averaging 80.
    ReportSources s;
    // Sixteen sessions of 10 to 160 every other day from ago(34): quartiles 50 and 130.
    for (qint64 i = 0; i < 16; ++i)
        s.load[ago(34 - 2 * i)] = 10.0 * double(i + 1);
    for (qint64 morning : {7, 5, 3})
        s.recovery[ago(morning)] = 40; // after 140, 150, 160
    for (qint64 morning : {33, 31})
        s.recovery[ago(morning)] = 80; // after 10 and 20
    for (qint64 morning : {1, 0})
        s.recovery[ago(morning)] = 80; // after rest days
    s.recovery[ago(19)] = 99;          // after 80: neither
    const auto in = run(s);

    EXPECT_EQ(display(in, "fact_recovery_after_high"), "40");
    EXPECT_EQ(factOf(in, "fact_recovery_after_high")->samples, 3);
    EXPECT_EQ(factOf(in, "fact_recovery_after_high")->from, ago(34));
    EXPECT_EQ(display(in, "fact_recovery_after_low"), "80");
    EXPECT_EQ(factOf(in, "fact_recovery_after_low")->samples, 4);
    // The gap is high less low, 40 − 80 = −40. The pair checked below names the low side first, so
    // it runs in the same direction.
    EXPECT_EQ(display(in, "fact_recovery_high_low_gap"), "\u221240 points");
    const ReportFact* days = factOf(in, "fact_high_low_days");
    ASSERT_NE(days, nullptr);
    EXPECT_EQ(days->display, "3 and 4");
    EXPECT_EQ(days->samples, 7);
    // Two counts share this text, so there is no single value; samples holds their sum.
    EXPECT_FALSE(days->value.has_value());
    EXPECT_EQ(days->unit, "");
    EXPECT_EQ(days->category, "activityEnergy");
    EXPECT_EQ(in.registry.pairs.back(), (ReportPair{"fact_recovery_after_low", "fact_recovery_after_high",
                                                    "fact_recovery_high_low_gap"}));
    for (const QString& key : candidateKeys(in)) // one score before: no change candidate
        EXPECT_FALSE(key.startsWith("training.recovery"));

    // Without "load" the split is not made.
    const auto alone = run(s, {"recovery"});
    EXPECT_FALSE(hasFact(alone, "fact_recovery_after_high"));
    // Two of the three high mornings gone: too few on one side.
    s.recovery.erase(ago(7));
    // Erasing ago(7) leaves the mornings ago(5) and ago(3) on the high side. Three are needed on a
    // side, and the four low mornings do not make up for it.
    EXPECT_FALSE(hasFact(run(s), "fact_high_low_days"));
}

TEST(ReportComputeTraining, CoverageByTheRoutinesData) {
    ReportSources s;
    s.load[ago(0)] = 0;  // an entry of 0 and no score
    s.load[ago(1)] = 30; // load and no score
    s.recovery[ago(2)] = 70;
    s.load["2025-3-9"] = 500; // not a day key the windows look up

    auto in = run(s, {"load"});
    // With load asked for, a day counts by a load above 0 or by a recovery score, here ago(1) and
    // ago(2). Today's entry of 0 does not cover the day.
    EXPECT_EQ(in.coverage.have, 2);
    EXPECT_EQ(in.coverage.need, 5);
    EXPECT_EQ(in.coverage.unit, "days");
    EXPECT_EQ(in.coverage.missing, (QStringList{ago(6), ago(5), ago(4), ago(3), ago(0)}));
    EXPECT_EQ(display(in, "fact_load_week"), "30");

    in = run(s, {"recovery"});
    // With recovery alone a load no longer covers a day, so ago(1) joins the missing ones.
    EXPECT_EQ(in.coverage.have, 1);
    EXPECT_EQ(in.coverage.missing, (QStringList{ago(6), ago(5), ago(4), ago(3), ago(1), ago(0)}));

    in = run(s, {});
    // An empty data list counts days by either kind again, although no fact, series or pair comes
    // of it.
    EXPECT_EQ(in.coverage.have, 2);
    EXPECT_TRUE(in.registry.facts.empty());
    EXPECT_TRUE(in.registry.series.empty());
    EXPECT_TRUE(in.registry.pairs.empty());
    // The list of notes is present and empty, not absent.
    EXPECT_EQ(in.notes, QStringList{});

    // Today comes from the clock; a key that is no day gives an empty period.
    in = ReportCompute::trainingRecovery(training(), s, QStringLiteral("today"));
    // The unusable text is handed back in from and is not replaced by a real date.
    EXPECT_EQ(in.from, "today");
    EXPECT_TRUE(in.registry.facts.empty());
    EXPECT_TRUE(in.candidates.empty());
}

TEST(ReportComputeTraining, RampAgainstTheFourWeeksBefore) {
    struct Row {
        std::array<double, 4> weeks; // W0 .. W3
        double last7;
        std::optional<double> ramp; // absent: no ramp facts
        bool candidate;
        bool signal;
    };
    // The ramp is the last seven days over the mean of the four weeks before, less 1, in percent.
    // An empty week still counts in the divisor: 300 / 4 = 75, and 150 / 75 − 1 gives 100 %. With
    // two empty weeks no ramp is made. At 20 % there is a candidate but no load signal, and at 0 %
    // neither.
    const Row rows[] = {
        {{100, 100, 100, 100}, 150, 50, true, true},
        {{100, 100, 100, 100}, 120, 20, true, false},
        {{100, 100, 100, 100}, 100, 0, false, false},
        {{100, 0, 100, 100}, 150, 100, true, true}, // M4 = 75
        {{100, 0, 0, 100}, 150, std::nullopt, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.last7);
        ReportSources s;
        // Puts the weeks on ago(7), 14, 21 and 28, the last day of each week, so a window shifted
        // by one day towards today would take in the wrong loads.
        for (qint64 i = 0; i < 4; ++i)
            s.load[ago(7 * i + 7)] = row.weeks[std::size_t(i)];
        s.load[kToday] = row.last7;
        // Four raised resting-heart-rate days: a body signal to show the load signal.
        s.days = body(false, {{0, 60}, {1, 60}, {2, 60}, {3, 60}}).days();
        const auto in = run(s, {"load"});
        EXPECT_TRUE(hasFact(in, "fact_monotony")); // runs whether or not the ramp did
        ASSERT_EQ(hasFact(in, "fact_load_ramp"), row.ramp.has_value());
        EXPECT_EQ(candidateOf(in, "training.ramp.up") != nullptr, row.candidate);
        // A week with a single session has a monotony of 1/√6, about 0.41, whatever the load. The
        // ramp is therefore the one load signal that can bring up the mismatch in these rows.
        EXPECT_EQ(candidateOf(in, "training.load_recovery.mismatch") != nullptr, row.signal);
        if (!row.ramp) {
            EXPECT_FALSE(hasFact(in, "fact_load_last7"));
            EXPECT_FALSE(hasFact(in, "fact_load_4w"));
            continue;
        }
        const ReportFact* r = factOf(in, "fact_load_ramp");
        EXPECT_DOUBLE_EQ(*r->value, *row.ramp);
        EXPECT_EQ(r->from, ago(34));
        EXPECT_EQ(r->to, kToday);
        EXPECT_EQ(r->unit, "%");
        EXPECT_EQ(r->calc, "this week \u00f7 mean of the 4 weeks before \u2212 1 v1");
        EXPECT_EQ(display(in, "fact_load_last7"), QString::number(row.last7));
        EXPECT_EQ(factOf(in, "fact_load_last7")->from, ago(6));
        EXPECT_EQ(factOf(in, "fact_load_4w")->from, ago(34));
        EXPECT_EQ(factOf(in, "fact_load_4w")->to, ago(7));
        if (!row.candidate) continue;
        const ReportCandidate* c = candidateOf(in, "training.ramp.up");
        EXPECT_DOUBLE_EQ(c->size, *row.ramp);
        EXPECT_EQ(c->threshold, 30);
        EXPECT_EQ(c->direction, D::up);
        EXPECT_EQ(c->factIDs, (QStringList{"fact_load_ramp", "fact_load_last7", "fact_load_4w"}));
        EXPECT_EQ(c->rule,
                  "Noted when a week's load is more than 30 % over your 4-week average (a change, never a "
                  "risk score; verify).");
    }
    ReportSources s;
    for (qint64 i = 0; i < 4; ++i)
        s.load[ago(7 * i + 7)] = 100;
    s.load[kToday] = 150;
    EXPECT_EQ(display(run(s, {"load"}), "fact_load_ramp"), "+50 %");
    EXPECT_EQ(display(run(s, {"load"}), "fact_load_4w"), "100");
}

TEST(ReportComputeTraining, FosterMonotonyOfTheLastSevenDays) {
    struct Row {
        std::array<double, 7> loads; // ago(6) .. today
        std::optional<double> monotony;
        QString shown;
    };
    // 60, 0, 90, 30, 0, 120, 50: mean 50, deviations 10, −50, 40, −20, −50, 70, 0,
    // squares 12000, population variance 12000 / 7, SD 41.404, monotony 1.2076.
    const Row rows[] = {
        {{60, 0, 90, 30, 0, 120, 50}, 50 / std::sqrt(12000.0 / 7), "1.2"},
        {{100, 0, 100, 0, 100, 0, 100},
         (400.0 / 7) / std::sqrt((4 * std::pow(300.0 / 7, 2) + 3 * std::pow(400.0 / 7, 2)) / 7),
         "1.2"},
        {{50, 50, 50, 50, 50, 50, 50}, 99, "no easy days"},
        {{0, 0, 0, 0, 0, 0, 0}, std::nullopt, ""},
    };
    // Row two alternates hard and rest days and comes to about 1.15, which also shows as 1.2.
    // Seven equal days have an SD of 0, so there is no quotient to take; the fact carries 99 and
    // words in place of a number. A week without load gets no fact, so plain rest is not reported
    // as monotonous.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown.toStdString());
        ReportSources s;
        for (qint64 i = 0; i < 7; ++i)
            s.load[ago(6 - i)] = row.loads[std::size_t(i)];
        const auto in = run(s, {"load"});
        const ReportFact* f = factOf(in, "fact_monotony");
        ASSERT_EQ(f != nullptr, row.monotony.has_value());
        if (!f) {
            EXPECT_FALSE(candidateOf(in, "training.monotony.high"));
            continue;
        }
        EXPECT_NEAR(*f->value, *row.monotony, 1e-12);
        EXPECT_EQ(f->display, row.shown);
        EXPECT_EQ(f->precision, 1);
        EXPECT_EQ(f->unit, "");
        EXPECT_EQ(f->from, ago(6));
        EXPECT_EQ(f->calc, "Foster monotony v1");
        EXPECT_EQ(f->label, "Training monotony (mean \u00f7 SD of daily load)");
        // Made for the weeks near 1.2 as well, though the threshold is 2. The size then tells how
        // far the week is from counting.
        const ReportCandidate* c = candidateOf(in, "training.monotony.high");
        ASSERT_NE(c, nullptr);
        EXPECT_NEAR(c->size, *row.monotony, 1e-12);
        EXPECT_EQ(c->threshold, 2);
        EXPECT_EQ(c->factIDs, (QStringList{"fact_monotony", "fact_load_last7"}));
        EXPECT_EQ(c->rule,
                  "Noted when monotony (Foster: mean daily load \u00f7 its SD over 7 days) is over 2.0.");
    }
    // Ties the formula in the table to the hand-worked figure in the comment above it.
    EXPECT_NEAR(50 / std::sqrt(12000.0 / 7), 1.2076, 1e-4);
}

TEST(ReportComputeTraining, IntensityMixOfThePeriod) {
    struct Row {
        std::array<double, 5> zones;
        bool facts;
        double size;
        QString note;
    };
    // The first two zones are the easy minutes. The size is how far their share lies under 70 %,
    // not under the guide's 80, and it stops at 0: 64.6 % gives 5.4 and 75 % gives 0. The first
    // row adds up to 59.9 minutes, just under the 60 needed, and its note cuts this to 59;
    // rounding would make it call 60 minutes too few.
    const Row rows[] = {
        {{10, 20, 19.9, 5, 5}, false, 0, "Intensity mix: 59 zone minutes this week, too few to read."},
        {{10, 20, 20, 5, 5}, true, 0, ""},  // exactly 60, half easy: size 20
        {{30, 45, 10, 10, 5}, true, 0, ""}, // 75 %: a candidate of size 0
        {{0, 64.6, 35.4, 0, 0}, true, 5.4, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.zones[2]);
        ReportSources s;
        s.zones[ago(2)] = row.zones;
        s.zones[ago(7)] = {600, 0, 0, 0, 0}; // before the period: not counted
        const auto in = run(s, {});
        EXPECT_EQ(hasFact(in, "fact_easy_share"), row.facts);
        EXPECT_EQ(in.notes, row.note.isEmpty() ? QStringList{} : QStringList{row.note});
        if (!row.facts) {
            EXPECT_TRUE(in.candidates.empty());
            continue;
        }
        EXPECT_EQ(factIds(in), (QStringList{"fact_easy_minutes", "fact_hard_minutes", "fact_easy_share",
                                            "fact_easy_guide"}));
        const ReportFact* guide = factOf(in, "fact_easy_guide");
        EXPECT_EQ(guide->display, "about 80 % easy");
        EXPECT_EQ(guide->value, 80);
        EXPECT_EQ(guide->calc, "general guide");
        EXPECT_EQ(guide->source, "General guide (polarised / 80-20 endurance training)");
        EXPECT_FALSE(guide->category.has_value());
        EXPECT_FALSE(guide->from.has_value());
        const ReportCandidate* c = candidateOf(in, "training.intensity.little_easy");
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->direction, D::down);
        EXPECT_EQ(c->threshold, 0.0001);
        EXPECT_EQ(c->factIDs, (QStringList{"fact_easy_share", "fact_easy_guide", "fact_easy_minutes",
                                           "fact_hard_minutes"}));
        // Picks out the row of exactly 60 minutes; the other row that starts with 10 has already
        // left the loop. Its easy share is 30 of 60, or 50 %, which is 20 under 70.
        if (row.zones[0] == 10)
            EXPECT_DOUBLE_EQ(c->size, 20);
        else
            EXPECT_NEAR(c->size, row.size, 1e-9);
    }
    ReportSources s;
    // Minutes are added up over the days before the share is taken: easy 64.6, third zone 15.4,
    // hard 19.6 + 0.4 = 20, together 100. The third zone counts in the total but in neither minute
    // fact, so easy and hard do not add up to the whole.
    s.zones[ago(2)] = {0, 64.6, 15.4, 0, 0};
    s.zones[ago(3)] = {0, 0, 0, 19.6, 0.4};
    const auto in = run(s, {});
    EXPECT_EQ(display(in, "fact_easy_minutes"), "65 min");
    EXPECT_EQ(display(in, "fact_hard_minutes"), "20 min");
    EXPECT_EQ(display(in, "fact_easy_share"), "65 %");
    EXPECT_EQ(factOf(in, "fact_easy_share")->from, ago(6));
}

TEST(ReportComputeTraining, HrvAgainstItsNormalRange) {
    ReportSources s;
    s.days = body(false, {}).days();
    // If this 500 were read in place of the 50, the week's average on the log scale would come to
    // about 69 ms, so the 50 ms expected below shows that the row is passed over.
    s.days.push_back(AdvisorDay{});
    s.days.back().date = kToday;
    s.days.back().hrv = 500; // a second row of today: the first wins
    auto in = run(s, {});
    ASSERT_TRUE(hasFact(in, "fact_hrv_week"));
    // A flat HRV sits inside its own range.
    EXPECT_EQ(display(in, "fact_hrv_week"), "50 ms");
    EXPECT_EQ(display(in, "fact_hrv_range"), "50 to 50 ms");
    const ReportFact* range = factOf(in, "fact_hrv_range");
    EXPECT_EQ(range->calc, "mean \u00b1 0.75 SD of ln HRV v1");
    EXPECT_FALSE(range->value.has_value());
    EXPECT_FALSE(range->from.has_value());
    EXPECT_EQ(range->category, "heartVitals");
    EXPECT_EQ(factOf(in, "fact_hrv_week")->from, ago(6));
    // With equal values the SD is 0 and both edges are 50. An average that lies on the edge still
    // counts as inside.
    EXPECT_FALSE(candidateOf(in, "training.hrv.below_range"));

    s.days = body(true, {}).days();
    in = run(s, {});
    EXPECT_EQ(display(in, "fact_hrv_week"), "30 ms");
    const ReportCandidate* c = candidateOf(in, "training.hrv.below_range");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->direction, D::down);
    // The size does not measure the distance: the week is 25 ms under the lowest earlier day and
    // still gives 1, against a threshold of 1.
    EXPECT_EQ(c->size, 1);
    EXPECT_EQ(c->threshold, 1);
    EXPECT_EQ(c->factIDs, (QStringList{"fact_hrv_week", "fact_hrv_range"}));
    EXPECT_EQ(c->rule,
              "HRV counts when the 7-day average (log scale) leaves your normal range: mean \u00b1 0.75 SD "
              "over the 60 days before.");

    EXPECT_FALSE(hasFact(run(ReportSources{}, {}), "fact_hrv_week"));
}

TEST(ReportComputeTraining, RaisedRestingHeartRate) {
    ReportSources s;
    // Usual 52, rise 3: 55 counts, 54.9 does not, a day without a value does not.
    s.days = body(false, {{0, 55}, {1, 54.9}, {3, 56}}).days();
    s.days.erase(
        std::remove_if(s.days.begin(), s.days.end(), [](const AdvisorDay& d) { return d.date == ago(2); }),
        s.days.end());
    const auto in = run(s, {"load"});
    const ReportFact* usual = factOf(in, "fact_rhr_baseline");
    ASSERT_NE(usual, nullptr);
    EXPECT_EQ(usual->display, "52 bpm");
    EXPECT_EQ(usual->from, ago(66));
    EXPECT_EQ(usual->to, ago(7));
    EXPECT_EQ(usual->calc, "mean of weekly means v1");
    const ReportFact* raised = factOf(in, "fact_rhr_raised_days");
    EXPECT_EQ(raised->label, "Days with resting heart rate 3 bpm or more over usual");
    EXPECT_EQ(raised->display, "2 of 7 days");
    EXPECT_EQ(raised->value, 2);
    const ReportCandidate* c = candidateOf(in, "training.rhr.raised");
    ASSERT_NE(c, nullptr);
    // Two raised days stay under the threshold of 3 and the candidate is made all the same. The
    // mismatch further down is not: its body signal wants three days, and there is no load either.
    EXPECT_EQ(c->size, 2);
    EXPECT_EQ(c->threshold, 3);
    EXPECT_EQ(c->direction, D::up);
    EXPECT_EQ(c->rule,
              "Noted when resting heart rate is 3 bpm or more over your 60-day usual on 3 or more days "
              "(verify).");
    EXPECT_FALSE(candidateOf(in, "training.load_recovery.mismatch"));

    // Without 60 days of history there is no usual level and nothing is made.
    s.days = body(false, {{0, 60}}).days();
    // Day keys are compared as text, which follows the order of dates. Left are ago(0) to ago(30),
    // of which 24 days lie before the period.
    s.days.erase(
        std::remove_if(s.days.begin(), s.days.end(), [](const AdvisorDay& d) { return d.date < ago(30); }),
        s.days.end());
    EXPECT_FALSE(hasFact(run(s, {}), "fact_rhr_baseline"));
}

TEST(ReportComputeTraining, MismatchOfLoadAndBodySignals) {
    struct Row {
        double last7Each; // seven equal days: monotony 99
        bool hrvLow;
        QStringList ids;
        bool ramped;
    };
    const std::vector<std::pair<qint64, double>> fourRaised{{0, 60}, {1, 60}, {2, 60}, {3, 60}};
    // The four weeks average 100. Seven days of 15 make 105, a ramp of 5 %; seven days of 30 make
    // 210, a ramp of 110 %. Both rows have equal days and four raised heart-rate days, so more
    // than one signal can apply, and the expected ids show which one is cited.
    const Row rows[] = {
        // R = 5: a ramp candidate but no signal; monotony gives it.
        {15, false, {"fact_load_last7", "fact_monotony", "fact_rhr_raised_days"}, false},
        // Ramp and monotony both over their floors: the ramp wins; HRV wins over the heart rate.
        {30, true, {"fact_load_last7", "fact_load_ramp", "fact_hrv_week", "fact_hrv_range"}, true},
    };
    for (const Row& row : rows) {
        ReportSources s;
        fourWeeks(s);
        for (qint64 back = 0; back < 7; ++back)
            s.load[ago(back)] = row.last7Each;
        s.days = body(row.hrvLow, fourRaised).days();
        const auto in = run(s, {"load"});
        const ReportCandidate* c = candidateOf(in, "training.load_recovery.mismatch");
        ASSERT_NE(c, nullptr);
        // The mismatch draws on the load and body results, and it is expected after their
        // candidates, at the end of the list.
        EXPECT_EQ(in.candidates.back().key, c->key);
        EXPECT_EQ(c->factIDs, row.ids);
        EXPECT_EQ(c->area, "Load and recovery signals");
        // Size and threshold count signals here, one from load and one from the body, and not an
        // amount of change.
        EXPECT_EQ(c->size, 2);
        EXPECT_EQ(c->threshold, 2);
        EXPECT_EQ(c->summary, row.ramped
                                  ? "Load rose {{fact_load_ramp}} against your four-week average while your "
                                    "body signals sat outside their usual range."
                                  : "Your training days were much alike (monotony {{fact_monotony}}) while "
                                    "your body signals sat outside their usual range.");
        EXPECT_EQ(c->rule,
                  "Two signals: a load signal (ramp or monotony) and a body signal (HRV below range, or "
                  "resting HR raised on 3+ days).");
        // Without "load" there is no load signal.
        EXPECT_FALSE(candidateOf(run(s, {"recovery"}), "training.load_recovery.mismatch"));
    }

    // Monotony alone, with no ramp facts made: only the facts that exist are cited.
    ReportSources s;
    // There are no earlier weeks to compare with, so no ramp is made. The fact for the last seven
    // days comes with the ramp and is missing too, which leaves two ids in the list.
    for (qint64 back = 0; back < 7; ++back)
        s.load[ago(back)] = 40;
    s.days = body(false, fourRaised).days();
    const auto alone = run(s, {"load"});
    const ReportCandidate* c = candidateOf(alone, "training.load_recovery.mismatch");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->factIDs, (QStringList{"fact_monotony", "fact_rhr_raised_days"}));
}

TEST(ReportComputeTraining, ABusyWeekInRegistryOrderAndEverySummaryPassesTheCopyCheck) {
    // The values give each group something to report: a week of 7 × 30 = 210 against an earlier
    // best of 100, recovery 70 against 60, easy minutes of 70 in 105 or about 67 %, HRV under its
    // range and four days of raised heart rate.
    ReportSources s;
    fourWeeks(s);
    s.load[ago(70)] = 10; // history long enough for a record
    for (qint64 back = 0; back < 7; ++back) {
        s.load[ago(back)] = 30;
        s.recovery[ago(back)] = 70;
        s.recovery[ago(back + 7)] = 60;
        s.zones[ago(back)] = {0, 10, 5, 0, 0};
    }
    s.days = body(true, {{0, 60}, {1, 60}, {2, 60}, {3, 60}}).days();
    const auto in = run(s);
    // The order is part of what is checked: load, recovery, ramp and monotony, zones, then body
    // values. The candidates below follow the same order of groups, so a new fact or candidate has
    // to be entered at its place in these lists.
    EXPECT_EQ(factIds(in),
              (QStringList{"fact_load_week",    "fact_load_previous",     "fact_load_delta",
                           "fact_session_days", "fact_load_band",         "fact_load_record_previous",
                           "fact_recovery_avg", "fact_recovery_previous", "fact_recovery_delta",
                           "fact_load_last7",   "fact_load_ramp",         "fact_load_4w",
                           "fact_monotony",     "fact_easy_minutes",      "fact_hard_minutes",
                           "fact_easy_share",   "fact_easy_guide",        "fact_hrv_week",
                           "fact_hrv_range",    "fact_rhr_baseline",      "fact_rhr_raised_days"}));
    EXPECT_EQ(
        candidateKeys(in),
        (QStringList{"training.load.above_band", "training.load.record", "training.recovery.week_up",
                     "training.ramp.up", "training.monotony.high", "training.intensity.little_easy",
                     "training.hrv.below_range", "training.rhr.raised", "training.load_recovery.mismatch"}));
    ASSERT_EQ(in.registry.series.size(), 2u);
    EXPECT_EQ(in.registry.series[0].id, "series_load_rolling");
    EXPECT_EQ(in.registry.series[1].id, "series_recovery_days");
    EXPECT_EQ(in.registry.pairs.size(), 2u);
    EXPECT_EQ(in.coverage.have, 7);
    EXPECT_TRUE(in.coverage.missing.isEmpty());

    // The monotony wording of the mismatch too.
    ReportSources flat;
    // Equal days with no earlier weeks give no ramp, so the mismatch has to use its monotony
    // sentence. The busy week cannot show that one, because there the ramp is preferred.
    for (qint64 back = 0; back < 7; ++back)
        flat.load[ago(back)] = 40;
    flat.days = body(false, {{0, 60}, {1, 60}, {2, 60}, {3, 60}}).days();
    std::vector<ReportCandidate> all = in.candidates;
    for (const auto& c : run(flat, {"load"}).candidates)
        all.push_back(c);
    // A summary reaches the page as a takeaway; digits in it would drop the block.
    for (const auto& c : all) {
        // The numbers stay behind the {{...}} names, so a summary can cite facts without holding
        // digits, and the facts' ids go along with the text. The rule texts do contain digits, but
        // they are not part of this block.
        const ReportBlock takeaway = B::Takeaway{c.summary, c.factIDs, QStringLiteral("descriptive")};
        EXPECT_TRUE(std::holds_alternative<ReportCopy::Ok>(ReportCopy::check(takeaway)))
            << c.summary.toStdString();
    }
}
