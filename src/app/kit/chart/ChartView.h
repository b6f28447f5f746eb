#pragma once

#include "app/kit/chart/ChartGeometry.h"
#include "app/kit/chart/Marks.h"
#include "app/kit/chart/ScaleGeometry.h"

#include <QPalette>
#include <QWidget>

class QPainter;

namespace vitrel::kit {

// Draws the grid, the marks (clipped to the plot when the spec asks) and the
// axis labels. Usable on any paint device, so charts can be checked as images.
void paintChart(QPainter& painter, const ChartSpec& spec, const QRectF& bounds, const QPalette& palette);

// A chart widget drawing one spec; it is its own geometry for the tip layer.
class ChartView : public QWidget, public ChartGeometry {
    Q_OBJECT
public:
    explicit ChartView(QWidget* parent = nullptr);
    explicit ChartView(ChartSpec spec, QWidget* parent = nullptr);

    const ChartSpec& spec() const { return m_spec; }
    void setSpec(ChartSpec spec);

    std::optional<QRectF> plotFrame() const override;
    std::optional<double> xPosition(double x) const override;
    std::optional<Range> xBand(double x) const override;
    std::optional<double> yPosition(double y) const override;
    std::optional<Range> yBand(double y) const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    ScaleGeometry scaleGeometry() const;

    ChartSpec m_spec;
};

} // namespace vitrel::kit
