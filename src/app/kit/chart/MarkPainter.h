#pragma once

#include "app/kit/chart/ChartGeometry.h"
#include "app/kit/chart/Marks.h"
#include "app/kit/chart/ScaleGeometry.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace vitrel::kit {

// The plot rectangle of a chart drawn into `bounds`: room is left for the
// axis labels (trailing or leading y labels, x labels below) and for half a
// label above the top tick.
QRectF plotRect(const ChartSpec& spec, const QRectF& bounds);

// Where the label of a rule running from `from` to `to` stands, `size` big:
// a horizontal rule's just above the line at its label edge's end, or just
// below it where the plot has no room above; a vertical rule's at the top of
// the plot beside the line on its label edge's side, or on the other side
// where that has no room. Kept inside the plot as far as it fits, so the
// plot's edge never cuts it.
QRectF ruleLabelBox(const RuleMark& m, const QPointF& from, const QPointF& to, const QSizeF& size,
                    const QRectF& plot);
// Where a text mark `size` big stands for its point `at`: moved by its
// offset, aligned, then moved inside the plot as far as it fits.
QRectF textMarkBox(const TextMark& m, const QPointF& at, const QSizeF& size, const QRectF& plot);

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
    // `ink` in its shade that reads where a text in `font` fills `box`.
    QColor readable(const QColor& ink, const QRectF& box, const QFont& font) const;
    QColor tint(const QColor& color, double opacity) const;
    std::optional<QPointF> at(double x, double y) const;
    // A bound on x: the band's edge on a band axis, else the value's position.
    std::optional<double> xEdge(double x, bool upper) const;

    QPainter& m_painter;
    const ScaleGeometry& m_geometry;
    QRectF m_plot;
    QPalette m_palette;
};

} // namespace vitrel::kit
