/*
 * Shows one series as a single large chart on a card, with tooltips, a hint when there are few
 * values, and the facts block below. The static helpers decide the scale, the marks and the
 * dimming from the series alone, and spec() combines them into the chart. A series in clock format
 * is drawn as dots and any other as bars; isClock makes that choice for spec(), markKind() and
 * dimmed(), so the three agree.
 */
#include "app/pages/reports/OnePicturePart.h"

#include "app/kit/chart/ChartView.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/pages/reports/ChartFacts.h"
#include "app/pages/reports/ReportChart.h"
#include "app/pages/reports/ReportChartView.h"
#include "app/pages/reports/ReportControls.h"
#include "report/checks/ReportLinter.h"
#include "report/records/ReportFormat.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace vitrel {

namespace {

bool isClock(const ReportSeries& series) {
    return series.format == u"clock";
}

} // namespace

OnePicturePart::OnePicturePart(const ReportSeries& series, const ReportMood& mood, QWidget* parent)
    : PartCard(parent) {
    setObjectName(QStringLiteral("onePicture"));
    auto* plot = makeReportPlot(spec(series, mood, palette()), 240,
                                ReportLinter::summary(series, QStringLiteral("full")), tips(series, mood),
                                kit::ChartTipMatch::Column, this);
    // The order of adding is the order on the card: chart, sample hint, facts, then a stretch that
    // takes spare height at the bottom.
    content()->addWidget(plot);
    if (smallSample(series)) {
        QLabel* small = textLabel(QStringLiteral("Small sample"), kit::textFont(kit::TextStyle::Caption2),
                                  this, kit::Tone::Secondary);
        small->setObjectName(QStringLiteral("smallSample"));
        content()->addWidget(small);
    }
    // The scale starts at zero, so the list states no axis note.
    m_facts = new ChartFacts({series}, QStringLiteral("full"), markKind(series), ChartFacts::Axis::fromZero, this);
    content()->addWidget(m_facts);
    content()->addStretch(1);
}

// The upper end of the value scale, 8 percent above the largest finite value: 50 gives 54. Without
// any such value it is 1.08. If the largest is zero or negative, 0.0001 keeps the scale from
// having no height.
double OnePicturePart::top(const ReportSeries& series) {
    std::optional<double> largest;
    for (const ReportPoint& p : series.points)
        if (p.value && std::isfinite(*p.value)) largest = largest ? std::max(*largest, *p.value) : *p.value;
    if (!largest) return 1.08;
    return std::max(*largest * 1.08, 0.0001);
}

// Counts the points that have a value, not the days: ten days with four values are a small sample,
// five values are not. An empty series counts as small.
bool OnePicturePart::smallSample(const ReportSeries& series) {
    return std::count_if(series.points.begin(), series.points.end(),
                         [](const ReportPoint& p) { return p.value.has_value(); }) < 5;
}

QString OnePicturePart::markKind(const ReportSeries& series) {
    return isClock(series) ? QStringLiteral("line") : QStringLiteral("bars");
}

// Only bars are dimmed, and only for dates before currentFrom; that day itself keeps the full
// colour. The comparison relies on the dates sorting in time order.
bool OnePicturePart::dimmed(const ReportSeries& series, const ReportPoint& point) {
    return !isClock(series) && series.currentFrom && point.date < *series.currentFrom;
}

kit::ChartSpec OnePicturePart::spec(const ReportSeries& series, const ReportMood& mood,
                                    const QPalette& palette) {
    kit::ChartSpec s;
    QStringList keys;
    // Points without a value give a key too, so their days keep a place on the axis.
    for (const ReportPoint& p : series.points)
        keys << p.date;
    // Used for both the scale and its ticks, so the labels cover the same range as the marks.
    const double high = top(series);
    s.x = ReportChart::dayScale(keys);
    s.y = kit::LinearScale{0, high};
    s.xAxis = kit::Axis{true, ReportChart::dayTicks(keys, 6), false, true};
    s.yAxis = kit::Axis{true,
                        ReportChart::valueTicks(
                            {0, high}, 3, [&](double v) { return ReportFormat::compact(v, series.format); }),
                        true, true};
    // A day without a value gets a faint cross on the zero line, which tells it apart from a day
    // whose value is 0. The crosses are added first, ahead of the dots and bars.
    for (const ReportPoint& p : series.points) {
        if (p.value) continue;
        kit::PointMark cross;
        cross.x = ReportChart::dayX(p.date);
        cross.y = 0;
        cross.symbol = kit::PointMark::Symbol::Cross;
        cross.color = kit::Design::secondary(palette);
        cross.opacity = 0.6;
        s.marks.emplace_back(cross);
    }
    for (const ReportPoint& p : series.points) {
        if (!p.value) continue;
        // Clock values get a dot at the time itself and skip the bar code below, including its
        // dimming.
        if (isClock(series)) {
            kit::PointMark dot;
            dot.x = ReportChart::dayX(p.date);
            dot.y = *p.value;
            dot.color = mood.art;
            s.marks.emplace_back(dot);
            continue;
        }
        kit::BarMark bar;
        bar.x = ReportChart::dayX(p.date);
        bar.yEnd = *p.value;
        bar.cornerRadius = 4;
        bar.widthRatio = 0.7;
        if (dimmed(series, p)) {
            bar.color = kit::Design::secondary(palette);
            bar.opacity = 0.4;
        } else {
            bar.color = mood.art;
        }
        s.marks.emplace_back(bar);
    }
    return s;
}

// Formats values with the same compact format as the axis ticks, so a tooltip and the scale read
// alike.
std::vector<kit::ChartTip> OnePicturePart::tips(const ReportSeries& series, const ReportMood& mood) {
    return ReportChart::pointTips(
        series.points, 0, [&](double v) { return ReportFormat::compact(v, series.format); },
        series.label + QStringLiteral(": "), mood.art);
}

} // namespace vitrel
