#pragma once

#include "app/kit/chart/ChartTip.h"
#include "app/kit/chart/Marks.h"
#include "app/kit/widgets/Card.h"
#include "app/pages/reports/ReportChart.h"

#include <QList>

namespace vitrel {

namespace chart {
class ChartView;
}
class ChartFacts;

// A chart of a report page: the chart kit's view at a fixed height, read
// aloud as `spoken`, with hover and pinned tips.
chart::ChartView* makeReportPlot(chart::ChartSpec spec, int height, const QString& spoken,
                                 std::vector<chart::ChartTip> tips, chart::ChartTipMatch match, QWidget* parent);

// A row of legend items: a small rounded swatch and its text.
QWidget* makeLegendRow(const std::vector<ReportChart::LegendItem>& items, QWidget* parent);

// A chart block: its header with the series' names and legends, the chart
// drawn for its kind (one chart, one panel per series, a scatter or a
// calendar), and the facts and values under it, on a card.
class ReportChartView : public Card {
    Q_OBJECT
public:
    explicit ReportChartView(const HydratedBlock::Chart& chart, QWidget* parent = nullptr);

    // The plotted charts in order (none for a calendar).
    const QList<chart::ChartView*>& plots() const { return m_plots; }
    ChartFacts* facts() const { return m_facts; }

private:
    QWidget* header(const HydratedBlock::Chart& chart);
    QWidget* body(const HydratedBlock::Chart& chart);
    QWidget* scatter(const HydratedBlock::Chart& chart);
    QWidget* panels(const HydratedBlock::Chart& chart);

    QList<chart::ChartView*> m_plots;
    ChartFacts* m_facts = nullptr;
};

} // namespace vitrel
