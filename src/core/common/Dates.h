#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace vitrel {

enum class Fraction { Allowed, Refused };

// Strict ISO 8601 internet date-time: YYYY-MM-DDThh:mm:ss[.f+](Z|+hh:mm|-hh:mm).
// A real date and time (no carry-over); the fraction is kept to the millisecond,
// truncated, when allowed. The result is in UTC.
std::optional<QDateTime> parseInstant(QStringView text, Fraction fraction);

// UTC, whole seconds, letter Z: 2026-03-05T07:30:00Z.
QString utcStamp(const QDateTime& t);

// True for a "yyyy-MM-dd" text naming a real day.
bool isDayKey(QStringView text);

// "Jan" ... "Dec" for months 1 to 12; empty for any other number.
QString monthAbbreviation(qint64 month);

// "2026-03-05" -> "5 Mar" from the table above, also for September ("8 Sep");
// anything that is not such a day stays as written. The one writer of a day
// from a fixed month table.
QString shortDay(const QString& day);

// "d MMM" of a date in British English, the locale's month names: "5 Mar",
// "8 Sept". The one writer of a day in the British form.
QString britishDay(const QDate& d);

// "yyyy-MM-dd" of the date in the current local time zone.
QString dayKey(const QDateTime& t);
QString dayKey(const QDate& d);

// The calendar's composition with carry-over: (2026, 2, 30) is 2 March 2026.
QDate composeDay(int year, int month, int day);

// Sunday = 1 ... Saturday = 7.
int calendarWeekday(const QDate& d);

// h + m/60 + s/3600 of local time, milliseconds dropped.
double fractionalHour(const QDateTime& t);

// A local wall time that exists: the next existing time inside a skipped hour,
// the first of two when the hour repeats.
QDateTime localTime(const QDate& d, const QTime& t);

} // namespace vitrel
