#pragma once

#include "app/kit/chart/Scales.h"

#include <QRectF>

#include <optional>

namespace vitrel::kit {

// What the tip layer needs of a chart: where its plot area is and where a
// value lands. Positions are measured from the plot's top-left corner; the
// plot frame is in the chart widget's coordinates. A band is given only where
// the axis has bands (bars), and a tip then sits in its middle.
class ChartGeometry {
public:
    virtual ~ChartGeometry() = default;

    // None until the chart has been laid out.
    virtual std::optional<QRectF> plotFrame() const = 0;
    virtual std::optional<double> xPosition(double x) const = 0;
    virtual std::optional<Range> xBand(double x) const = 0;
    virtual std::optional<double> yPosition(double y) const = 0;
    virtual std::optional<Range> yBand(double y) const = 0;
};

} // namespace vitrel::kit
