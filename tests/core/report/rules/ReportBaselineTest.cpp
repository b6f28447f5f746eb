/*
 * Checks how a personal baseline, a heart-rate-variability range, a change sentence, the main
 * sleep device and supplement tags are worked out from hand-built data. The baseline and range
 * tests fill maps from day key to value, counting days back from a fixed date, and pass them with
 * that date to the rule under test. A baseline then decides the threshold, the band around the
 * mean and the wording of the sentence. Tests on the fixture run with a fixed time zone because
 * they walk over calendar days; the plain tests need no zone.
 */
#include "common/Days.h"
#include "report/compute/StackPairs.h"
#include "report/rules/PersonalBaseline.h"
#include "report/rules/ReportRules.h"
#include "support/Printers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vitrel;

namespace {

// A zone with a clock change inside the windows below (29 March 2026).
class ReportBaseline : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the guard exists before the test body
    // starts and is destroyed after it.
    test::ZoneGuard zone{"Europe/Warsaw"};
};

// Day keys counted back from a fixed day.
QString back(const char* from, qint64 days) {
    // A positive count goes into the past: 60 days back from 2026-04-10 is 2026-02-09, and 0 is
    // the day itself.
    return Days::shift(QString::fromUtf8(from), -days);
}

// A null source leaves the field as SleepNight initialises it, which stands for a night without a
// recorded device.
SleepNight night(const char* date, const char* source) {
    SleepNight n;
    n.date = QString::fromUtf8(date);
    if (source) n.source = QString::fromUtf8(source);
    return n;
}

} // namespace

TEST_F(ReportBaseline, BlocksOfAWeekBackFromTheDayBefore) {
    const char* before = "2026-04-10";
    // Three values in each of the nine blocks: no block counts.
    std::map<QString, double> thin;
    // Block 0 covers days 1 to 7 back and block 8 days 57 to 63. The 27 values together would be
    // plenty, but each block is judged alone and needs four.
    for (int block = 0; block < 9; ++block)
        for (int k = 1; k <= 3; ++k)
            thin[back(before, block * 7 + k)] = 50;
    EXPECT_FALSE(PersonalBaseline::make(thin, QString::fromUtf8(before), 60));

    // Four counting blocks (4, 5, 4 and 7 values); the fifth has only 3.
    std::map<QString, double> values;
    // Values are equal within a block, so each block's mean is simply that number and the expected
    // result can be worked out by hand.
    for (int k = 1; k <= 4; ++k)
        values[back(before, k)] = 10;
    for (int k = 8; k <= 12; ++k)
        values[back(before, k)] = 12;
    for (int k = 15; k <= 18; ++k)
        values[back(before, k)] = 14;
    for (int k = 22; k <= 28; ++k)
        values[back(before, k)] = 16;
    // If this block of three counted, the mean would jump from 13 to (10 + 12 + 14 + 16 + 100) / 5
    // = 30.4.
    for (int k = 29; k <= 31; ++k)
        values[back(before, k)] = 100;
    const auto baseline = PersonalBaseline::make(values, QString::fromUtf8(before), 60);
    ASSERT_TRUE(baseline);
    EXPECT_EQ(baseline->weeks, 4);
    // Each block weighs the same whatever its number of values: (10 + 12 + 14 + 16) / 4 = 13,
    // while averaging the 20 single values would give 13.4.
    EXPECT_DOUBLE_EQ(baseline->mean, 13);
    // Sample deviation of the block means: the squares 9 + 1 + 1 + 9 make 20, divided by 4 - 1.
    EXPECT_DOUBLE_EQ(baseline->spread, std::sqrt(20.0 / 3.0));
    // The reported dates are the requested 60-day window, not the days that held values; the last
    // day is the one before the given date.
    EXPECT_EQ(baseline->from, "2026-02-09");
    EXPECT_EQ(baseline->to, "2026-04-09");
    EXPECT_EQ(baseline->from, back(before, 60));
}

TEST_F(ReportBaseline, TheLastBlockReachesPastTheWindow) {
    const char* before = "2026-04-10";
    std::map<QString, double> values;
    for (int block = 0; block < 3; ++block)
        for (int k = 1; k <= 4; ++k)
            values[back(before, block * 7 + k)] = 10 + 2 * block;
    // The ninth block ends 57 days back and reaches 63; day 64 belongs to no block.
    for (int k = 60; k <= 63; ++k)
        values[back(before, k)] = 20;
    // An outlier just past the last block: counted there, it would lift that block's mean from 20
    // to 216 and the baseline mean from 14 to 63.
    values[back(before, 64)] = 1000;
    const auto baseline = PersonalBaseline::make(values, QString::fromUtf8(before), 60);
    ASSERT_TRUE(baseline);
    // Only day 60 of the ninth block lies inside the 60-day window, so the block reaches four
    // values, and counts, only with days 61 to 63.
    EXPECT_EQ(baseline->weeks, 4);
    EXPECT_DOUBLE_EQ(baseline->mean, (10 + 12 + 14 + 20) / 4.0);
}

TEST_F(ReportBaseline, AnUnreadableDayEndsTheWalk) {
    // The one entry sits under the unreadable key itself. If shifting such a key gave it back
    // unchanged, each lookup would hit this entry and the blocks would look full.
    std::map<QString, double> values{{QStringLiteral("soon"), 5}};
    EXPECT_FALSE(PersonalBaseline::make(values, QStringLiteral("soon"), 60));
    EXPECT_FALSE(PersonalBaseline::make(values, QString(), 60));
}

TEST_F(ReportBaseline, ThresholdBandAndBackToUsual) {
    // Mean 50, spread 4, 6 weeks. The threshold is the larger of the floor and scale times spread,
    // so at floor 3 and scale 1 the band runs from 46 to 54, both ends included.
    const PersonalBaseline b{50, 4, 6, QStringLiteral("2026-01-01"), QStringLiteral("2026-03-01")};
    EXPECT_EQ(b.threshold(3, 1), 4);
    EXPECT_EQ(b.threshold(5, 1), 5);
    EXPECT_EQ(b.threshold(3, 2), 8);
    EXPECT_TRUE(b.contains(54, 3, 1)); // exactly at the threshold
    EXPECT_TRUE(b.contains(46, 3, 1));
    EXPECT_FALSE(b.contains(54.5, 3, 1));
    EXPECT_TRUE(b.contains(54, 3, 2)); // 2 x 4 against max(3, 8)

    EXPECT_FALSE(ReportRules::backToUsual(60, 52, std::nullopt, 3, 1));
    // Needs the earlier value outside the band and the later one inside: 60 is above 54 and 52 is
    // within. Without a baseline there is no band to return to.
    EXPECT_TRUE(ReportRules::backToUsual(60, 52, b, 3, 1));
    EXPECT_FALSE(ReportRules::backToUsual(53, 52, b, 3, 1)); // already inside
    EXPECT_FALSE(ReportRules::backToUsual(60, 58, b, 3, 1)); // still outside
}

TEST(ReportRules, ThresholdSentence) {
    // Only the spread and the number of weeks vary here, as the sentence shows neither the mean
    // nor the dates.
    const auto baseline = [](double spread, qint64 weeks) {
        return PersonalBaseline{0, spread, weeks, QStringLiteral("2026-01-01"), QStringLiteral("2026-03-01")};
    };
    // Starts with its own space, so a metric with an empty unit, such as monotony below, ends up
    // with two spaces before the bracket.
    const QString fixedFloor = QStringLiteral(" (the fixed floor; fewer than 4 weeks of your own history).");
    struct Case {
        const char* metric;
        double threshold;
        std::optional<PersonalBaseline> baseline;
        double scale;
        std::optional<QString> unit;
        QString expected;
    };
    // The number format is chosen before rounding: from 100 up whole numbers are shown, so 100.5
    // gives 101, while 99.96 is still below 100 and prints as 100.0. With a baseline, the swing is
    // named only when scale times spread exceeds the floor. A tie goes to the floor, as with 10 x
    // 1.5 = 15 against 15.
    const Case cases[] = {
        {"steps", 120, std::nullopt, 1, std::nullopt,
         "Counted as a change: more than 120 steps" + fixedFloor},
        {"sleep", 12.5, std::nullopt, 1, std::nullopt,
         "Counted as a change: more than 12.5 min" + fixedFloor},
        {"sleep", 100.4, std::nullopt, 1, std::nullopt,
         "Counted as a change: more than 100 min" + fixedFloor},
        {"sleep", 100.5, std::nullopt, 1, std::nullopt,
         "Counted as a change: more than 101 min" + fixedFloor},
        {"sleep", 99.96, std::nullopt, 1, std::nullopt,
         "Counted as a change: more than 100.0 min" + fixedFloor},
        {"sleep", 15, std::nullopt, 1, QStringLiteral("minutes"),
         "Counted as a change: more than 15 minutes" + fixedFloor},
        {"sleep", 20, baseline(20, 6), 1, std::nullopt,
         "Counted as a change: more than 20 min (your usual week-to-week swing over 6 weeks; floor 15 min)."},
        {"sleep", 15, baseline(15, 6), 1, std::nullopt,
         "Counted as a change: more than 15 min (the floor; your week-to-week swing over 6 weeks is "
         "smaller)."},
        {"sleep", 15, baseline(10, 5), 1.5, std::nullopt,
         "Counted as a change: more than 15 min (the floor; your week-to-week swing over 5 weeks is "
         "smaller)."},
        {"vo2_floor", 3, baseline(3, 4), 1, std::nullopt,
         "Counted as a change: more than 3 mL/kg/min (your usual week-to-week swing over 4 weeks; floor 1.8 "
         "mL/kg/min)."},
        {"monotony", 2.5, std::nullopt, 1, std::nullopt, "Counted as a change: more than 2.5 " + fixedFloor},
        {"unknown", 2, baseline(1, 4), 1, std::nullopt,
         "Counted as a change: more than 2  (your usual week-to-week swing over 4 weeks; floor 0 )."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportRules::text(QString::fromUtf8(c.metric), c.threshold, c.baseline, c.scale, c.unit),
                  c.expected)
            << c.metric << " " << c.threshold;
}

// The range recomputed by offsets from today, without any calendar: today's
// rolling mean of logs against the rolling means 7 to 66 days back.
TEST_F(ReportBaseline, HrvRangeOnAFixture) {
    const char* today = "2026-04-10";
    std::vector<std::optional<double>> byOffset(80);
    for (int o = 0; o < 80; ++o) {
        // Gaps are nine days apart and the two unusable readings below are 18 apart, so any 7-day
        // window loses at most two days and keeps at least five.
        if (o % 9 == 4) continue; // a day without a reading now and then
        byOffset[o] = 45 + 8 * std::sin(o * 0.7) + (o % 4);
    }
    // The logarithm of zero is minus infinity and that of a negative number is not a number;
    // either would spoil each mean it entered.
    byOffset[2] = 0;   // skipped, not a log of zero
    byOffset[20] = -3; // skipped
    std::map<QString, double> values;
    for (int o = 0; o < 80; ++o)
        if (byOffset[o]) values[back(today, o)] = *byOffset[o];

    // Mean of the logarithms for day o and the six days before it, or nothing with fewer than four
    // usable readings.
    const auto rolling = [&](int o) -> std::optional<double> {
        double sum = 0;
        int n = 0;
        for (int k = o; k < o + 7; ++k)
            if (k < 80 && byOffset[k] && *byOffset[k] > 0) {
                sum += std::log(*byOffset[k]);
                ++n;
            }
        return n >= 4 ? std::optional<double>(sum / n) : std::nullopt;
    };
    std::vector<double> history;
    // Starting at 7 keeps the history apart from today's window, which covers offsets 0 to 6. The
    // oldest window reads up to offset 72, inside the 80 days filled.
    for (int o = 7; o <= 66; ++o)
        if (auto v = rolling(o)) history.push_back(*v);
    double mean = 0;
    for (double v : history)
        mean += v;
    mean /= double(history.size());
    double squares = 0;
    for (double v : history)
        squares += (v - mean) * (v - mean);
    // Three quarters of the sample deviation, hence the division by one less than the count.
    const double band = 0.75 * std::sqrt(squares / double(history.size() - 1));

    const auto range = ReportRules::hrvRange(values, QString::fromUtf8(today));
    ASSERT_TRUE(range);
    EXPECT_NEAR(range->current, *rolling(0), 1e-12);
    EXPECT_NEAR(range->low, mean - band, 1e-12);
    EXPECT_NEAR(range->high, mean + band, 1e-12);
    // The range is kept in logarithms; the millisecond values are their exponentials, so the
    // current one is a geometric mean.
    EXPECT_NEAR(range->currentMs(), std::exp(*rolling(0)), 1e-9);
    EXPECT_LT(range->lowMs(), range->highMs());
}

TEST_F(ReportBaseline, HrvRangeNeedsThirtyDaysOfHistoryAndAValueToday) {
    const char* today = "2026-04-10";
    // Readings for days 0..K give rolling values 7 days back up to K - 3: 29 with K = 38.
    const auto readings = [&](int last) {
        std::map<QString, double> out;
        for (int o = 0; o <= last; ++o)
            out[back(today, o)] = 40 + o % 3;
        return out;
    };
    EXPECT_FALSE(ReportRules::hrvRange(readings(38), QString::fromUtf8(today)));
    // One more day of readings allows the window 36 days back, which makes offsets 7 to 36,
    // exactly 30 values.
    EXPECT_TRUE(ReportRules::hrvRange(readings(39), QString::fromUtf8(today)));

    // Only three usable readings this week: no current value.
    auto thin = readings(70);
    // Days 4, 5 and 6 remain, one short of four. The history windows start at day 7 and are
    // untouched, so only the missing current value can cause the refusal.
    for (int o : {0, 1, 2, 3})
        thin[back(today, o)] = 0;
    EXPECT_FALSE(ReportRules::hrvRange(thin, QString::fromUtf8(today)));
    EXPECT_FALSE(ReportRules::hrvRange(readings(70), QStringLiteral("today")));
}

TEST_F(ReportBaseline, FlatHrvIsWithinItsRange) {
    // Summing the same logarithm 7 or 60 times and dividing rounds differently
    // for many values; a steady HRV must still sit inside its own range.
    const char* today = "2026-04-10";
    for (double ms = 20; ms <= 150; ms += 0.37) {
        std::map<QString, double> values;
        for (int o = 0; o <= 70; ++o)
            values[back(today, o)] = ms;
        // Only today's window contains day 3, so it divides a sum of six logarithms while most
        // history windows divide a sum of seven.
        values.erase(back(today, 3)); // a missing day: 6 values in some weeks
        const auto range = ReportRules::hrvRange(values, QString::fromUtf8(today));
        ASSERT_TRUE(range);
        EXPECT_EQ(range->position(), "within") << ms;
        EXPECT_FALSE(range->current < range->low) << ms;
        // An exact comparison on purpose: a tiny spread left over from rounding would already pull
        // the two ends apart.
        EXPECT_EQ(range->low, range->high) << ms;
    }
}

TEST(ReportRules, HrvPositionEdgesAreWithin) {
    // The fields are current, low and high; a value exactly on either end still counts as within.
    EXPECT_EQ((ReportRules::HRVRange{3.5, 3.5, 4.0}.position()), "within");
    EXPECT_EQ((ReportRules::HRVRange{4.0, 3.5, 4.0}.position()), "within");
    EXPECT_EQ((ReportRules::HRVRange{3.4, 3.5, 4.0}.position()), "below");
    EXPECT_EQ((ReportRules::HRVRange{4.1, 3.5, 4.0}.position()), "above");
}

TEST(ReportRules, MainDeviceAndSourceChange) {
    // Device names are compared without the leading possessive, with a straight or a curly
    // apostrophe, and with a no-break space treated as a plain one. The first three nights
    // therefore all count for Ring.
    const std::vector<SleepNight> nights{
        night("2026-03-01", "Anna\u2019s Ring"),
        night("2026-03-02", "Ring"),
        night("2026-03-03", "Anna's Ring"),
        night("2026-03-04", "Watch 9"),
        night("2026-03-05", nullptr),
        night("2026-03-06", "Anna\u2019s "),
        night("2026-03-08", "Watch\u00A09"),
        night("2026-03-09", "Watch 9"),
        night("2026-03-10", "Band"),
        night("2026-03-11", "Band"),
        night("2026-03-12", "Band"),
        night("2026-03-13", "Watch 9"),
    };
    const auto span = [](const char* a, const char* b) {
        return std::pair{QString::fromUtf8(a), QString::fromUtf8(b)};
    };

    EXPECT_EQ(ReportRules::mainDevice(nights, "2026-03-01", "2026-03-07"), "Ring");
    // Band and Watch 9 have three nights each: the name first in text order wins.
    EXPECT_EQ(ReportRules::mainDevice(nights, "2026-03-08", "2026-03-13"), "Band");
    EXPECT_FALSE(ReportRules::mainDevice(nights, "2026-03-05", "2026-03-06")); // no source, only a possessive
    EXPECT_FALSE(ReportRules::mainDevice(nights, "2026-04-01", "2026-04-30"));

    // The change is dated by the new device's first night in either period.
    EXPECT_EQ(
        ReportRules::sourceChange(nights, span("2026-03-01", "2026-03-07"), span("2026-03-08", "2026-03-13")),
        (ReportRules::SourceChange{QStringLiteral("2026-03-10"), QStringLiteral("Ring"),
                                   QStringLiteral("Band")}));
    // Ring leads the first period by two nights to one, yet the change is dated 3 March, because
    // Watch 9 already appears there under a possessive.
    const std::vector<SleepNight> toWatch{
        night("2026-03-01", "Ring"), night("2026-03-02", "Ring"), night("2026-03-03", "Owner's Watch 9"),
        night("2026-03-08", "Watch 9"), night("2026-03-09", "Watch\u00A09")};
    EXPECT_EQ(ReportRules::sourceChange(toWatch, span("2026-03-01", "2026-03-07"),
                                        span("2026-03-08", "2026-03-14")),
              (ReportRules::SourceChange{QStringLiteral("2026-03-03"), QStringLiteral("Ring"),
                                         QStringLiteral("Watch 9")}));
    // Ring is the main device in both periods, so nothing changed; in the next check the later
    // period has no nights and so no device to compare.
    EXPECT_FALSE(ReportRules::sourceChange(nights, span("2026-03-01", "2026-03-03"),
                                           span("2026-03-02", "2026-03-03")));
    EXPECT_FALSE(ReportRules::sourceChange(nights, span("2026-03-01", "2026-03-07"),
                                           span("2026-04-01", "2026-04-07")));
}

TEST(StackPairs, TagsBySubstringSleepFirst) {
    using StackPairs::Tag;
    // Both name and compound are searched, ignoring case, and sleep is tried before recovery, so
    // magnesium with taurine is sleep although taurine alone is recovery. The space in "tart
    // cherry" is part of the match.
    const std::tuple<const char*, std::optional<QString>, Tag> cases[] = {
        {"Magnesium Glycinate", std::nullopt, Tag::sleep},
        {"Creatine", std::nullopt, Tag::none},
        {"Night blend", QStringLiteral("GABA"), Tag::sleep},
        {"Magnesium + Taurine", std::nullopt, Tag::sleep},
        {"Taurine", std::nullopt, Tag::recovery},
        {"Calm", QStringLiteral("Ashwagandha KSM-66"), Tag::recovery},
        {"TART CHERRY", std::nullopt, Tag::sleep},
        {"Electrolytes", std::nullopt, Tag::recovery},
        {"tartcherry", std::nullopt, Tag::none},
    };
    for (const auto& [name, compound, expected] : cases)
        EXPECT_EQ(StackPairs::tag(QString::fromUtf8(name), compound), expected) << name;
    EXPECT_EQ(StackPairs::rawValue(Tag::recovery), "recovery");
}
