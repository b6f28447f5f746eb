#pragma once

#include "app/kit/chart/ChartTip.h"
#include "app/kit/chart/Marks.h"
#include "health/MetricPoint.h"
#include "health/NutritionBoard.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The nutrition page's charts as plain specs: marks, domains, axes and tips,
// checked without a window and drawn by the chart kit.
namespace vitrel::NutritionCharts {

struct Block {
    QString title; // the expandable chart's title
    int height = 120;
    kit::ChartSpec spec;
    std::vector<kit::ChartTip> tips;
    bool operator==(const Block&) const = default;
};

// Which measure of a week column a bar chart shows.
enum class Measure { Kcal, Protein };

// The first and last day of the week's charts: the first and last column's
// dates, today when the week is empty or its first day unreadable, the first
// day when the last is unreadable. A reversed week is read in date order.
std::pair<QDate, QDate> weekDomain(const std::vector<WeekColumn>& week, const QDate& today);

// The largest value of the measure, at least 1 (1 with none).
double weekTop(const std::vector<WeekColumn>& week, Measure measure);

// The bar chart of one measure over the week; `unit` "kcal" titles it Calories.
Block weekChart(const std::vector<WeekColumn>& week, Measure measure, const QString& unit, const QColor& color,
                const QDate& today);

// The y range of a trend line: lo − pad … hi + pad, pad = 0.2 × (hi − lo), at least 1.
kit::Range trendRange(const std::vector<MetricPoint>& points);

// The line chart of logged days ("<title>, logged days"), 140 high.
Block trendChart(const QString& title, const std::vector<MetricPoint>& points, const QString& unit,
                 const QColor& color);

// "<value rounded> <unit>": the one line of a tip.
QString tipLine(double value, const QString& unit);

} // namespace vitrel::NutritionCharts
