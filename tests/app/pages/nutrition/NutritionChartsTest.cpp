// The nutrition charts as specs: the week's bars, domains and tips, and the
// month's trend lines with their padded ranges.

#include "app/kit/chart/AxisMarks.h"
#include "app/pages/nutrition/NutritionCharts.h"
#include "support/Printers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace vitrel;
using namespace vitrel::test;
namespace C = vitrel::NutritionCharts;

namespace {

// Checks the chart builders through the specs they return, without drawing anything. Short lists
// of days go into the week and trend functions, and the tests compare the resulting domains,
// marks, axes and hover tips with values worked out by hand. Unreadable dates and missing values
// are mixed in, because the charts must leave them out and still give a usable scale. This fixed
// day stands in for the current date wherever a week falls back on today.
const QDate kToday(2026, 3, 10);

// Builds a week from date and calorie pairs. Date texts go in unchecked, so a test can plant an
// unreadable one, and {} means that nothing was logged, which differs from a logged 0.
std::vector<WeekColumn> week(std::initializer_list<std::pair<const char*, std::optional<double>>> days) {
    std::vector<WeekColumn> out;
    for (const auto& [date, kcal] : days)
        out.push_back({QString::fromLatin1(date), kcal, std::nullopt});
    return out;
}

// A spec's marks are variants of several kinds; this keeps the bars alone, in drawing order.
std::vector<kit::BarMark> bars(const kit::ChartSpec& spec) {
    std::vector<kit::BarMark> out;
    for (const auto& m : spec.marks)
        if (const auto* b = std::get_if<kit::BarMark>(&m)) out.push_back(*b);
    return out;
}

} // namespace

// The domain comes from the columns and not from today: the full week ends on 9 March although
// kToday is the 10th.
TEST(NutritionCharts, TheWeekDomainRunsFromTheFirstToTheLastColumnAndNeverFails) {
    ZoneGuard zone("UTC");
    const auto full = week({{"2026-03-03", 2000}, {"2026-03-04", {}}, {"2026-03-05", {}}, {"2026-03-06", 1800},
                            {"2026-03-07", {}}, {"2026-03-08", {}}, {"2026-03-09", {}}});
    EXPECT_EQ(C::weekDomain(full, kToday), std::pair(QDate(2026, 3, 3), QDate(2026, 3, 9)));

    struct Case {
        const char* why;
        std::vector<WeekColumn> week;
        std::pair<QDate, QDate> want;
    };
    // With "bad" first, the start falls back to 10 March, which lies after the end, 5 March; the
    // two are then put in order, giving 5 to 10 March. With "bad" last, the end falls back to the
    // start, giving a single day.
    const Case cases[] = {
        {"an empty week is today", {}, {kToday, kToday}},
        {"a reversed week is read in date order",
         week({{"2026-03-09", 1}, {"2026-03-03", 1}}),
         {QDate(2026, 3, 3), QDate(2026, 3, 9)}},
        {"an unreadable first day is today", week({{"bad", 1}, {"2026-03-05", 1}}), {QDate(2026, 3, 5), kToday}},
        {"an unreadable last day is the first", week({{"2026-03-05", 1}, {"bad", 1}}),
         {QDate(2026, 3, 5), QDate(2026, 3, 5)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(C::weekDomain(c.week, kToday), c.want) << c.why;
        // The chart is built from the same odd weeks, since the domain feeds its slots and even an
        // empty week needs at least one.
        const C::Block b = C::weekChart(c.week, C::Measure::Kcal, QStringLiteral("kcal"), Qt::green, kToday);
        const auto* scale = std::get_if<kit::SlotScale>(&b.spec.x);
        ASSERT_NE(scale, nullptr) << c.why;
        EXPECT_GE(scale->count, 1) << c.why;
    }
}

TEST(NutritionCharts, WeekBarsTipsAndHeadroom) {
    ZoneGuard zone("UTC");
    auto w = week({{"2026-03-03", 2000}, {"2026-03-04", {}}, {"2026-03-05", 0}, {"bad-day", 900},
                   {"2026-03-07", 1500.5}, {"2026-03-08", {}}, {"2026-03-09", 1800}});
    const C::Block kcal = C::weekChart(w, C::Measure::Kcal, QStringLiteral("kcal"), Qt::green, kToday);
    EXPECT_EQ(kcal.title, QStringLiteral("Calories, last 7 days"));
    EXPECT_EQ(kcal.height, 120);
    // The tallest bar is 2000, and 15% of headroom makes 2300.
    EXPECT_EQ(kcal.spec.y, kit::Scale(kit::LinearScale{0, 2300}));
    const auto b = bars(kcal.spec);
    ASSERT_EQ(b.size(), 4u); // no bar for a missing value or an unreadable day
    EXPECT_EQ(b[0].x, kit::dayValue(QDate(2026, 3, 3)));
    EXPECT_EQ(b[1].yEnd, 0); // a zero is a bar of height 0
    EXPECT_EQ(b[0].cornerRadius, 3);
    ASSERT_EQ(kcal.tips.size(), 4u);
    EXPECT_EQ(kcal.tips[0].id, QStringLiteral("2026-03-03"));
    EXPECT_EQ(kcal.tips[0].title, QStringLiteral("3 Mar"));
    EXPECT_EQ(kcal.tips[1].lines, QStringList{QStringLiteral("0 kcal")});
    // Index 2 is 7 March, as the empty 4 March has no tip. Its 1500.5 rounds up to 1501.
    EXPECT_EQ(kcal.tips[2].lines, QStringList{QStringLiteral("1501 kcal")});
    EXPECT_EQ(kcal.spec.xAxis, kit::dateAxis(QDate(2026, 3, 3), QDate(2026, 3, 9), 5));
    EXPECT_EQ(kcal.spec.yAxis, kit::valueAxis(0, 2300, 3));

    // Protein: the title follows the unit; a top below 1 is raised to 1.
    for (auto& c : w)
        c.protein.reset();
    // Index 6 is 9 March, now the only column with protein. Its 0.4 is raised to 1 for the scale,
    // hence 1.15, while the tip rounds the value itself to 0 g.
    w[6].protein = 0.4;
    const C::Block protein = C::weekChart(w, C::Measure::Protein, QStringLiteral("g"), Qt::green, kToday);
    EXPECT_EQ(protein.title, QStringLiteral("Protein, last 7 days"));
    EXPECT_EQ(protein.spec.y, kit::Scale(kit::LinearScale{0, 1.15}));
    ASSERT_EQ(protein.tips.size(), 1u);
    EXPECT_EQ(protein.tips[0].lines, QStringList{QStringLiteral("0 g")});

    // Nothing logged: no bars, no tips, 0 … 1.15.
    const C::Block none = C::weekChart(week({{"2026-03-03", {}}}), C::Measure::Kcal, QStringLiteral("kcal"),
                                       Qt::green, kToday);
    EXPECT_TRUE(none.spec.marks.empty());
    EXPECT_TRUE(none.tips.empty());
    // Without any value the top is also taken as 1, so the scale never collapses to zero height.
    EXPECT_EQ(none.spec.y, kit::Scale(kit::LinearScale{0, 1.15}));
}

TEST(NutritionCharts, TrendRangesAndLines) {
    ZoneGuard zone("UTC");
    struct Case {
        std::vector<MetricPoint> points;
        kit::Range want;
    };
    // The padding is a fifth of the span but at least 1. From 1500 to 2500 it is 200 on each side,
    // from 90 to 100 it is 2, and two equal values get 1. No points give the range 0 to 1 padded
    // by 1.
    const Case cases[] = {
        {{{QStringLiteral("2026-03-01"), 2000}, {QStringLiteral("2026-03-02"), 2000}}, {1999, 2001}},
        {{{QStringLiteral("2026-03-01"), 1500}, {QStringLiteral("2026-03-02"), 2500}}, {1300, 2700}},
        {{{QStringLiteral("2026-03-01"), 90}, {QStringLiteral("2026-03-02"), 100}}, {88, 102}},
        {{}, {-1, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(C::trendRange(c.points), c.want);

    const std::vector<MetricPoint> points = {{QStringLiteral("2026-03-01"), 1500},
                                             {QStringLiteral("junk"), 1700},
                                             {QStringLiteral("2026-03-05"), 2500.5}};
    const C::Block b = C::trendChart(QStringLiteral("Calories"), points, QStringLiteral("kcal"), Qt::green);
    EXPECT_EQ(b.title, QStringLiteral("Calories, logged days"));
    EXPECT_EQ(b.height, 140);
    ASSERT_EQ(b.spec.marks.size(), 1u);
    const auto& line = std::get<kit::LineMark>(b.spec.marks[0]);
    EXPECT_EQ(line.curve, kit::kSharedCurve);
    // Stops the test before line.points[1] is read.
    ASSERT_EQ(line.points.size(), 2u); // the unreadable day is left out
    EXPECT_EQ(line.points[1], QPointF(kit::dayValue(QDate(2026, 3, 5)), 2500.5));
    ASSERT_EQ(b.tips.size(), 2u);
    EXPECT_EQ(b.tips[1].lines, QStringList{QStringLiteral("2501 kcal")});
    // The axis runs between the first and last readable days on a linear scale, so the gap from 1
    // to 5 March keeps its true width.
    EXPECT_EQ(b.spec.x, kit::Scale(kit::LinearScale{kit::dayValue(QDate(2026, 3, 1)),
                                                    kit::dayValue(QDate(2026, 3, 5))}));
    // The range is taken from the same three points, junk day included. Its 1700 lies between 1500
    // and 2500.5, so it does not move the limits.
    const kit::Range y = C::trendRange(points);
    EXPECT_EQ(b.spec.y, kit::Scale(kit::LinearScale{y.lower, y.upper}));
    EXPECT_EQ(b.spec.yAxis, kit::valueAxis(y.lower, y.upper, 3));
}
