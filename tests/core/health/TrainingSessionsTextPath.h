/*
 * Turns the JSON text of a phone library's event log and workout summaries into training sessions
 * that a test can hold another reader's result against. Control starts in `sessions`, which parses
 * both texts, hands them to `fromEvents` and sorts what comes back. `fromEvent` joins a workout
 * event to its summary by id and fills one session, using the small readers above it, which treat
 * a value of the wrong type as absent. Several conversions go through `HealthBoard` and
 * `TrainingSessions`, so a change there moves this reference too.
 */
#pragma once
// The workout sessions of the event log as the text path read them, from the
// parsed JSON: the reference the records path must match.

#include "common/Dates.h"
#include "common/Days.h"
#include "common/Json.h"
#include "common/Text.h"
#include "health/HealthBoard.h"
#include "health/TrainingSessions.h"

#include <QJsonArray>

namespace vitrel::test::textpath {

namespace TrainingSessions = vitrel::TrainingSessions;

// An empty string counts as present here; only a missing or non-string value gives nothing.
// Callers that cannot accept empty text use `nonEmptyText`.
inline std::optional<QString> text(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

inline std::optional<QString> nonEmptyText(const QJsonObject& o, const char* key) {
    auto t = text(o, key);
    if (!t || t->isEmpty()) return std::nullopt;
    return t;
}

// Arrays of objects are read all or nothing.
inline std::optional<QJsonArray> objects(const QJsonValue& v) {
    return json::objectArray(v);
}

// One element that is not a string empties the whole list: ["easy", 3] gives no entries, not
// "easy" alone.
inline QStringList textList(const QJsonValue& v) {
    if (!v.isArray()) return {};
    QStringList out;
    for (const QJsonValue& e : v.toArray()) {
        if (!e.isString()) return {};
        out << e.toString();
    }
    return out;
}

// A heart-rate trace: the values of its points, and the times of the points
// that carry both, read in one pass.
struct Trace {
    std::vector<double> values;
    // Can be shorter than `values`, so an index into one is not an index into the other.
    std::vector<double> minutes;
};

inline Trace trace(const QJsonValue& v) {
    if (!v.isArray()) return {};
    const QJsonArray points = v.toArray();
    Trace out;
    for (qsizetype i = 0, n = points.size(); i < n; ++i) {
        const QJsonValue p = points.at(i);
        if (!p.isObject()) return {}; // read all or nothing
        const QJsonObject o = p.toObject();
        const auto value = HealthBoard::num(o.value(QLatin1String("v")));
        // A point without a value is dropped along with its time, while a value without a time is
        // kept: {v:120,t:0}, {v:125}, {t:2} gives values 120, 125 and minutes 0.
        if (!value) continue;
        out.values.push_back(*value);
        if (const auto t = HealthBoard::num(o.value(QLatin1String("t")))) out.minutes.push_back(*t);
    }
    return out;
}

// A custom name wins whatever the subtype. The activity type counts only under the subtype
// "custom"; if it is missing or empty, the title is made from the word "custom" itself.
inline QString workoutName(const QJsonObject& event) {
    if (const auto custom = nonEmptyText(event, "customName")) return *custom;
    const auto subtype = text(event, "subtype");
    if (subtype && *subtype == u"custom") {
        if (const auto activity = nonEmptyText(event, "activityType")) return TrainingSessions::spaced(*activity);
    }
    return TrainingSessions::title(subtype.value_or(QString()));
}

inline bool isWorkout(const QJsonObject& event) {
    const QJsonValue kind = event.value(QLatin1String("kind"));
    return kind.isString() && kind.toString() == u"workout";
}

// Only a wrong kind or a missing or empty id drops the event. Other unreadable fields leave their
// part of the session empty, zero or false.
inline std::optional<TrainingSession>
fromEvent(const QJsonObject& event, const std::map<QString, QJsonObject>& derived, const LocalZone& zone) {
    if (!isWorkout(event)) return std::nullopt;
    const auto id = nonEmptyText(event, "id");
    if (!id) return std::nullopt;
    const QString ts = text(event, "timestamp").value_or(QString());
    // The id goes through `textKey` because the map is searched by that form. Without a match the
    // summary is an empty object, so the session is kept without its derived figures.
    const auto found = derived.find(textKey(*id));
    const QJsonObject summary = found == derived.end() ? QJsonObject() : found->second;

    TrainingSession s;
    s.id = *id;
    if (const auto at = Days::instant(ts)) {
        // One conversion to local time gives both the day and the clock.
        const LocalZone::Wall local = zone.wall(*at);
        s.date = dayKey(local.date);
        s.clock = HealthBoard::clockOf(local.time);
    } else {
        // With no instant to convert, the day is the first ten characters as written, with no
        // shift to the local zone.
        s.date = graphemePrefix(ts, 10);
        s.clock = HealthBoard::clock(ts, zone);
    }
    s.name = workoutName(event);

    // A missing duration becomes 0, unlike the effort and heart-rate figures below, which stay
    // absent.
    s.minutes = HealthBoard::integer(event.value(QLatin1String("durationMinutes"))).value_or(0);
    const QJsonValue indoor = event.value(QLatin1String("indoor"));
    if (indoor.isBool()) s.indoor = indoor.toBool();
    s.notes = nonEmptyText(event, "notes");
    s.rpe = HealthBoard::integer(event.value(QLatin1String("rpe")));
    s.tags = textList(event.value(QLatin1String("tags")));
    // Comparing with a JSON string makes a missing or non-string source false.
    s.fromHealth = event.value(QLatin1String("source")) == QJsonValue(QStringLiteral("healthkit"));

    s.avgHr = HealthBoard::integer(summary.value(QLatin1String("avgHr")));
    s.maxHr = HealthBoard::integer(summary.value(QLatin1String("maxHr")));
    s.activeKcal = HealthBoard::integer(summary.value(QLatin1String("activeKcal")));
    s.load = HealthBoard::num(summary.value(QLatin1String("load")));
    s.highIntensityMinutes = HealthBoard::num(summary.value(QLatin1String("highIntensityMinutes")));
    // 5250 metres become 5.25 km; an absent distance stays absent instead of becoming 0.
    if (const auto metres = HealthBoard::num(summary.value(QLatin1String("distanceMetres"))))
        s.distanceKm = *metres / 1000;
    s.zoneMinutes = TrainingSessions::ints(summary.value(QLatin1String("zoneMinutes")));
    const QJsonValue spark = summary.value(QLatin1String("spark"));
    Trace t = trace(spark);
    s.spark = std::move(t.values);
    s.sparkMinutes = std::move(t.minutes);
    const QJsonValue hrr = summary.value(QLatin1String("hrr"));
    s.recoveryDrop = HealthBoard::hrr(hrr);
    // Read apart from the drop, so a reason is kept even when no drop could be read.
    if (hrr.isObject()) s.hrrReason = text(hrr.toObject(), "reason");
    const QJsonValue estimated = summary.value(QLatin1String("loadEstimated"));
    s.loadEstimated = estimated.isBool() && estimated.toBool();
    return s;
}

inline std::vector<TrainingSession> fromEvents(const QJsonValue& log, const QJsonValue& derivedTop,
                                        const LocalZone& zone) {
    const auto events = objects(log);
    if (!events) return {};
    const auto derived = TrainingSessions::derivedSummariesOf(derivedTop, QStringLiteral("summaries"));
    std::vector<TrainingSession> out;
    for (const QJsonValue& e : *events)
        if (auto s = fromEvent(e.toObject(), derived, zone)) out.push_back(std::move(*s));
    return out;
}

} // namespace vitrel::test::textpath

namespace vitrel::test::textpath {

// The sessions of the event log newest first, as `TrainingSessions::make` orders them.
inline std::vector<TrainingSession> sessions(const PhoneLibrary& library, const LocalZone& zone) {
    // A missing key and text that does not parse both become Undefined, so the caller handles one
    // kind of absence.
    auto parsed = [&library](const QString& key) {
        const auto it = library.find(key);
        if (it == library.end()) return QJsonValue(QJsonValue::Undefined);
        const auto v = json::parse(it->second.toUtf8());
        return v ? *v : QJsonValue(QJsonValue::Undefined);
    };
    auto out = fromEvents(parsed(TrainingSessions::eventsKey), parsed(TrainingSessions::workoutsKey), zone);
    // The operands are swapped so that the later date, then the later clock, comes first. Sessions
    // equal in both keep their log order, which is why the sort must be stable.
    std::stable_sort(out.begin(), out.end(), [](const TrainingSession& a, const TrainingSession& b) {
        if (!textEqual(a.date, b.date)) return textLess(b.date, a.date);
        return textLess(b.clock, a.clock);
    });
    return out;
}

} // namespace vitrel::test::textpath
