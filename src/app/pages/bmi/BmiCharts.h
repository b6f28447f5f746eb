#pragma once

#include "app/kit/chart/DatedSeries.h"
#include "health/MetricPoint.h"

#include <QPalette>
#include <QString>

#include <vector>

// The BMI page's charts as plain values: what each draws and its tips.
namespace vitrel::BmiCharts {

inline constexpr int kTrendHeight = 180;
inline constexpr int kSmallHeight = 110;

// The BMI readings as a line over their days, the healthy band behind them
// and the latest reading marked. Needs at least one reading.
kit::TippedChart trend(const std::vector<MetricPoint>& points, const QPalette& palette);

// One dated series as a plain line; `unit` follows every number ("72.5 kg", "23%").
kit::TippedChart small(const std::vector<MetricPoint>& points, const QString& unit, const QPalette& palette);

} // namespace vitrel::BmiCharts
