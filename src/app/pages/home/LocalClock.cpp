/*
 * Converts an instant to local time before reading its day or hour.
 */
#include "app/pages/home/LocalClock.h"

namespace vitrel::LocalClock {

QString dayKey(const QDateTime& date) {
    const QDate d = date.toLocalTime().date();
    if (!d.isValid()) return QStringLiteral("0000-00-00");
    return QString::asprintf("%04d-%02d-%02d", d.year(), d.month(), d.day());
}

double hour(const QDateTime& date) {
    const QTime t = date.toLocalTime().time();
    if (!t.isValid()) return 0;
    // 12:45:59 gives 12.75; the division by 60.0 keeps the fraction.
    return t.hour() + t.minute() / 60.0;
}

} // namespace vitrel::LocalClock
