/*
 * Turns the readings and their smoothed trend into a chart description, without drawing anything.
 * The vertical range comes first, because without it there is no chart; then the axes, the marks
 * and the tips are filled in from the same two inputs. One half-width of normal variation serves
 * both the range and the band, so the two stay in step.
 */
#include "app/pages/vo2/Vo2Chart.h"

#include "app/kit/chart/AxisMarks.h"
#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/Theme.h"
#include "common/Numbers.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace vitrel::Vo2Chart {

namespace {

// A missing or non-finite band falls back to 0.5; a band of 0 is kept and adds no width.
double halfWidth(const Fitness::Trend& trend) {
    return trend.band && std::isfinite(*trend.band) ? *trend.band : 0.5;
}

} // namespace

std::optional<kit::Range> domain(const std::vector<MetricPoint>& points, const Fitness::Trend& trend) {
    std::optional<kit::Range> r;
    for (const MetricPoint& p : points) {
        // A NaN or infinite value would spoil the minimum and maximum, so it is passed over. The
        // first finite value seeds both ends.
        if (!std::isfinite(p.value)) continue;
        if (!r) r = kit::Range{p.value, p.value};
        r->lower = std::min(r->lower, p.value);
        r->upper = std::max(r->upper, p.value);
    }
    if (!r) return r;
    const double w = halfWidth(trend);
    // Readings from 41 to 44 with a band of 1.2 give 39 to 46. A single reading still gets a range
    // with height: 42 without a band gives 40.7 to 43.3.
    return kit::Range{r->lower - w - 0.8, r->upper + w + 0.8};
}

std::vector<kit::ChartTip> tips(const std::vector<MetricPoint>& points, const Fitness::Trend& trend,
                                const QColor& color) {
    // Of repeated days in the trend, the first one counts.
    std::map<QString, double> smoothed;
    for (const MetricPoint& s : trend.smoothed)
        smoothed.emplace(s.date, s.value);
    std::vector<kit::ChartTip> out;
    for (const kit::DatedValue& d : kit::datedValues(points)) {
        QStringList lines{fixed(d.value, 1) + QStringLiteral(" ml/kg/min")};
        // The trend is matched by the exact date key; a day it lacks gets a tip with the reading
        // alone.
        if (const auto it = smoothed.find(d.key); it != smoothed.end())
            lines.append(QStringLiteral("Trend ") + fixed(it->second, 1));
        out.push_back({d.key, d.x, d.value, kit::HealthFormat::day(d.key), lines, color});
    }
    return out;
}

kit::TippedChart trend(const std::vector<MetricPoint>& points, const Fitness::Trend& trend,
                       const QPalette& palette) {
    kit::TippedChart out;
    const auto y = domain(points, trend);
    // No finite reading leaves the chart empty. Past this point there is at least one reading,
    // which points.back() below relies on.
    if (!y) return out;
    const QColor accent = kit::Design::accent(palette);
    const QColor secondary = kit::Design::secondary(palette);
    const std::vector<kit::DatedValue> dated = kit::datedValues(points);
    const std::vector<kit::DatedValue> smooth = kit::datedValues(trend.smoothed);
    // The trend has a point on the day of each reading and no other.
    if (!dated.empty()) {
        out.spec.x = kit::LinearScale{dated.front().x, dated.back().x};
        out.spec.xAxis = kit::dateAxis(dated.front().day, dated.back().day, 5);
    }
    out.spec.y = kit::LinearScale{y->lower, y->upper};
    out.spec.yAxis = kit::valueAxis(y->lower, y->upper, 3);
    out.spec.clip = true;

    const double w = halfWidth(trend);
    if (!smooth.empty()) {
        kit::AreaMark band;
        kit::LineMark line;
        for (const kit::DatedValue& s : smooth) {
            // The band is the trend plus and minus the half-width: a smoothed 42 with 1.2 spans
            // 40.8 to 43.2. Both marks use the same curve so the band bends with its line.
            band.points.push_back({s.x, s.value - w, s.value + w});
            line.points.emplace_back(s.x, s.value);
        }
        band.color = accent;
        band.opacity = 0.13;
        band.curve = kit::kSharedCurve;
        line.color = accent;
        line.lineWidth = 2.4;
        line.curve = kit::kSharedCurve;
        out.spec.marks.push_back(band);
        out.spec.marks.push_back(line);
    }
    // The last entry counts as the latest, so the caller must pass the readings in date order. It
    // is compared by date because dated is a derived list whose positions need not match those of
    // points.
    const QString& latest = points.back().date;
    for (const kit::DatedValue& d : dated) {
        kit::PointMark dot;
        dot.x = d.x;
        dot.y = d.value;
        const bool isLatest = d.key == latest;
        dot.color = isLatest ? accent : secondary;
        dot.opacity = isLatest ? 1 : 0.55;
        dot.size = isLatest ? 60 : 26;
        out.spec.marks.push_back(dot);
    }
    if (trend.best && std::isfinite(trend.best->value)) {
        kit::RuleMark rule;
        rule.value = trend.best->value;
        rule.color = secondary;
        rule.opacity = 0.7;
        rule.lineWidth = 1;
        rule.dash = {3, 3};
        rule.label = QStringLiteral("Best ") + fixed(trend.best->value, 1);
        out.spec.marks.push_back(rule);
    }
    out.tips = tips(points, trend, accent);
    return out;
}

} // namespace vitrel::Vo2Chart
