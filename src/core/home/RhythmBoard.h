#pragma once

#include "common/Days.h"
#include "health/HealthRows.h"
#include "home/EventLog.h"
#include "phone/PhoneLibrary.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace vitrel {

struct SleepNight;
struct TrainingSession;

// The 24-hour rhythm of the latest day with hourly heart or step data: its
// hourly curves against the day before and the usual of the 14 days before,
// the night that ended on it laid on the clock face, the day's events, recent
// nights, a few stats and a one-line reading.
//
// Dial hours are clock hours of the day (7.5 is 07:30, 24 the midnight at its
// end). Night rows count hours from noon of the evening the night began
// (12 is midnight, 19.5 is 07:30 the next morning).
struct RhythmBoard {
    using Hourly = std::vector<std::optional<double>>; // 24 entries, index = hour of day

    // One stretch of a sleep stage on the dial; never crosses midnight.
    struct Arc {
        QString stage; // as the sleep data gives it, or "ASLEEP" for a night without stages
        double start = 0;
        double end = 0;

        QString id() const; // "DEEP-23.5", "REM-0.0"
        bool operator==(const Arc&) const = default;
    };

    enum class MarkKind { Workout, Session, Caffeine, Alcohol, Checkin, Sunlight, Other, Asleep, Awake };
    static QString id(MarkKind kind); // "workout", "session" ...

    struct Mark {
        QString id; // "w-" + session id for workouts, "asleep", "awake", else the event's "id"
        double hour = 0;
        MarkKind kind = MarkKind::Other;
        QString title;
        QString detail;
        std::optional<double> minutes;
        bool before = false; // belongs to the day before the board's day
        std::optional<QString> sessionID;

        bool operator==(const Mark&) const = default;
    };

    struct Span {
        double start = 0; // hours from noon, 0 to 24
        double end = 0;
        bool operator==(const Span&) const = default;
    };

    struct NightRow {
        QString id;    // the evening's day key
        QString label; // "Fri 7"
        Span sleep;
        std::vector<Span> workouts;
        std::optional<double> lastCaffeine; // hours from noon
        std::optional<double> asleepHours;

        bool operator==(const NightRow&) const = default;
    };

    struct Stat {
        QString label;
        QString value;
        QString hint;
        bool warn = false;

        const QString& id() const { return label; }
        bool operator==(const Stat&) const = default;
    };

    QString date; // the board's day; empty for the empty board
    std::vector<Arc> sleep;
    std::optional<QString> nightDate;
    Hourly heart;
    Hourly steps;
    Hourly energy;
    Hourly heartBefore;
    Hourly stepsBefore;
    Hourly energyBefore;
    Hourly heartUsual;
    Hourly stepsUsual;
    std::optional<double> daylight;      // minutes in daylight on `date`
    std::vector<Mark> marks;             // in dial order
    std::vector<NightRow> nights;        // oldest first
    std::optional<double> usualMidpoint; // hours from noon
    std::vector<Stat> stats;
    QString headline;
    QString nightsNote;

    // Nights newest first and sessions in the health records' order; days, hours
    // and weekdays are those of the local time zone.
    static RhythmBoard make(const PhoneLibrary& library, std::span<const SleepNight> nights,
                            std::span<const TrainingSession> sessions);
    // The same from the phone's records and the day rows the health board read;
    // only the rows of the days `shown` names are read (the health board's
    // own, when built beside it).
    static RhythmBoard make(const PhoneData& data, const std::vector<DayRow>& rows,
                            std::span<const SleepNight> nights, std::span<const TrainingSession> sessions,
                            const Days::Shown& shown = Days::Shown());
    static const RhythmBoard& empty();
    bool isEmpty() const { return date.isEmpty(); }

    // 24 values from an array of exactly 24; only numbers above 0 count.
    static Hourly hourly(const DayHourly& list);
    static Hourly hourly(const QJsonValue& value);
    // Per hour, the median of at least 3 values of the 24-entry lists.
    static Hourly hourlyMedian(const std::vector<Hourly>& lists);
    static std::optional<double> median(std::vector<double> values);
    // "07:30" and "7:30:15" give 7.5; fewer than two numbers give none.
    static std::optional<double> clockHours(const QString& text);
    static std::vector<Arc> arcs(const SleepNight& night);
    static std::optional<Mark> mark(const PhoneEvent& event, double hour);
    static std::optional<Mark> mark(const QJsonObject& event, double hour);

    // The last 14 complete nights by their end, oldest first.
    static std::vector<NightRow> nightRows(std::span<const SleepNight> nights,
                                           std::span<const TrainingSession> sessions,
                                           const std::vector<EventLog::Timed>& events);
    // The same from the event log's records.
    static std::vector<NightRow> nightRowsOf(std::span<const SleepNight> nights,
                                             std::span<const TrainingSession> sessions, const PhoneEventLog& log);
    // The same from a snapshot, whose caffeine instants are gathered once.
    static std::vector<NightRow> nightRowsOf(std::span<const SleepNight> nights,
                                             std::span<const TrainingSession> sessions, const PhoneData& data);
    // The population standard deviation of hours, in whole minutes; none under 3 values.
    static std::optional<qint64> spreadMinutes(const std::vector<double>& hours);
    static QString nightsNoteFor(const std::vector<NightRow>& rows);
    static std::vector<Stat> statsFor(const RhythmBoard& board, std::optional<double> today,
                                      std::optional<double> daylightUsual);
    static QString headlineFor(const RhythmBoard& board);

    bool operator==(const RhythmBoard&) const = default;
};

} // namespace vitrel
