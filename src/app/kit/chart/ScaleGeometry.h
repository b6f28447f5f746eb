#pragma once

#include "app/kit/chart/ChartGeometry.h"
#include "app/kit/chart/Scales.h"

#include <QRectF>

#include <optional>

namespace vitrel::kit {

// The geometry of a plot rectangle with one scale per axis; y runs upwards.
class ScaleGeometry : public ChartGeometry {
public:
    ScaleGeometry() = default;
    ScaleGeometry(const QRectF& plot, Scale x, Scale y);

    std::optional<QRectF> plotFrame() const override;
    std::optional<double> xPosition(double x) const override;
    std::optional<Range> xBand(double x) const override;
    std::optional<double> yPosition(double y) const override;
    std::optional<Range> yBand(double y) const override;

    // A data point in the chart's own coordinates.
    std::optional<QPointF> point(double x, double y) const;

private:
    std::optional<QRectF> m_plot;
    Scale m_x;
    Scale m_y;
};

} // namespace vitrel::kit
