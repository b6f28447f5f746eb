#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

// Day helpers shared by every computation over the phone's data. Days are
// "yyyy-MM-dd" texts naming local days of the current time zone; a day turned
// back into an instant is taken at 12:00 local time, so clock changes never
// skip or repeat a day. All functions are pure apart from reading the zone.
namespace vitrel {
class LocalZone;
}

namespace vitrel::Days {

// An ISO 8601 internet date-time text with a zone designator, with or without
// fractional seconds; any other value (numbers included) gives nothing.
std::optional<QDateTime> instant(const QJsonValue& value);
std::optional<QDateTime> instant(const QString& text);

// "%04d-%02d-%02d" of the instant's local date; an invalid instant gives "0000-00-00".
QString dayKey(const QDateTime& t);
// The same through a build's zone, for many instants.
QString dayKey(const QDateTime& t, const LocalZone& zone);

// Noon of the day named by the first ten characters of the text, split at "-"
// into exactly three whole numbers (year, month, day; not necessarily padded).
// An overflowing day or month carries over as the calendar composes it.
std::optional<QDateTime> date(const QString& text);

// The day key `days` days later; a text that does not read as a day comes back unchanged.
QString shift(const QString& key, qint64 days);
// The same through a build's zone, for many keys.
QString shift(const QString& key, qint64 days, const LocalZone& zone);

// Local time of day in fractional hours; fractions of a second do not count.
double hour(const QDateTime& t);

// A finite JSON number, or true/false as 1/0; texts are never parsed.
std::optional<double> num(const QJsonValue& value);

// The day `Days::date` gives noon of, as a calendar date, without a trip through
// the local clock: cheap enough for every night of a chart.
std::optional<QDate> day(const QString& text);

} // namespace vitrel::Days
