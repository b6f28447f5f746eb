/*
 * Builds the two charts of a Lab test: each day's value in a row for its side, and the same values
 * day by day. chartsRow takes the points from the result, sorts a copy by day and hands each chart
 * a factory that makes the view and attaches its tips. The spec and tip functions come in pairs,
 * sideBySide with sideTips and dayByDay with dayTips, and both of a pair must place a point at the
 * same x and y.
 */
#include "app/pages/lab/LabCharts.h"

#include "app/kit/chart/ChartTipLayer.h"
#include "app/kit/chart/ChartView.h"
#include "app/kit/chart/ExpandableChart.h"
#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/widgets/Card.h"
#include "app/pages/lab/LabWidgets.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vitrel::lab::LabCharts {

namespace {

const QList<qreal> kDash{4, 3};

QColor sideColor(bool with, const QPalette& palette) {
    return with ? kit::Design::accent(palette) : kit::Design::secondary(palette);
}

// Twelve significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3, and 65.0 as 65.
QString tickLabel(double v) {
    return QString::number(v, 'g', 12);
}

std::vector<double> values(const std::vector<Point>& points) {
    std::vector<double> out;
    out.reserve(points.size());
    for (const Point& p : points)
        out.push_back(p.value);
    return out;
}

// x and y are in the chart's own scales and chosen by the caller; the rest of the tip is the same
// in both charts.
kit::ChartTip tip(const Point& p, double x, double y, LabMetric metric, const QPalette& palette) {
    return kit::ChartTip{
        p.id,
        x,
        y,
        kit::HealthFormat::day(p.id),
        {format(metric, p.value), p.with() ? QStringLiteral("With part") : QStringLiteral("Without part")},
        sideColor(p.with(), palette)};
}

// A dashed rule across the plot at x.
kit::RuleMark dashedAt(double value, const QColor& color) {
    kit::RuleMark r;
    r.orientation = kit::RuleMark::Orientation::Vertical;
    r.value = value;
    r.color = color;
    r.lineWidth = 1;
    r.dash = kDash;
    return r;
}

} // namespace

kit::Axis valueAxis(double lower, double upper) {
    return kit::Axis{true, kit::linearTicks(lower, upper, 3), true, true};
}

kit::ChartSpec sideBySide(const std::vector<Point>& points, const LabMetricResult& primary,
                          const QPalette& palette) {
    // The medians count towards the range too, so that their rules fall inside the plot. One that
    // is absent or not finite is left out here and draws no rule below.
    std::vector<double> all = values(points);
    for (const std::optional<double>& m : {primary.medianWith, primary.medianWithout})
        if (m && std::isfinite(*m)) all.push_back(*m);
    const auto [lower, upper] = LabDetailText::valueRange(all);
    kit::ChartSpec spec;
    spec.x = kit::LinearScale{lower, upper};
    // The two rows sit at 0 and 1, with 0.6 free beyond each.
    spec.y = kit::LinearScale{-0.6, 1.6};
    for (const Point& p : points) {
        kit::PointMark m;
        m.x = p.value;
        // The row must match the ticks of yAxis below and the y in sideTips.
        m.y = p.with() ? 0 : 1;
        m.size = 60;
        m.color = sideColor(p.with(), palette);
        m.opacity = p.with() ? 1 : 0.6;
        spec.marks.emplace_back(m);
    }
    if (primary.medianWithout && std::isfinite(*primary.medianWithout))
        spec.marks.emplace_back(dashedAt(*primary.medianWithout, kit::Design::secondary(palette)));
    if (primary.medianWith && std::isfinite(*primary.medianWith))
        spec.marks.emplace_back(dashedAt(*primary.medianWith, kit::Design::accent(palette)));
    for (double t : LabDetailText::insideTicks(lower, upper))
        spec.xAxis.ticks.push_back(kit::Tick{t, tickLabel(t)});
    spec.xAxis.grid = true;
    spec.yAxis = kit::Axis{
        true, {kit::Tick{0, QStringLiteral("With")}, kit::Tick{1, QStringLiteral("Without")}}, false, false};
    return spec;
}

std::vector<kit::ChartTip> sideTips(const std::vector<Point>& points, LabMetric metric,
                                    const QPalette& palette) {
    std::vector<kit::ChartTip> out;
    for (const Point& p : points)
        out.push_back(tip(p, p.value, p.with() ? 0 : 1, metric, palette));
    return out;
}

// The points must be in day order already: x is a point's index, not its date, so days without a
// point leave no gap.
kit::ChartSpec dayByDay(const std::vector<Point>& sorted, const QPalette& palette) {
    const auto [lower, upper] = LabDetailText::valueRange(values(sorted));
    const qsizetype n = qsizetype(sorted.size());
    kit::ChartSpec spec;
    // Leaves half a step at each end: 10 days run from -0.5 to 9.5, so the first and last dots
    // stand clear of the edge.
    spec.x = kit::LinearScale{-0.5, double(n) - 0.5};
    spec.y = kit::LinearScale{lower, upper};
    kit::LineMark without;
    without.color = kit::Design::secondary(palette);
    without.opacity = 0.7;
    without.lineWidth = 1.6;
    kit::LineMark with = without;
    with.color = kit::Design::accent(palette);
    with.opacity = 1;
    // Each line takes only its own side's days but keeps their index as x, so the two share one
    // axis.
    for (qsizetype i = 0; i < n; ++i)
        (sorted[size_t(i)].with() ? with : without).points.emplace_back(double(i), sorted[size_t(i)].value);
    spec.marks.emplace_back(without);
    spec.marks.emplace_back(with);
    for (qsizetype i = 0; i < n; ++i) {
        kit::PointMark m;
        m.x = double(i);
        m.y = sorted[size_t(i)].value;
        m.size = 28;
        m.color = sideColor(sorted[size_t(i)].with(), palette);
        spec.marks.emplace_back(m);
    }
    // The rule stands between two days: a switch at index 5 puts it at 4.5, just after day 4. The
    // words hang from the top of the plot, 6 to either side of it. Without a switch index there is
    // neither rule nor words.
    if (const std::optional<qsizetype> s = LabDetailText::switchIndex(sorted)) {
        const double x = double(*s) - 0.5;
        spec.marks.emplace_back(dashedAt(x, kit::Design::secondary(palette)));
        kit::TextMark after{x, upper, QStringLiteral("With \u2192"), kit::Design::secondary(palette),
                            1, 10,    Qt::AlignLeft | Qt::AlignTop,  QPointF(6, 2)};
        kit::TextMark before{x, upper, QStringLiteral("\u2190 Without"), kit::Design::secondary(palette),
                             1, 10,    Qt::AlignRight | Qt::AlignTop,    QPointF(-6, 2)};
        spec.marks.emplace_back(after);
        spec.marks.emplace_back(before);
    }
    // An index outside the points gets a tick with no words rather than a read past the ends of
    // sorted.
    for (qsizetype i : LabDetailText::dayTicks(n))
        spec.xAxis.ticks.push_back(
            kit::Tick{double(i), i >= 0 && i < n ? kit::HealthFormat::day(sorted[size_t(i)].id) : QString()});
    spec.xAxis.grid = false;
    spec.yAxis = valueAxis(lower, upper);
    return spec;
}

// Needs the same sorted list as dayByDay; another order would put the tips on the wrong days.
std::vector<kit::ChartTip> dayTips(const std::vector<Point>& sorted, LabMetric metric,
                                   const QPalette& palette) {
    std::vector<kit::ChartTip> out;
    for (size_t i = 0; i < sorted.size(); ++i)
        out.push_back(tip(sorted[i], double(i), sorted[i].value, metric, palette));
    return out;
}

namespace {

QWidget* card(const QString& objectName, const QString& title, QWidget* chart, const QString& caption,
              QWidget* parent) {
    auto* c = new kit::Card(16, parent);
    c->setObjectName(objectName);
    c->content()->setSpacing(8);
    // The words' colours are taken from the parent's palette as the card is built, so parent must
    // not be null.
    const QPalette pal = parent->palette();
    c->content()->addWidget(
        label(title, styled(kit::TextStyle::Subheadline, QFont::DemiBold), kit::Design::primary(pal)));
    c->content()->addWidget(chart);
    auto* cap = label(caption, styled(kit::TextStyle::Caption), kit::Design::secondary(pal));
    cap->setObjectName(objectName + QStringLiteral("Caption"));
    c->content()->addWidget(cap);
    return c;
}

} // namespace

// Returns null when the result has no points, so the caller has to check before using the row.
// parent must not be null, as its palette is read.
QWidget* chartsRow(const LabExperiment& test, const LabResult& result, QWidget* parent) {
    const std::vector<Point> pts = LabDetailText::points(result);
    if (pts.empty()) return nullptr;
    const std::vector<Point> sorted = LabDetailText::byDay(pts);
    const LabMetric metric = test.metric;
    const LabMetricResult primary = result.primary;
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("labCharts"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(14);
    // The page's palette: light or dark as the page is drawn.
    const QPalette pal = parent->palette();
    // Captures by value, so the factory can still run after this function has returned. Each call
    // makes a new view with its own tips.
    const kit::ChartFactory side = [pts, primary, metric, pal]() -> QWidget* {
        auto* view = new kit::ChartView(sideBySide(pts, primary, pal));
        view->setObjectName(QStringLiteral("sideBySideChart"));
        // Several days can share nearly the same x here, so a tip goes by its point; day by day
        // each day has an x of its own, and the tip goes by the column.
        kit::attachChartTips(view, sideTips(pts, metric, pal), kit::ChartTipMatch::Point, nullptr);
        return view;
    };
    const kit::ChartFactory days = [sorted, metric, pal]() -> QWidget* {
        auto* view = new kit::ChartView(dayByDay(sorted, pal));
        view->setObjectName(QStringLiteral("dayByDayChart"));
        kit::attachChartTips(view, dayTips(sorted, metric, pal), kit::ChartTipMatch::Column, nullptr);
        return view;
    };
    const QString name = label(metric);
    h->addWidget(
        card(QStringLiteral("sideBySideCard"), QStringLiteral("Each day, side by side"),
             new kit::ExpandableChart(name + QStringLiteral(": each day, side by side"), 150, 280, side),
             LabDetailText::sideCaption(metric), row),
        1, Qt::AlignTop);
    h->addWidget(card(QStringLiteral("dayByDayCard"), QStringLiteral("Day by day"),
                      new kit::ExpandableChart(name + QStringLiteral(": day by day"), 150, 420, days),
                      LabDetailText::dayCaption, row),
                 1, Qt::AlignTop);
    return row;
}

} // namespace vitrel::lab::LabCharts
