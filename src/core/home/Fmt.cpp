/*
 * Formats numbers for display, rounding first and showing a dash when roundedInt gives no number.
 */
#include "home/Fmt.h"

#include "common/Numbers.h"

#include <QLocale>

namespace vitrel::Fmt {

namespace {

const QString kMissing = QStringLiteral("\u2013");

} // namespace

QString minutes(double minutes) {
    const auto n = roundedInt(minutes);
    if (!n) return kMissing;
    // Tested after rounding: 59.6 becomes 60 and reads "1 h 00 m".
    if (*n < 60) return QString::number(*n) + QStringLiteral(" min");
    return QString::number(*n / 60) + QStringLiteral(" h ") + QString::asprintf("%02lld", *n % 60) +
           QStringLiteral(" m");
}

QString integer(double value) {
    const auto n = roundedInt(value);
    if (!n) return kMissing;
    // Follows the default locale, digit grouping included, unlike whole below.
    return QLocale().toString(*n);
}

QString clockFromHours(double hours) {
    const auto m = roundedInt(hours * 60);
    if (!m) return kMissing;
    qint64 r = *m % 1440;
    // The remainder keeps the sign in C++: -0.5 hours is -30, moved to 1410, so "23:30".
    if (r < 0) r += 1440;
    return QString::asprintf("%02lld:%02lld", r / 60, r % 60);
}

QString whole(double value) {
    const auto n = roundedInt(value);
    if (!n) return kMissing;
    return QString::number(*n);
}

} // namespace vitrel::Fmt
