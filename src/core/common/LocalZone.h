#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <optional>
#include <vector>

namespace vitrel {

// Local dates and clock times of instants, for one build over many of them.
//
// QDateTime::toLocalTime asks the C library, which looks at the zone again on
// every call (with TZ unset, a stat of /etc/localtime each time); a board
// converts thousands of instants. This reads the system zone once, splits time
// into stretches of one offset between its changes, and converts by adding the
// offset. A stretch is used only once the C library has given the same offset
// at both of its ends; anything else (before 1970 or past 2037, a stretch the
// two disagree on, a zone Qt cannot read, an instant not in UTC or at a fixed
// offset) goes through QDateTime as before. Either way the answers are those
// of toLocalTime and of a local QDateTime.
//
// Keep one for a build, not longer: the zone may change between builds. Not
// for sharing between threads: it fills its stretches as instants are asked for.
class LocalZone {
public:
    LocalZone();

    struct Wall {
        QDate date;
        QTime time;
        bool operator==(const Wall&) const = default;
    };

    // t.toLocalTime().date() and .time().
    Wall wall(const QDateTime& t) const;

    // The date of QDateTime(day, 12:00, Qt::LocalTime), or nothing when that is
    // not valid (a day the zone skips whole).
    std::optional<QDate> noonDate(const QDate& day) const;

    // QDateTime(day, 12:00, Qt::LocalTime).toMSecsSinceEpoch(), or nothing
    // when that is not valid.
    std::optional<qint64> noonMSecs(const QDate& day) const;

private:
    enum class Check { Unknown, Agreed, Refused };
    struct Stretch {
        qint64 from; // UTC milliseconds, inclusive
        qint64 to;   // exclusive
        int offset;  // seconds east of UTC, as the zone data gives it
        Check check;
    };

    // The offset in seconds at a UTC millisecond when a checked stretch holds it.
    std::optional<int> offsetAt(qint64 ms) const;
    // Local noon of `day` as UTC milliseconds, when checked stretches hold it.
    std::optional<qint64> checkedNoon(const QDate& day) const;
    Stretch& stretchAt(qint64 ms) const;
    void addCell(qint64 cell) const;

    QTimeZone m_zone;
    mutable std::vector<Stretch> m_stretches; // ascending, disjoint
};

} // namespace vitrel
