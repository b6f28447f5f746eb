/*
 * Checks the arithmetic that compares two groups of dated values: median, variance, the size of
 * the gap and the verdict drawn from it. Plain number lists are turned into dated values by a
 * helper, because the comparison also splits each side into halves by day and asks whether both
 * halves point the same way. The table pins each verdict band at its lower edge, and the last test
 * shuffles the input to show that dates decide the halves.
 */
#include "lab/LabEngine.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vitrel;
using LabEngine::DayValue;

namespace {

// Values in day order from the given first day of March.
std::vector<DayValue> side(std::vector<double> values, int firstDay = 1) {
    std::vector<DayValue> out;
    // The day is padded to two digits so that text order equals day order. The longest side has 30
    // values and ends on 2026-03-30; more than 31 would run past the month.
    for (size_t i = 0; i < values.size(); ++i)
        out.emplace_back(QStringLiteral("2026-03-%1").arg(firstDay + int(i), 2, 10, QLatin1Char('0')),
                         values[i]);
    return out;
}

} // namespace

// An even count averages the middle pair: 1, 2, 3, 4 gives 2.5. Variance divides by n - 1: the
// five values have mean 6.5 and squared deviations summing to 0.68, and 0.68 / 4 = 0.17. One value
// gives 0, not a division by zero.
TEST(LabCompare, MedianAndVariance) {
    EXPECT_EQ(LabEngine::median({}), std::nullopt);
    EXPECT_EQ(LabEngine::median({3, 1, 2}), 2.0);
    EXPECT_EQ(LabEngine::median({4, 1, 3, 2}), 2.5);
    EXPECT_EQ(LabEngine::variance({5}), 0.0);
    EXPECT_DOUBLE_EQ(LabEngine::variance({6.0, 6.5, 7.0, 6.8, 6.2}), 0.17);
}

TEST(LabCompare, VerdictBandsConstantSidesAndHalves) {
    struct Case {
        const char* name;
        std::vector<double> without;
        std::vector<double> with;
        LabVerdict verdict;
        bool mixed;
        std::optional<double> size; // compared to 1e-3
    };
    const std::vector<double> spread{-5, -5, 0, 5, 5}; // median 0, sample variance 25
    // A shift moves the median and leaves the variance at 25, so the size is the shift over 5: 1
    // gives 0.2, 2.5 gives 0.5, 4 gives 0.8. The lower edge of a band belongs to the band.
    auto shifted = [&spread](double by) {
        std::vector<double> v;
        for (double x : spread)
            v.push_back(x + by);
        return v;
    };
    const Case cases[] = {
        {"four values on a side",
         {1, 2, 3, 4},
         std::vector<double>(30, 5.0),
         LabVerdict::tooFew,
         false,
         std::nullopt},
        {"constant and equal", {7, 7, 7, 7, 7}, {7, 7, 7, 7, 7}, LabVerdict::none, false, 0.0},
        {"constant and apart", {7, 7, 7, 7, 7}, {8, 8, 8, 8, 8}, LabVerdict::clear, false, 1.0},
        {"below 0.2", spread, shifted(0.5), LabVerdict::none, false, 0.1},
        {"exactly 0.2", spread, shifted(1), LabVerdict::small, false, 0.2},
        {"exactly 0.5", spread, shifted(2.5), LabVerdict::moderate, false, 0.5},
        {"exactly 0.8", spread, shifted(4), LabVerdict::clear, false, 0.8},
        {"worked, steady",
         {6.0, 6.5, 7.0, 6.8, 6.2},
         {7.5, 7.0, 7.8, 7.2, 7.4},
         LabVerdict::clear,
         false,
         2.487},
        {"worked, mixed",
         {6.0, 6.2, 7.0, 7.2, 7.1, 7.3},
         {7.0, 7.2, 6.0, 6.1, 6.2, 6.3},
         LabVerdict::small,
         true,
         1.508},
        // A moderate gap whose halves point different ways is capped at small.
        {"moderate, mixed", {0, 0, 10, 10, 10}, {0, 6, 0, 8, 10}, LabVerdict::small, true, 0.7906},
        // Halves that disagree never make a result below 0.2 mixed.
        {"none, halves disagree", {0, 10, 0, 10, 5}, {0, 0, 4, 10, 10}, LabVerdict::none, false, 0.1996},
    };
    for (const Case& c : cases) {
        const LabMetricResult r = LabEngine::compare(LabMetric::hrv, side(c.without), side(c.with));
        EXPECT_EQ(r.verdict, c.verdict) << c.name;
        EXPECT_EQ(r.mixed, c.mixed) << c.name;
        EXPECT_EQ(r.nWithout, qint64(c.without.size())) << c.name;
        EXPECT_EQ(r.medianWithout, LabEngine::median(c.without)) << c.name;
        EXPECT_EQ(r.medianWith, LabEngine::median(c.with)) << c.name;
        // A side with too few values has no size, yet its medians are still filled in. The
        // assertion stops the test before an empty size could be read.
        ASSERT_EQ(r.size.has_value(), c.size.has_value()) << c.name;
        if (c.size) {
            EXPECT_NEAR(*r.size, *c.size, 1e-3) << c.name;
        }
    }
    EXPECT_EQ(LabEngine::compare(LabMetric::hrv, side({6.0, 6.2, 7.0, 7.2, 7.1, 7.3}),
                                 side({7.0, 7.2, 6.0, 6.1, 6.2, 6.3}))
                  .strength(),
              QStringLiteral("Small \u00B7 mixed"));
}

// By date, the first three days go from a median of 6.2 to 7.0 and the last three from 7.2 to 6.2,
// hence mixed.
TEST(LabCompare, HalvesFollowTheDaysNotTheListOrder) {
    auto without = side({6.0, 6.2, 7.0, 7.2, 7.1, 7.3});
    auto with = side({7.0, 7.2, 6.0, 6.1, 6.2, 6.3});
    const LabMetricResult expected = LabEngine::compare(LabMetric::hrv, without, with);
    std::reverse(without.begin(), without.end());
    std::rotate(with.begin(), with.begin() + 2, with.end());
    EXPECT_EQ(LabEngine::compare(LabMetric::hrv, without, with), expected);
    EXPECT_TRUE(expected.mixed);
}
