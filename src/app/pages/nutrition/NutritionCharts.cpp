/*
 * Turns nutrition numbers into chart blocks: marks, scales, axes and hover tips, with no widget
 * involved. weekChart() draws one bar per readable day and takes its span from weekDomain() and
 * its height from weekTop(); trendChart() draws a line and takes its y range from trendRange().
 * Both read date keys through dayOf() and build tips through tipFor(), so a mark and its tip share
 * the same x value. The functions keep no state, and their result depends on their arguments
 * alone.
 */
#include "app/pages/nutrition/NutritionCharts.h"

#include "app/kit/chart/AxisMarks.h"
#include "app/kit/format/HealthFormat.h"
#include "app/pages/nutrition/NutritionText.h"
#include "common/Days.h"

#include <algorithm>
#include <cmath>

namespace vitrel::NutritionCharts {

namespace {

std::optional<QDate> dayOf(const QString& key) {
    return Days::day(key);
}

std::optional<double> valueOf(const WeekColumn& column, Measure measure) {
    return measure == Measure::Kcal ? column.kcal : column.protein;
}

kit::ChartTip tipFor(const QString& key, const QDate& day, double value, const QString& unit,
                     const QColor& color) {
    return kit::ChartTip{key,  kit::dayValue(day), value, kit::HealthFormat::day(key), {tipLine(value, unit)},
                         color};
}

} // namespace

QString tipLine(double value, const QString& unit) {
    return NutritionText::whole(value) + u' ' + unit;
}

// The fallbacks chain: an unreadable first date becomes today, and an unreadable last date becomes
// the start. An empty week therefore gives today to today, a domain of a single day.
std::pair<QDate, QDate> weekDomain(const std::vector<WeekColumn>& week, const QDate& today) {
    const std::optional<QDate> first = week.empty() ? std::nullopt : dayOf(week.front().date);
    const QDate start = first.value_or(today);
    const std::optional<QDate> last = week.empty() ? std::nullopt : dayOf(week.back().date);
    const QDate end = last.value_or(start);
    return start <= end ? std::pair{start, end} : std::pair{end, start};
}

double weekTop(const std::vector<WeekColumn>& week, Measure measure) {
    // Starting at 1 keeps the y scale from collapsing to 0…0 when there is no value or all are
    // zero.
    double top = 1;
    for (const WeekColumn& c : week)
        if (const auto v = valueOf(c, measure); v && std::isfinite(*v)) top = std::max(top, *v);
    return top;
}

Block weekChart(const std::vector<WeekColumn>& week, Measure measure, const QString& unit, const QColor& color,
                const QDate& today) {
    Block b;
    b.title = unit == QStringLiteral("kcal") ? QStringLiteral("Calories, last 7 days")
                                             : QStringLiteral("Protein, last 7 days");
    b.height = 120;
    const auto [first, last] = weekDomain(week, today);
    // The 15 % of headroom keeps the tallest bar below the top edge: a largest value of 2000 gives
    // an axis up to 2300.
    const double upper = weekTop(week, measure) * 1.15;
    b.spec.x = kit::SlotScale::days(first, last);
    b.spec.y = kit::LinearScale{0, upper};
    for (const WeekColumn& c : week) {
        const auto v = valueOf(c, measure);
        const auto day = dayOf(c.date);
        // A day without a value gets neither bar nor tip, so it shows as a gap in the week and not
        // as a zero.
        if (!v || !day) continue;
        kit::BarMark bar;
        bar.x = kit::dayValue(*day);
        bar.yEnd = *v;
        bar.color = color;
        bar.cornerRadius = 3;
        b.spec.marks.push_back(bar);
        b.tips.push_back(tipFor(c.date, *day, *v, unit, color));
    }
    b.spec.xAxis = kit::dateAxis(first, last, 5);
    b.spec.yAxis = kit::valueAxis(0, upper, 3);
    return b;
}

kit::Range trendRange(const std::vector<MetricPoint>& points) {
    double lo = 0;
    double hi = 1;
    if (!points.empty()) {
        const auto [min, max] = std::minmax_element(points.begin(), points.end(), [](const auto& a, const auto& b) {
            return a.value < b.value;
        });
        lo = min->value;
        hi = max->value;
    }
    // Values from 1800 to 2200 get a pad of 80 and the range 1720…2280. A flat line at 90 would
    // get a pad of 0, so the minimum of 1 opens it to 89…91. No points give −1…2.
    const double pad = std::max(0.2 * (hi - lo), 1.0);
    return {lo - pad, hi + pad};
}

Block trendChart(const QString& title, const std::vector<MetricPoint>& points, const QString& unit,
                 const QColor& color) {
    Block b;
    b.title = title + QStringLiteral(", logged days");
    b.height = 140;
    const kit::Range y = trendRange(points);
    kit::LineMark line;
    line.color = color;
    line.curve = kit::kSharedCurve;
    std::vector<QDate> days;
    days.reserve(points.size());
    line.points.reserve(points.size());
    b.tips.reserve(points.size());
    for (const MetricPoint& p : points) {
        const auto day = dayOf(p.date);
        if (!day) continue;
        line.points.emplace_back(kit::dayValue(*day), p.value);
        days.push_back(*day);
        b.tips.push_back(tipFor(p.date, *day, p.value, unit, color));
    }
    QDate first = days.empty() ? QDate() : *std::min_element(days.begin(), days.end());
    QDate last = days.empty() ? QDate() : *std::max_element(days.begin(), days.end());
    // With no readable date the x scale falls back to 0…1 so that it still has a width, and the
    // date axis is left out below.
    b.spec.x = kit::LinearScale{first.isValid() ? kit::dayValue(first) : 0,
                                last.isValid() ? kit::dayValue(last) : 1};
    b.spec.y = kit::LinearScale{y.lower, y.upper};
    b.spec.marks.push_back(line);
    if (first.isValid()) b.spec.xAxis = kit::dateAxis(first, last, 5);
    b.spec.yAxis = kit::valueAxis(y.lower, y.upper, 3);
    return b;
}

} // namespace vitrel::NutritionCharts
