#pragma once

#include "app/kit/chart/ChartTip.h"
#include "app/kit/chart/Marks.h"
#include "app/kit/widgets/Card.h"
#include "app/pages/reports/ReportChart.h"

#include <QList>

namespace vitrel {

namespace kit {
class ChartView;
}
class ChartFacts;

// A chart of a report page: the chart kit's view at a fixed height, read
// aloud as `spoken`, with hover and pinned tips.
kit::ChartView* makeReportPlot(kit::ChartSpec spec, int height, const QString& spoken,
                               std::vector<kit::ChartTip> tips, kit::ChartTipMatch match, QWidget* parent);

// A row of legend items: a small rounded swatch and its text.
QWidget* makeLegendRow(const std::vector<ReportChart::LegendItem>& items, QWidget* parent);

// A chart block: its header with the series' names and legends, the chart
// drawn for its kind (one chart, one panel per series, a scatter or a
// calendar), and the facts and values under it, on a card.
class ReportChartView : public kit::Card {
    Q_OBJECT
public:
    explicit ReportChartView(const HydratedBlock::Chart& chart, QWidget* parent = nullptr);

    // The plotted charts in order (none for a calendar).
    const QList<kit::ChartView*>& plots() const { return m_plots; }
    ChartFacts* facts() const { return m_facts; }

private:
    QWidget* header(const HydratedBlock::Chart& chart);
    QWidget* body(const HydratedBlock::Chart& chart);
    QWidget* scatter(const HydratedBlock::Chart& chart);
    QWidget* panels(const HydratedBlock::Chart& chart);

    QList<kit::ChartView*> m_plots;
    ChartFacts* m_facts = nullptr;
};

} // namespace vitrel
