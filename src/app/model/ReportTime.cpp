/*
 * Turns a stored run time into British-English text in local time, or hands back the input itself
 * when it does not parse.
 */
#include "app/model/ReportTime.h"

#include "common/Dates.h"

#include <QLocale>

namespace vitrel::ReportTime {

QString ran(const QString& iso) {
    const std::optional<QDateTime> instant = parseInstant(iso, Fraction::Refused);
    if (!instant) return iso;
    static const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    return british.toString(instant->toLocalTime(), QStringLiteral("ddd d MMM, HH:mm"));
}

} // namespace vitrel::ReportTime
