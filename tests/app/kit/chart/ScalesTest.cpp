/*
 * Checks the arithmetic beneath the charts, from choosing a round step, through ticks and widened
 * domains, to fractions of an axis and pixel positions. A scale turns a value into a fraction,
 * with 0 and 1 as the ends of its domain, and ScaleGeometry multiplies that by the plot's size and
 * turns y upside down. Values that cannot be placed give an empty optional or an empty list, and
 * the tests cover such input beside the ordinary cases. Date ticks are also compared with a slow
 * reference that lists every month start.
 */
#include "app/kit/chart/Scales.h"
#include "app/kit/chart/ChartGeometry.h"
#include "app/kit/chart/ScaleGeometry.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <limits>

using namespace vitrel;

namespace {

// Separates the numbers from the texts, so that a failing comparison shows which of the two is
// wrong.
std::vector<double> values(const std::vector<kit::Tick>& ticks) {
    std::vector<double> out;
    for (const kit::Tick& t : ticks)
        out.push_back(t.value);
    return out;
}

QStringList labels(const std::vector<kit::Tick>& ticks) {
    QStringList out;
    for (const kit::Tick& t : ticks)
        out << t.label;
    return out;
}

// The raw step is the span divided by the desired count, and nearest is meant by ratio. For 100 /
// 3 = 33.3, 20 is closer by difference, but 50 is only 1.5 times away against 1.67, so 50 wins.
// For 9 / 3 = 3 the same rule gives 2.
TEST(Scales, NiceStepIsOneTwoOrFiveNearestTheRawStep) {
    const struct {
        double span;
        int desired;
        double step;
    } cases[] = {
        {10, 5, 2},  {100, 3, 50},    {7, 3, 2},  {9, 3, 2},   {1, 5, 0.2},     {0.3, 3, 0.1},
        {80, 4, 20}, {1000, 1, 1000}, {13, 5, 2}, {6.6, 3, 2}, {0.07, 3, 0.02}, {1e6, 4, 200000},
    };
    for (const auto& c : cases) {
        const auto s = kit::niceStep(c.span, c.desired);
        ASSERT_TRUE(s) << c.span;
        EXPECT_DOUBLE_EQ(*s, c.step) << c.span << " / " << c.desired;
    }
    const double inf = std::numeric_limits<double>::infinity();
    // A span that is zero, negative or not finite has no step at all, so callers must check the
    // optional.
    for (double bad : {0.0, -1.0, std::nan(""), inf})
        EXPECT_FALSE(kit::niceStep(bad, 3)) << bad;
}

// The desired count is only a guide: 0 to 10 with 5 wanted gives six ticks. Ticks stay inside the
// domain, so 52.3 to 58.9 with a step of 2 starts at 54 and ends at 58.
TEST(Scales, LinearTicksAreExactMultiplesInsideTheDomain) {
    const struct {
        double lower, upper;
        int desired;
        std::vector<double> ticks;
        QStringList labels;
    } cases[] = {
        {0, 10, 5, {0, 2, 4, 6, 8, 10}, {"0", "2", "4", "6", "8", "10"}},
        {0, 1, 5, {0, 0.2, 0.4, 0.6, 0.8, 1}, {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
        {0, 0.3, 3, {0, 0.1, 0.2, 0.3}, {"0", "0.1", "0.2", "0.3"}},
        {-3, 7, 4, {-2, 0, 2, 4, 6}, {"-2", "0", "2", "4", "6"}},
        {52.3, 58.9, 3, {54, 56, 58}, {"54", "56", "58"}},
        {10, 0, 2, {0, 5, 10}, {"0", "5", "10"}}, // a reversed domain reads the same
        {5, 5, 3, {5}, {"5"}},
        {0, 2.5, 5, {0, 0.5, 1, 1.5, 2, 2.5}, {"0", "0.5", "1", "1.5", "2", "2.5"}},
    };
    for (const auto& c : cases) {
        const auto ticks = kit::linearTicks(c.lower, c.upper, c.desired);
        // The values are compared exactly, so ticks cannot be built by adding up the step: three
        // times 0.1 in doubles is slightly more than 0.3. The end must not get lost to rounding
        // either, as 0.3 / 0.1 comes out just below 3.
        EXPECT_EQ(values(ticks), c.ticks) << c.lower << ".." << c.upper;
        EXPECT_EQ(labels(ticks), c.labels) << c.lower << ".." << c.upper;
    }
    EXPECT_TRUE(kit::linearTicks(std::nan(""), 1, 3).empty());
    EXPECT_TRUE(kit::linearTicks(0, std::numeric_limits<double>::infinity(), 3).empty());
}

// The last argument pulls zero into the domain before the step is chosen. For -4.2 to -1 that
// gives a span of 4.2, a raw step of 1.4 and a step of 1, hence -5 to 0. Equal or invalid bounds
// still yield a domain with some width, such as 4.5 to 5.5 around 5.
TEST(Scales, NiceDomainWidensToWholeSteps) {
    EXPECT_EQ(kit::niceDomain(3, 97, 5, true), (kit::LinearScale{0, 100}));
    EXPECT_EQ(kit::niceDomain(52.3, 58.9, 3, false), (kit::LinearScale{52, 60}));
    EXPECT_EQ(kit::niceDomain(-4.2, -1, 3, true), (kit::LinearScale{-5, 0}));
    EXPECT_EQ(kit::niceDomain(0, 0, 3, true), (kit::LinearScale{0, 1}));
    EXPECT_EQ(kit::niceDomain(5, 5, 3, false), (kit::LinearScale{4.5, 5.5}));
    EXPECT_EQ(kit::niceDomain(std::nan(""), 5, 3, false), (kit::LinearScale{0, 1}));
}

TEST(Scales, LinearValueToFraction) {
    const kit::LinearScale s{0, 100};
    EXPECT_EQ(s.fraction(25), 0.25);
    EXPECT_EQ(s.fraction(0), 0.0);
    EXPECT_EQ(s.fraction(150), 1.5); // beyond the domain: outside 0..1, clipped by the plot
    EXPECT_FALSE(s.fraction(std::nan("")));
    // A domain without width would divide by zero, so a value on it lands in the middle.
    EXPECT_EQ((kit::LinearScale{5, 5}).fraction(7), 0.5);
    EXPECT_FALSE((kit::LinearScale{0, std::numeric_limits<double>::infinity()}).fraction(1));
}

// A value's fraction is its distance from the first slot plus one half, divided by the count,
// which puts whole numbers at the centre of their band. Bands exist only for whole slots within
// the count, whereas fraction() also accepts the half steps at the edges.
TEST(Scales, BandSlotsCentreTheirValues) {
    const kit::SlotScale s{0, 14}; // the fixed -0.5 ... 13.5 slots of a two-week bar chart
    EXPECT_DOUBLE_EQ(*s.fraction(0), 0.5 / 14);
    EXPECT_DOUBLE_EQ(*s.fraction(13), 13.5 / 14);
    EXPECT_DOUBLE_EQ(*s.fraction(-0.5), 0);
    EXPECT_DOUBLE_EQ(*s.fraction(13.5), 1);
    EXPECT_EQ(s.band(3), (kit::Range{3.0 / 14, 4.0 / 14}));
    EXPECT_FALSE(s.band(3.5));
    EXPECT_FALSE(s.band(14));
    EXPECT_FALSE(s.band(-1));
    EXPECT_FALSE((kit::SlotScale{0, 0}).fraction(0));
}

TEST(Scales, DayAxisHasOneBandPerDayKeyedByJulianNumber) {
    const QDate first(2026, 3, 1);
    const QDate last(2026, 3, 7);
    const kit::SlotScale s = kit::SlotScale::days(first, last);
    EXPECT_EQ(s.count, 7);
    EXPECT_EQ(s.band(kit::dayValue(first)), (kit::Range{0, 1.0 / 7}));
    EXPECT_EQ(s.band(kit::dayValue(last)), (kit::Range{6.0 / 7, 1}));
    // 4 March is three days after the first, so it sits at (3 + 0.5) / 7 = 0.5.
    EXPECT_DOUBLE_EQ(*s.fraction(kit::dayValue(QDate(2026, 3, 4))), 0.5);
    EXPECT_FALSE(s.band(kit::dayValue(QDate(2026, 3, 8))));
    EXPECT_EQ(kit::dayOf(kit::dayValue(last)), last);
    // Dates in the wrong order give zero slots, and such a scale has no fractions, as the test
    // above shows.
    EXPECT_EQ(kit::SlotScale::days(last, first).count, 0);
}

TEST(Scales, DayTicksTakeTheFirstStrideThatFits) {
    const auto week = kit::dayTicks(QDate(2026, 3, 1), QDate(2026, 3, 7), 7, nullptr);
    EXPECT_EQ(labels(week), (QStringList{"1 Mar", "2 Mar", "3 Mar", "4 Mar", "5 Mar", "6 Mar", "7 Mar"}));
    EXPECT_EQ(week.front().value, kit::dayValue(QDate(2026, 3, 1)));

    // Fourteen days at a stride of one would need 14 labels. A stride of two gives 7, which just
    // fits the limit.
    const auto fortnight = kit::dayTicks(QDate(2026, 3, 1), QDate(2026, 3, 14), 7, nullptr);
    EXPECT_EQ(labels(fortnight),
              (QStringList{"1 Mar", "3 Mar", "5 Mar", "7 Mar", "9 Mar", "11 Mar", "13 Mar"}));

    // These 86 days need 13 labels at weekly steps but only 7 at fourteen-day steps. The strides
    // count from the first day, not from a calendar week.
    const auto quarter = kit::dayTicks(QDate(2026, 1, 5), QDate(2026, 3, 31), 8, nullptr);
    EXPECT_EQ(labels(quarter),
              (QStringList{"5 Jan", "19 Jan", "2 Feb", "16 Feb", "2 Mar", "16 Mar", "30 Mar"}));

    // Beyond fourteen-day steps: month starts, aligned to January.
    const auto year = kit::dayTicks(QDate(2026, 1, 1), QDate(2026, 12, 31), 6, nullptr);
    EXPECT_EQ(labels(year), (QStringList{"1 Jan", "1 Mar", "1 May", "1 Jul", "1 Sep", "1 Nov"}));
    const auto years = kit::dayTicks(QDate(2024, 2, 10), QDate(2026, 12, 31), 4, nullptr);
    ASSERT_EQ(years.size(), 2u); // every 6th month would give 5 ticks
    EXPECT_EQ(kit::dayOf(years[0].value), QDate(2025, 1, 1));
    EXPECT_EQ(kit::dayOf(years[1].value), QDate(2026, 1, 1));

    // A null function gives the default "1 Mar" style of label, while a function passed in
    // supplies the text for each tick.
    const auto named = kit::dayTicks(QDate(2026, 3, 2), QDate(2026, 3, 3), 7, [](const QDate& d) {
        return QLocale::c().dayName(d.dayOfWeek(), QLocale::ShortFormat);
    });
    EXPECT_EQ(labels(named), (QStringList{"Mon", "Tue"}));
    EXPECT_TRUE(kit::dayTicks(QDate(2026, 3, 3), QDate(2026, 3, 2), 7, nullptr).empty());
}

// The month rule as written out: every month start listed, then each stride
// tried over the whole list.
std::vector<QDate> listedMonthTicks(const QDate& first, const QDate& last, int maxCount) {
    // Moves to the first month start that is not before the range, so a range beginning mid-month
    // skips that month.
    QDate start(first.year(), first.month(), 1);
    if (start < first) start = start.addMonths(1);
    std::vector<QDate> starts;
    for (QDate d = start; d.isValid() && d <= last; d = d.addMonths(1))
        starts.push_back(d);
    // The strides run 1, 2, 3, 6, 12, 24 and then on by whole years. The upper bound ends the loop
    // even if no stride ever meets the limit.
    for (int stride = 1;; stride = stride < 3 ? stride + 1 : stride < 6 ? 6 : stride + 12 - stride % 12) {
        std::vector<QDate> kept;
        for (const QDate& d : starts)
            if ((d.year() * 12 + d.month() - 1) % stride == 0) kept.push_back(d);
        if (qsizetype(kept.size()) <= maxCount || stride > 12 * 10000) return kept;
    }
}

TEST(Scales, DayTicksOverAnySpanLabelOnlyTheMarksTheyKeep) {
    // Month strides counted rather than listed give the same marks.
    const struct {
        QDate first;
        QDate last;
        int maxCount;
    } spans[] = {
        {QDate(2026, 1, 20), QDate(2026, 6, 2), 5},  {QDate(2024, 2, 10), QDate(2026, 12, 31), 4},
        {QDate(2023, 7, 1), QDate(2026, 12, 14), 5}, {QDate(1990, 5, 5), QDate(2026, 1, 1), 5},
        {QDate(2026, 1, 2), QDate(2026, 1, 30), 1},  {QDate(1800, 1, 1), QDate(2100, 1, 1), 3},
        {QDate(2019, 12, 31), QDate(2027, 1, 1), 8}, {QDate(1, 1, 1), QDate(400, 12, 31), 5},
    };
    for (const auto& s : spans) {
        std::vector<QDate> days;
        for (const kit::Tick& t : kit::dayTicks(s.first, s.last, s.maxCount, nullptr))
            days.push_back(kit::dayOf(t.value));
        EXPECT_EQ(days, listedMonthTicks(s.first, s.last, s.maxCount))
            << s.first.toString(Qt::ISODate).toStdString() << " "
            << s.last.toString(Qt::ISODate).toStdString();
    }

    // The work is the marks kept: a night dated 9999 labels no more than a season does.
    for (const auto& [first, last] :
         {std::pair{QDate(2026, 3, 1), QDate(2026, 5, 31)}, std::pair{QDate(1, 1, 1), QDate(9999, 12, 31)}}) {
        int labelled = 0;
        // The label function counts its own calls, which must equal the number of ticks returned.
        // Formatting candidates that are dropped later would raise the count.
        const auto ticks = kit::dayTicks(first, last, 5, [&labelled](const QDate& d) {
            ++labelled;
            return kit::dayLabel(d);
        });
        EXPECT_FALSE(ticks.empty());
        EXPECT_LE(ticks.size(), 5u);
        EXPECT_EQ(labelled, int(ticks.size()));
    }
    const auto ages = kit::dayTicks(QDate(1, 1, 1), QDate(9999, 12, 31), 5, nullptr);
    ASSERT_FALSE(ages.empty());
    EXPECT_EQ(kit::dayOf(ages.front().value).month(), 1);
    EXPECT_EQ(kit::dayOf(ages.front().value).day(), 1);
}

// Positions are relative to the plot, with y growing downwards: 2.5 of 10 lies at 75 of 100. Only
// point() adds the plot's corner, so slot 0 at x = 5 becomes 15 and the top becomes 20.
TEST(Scales, GeometryPutsValuesInThePlot) {
    const kit::ScaleGeometry g(QRectF(10, 20, 140, 100), kit::SlotScale{0, 14}, kit::LinearScale{0, 10});
    EXPECT_DOUBLE_EQ(*g.xPosition(0), 5);
    EXPECT_EQ(g.xBand(0), (kit::Range{0, 10}));
    EXPECT_EQ(g.xBand(13), (kit::Range{130, 140}));
    EXPECT_DOUBLE_EQ(*g.yPosition(10), 0);
    EXPECT_DOUBLE_EQ(*g.yPosition(0), 100);
    EXPECT_DOUBLE_EQ(*g.yPosition(2.5), 75);
    EXPECT_FALSE(g.yBand(2.5));
    EXPECT_EQ(g.point(0, 10), QPointF(15, 20));
    EXPECT_FALSE(g.point(std::nan(""), 1));
    // A geometry built without a plot answers with nothing rather than with zero.
    EXPECT_FALSE(kit::ScaleGeometry().plotFrame());
    EXPECT_FALSE(kit::ScaleGeometry().xPosition(1));
}

} // namespace
