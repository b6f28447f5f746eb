/*
 * Builds inputs for tests of the home board: library text in JSON, sleep nights with their
 * segments, training sessions and log events. Callers pass C strings, and an absent start, end or
 * hours stays std::nullopt, so a test can leave a night open.
 */
#pragma once

#include "common/Days.h"
#include "core/health/HealthTestSupport.h"
#include "health/SleepNights.h"
#include "health/TrainingSessions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <initializer_list>
#include <optional>

namespace vitrel::test {

// A JSON array of objects written as text, as the phone stores it in its library.
inline QString arrayText(const std::vector<QJsonObject>& objects) {
    QJsonArray a;
    for (const QJsonObject& o : objects)
        a.append(o);
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

inline QString objectText(const QJsonObject& o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The optional is dereferenced unchecked, so the text must parse as an instant.
inline QDateTime at(const char* isoInstant) {
    return *Days::instant(qs(isoInstant));
}

inline TrainingSession session(const char* date, const char* clock, const char* name, qint64 minutes) {
    TrainingSession s;
    // Date and clock make the id, as in 2026-03-11-17:30, so two sessions with the same date and
    // clock would share it.
    s.id = qs(date) + u'-' + qs(clock);
    s.date = qs(date);
    s.clock = qs(clock);
    s.name = qs(name);
    s.minutes = minutes;
    return s;
}

inline SleepNight night(const char* date, std::optional<const char*> start, std::optional<const char*> end,
                        std::optional<double> hours = std::nullopt) {
    SleepNight n;
    n.date = qs(date);
    if (start) n.start = at(*start);
    if (end) n.end = at(*end);
    n.hours = hours;
    return n;
}

inline SleepSegment segment(const char* stage, double minutes, std::optional<double> start = std::nullopt) {
    SleepSegment s;
    s.stage = qs(stage);
    s.minutes = minutes;
    s.start = start;
    return s;
}

// An event of the phone's log.
inline QJsonObject event(const char* timestamp, const char* kind, const char* members = "{}") {
    QJsonObject o = jo(members);
    // Inserted after the members are parsed, so these two arguments replace any timestamp or kind
    // given there.
    o.insert(QStringLiteral("timestamp"), qs(timestamp));
    o.insert(QStringLiteral("kind"), qs(kind));
    return o;
}

} // namespace vitrel::test
