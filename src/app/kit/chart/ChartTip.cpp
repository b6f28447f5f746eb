/*
 * Works out which tip a chart shows and where its bubble goes. `position` turns a tip's values
 * into a point through the chart's geometry, `nearest` compares those points with the pointer, and
 * `place` fits a bubble beside one. The functions keep nothing between calls: hover and pin live
 * in the caller's `TipState`, which `click` changes and `shown` reads.
 */
#include "app/kit/chart/ChartTip.h"

#include <algorithm>
#include <cmath>

namespace vitrel::kit::ChartTips {

QRectF plot(const ChartGeometry& geometry, const QSizeF& layer) {
    if (const auto frame = geometry.plotFrame()) return *frame;
    return QRectF(QPointF(0, 0), layer);
}

std::optional<QPointF> position(const ChartTip& tip, const ChartGeometry& geometry, const QRectF& plot) {
    std::optional<double> x;
    if (const auto b = geometry.xBand(tip.x))
        x = b->middle();
    else
        x = geometry.xPosition(tip.x);
    std::optional<double> y;
    if (const auto b = geometry.yBand(tip.y))
        y = b->middle();
    else
        y = geometry.yPosition(tip.y);
    // A tip that the geometry can't place on both axes has no position, and `nearest` skips it.
    if (!x || !y) return std::nullopt;
    return QPointF(plot.left() + *x, plot.top() + *y);
}

std::optional<qsizetype> nearest(const std::vector<ChartTip>& tips, const ChartGeometry& geometry,
                                 const QRectF& plot, const QPointF& location, ChartTipMatch match) {
    std::optional<qsizetype> best;
    double bestDistance = 0;
    for (size_t i = 0; i < tips.size(); ++i) {
        const auto p = position(tips[i], geometry, plot);
        if (!p) continue;
        const double dx = p->x() - location.x();
        const double dy = p->y() - location.y();
        const double distance = match == ChartTipMatch::Column ? std::fabs(dx) : std::sqrt(dx * dx + dy * dy);
        // The strict comparison keeps the earlier tip when two are equally far.
        if (!best || distance < bestDistance) {
            best = qsizetype(i);
            bestDistance = distance;
        }
    }
    // Only point matching has a reach; column matching takes the closest tip however far away it
    // is.
    if (best && match == ChartTipMatch::Point && bestDistance > kPointRadius) return std::nullopt;
    return best;
}

std::optional<qsizetype> shown(const std::vector<ChartTip>& tips, const TipState& state) {
    // Hover wins over the pin, even when the hovered id matches no tip: the result is then none,
    // not the pinned tip.
    const std::optional<QString>& id = state.hovered ? state.hovered : state.pinned;
    if (!id) return std::nullopt;
    const auto it = std::find_if(tips.begin(), tips.end(), [&id](const ChartTip& t) { return t.id == *id; });
    if (it == tips.end()) return std::nullopt;
    return qsizetype(it - tips.begin());
}

QPointF place(const QPointF& point, const QSizeF& size, const QSizeF& container) {
    const double w = size.width();
    const double h = size.height();
    const double W = container.width();
    const double H = container.height();
    double x = point.x() + kBubbleGap;
    if (W < point.x() + kBubbleGap + w) x = point.x() - kBubbleGap - w;
    double y = point.y() - h - kBubbleLift;
    if (y < 0) y = point.y() + kBubbleLift;
    // A bubble 120 wide in a container 100 wide gets an upper limit of 0, so it starts at the left
    // edge and overruns on the right.
    x = std::min(std::max(W - w, 0.0), std::max(x, 0.0));
    y = std::min(std::max(H - h, 0.0), std::max(y, 0.0));
    return QPointF(x, y);
}

std::optional<QString> click(TipState& state, const ChartTip* tip, bool hasPick) {
    if (!tip) {
        state.pinned.reset();
        return std::nullopt;
    }
    // With a pick the id goes back to the caller and the pin stays unchanged.
    if (hasPick) return tip->id;
    if (state.pinned == tip->id)
        state.pinned.reset();
    else
        state.pinned = tip->id;
    return std::nullopt;
}

} // namespace vitrel::kit::ChartTips
