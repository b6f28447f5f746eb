#include "app/kit/chart/AxisMarks.h"

#include "app/kit/format/HealthFormat.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace vitrel::kit {

namespace {

// Marks years apart would read "1 Jan", "1 Jan", "1 Jan": when two labels
// say the same, every label names its year.
Axis datedAxis(std::vector<Tick> ticks) {
    QSet<QString> seen;
    bool repeated = false;
    for (const Tick& t : ticks) {
        if (seen.contains(t.label)) {
            repeated = true;
            break;
        }
        seen.insert(t.label);
    }
    if (repeated) {
        for (Tick& t : ticks)
            t.label = dayLabel(dayOf(t.value)) + QLatin1Char(' ') + QString::number(dayOf(t.value).year());
    }
    Axis axis;
    axis.grid = false;
    axis.ticks = std::move(ticks);
    return axis;
}

} // namespace

Axis dateAxis(const std::vector<QDate>& days) {
    std::vector<Tick> ticks;
    for (const QDate& d : days)
        if (d.isValid()) ticks.push_back(Tick{dayValue(d), dayLabel(d)});
    return datedAxis(std::move(ticks));
}

Axis dateAxis(const QDate& first, const QDate& last, int desiredCount) {
    return datedAxis(dayTicks(first, last, desiredCount, dayLabel));
}

Axis valueAxis(const std::vector<double>& values) {
    Axis axis{true, {}, true, true};
    for (double v : values)
        if (std::isfinite(v)) axis.ticks.push_back(Tick{v, HealthFormat::number(v)});
    return axis;
}

Axis valueAxis(double lower, double upper, int desiredCount) {
    return Axis{true, linearTicks(lower, upper, desiredCount), true, true};
}

namespace {

double sign(double v) {
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

bool increasing(const std::vector<QPointF>& points) {
    for (size_t i = 1; i < points.size(); ++i)
        if (!(points[i].x() > points[i - 1].x())) return false;
    return true;
}

} // namespace

QPainterPath curvePath(const std::vector<QPointF>& points, Curve curve) {
    QPainterPath path;
    if (points.empty()) return path;
    path.moveTo(points.front());
    const size_t n = points.size();
    if (curve == Curve::linear || n < 3 || !increasing(points)) {
        for (size_t i = 1; i < n; ++i)
            path.lineTo(points[i]);
        return path;
    }
    // Slopes of the segments, then a tangent at each point that keeps the
    // curve from overshooting (Steffen's method): zero at a turning point,
    // never steeper than three times the gentler neighbouring slope.
    std::vector<double> h(n - 1);
    std::vector<double> s(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        h[i] = points[i + 1].x() - points[i].x();
        s[i] = (points[i + 1].y() - points[i].y()) / h[i];
    }
    std::vector<double> m(n);
    for (size_t i = 1; i + 1 < n; ++i) {
        const double p = (s[i - 1] * h[i] + s[i] * h[i - 1]) / (h[i - 1] + h[i]);
        m[i] = (sign(s[i - 1]) + sign(s[i])) *
               std::min({std::fabs(s[i - 1]), std::fabs(s[i]), 0.5 * std::fabs(p)});
    }
    // At the ends: the tangent of the parabola through the end segment that
    // meets the neighbour's tangent.
    m[0] = (3 * s[0] - m[1]) / 2;
    m[n - 1] = (3 * s[n - 2] - m[n - 2]) / 2;
    for (size_t i = 0; i + 1 < n; ++i) {
        const double third = h[i] / 3;
        const QPointF& a = points[i];
        const QPointF& b = points[i + 1];
        path.cubicTo(QPointF(a.x() + third, a.y() + third * m[i]), QPointF(b.x() - third, b.y() - third * m[i + 1]),
                     b);
    }
    return path;
}

std::vector<bool> spacedLabels(const std::vector<double>& centres, const std::vector<double>& widths,
                               double gap) {
    std::vector<bool> shown(centres.size(), false);
    bool any = false;
    double lastRight = 0;
    for (size_t i = 0; i < centres.size() && i < widths.size(); ++i) {
        const double left = centres[i] - widths[i] / 2;
        if (any && left < lastRight + gap) continue;
        shown[i] = true;
        any = true;
        lastRight = centres[i] + widths[i] / 2;
    }
    return shown;
}

} // namespace vitrel::kit
