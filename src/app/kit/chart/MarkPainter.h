#pragma once

#include "app/kit/chart/ChartGeometry.h"
#include "app/kit/chart/Marks.h"

#include <QPalette>

class QPainter;

namespace vitrel::chart {

// Draws marks, grid and axis labels of one chart with one painter. Colours
// left invalid in a mark resolve to the palette's primary colour.
class MarkPainter {
public:
    MarkPainter(QPainter& painter, const ScaleGeometry& geometry, const QPalette& palette);

    void grid(const ChartSpec& spec);
    void axisLabels(const ChartSpec& spec, const QRectF& bounds);

    void draw(const BarMark& m);
    void draw(const LineMark& m);
    void draw(const AreaMark& m);
    void draw(const PointMark& m);
    void draw(const RuleMark& m);
    void draw(const RectangleMark& m);
    void draw(const TextMark& m);

private:
    QColor tint(const QColor& color, double opacity) const;
    std::optional<QPointF> at(double x, double y) const;
    // A bound on x: the band's edge on a band axis, else the value's position.
    std::optional<double> xEdge(double x, bool upper) const;

    QPainter& m_painter;
    const ScaleGeometry& m_geometry;
    QRectF m_plot;
    QPalette m_palette;
};

} // namespace vitrel::chart
