/*
 * Turns one series of points into an HTML figure: a caption with average and latest value above an
 * inline SVG chart of bars or a line. seriesFigure() first drops the non-finite values, then
 * frameFor() fixes the value range and heights in a Frame. The drawing helpers place values
 * through that same Frame, so grid, marks and average line share one scale. The helpers return
 * text fragments, keep no state and need at least one value, which the empty check in
 * seriesFigure() ensures.
 */
#include "pages/SeriesFigure.h"

#include "common/Numbers.h"
#include "pages/HtmlText.h"
#include "pages/PageFormat.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vitrel::ArtifactPage {

namespace {

// The plot spans x 4 to 596 of a 640 wide view box; the strip to its right holds the tick labels.
// kWidth must stay kRight - kLeft, and the grid and average lines repeat 4.0 and 596.0 as text.
constexpr double kLeft = 4;
constexpr double kRight = 596;
constexpr double kWidth = 592;
constexpr double kTop = 18;

QString n1(double x) {
    return fixed(x, 1);
}

struct Frame {
    double height; // H
    double plot;   // P
    double lo;
    double hi;

    // SVG y grows downwards, so lo lands at the plot's bottom and hi at kTop. With plot 158, lo 0
    // and hi 108, the value 54 gives 176 - 79 = 97. hi must differ from lo.
    double y(double v) const { return (plot + kTop) - plot * (v - lo) / (hi - lo); }
    double bottom() const { return plot + kTop; }
};

// `values` must not be empty, since both iterators are dereferenced.
Frame frameFor(const ArtifactSeries& series, const std::vector<double>& values, bool primary) {
    const double h = primary ? 200 : 150;
    const auto [lowIt, highIt] = std::minmax_element(values.begin(), values.end());
    const double lowest = *lowIt, highest = *highIt;
    double lo, hi;
    if (series.kind == QStringLiteral("bar")) {
        // Bars measure from zero, so zero stays in the range: values 50 and 100 give 0 to 108.
        lo = std::min(0.0, lowest);
        hi = highest * 1.08;
    } else {
        // A line need not start at zero; it gets the largest of three margins. Values 60 to 70
        // give max(0.5, 1.8, 1.4) = 1.8, so 58.2 to 71.8. The other two terms keep a flat series
        // off the edges.
        const double pad = std::max({0.5, 0.18 * (highest - lowest), 0.02 * std::fabs(highest)});
        lo = lowest - pad;
        hi = highest + pad;
    }
    // Bars that are all zero give lo = hi = 0; widening the range keeps Frame::y from dividing by
    // zero.
    if (hi - lo < 0.0001) hi = lo + 1;
    // The 42 units are kTop above the plot and 24 below it for the day labels.
    return {h, h - 42, lo, hi};
}

QString grid(const Frame& f, const ArtifactSeries& series) {
    QString out;
    for (double t : ticks(f.lo, f.hi)) {
        const double y = f.y(t);
        out += QStringLiteral("<line class=\"grid\" x1=\"4.0\" x2=\"596.0\" y1=\"") + n1(y) +
               QStringLiteral("\" y2=\"") + n1(y) + QStringLiteral("\"/>");
        out += QStringLiteral("<text x=\"638.0\" y=\"") + n1(y + 4) +
               QStringLiteral("\" text-anchor=\"end\">") + escape(tickLabel(t, series)) +
               QStringLiteral("</text>");
    }
    return out;
}

QString bars(const Frame& f, const std::vector<double>& values) {
    const double n = double(values.size());
    const double slot = kWidth / n;
    // A bar takes 62% of its slot, held between 2 and 28 units: 30 values give slots of 19.7 and
    // bars of 12.2, while 7 values reach the limit of 28.
    const double w = std::max(std::min(0.62 * slot, 28.0), 2.0);
    const double r = std::min(w / 2, 4.0);
    const double foot = f.y(std::max(f.lo, 0.0));
    QString out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Values below zero are raised to zero, so they draw like a zero: a sliver 1.5 high
        // starting at the foot.
        const double top = f.y(std::max(values[i], 0.0));
        const double height = std::max(foot - top, 1.5);
        const double x = kLeft + slot * double(i) + (slot - w) / 2;
        out += QStringLiteral("<rect class=\"bar");
        if (i + 1 == values.size()) out += QStringLiteral(" last");
        out += QStringLiteral("\" x=\"") + n1(x) + QStringLiteral("\" y=\"") + n1(top) +
               QStringLiteral("\" width=\"") + n1(w) + QStringLiteral("\" height=\"") + n1(height) +
               QStringLiteral("\" rx=\"") + n1(r) + QStringLiteral("\"/>");
    }
    return out;
}

// n points have n - 1 gaps, so 5 points stand 148 apart. A single point has no gap and stays at
// kLeft.
double lineStep(std::size_t n) {
    return n > 1 ? kWidth / double(n - 1) : 0;
}

QString line(const Frame& f, const std::vector<double>& values) {
    const double step = lineStep(values.size());
    QStringList coords;
    for (std::size_t i = 0; i < values.size(); ++i)
        coords.append(n1(kLeft + step * double(i)) + QLatin1Char(',') + n1(f.y(values[i])));
    const QString list = coords.join(u' ');
    const QString bottom = n1(f.bottom());
    const double lastX = kLeft + step * double(values.size() - 1);
    // The area runs from the plot's bottom under the first point, along the line, and back to the
    // bottom under the last, so the fill closes downwards.
    return QStringLiteral("<polygon class=\"area\" points=\"") + n1(kLeft) + QLatin1Char(',') + bottom +
           QLatin1Char(' ') + list + QLatin1Char(' ') + n1(lastX) + QLatin1Char(',') + bottom +
           QStringLiteral("\"/>") + QStringLiteral("<polyline class=\"line\" points=\"") + list +
           QStringLiteral("\"/>") + QStringLiteral("<circle class=\"dot\" cx=\"") + n1(lastX) +
           QStringLiteral("\" cy=\"") + n1(f.y(values.back())) + QStringLiteral("\" r=\"4.5\"/>");
}

QString dayLabels(const Frame& f, const std::vector<QString>& labels, bool isBar, bool isoDates) {
    const std::size_t n = labels.size();
    // First, middle and last label; n must be at least 1, as n - 1 would wrap. 30 labels give 0,
    // 15 and 29, two give 0 and 1, one gives just 0.
    std::vector<std::size_t> indices{0, n / 2, n - 1};
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    const double step = lineStep(n);
    QString out;
    for (std::size_t i : indices) {
        double x;
        QString anchor;
        if (isBar) {
            // The middle of the slot that bars() gives the same index.
            x = kLeft + (kWidth / double(n)) * (double(i) + 0.5);
            anchor = QStringLiteral("middle");
        } else if (i == 0) {
            // The end labels are anchored inwards so that their text stays inside the plot's
            // width.
            x = kLeft;
            anchor = QStringLiteral("start");
        } else if (i == n - 1) {
            x = kRight;
            anchor = QStringLiteral("end");
        } else {
            x = kLeft + step * double(i);
            anchor = QStringLiteral("middle");
        }
        const QString text = isoDates ? PageBuilder::shortDate(labels[i]) : labels[i];
        out += QStringLiteral("<text x=\"") + n1(x) + QStringLiteral("\" y=\"") + n1(f.height - 4) +
               QStringLiteral("\" text-anchor=\"") + anchor + QStringLiteral("\">") + escape(text) +
               QStringLiteral("</text>");
    }
    return out;
}

} // namespace

// Takes the smallest of 1, 2, 2.5, 5 or 10 times a power of ten that covers a quarter of the
// range, and lists its multiples. 58.2 to 71.8 gives raw 3.4, step 5 and ticks 60, 65, 70.
QList<double> ticks(double low, double high) {
    // Written as a negation so that NaN ends here too.
    if (!(high - low > 0)) return {low};
    const double raw = (high - low) / 4;
    if (!std::isfinite(raw)) return {};
    const double m = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * m;
    for (double c : {m, 2 * m, 2.5 * m, 5 * m, 10 * m}) {
        if (c >= raw) {
            step = c;
            break;
        }
    }
    // The small allowance keeps a last tick that repeated adding has pushed just past `high`. The
    // cap of six also ends the loop when the step is too small to change t.
    const double bound = high + 0.001 * step;
    QList<double> out;
    for (double t = step * std::ceil(low / step); t <= bound && out.size() < 6; t += step)
        out.append(t);
    return out;
}

QString tickLabel(double value, const ArtifactSeries& series) {
    if (series.unit == QStringLiteral("h")) return PageBuilder::format(value, series);
    if (std::fabs(value) >= 1000) return fixed(value / 1000, 0) + QLatin1Char('k');
    if (value == std::trunc(value)) {
        if (const auto n = roundedInt(value)) return QString::number(*n);
    }
    return fixed(value, 1);
}

QString seriesFigure(const ArtifactSeries& series, bool primary, bool isoDates) {
    std::vector<double> values;
    std::vector<QString> labels;
    for (const ArtifactPoint& p : series.points) {
        // Value and label are skipped together, so both lists keep the same indices. Points are
        // spaced by index, so a dropped one leaves no gap.
        if (!std::isfinite(p.value)) continue;
        values.push_back(p.value);
        labels.push_back(p.label);
    }
    if (values.empty()) return {};

    const Frame f = frameFor(series, values, primary);
    const bool isBar = series.kind == QStringLiteral("bar");
    double sum = 0;
    for (double v : values)
        sum += v;
    const double average = sum / double(values.size());
    const double avgY = f.y(average);

    const QString name = escape(series.name);
    const QString summary = QStringLiteral("avg ") + PageBuilder::format(average, series) +
                            QStringLiteral(" \u00b7 latest ") + PageBuilder::format(values.back(), series);
    // SVG paints in document order: the grid lies under the marks and the average line over them.
    return QStringLiteral("<figure><figcaption><span class=\"name\">") + name +
           QStringLiteral("</span><span class=\"meta\">") + escape(summary) +
           QStringLiteral("</span></figcaption><svg viewBox=\"0 0 640 ") + QString::number(int(f.height)) +
           QStringLiteral("\" role=\"img\" aria-label=\"") + name + QStringLiteral("\">") + grid(f, series) +
           (isBar ? bars(f, values) : line(f, values)) +
           QStringLiteral("<line class=\"avg\" x1=\"4.0\" x2=\"596.0\" y1=\"") + n1(avgY) +
           QStringLiteral("\" y2=\"") + n1(avgY) + QStringLiteral("\"/>") +
           dayLabels(f, labels, isBar, isoDates) + QStringLiteral("</svg></figure>");
}

} // namespace vitrel::ArtifactPage
