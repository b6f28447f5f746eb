/*
 * Turns one series of points into a single SVG string. seriesFigure keeps the finite values with
 * their labels, frameFor picks the value range and height, and the drawing helpers then append to
 * the same growing text, each asking Frame for its heights. SVG paints in document order, so the
 * grid lies under the bars or line and the average line lies over them. The canvas is 640 wide:
 * the plot uses x from 4 to 596, and the rest on the right holds the grid labels. The helpers
 * count on at least one value, which seriesFigure checks first.
 */
#include "artifacts/SeriesFigure.h"

#include "common/Numbers.h"
#include "artifacts/HtmlText.h"
#include "artifacts/PageFormat.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <vector>

namespace vitrel::ArtifactPage {

namespace {

constexpr double kLeft = 4;
constexpr double kRight = 596;
constexpr double kWidth = 592;
constexpr double kTop = 18;

QString n1(double x) {
    return fixed(x, 1);
}

// No coordinate written into a figure lies further out than this: far off
// the canvas, and short to write.
constexpr double kFar = 100000;

// Maps values to SVG heights, where y grows downwards: lo lands on the bottom of the plot and hi
// on kTop. In a primary figure plot is 158, so lo is at 176 and hi at 18. The range must not be
// empty, as y divides by hi - lo.
struct Frame {
    double height; // H
    double plot;   // P
    double lo;
    double hi;

    // The height of a value; absent when it cannot be placed (values near the
    // end of the double range overflow the formula). A value placed far off the
    // canvas is held at kFar.
    std::optional<double> y(double v) const {
        if (!std::isfinite(lo) || !std::isfinite(hi)) return std::nullopt;
        double out = (plot + kTop) - plot * (v - lo) / (hi - lo);
        // The same ratio on halves, which does not overflow where the plain
        // form does.
        if (!std::isfinite(out)) out = (plot + kTop) - plot * ((v / 2 - lo / 2) / (hi / 2 - lo / 2));
        if (!std::isfinite(out)) return std::nullopt;
        return std::clamp(out, -kFar, kFar);
    }
    double bottom() const { return plot + kTop; }
};

// Needs at least one value, since the iterators are dereferenced unchecked.
Frame frameFor(const ArtifactSeries& series, const std::vector<double>& values, bool primary) {
    const double h = primary ? 200 : 150;
    const auto [lowIt, highIt] = std::minmax_element(values.begin(), values.end());
    const double lowest = *lowIt, highest = *highIt;
    double lo, hi;
    if (series.kind == QStringLiteral("bar")) {
        // Bars grow from zero, so zero has to be inside the range even when every value is far
        // above it. The 8 percent on top keeps the highest bar off the upper edge.
        lo = std::min(0.0, lowest);
        hi = highest * 1.08;
    } else {
        // A line need not start at zero. Values from 60 to 70 get a pad of max(0.5, 1.8, 1.4) =
        // 1.8, so the range is 58.2 to 71.8. For a flat line the second term is zero and the other
        // two still open a range.
        const double pad = std::max({0.5, 0.18 * (highest - lowest), 0.02 * std::fabs(highest)});
        lo = lowest - pad;
        hi = highest + pad;
    }
    // Reached by bars that are all zero or nearly so; a line's pad of at least 0.5 already rules
    // it out. Without it y would divide by zero.
    if (hi - lo < 0.0001) hi = lo + 1;
    return {h, h - 42, lo, hi};
}

// Pieces go straight onto one text: a figure is hundreds of short pieces.
void put(QString& out, std::initializer_list<QStringView> pieces) {
    // The views may point into temporaries such as the result of n1, which live until the caller's
    // statement ends. They must be copied here and not kept.
    for (QStringView p : pieces)
        out += p;
}

void grid(QString& out, const Frame& f, const ArtifactSeries& series) {
    for (double t : ticks(f.lo, f.hi)) {
        const std::optional<double> at = f.y(t);
        if (!at) continue;
        const double y = *at;
        put(out, {u"<line class=\"grid\" x1=\"4.0\" x2=\"596.0\" y1=\"", n1(y), u"\" y2=\"", n1(y), u"\"/>",
                  u"<text x=\"638.0\" y=\"", n1(y + 4), u"\" text-anchor=\"end\">",
                  tickLabel(t, series).toHtmlEscaped(), u"</text>"});
    }
}

void bars(QString& out, const Frame& f, const std::vector<double>& values) {
    const double n = double(values.size());
    const double slot = kWidth / n;
    // With 7 values the slot is 84.6 wide and the bar is capped at 28; with 400 the slot is 1.48
    // and the floor of 2 applies.
    const double w = std::max(std::min(0.62 * slot, 28.0), 2.0);
    const double r = std::min(w / 2, 4.0);
    // For bars lo is zero or less, so this is the height of the zero line.
    const std::optional<double> foot = f.y(std::max(f.lo, 0.0));
    if (!foot) return;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::optional<double> at = f.y(std::max(values[i], 0.0));
        if (!at) continue;
        const double top = *at;
        // A value of zero or below has its top on the zero line and still shows as a stub 1.5
        // high.
        const double height = std::clamp(*foot - top, 1.5, kFar);
        const double x = kLeft + slot * double(i) + (slot - w) / 2;
        put(out,
            {u"<rect class=\"bar", i + 1 == values.size() ? u" last" : u"", u"\" x=\"", n1(x), u"\" y=\"",
             n1(top), u"\" width=\"", n1(w), u"\" height=\"", n1(height), u"\" rx=\"", n1(r), u"\"/>"});
    }
}

double lineStep(std::size_t n) {
    return n > 1 ? kWidth / double(n - 1) : 0;
}

void line(QString& out, const Frame& f, const std::vector<double>& values) {
    const double step = lineStep(values.size());
    QString list;
    std::optional<std::size_t> first, last;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A value without a height is left out, but x comes from the index, so the others keep
        // their places and the line runs straight across the gap.
        const std::optional<double> y = f.y(values[i]);
        if (!y) continue;
        if (!list.isEmpty()) list += u' ';
        put(list, {n1(kLeft + step * double(i)), u",", n1(*y)});
        if (!first) first = i;
        last = i;
    }
    if (!last) return;
    const QString bottom = n1(f.bottom());
    const QString firstX = n1(kLeft + step * double(*first));
    const QString lastX = n1(kLeft + step * double(*last));
    // The area is the line's own point list closed by two corners on the bottom edge, under the
    // first and last points drawn.
    put(out, {u"<polygon class=\"area\" points=\"", firstX, u",", bottom, u" ", list, u" ", lastX, u",",
              bottom, u"\"/><polyline class=\"line\" points=\"", list, u"\"/>"});
    if (const std::optional<double> y = f.y(values.back()))
        put(out, {u"<circle class=\"dot\" cx=\"", n1(kLeft + step * double(values.size() - 1)), u"\" cy=\"",
                  n1(*y), u"\" r=\"4.5\"/>"});
}

void dayLabels(QString& out, const Frame& f, const std::vector<QString>& labels, bool isBar, bool isoDates) {
    const std::size_t n = labels.size();
    // Seven labels give 0, 3 and 6. Two give 0, 1, 1 and one gives 0, 0, 0, hence the removal of
    // duplicates. An empty list would make n - 1 wrap around.
    std::vector<std::size_t> indices{0, n / 2, n - 1};
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    const double step = lineStep(n);
    for (std::size_t i : indices) {
        double x;
        QStringView anchor;
        if (isBar) {
            // The middle of the slot, which is also the middle of the bar.
            x = kLeft + (kWidth / double(n)) * (double(i) + 0.5);
            anchor = u"middle";
        } else if (i == 0) {
            x = kLeft;
            anchor = u"start";
        } else if (i == n - 1) {
            x = kRight;
            anchor = u"end";
        } else {
            x = kLeft + step * double(i);
            anchor = u"middle";
        }
        const QString text = isoDates ? PageBuilder::shortDate(labels[i]) : labels[i];
        put(out, {u"<text x=\"", n1(x), u"\" y=\"", n1(f.height - 4), u"\" text-anchor=\"", anchor, u"\">",
                  text.toHtmlEscaped(), u"</text>"});
    }
}

} // namespace

QList<double> ticks(double low, double high) {
    // Written as a negation so that NaN ends here too.
    if (!(high - low > 0)) return {low};
    const double raw = (high - low) / 4;
    if (!std::isfinite(raw)) return {};
    const double m = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * m;
    // Takes the smallest round step that is at least a quarter of the range. For 58.2 to 71.8, raw
    // is 3.4 and m is 1, so the step is 5 and the lines are 60, 65 and 70.
    for (double c : {m, 2 * m, 2.5 * m, 5 * m, 10 * m}) {
        if (c >= raw) {
            step = c;
            break;
        }
    }
    // The small allowance keeps a last line that repeated addition has pushed just past high.
    const double bound = high + 0.001 * step;
    QList<double> out;
    // The size limit also ends the loop when step is too small, next to a huge t, to change it.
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
        // Dropped before anything is measured, as NaN would upset the search for the lowest and
        // highest value. The remaining points close up, so x follows the position among kept
        // values.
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
    // Two values of 1e308 sum to infinity, while their halves add up to 1e308.
    double average = sum / double(values.size());
    // Huge values overflow the sum; their shares do not.
    if (!std::isfinite(average)) {
        average = 0;
        for (double v : values)
            average += v / double(values.size());
    }
    const std::optional<double> avgY = f.y(average);

    // The name also goes into the aria-label attribute; toHtmlEscaped replaces double quotes too,
    // so a quote in it cannot end the attribute.
    const QString name = series.name.toHtmlEscaped();
    const QString summary = QStringLiteral("avg ") + PageBuilder::format(average, series) +
                            QStringLiteral(" \u00b7 latest ") + PageBuilder::format(values.back(), series);
    QString out;
    out.reserve(1024 + 160 * qsizetype(values.size()));
    put(out, {u"<figure><figcaption><span class=\"name\">", name, u"</span><span class=\"meta\">",
              summary.toHtmlEscaped(), u"</span></figcaption><svg viewBox=\"0 0 640 ", QString::number(int(f.height)),
              u"\" role=\"img\" aria-label=\"", name, u"\">"});
    grid(out, f, series);
    if (isBar)
        bars(out, f, values);
    else
        line(out, f, values);
    if (avgY)
        put(out, {u"<line class=\"avg\" x1=\"4.0\" x2=\"596.0\" y1=\"", n1(*avgY), u"\" y2=\"", n1(*avgY),
                  u"\"/>"});
    dayLabels(out, f, labels, isBar, isoDates);
    out += u"</svg></figure>";
    return out;
}

} // namespace vitrel::ArtifactPage
