/*
 * Writes values, days and summaries as the text a page shows. stat builds on mean and format, and
 * a value that is not finite passes through the arithmetic and becomes a dash only in format, so
 * callers need no check of their own.
 */
#include "artifacts/PageFormat.h"

#include "common/Dates.h"
#include "common/Numbers.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vitrel::PageBuilder {

namespace {

const QString kMissing = QStringLiteral("\u2013");

QString hoursAndMinutes(double value) {
    // Rounding to whole minutes before splitting avoids "7h 60m": 7.999 hours gives 480 minutes
    // and so "8h", and 7.2 gives 432 and so "7h 12m".
    const auto minutes = roundedInt(value * 60);
    if (!minutes) return kMissing;
    const qint64 h = *minutes / 60;
    const qint64 m = *minutes % 60;
    if (m == 0) return QString::number(h) + QStringLiteral("h");
    return QString::number(h) + QStringLiteral("h ") + QString::number(m) + QStringLiteral("m");
}

QString withUnit(const QString& number, const QString& unit) {
    if (unit.isEmpty()) return number;
    // These two signs stand right against the number, as in "97%"; other units take a space, as in
    // "52 bpm".
    if (unit == QStringLiteral("%") || unit == QStringLiteral("\u00b0")) return number + unit;
    return number + QLatin1Char(' ') + unit;
}

} // namespace

QString format(double value, const ArtifactSeries& series) {
    if (!std::isfinite(value)) return kMissing;
    if (series.unit == QStringLiteral("h")) return hoursAndMinutes(value);
    // Stored pages may carry any count; beyond 20 digits nothing more is shown.
    const int decimals = int(std::clamp<qint64>(series.decimals, 0, 20));
    QString number;
    if (decimals == 0) {
        const auto n = roundedInt(value);
        if (!n) return kMissing;
        number = *n < 10000 ? QString::number(*n) : QLocale().toString(*n);
    } else {
        number = fixed(value, decimals);
    }
    return withUnit(number, series.unit);
}

QString shortDate(const QString& text) {
    return shortDay(text);
}

std::optional<QString> dateRange(const std::optional<QString>& first, const std::optional<QString>& last) {
    if (!first || !last) return std::nullopt;
    if (*first == *last) return shortDate(*first);
    return shortDate(*first) + QStringLiteral(" \u2013 ") + shortDate(*last);
}

double mean(const ArtifactSeries& series) {
    if (series.points.isEmpty()) return std::numeric_limits<double>::quiet_NaN();
    double sum = 0;
    for (const ArtifactPoint& p : series.points)
        sum += p.value;
    return sum / double(series.points.size());
}

ArtifactStat stat(const ArtifactSeries& series) {
    // The last point is the latest only if the points run from oldest to newest, as the page
    // builder's sorting leaves them.
    const double latest =
        series.points.isEmpty() ? std::numeric_limits<double>::quiet_NaN() : series.points.last().value;
    return {series.name, format(mean(series), series),
            QStringLiteral("Latest ") + format(latest, series) + QStringLiteral(" \u00b7 ") +
                QString::number(series.points.size()) + QStringLiteral(" days")};
}

} // namespace vitrel::PageBuilder
