/*
 * Builds the card for one chart block: a header row, a body chosen by the chart's kind, then the
 * facts underneath. The ReportChart functions work out marks, tips, legends and heights, and the
 * code here arranges the results in widgets. Apart from the heat map, the bodies create their
 * plots through makeReportPlot and record them in m_plots, top to bottom. Colours are taken from
 * the widget's palette while the parts are being built, and Qt parent ownership holds the pieces
 * together.
 */
#include "app/pages/reports/ReportChartView.h"

#include "app/kit/chart/ChartTipLayer.h"
#include "app/kit/chart/ChartView.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/pages/reports/CalendarHeat.h"
#include "app/pages/reports/ChartFacts.h"
#include "app/pages/reports/ReportControls.h"
#include "report/checks/ReportLinter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vitrel {

namespace {

// A 10 × 10 rounded swatch in one colour.
class Swatch : public QWidget {
public:
    Swatch(QColor color, QWidget* parent) : QWidget(parent), m_color(std::move(color)) {
        setFixedSize(10, 10);
        // The swatch has no spoken name of its own; the box around it carries the item's text
        // instead.
        setAccessibleName(QString());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 2, 2);
        // Filling without a pen lets the shape reach the full edges of the square, with no outline
        // to inset.
        p.fillPath(path, m_color);
    }

private:
    QColor m_color;
};

// The swatch and label are children of the returned box, so they are deleted with it. The caller
// still has to place the box in a layout.
QWidget* legendItem(const ReportChart::LegendItem& item, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("legendItem"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new Swatch(item.color, box), 0, Qt::AlignVCenter);
    QLabel* text =
        textLabel(item.text, kit::textFont(kit::TextStyle::Caption), box, kit::Tone::Secondary, false);
    row->addWidget(text, 0, Qt::AlignVCenter);
    box->setAccessibleName(item.text);
    return box;
}

// Constructing the layout with `box` installs it there, so `box` must not have a layout yet.
QVBoxLayout* column(QWidget* box, int spacing) {
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// The plot belongs to `parent`, but the caller adds it to a layout and to m_plots. Height is fixed
// while width follows the layout, down to 120. Charts on the day axis pass Column as `match`,
// since one tip covers a whole day; the scatter passes Point, since its dots are separate.
kit::ChartView* makeReportPlot(kit::ChartSpec spec, int height, const QString& spoken,
                               std::vector<kit::ChartTip> tips, kit::ChartTipMatch match, QWidget* parent) {
    auto* plot = new kit::ChartView(std::move(spec), parent);
    plot->setObjectName(QStringLiteral("reportPlot"));
    plot->setFixedHeight(height);
    plot->setMinimumWidth(120);
    plot->setAccessibleName(spoken);
    kit::attachChartTips(plot, std::move(tips), match, nullptr);
    return plot;
}

QWidget* makeLegendRow(const std::vector<ReportChart::LegendItem>& items, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("legendRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (const auto& item : items)
        layout->addWidget(legendItem(item, row));
    // The trailing stretch takes the spare width, so the items stay packed at the left.
    layout->addStretch(1);
    return row;
}

ReportChartView::ReportChartView(const HydratedBlock::Chart& chart, QWidget* parent) : kit::Card(18, parent) {
    setObjectName(QStringLiteral("reportChart"));
    content()->setSpacing(10);
    content()->addWidget(header(chart));
    content()->addWidget(body(chart));
    // The facts get the full series list and range, even when the body splits the chart into
    // panels.
    m_facts = new ChartFacts(chart.series, chart.range, chart.kind, ChartFacts::Axis::byKind, this);
    content()->addWidget(m_facts);
}

QWidget* ReportChartView::header(const HydratedBlock::Chart& chart) {
    const ReportChart::Header h = ReportChart::header(chart, palette());
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("chartHeader"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel* title = textLabel(h.title, kit::textFont(kit::TextStyle::Subheadline, QFont::DemiBold), row,
                              kit::Tone::Secondary);
    title->setObjectName(QStringLiteral("chartTitle"));
    // The title alone has a stretch factor, so it takes the spare width and pushes the legend
    // items to the right edge.
    layout->addWidget(title, 1, Qt::AlignVCenter);
    for (const auto& item : h.legend)
        layout->addWidget(legendItem(item, row), 0, Qt::AlignVCenter);
    return row;
}

// Three of the views return from inside the switch; `single` breaks out to the code below it. A
// view added without its own case would also end up there and be drawn as one plot.
QWidget* ReportChartView::body(const HydratedBlock::Chart& chart) {
    switch (ReportChart::view(chart.kind)) {
    case ReportChart::View::scatter:
        return scatter(chart);
    case ReportChart::View::heatMap:
        // The heat map shows only the first series, and gets nullopt when the chart has none. It
        // adds nothing to m_plots.
        return new CalendarHeat(chart.series.empty() ? std::nullopt : std::optional(chart.series.front()), this);
    case ReportChart::View::panels:
        return panels(chart);
    case ReportChart::View::single:
        break;
    }
    auto* box = new QWidget(this);
    auto* layout = column(box, 6);
    const QPalette& pal = palette();
    auto* plot =
        makeReportPlot(ReportChart::spec(chart, pal), ReportChart::height(chart), ReportChart::spoken(chart),
                       ReportChart::tips(chart, pal), kit::ChartTipMatch::Column, box);
    m_plots << plot;
    layout->addWidget(plot);
    const auto legend = ReportChart::seriesLegend(chart, pal);
    // Without legend entries no row is added, which also avoids the layout's 6 pixel gap under the
    // plot.
    if (!legend.empty()) layout->addWidget(makeLegendRow(legend, box));
    return box;
}

QWidget* ReportChartView::scatter(const HydratedBlock::Chart& chart) {
    auto* box = new QWidget(this);
    auto* layout = column(box, 4);
    const QPalette& pal = palette();
    // Points into `chart`, so it is good only during this call. It is null for a chart without
    // series, and both axis titles are then blank.
    const ReportSeries* first = chart.series.empty() ? nullptr : &chart.series.front();
    QLabel* yTitle = textLabel(first ? first->label : QString(), kit::textFont(kit::TextStyle::Caption2), box,
                               kit::Tone::Secondary);
    yTitle->setObjectName(QStringLiteral("yAxisTitle"));
    layout->addWidget(yTitle);
    auto* plot = makeReportPlot(ReportChart::scatterSpec(chart, pal), ReportChart::height(chart),
                                ReportChart::spoken(chart), ReportChart::scatterTips(chart, pal),
                                kit::ChartTipMatch::Point, box);
    m_plots << plot;
    layout->addWidget(plot);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    // The legend row stretches and the x title does not, which keeps the title at the right end
    // under the plot.
    bottom->addWidget(makeLegendRow(ReportChart::scatterLegend(pal), box), 1);
    QLabel* xTitle = textLabel(first && first->xLabel ? *first->xLabel : QString(),
                               kit::textFont(kit::TextStyle::Caption2), box, kit::Tone::Secondary, false);
    xTitle->setObjectName(QStringLiteral("xAxisTitle"));
    bottom->addWidget(xTitle, 0, Qt::AlignRight | Qt::AlignVCenter);
    layout->addLayout(bottom);
    return box;
}

// Stacks one plot per series in the order ReportChart::panels gives; an empty list leaves an empty
// box.
QWidget* ReportChartView::panels(const HydratedBlock::Chart& chart) {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("bandPanels"));
    auto* layout = column(box, 12);
    const QPalette& pal = palette();
    const std::vector<HydratedBlock::Chart> list = ReportChart::panels(chart);
    // Worked out once from the panel count so that all panels match: one panel is 220 high, three
    // are 140 each.
    const int height = ReportChart::panelHeight(list.size());
    for (const HydratedBlock::Chart& panel : list) {
        // A lone panel needs no caption because the card's header already names its series.
        if (list.size() >= 2) {
            QLabel* caption = textLabel(panel.series.front().label, kit::textFont(kit::TextStyle::Caption),
                                        box, kit::Tone::Secondary);
            caption->setObjectName(QStringLiteral("panelCaption"));
            layout->addWidget(caption);
        }
        auto* plot = makeReportPlot(ReportChart::spec(panel, pal), height,
                                    ReportLinter::summary(panel.series.front(), chart.range),
                                    ReportChart::tips(panel, pal), kit::ChartTipMatch::Column, box);
        m_plots << plot;
        layout->addWidget(plot);
    }
    return box;
}

} // namespace vitrel
