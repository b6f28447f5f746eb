/*
 * Turns a fitness comparison, a trend and the readings into the strings, flags and coordinates of
 * the VO2max page, keeping no state between calls. The text functions share the small formatters
 * at the top, which put a missing mark in place of a number that cannot be printed. The Scale
 * functions each work out bounds() anew from the comparison, so bands, ticks and the value label
 * line up only when they get the same comparison and width.
 */
#include "app/pages/vo2/Vo2Rules.h"

#include "app/kit/format/HealthFormat.h"
#include "common/Numbers.h"

#include <algorithm>
#include <cmath>

namespace vitrel::Vo2Rules {

namespace {

const QString kDash = QStringLiteral("\u2014");

QString oneDecimal(double x) {
    return std::isfinite(x) ? fixed(x, 1) : kit::HealthFormat::missing();
}

// Tests the printed text, not the number, so 0.04 and -0.04 both count as zero once rounded.
bool printsAsZero(const QString& text) {
    return text == QLatin1String("0.0") || text == QLatin1String("-0.0");
}

// A whole number of years, cut toward zero; "–" when it does not fit.
QString wholeYears(double years) {
    // Cut before the conversion, so 41.9 years stays 41 until the birthday.
    const auto y = roundedInt(std::trunc(years));
    return y ? QString::number(*y) : kit::HealthFormat::missing();
}

// Drops the percentiles and keeps the curve's order, giving the plain row that Fitness::value()
// takes.
std::vector<double> curveRow(const Fitness::Comparison& comparison) {
    std::vector<double> row;
    row.reserve(comparison.curve.size());
    for (const Fitness::CurvePoint& p : comparison.curve)
        row.push_back(p.vo2);
    return row;
}

} // namespace

QString deltaText(std::optional<double> delta) {
    if (!delta) return kDash;
    // The sign is chosen after rounding: -0.04 prints as "-0.0" and leaves as "0.0", while 0.4
    // gets its plus here and -1.2 already carries its minus.
    const QString text = oneDecimal(*delta);
    if (printsAsZero(text)) return QStringLiteral("0.0");
    return (*delta > 0 ? QStringLiteral("+") : QString()) + text;
}

DeltaTone deltaTone(std::optional<double> delta) {
    if (!delta || std::isnan(*delta)) return DeltaTone::Missing;
    // Judged on the unrounded change, so 0.29 is Flat although its text reads "+0.3".
    if (std::fabs(*delta) < 0.3) return DeltaTone::Flat;
    return *delta > 0 ? DeltaTone::Up : DeltaTone::Down;
}

QString latestLine(const MetricPoint& latest) {
    return QStringLiteral("Latest ") + kit::HealthFormat::day(latest.date);
}

QString benchmarkTitle(const Fitness::Comparison& comparison) {
    return (comparison.sex == QLatin1String("male") ? QStringLiteral("Men") : QStringLiteral("Women")) +
           QStringLiteral(" aged ") + wholeYears(comparison.age) + QStringLiteral(" \u00B7 FRIEND reference");
}

MedianGap medianGap(const Fitness::Comparison& comparison) {
    const double d = comparison.vo2 - comparison.median;
    QString text = oneDecimal(d);
    // A gap that rounds to zero counts as above even when slightly negative, which keeps the flag,
    // the sign and the sentence in agreement.
    const bool above = d >= 0 || printsAsZero(text);
    if (printsAsZero(text)) text = QStringLiteral("0.0");
    return {(above ? QStringLiteral("+") : QString()) + text, above,
            (above ? QStringLiteral("above") : QStringLiteral("below")) +
                QStringLiteral(" the median for your age and sex (") + oneDecimal(comparison.median) + u')'};
}

FitnessAgeText fitnessAge(const Fitness::Comparison& comparison) {
    const double age = comparison.fitnessAge;
    if (comparison.fitnessAgeSaturated) {
        // A saturated age only picks which end to name: 25 or less gives "25", anything higher
        // "75".
        const bool young = age <= 25;
        return {young ? QStringLiteral("25") : QStringLiteral("75"),
                young ? QStringLiteral("or younger") : QStringLiteral("or older"),
                QStringLiteral(
                    "Your value is past the edge of the youngest band the reference publishes, so Vitrel "
                    "stops there instead of inventing a number.")};
    }
    const auto rounded = roundedInt(age);
    // The person's own age is cut, as in benchmarkTitle(), while the fitness age is rounded: 33.6
    // against 41.8 becomes 34 against 41, "7 years younger than you".
    const auto own = roundedInt(std::trunc(comparison.age));
    FitnessAgeText t;
    t.note = QStringLiteral(
        "The age at which your VO\u2082max matches the reference median. A comparison score, not "
        "a medical age or a prediction of lifespan.");
    // If either age has no whole number there is no difference to state, so the words stay empty
    // and only the note remains.
    if (!rounded || !own) {
        t.figure = kit::HealthFormat::missing();
        return t;
    }
    t.figure = QString::number(*rounded);
    t.words = QString::number(std::llabs(*rounded - *own)) + QStringLiteral(" years ") +
              (*rounded > *own ? QStringLiteral("older") : QStringLiteral("younger")) +
              QStringLiteral(" than you");
    return t;
}

QString longevityLine(const Fitness::Comparison& comparison) {
    return comparison.percentile >= 50 ? QStringLiteral("Your fitness is above average for your age group.")
                                       : QStringLiteral("Your fitness is below average for your age group.");
}

std::array<Tile, 3> tiles(const std::vector<MetricPoint>& points, const Fitness::Trend& trend) {
    std::array<Tile, 3> t;
    t[0].title = QStringLiteral("Personal best");
    t[0].value = trend.best ? oneDecimal(trend.best->value) : kDash;
    t[0].detail = trend.best ? kit::HealthFormat::day(trend.best->date) : QString();
    t[1].title = QStringLiteral("Readings");
    t[1].value = QString::number(qint64(points.size()));
    // Takes the first point as the oldest, so the points must come in date order.
    t[1].detail =
        points.empty() ? QString() : QStringLiteral("since ") + kit::HealthFormat::day(points.front().date);
    t[2].title = QStringLiteral("Range");
    // Half the spread, to read as a plus-minus: a spread of 3.0 shows "±1.5".
    t[2].value = trend.spread ? QStringLiteral("\u00B1") + oneDecimal(*trend.spread / 2) : kDash;
    t[2].detail = QStringLiteral("between readings");
    return t;
}

namespace Scale {

// Expects the curve to rise from front to back. A curve from 25 to 50 with a reading of 41.2 gives
// 22 to 53; a reading of 55 moves the top to 58.
Bounds bounds(const Fitness::Comparison& comparison) {
    const double first = comparison.curve.empty() ? 0 : comparison.curve.front().vo2;
    const double last = comparison.curve.empty() ? 1 : comparison.curve.back().vo2;
    return {std::min(comparison.vo2, first) - 3, std::max(comparison.vo2, last) + 3};
}

double x(double value, const Bounds& bounds, double width) {
    const double span = bounds.hi - bounds.lo;
    // Written as a negation so that a NaN span is caught too, before the division. On a scale from
    // 22 to 53 that is 310 wide, 41.2 lands at 192.
    if (!(span > 0) || !std::isfinite(span)) return 0;
    return width * (value - bounds.lo) / span;
}

std::vector<CategoryBand> bands(const Fitness::Comparison& comparison, double width) {
    const Bounds b = bounds(comparison);
    const std::vector<double> row = curveRow(comparison);
    const auto& categories = Fitness::categories;
    std::vector<CategoryBand> out;
    for (size_t i = 0; i < categories.size(); ++i) {
        CategoryBand band;
        band.label = QString::fromLatin1(categories[i].label);
        band.start = b.lo;
        // The lower edge is asked for at the 5th percentile or higher, where the curve begins, and
        // is kept from falling left of the scale.
        if (i > 0)
            band.start = std::max(Fitness::value(std::max(5.0, categories[i].minPercentile), row), b.lo);
        band.end = i + 1 < categories.size() ? Fitness::value(categories[i + 1].minPercentile, row) : b.hi;
        band.left = x(band.start, b, width);
        band.width = std::max(0.0, x(band.end, b, width) - band.left - 2);
        band.opacity = 0.12 + 0.13 * double(i);
        // Estimates 6.2 per character, so a nine-letter name needs a band wider than 55.8.
        band.showsLabel = double(band.label.size()) * 6.2 < band.width;
        out.push_back(band);
    }
    return out;
}

std::vector<Tick> ticks(const Fitness::Comparison& comparison, double width) {
    const Bounds b = bounds(comparison);
    const std::vector<double> row = curveRow(comparison);
    std::vector<Tick> out;
    for (const auto& [p, label] :
         {std::pair{50.0, QStringLiteral("Median")}, std::pair{75.0, QStringLiteral("Top 25%")},
          std::pair{90.0, QStringLiteral("Elite")}}) {
        const double v = Fitness::value(p, row);
        out.push_back({v, x(v, b, width), oneDecimal(v), label});
    }
    return out;
}

double valueLabelLeft(const Fitness::Comparison& comparison, double width) {
    // Centres the label on the reading, then holds it at both ends. With x at 330 on a width of
    // 360, 290 is pulled back to 280. Needs a width of at least 80.
    return std::min(std::max(x(comparison.vo2, bounds(comparison), width) - 40, 0.0), width - 80);
}

} // namespace Scale

} // namespace vitrel::Vo2Rules
