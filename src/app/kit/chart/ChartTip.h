#pragma once

#include "app/kit/chart/ChartGeometry.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vitrel::kit {

// One inspectable point or column of a chart, in the chart's own values
// (a day axis takes the day's Julian number as x).
struct ChartTip {
    QString id; // unique within one chart; what a pick receives
    double x = 0;
    double y = 0;
    QString title;
    QStringList lines;
    QColor color;
    bool operator==(const ChartTip&) const = default;
};

// How the pointer finds a tip: the nearest column along x at any distance,
// or the nearest point in the plane within kPointRadius.
enum class ChartTipMatch { Column, Point };

// Hovered and pinned tip ids of one tip layer.
struct TipState {
    std::optional<QString> hovered;
    std::optional<QString> pinned;
    bool operator==(const TipState&) const = default;
};

// The pure rules of the tip layer, in the layer's coordinates (the layer
// covers the whole chart widget).
namespace ChartTips {

constexpr double kPointRadius = 28;
constexpr double kBubbleGap = 12;  // beside the point
constexpr double kBubbleLift = 10; // above or below the point

// The plot area: the geometry's frame, or the whole layer before layout.
QRectF plot(const ChartGeometry& geometry, const QSizeF& layer);

// The tip's point: the middle of its band where the axis has bands, else its
// position, offset by the plot's origin; none when either axis has none.
std::optional<QPointF> position(const ChartTip& tip, const ChartGeometry& geometry, const QRectF& plot);

// The tip for a pointer location; of equal distances the earlier tip wins.
std::optional<qsizetype> nearest(const std::vector<ChartTip>& tips, const ChartGeometry& geometry,
                                 const QRectF& plot, const QPointF& location, ChartTipMatch match);

// The tip to draw: the hovered one, else the pinned one, when it is in `tips`.
std::optional<qsizetype> shown(const std::vector<ChartTip>& tips, const TipState& state);

// Top-left of a bubble of `size` for a point: right of it, or left when it
// would not fit; above it, or below when it would leave the top; then kept
// inside the container (at 0 when bigger than the container).
QPointF place(const QPointF& point, const QSizeF& size, const QSizeF& container);

// A click on the tip `tip` (none: empty space). Returns the id to hand to the
// page's pick action when there is one; otherwise the click pins or unpins.
std::optional<QString> click(TipState& state, const ChartTip* tip, bool hasPick);

} // namespace ChartTips

} // namespace vitrel::kit
