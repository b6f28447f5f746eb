#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <optional>
#include <vector>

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

// The day a key names when it is written "yyyy-MM-dd" with a real month and
// day of that year; nothing for any other text. Unlike `day` and `date`,
// nothing carries over: "2026-02-30", "2026-13-40", "20260-03-23" and
// "999999-1-1" name no day here.
std::optional<QDate> realDay(QStringView key);

// Which records the pages show, by their day keys: the one reading of a key
// for every board a page or a chart reads. A key is shown when it names a
// real day (`realDay`) no later than the day after today, since the phone may
// live a zone ahead. A record under any other key stays in the store but off
// the pages: one slip of the phone or of a file (a year typed 20260, a month
// 13) would otherwise become the newest night, the day a page describes, or
// stretch a chart to the year it names.
class Shown {
public:
    // Every key, read or not: for a builder whose caller chose its records.
    Shown() = default;
    // The real days up to the day after `today`; every real day when today
    // is not a real day itself.
    static Shown upTo(const QDate& today);
    // The same for today's day key.
    static Shown upTo(const QString& today);

    bool operator()(QStringView key) const;

    // Leaves out of `rows` those whose `date` is not shown, keeping the order.
    template <class Row> void keep(std::vector<Row>& rows) const {
        if (m_every) return;
        rows.erase(
            std::remove_if(rows.begin(), rows.end(), [this](const Row& row) { return !(*this)(row.date); }),
            rows.end());
    }

private:
    bool m_every = true;
    std::optional<QDate> m_last; // the last day shown; none for no bound
};

} // namespace vitrel::Days
