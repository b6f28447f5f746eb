#pragma once

#include "app/kit/chart/ChartTip.h"
#include "app/kit/chart/Marks.h"
#include "health/MetricPoint.h"

#include <QDate>
#include <QString>

#include <vector>

class QWidget;

namespace vitrel::kit {

class ExpandableChart;

// One reading of a dated series placed on a day axis: its day key, the day it
// names and that day's value on the axis (the Julian day number).
struct DatedValue {
    QString key;
    QDate day;
    double x = 0;
    double value = 0;
    bool operator==(const DatedValue&) const = default;
};

// The points whose day key reads as a date, in their order; the others are
// left out of lines, dots and tips.
std::vector<DatedValue> datedValues(const std::vector<MetricPoint>& points);

// A chart as a page builds it: what it draws and its tips.
struct TippedChart {
    ChartSpec spec;
    std::vector<ChartTip> tips;
    bool operator==(const TippedChart&) const = default;
};

// The chart in a card: `height` tall, with column tips and no pick action,
// and again in the larger sheet. The chart view is named `objectName`.
ExpandableChart* expandableChart(const QString& title, int height, TippedChart chart,
                                 const QString& objectName, QWidget* parent);

} // namespace vitrel::kit
