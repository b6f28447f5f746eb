/*
 * Works out where a chart's plot lies and draws the grid, marks and axis labels in it. plotRect
 * first takes room for the labels from the bounds, and the geometry built on that plot then maps
 * values to offsets from its top-left corner, to which the drawing code adds m_plot's origin. A
 * value the geometry cannot place is skipped. Label boxes are computed by free functions apart
 * from the painting, and text colours pass through readable() with the box they will cover.
 */
#include "app/kit/chart/MarkPainter.h"

#include "app/kit/chart/AxisMarks.h"
#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Typography.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vitrel::kit {

namespace {

constexpr double kLabelGap = 6;  // between the plot and the y labels
constexpr double kXLabelGap = 3; // between the plot and the x labels
constexpr double kEdge = 1;      // keeps strokes at the plot's sides visible

QFont axisFont() {
    return textFont(TextStyle::Caption2);
}

// An axis whose ticks all have empty labels counts as unlabelled. plotRect reserves room and
// axisLabels draws by this same test, so the two agree.
bool hasLabels(const Axis& axis) {
    return axis.visible && std::any_of(axis.ticks.begin(), axis.ticks.end(),
                                       [](const Tick& t) { return !t.label.isEmpty(); });
}

// `box` moved the least it takes to lie inside `plot`; a box larger than
// the plot keeps to its top-left corner.
QRectF keptInside(QRectF box, const QRectF& plot) {
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp does
    // not allow. With a plot from 0 to 100 and a box 120 wide, the limit becomes 0 instead of -20.
    box.moveLeft(std::clamp(box.left(), plot.left(), std::max(plot.left(), plot.right() - box.width())));
    box.moveTop(std::clamp(box.top(), plot.top(), std::max(plot.top(), plot.bottom() - box.height())));
    return box;
}

constexpr double kRuleLabelInset = 4; // from the plot's side along a rule
constexpr double kRuleLabelGap = 2;   // between a rule and its label

} // namespace

// Places a label beside its rule and changes sides when the preferred one has no room. For a
// horizontal rule at y = 10 with line width 1, a label 12 high and the plot's top at 0, the gap is
// 2.5. Above would start at -4.5, so the label goes below, at 12.5.
QRectF ruleLabelBox(const RuleMark& m, const QPointF& from, const QPointF& to, const QSizeF& size,
                    const QRectF& plot) {
    const double w = size.width();
    const double h = size.height();
    const double gap = kRuleLabelGap + m.lineWidth / 2;
    const bool leading = m.labelEdge == RuleMark::LabelEdge::Leading;
    QRectF box;
    if (m.orientation == RuleMark::Orientation::Horizontal) {
        const double x = leading ? from.x() + kRuleLabelInset : to.x() - kRuleLabelInset - w;
        const double above = from.y() - gap - h;
        box = QRectF(x, above >= plot.top() ? above : from.y() + gap, w, h);
    } else {
        const double before = from.x() - kRuleLabelInset - w;
        const double after = from.x() + kRuleLabelInset;
        double x = leading ? before : after;
        // The side changes only when the other one has room. If neither has, the preferred side
        // stays and keptInside pushes the label back, possibly over the rule.
        if (leading && before < plot.left() && after + w <= plot.right()) x = after;
        if (!leading && after + w > plot.right() && before >= plot.left()) x = before;
        box = QRectF(x, from.y(), w, h);
    }
    return keptInside(box, plot);
}

// Starts centred on the point, and each alignment flag then replaces one coordinate. The flag
// names the edge of the box that sits on the point: for a 20 by 10 text at (50, 50) without
// offset, AlignLeft gives left 50 and top 45, so the text runs to the right.
QRectF textMarkBox(const TextMark& m, const QPointF& at, const QSizeF& size, const QRectF& plot) {
    QPointF topLeft = at + m.offset - QPointF(size.width() / 2, size.height() / 2);
    if (m.alignment & Qt::AlignLeft) topLeft.setX(at.x() + m.offset.x());
    if (m.alignment & Qt::AlignRight) topLeft.setX(at.x() + m.offset.x() - size.width());
    if (m.alignment & Qt::AlignTop) topLeft.setY(at.y() + m.offset.y());
    if (m.alignment & Qt::AlignBottom) topLeft.setY(at.y() + m.offset.y() - size.height());
    return keptInside(QRectF(topLeft, size), plot);
}

// The margins depend only on the spec and the font. With leading labels at most 24 wide and 12
// high, and labels on x too, bounds of 200 by 100 lose 30 on the left, 1 on the right, 6 at the
// top and 15 at the bottom, which leaves 169 by 79.
QRectF plotRect(const ChartSpec& spec, const QRectF& bounds) {
    const QFontMetricsF fm(axisFont());
    double left = kEdge;
    double right = kEdge;
    double top = kEdge;
    double bottom = kEdge;
    if (hasLabels(spec.yAxis)) {
        double widest = 0;
        for (const Tick& t : spec.yAxis.ticks)
            widest = std::max(widest, fm.horizontalAdvance(t.label));
        (spec.yAxis.trailing ? right : left) = widest + kLabelGap;
        // Value labels are centred on their ticks, so one at either end reaches half its height
        // past the plot.
        top = std::max(top, std::ceil(fm.height() / 2));
        bottom = std::max(bottom, std::ceil(fm.height() / 2));
    }
    if (hasLabels(spec.xAxis)) bottom = fm.height() + kXLabelGap;
    QRectF plot = bounds.adjusted(left, top, -right, -bottom);
    // Bounds smaller than the margins give an empty plot, not one with a negative size.
    if (plot.width() < 0) plot.setWidth(0);
    if (plot.height() < 0) plot.setHeight(0);
    return plot;
}

MarkPainter::MarkPainter(QPainter& painter, const ScaleGeometry& geometry, const QPalette& palette)
    : m_painter(painter), m_geometry(geometry), m_plot(geometry.plotFrame().value_or(QRectF())),
      m_palette(palette) {}

QColor MarkPainter::readable(const QColor& ink, const QRectF& box, const QFont& font) const {
    // On screen, against what the chart lies on there; in a picture of its
    // own, against the card it is drawn for.
    if (const auto* widget = dynamic_cast<const QWidget*>(m_painter.device()))
        return TextInk::at(widget, m_painter.transform().mapRect(box), ink, font);
    // Without a widget to look at, the card colour of the given palette stands for the background.
    return TextInk::readable(ink, Design::card(m_palette), font);
}

// A mark with no valid colour is drawn in the primary colour.
QColor MarkPainter::tint(const QColor& color, double opacity) const {
    return Design::withOpacity(color.isValid() ? color : Design::primary(m_palette), opacity);
}

std::optional<QPointF> MarkPainter::at(double x, double y) const {
    return m_geometry.point(x, y);
}

// On a band axis this is the band's near or far edge. Without bands both edges fall on the value's
// own position.
std::optional<double> MarkPainter::xEdge(double x, bool upper) const {
    if (const auto b = m_geometry.xBand(x)) return m_plot.left() + (upper ? b->upper : b->lower);
    const auto p = m_geometry.xPosition(x);
    if (!p) return std::nullopt;
    return m_plot.left() + *p;
}

void MarkPainter::grid(const ChartSpec& spec) {
    QPen pen(Design::withOpacity(Design::primary(m_palette), 0.07), 1);
    // A cosmetic pen stays one pixel wide even when the painter is scaled.
    pen.setCosmetic(true);
    m_painter.setPen(pen);
    if (spec.yAxis.visible && spec.yAxis.grid) {
        for (const Tick& t : spec.yAxis.ticks) {
            const auto y = m_geometry.yPosition(t.value);
            // The half unit of slack keeps ticks at the very ends, which rounding may put just
            // outside the plot.
            if (!y || *y < -0.5 || *y > m_plot.height() + 0.5) continue;
            // The added half centres the line on a pixel row, so it is not smeared over two. A
            // tick at 39.4 is drawn at 39.5 and fills row 39.
            const double py = std::round(m_plot.top() + *y) + 0.5;
            m_painter.drawLine(QPointF(m_plot.left(), py), QPointF(m_plot.right(), py));
        }
    }
    if (spec.xAxis.visible && spec.xAxis.grid) {
        for (const Tick& t : spec.xAxis.ticks) {
            const auto x = m_geometry.xPosition(t.value);
            if (!x || *x < -0.5 || *x > m_plot.width() + 0.5) continue;
            const double px = std::round(m_plot.left() + *x) + 0.5;
            m_painter.drawLine(QPointF(px, m_plot.top()), QPointF(px, m_plot.bottom()));
        }
    }
}

void MarkPainter::axisLabels(const ChartSpec& spec, const QRectF& bounds) {
    const QFont font = axisFont();
    const QFontMetricsF fm(font);
    m_painter.setFont(font);
    const QColor secondary = Design::secondary(m_palette);
    if (hasLabels(spec.yAxis)) {
        for (const Tick& t : spec.yAxis.ticks) {
            const auto y = m_geometry.yPosition(t.value);
            if (!y || t.label.isEmpty() || *y < -0.5 || *y > m_plot.height() + 0.5) continue;
            const double w = fm.horizontalAdvance(t.label);
            const double x = spec.yAxis.trailing ? m_plot.right() + kLabelGap : m_plot.left() - kLabelGap - w;
            // Text is drawn from its baseline, so this centres the label's height on the tick. For
            // a tick at 50, a height of 12 and an ascent of 9, the baseline is 53.
            const double baseline = m_plot.top() + *y - fm.height() / 2 + fm.ascent();
            m_painter.setPen(readable(secondary, QRectF(x, baseline - fm.ascent(), w, fm.height()), font));
            m_painter.drawText(QPointF(x, baseline), t.label);
        }
    }
    if (hasLabels(spec.xAxis)) {
        // Centred under the tick, kept inside the chart at both ends, and
        // inside the plot on the side of the value labels, whose lowest one
        // reaches down into this row; a label that would touch the one before
        // it is left out.
        const bool yLabels = hasLabels(spec.yAxis);
        const double lowest =
            yLabels && !spec.yAxis.trailing ? std::max(bounds.left(), m_plot.left()) : bounds.left();
        const double highest =
            yLabels && spec.yAxis.trailing ? std::min(bounds.right(), m_plot.right()) : bounds.right();
        std::vector<QPointF> origins;
        std::vector<QString> texts;
        std::vector<double> centres;
        std::vector<double> widths;
        for (const Tick& t : spec.xAxis.ticks) {
            const auto x = m_geometry.xPosition(t.value);
            if (!x || t.label.isEmpty() || *x < -0.5 || *x > m_plot.width() + 0.5) continue;
            const double w = fm.horizontalAdvance(t.label);
            double left = m_plot.left() + *x - w / 2;
            // A label 30 wide on a tick 2 from the limit would start at -13 and is moved to 0. Its
            // centre is then 15, and that shifted centre is what the spacing below must see.
            left = std::clamp(left, lowest, std::max(lowest, highest - w));
            origins.emplace_back(left, m_plot.bottom() + kXLabelGap + fm.ascent());
            texts.push_back(t.label);
            centres.push_back(left + w / 2);
            widths.push_back(w);
        }
        // Labels are placed first and thinned out together, with the width of a space as the gap.
        // The four vectors and this result share one index.
        const std::vector<bool> shown = spacedLabels(centres, widths, fm.horizontalAdvance(QLatin1Char(' ')));
        for (size_t i = 0; i < texts.size(); ++i) {
            if (!shown[i]) continue;
            m_painter.setPen(
                readable(secondary,
                         QRectF(origins[i].x(), origins[i].y() - fm.ascent(), widths[i], fm.height()), font));
            m_painter.drawText(origins[i], texts[i]);
        }
    }
}

// On a band axis the bar takes a share of its band: a band from 10 to 30 at ratio 0.6 gives a bar
// 12 wide starting at 14. Elsewhere the mark's fixed width is centred on x.
void MarkPainter::draw(const BarMark& m) {
    double left = 0;
    double width = 0;
    if (const auto b = m_geometry.xBand(m.x)) {
        width = (b->upper - b->lower) * std::clamp(m.widthRatio, 0.0, 1.0);
        left = m_plot.left() + b->middle() - width / 2;
    } else if (const auto x = m_geometry.xPosition(m.x)) {
        width = m.width;
        left = m_plot.left() + *x - width / 2;
    } else {
        return;
    }
    const auto y0 = m_geometry.yPosition(m.yStart);
    const auto y1 = m_geometry.yPosition(m.yEnd);
    if (!y0 || !y1) return;
    // Taking the smaller y and the absolute difference lets a bar run either way from its start,
    // as for negative values.
    const QRectF bar(left, m_plot.top() + std::min(*y0, *y1), width, std::fabs(*y1 - *y0));
    // Capped at half the shorter side, so a very low bar keeps a valid shape.
    const double r = std::min({m.cornerRadius, bar.width() / 2, bar.height() / 2});
    QPainterPath path;
    path.addRoundedRect(bar, r, r);
    m_painter.fillPath(path, tint(m.color, m.opacity));
}

// Points that cannot be placed are left out, and the line joins their neighbours directly.
void MarkPainter::draw(const LineMark& m) {
    std::vector<QPointF> points;
    points.reserve(m.points.size());
    for (const QPointF& v : m.points)
        if (const auto p = at(v.x(), v.y())) points.push_back(*p);
    if (points.empty()) return;
    const QPainterPath path = curvePath(points, m.curve);
    QPen pen(tint(m.color, m.opacity), m.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (!m.dash.isEmpty()) {
        pen.setDashPattern(m.dash);
        pen.setCapStyle(Qt::FlatCap);
    }
    m_painter.strokePath(path, pen);
}

void MarkPainter::draw(const AreaMark& m) {
    std::vector<QPointF> upper;
    std::vector<QPointF> lower;
    for (const AreaPoint& a : m.points) {
        const auto hi = at(a.x, a.yHigh);
        const auto lo = at(a.x, a.yLow);
        // Both ends or neither, so the two edges keep matching points.
        if (!hi || !lo) continue;
        upper.push_back(*hi);
        lower.push_back(*lo);
    }
    if (upper.size() < 2) return;
    // Along the upper edge, then back along the lower one.
    QPainterPath path = curvePath(upper, m.curve);
    // Reversing the lower edge makes the outline run round the area; joined in its own direction,
    // it would cross itself.
    path.connectPath(curvePath(lower, m.curve).toReversed());
    path.closeSubpath();
    m_painter.fillPath(path, tint(m.color, m.opacity));
}

void MarkPainter::draw(const PointMark& m) {
    const auto p = at(m.x, m.y);
    // Written as a negation so that NaN is turned away along with zero and negative sizes.
    if (!p || !(m.size > 0)) return;
    // The size is an area, so 36 gives a symbol 6 across.
    const double side = std::sqrt(m.size);
    const QColor c = tint(m.color, m.opacity);
    if (m.symbol == PointMark::Symbol::Cross) {
        const double h = side / 2;
        m_painter.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap));
        m_painter.drawLine(*p + QPointF(-h, -h), *p + QPointF(h, h));
        m_painter.drawLine(*p + QPointF(-h, h), *p + QPointF(h, -h));
        return;
    }
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(c);
    m_painter.drawEllipse(*p, side / 2, side / 2);
    m_painter.setBrush(Qt::NoBrush);
}

void MarkPainter::draw(const RuleMark& m) {
    QPen pen(tint(m.color, m.opacity), m.lineWidth, Qt::SolidLine, Qt::FlatCap);
    if (!m.dash.isEmpty()) pen.setDashPattern(m.dash);
    QPointF from;
    QPointF to;
    if (m.orientation == RuleMark::Orientation::Horizontal) {
        const auto y = m_geometry.yPosition(m.value);
        if (!y) return;
        from = QPointF(m_plot.left(), m_plot.top() + *y);
        to = QPointF(m_plot.right(), m_plot.top() + *y);
    } else {
        const auto x = m_geometry.xPosition(m.value);
        if (!x) return;
        from = QPointF(m_plot.left() + *x, m_plot.top());
        to = QPointF(m_plot.left() + *x, m_plot.bottom());
    }
    m_painter.setPen(pen);
    m_painter.drawLine(from, to);
    // A rule off the plot takes its label with it, which would otherwise be
    // kept inside at the edge with no line beside it.
    const QRectF room = m_plot.adjusted(-0.5, -0.5, 0.5, 0.5);
    if (m.label.isEmpty() || !room.contains(from)) return;
    const QFont font = textFont(TextStyle::Caption2);
    const QFontMetricsF fm(font);
    const QRectF box = ruleLabelBox(m, from, to, QSizeF(fm.horizontalAdvance(m.label), fm.height()), m_plot);
    m_painter.setFont(font);
    m_painter.setPen(readable(Design::secondary(m_palette), box, font));
    m_painter.drawText(QPointF(box.left(), box.top() + fm.ascent()), m.label);
}

// A side left unset reaches the plot's edge, while a side that is set but cannot be placed drops
// the whole rectangle. On a band axis the start takes its band's lower edge and the end its upper
// one, so equal values cover one full band.
void MarkPainter::draw(const RectangleMark& m) {
    double left = m_plot.left();
    double right = m_plot.right();
    double top = m_plot.top();
    double bottom = m_plot.bottom();
    if (m.xStart) {
        const auto x = xEdge(*m.xStart, false);
        if (!x) return;
        left = *x;
    }
    if (m.xEnd) {
        const auto x = xEdge(*m.xEnd, true);
        if (!x) return;
        right = *x;
    }
    if (m.yStart) {
        const auto y = m_geometry.yPosition(*m.yStart);
        if (!y) return;
        bottom = m_plot.top() + *y;
    }
    if (m.yEnd) {
        const auto y = m_geometry.yPosition(*m.yEnd);
        if (!y) return;
        top = m_plot.top() + *y;
    }
    // Normalizing swaps sides given in reverse order, which would otherwise make a negative size.
    m_painter.fillRect(QRectF(QPointF(left, top), QPointF(right, bottom)).normalized(),
                       tint(m.color, m.opacity));
}

void MarkPainter::draw(const TextMark& m) {
    const auto p = at(m.x, m.y);
    if (!p || m.text.isEmpty()) return;
    QFont font = textFont(TextStyle::Caption2);
    // Qt accepts only pixel sizes above zero.
    font.setPixelSize(std::max(1, m.pixelSize));
    const QFontMetricsF fm(font);
    // The box is measured with the final font, and the same box then sets both the ink and the
    // baseline.
    const QRectF box = textMarkBox(m, *p, QSizeF(fm.horizontalAdvance(m.text), fm.height()), m_plot);
    m_painter.setFont(font);
    m_painter.setPen(readable(tint(m.color, m.opacity), box, font));
    m_painter.drawText(QPointF(box.left(), box.top() + fm.ascent()), m.text);
}

} // namespace vitrel::kit
