/*
 * Builds the BMI page's two kinds of line chart as specs with tips, without drawing anything. Both
 * take their y range from BmiRules first, turn the readings into dated values, set the axes, and
 * then add marks and one tip per dated value. Without a range they return an empty chart.
 */
#include "app/pages/bmi/BmiCharts.h"

#include "app/kit/chart/AxisMarks.h"
#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/Theme.h"
#include "app/pages/bmi/BmiRules.h"
#include "common/Numbers.h"

namespace vitrel::BmiCharts {

namespace {

using kit::DatedValue;

// The x axis over the days that read, and the fixed y axis over `range`.
void setAxes(kit::ChartSpec& spec, const std::vector<DatedValue>& dated, const BodyReport::Range& range) {
    // Taking the first and last value as the ends needs the values in day order.
    if (!dated.empty()) {
        spec.x = kit::LinearScale{dated.front().x, dated.back().x};
        spec.xAxis = kit::dateAxis(dated.front().day, dated.back().day, 5);
    }
    spec.y = kit::LinearScale{range.lower, range.upper};
    spec.yAxis = kit::valueAxis(range.lower, range.upper, 3);
}

kit::LineMark line(const std::vector<DatedValue>& dated, const QColor& color, double width) {
    kit::LineMark m;
    m.points.reserve(dated.size());
    for (const DatedValue& d : dated)
        m.points.emplace_back(d.x, d.value);
    m.color = color;
    m.lineWidth = width;
    m.curve = kit::kSharedCurve;
    return m;
}

} // namespace

kit::TippedChart trend(const std::vector<MetricPoint>& points, const QPalette& palette) {
    kit::TippedChart out;
    // A range exists only when some reading is finite, so points is not empty further down and
    // points.back() is valid there.
    const auto range = BmiRules::trendRange(points);
    if (!range) return out;
    const QColor accent = kit::Design::accent(palette);
    const std::vector<DatedValue> dated = kit::datedValues(points);
    setAxes(out.spec, dated, *range);

    // Goes into the marks ahead of the line and the dot, and sets only its y limits: it belongs to
    // no particular day.
    kit::RectangleMark band;
    band.yStart = BmiRules::kHealthyLow;
    band.yEnd = BmiRules::kHealthyHigh;
    band.color = accent;
    band.opacity = 0.07;
    out.spec.marks.push_back(band);
    out.spec.marks.push_back(line(dated, accent, 2));
    // The dot stands for the latest reading, so it is left out when the last dated value belongs
    // to an earlier date than the last reading.
    if (!dated.empty() && dated.back().key == points.back().date) {
        kit::PointMark dot;
        dot.x = dated.back().x;
        dot.y = dated.back().value;
        dot.size = 50;
        dot.color = accent;
        out.spec.marks.push_back(dot);
    }
    for (const DatedValue& d : dated)
        out.tips.push_back({d.key,
                            d.x,
                            d.value,
                            kit::HealthFormat::day(d.key),
                            {QStringLiteral("BMI ") + fixed(d.value, 1)},
                            accent});
    return out;
}

kit::TippedChart small(const std::vector<MetricPoint>& points, const QString& unit, const QPalette& palette) {
    kit::TippedChart out;
    const auto range = BmiRules::smallRange(points);
    if (!range) return out;
    const QColor secondary = kit::Design::secondary(palette);
    const std::vector<DatedValue> dated = kit::datedValues(points);
    setAxes(out.spec, dated, *range);
    out.spec.marks.push_back(line(dated, secondary, 2));
    // The unit is joined on as it comes, so it must bring its own space: " kg" gives "72.5 kg",
    // "%" gives "23%".
    for (const DatedValue& d : dated)
        out.tips.push_back({d.key,
                            d.x,
                            d.value,
                            kit::HealthFormat::day(d.key),
                            {kit::HealthFormat::number(d.value) + unit},
                            secondary});
    return out;
}

} // namespace vitrel::BmiCharts
