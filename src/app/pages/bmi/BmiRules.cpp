/*
 * Works out the BMI page's texts, reading selections and axis ranges as plain functions that keep
 * no state. Missing or non-finite numbers are caught here: a text gets a placeholder or is left
 * out, and a range skips them. The chart ranges share extent(), which gives nothing when no
 * reading is finite, and that absence is passed on to the caller.
 */
#include "app/pages/bmi/BmiRules.h"

#include "app/kit/format/HealthFormat.h"
#include "common/Numbers.h"
#include "health/HealthBoard.h"

#include <algorithm>
#include <cmath>

namespace vitrel::BmiRules {

namespace {

const QString kDash = QStringLiteral("\u2014");

QString oneDecimal(double x) {
    return std::isfinite(x) ? fixed(x, 1) : kit::HealthFormat::missing();
}

// The lowest and highest finite value; none when there is none.
std::optional<Range> extent(const std::vector<MetricPoint>& points) {
    std::optional<Range> r;
    for (const MetricPoint& p : points) {
        if (!std::isfinite(p.value)) continue;
        // Starts from the first finite value, so no made-up limit such as 0 can widen the range.
        if (!r) r = Range{p.value, p.value};
        r->lower = std::min(r->lower, p.value);
        r->upper = std::max(r->upper, p.value);
    }
    return r;
}

// Spaces and tabs off both ends.
QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < last && blank(text.at(first)))
        ++first;
    while (last > first && blank(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

} // namespace

QString bmiText(std::optional<double> bmi) {
    if (!bmi || !std::isfinite(*bmi)) return kDash;
    return fixed(*bmi, 1);
}

// A BMI of 24.3 after a start of 25.1 gives a down arrow with "0.8" and fell set.
std::optional<Change> change(std::optional<double> bmi, std::optional<double> start) {
    if (!bmi || !start || !std::isfinite(*bmi) || !std::isfinite(*start)) return std::nullopt;
    const double d = std::fabs(*bmi - *start);
    // A smaller difference would print as "0.0" beside an arrow.
    if (d < 0.05) return std::nullopt;
    const bool fell = *start >= *bmi;
    return Change{(fell ? QStringLiteral("\u25BC ") : QStringLiteral("\u25B2 ")) + fixed(d, 1), fell};
}

// 1.8 points over with -5.2 kg reads "· 1.8 points over healthy · 5.2 kg". The sign of the weight
// is dropped because the direction is already in words. A direction other than "in" or "over"
// reads as under.
std::optional<QString> distance(const BodyReport::ToHealthy& toHealthy) {
    if (toHealthy.direction == QLatin1String("in")) return std::nullopt;
    QString text =
        QStringLiteral("\u00B7 ") + oneDecimal(toHealthy.points) + QStringLiteral(" points ") +
        (toHealthy.direction == QLatin1String("over") ? QStringLiteral("over") : QStringLiteral("under")) +
        QStringLiteral(" healthy");
    if (toHealthy.kg)
        text += QStringLiteral(" \u00B7 ") + oneDecimal(std::fabs(*toHealthy.kg)) + QStringLiteral(" kg");
    return text;
}

QString weightText(double kg) {
    return oneDecimal(kg) + QStringLiteral(" kg");
}

std::optional<QString> heightText(std::optional<double> metres) {
    if (!metres) return std::nullopt;
    // 1.78 metres become "178 cm"; a height that cannot be rounded to an integer shows the missing
    // mark.
    const auto cm = roundedInt(*metres * 100);
    return (cm ? QString::number(*cm) : kit::HealthFormat::missing()) + QStringLiteral(" cm");
}

QString signalValue(const BodyReport::Signal& signal) {
    // Limits the decimals before the narrowing to int, so an odd count in the report cannot reach
    // the formatting.
    const int decimals = int(std::clamp<qint64>(signal.decimals, 0, 6));
    QString text = std::isfinite(signal.value) ? fixed(signal.value, decimals) : kit::HealthFormat::missing();
    // A percent sign follows the number directly, a ratio shows no unit, and other units get a
    // space before them.
    if (signal.unit == QLatin1String("%"))
        text += signal.unit;
    else if (signal.unit != QLatin1String("ratio") && !signal.unit.isEmpty())
        text += u' ' + signal.unit;
    return text;
}

std::vector<MetricPoint> trendPoints(const std::vector<MetricPoint>& series, bool recent) {
    const auto size = qsizetype(series.size());
    // "Recent" counts readings from the end, not days. The size check also keeps the subtraction
    // below from going before the start of the series.
    if (!recent || size <= kRecentReadings) return series;
    return {series.end() - kRecentReadings, series.end()};
}

std::optional<Range> trendRange(const std::vector<MetricPoint>& points) {
    const auto e = extent(points);
    if (!e) return std::nullopt;
    // Takes in the whole healthy band even when the readings lie outside it. With limits of 18.5
    // and 25, readings from 24 to 27 give 18 to 27.5.
    return Range{std::min(e->lower, kHealthyLow) - 0.5, std::max(e->upper, kHealthyHigh) + 0.5};
}

std::optional<Range> smallRange(const std::vector<MetricPoint>& points) {
    const auto e = extent(points);
    if (!e) return std::nullopt;
    // A quarter of the spread on each side: 70 to 78 gives 68 to 80. The minimum of 0.5 keeps a
    // flat series from getting a range of no height, so 70 throughout gives 69.5 to 70.5.
    const double margin = std::max((e->upper - e->lower) * 0.25, 0.5);
    return Range{e->lower - margin, e->upper + margin};
}

QString smallHeader(const std::vector<MetricPoint>& points, const QString& unit) {
    if (points.empty()) return kit::HealthFormat::missing() + unit;
    return kit::HealthFormat::number(points.back().value) + unit;
}

QString smallCaption(const std::vector<MetricPoint>& points, const QString& unit) {
    // The unit arrives as " kg", with the space the other texts need, and is passed on here
    // without it. No trend gives an empty caption.
    return HealthBoard::trend(points, 0.2, trimBlanks(unit)).value_or(QString());
}

} // namespace vitrel::BmiRules
