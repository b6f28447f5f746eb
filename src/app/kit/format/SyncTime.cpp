/*
 * Parses an instant's text and writes it as a short local time.
 */
#include "app/kit/format/SyncTime.h"

#include "common/Dates.h"

#include <QLocale>

namespace vitrel::kit::SyncTime {

QString when(const QString& instant, const QDateTime& now) {
    auto at = parseInstant(instant, Fraction::Allowed);
    if (!at) return instant;
    const QDateTime local = at->toLocalTime();
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    // Calendar days count, not elapsed hours: at 00:10, an instant from 23:50 already gets its
    // date.
    const bool today = local.date() == now.toLocalTime().date();
    return british.toString(local, today ? QStringLiteral("HH:mm") : QStringLiteral("d MMM HH:mm"));
}

} // namespace vitrel::kit::SyncTime
