/*
 * Turns texts into dates and instants and back, and settles the calendar and wall-clock arithmetic
 * around them. isDayKey and parseInstant read their digits through digitsAt, and a text that fails
 * one check is refused as a whole. parseInstant and utcStamp work in UTC, while dayKey of an
 * instant, fractionalHour and localTime depend on the system's time zone. britishDay keeps its
 * month names in a table filled on first use.
 */
#include "common/Dates.h"

#include "common/Numbers.h"

#include <QLocale>
#include <QTimeZone>

#include <array>

namespace vitrel {

namespace {

// Accepts ASCII digits only and writes `out` only on success. The bounds check comes first, so
// callers may pass a position near the end of the text.
bool digitsAt(QStringView s, qsizetype pos, qsizetype count, int& out) {
    if (pos + count > s.size()) return false;
    int v = 0;
    for (qsizetype i = pos; i < pos + count; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + int(c - u'0');
    }
    out = v;
    return true;
}

} // namespace

bool isDayKey(QStringView s) {
    int y, m, d;
    // The size test must stay first: it keeps the fixed positions after it inside the text.
    return s.size() == 10 && s.at(4) == u'-' && s.at(7) == u'-' && digitsAt(s, 0, 4, y) &&
           digitsAt(s, 5, 2, m) && digitsAt(s, 8, 2, d) && QDate::isValid(y, m, d);
}

std::optional<QDateTime> parseInstant(QStringView s, Fraction fraction) {
    int y, mo, d, h, mi, se;
    // Twenty characters is the shortest form, 19 for date and time plus "Z", so the fixed
    // positions up to 18 exist.
    if (s.size() < 20 || !digitsAt(s, 0, 4, y) || s.at(4) != u'-' || !digitsAt(s, 5, 2, mo) ||
        s.at(7) != u'-' || !digitsAt(s, 8, 2, d) || s.at(10) != u'T' || !digitsAt(s, 11, 2, h) ||
        s.at(13) != u':' || !digitsAt(s, 14, 2, mi) || s.at(16) != u':' || !digitsAt(s, 17, 2, se))
        return std::nullopt;
    qsizetype pos = 19;
    int millis = 0;
    if (pos < s.size() && s.at(pos) == u'.') {
        if (fraction == Fraction::Refused) return std::nullopt;
        ++pos;
        const qsizetype start = pos;
        while (pos < s.size() && s.at(pos) >= u'0' && s.at(pos) <= u'9') {
            // Digits past the third are stepped over but not counted: ".98765" gives 987, and a
            // long fraction cannot overflow.
            if (pos - start < 3) millis = millis * 10 + int(s.at(pos).unicode() - u'0');
            ++pos;
        }
        const qsizetype n = pos - start;
        if (n == 0) return std::nullopt;
        // Short fractions are scaled up to milliseconds: ".5" is read as 5, then becomes 500.
        for (qsizetype k = n; k < 3; ++k)
            millis *= 10;
    }
    // A text that ends before its zone is refused rather than taken as local time.
    if (pos >= s.size()) return std::nullopt;
    int offset = 0;
    if (s.at(pos) == u'Z') {
        ++pos;
    } else if (s.at(pos) == u'+' || s.at(pos) == u'-') {
        const int sign = s.at(pos) == u'-' ? -1 : 1;
        int oh, om;
        if (!digitsAt(s, pos + 1, 2, oh) || pos + 3 >= s.size() || s.at(pos + 3) != u':' ||
            !digitsAt(s, pos + 4, 2, om) || oh > 23 || om > 59)
            return std::nullopt;
        // "-05:30" gives -(5 * 3600 + 30 * 60) = -19800 seconds.
        offset = sign * (oh * 3600 + om * 60);
        pos += 6;
    } else {
        return std::nullopt;
    }
    // Anything left after the zone refuses the whole text.
    if (pos != s.size()) return std::nullopt;
    const QDate date(y, mo, d);
    // The digits were only checked as digits so far; this refuses 30 February, hour 24 and a leap
    // second written as 60.
    if (!date.isValid() || h > 23 || mi > 59 || se > 59) return std::nullopt;
    // A plain UTC or fixed-offset time rather than a zone object, which costs
    // more than the rest of the reading; offsets a zone refuses stay refused.
    const QTime time(h, mi, se, millis);
    QDateTime t;
    if (offset == 0)
        t = QDateTime(date, time, Qt::UTC);
    else if (offset >= QTimeZone::MinUtcOffsetSecs && offset <= QTimeZone::MaxUtcOffsetSecs)
        t = QDateTime(date, time, Qt::OffsetFromUTC, offset);
    else
        t = QDateTime(date, time, QTimeZone(offset));
    if (!t.isValid()) return std::nullopt;
    return t.toUTC();
}

QString utcStamp(const QDateTime& t) {
    // The conversion to UTC has to come before formatting, because the quoted Z is a literal
    // letter and not derived from the time.
    return t.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QString dayKey(const QDate& d) {
    const int y = d.year(), m = d.month(), day = d.day();
    // The common case written by hand: asprintf costs more than the rest of a
    // day walk, and boards write thousands of keys.
    if (y >= 0 && y <= 9999 && m >= 1 && m <= 12 && day >= 1 && day <= 31) {
        // Each digit is cut out by division: for 2026, 2026 / 1000 = 2, 2026 / 100 % 10 = 0, 2026
        // / 10 % 10 = 2 and 2026 % 10 = 6.
        const char16_t text[10] = {char16_t(u'0' + y / 1000),
                                   char16_t(u'0' + y / 100 % 10),
                                   char16_t(u'0' + y / 10 % 10),
                                   char16_t(u'0' + y % 10),
                                   u'-',
                                   char16_t(u'0' + m / 10),
                                   char16_t(u'0' + m % 10),
                                   u'-',
                                   char16_t(u'0' + day / 10),
                                   char16_t(u'0' + day % 10)};
        // The array has no terminator, so the length is passed; QString copies the characters
        // before the array goes away.
        return QString(reinterpret_cast<const QChar*>(text), 10);
    }
    // Reached by years outside 0 to 9999 and by an invalid date, whose parts are all 0 and give
    // "0000-00-00".
    return QString::asprintf("%04d-%02d-%02d", y, m, day);
}

QString monthAbbreviation(qint64 month) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (month < 1 || month > 12) return {};
    return QLatin1String(months[month - 1]);
}

QString shortDay(const QString& day) {
    const QStringList parts = day.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (parts.size() != 3) return day;
    const std::optional<qint64> month = parseInt64(parts[1]);
    const std::optional<qint64> dayOfMonth = parseInt64(parts[2]);
    if (!month || !dayOfMonth || *month < 1 || *month > 12) return day;
    // Writing the parsed number drops the padding, so "05" becomes "5".
    return QString::number(*dayOfMonth) + QLatin1Char(' ') + monthAbbreviation(*month);
}

QString britishDay(const QDate& d) {
    // What the British locale writes for "d MMM", with its month names read
    // once: a chart's tips name every day of years.
    static const std::array<QString, 12> months = [] {
        const QLocale british(QLocale::English, QLocale::UnitedKingdom);
        std::array<QString, 12> names;
        for (int m = 1; m <= 12; ++m)
            names[size_t(m - 1)] = british.monthName(m, QLocale::ShortFormat);
        return names;
    }();
    // An invalid date has month 0, which would index before the start of the table.
    if (!d.isValid()) return {};
    return QString::number(d.day()) + QLatin1Char(' ') + months[size_t(d.month() - 1)];
}

QString dayKey(const QDateTime& t) {
    // The local date can differ from the UTC one: 23:30Z is already the next day in a zone one
    // hour ahead.
    return dayKey(t.toLocalTime().date());
}

QDate composeDay(int year, int month, int day) {
    // Months are added from the 1st, so addMonths has no day to clamp; the days follow. For (2026,
    // 2, 30): 1 January, then 1 February, then 29 days on to 2 March.
    return QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
}

int calendarWeekday(const QDate& d) {
    // Qt counts Monday as 1 and Sunday as 7: Sunday gives 7 % 7 + 1 = 1, Saturday 6 % 7 + 1 = 7.
    return d.dayOfWeek() % 7 + 1;
}

double fractionalHour(const QDateTime& t) {
    const QTime tm = t.toLocalTime().time();
    return tm.hour() + tm.minute() / 60.0 + tm.second() / 3600.0;
}

QDateTime localTime(const QDate& d, const QTime& t) {
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDateTime dayStart = d.startOfDay();
    // Look at the transitions around this day and place the wall time ourselves.
    const auto transitions = zone.transitions(dayStart.addSecs(-2 * 86400), dayStart.addSecs(3 * 86400));
    QDateTime naive(d, t, Qt::LocalTime);
    for (const auto& tr : transitions) {
        // The offset in force one second before the change is the old one.
        const int before = zone.offsetFromUtc(tr.atUtc.addSecs(-1));
        const int after = tr.offsetFromUtc;
        const QDateTime wallBefore = tr.atUtc.toOffsetFromUtc(before); // wall clock just as it changes
        // Both wall times are labelled UTC so that their difference is plain clock arithmetic,
        // untouched by any offset.
        const QDateTime wall(d, t, QTimeZone::utc());
        const QDateTime changeWall(wallBefore.date(), wallBefore.time(), QTimeZone::utc());
        const qint64 delta = changeWall.secsTo(wall);
        // Clocks going from 01:00 to 02:00: a wanted 01:30 lies 1800 seconds past the change,
        // within the 3600 skipped, so the result is the change itself, shown as 02:00.
        if (after > before && delta >= 0 && delta < after - before) {
            // Skipped: the next existing time is the moment of the change.
            return tr.atUtc.toLocalTime();
        }
        // Clocks going back from 02:00 to 01:00: a wanted 01:30 lies 1800 seconds before the
        // change, within the repeated 3600, so the old offset picks its first occurrence.
        if (after < before && delta >= -(before - after) && delta < 0) {
            // Repeated: take the first, still at the earlier offset.
            return QDateTime(d, t, QTimeZone(before)).toLocalTime();
        }
    }
    return naive;
}

} // namespace vitrel
