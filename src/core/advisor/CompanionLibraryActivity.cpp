/*
 * Turns the phone's event records into text lines for one question, newest first. The log is
 * sorted and paired with its gate categories once per snapshot, through `data.derived`; each
 * question then walks that shared order and filters it by gate, by focus and by day window. The
 * filters keep the order, so no question sorts again and a limit on the count keeps the newest
 * events. The shared result holds pointers into the snapshot's records and is valid no longer than
 * they are.
 */
#include "advisor/CompanionLibrary.h"

#include "common/Keywords.h"
#include "advisor/ProseSearch.h"

#include "common/Dates.h"
#include "common/Days.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "health/HealthBoard.h"
#include "phone/PhoneData.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vitrel::CompanionLibrary {

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

// Which events a question is about: those whose `field` holds exactly `value`.
struct Focus {
    // A pointer to member, so that one comparison serves both `kind` and `subtype`. The stored
    // text is compared as it stands: case and surrounding spaces count, and an absent field
    // matches nothing.
    std::optional<QString> PhoneEvent::*field;
    const char* value;
    bool matches(const PhoneEvent& event) const {
        const std::optional<QString>& v = event.*field;
        return v && *v == QLatin1String(value);
    }
};

// The first list that matches decides, so the order of the tests is a ranking: "coffee before my
// workout" gives the workout focus, not caffeine. Training words go through the keyword matcher,
// while the other lists are plain substring searches in the lowered question. No match means a
// question without a focus, which takes the other path in `activityFrom`.
std::optional<Focus> focus(const QString& question) {
    static const QStringList training{"train", "workout", "exercise", "gym",  "run",  "running", "cycling",
                                      "ride",  "swim",    "strength", "lift", "hike", "cardio",  "sport"};
    const QString q = question.toLower();
    auto containsAny = [&](std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (q.contains(QLatin1String(w))) return true;
        return false;
    };
    if (KeywordMatch::any(q, training)) return Focus{&PhoneEvent::kind, "workout"};
    if (containsAny({"sauna", "plunge", "steam", "contrast", "breathwork"}))
        return Focus{&PhoneEvent::kind, "session"};
    if (containsAny({"caffeine", "coffee", "espresso"})) return Focus{&PhoneEvent::subtype, "caffeine"};
    if (containsAny({"check-in", "checkin", "mood", "soreness"})) return Focus{&PhoneEvent::kind, "checkin"};
    if (containsAny({"supplement", "medication", "medicine"})) return Focus{&PhoneEvent::kind, "event"};
    return std::nullopt;
}

QString textOrEmpty(const std::optional<QString>& v) {
    return v.value_or(QString());
}

std::optional<QString> nonempty(const std::optional<QString>& v) {
    if (!v) return std::nullopt;
    const QString t = v->trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

// Half away from zero; a value beyond the 64-bit range gives nothing.
std::optional<QString> whole(double x) {
    const auto r = roundedInt(x);
    if (!r) return std::nullopt;
    return QString::number(*r);
}

// The whole part, toward zero.
QString truncated(double x) {
    // Cutting the fraction first leaves the rounding nothing to change: 59.9 gives 59, where
    // rounding alone would give 60. A value beyond the 64-bit range is written by `fixed` without
    // decimals.
    const double t = std::trunc(x);
    if (const auto r = roundedInt(t)) return QString::number(*r);
    return fixed(t, 0);
}

QString formatActivity(double value) {
    // Converting the rounded number back and comparing shows whether rounding changed the value:
    // 2.0 is written "2", while 2.5 fails the test and keeps its decimal.
    if (const auto r = roundedInt(value); r && double(*r) == value) return QString::number(*r);
    return fixed(value, 1);
}

// The day window: the span's days, else the last `days` days up to now.
class Window {
public:
    Window(qint64 days, const std::optional<DaySpan>& span, const QDateTime& now) : m_span(span) {
        if (span) return;
        // The cutoff is a moment, not a midnight: with 7 days and a `now` of 15:00, the window
        // opens at 15:00 local time a week earlier. Day counts outside this range skip the date
        // arithmetic and leave the cutoff empty.
        if (days >= -10'000'000 && days <= 10'000'000) {
            const QDateTime start = now.toLocalTime().addDays(-days);
            if (start.isValid()) m_cutoff = utcStamp(start);
        }
    }

    bool contains(const PhoneEvent& event) const {
        const QString stamp = textOrEmpty(event.timestamp);
        // The stamps are compared as text, which follows time as long as they have the form
        // `utcStamp` writes. A stamp equal to the cutoff is inside; an event without a stamp is
        // outside unless the cutoff is empty.
        if (!m_span) return !textLess(stamp, m_cutoff);
        QString day;
        // A stamp that can be read is turned into its day key; one that cannot still counts by its
        // first ten characters.
        if (const auto t = Days::instant(stamp))
            day = Days::dayKey(*t);
        else
            day = graphemePrefix(stamp, 10);
        // Both ends of the span are included. The length test drops events whose day is
        // incomplete, among them those without a stamp, before the text comparison could place
        // them by chance.
        return graphemeCount(day) == 10 && !textLess(day, m_span->start) && !textLess(m_span->end, day);
    }

private:
    std::optional<DaySpan> m_span;
    QString m_cutoff; // empty when it cannot be computed: every event is in
};

// Parts that are absent are left out together with their separator, so a line can be as short as
// the stamp and the kind. The kind is the one required part: without it the event gives no line,
// though it still counts towards the limit in `activityFrom`.
std::optional<QString> eventLine(const PhoneEvent& event) {
    const QString kind = event.kindText();
    if (kind.isEmpty()) return std::nullopt;
    QStringList parts{HealthBoard::localStamp(textOrEmpty(event.timestamp)), kind};
    if (const QString subtype = event.subtypeText(); !subtype.isEmpty()) parts << subtype;
    if (auto label = nonempty(event.label)) parts << *label;
    if (auto name = nonempty(event.customName)) parts << *name;
    if (event.durationMinutes)
        if (auto w = whole(*event.durationMinutes)) parts << *w + QStringLiteral(" min");
    if (event.quantity) {
        QString q = formatActivity(*event.quantity);
        if (const QString unit = textOrEmpty(event.unit); !unit.isEmpty()) q += u' ' + unit;
        parts << q;
    }
    if (event.temperatureC)
        if (auto w = whole(*event.temperatureC)) parts << *w + QStringLiteral("\u00B0C");
    if (event.ratings) {
        // In key order, then by their texts.
        QStringList ratings;
        // A rating without a value, or with one too large to round, is skipped rather than written
        // as zero.
        for (const auto& [name, value] : *event.ratings)
            if (value)
                if (auto w = whole(*value)) ratings << name + u' ' + *w;
        std::stable_sort(ratings.begin(), ratings.end(), textLess);
        if (!ratings.isEmpty()) parts << ratings.join(QStringLiteral(", "));
    }
    if (auto notes = nonempty(event.notes)) parts << *notes;
    return parts.join(kDot);
}

// Workouts are grouped by custom name, else by subtype, else under "workout". A missing duration
// counts as a session of 0 minutes. Minutes are summed before the fraction is cut: two runs of
// 30.6 minutes give "run 2× 61 min", although each event line rounds its own to 31.
QString workoutSummary(const std::vector<const PhoneEvent*>& workouts, qint64 days,
                       const std::optional<DaySpan>& span) {
    struct Type {
        QString name;
        qint64 count = 0;
        double minutes = 0;
    };
    std::vector<Type> types;
    double total = 0;
    for (const PhoneEvent* w : workouts) {
        QString name = nonempty(w->customName).value_or(QString());
        if (name.isEmpty()) name = w->subtypeText();
        if (name.isEmpty()) name = QStringLiteral("workout");
        const double minutes = w->durationMinutes.value_or(0);
        total += minutes;
        auto it = std::find_if(types.begin(), types.end(), [&](const Type& t) { return t.name == name; });
        // `insert` returns an iterator to the new element, so `it` is valid even when the vector
        // has just moved its storage.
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

namespace {

// The log newest first by the stamp's text (events without one last), each
// event with the switch that governs it: the same for every question.
struct SortedLog {
    std::vector<const PhoneEvent*> events;
    std::vector<std::optional<AIGate::Category>> categories;
};

std::optional<SortedLog> sortedLog(const PhoneEventLog& log) {
    if (log.entries.empty()) return std::nullopt;
    std::vector<QString> stamps;
    stamps.reserve(log.entries.size());
    for (const PhoneEvent& e : log.entries)
        stamps.push_back(textOrEmpty(e.timestamp));
    // Indexes are sorted instead of events, so the records stay where they are and their addresses
    // can be kept. The swapped arguments below give descending order, and the stable sort leaves
    // events with equal stamps in log order.
    std::vector<size_t> order(log.entries.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return textLess(stamps[b], stamps[a]); });

    // Both lists are filled in the same loop and must stay parallel: index i names one event and
    // its category.
    SortedLog out;
    out.events.reserve(order.size());
    out.categories.reserve(order.size());
    for (size_t i : order) {
        const PhoneEvent& e = log.entries[i];
        out.categories.push_back(ProseSearch::category(e.kindText().trimmed(), e.subtypeText().trimmed()));
        out.events.push_back(&e);
    }
    return out;
}

// A snapshot's log, sorted once for every question; it points into the
// snapshot's records.
struct SnapshotLog {
    std::optional<SortedLog> log;
};

std::optional<QString> activityFrom(const SortedLog& log, const QString& question, qint64 days, const AIGate& gate,
                                    const std::optional<DaySpan>& span, const QDateTime& now) {
    // The gate comes before the limits and the summary, so a withheld event takes no place among
    // the 60 or 400 and adds no minutes. An event without a category passes whatever the switches
    // say.
    std::vector<const PhoneEvent*> kept;
    kept.reserve(log.events.size());
    for (size_t i = 0; i < log.events.size(); ++i) {
        const auto& category = log.categories[i];
        if (!category || gate.on(*category)) kept.push_back(log.events[i]);
    }

    const std::optional<Focus> f = focus(question);
    const Window window(days, span, now);
    std::vector<const PhoneEvent*> taken;
    QStringList lines;
    if (!f) {
        // Without a focus or a span, the newest 60 events are taken whatever their age; `days`
        // plays no part here. A span takes up to 400 events from its own days.
        const size_t limit = span ? 400 : 60;
        for (const PhoneEvent* e : kept) {
            if (taken.size() == limit) break;
            if (!span || window.contains(*e)) taken.push_back(e);
        }
    } else {
        std::vector<const PhoneEvent*> workouts;
        for (const PhoneEvent* e : kept) {
            // The limit counts matching events, and the summary below is built from the same taken
            // events, so its totals agree with the lines under it.
            if (taken.size() == 400) break;
            if (!f->matches(*e) || !window.contains(*e)) continue;
            taken.push_back(e);
            if (e->kindText() == QLatin1String("workout")) workouts.push_back(e);
        }
        if (!workouts.empty()) lines << workoutSummary(workouts, days, span);
    }
    for (const PhoneEvent* e : taken)
        if (auto line = eventLine(*e)) lines << *line;
    // A focus that matches nothing ends here with no text; it does not fall back to the general
    // log.
    if (lines.isEmpty()) return std::nullopt;
    return lines.join(u'\n');
}

} // namespace

std::optional<QString> activityLogOf(const PhoneData& data, const QString& question, qint64 days,
                                     const AIGate& gate, const std::optional<DaySpan>& span,
                                     const QDateTime& now) {
    // The builder captures `data` alone because its result is shared between questions: nothing
    // that depends on the question, the gate or the window may enter it. An empty log is kept as
    // an empty optional.
    const auto& log = data.derived<SnapshotLog>([&data] { return SnapshotLog{sortedLog(data.events)}; }).log;
    if (!log) return std::nullopt;
    return activityFrom(*log, question, days, gate, span, now);
}

} // namespace vitrel::CompanionLibrary
