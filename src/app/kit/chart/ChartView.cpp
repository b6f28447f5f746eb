/*
 * Paints one ChartSpec and answers where its values fall in the widget. Painting and the position
 * queries both get their plot from plotRect, so tips placed through the queries line up with the
 * drawn marks. The geometry is built afresh on each call from the spec and the current size, so
 * there is nothing to refresh after a resize.
 */
#include "app/kit/chart/ChartView.h"

#include "app/kit/chart/MarkPainter.h"

#include <QEvent>
#include <QPainter>

namespace vitrel::kit {

void paintChart(QPainter& painter, const ChartSpec& spec, const QRectF& bounds, const QPalette& palette) {
    const QRectF plot = plotRect(spec, bounds);
    const ScaleGeometry geometry(plot, spec.x, spec.y);
    MarkPainter marks(painter, geometry, palette);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    marks.grid(spec);
    // Set after the grid and lifted before the axis labels, which lie outside the plot and would
    // be cut off.
    if (spec.clip) painter.setClipRect(plot);
    for (const Mark& mark : spec.marks)
        std::visit([&marks](const auto& m) { marks.draw(m); }, mark);
    painter.setClipping(false);
    marks.axisLabels(spec, bounds);
    painter.restore();
}

ChartView::ChartView(QWidget* parent) : ChartView(ChartSpec{}, parent) {}

ChartView::ChartView(ChartSpec spec, QWidget* parent) : QWidget(parent), m_spec(std::move(spec)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ChartView::setSpec(ChartSpec spec) {
    if (spec == m_spec) return;
    m_spec = std::move(spec);
    update();
}

ScaleGeometry ChartView::scaleGeometry() const {
    return ScaleGeometry(plotRect(m_spec, QRectF(rect())), m_spec.x, m_spec.y);
}

std::optional<QRectF> ChartView::plotFrame() const {
    // With no frame, the tip layer takes its whole area as the plot.
    if (width() <= 0 || height() <= 0) return std::nullopt;
    return scaleGeometry().plotFrame();
}

std::optional<double> ChartView::xPosition(double x) const {
    return scaleGeometry().xPosition(x);
}

std::optional<Range> ChartView::xBand(double x) const {
    return scaleGeometry().xBand(x);
}

std::optional<double> ChartView::yPosition(double y) const {
    return scaleGeometry().yPosition(y);
}

std::optional<Range> ChartView::yBand(double y) const {
    return scaleGeometry().yBand(y);
}

QSize ChartView::sizeHint() const {
    return QSize(320, 180);
}

QSize ChartView::minimumSizeHint() const {
    return QSize(60, 40);
}

void ChartView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintChart(p, m_spec, QRectF(rect()), palette());
}

void ChartView::changeEvent(QEvent* event) {
    // Colours are looked up while painting, so a new palette shows only after a repaint.
    if (event->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(event);
}

} // namespace vitrel::kit
