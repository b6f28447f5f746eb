/*
 * Turns the axis fractions of the two scales into lengths on the plot rectangle. The position and
 * band methods give offsets from the plot's left or top edge, and point adds the top-left corner
 * to reach chart coordinates. Without a plot, or for a value its scale rejects, the result is
 * empty.
 */
#include "app/kit/chart/ScaleGeometry.h"

namespace vitrel::kit {

ScaleGeometry::ScaleGeometry(const QRectF& plot, Scale x, Scale y) : m_plot(plot), m_x(x), m_y(y) {}

std::optional<QRectF> ScaleGeometry::plotFrame() const {
    return m_plot;
}

std::optional<double> ScaleGeometry::xPosition(double x) const {
    if (!m_plot) return std::nullopt;
    const auto f = fraction(m_x, x);
    if (!f) return std::nullopt;
    return *f * m_plot->width();
}

std::optional<Range> ScaleGeometry::xBand(double x) const {
    if (!m_plot) return std::nullopt;
    const auto b = band(m_x, x);
    if (!b) return std::nullopt;
    return Range{b->lower * m_plot->width(), b->upper * m_plot->width()};
}

std::optional<double> ScaleGeometry::yPosition(double y) const {
    if (!m_plot) return std::nullopt;
    const auto f = fraction(m_y, y);
    if (!f) return std::nullopt;
    // Fractions grow upwards but offsets count down from the top: in a plot 200 high, 0.25 gives
    // 150.
    return (1 - *f) * m_plot->height();
}

std::optional<Range> ScaleGeometry::yBand(double y) const {
    if (!m_plot) return std::nullopt;
    const auto b = band(m_y, y);
    if (!b) return std::nullopt;
    // Flipping swaps the ends, so the upper fraction makes the smaller offset and lower stays
    // below upper.
    return Range{(1 - b->upper) * m_plot->height(), (1 - b->lower) * m_plot->height()};
}

std::optional<QPointF> ScaleGeometry::point(double x, double y) const {
    const auto px = xPosition(x);
    const auto py = yPosition(y);
    if (!px || !py) return std::nullopt;
    // Both positions exist only when there is a plot, so m_plot can be dereferenced here.
    return m_plot->topLeft() + QPointF(*px, *py);
}

} // namespace vitrel::kit
