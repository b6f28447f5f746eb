/*
 * Builds three pieces of chat context from the stored phone library: standing text, activity log
 * and prose excerpt. The function standing joins memory, goals and, when asked about, earlier
 * chats; activityLog parses the log, sorts it, filters it by switch, focus and days, and writes
 * one line per event; excerpt looks for chats and notes that share word stems with the question.
 * Missing keys and values of the wrong type make a piece absent instead of raising an error. The
 * excerpt takes the text already written as an argument, so the log has to be built before it to
 * avoid repeated notes.
 */
#pragma once
// The chat context's library parts read the way they were read before the
// records: each key parsed with QJsonDocument and walked as Qt JSON values.
// The reference the record readers' builders must match, byte for byte.

#include "advisor/CompanionLibrary.h"
#include "advisor/ProseSearch.h"
#include "common/Dates.h"
#include "common/Days.h"
#include "common/Json.h"
#include "common/Keywords.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "health/HealthBoard.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vitrel::test::textpath {

using DaySpan = CompanionLibrary::DaySpan;

namespace standingParts {


// One grapheme long. The function cut adds it on top of its limit, while memoryBlock makes room
// for it inside the limit.
const QString kEllipsis = QStringLiteral("\u2026");

// A missing key gives nothing, a stored empty text gives an empty string; callers can tell the two
// apart.
inline std::optional<QString> entry(const PhoneLibrary& library, const QString& key) {
    const auto it = library.find(key);
    if (it == library.end()) return std::nullopt;
    return it->second;
}

// The key's parsed JSON; nothing when the key is missing or unreadable.
inline std::optional<QJsonValue> parsed(const PhoneLibrary& library, const QString& key) {
    const auto text = entry(library, key);
    if (!text) return std::nullopt;
    auto v = json::parse(text->toUtf8());
    if (!v) return std::nullopt;
    return std::move(v).value();
}

// A text member, absent for any other type.
inline std::optional<QString> textOf(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

// The trimmed, non-empty texts of an array that holds only texts; at most `limit`.
inline QStringList strings(const QJsonValue& value, qsizetype limit) {
    // Works in two passes. One element that is not a text rejects the whole array, even when it
    // stands beyond the limit, so no partial list comes back.
    if (!value.isArray()) return {};
    QStringList all;
    for (const QJsonValue& e : value.toArray()) {
        if (!e.isString()) return {};
        all << e.toString();
    }
    QStringList out;
    for (const QString& s : all) {
        // Blank texts are dropped before the limit is checked and take no place: with a limit of
        // 2, "a", " ", "b" gives a and b.
        const QString t = s.trimmed();
        if (t.isEmpty()) continue;
        if (out.size() == limit) break;
        out << t;
    }
    return out;
}

// Counts graphemes, so a combined character is not split. A shortened text is limit + 1 long: 200
// graphemes cut at 180 give 180 and the ellipsis.
inline QString cut(const QString& text, qsizetype limit) {
    if (graphemeCount(text) <= limit) return text;
    return graphemePrefix(text, limit) + kEllipsis;
}

inline QString summaryText(const QJsonObject& summary) {
    // Topics win over the free summary, which is read when no usable topic is left. Topics knee
    // and running with the date 2026-12-01 give "knee, running (2026-12-01)"; a date without any
    // text gives an empty result, so the caller can skip the entry.
    QString text = strings(summary.value(QLatin1String("keyTopics")), 5).join(QStringLiteral(", "));
    if (text.isEmpty()) text = textOf(summary, "summary").value_or(QString());
    text = text.trimmed();
    if (text.isEmpty()) return text;
    if (const auto date = textOf(summary, "date"); date && !date->isEmpty())
        text += QStringLiteral(" (") + *date + u')';
    return text;
}

// Categories are visited in the stored object's key order.
inline QStringList insightFindings(const std::optional<QJsonValue>& root) {
    QStringList out;
    if (!root || !root->isObject()) return out;
    const QJsonValue findings = root->toObject().value(QLatin1String("findings"));
    if (!findings.isObject()) return out;
    for (const QJsonValue& category : findings.toObject()) {
        const auto list = json::objectArray(category);
        if (!list) continue;
        // The index counts entries looked at, not findings kept, so a blank finding among the
        // first two of a category uses up its place.
        for (qsizetype i = 0; i < list->size() && i < 2; ++i) {
            const QString finding = textOf(list->at(i).toObject(), "finding").value_or(QString()).trimmed();
            if (finding.isEmpty()) continue;
            out << finding;
            // Returns from inside both loops, since a plain break would go on with the next
            // category and pass the total of five.
            if (out.size() == 5) return out;
        }
    }
    return out;
}

inline std::optional<QString> memoryBlock(const std::optional<QJsonValue>& memory, const std::optional<QJsonValue>& insights,
                                   qsizetype maxChars) {
    QStringList lines;
    const QJsonObject m = memory && memory->isObject() ? memory->toObject() : QJsonObject();
    // Without a non-empty lastUpdated the stored memory adds no rows at all. The insight findings
    // further down do not depend on it and can form the block alone.
    if (const auto updated = textOf(m, "lastUpdated"); updated && !updated->isEmpty()) {
        const QJsonValue profileValue = m.value(QLatin1String("userProfile"));
        const QJsonObject profile = profileValue.isObject() ? profileValue.toObject() : QJsonObject();
        QStringList topics;
        const auto summaries = json::objectArray(m.value(QLatin1String("conversationSummaries")));
        // Looks at the first five summaries; an empty one is skipped and not replaced by the
        // sixth.
        for (qsizetype i = 0; summaries && i < summaries->size() && i < 5; ++i)
            if (const QString t = summaryText(summaries->at(i).toObject()); !t.isEmpty()) topics << t;
        // The table fixes the order of the rows, and a row without items is left out with its
        // label. Patterns and topics are joined with semicolons because a topic entry is itself a
        // comma-separated list.
        const struct {
            const char* label;
            QStringList items;
            const char* separator;
        } rows[] = {
            {"Goals", strings(profile.value(QLatin1String("goals")), 5), ", "},
            {"Preferences", strings(profile.value(QLatin1String("preferences")), 5), ", "},
            {"Health conditions", strings(profile.value(QLatin1String("conditions")), 5), ", "},
            {"Health concerns", strings(profile.value(QLatin1String("concerns")), 5), ", "},
            {"Discovered patterns", strings(m.value(QLatin1String("discoveredPatterns")), 5), "; "},
            {"Recent topics", topics, "; "},
        };
        for (const auto& row : rows)
            if (!row.items.isEmpty())
                lines << QLatin1String(row.label) + QStringLiteral(": ") +
                             row.items.join(QLatin1String(row.separator));
    }
    const QStringList findings = insightFindings(insights);
    if (!findings.isEmpty())
        lines << QStringLiteral("Insight findings: ") + findings.join(QStringLiteral("; "));
    if (lines.isEmpty()) return std::nullopt;

    const QString block = QStringLiteral("USER MEMORY (from prior conversations):\n") + lines.join(u'\n');
    if (graphemeCount(block) <= maxChars) return block;
    // The heading counts towards the limit. One grapheme is held back for the ellipsis, so a limit
    // of 300 gives 299 and the ellipsis, exactly 300; maxChars must be at least 1.
    return graphemePrefix(block, maxChars - 1) + kEllipsis;
}

// With sleep switched off, chats titled about sleep stay on the phone, as they
// do in the prose excerpt.
inline std::optional<QString> chatDigest(const std::optional<QJsonValue>& root, bool sleepAllowed) {
    if (!root) return std::nullopt;
    const auto all = json::objectArray(*root);
    if (!all || all->isEmpty()) return std::nullopt;
    static const QStringList sleepWords{QStringLiteral("sleep"), QStringLiteral("insomnia"),
                                        QStringLiteral("nap")};
    // Filtering comes before the last five are picked. Chats held back therefore take none of the
    // five places, and older ones move up.
    std::vector<QJsonObject> sessions;
    for (const QJsonValue& v : *all) {
        const QJsonObject session = v.toObject();
        // The words in the list are lower case, so the title is lowered first. This check reads
        // the title alone, not the messages.
        const QString title = textOf(session, "title").value_or(QString()).trimmed().toLower();
        if (!sleepAllowed && KeywordMatch::any(title, sleepWords)) continue;
        sessions.push_back(session);
    }
    QStringList entries;
    // Starts at the fifth from the end: eight sessions give indices 3 to 7. The size is tested
    // first because subtracting 5 from a smaller size_t would wrap to a huge number.
    for (size_t i = sessions.size() > 5 ? sessions.size() - 5 : 0; i < sessions.size(); ++i) {
        const QJsonObject& session = sessions[i];
        QString line = QStringLiteral("- ") + textOf(session, "title").value_or(QStringLiteral("Chat"));
        const QJsonValue messagesValue = session.value(QLatin1String("messages"));
        const QJsonArray messages = messagesValue.isArray() ? messagesValue.toArray() : QJsonArray();
        QStringList lines;
        // Takes the last two messages. With a single one, size - 2 is -1 and max brings the start
        // back to 0.
        for (qsizetype k = std::max<qsizetype>(0, messages.size() - 2); k < messages.size(); ++k) {
            const QJsonObject message = messages.at(k).toObject();
            std::optional<QString> said = textOf(message, "content");
            // The text member is read when content is missing or not a text. An empty content
            // still counts as present, so such a message is skipped below; messageText in
            // proseParts differs here and falls back on blank content too.
            if (!said) said = textOf(message, "text");
            const QString t = said.value_or(QString()).trimmed();
            if (t.isEmpty()) continue;
            lines << textOf(message, "role").value_or(QString()) + QStringLiteral(": ") + cut(t, 180);
        }
        if (!lines.isEmpty()) line += QStringLiteral("\n  ") + lines.join(QStringLiteral("\n  "));
        entries << line;
    }
    // Reached with no entries when the sleep filter removed all of the chats.
    if (entries.isEmpty()) return std::nullopt;
    return entries.join(u'\n');
}

inline bool asksAboutEarlierChats(const QString& question) {
    const QString q = question.toLower();
    // Plain substring search in the lowered question, so the list must stay lower case. "What did
    // we discuss last time about my knee?" matches through "last time"; "discuss" alone would not,
    // as the phrase is "we discussed".
    for (const char* phrase : {"last time", "we talked", "you said", "you told", "we discussed",
                               "earlier you", "previous chat", "last chat", "our chat"})
        if (q.contains(QLatin1String(phrase))) return true;
    return false;
}


} // namespace standingParts

inline QString standing(const QString& question, const PhoneLibrary& library, ContextPack pack) {
    const bool compact = pack == ContextPack::Compact;
    QStringList blocks;
    // Memory goes in first, then goals, check-ins and commitments, and chats last. This order is
    // part of the text to be matched.
    if (auto memory = standingParts::memoryBlock(standingParts::parsed(library, QStringLiteral("@ai/memory_v1")),
                                  standingParts::parsed(library, QStringLiteral("@insights/memory_v1")), compact ? 300 : 600))
        blocks << *memory;
    // These keys are passed on as raw stored JSON under their own name, without parsing, so
    // unreadable JSON does not drop the block.
    for (const QString& key : {QStringLiteral("@goals/list_v1"), QStringLiteral("@goals/checkins_v1"),
                               QStringLiteral("@commitments/list_v1")})
        if (auto text = CompanionLibrary::clip(standingParts::entry(library, key), 800)) blocks << key + u'\n' + *text;

    if (standingParts::asksAboutEarlierChats(question)) {
        // This gate is built only to read the sleep switch for the digest, so it gets a null time
        // instead of a clock.
        const bool sleepAllowed = AIGate(library, QDateTime()).on(AIGate::Category::sleep);
        if (auto digest = standingParts::chatDigest(standingParts::parsed(library, QStringLiteral("@chat/sessions_v1")), sleepAllowed))
            blocks << QStringLiteral("PHONE CHATS\n") + *digest;
        if (auto current = CompanionLibrary::clip(standingParts::entry(library, QStringLiteral("@health/messages_v1")), 800))
            blocks << QStringLiteral("CURRENT PHONE CHAT\n") + *current;
    }
    // The parts can exceed the total even though each has its own limit: 300 for memory and three
    // clips of 800 already pass the compact 900.
    return CompanionLibrary::bounded(blocks, compact ? 900 : 2200);
}


namespace activityParts {


const QString kDot = QStringLiteral(" \u00B7 ");

// Which events a question is about: those whose `field` holds exactly `value`.
struct Focus {
    // Both members point at string literals, which live as long as the program, so a Focus can be
    // copied and returned freely.
    const char* field;
    const char* value;
    bool matches(const QJsonObject& event) const {
        // A number or a missing member does not match, and the comparison is case-sensitive and
        // untrimmed.
        const QJsonValue v = event.value(QLatin1String(field));
        return v.isString() && v.toString() == QLatin1String(value);
    }
};

// The first matching group wins, so the order of the tests is a rule: a question with both sauna
// and coffee gets the session focus, not caffeine. No match means an unfocused log, which
// activityFrom limits in a different way.
inline std::optional<Focus> focus(const QString& question) {
    static const QStringList training{"train", "workout", "exercise", "gym",  "run",  "running", "cycling",
                                      "ride",  "swim",    "strength", "lift", "hike", "cardio",  "sport"};
    const QString q = question.toLower();
    auto containsAny = [&](std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (q.contains(QLatin1String(w))) return true;
        return false;
    };
    // Short words such as run go through KeywordMatch instead of the substring test, which would
    // find run inside brunch.
    if (KeywordMatch::any(q, training)) return Focus{"kind", "workout"};
    if (containsAny({"sauna", "plunge", "steam", "contrast", "breathwork"})) return Focus{"kind", "session"};
    if (containsAny({"caffeine", "coffee", "espresso"})) return Focus{"subtype", "caffeine"};
    if (containsAny({"check-in", "checkin", "mood", "soreness"})) return Focus{"kind", "checkin"};
    if (containsAny({"supplement", "medication", "medicine"})) return Focus{"kind", "event"};
    return std::nullopt;
}

inline QString textOrEmpty(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    // A missing member, a value of another type and an empty text all give the same empty string;
    // the text is not trimmed.
    return v.isString() ? v.toString() : QString();
}

inline std::optional<QString> nonempty(const QJsonValue& v) {
    if (!v.isString()) return std::nullopt;
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

inline std::optional<double> number(const QJsonValue& v) {
    return json::looseNumber(v);
}

// Half away from zero; a value beyond the 64-bit range gives nothing.
inline std::optional<QString> whole(double x) {
    const auto r = roundedInt(x);
    if (!r) return std::nullopt;
    return QString::number(*r);
}

// The whole part, toward zero.
inline QString truncated(double x) {
    // Cutting off the fraction first makes the rounding in roundedInt harmless: 89.9 becomes 89,
    // not 90. A value beyond the 64-bit range is written by fixed with no decimals instead of
    // being dropped.
    const double t = std::trunc(x);
    if (const auto r = roundedInt(t)) return QString::number(*r);
    return fixed(t, 0);
}

inline QString format(double value) {
    // Comparing the rounded value with the original finds whole numbers: 95.0 is written as 95,
    // while 2.5 keeps its one decimal.
    if (const auto r = roundedInt(value); r && double(*r) == value) return QString::number(*r);
    return fixed(value, 1);
}

// The day window: the span's days, else the last `days` days up to now.
class Window {
public:
    Window(qint64 days, const std::optional<DaySpan>& span, const QDateTime& now) : m_span(span) {
        if (span) return;
        // The limits keep addDays away from extreme values. Outside them the cutoff stays empty,
        // which lets all events in.
        if (days >= -10'000'000 && days <= 10'000'000) {
            // Counts back from the present moment, not from midnight: at 08:00 with 7 days, an
            // event at 07:00 seven days ago is already out. Stepping in local time keeps the clock
            // time across a change of daylight saving.
            const QDateTime start = now.toLocalTime().addDays(-days);
            if (start.isValid()) m_cutoff = utcStamp(start);
        }
    }

    bool contains(const QJsonObject& event) const {
        const QString stamp = textOrEmpty(event, "timestamp");
        // Stamps are compared as texts, so they must have the same form as the cutoff. An event
        // without a stamp sorts below any non-empty cutoff and is out. There is no upper end, so
        // later events pass.
        if (!m_span) return !textLess(stamp, m_cutoff);
        QString day;
        // Turns the stamp into a local day, so an event near midnight UTC can belong to the
        // neighbouring day. A stamp that cannot be read falls back on its first ten characters.
        if (const auto t = Days::instant(stamp))
            day = Days::dayKey(*t);
        else
            day = graphemePrefix(stamp, 10);
        // The length test rejects empty and short stamps. Both ends of the span are included, and
        // comparing as text works because day keys run from year to day.
        return graphemeCount(day) == 10 && !textLess(day, m_span->start) && !textLess(m_span->end, day);
    }

private:
    std::optional<DaySpan> m_span;
    QString m_cutoff; // empty when it cannot be computed: every event is in
};

inline std::optional<QString> eventLine(const QJsonObject& event) {
    const QString kind = textOrEmpty(event, "kind");
    // An event without a kind gives no line, though it may already have taken a place under the
    // limit in activityFrom.
    if (kind.isEmpty()) return std::nullopt;
    // The parts are added in a fixed order and missing ones are skipped, as in "2026-12-10 18:00 ·
    // session · sauna · 20 min · 85°C".
    QStringList parts{HealthBoard::localStamp(textOrEmpty(event, "timestamp")), kind};
    if (const QString subtype = textOrEmpty(event, "subtype"); !subtype.isEmpty()) parts << subtype;
    if (auto label = nonempty(event.value(QLatin1String("label")))) parts << *label;
    if (auto name = nonempty(event.value(QLatin1String("customName")))) parts << *name;
    if (auto minutes = number(event.value(QLatin1String("durationMinutes"))))
        if (auto w = whole(*minutes)) parts << *w + QStringLiteral(" min");
    // The number is kept even without a unit and keeps one decimal if it is not whole, unlike
    // minutes and temperature, which are rounded.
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
        // Sorted as finished texts with textLess, so the order does not rest on how the JSON
        // object walks its keys. The ratings then form one part of the line, joined by commas.
        std::stable_sort(ratings.begin(), ratings.end(), textLess);
        if (!ratings.isEmpty()) parts << ratings.join(QStringLiteral(", "));
    }
    if (auto notes = nonempty(event.value(QLatin1String("notes")))) parts << *notes;
    return parts.join(kDot);
}

// Groups sessions by name and puts the longest total first, for example "WORKOUTS, LAST 30 DAYS: 4
// sessions, 190 min total (running 3× 120 min, yoga 1× 70 min)". Expects the workouts newest
// first, since ties depend on that order.
inline QString workoutSummary(const std::vector<QJsonObject>& workouts, qint64 days,
                       const std::optional<DaySpan>& span) {
    struct Type {
        QString name;
        qint64 count = 0;
        double minutes = 0;
    };
    std::vector<Type> types;
    double total = 0;
    for (const QJsonObject& w : workouts) {
        // The trimmed custom name comes first, then the subtype, then the plain word workout, so
        // no group has an empty name.
        QString name = nonempty(w.value(QLatin1String("customName"))).value_or(QString());
        if (name.isEmpty()) name = textOrEmpty(w, "subtype");
        if (name.isEmpty()) name = QStringLiteral("workout");
        // A workout without a duration adds 0 minutes but is still counted as a session.
        const double minutes = number(w.value(QLatin1String("durationMinutes"))).value_or(0);
        total += minutes;
        // A linear search over a vector keeps types in the order they first appear, which the
        // stable sort below relies on; a map would lose it.
        auto it = std::find_if(types.begin(), types.end(), [&](const Type& t) { return t.name == name; });
        // Uses the iterator returned by insert, because growing the vector can invalidate the
        // earlier one.
        if (it == types.end()) it = types.insert(types.end(), Type{name});
        ++it->count;
        // Fractions are kept until the sum is written: two workouts of 40.5 minutes give 81, not
        // 80.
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



// The log newest first by the stamp's text (events without one last), each
// event with the switch that governs it: the same for every question.
struct SortedLog {
    // Both vectors have the same length, and index i means the same event in each. An empty
    // category means that no switch governs the event, so activityFrom keeps it.
    std::vector<QJsonObject> events;
    std::vector<std::optional<AIGate::Category>> categories;
};

inline std::optional<SortedLog> sortedLog(const QJsonValue& parsed) {
    const std::optional<QJsonArray> log = json::objectArray(parsed);
    if (!log || log->isEmpty()) return std::nullopt;

    std::vector<QJsonObject> events;
    events.reserve(size_t(log->size()));
    for (const QJsonValue& v : *log)
        events.push_back(v.toObject());
    // Read once up front, so the sort compares ready strings instead of looking into JSON objects
    // at each step.
    std::vector<QString> stamps;
    stamps.reserve(events.size());
    for (const QJsonObject& e : events)
        stamps.push_back(textOrEmpty(e, "timestamp"));
    std::vector<size_t> order(events.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Swapping a and b in the comparison gives newest first while equal stamps keep their stored
    // order. Sorting upwards and reversing would turn those ties around.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return textLess(stamps[b], stamps[a]); });

    SortedLog out;
    out.events.reserve(events.size());
    out.categories.reserve(events.size());
    for (size_t i : order) {
        const QJsonObject& e = events[i];
        // Kind and subtype are trimmed for finding the switch, so stray spaces do not hide an
        // event's category. The event itself is stored unchanged.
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

inline std::optional<QString> activityFrom(const SortedLog& log, const QString& question, qint64 days, const AIGate& gate,
                                    const std::optional<DaySpan>& span, const QDateTime& now) {
    // Switches are applied before any limit, so events that are switched off take no places from
    // the ones that may be shown.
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
        // Without a focus or a span the window is not consulted: the newest 60 events are taken
        // whatever their age. With a span the days do apply and the limit rises to 400.
        const size_t limit = span ? 400 : 60;
        for (const QJsonObject& e : kept) {
            if (taken.size() == limit) break;
            if (!span || window.contains(e)) taken.push_back(e);
        }
    } else {
        std::vector<QJsonObject> workouts;
        for (const QJsonObject& e : kept) {
            if (taken.size() == 400) break;
            // A focused question checks the days in every case, with or without a span, so it can
            // show fewer events than an unfocused one.
            if (!f->matches(e) || !window.contains(e)) continue;
            taken.push_back(e);
            // Collected from the events taken, so the summary and the lines below it describe the
            // same set and workouts past the limit of 400 are not counted.
            if (textOrEmpty(e, "kind") == QLatin1String("workout")) workouts.push_back(e);
        }
        if (!workouts.empty()) lines << workoutSummary(workouts, days, span);
    }
    for (const QJsonObject& e : taken)
        if (auto line = eventLine(e)) lines << *line;
    // Returning nothing lets the caller tell an empty selection from a text and leave out the
    // heading.
    if (lines.isEmpty()) return std::nullopt;
    return lines.join(u'\n');
}

inline std::optional<QString> activityLogOf(const QJsonValue& parsed, const QString& question, qint64 days,
                                   const AIGate& gate, const std::optional<DaySpan>& span,
                                   const QDateTime& now) {
    const auto log = sortedLog(parsed);
    if (!log) return std::nullopt;
    return activityFrom(*log, question, days, gate, span, now);
}


} // namespace activityParts

inline std::optional<QString> activityLog(const std::optional<QString>& text, const QString& question, qint64 days,
                                   const AIGate& gate, const std::optional<DaySpan>& span,
                                   const QDateTime& now) {
    if (!text) return std::nullopt;
    const auto parsed = json::parse(text->toUtf8());
    // Text that cannot be parsed is handed on as an Undefined value, so it goes through the same
    // check in sortedLog as JSON that holds no event list.
    return activityParts::activityLogOf(parsed ? *parsed : QJsonValue(QJsonValue::Undefined), question, days, gate, span, now);
}


namespace proseParts {

inline const QString kDot = QStringLiteral(" \u00B7 ");


inline QString string(const QJsonValue& v) {
    return v.isString() ? v.toString().trimmed() : QString();
}

inline QString messageText(const QJsonObject& m) {
    const QString content = string(m.value(QLatin1String("content")));
    return content.isEmpty() ? string(m.value(QLatin1String("text"))) : content;
}

// Counts the distinct query stems found across all texts. With knee and sleep as the query, three
// mentions of knee still score 1. The query must already be stemmed, as queryStems returns it.
inline qsizetype shared(const std::set<QString>& query, const QStringList& texts) {
    std::set<QString> seen;
    for (const QString& text : texts)
        for (const QString& token : ProseSearch::tokens(text)) {
            // The possessive ending is taken off before stemming, so "sauna's" is looked up as
            // sauna.
            const QString s = ProseSearch::stem(token.endsWith(QLatin1String("'s")) ? token.chopped(2) : token);
            if (query.count(s)) seen.insert(s);
        }
    return qsizetype(seen.size());
}

inline std::optional<QString> chats(const PhoneLibrary& library, const std::set<QString>& query, const AIGate& gate) {
    const auto it = library.find(QStringLiteral("@chat/sessions_v1"));
    if (it == library.end()) return std::nullopt;
    const auto parsed = json::parse(it->second.toUtf8());
    const auto all = parsed ? json::objectArray(*parsed) : std::nullopt;
    if (!all) return std::nullopt;
    std::vector<std::pair<qsizetype, QString>> found;
    for (const QJsonValue& v : *all) {
        const QJsonObject chat = v.toObject();
        const QString title = string(chat.value(QLatin1String("title")));
        // Applies the same title rule as chatDigest, before scoring, so a chat that is held back
        // takes none of the three places.
        if (!gate.on(AIGate::Category::sleep) &&
            KeywordMatch::any(title.toLower(), {QStringLiteral("sleep"), QStringLiteral("insomnia"), QStringLiteral("nap")}))
            continue;
        const QJsonArray messages = json::objectArray(chat.value(QLatin1String("messages"))).value_or(QJsonArray());
        // The title is the first scored text, so a chat can be found by its title alone. The list
        // named all holds this chat's lines and hides the outer array of chats inside the loop
        // body.
        QStringList texts{title}, all, hits;
        for (const QJsonValue& m : messages) {
            const QString text = messageText(m.toObject());
            if (text.isEmpty()) continue;
            texts << text;
            // Has the same effect as cut with 180: text of up to 180 graphemes stays whole, and
            // 181 or more becomes 180 and the ellipsis.
            QString shown = graphemeCount(text) >= 181 ? graphemePrefix(text, 180) + QStringLiteral("\u2026") : text;
            const QString role = string(m.toObject().value(QLatin1String("role")));
            if (!role.isEmpty()) shown = role + QStringLiteral(": ") + shown;
            all << shown;
            // Matches against the full message, not the shortened one, so a message can be shown
            // for a word that lies beyond the cut.
            if (shared(query, {text}) > 0) hits << shown;
        }
        const qsizetype score = shared(query, texts);
        if (score == 0) continue;
        // Prefers messages that match; if the title alone matched, the chat's opening messages
        // stand in. Either way the first two are kept, where chatDigest takes the last two.
        QStringList lines = hits.isEmpty() ? all : hits;
        if (lines.size() >= 3) lines = lines.mid(0, 2);
        QString out = QStringLiteral("- ") + (title.isEmpty() ? QStringLiteral("Chat") : title);
        if (!lines.isEmpty()) out += QStringLiteral("\n  ") + lines.join(QStringLiteral("\n  "));
        found.emplace_back(score, out);
    }
    // The highest score comes first, and equal scores stay in stored order.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (found.empty()) return std::nullopt;
    QStringList lines;
    for (size_t i = 0; i < found.size() && i < 3; ++i)
        lines << found[i].second;
    return QStringLiteral("PHONE CHATS\n") + lines.join(u'\n');
}

inline std::optional<QString> notes(const PhoneLibrary& library, const std::set<QString>& query, const AIGate& gate,
                             const QString& already) {
    const auto it = library.find(QStringLiteral("@events/log_v1"));
    if (it == library.end()) return std::nullopt;
    const auto parsed = json::parse(it->second.toUtf8());
    const auto entries = parsed ? json::objectArray(*parsed) : std::nullopt;
    if (!entries) return std::nullopt;
    std::vector<QString> stamps;
    for (const QJsonValue& v : *entries)
        stamps.push_back(string(v.toObject().value(QLatin1String("timestamp"))));
    // Sorts indices, newest first with ties in stored order, and leaves the entries in place, so
    // stamps[i] and entries->at(i) still belong together.
    std::vector<size_t> order(stamps.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return textLess(stamps[b], stamps[a]); });
    QStringList lines;
    for (size_t i : order) {
        // Counts lines written, not entries looked at, so the search goes on past entries that do
        // not match until four are found.
        if (lines.size() == 4) break;
        const QJsonObject entry = entries->at(qsizetype(i)).toObject();
        const QString kind = string(entry.value(QLatin1String("kind")));
        const QString subtype = string(entry.value(QLatin1String("subtype")));
        // An entry without a category passes; one with a category needs its switch on.
        if (const auto c = ProseSearch::category(kind, subtype); c && !gate.on(*c)) continue;
        QStringList parts;
        for (const char* field : {"notes", "label", "customName"})
            if (const QString t = string(entry.value(QLatin1String(field))); !t.isEmpty()) parts << t;
        // Skips an entry with no prose, no shared stem, or a text that already stands in the
        // context. If the log above shows "easy run, knee fine" and that is the entry's only
        // prose, it is not written again.
        if (parts.isEmpty() || shared(query, parts) == 0 || already.contains(parts.join(u' '))) continue;
        QStringList items{HealthBoard::localStamp(stamps[i])};
        if (!kind.isEmpty()) items << kind;
        if (!subtype.isEmpty()) items << subtype;
        items << parts.join(kDot);
        lines << items.join(kDot);
    }
    if (lines.isEmpty()) return std::nullopt;
    return QStringLiteral("NOTES\n") + lines.join(u'\n');
}

inline std::optional<QString> excerptOf(const QString& question, const PhoneLibrary& library, const AIGate& gate,
                               const QString& already) {
    const auto query = ProseSearch::queryStems(question);
    // A question that leaves no stems cannot match anything, so the library is not parsed at all.
    if (query.empty()) return std::nullopt;
    QStringList blocks;
    // Chats come before notes, and either block can be missing without affecting the other.
    if (auto c = chats(library, query, gate)) blocks << *c;
    if (auto n = notes(library, query, gate, already)) blocks << *n;
    if (blocks.isEmpty()) return std::nullopt;
    return blocks.join(u'\n');
}


} // namespace proseParts

// The prose excerpt as every question matched every stored text.
inline std::optional<QString> excerpt(const QString& question, const PhoneLibrary& library, const AIGate& gate,
                                      const QString& already) {
    return proseParts::excerptOf(question, library, gate, already);
}

} // namespace vitrel::test::textpath
