#pragma once

#include "app/kit/chart/Scales.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

// The marks a chart is drawn with, as plain values in data coordinates. An
// invalid (default) colour means the palette's primary colour, so a chart
// follows light and dark without rebuilding its marks.
namespace vitrel::kit {

// How a line or an area's edges run between their points: straight, or a
// smooth curve through every point that never overshoots between two points
// (a monotone cubic).
enum class Curve { linear, monotone };

// The one curve the charts of the health pages draw every line and area with.
constexpr Curve kSharedCurve = Curve::monotone;

// A bar from yStart to yEnd (a ranged bar when yStart is not 0), as wide as
// `widthRatio` of its band on a band axis, else `width` points.
struct BarMark {
    double x = 0;
    double yStart = 0;
    double yEnd = 0;
    QColor color;
    double opacity = 1;
    double widthRatio = 0.6;
    double width = 6;
    double cornerRadius = 0;
    bool operator==(const BarMark&) const = default;
};

// A polyline through the points in order; a gap is a second mark.
struct LineMark {
    std::vector<QPointF> points;
    QColor color;
    double opacity = 1;
    double lineWidth = 2;
    QList<qreal> dash; // pattern in line widths; empty = solid
    Curve curve = Curve::linear;
    bool operator==(const LineMark&) const = default;
};

// The area between yLow and yHigh along x.
struct AreaPoint {
    double x = 0;
    double yLow = 0;
    double yHigh = 0;
    bool operator==(const AreaPoint&) const = default;
};

struct AreaMark {
    std::vector<AreaPoint> points;
    QColor color;
    double opacity = 0.2;
    Curve curve = Curve::linear;
    bool operator==(const AreaMark&) const = default;
};

// A symbol at a point; `size` is its area in square points (side ≈ √size).
struct PointMark {
    enum class Symbol { Circle, Cross };
    double x = 0;
    double y = 0;
    double size = 30;
    Symbol symbol = Symbol::Circle;
    QColor color;
    double opacity = 1;
    bool operator==(const PointMark&) const = default;
};

// A line across the whole plot at y (horizontal) or at x (vertical), with an
// optional label just above a horizontal rule at its leading or trailing end,
// or at the top of a vertical one.
struct RuleMark {
    enum class Orientation { Horizontal, Vertical };
    enum class LabelEdge { Leading, Trailing };
    Orientation orientation = Orientation::Horizontal;
    double value = 0;
    QColor color;
    double opacity = 1;
    double lineWidth = 1;
    QList<qreal> dash;
    QString label;
    LabelEdge labelEdge = LabelEdge::Trailing;
    bool operator==(const RuleMark&) const = default;
};

// A rectangle in data coordinates; an absent bound runs to the plot's edge
// (a horizontal band across the plot has no x bounds).
struct RectangleMark {
    std::optional<double> xStart;
    std::optional<double> xEnd;
    std::optional<double> yStart;
    std::optional<double> yEnd;
    QColor color;
    double opacity = 0.12;
    bool operator==(const RectangleMark&) const = default;
};

// A short text at a point, moved by `offset` points; the alignment names the
// side of the text that touches the point (AlignLeft: the text starts there),
// centred on it by default.
struct TextMark {
    double x = 0;
    double y = 0;
    QString text;
    QColor color;
    double opacity = 1;
    int pixelSize = 10;
    Qt::Alignment alignment = Qt::AlignCenter;
    QPointF offset;
    bool operator==(const TextMark&) const = default;
};

using Mark = std::variant<RectangleMark, AreaMark, BarMark, LineMark, RuleMark, PointMark, TextMark>;

// One axis: where its ticks sit and what they say, grid lines, side.
struct Axis {
    bool visible = true;
    std::vector<Tick> ticks;
    bool grid = false;
    bool trailing = true; // y axis labels on the trailing side (else leading)
    bool operator==(const Axis&) const = default;
};

// Everything a chart draws, in back-to-front order of `marks`.
struct ChartSpec {
    Scale x = LinearScale{};
    Scale y = LinearScale{};
    std::vector<Mark> marks;
    Axis xAxis;
    Axis yAxis = Axis{true, {}, true, true};
    bool clip = true; // marks stay inside the plot
    bool operator==(const ChartSpec&) const = default;
};

} // namespace vitrel::kit
