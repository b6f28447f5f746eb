/*
 * Turns metric points into values on a day axis, and wraps a finished spec and its tips in a
 * factory that ExpandableChart can call more than once.
 */
#include "app/kit/chart/DatedSeries.h"

#include "app/kit/chart/ChartTipLayer.h"
#include "app/kit/chart/ChartView.h"
#include "app/kit/chart/ExpandableChart.h"
#include "common/Days.h"

#include <QWidget>

#include <cmath>
#include <optional>

namespace vitrel::kit {

std::vector<DatedValue> datedValues(const std::vector<MetricPoint>& points) {
    std::vector<DatedValue> out;
    out.reserve(points.size());
    for (const MetricPoint& p : points) {
        // Dropping points can make the result shorter than the input, so indexes into the two do
        // not match.
        if (!std::isfinite(p.value)) continue;
        if (const auto day = Days::day(p.date)) out.push_back({p.date, *day, dayValue(*day), p.value});
    }
    return out;
}

ExpandableChart* expandableChart(const QString& title, int height, TippedChart chart,
                                 const QString& objectName, QWidget* parent) {
    // Made once for the card and again for the larger sheet, each with its own hover and pin.
    const ChartFactory factory = [chart = std::move(chart), objectName]() -> QWidget* {
        // Created without a parent, since the caller of the factory takes it over.
        auto* view = new ChartView(chart.spec);
        view->setObjectName(objectName);
        attachChartTips(view, chart.tips, ChartTipMatch::Column, nullptr);
        return view;
    };
    return new ExpandableChart(title, height, std::nullopt, factory, parent);
}

} // namespace vitrel::kit
