/*
 * Checks ReportCompute::caffeineBedtime by giving it small hand-built sources and reading back the
 * facts, notes, coverage, candidates and scatter series. Nights and caffeine doses are entered
 * separately under the same date string, and a night is expected to count when it has both a start
 * and doses. The caffeine left at sleep onset puts the night on the low or high side of a 30 mg
 * split, and the two sides are compared for the measures named in the routine's data list. Sources
 * are rebuilt for each case, so no test depends on another.
 */
#include "report/compute/ReportComputeMore.h"
#include "report/records/ReportFormat.h"
#include "support/Printers.h"
#include "core/report/ReportComputeFixture.h"

#include <gtest/gtest.h>

#include "common/Dates.h"

#include <QDateTime>

#include <cmath>

using namespace vitrel;
using namespace vitrel::test;

namespace {

const auto kCaffeine = ReportRoutine::Template::caffeineBedtime;
// 2025-03-10 is a Monday; the fixtures' weekday nights avoid Fridays and Saturdays.
const QStringList kAll{"awake", "overnight", "sleep_length", "weekends"};

// The final argument, 10, comes back as coverage.need. With the default 14 days the period starts
// at ago(13) and the period before it at ago(27), so fixtures place earlier nights from ago(14)
// on.
ReportRoutine caffeineRoutine(QStringList data, qint64 periodDays = 14) {
    return routineOf(kCaffeine, std::move(data), periodDays, 10);
}

// An hour before noon is taken as the morning after: a Monday date with 0:30 starts at 00:30 on
// Tuesday. The date field stays Monday, which lets the night pair with the doses logged under
// Monday.
SleepNight night(const QString& date, int hour, int minute) {
    SleepNight n;
    n.date = date;
    const QDate day = QDate::fromString(date, Qt::ISODate).addDays(hour < 12 ? 1 : 0);
    n.start = QDateTime(day, QTime(hour, minute));
    return n;
}

// A night at 23:30 (onset minute 1440) after one dose of `mg` at 23:30 (counted in full).
void addNight(ReportSources& s, const QString& date, double mg, std::optional<qint64> awake,
              std::optional<double> hours = std::nullopt) {
    SleepNight n = night(date, 23, 30);
    // Either measure may be nullopt. The night still pairs with its dose, but adds nothing to the
    // comparison of the measure it lacks.
    n.awake = awake;
    n.hours = hours;
    s.nights.push_back(n);
    // Assigning replaces any doses already stored for the date. A dose of 0 mg still creates an
    // entry, which matters because a night without an entry is not counted at all; this is how the
    // tests make low nights.
    s.caffeineDoses[date] = {CaffeineDose{1410, mg}};
}

} // namespace

TEST(ReportComputeCaffeine, CaffeineOnBoardAtSleepOnset) {
    struct Row {
        int hour;
        int minute;
        std::vector<CaffeineDose> doses;
        double onBoard;
    };
    // The expected onset is 30 minutes after the start, in minutes that run on past midnight. A
    // 00:30 start is minute 1470 and its onset 1500, so a dose at 840 is 660 minutes old. With a
    // half-life of 5.5 hours that is two halvings, 100 to 50 to 25 mg.
    const Row rows[] = {
        {23, 30, {{1380, 100}}, 100 * std::exp2(-1 / 5.5)}, // one hour before onset
        {0, 30, {{840, 100}}, 25},                           // 11 hours: two half-lives
        {23, 30, {{1500, 100}}, 100},                        // logged after onset: in full
        {23, 30, {{1440, 40}, {1380, 100}}, 40 + 100 * std::exp2(-1 / 5.5)},
    };
    for (const Row& row : rows) {
        ReportSources s;
        // With a single night the median is that night's own amount, so the fact exposes the decay
        // sum directly.
        s.nights = {night(kToday, row.hour, row.minute)};
        s.caffeineDoses[kToday] = row.doses;
        const auto in = ReportCompute::caffeineBedtime(caffeineRoutine(kAll), s, kToday);
        const ReportFact* cob = factOf(in, QStringLiteral("fact_cob_median"));
        ASSERT_NE(cob, nullptr);
        EXPECT_NEAR(*cob->value, row.onBoard, 1e-9);
        EXPECT_EQ(cob->display, ReportFormat::number(row.onBoard, 0) + " mg");
    }
}

TEST(ReportComputeCaffeine, NightsKeptAndMissing) {
    ReportSources s;
    s.nights = {night(ago(0), 23, 0), night(ago(1), 23, 0), night(ago(2), 23, 0), night(ago(3), 23, 0)};
    s.nights[3].start.reset();       // no start
    // At the 23:30 onset (minute 1410) the 50 mg is 410 minutes old and leaves about 21.1 mg, the
    // 20 mg is 210 minutes old and leaves about 12.9 mg. Together that is about 34 mg, over the
    // split, although neither dose reaches 30 mg alone.
    s.caffeineDoses[ago(0)] = {{1000, 50}, {1200, 20}};
    s.caffeineDoses[ago(2)] = {{930, 30}};
    s.caffeineDoses[ago(3)] = {{930, 30}};
    s.caffeineDoses[ago(5)] = {{930, 30}}; // doses without a night
    s.nights.push_back(night(ago(0), 2, 0)); // a second night on one date: the first wins
    // ago(3) is Friday 7 March, ago(2) Saturday 8 March.
    auto in = ReportCompute::caffeineBedtime(caffeineRoutine({"awake"}), s, kToday);
    // Without "weekends" in the data list just ago(0) is left: ago(1) has no doses, ago(2) is a
    // Saturday and ago(3) is a Friday that also lacks a start. The other 13 of the 14 dates are
    // therefore missing.
    EXPECT_EQ(display(in, QStringLiteral("fact_paired_days")), "1 nights");
    EXPECT_EQ(factOf(in, QStringLiteral("fact_paired_days"))->label, "Weekday nights with caffeine and sleep data");
    EXPECT_EQ(in.coverage.missing.size(), 13);
    EXPECT_EQ(in.coverage.have, 1);
    EXPECT_EQ(in.coverage.need, 10);
    EXPECT_EQ(display(in, QStringLiteral("fact_caffeine_median")), "20:00");
    // The caffeine time comes from the later of the two doses, 1200, and not from 1000 or a middle
    // value.
    EXPECT_EQ(factOf(in, QStringLiteral("fact_caffeine_median"))->value, 1200);
    // The night is paired but has no awake value, so both sides of this comparison are empty even
    // though coverage counts one night.
    EXPECT_EQ(*in.notes, QStringList{"Time awake after falling asleep: 0 and 0 nights a side, fewer than 5, so no comparison."});

    in = ReportCompute::caffeineBedtime(caffeineRoutine({"weekends"}), s, kToday);
    // Allowing weekends brings back the Saturday. Its 30 mg decays to about 11 mg and makes the
    // one low night. Had the 02:00 night won on ago(0), that date would fall to about 23 mg and
    // the low count would be 2.
    EXPECT_EQ(display(in, QStringLiteral("fact_paired_days")), "2 nights");
    EXPECT_EQ(factOf(in, QStringLiteral("fact_paired_days"))->label, "Nights with caffeine and sleep data");
    EXPECT_EQ(display(in, QStringLiteral("fact_low_nights")), "1 nights"); // 30 mg eight hours before onset
    EXPECT_EQ(display(in, QStringLiteral("fact_cob_split")), "30 mg");
    EXPECT_FALSE(factOf(in, QStringLiteral("fact_cob_split"))->category.has_value());

    // Empty sources still give the count and split facts plus an empty scatter. The four notes
    // cover awake time, sleep length and the two overnight measures, HRV and resting heart rate.
    const auto empty = ReportCompute::caffeineBedtime(caffeineRoutine(kAll), ReportSources{}, kToday);
    EXPECT_EQ(factIds(empty),
              (QStringList{"fact_paired_days", "fact_cob_split", "fact_low_nights", "fact_high_nights"}));
    EXPECT_TRUE(empty.registry.series.at(0).points.empty());
    EXPECT_EQ(empty.notes->size(), 4);
    EXPECT_EQ(empty.from, ago(13));
    EXPECT_EQ(empty.compareFrom, ago(27));
}

TEST(ReportComputeCaffeine, LinksAndTheirKeys) {
    struct Row {
        qint64 lowAwake, highAwake;   // this period, 5 weekday nights a side
        std::optional<qint64> before; // the high side's awake before (low side 10), absent: no nights before
        QString key;
        double confidence;
        ReportCandidate::Direction direction;
    };
    using D = ReportCandidate::Direction;
    // The awake gap is high side minus low side. In the first row it is 22 - 10 = 12 in both
    // periods, so the key has no "_once" and confidence is 0.5. In the second the earlier gap is
    // 15 - 10 = 5, under the floor of 10, so the link counts as seen once, at 0.3.
    const Row rows[] = {
        {10, 22, 22, "caffeine.onboard.awake_worse", 0.5, D::up},
        {10, 22, 15, "caffeine.onboard.awake_worse_once", 0.3, D::up}, // same sign, under the floor before
        {10, 22, std::nullopt, "caffeine.onboard.awake_worse_once", 0.3, D::up},
        {22, 10, 5, "caffeine.onboard.awake_better_once", 0.3, D::down},
        {10, 10, std::nullopt, "caffeine.onboard.awake_better_once", 0.3, D::down},
    };
    for (const Row& row : rows) {
        ReportSources s;
        qint64 k = 0;
        // Returns the next date back from the offset that is not a Friday or Saturday, and moves k
        // past it so that no date is handed out twice. The routine here omits "weekends", so a
        // night on a skipped day would be dropped and leave a side short of five.
        const auto weekday = [&](qint64 offset) {
            QString d;
            do {
                d = ago(offset + k++);
            } while (calendarWeekday(QDate::fromString(d, Qt::ISODate)) >= 6);
            return d;
        };
        // Two weeks hold exactly ten weekday nights, so five low and five high fill the period up
        // to ago(13). One more night a side would spill into the period before.
        for (int i = 0; i < 5; ++i) addNight(s, weekday(0), 0, row.lowAwake);
        for (int i = 0; i < 5; ++i) addNight(s, weekday(0), 100, row.highAwake);
        if (row.before) {
            // Restarting the count makes the offset of 14 land on the first day of the period
            // before; otherwise the search would go on from where this period's nights ended.
            k = 0;
            for (int i = 0; i < 5; ++i) addNight(s, weekday(14), 0, 10);
            for (int i = 0; i < 5; ++i) addNight(s, weekday(14), 100, *row.before);
        }
        const auto in = ReportCompute::caffeineBedtime(caffeineRoutine({"awake"}), s, kToday);
        SCOPED_TRACE(row.key.toStdString());
        ASSERT_EQ(candidateKeys(in), QStringList{row.key});
        const auto& c = in.candidates[0];
        EXPECT_DOUBLE_EQ(c.confidence, row.confidence);
        EXPECT_EQ(c.direction, row.direction);
        EXPECT_EQ(c.threshold, 10);
        EXPECT_EQ(c.area, "Caffeine and time awake after falling asleep");
        EXPECT_EQ(c.rule, "Noted when the medians differ by more than 10 min with at least 5 nights a side; it leads "
                          "a report only if the same direction held in the period before (verify).");
        EXPECT_EQ(c.factIDs, (QStringList{"fact_awake_high", "fact_awake_low", "fact_awake_gap", "fact_high_nights"}));
        // Ten points even in rows that also fill the period before: the scatter holds this
        // period's nights alone.
        EXPECT_EQ(in.registry.series[0].points.size(), 10u);
        EXPECT_TRUE(in.registry.series[0].trendSlope.has_value());
    }
}

TEST(ReportComputeCaffeine, SleepLengthInHoursAndMinutes) {
    ReportSources s;
    int placed = 0;
    // The loop is bounded by nights placed, not by days, because skipped weekends make the number
    // of days longer than ten. It ends within the 14-day period, leaving the period before empty,
    // hence the "_once" key below.
    for (qint64 i = 0; placed < 10; ++i) {
        const QString d = ago(i);
        if (calendarWeekday(QDate::fromString(d, Qt::ISODate)) >= 6) continue;
        addNight(s, d, placed < 5 ? 0 : 100, std::nullopt, placed < 5 ? 7.5 : 7.0);
        ++placed;
    }
    const auto in = ReportCompute::caffeineBedtime(caffeineRoutine({"sleep_length", "overnight"}), s, kToday);
    EXPECT_EQ(display(in, QStringLiteral("fact_sleep_low")), "7 h 30 min");
    EXPECT_EQ(factOf(in, QStringLiteral("fact_sleep_low"))->unit, "h");
    // The gap is 7.0 - 7.5 = -0.5 hours, shown in minutes and with a true minus sign (U+2212), not
    // a hyphen. Its unit is therefore "min" while the two sides keep "h".
    EXPECT_EQ(display(in, QStringLiteral("fact_sleep_gap")), "\u221230 min");
    EXPECT_EQ(factOf(in, QStringLiteral("fact_sleep_gap"))->unit, "min");
    EXPECT_EQ(candidateKeys(in), QStringList{"caffeine.onboard.sleep_worse_once"});
    EXPECT_EQ(in.notes->size(), 2); // HRV and resting heart rate: no values
    EXPECT_TRUE(in.registry.series[0].points.empty());
}

TEST(ReportComputeCaffeine, ExactlyTheSplitIsHigh) {
    ReportSources s;
    s.nights = {night(kToday, 23, 30)};
    // No time passes between dose and onset, so the amount is exactly 30 with no rounding from the
    // decay. This pins the split as inclusive: a night at 30 mg belongs to the high side.
    s.caffeineDoses[kToday] = {CaffeineDose{1440, 30}}; // at the onset: counted in full
    const auto in = ReportCompute::caffeineBedtime(caffeineRoutine(kAll), s, kToday);
    EXPECT_EQ(display(in, QStringLiteral("fact_high_nights")), "1 nights");
    EXPECT_EQ(display(in, QStringLiteral("fact_low_nights")), "0 nights");
}

TEST(ReportComputeCaffeine, HugeDoseIsShownGuarded) {
    ReportSources s;
    addNight(s, kToday, 1e300, 5);
    const auto in = ReportCompute::caffeineBedtime(caffeineRoutine(kAll), s, kToday);
    // A number too large to print sensibly becomes an en dash, with the unit kept.
    EXPECT_EQ(display(in, QStringLiteral("fact_cob_median")), "\u2013 mg");
}

TEST(ReportComputeCaffeine, OvernightMeasuresTheirFactsAndKeys) {
    struct Row {
        double hrvHigh;       // low nights 50 ms
        double hrvHighBefore; // the period before, low nights 50 ms
        double rhrHigh;       // low nights 55 bpm
        double rhrHighBefore;
        QStringList keys;
        QString hrvGap;
        QString rhrGap;
    };
    // The two measures read in opposite directions: a lower HRV is worse, a lower resting heart
    // rate is better. In the first row the heart rate gap is +3 now but 56 - 55 = +1 before, under
    // its floor of 2, so that key alone ends in "_once".
    const Row rows[] = {
        {45,
         45,
         58,
         56,
         {"caffeine.onboard.hrv_worse", "caffeine.onboard.rhr_worse_once"},
         "\u22125 ms",
         "+3 bpm"},
        {55,
         54,
         52,
         52,
         {"caffeine.onboard.hrv_better", "caffeine.onboard.rhr_better"},
         "+5 ms",
         "\u22123 bpm"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keys.join(' ').toStdString());
        ReportSources s;
        // Ten nights this period and ten the period before, five a side, weekends kept.
        for (qint64 i = 0; i < 20; ++i) {
            // Indexes 0 to 9 map to ago(0) to ago(9), and 10 to 19 to ago(14) to ago(23), the
            // start of the period before. The days between stay empty.
            const qint64 back = i < 10 ? i : 14 + i - 10;
            const bool high = i % 10 >= 5;
            const bool before = i >= 10;
            SleepNight n = night(ago(back), 23, 30);
            n.hrv = high ? (before ? row.hrvHighBefore : row.hrvHigh) : 50;
            n.resting = high ? (before ? row.rhrHighBefore : row.rhrHigh) : 55;
            s.nights.push_back(n);
            // The dose must agree with the measures set above, since the side is worked out from
            // the caffeine and not from the `high` flag.
            s.caffeineDoses[ago(back)] = {CaffeineDose{1410, high ? 100.0 : 0.0}};
        }
        const auto in = ReportCompute::caffeineBedtime(caffeineRoutine({"overnight", "weekends"}), s, kToday);
        EXPECT_EQ(candidateKeys(in), row.keys);
        EXPECT_EQ(display(in, QStringLiteral("fact_night_hrv_low")), "50 ms");
        EXPECT_EQ(display(in, QStringLiteral("fact_night_hrv_high")), QString::number(row.hrvHigh) + " ms");
        EXPECT_EQ(display(in, QStringLiteral("fact_night_hrv_gap")), row.hrvGap);
        EXPECT_EQ(factOf(in, QStringLiteral("fact_night_hrv_high"))->label,
                  "Overnight HRV, nights at or over the split");
        EXPECT_EQ(factOf(in, QStringLiteral("fact_night_hrv_high"))->samples, 5);
        EXPECT_EQ(display(in, QStringLiteral("fact_night_rhr_low")), "55 bpm");
        EXPECT_EQ(display(in, QStringLiteral("fact_night_rhr_high")), QString::number(row.rhrHigh) + " bpm");
        EXPECT_EQ(display(in, QStringLiteral("fact_night_rhr_gap")), row.rhrGap);
        EXPECT_EQ(factOf(in, QStringLiteral("fact_night_rhr_gap"))->label,
                  "Overnight resting heart rate: some minus low caffeine");
        EXPECT_EQ(
            in.registry.pairs,
            (std::vector<ReportPair>{{"fact_night_hrv_low", "fact_night_hrv_high", "fact_night_hrv_gap"},
                                     {"fact_night_rhr_low", "fact_night_rhr_high", "fact_night_rhr_gap"}}));
        ASSERT_EQ(in.candidates.size(), 2u);
        // HRV comes before resting heart rate, and each has its own floor: 3 ms and 2 bpm.
        EXPECT_EQ(in.candidates[0].threshold, 3);
        EXPECT_EQ(in.candidates[1].threshold, 2);
        EXPECT_EQ(in.candidates[0].factIDs, (QStringList{"fact_night_hrv_high", "fact_night_hrv_low",
                                                         "fact_night_hrv_gap", "fact_high_nights"}));
        // The {{...}} names are fact ids left in the text as placeholders, so renaming a fact also
        // means changing the summaries. The closing words fit both rows because the HRV gap clears
        // its floor in both periods of each.
        EXPECT_EQ(in.candidates[0].summary,
                  "On nights with some caffeine on board, overnight hrv was {{fact_night_hrv_high}}, against "
                  "{{fact_night_hrv_low}} on nights with little, in this period and the one before.");
        // No awake values: the scatter is made, empty.
        const ReportSeries& scatter = in.registry.series.at(0);
        EXPECT_EQ(scatter.id, "series_caffeine_awake");
        EXPECT_EQ(scatter.xLabel, "Caffeine on board, mg");
        EXPECT_TRUE(scatter.points.empty());
        EXPECT_EQ(in.notes, QStringList{});
    }
}
