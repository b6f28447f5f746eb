#pragma once

#include "app/kit/chart/ChartTip.h"
#include "app/kit/chart/Marks.h"
#include "report/records/HydratedBlock.h"

#include <QColor>
#include <QDate>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// What a report's chart block draws, worked out without a window: its dated
// points and missing days, value texts, y domain, header and legends, the day
// axis every dated report chart shares, the marks of each chart kind and the
// scatter's dots and trend. The widgets only hand these to the chart kit.
namespace vitrel::ReportChart {

using Chart = HydratedBlock::Chart;

// "2026-03-07" (or "2026-3-7") as that calendar day, drawn at its noon;
// none unless the key holds exactly three numbers between dashes.
std::optional<QDate> date(const QString& key);

// One plotted day of one series.
struct Point {
    QString series; // the series' label
    QDate date;
    QString key; // as stored
    double value = 0;
    bool current = true;
    int segment = 0; // which run of consecutive valued days
    // The series' place in the chart: two series that share a label still
    // draw two lines.
    int index = 0;
    bool operator==(const Point&) const = default;
};

std::vector<Point> points(const Chart& chart);
// Each series' days in range without a value; a day missing in two series
// is listed twice.
std::vector<QDate> missing(const Chart& chart);

// The axis and band text of a value by a format word; "–" for a value that
// cannot be shown.
QString format(const QString& format, double value);
// By the first series' format.
QString format(const Chart& chart, double value);

// The y domain the chart draws: from zero for bars, else the line domain of
// its series; [0, 1] without any value, and never empty: an upper bound not
// above the lower one becomes lower + 1.
kit::Range domain(const Chart& chart);

struct LegendItem {
    QString text;
    QColor color;
    bool operator==(const LegendItem&) const = default;
};

// The row above every chart: its series' names and the period and band legends.
struct Header {
    QString title;
    std::vector<LegendItem> legend;
    bool operator==(const Header&) const = default;
};
Header header(const Chart& chart, const QPalette& palette);

// The series names and colours under a chart of two or more trend lines.
std::vector<LegendItem> seriesLegend(const Chart& chart, const QPalette& palette);

// The day axis: labelled ticks between the first and last of `keys` (any
// order, repeats allowed), at most `maxLabels`; values are the days' numbers
// on the chart kit's day scale.
std::vector<kit::Tick> dayTicks(QStringList keys, int maxLabels);
// The day scale over the same keys: one slot per calendar day.
kit::Scale dayScale(QStringList keys);

// Which view a kind is drawn with.
enum class View { scatter, heatMap, panels, single };
View view(const QString& kind);
// The framed height of one chart: a scatter 260, any other 220.
int height(const Chart& chart);
// The height of each range panel: 220 alone, 140 among others.
int panelHeight(size_t panels);
// The spoken text of the whole block: each series' summary over its range
// (the whole series for a scatter).
QString spoken(const Chart& chart);

// The panels of a range-band chart: one "band_panel" chart per series, the
// note only on the series it names.
std::vector<Chart> panels(const Chart& chart);

// The one chart of every kind but scatter and heat map: band, lines, points
// or bars, missing-day crosses and the note, on the day axis.
kit::ChartSpec spec(const Chart& chart, const QPalette& palette);
// One tip per plotted day: every series' value on it.
std::vector<kit::ChartTip> tips(const Chart& chart, const QPalette& palette);

// The scatter: the first series' days that have both numbers.
struct Dot {
    double x = 0;
    double y = 0;
    QString group; // "Weekday" or "Weekend"
    QString key;
    bool operator==(const Dot&) const = default;
};
std::vector<Dot> dots(const Chart& chart);
// The stored trend across the dots' x range; none without a slope and an
// intercept or with a single x.
std::optional<std::pair<QPointF, QPointF>> trend(const Chart& chart);
kit::ChartSpec scatterSpec(const Chart& chart, const QPalette& palette);
std::vector<kit::ChartTip> scatterTips(const Chart& chart, const QPalette& palette);
std::vector<LegendItem> scatterLegend(const QPalette& palette);

// Where a day key plots on a day axis; a key that is not a day plots today.
double dayX(const QString& key);
// One tip per point whose key is a day, in order: the day as its title and
// `prefix` + the value's text (or "no data") as its line; a day without a
// value sits at `missingY`.
std::vector<kit::ChartTip> pointTips(const std::vector<ReportPoint>& points, double missingY,
                                     const std::function<QString(double)>& text, const QString& prefix,
                                     const QColor& color);

// The y ticks of a value axis over `domain`, about `desired` of them,
// labelled by `label` (a value that cannot be shown gets no label).
std::vector<kit::Tick> valueTicks(const kit::Range& domain, int desired,
                                  const std::function<QString(double)>& label);

} // namespace vitrel::ReportChart
