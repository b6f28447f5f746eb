#include "advisor/CompanionLibrary.h"

#include "common/Keywords.h"
#include "advisor/ProseSearch.h"

#include "common/Dates.h"
#include "common/Json.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "health/HealthBoard.h"
#include "health/J.h"
#include "phone/PhoneData.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vitrel::CompanionLibrary {

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

// Which events a question is about: those whose `field` holds exactly `value`.
struct Focus {
    const char* field;
    const char* value;
    bool matches(const QJsonObject& event) const {
        const QJsonValue v = event.value(QLatin1String(field));
        return v.isString() && v.toString() == QLatin1String(value);
    }
};

std::optional<Focus> focus(const QString& question) {
    static const QStringList training{"train", "workout", "exercise", "gym",  "run",  "running", "cycling",
                                      "ride",  "swim",    "strength", "lift", "hike", "cardio",  "sport"};
    const QString q = question.toLower();
    auto containsAny = [&](std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (q.contains(QLatin1String(w))) return true;
        return false;
    };
    if (KeywordMatch::any(q, training)) return Focus{"kind", "workout"};
    if (containsAny({"sauna", "plunge", "steam", "contrast", "breathwork"})) return Focus{"kind", "session"};
    if (containsAny({"caffeine", "coffee", "espresso"})) return Focus{"subtype", "caffeine"};
    if (containsAny({"check-in", "checkin", "mood", "soreness"})) return Focus{"kind", "checkin"};
    if (containsAny({"supplement", "medication", "medicine"})) return Focus{"kind", "event"};
    return std::nullopt;
}

QString textOrEmpty(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

std::optional<QString> nonempty(const QJsonValue& v) {
    if (!v.isString()) return std::nullopt;
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

std::optional<double> number(const QJsonValue& v) {
    return json::looseNumber(v);
}

// Half away from zero; a value beyond the 64-bit range gives nothing.
std::optional<QString> whole(double x) {
    const auto r = roundedInt(x);
    if (!r) return std::nullopt;
    return QString::number(*r);
}

// The whole part, toward zero.
QString truncated(double x) {
    const double t = std::trunc(x);
    if (const auto r = roundedInt(t)) return QString::number(*r);
    return fixed(t, 0);
}

QString format(double value) {
    if (const auto r = roundedInt(value); r && double(*r) == value) return QString::number(*r);
    return fixed(value, 1);
}

// The day window: the span's days, else the last `days` days up to now.
class Window {
public:
    Window(qint64 days, const std::optional<DaySpan>& span, const QDateTime& now) : m_span(span) {
        if (span) return;
        if (days >= -10'000'000 && days <= 10'000'000) {
            const QDateTime start = now.toLocalTime().addDays(-days);
            if (start.isValid()) m_cutoff = utcStamp(start);
        }
    }

    bool contains(const QJsonObject& event) const {
        const QString stamp = textOrEmpty(event, "timestamp");
        if (!m_span) return !textLess(stamp, m_cutoff);
        QString day;
        if (const auto t = J::instant(stamp))
            day = J::dayKey(*t);
        else
            day = graphemePrefix(stamp, 10);
        return graphemeCount(day) == 10 && !textLess(day, m_span->start) && !textLess(m_span->end, day);
    }

private:
    std::optional<DaySpan> m_span;
    QString m_cutoff; // empty when it cannot be computed: every event is in
};

std::optional<QString> eventLine(const QJsonObject& event) {
    const QString kind = textOrEmpty(event, "kind");
    if (kind.isEmpty()) return std::nullopt;
    QStringList parts{HealthBoard::localStamp(textOrEmpty(event, "timestamp")), kind};
    if (const QString subtype = textOrEmpty(event, "subtype"); !subtype.isEmpty()) parts << subtype;
    if (auto label = nonempty(event.value(QLatin1String("label")))) parts << *label;
    if (auto name = nonempty(event.value(QLatin1String("customName")))) parts << *name;
    if (auto minutes = number(event.value(QLatin1String("durationMinutes"))))
        if (auto w = whole(*minutes)) parts << *w + QStringLiteral(" min");
    if (auto quantity = number(event.value(QLatin1String("quantity")))) {
        QString q = format(*quantity);
        if (const QString unit = textOrEmpty(event, "unit"); !unit.isEmpty()) q += u' ' + unit;
        parts << q;
    }
    if (auto celsius = number(event.value(QLatin1String("temperatureC"))))
        if (auto w = whole(*celsius)) parts << *w + QStringLiteral("\u00B0C");
    const QJsonValue ratingsValue = event.value(QLatin1String("ratings"));
    if (ratingsValue.isObject()) {
        QStringList ratings;
        const QJsonObject o = ratingsValue.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (auto v = number(it.value()))
                if (auto w = whole(*v)) ratings << it.key() + u' ' + *w;
        std::stable_sort(ratings.begin(), ratings.end(), textLess);
        if (!ratings.isEmpty()) parts << ratings.join(QStringLiteral(", "));
    }
    if (auto notes = nonempty(event.value(QLatin1String("notes")))) parts << *notes;
    return parts.join(kDot);
}

QString workoutSummary(const std::vector<QJsonObject>& workouts, qint64 days,
                       const std::optional<DaySpan>& span) {
    struct Type {
        QString name;
        qint64 count = 0;
        double minutes = 0;
    };
    std::vector<Type> types;
    double total = 0;
    for (const QJsonObject& w : workouts) {
        QString name = nonempty(w.value(QLatin1String("customName"))).value_or(QString());
        if (name.isEmpty()) name = textOrEmpty(w, "subtype");
        if (name.isEmpty()) name = QStringLiteral("workout");
        const double minutes = number(w.value(QLatin1String("durationMinutes"))).value_or(0);
        total += minutes;
        auto it = std::find_if(types.begin(), types.end(), [&](const Type& t) { return t.name == name; });
        if (it == types.end()) it = types.insert(types.end(), Type{name});
        ++it->count;
        it->minutes += minutes;
    }
    // Equal sums keep the order in which their types first appear (newest first).
    std::stable_sort(types.begin(), types.end(),
                     [](const Type& a, const Type& b) { return a.minutes > b.minutes; });
    QStringList written;
    for (const Type& t : types)
        written << t.name + u' ' + QString::number(t.count) + QStringLiteral("\u00D7 ") +
                       truncated(t.minutes) + QStringLiteral(" min");
    const QString period = span ? span->start + QStringLiteral(" \u2013 ") + span->end
                                : QStringLiteral("LAST ") + QString::number(days) + QStringLiteral(" DAYS");
    return QStringLiteral("WORKOUTS, ") + period + QStringLiteral(": ") +
           QString::number(qint64(workouts.size())) + QStringLiteral(" sessions, ") + truncated(total) +
           QStringLiteral(" min total (") + written.join(QStringLiteral(", ")) + u')';
}

} // namespace

std::optional<QString> activityLog(const std::optional<QString>& text, const QString& question, qint64 days,
                                   const AIGate& gate, const std::optional<DaySpan>& span,
                                   const QDateTime& now) {
    if (!text) return std::nullopt;
    const auto parsed = json::parse(text->toUtf8());
    return activityLogOf(parsed ? *parsed : QJsonValue(QJsonValue::Undefined), question, days, gate, span, now);
}

namespace {

// The log newest first by the stamp's text (events without one last), each
// event with the switch that governs it: the same for every question.
struct SortedLog {
    std::vector<QJsonObject> events;
    std::vector<std::optional<AIGate::Category>> categories;
};

std::optional<SortedLog> sortedLog(const QJsonValue& parsed) {
    const std::optional<QJsonArray> log = json::objectArray(parsed);
    if (!log || log->isEmpty()) return std::nullopt;

    std::vector<QJsonObject> events;
    events.reserve(size_t(log->size()));
    for (const QJsonValue& v : *log)
        events.push_back(v.toObject());
    std::vector<QString> stamps;
    stamps.reserve(events.size());
    for (const QJsonObject& e : events)
        stamps.push_back(textOrEmpty(e, "timestamp"));
    std::vector<size_t> order(events.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return textLess(stamps[b], stamps[a]); });

    SortedLog out;
    out.events.reserve(events.size());
    out.categories.reserve(events.size());
    for (size_t i : order) {
        const QJsonObject& e = events[i];
        out.categories.push_back(
            ProseSearch::category(textOrEmpty(e, "kind").trimmed(), textOrEmpty(e, "subtype").trimmed()));
        out.events.push_back(e);
    }
    return out;
}

// A snapshot's log, sorted once for every question.
struct SnapshotLog {
    std::optional<SortedLog> log;
};

std::optional<QString> activityFrom(const SortedLog& log, const QString& question, qint64 days, const AIGate& gate,
                                    const std::optional<DaySpan>& span, const QDateTime& now) {
    std::vector<QJsonObject> kept;
    kept.reserve(log.events.size());
    for (size_t i = 0; i < log.events.size(); ++i) {
        const auto& category = log.categories[i];
        if (!category || gate.on(*category)) kept.push_back(log.events[i]);
    }

    const std::optional<Focus> f = focus(question);
    const Window window(days, span, now);
    std::vector<QJsonObject> taken;
    QStringList lines;
    if (!f) {
        const size_t limit = span ? 400 : 60;
        for (const QJsonObject& e : kept) {
            if (taken.size() == limit) break;
            if (!span || window.contains(e)) taken.push_back(e);
        }
    } else {
        std::vector<QJsonObject> workouts;
        for (const QJsonObject& e : kept) {
            if (taken.size() == 400) break;
            if (!f->matches(e) || !window.contains(e)) continue;
            taken.push_back(e);
            if (textOrEmpty(e, "kind") == QLatin1String("workout")) workouts.push_back(e);
        }
        if (!workouts.empty()) lines << workoutSummary(workouts, days, span);
    }
    for (const QJsonObject& e : taken)
        if (auto line = eventLine(e)) lines << *line;
    if (lines.isEmpty()) return std::nullopt;
    return lines.join(u'\n');
}

} // namespace

std::optional<QString> activityLogOf(const QJsonValue& parsed, const QString& question, qint64 days,
                                   const AIGate& gate, const std::optional<DaySpan>& span,
                                   const QDateTime& now) {
    const auto log = sortedLog(parsed);
    if (!log) return std::nullopt;
    return activityFrom(*log, question, days, gate, span, now);
}

std::optional<QString> activityLogOf(const PhoneJson& library, const QString& question, qint64 days,
                                     const AIGate& gate, const std::optional<DaySpan>& span,
                                     const QDateTime& now) {
    const PhoneData* data = library.data();
    if (!data) return activityLogOf(library.value(PhoneData::eventsKey), question, days, gate, span, now);
    const auto& log = data->derived<SnapshotLog>([data] { return SnapshotLog{sortedLog(data->value(PhoneData::eventsKey))}; }).log;
    if (!log) return std::nullopt;
    return activityFrom(*log, question, days, gate, span, now);
}

} // namespace vitrel::CompanionLibrary
