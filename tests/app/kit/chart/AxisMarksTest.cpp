/*
 * Checks how a chart gets its axis ticks, its curve and its label spacing, then draws one whole
 * chart with them. The axis tests build an axis from explicit values or from a range with a number
 * of marks asked, and look at the ticks that result. The curve tests sample the path finely and
 * compare it with the input points. The last test feeds axes and curved marks into a ChartView and
 * counts painted pixels, so it covers the parts working together.
 */
#include "app/kit/chart/AxisMarks.h"
#include "app/kit/chart/ChartView.h"
#include "app/kit/chart/Scales.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <string>

using namespace vitrel;

namespace {

// Points along the path, sampled finely.
std::vector<QPointF> samples(const QPainterPath& path) {
    // The range includes 2000, which gives 2001 points from 0 to 1, so both ends of the path are
    // sampled.
    std::vector<QPointF> out;
    for (int i = 0; i <= 2000; ++i)
        out.push_back(path.pointAtPercent(i / 2000.0));
    return out;
}

TEST(AxisMarks, DateAxisLabelsDaysAndDrawsNoGrid) {
    // The third date is invalid and gets no tick, which is why two remain.
    const kit::Axis axis = kit::dateAxis({QDate(2026, 3, 3), QDate(2026, 3, 10), QDate()});
    EXPECT_FALSE(axis.grid);
    ASSERT_EQ(axis.ticks.size(), 2u);
    EXPECT_EQ(axis.ticks[0].label, QStringLiteral("3 Mar"));
    // A tick's value is the Julian day as a double, so whole days are 1 apart on the axis.
    EXPECT_EQ(axis.ticks[1].value, double(QDate(2026, 3, 10).toJulianDay()));

    // Both ends count: 1 to 7 March is seven days, and seven marks asked gives one for each day.
    const kit::Axis week = kit::dateAxis(QDate(2026, 3, 1), QDate(2026, 3, 7), 7);
    EXPECT_EQ(week.ticks.size(), 7u);
    const kit::Axis year = kit::dateAxis(QDate(2025, 1, 1), QDate(2025, 12, 31), 5);
    EXPECT_LE(year.ticks.size(), 5u);
    EXPECT_FALSE(year.ticks.empty());
    EXPECT_EQ(year.ticks.front().label, QStringLiteral("1 Jan"));

    // Marks a year apart name their years, else three would read "1 Jan".
    const kit::Axis years = kit::dateAxis(QDate(2023, 1, 1), QDate(2025, 12, 31), 4);
    // Four marks were asked but only three first days of January lie in the span; the axis gives
    // three rather than filling up with other dates.
    ASSERT_EQ(years.ticks.size(), 3u);
    EXPECT_EQ(years.ticks[0].label, QStringLiteral("1 Jan 2023"));
    EXPECT_EQ(years.ticks[2].label, QStringLiteral("1 Jan 2025"));

    // A far-off date in a damaged record gives a few marks of the ages, as a season would.
    const kit::Axis ages = kit::dateAxis(QDate(1, 1, 1), QDate(9999, 12, 31), 5);
    ASSERT_FALSE(ages.ticks.empty());
    EXPECT_LE(ages.ticks.size(), 5u);
    EXPECT_TRUE(ages.ticks.front().label.startsWith(QStringLiteral("1 Jan ")))
        << ages.ticks.front().label.toStdString();
}

// However far apart its ends, a date axis gives at least one mark and no more
// than it is asked for, in order: a damaged record may name any year.
TEST(AxisMarks, DateAxisGivesAtMostTheMarksAskedOverAnySpan) {
    // The spans run from a week to a hundred million years, some starting before year 1, and the
    // marks asked from 1 to 12. A new way of choosing the step should get its awkward span added
    // here.
    const struct {
        QDate first;
        QDate last;
        int asked;
    } spans[] = {
        {QDate(2026, 3, 1), QDate(2026, 3, 7), 7},      {QDate(2025, 1, 1), QDate(2025, 12, 31), 5},
        {QDate(1, 1, 1), QDate(9999, 12, 31), 5},       {QDate(2026, 12, 16), QDate(10000, 1, 1), 4},
        {QDate(2026, 3, 29), QDate(999999, 1, 1), 4},   {QDate(2026, 3, 29), QDate(999999, 1, 1), 1},
        {QDate(1900, 1, 1), QDate(999999, 12, 31), 6},  {QDate(2026, 1, 1), QDate(20260, 3, 23), 5},
        {QDate(-9999, 1, 1), QDate(999999, 12, 31), 3}, {QDate(2026, 1, 1), QDate(100000000, 1, 1), 5},
        {QDate(2026, 1, 1), QDate(100000000, 1, 1), 2}, {QDate(2026, 2, 1), QDate(999999, 12, 31), 12},
    };
    for (const auto& s : spans) {
        SCOPED_TRACE(s.last.toString(Qt::ISODate).toStdString() + " " + std::to_string(s.asked));
        const kit::Axis axis = kit::dateAxis(s.first, s.last, s.asked);
        ASSERT_FALSE(axis.ticks.empty());
        EXPECT_LE(axis.ticks.size(), size_t(s.asked));
        for (size_t i = 0; i < axis.ticks.size(); ++i) {
            // The tick is turned back into a date, because a mark rounded to the start of a year
            // or an age could fall before the first day or after the last.
            const QDate day = kit::dayOf(axis.ticks[i].value);
            EXPECT_TRUE(day >= s.first && day <= s.last) << axis.ticks[i].label.toStdString();
            if (i > 0) {
                // Strictly less, so two ticks on the same day fail as well as ticks out of order.
                EXPECT_LT(axis.ticks[i - 1].value, axis.ticks[i].value);
            }
        }
    }
}

TEST(AxisMarks, ValueAxisIsTrailingWithGridAndSkipsValuesThatCannotShow) {
    // The NaN is dropped and the other three keep their order, so 2.5 is still at index 1.
    const kit::Axis axis = kit::valueAxis({0, 2.5, std::nan(""), 10});
    EXPECT_TRUE(axis.grid);
    EXPECT_TRUE(axis.trailing);
    ASSERT_EQ(axis.ticks.size(), 3u);
    EXPECT_EQ(axis.ticks[1].label, QStringLiteral("2.5"));

    const kit::Axis automatic = kit::valueAxis(0, 100, 3);
    EXPECT_TRUE(automatic.grid);
    EXPECT_EQ(automatic.ticks.front().value, 0);
    EXPECT_EQ(automatic.ticks.back().value, 100);
    // With NaN at one end there is no range to divide, so the axis comes back without ticks.
    EXPECT_TRUE(kit::valueAxis(std::nan(""), 1, 3).ticks.empty());
}

TEST(AxisMarks, MonotoneCurvePassesThroughEveryPointWithoutOvershoot) {
    const std::vector<std::vector<QPointF>> cases = {
        {{0, 0}, {10, 10}, {20, 10}, {30, 0}},          // a plateau and a fall
        {{0, 5}, {1, 5}, {2, 5}},                       // flat
        {{0, 0}, {1, 100}, {2, 0}, {3, 100}, {10, 50}}, // spikes, uneven spacing
        {{0, 0}, {5, 1}, {6, 50}, {20, 51}},            // a steep step
    };
    for (const auto& points : cases) {
        const QPainterPath path = kit::curvePath(points, kit::Curve::monotone);
        // The path holds one move, then three elements for each cubic segment: four points give 1
        // + 3 * 3 = 10. A straight segment would add only one, so this also proves that the curve
        // was used.
        EXPECT_EQ(path.elementCount(), 1 + 3 * int(points.size() - 1));
        for (const QPointF& p : points) {
            const auto s = samples(path);
            const auto nearest = std::min_element(s.begin(), s.end(), [&p](const QPointF& a, const QPointF& b) {
                return QLineF(a, p).length() < QLineF(b, p).length();
            });
            // Samples come close to a point but need not hit it, so half a unit is allowed for the
            // gap between two samples.
            EXPECT_LT(QLineF(*nearest, p).length(), 0.5) << p.x() << "," << p.y();
        }
        // Between two points the curve stays inside their y values.
        for (const QPointF& q : samples(path)) {
            for (size_t i = 0; i + 1 < points.size(); ++i) {
                // A sample exactly on an inner point is checked against both segments beside it,
                // which holds because that point belongs to both. On the plateau from x = 10 to 20
                // both limits are 10, so any bulge fails.
                if (q.x() < points[i].x() || q.x() > points[i + 1].x()) continue;
                const double lo = std::min(points[i].y(), points[i + 1].y());
                const double hi = std::max(points[i].y(), points[i + 1].y());
                // The small margin absorbs rounding in the curve arithmetic, not a real overshoot.
                EXPECT_GE(q.y(), lo - 1e-6);
                EXPECT_LE(q.y(), hi + 1e-6);
            }
        }
    }
}

TEST(AxisMarks, CurveFallsBackToStraightLines) {
    // Linear asked, two points, or x that does not increase: straight segments.
    const std::vector<std::vector<QPointF>> cases = {
        {{0, 0}, {1, 1}},
        {{0, 0}, {1, 1}, {1, 2}},
        {{2, 0}, {1, 1}, {0, 2}},
    };
    // Straight lines need one element per point: three points give 3, where the curve would give 1
    // + 3 * 2 = 7.
    for (const auto& points : cases)
        EXPECT_EQ(kit::curvePath(points, kit::Curve::monotone).elementCount(), int(points.size()));
    EXPECT_EQ(kit::curvePath({{0, 0}, {1, 3}, {2, 1}}, kit::Curve::linear).elementCount(), 3);
    EXPECT_TRUE(kit::curvePath({}, kit::Curve::monotone).isEmpty());
}

TEST(AxisMarks, LabelsThatWouldTouchAreLeftOut) {
    const struct {
        std::vector<double> centres;
        std::vector<double> widths;
        std::vector<bool> shown;
    } cases[] = {
        {{10, 50, 90}, {30, 30, 30}, {true, true, true}},
        {{10, 30, 50, 70}, {30, 30, 30, 30}, {true, false, true, false}},
        {{10, 10}, {20, 20}, {true, false}},
        {{}, {}, {}},
    };
    // The last argument is the gap to keep between labels. In the second case the first label ends
    // at 10 + 15 = 25; the next would start at 15 and is left out; the third starts at 35, past 25
    // + 4, and is shown. Each label is measured against the last one shown, not against one
    // already dropped. With equal centres the first wins.
    for (const auto& c : cases)
        EXPECT_EQ(kit::spacedLabels(c.centres, c.widths, 4), c.shown);
}

TEST(AxisMarks, ChartDrawsCurvedMarksAndCrowdedDateAxis) {
    // A year of daily marks on a narrow chart: labels thin out, nothing fails.
    kit::ChartSpec spec;
    spec.x = kit::LinearScale{kit::dayValue(QDate(2026, 1, 1)), kit::dayValue(QDate(2026, 1, 31))};
    spec.y = kit::LinearScale{0, 10};
    std::vector<QDate> days;
    kit::LineMark line;
    line.curve = kit::kSharedCurve;
    kit::AreaMark area;
    area.curve = kit::kSharedCurve;
    for (int i = 0; i < 31; ++i) {
        const QDate d = QDate(2026, 1, 1).addDays(i);
        days.push_back(d);
        // The sine keeps y between 1 and 9, inside the 0 to 10 scale, and the area takes the same
        // values as the line.
        line.points.emplace_back(kit::dayValue(d), 5 + 4 * std::sin(i / 3.0));
        area.points.push_back(kit::AreaPoint{kit::dayValue(d), 0, 5 + 4 * std::sin(i / 3.0)});
    }
    spec.marks = {area, line};
    spec.xAxis = kit::dateAxis(days);
    spec.yAxis = kit::valueAxis(0, 10, 3);
    kit::ChartView view;
    view.setSpec(spec);
    view.resize(240, 120);
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    // Rendering into an image lets the painting run without showing a window.
    view.render(&image);
    int inked = 0;
    // Each comparison adds 0 or 1, so the sum is the number of pixels that differ from the white
    // fill.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(inked, 500);
}

} // namespace
