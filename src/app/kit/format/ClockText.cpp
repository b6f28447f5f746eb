#include "app/kit/format/ClockText.h"

#include "app/kit/format/HealthFormat.h"
#include "common/Numbers.h"
#include "home/Fmt.h"

namespace vitrel::kit::ClockText {

QString clock(double hour) {
    // The rhythm board writes its own clock texts the same way.
    return Fmt::clockFromHours(hour);
}

QString hm(double hours) {
    const auto total = roundedInt(hours * 60);
    if (!total) return HealthFormat::missing();
    const qint64 m = *total;
    // Magnitudes stay positive even for the smallest int64: split before negating.
    const qint64 h = m / 60;
    const qint64 n = m % 60;
    const QString sign = m < 0 ? QStringLiteral("-") : QString();
    const qint64 absH = h < 0 ? -h : h;
    const qint64 absN = n < 0 ? -n : n;
    return sign + QString::number(absH) + QStringLiteral(" h ") + QString::asprintf("%02lld", absN);
}

} // namespace vitrel::kit::ClockText
