#pragma once

#include "app/kit/chart/DatedSeries.h"
#include "health/Fitness.h"
#include "health/MetricPoint.h"

#include <QPalette>

#include <optional>
#include <vector>

// The VO2max trend chart as plain values: every reading as a dot, the
// smoothed trend as a line inside its band of normal variation, and the
// best reading as a dashed rule.
namespace vitrel::Vo2Chart {

inline constexpr int kHeight = 200;

// The chart's vertical range: the readings with the band's half-width
// (0.5 without a band) and 0.8 to spare; none without a reading.
std::optional<kit::Range> domain(const std::vector<MetricPoint>& points, const Fitness::Trend& trend);

kit::TippedChart trend(const std::vector<MetricPoint>& points, const Fitness::Trend& trend,
                       const QPalette& palette);

// One tip per reading that reads as a day: the reading, and the trend's
// value on that day when there is one.
std::vector<kit::ChartTip> tips(const std::vector<MetricPoint>& points, const Fitness::Trend& trend,
                                const QColor& color);

} // namespace vitrel::Vo2Chart
