#pragma once

#include "app/kit/chart/ChartTip.h"
#include "app/kit/chart/Marks.h"
#include "app/model/LabDetailText.h"
#include "lab/LabExperiment.h"
#include "lab/LabResult.h"

#include <QPalette>
#include <QWidget>

#include <vector>

// The two result charts of a Lab test: every counted day as a dot on its
// side's row with each side's middle value, and the counted days in order
// with the switch between the sides. The specs are pure, so tests read their
// marks, ranges and ticks without a window.
namespace vitrel::lab::LabCharts {

using LabDetailText::Point;

kit::ChartSpec sideBySide(const std::vector<Point>& points, const LabMetricResult& primary,
                          const QPalette& palette);
std::vector<kit::ChartTip> sideTips(const std::vector<Point>& points, LabMetric metric,
                                    const QPalette& palette);
// `sorted`: the points in day order.
kit::ChartSpec dayByDay(const std::vector<Point>& sorted, const QPalette& palette);
std::vector<kit::ChartTip> dayTips(const std::vector<Point>& sorted, LabMetric metric,
                                   const QPalette& palette);
// The value axis of the health charts: about three values with faint grid lines.
kit::Axis valueAxis(double lower, double upper);

// The row of the two chart cards, or nothing when no day can be drawn.
QWidget* chartsRow(const LabExperiment& test, const LabResult& result, QWidget* parent);

} // namespace vitrel::lab::LabCharts
