/*
 * Turns numbers and day keys into display texts in two stages: a value is rounded first, through
 * whole() or fixed(), and only then split into hours, wrapped into a day or joined to a sign.
 * Because the rounded figure is what gets split, the minutes beside an hour stay below 60. The
 * change functions go the other way and read values back from their written form, so a difference
 * agrees with the two figures beside it unless it is small enough to count as none.
 */
#include "report/records/ReportFormat.h"

#include "common/Dates.h"
#include "common/Days.h"
#include "common/Numbers.h"

#include <QLocale>
#include <QStringList>

#include <cmath>
#include <limits>
#include <optional>

namespace vitrel::ReportFormat {

namespace {

// Month names come out in English whatever the system locale; the static is built once, on first
// use.
const QLocale& british() {
    static const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    return locale;
}

// The one door through which every whole number of these texts passes.
std::optional<qint64> whole(double value) {
    return roundedInt(value);
}

QString wholeText(double value) {
    const auto n = whole(value);
    return n ? QString::number(*n) : missing();
}

const QString kPlus = QStringLiteral("+");
const QString kMinus = QStringLiteral("\u2212");
const QString kPlusMinus = QStringLiteral("\u00B1");

// m minutes as H and M, the hours truncated towards zero.
QString hoursAndMinutes(qint64 m, const QString& tail) {
    // 423 minutes give h = 7 and r = 3, written "7 h 03"; the tail lets compact() leave out the
    // "min" that hours() appends.
    const qint64 h = m / 60;
    const qint64 r = m - 60 * h;
    // "%02lld" without the formatter: a chart's tips write one per day.
    const QString minutes = r >= 0 && r < 10 ? QLatin1Char('0') + QString::number(r) : QString::number(r);
    return QString::number(h) + QStringLiteral(" h ") + minutes + tail;
}

} // namespace

bool readsZero(QStringView text) {
    bool zero = false;
    for (const QChar c : text) {
        // One non-zero digit settles it, so "10" is not zero although it holds a 0.
        if (c >= u'1' && c <= u'9') return false;
        if (c == u'0') zero = true;
    }
    return zero;
}

QString missing() {
    return QStringLiteral("\u2013");
}

QString clock(double minutes) {
    // Rounding comes before wrapping, so 1439.6 becomes 1440 and then 00:00, not 24:00.
    const auto m = whole(minutes);
    if (!m) return missing();
    qint64 r = *m % 1440;
    // In C++ the remainder takes the sign of the dividend: -30 % 1440 is -30, and adding a day
    // gives 1410, which is 23:30.
    if (r < 0) r += 1440;
    return QString::asprintf("%02lld:%02lld", r / 60, r % 60);
}

QString hours(double hours) {
    const auto m = whole(hours * 60);
    if (!m) return missing();
    return hoursAndMinutes(*m, QStringLiteral(" min"));
}

QString signedMinutes(double minutes) {
    const auto m = whole(minutes);
    // The magnitude must fit as well: -2^63 has no positive counterpart.
    if (!m || *m == std::numeric_limits<qint64>::min()) return missing();
    const QString sign = *m > 0 ? kPlus : *m < 0 ? kMinus : kPlusMinus;
    const qint64 a = *m < 0 ? -*m : *m;
    if (a < 60) return sign + QString::number(a) + QStringLiteral(" min");
    // The minutes are not padded here, unlike in hours(): 65 gives "+1 h 5 min".
    return sign + QString::number(a / 60) + QStringLiteral(" h ") + QString::number(a % 60) +
           QStringLiteral(" min");
}

QString compact(double value, const QString& format) {
    if (format == u"hours") {
        const auto m = whole(value * 60);
        return m ? hoursAndMinutes(*m, QString()) : missing();
    }
    if (format == u"clock") return clock(value);
    if (format == u"share") {
        const auto p = whole(value * 100);
        return p ? QString::number(*p) + QStringLiteral(" %") : missing();
    }
    // NaN fails this comparison and reaches wholeText(), which writes it as missing; positive
    // infinity passes, hence the check inside. 12345 reads "12.3k", while 9999.6 stays under the
    // limit and reads "10000".
    if (format == u"count" && value >= 10000) {
        if (!std::isfinite(value)) return missing();
        return fixed(value / 1000, 1) + QStringLiteral("k");
    }
    return wholeText(value);
}

QString number(double value, int precision) {
    if (precision <= 0) return wholeText(value);
    if (!std::isfinite(value)) return missing();
    const QString text = fixed(value, precision);
    return text.isEmpty() ? missing() : text;
}

QString signedValue(double value, int precision, const QString& unit) {
    // The digits come from the magnitude, so body has no sign of its own: -0.04 with one decimal
    // gives "0.0", and the sign then becomes ±.
    const QString body = number(std::fabs(value), precision);
    if (body == missing()) return missing();
    QString sign = value > 0 ? kPlus : value < 0 ? kMinus : kPlusMinus;
    // Read off the written digits, so the sign can never disagree with them.
    if (readsZero(body)) sign = kPlusMinus;
    QString text = sign + body;
    if (!unit.isEmpty()) text += QStringLiteral(" ") + unit;
    return text;
}

double asShown(double value, int precision) {
    if (precision <= 0) {
        const auto n = whole(value);
        return n ? double(*n) : value;
    }
    if (!std::isfinite(value)) return value;
    return parseDouble(fixed(value, precision)).value_or(value);
}

bool countsAsNone(double change, const QString& unit) {
    static const QStringList flat{QStringLiteral("min"), QStringLiteral("points"), QStringLiteral("load"),
                                  QString()};
    // An exact zero is none in every unit; the half-unit allowance holds for the listed units
    // alone, so 0.3 in "bpm" is still a change.
    return change == 0 || (std::abs(change) < 0.5 && flat.contains(unit));
}

double shownChange(double now, double before, int precision, const QString& unit) {
    // The raw values are asked first: 59.6 and 59.4 in "min" read "60" and "59", yet their 0.2
    // gives no change.
    if (countsAsNone(now - before, unit)) return 0;
    const double change = asShown(now, precision) - asShown(before, precision);
    // Two decimal texts apart by a step differ by a hair more or less in binary.
    if (precision <= 0 || !std::isfinite(change)) return change;
    // With one decimal, 0.3 - 0.1 is 0.19999999999999998 in binary; writing it and reading it
    // again gives 0.2.
    return parseDouble(fixed(change, precision)).value_or(change);
}

QString minutesChange(double now, double before) {
    return signedMinutes(shownChange(now, before, 0, QStringLiteral("min")));
}

QString dayOfMonth(const QDate& date) {
    return british().toString(date, QStringLiteral("d"));
}

QString dayMonth(const QDate& date) {
    return britishDay(date);
}

// Days are read as calendar days, never through the local clock: a chart's
// tips name every day of years.
QString period(const QString& from, const QString& to) {
    const auto a = Days::day(from);
    const auto b = Days::day(to);
    if (!a || !b) return from + QStringLiteral(" to ") + to;
    const QString monthA = british().toString(*a, QStringLiteral("MMM"));
    const QString monthB = british().toString(*b, QStringLiteral("MMM"));
    if (monthA == monthB) return dayOfMonth(*a) + QStringLiteral("\u2013") + dayMonth(*b);
    return dayMonth(*a) + QStringLiteral(" \u2013 ") + dayMonth(*b);
}

QString day(const QString& key) {
    const auto d = Days::day(key);
    return d ? dayMonth(*d) : key;
}

} // namespace vitrel::ReportFormat
