/*
 * Builds the list of training sessions, newest first, from one of three sources. Workout events
 * joined with their summaries come first, the day rows are used only when no event gives a
 * session, and the corpus days only when the rows give none either; the sources are never mixed.
 * Event sessions are prepared once per snapshot without day or clock, which each call then fills
 * in for its own zone. The naming helpers turn raw workout types into display names, and the small
 * JSON readers at the end stand apart from that path.
 */
#include "health/TrainingSessions.h"

#include "common/Dates.h"
#include "common/Days.h"
#include "common/Json.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "health/HealthBoard.h"

#include <QJsonArray>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace vitrel {

// Cuts a day key to year and month: "2024-05-17" gives "2024-05".
QString TrainingSession::monthKey() const {
    return graphemePrefix(date, 7);
}

namespace TrainingSessions {

namespace {

// A heart-rate trace: the values of its points, and the times of the points
// that carry both, read in one pass.
struct Trace {
    // A point with a value but no time adds to this list alone, so the two lists pair up by index
    // only when their sizes are equal.
    std::vector<double> values;
    std::vector<double> minutes;
};

// One entry that is not an object empties the whole trace, including the points already read,
// while an object without a numeric "v" is merely skipped.
Trace trace(const QJsonValue& v) {
    if (!v.isArray()) return {};
    const QJsonArray points = v.toArray();
    Trace out;
    for (qsizetype i = 0, n = points.size(); i < n; ++i) {
        const QJsonValue p = points.at(i);
        if (!p.isObject()) return {}; // read all or nothing
        const QJsonObject o = p.toObject();
        const auto value = HealthBoard::num(o.value(QLatin1String("v")));
        if (!value) continue;
        out.values.push_back(*value);
        if (const auto t = HealthBoard::num(o.value(QLatin1String("t")))) out.minutes.push_back(*t);
    }
    return out;
}

// A workout event as a session, all but its local day and clock.
std::optional<TrainingSession> fromEvent(const PhoneEvent& event,
                                         const std::map<QString, const WorkoutSummary*>& derived) {
    if (event.kind != u"workout") return std::nullopt;
    // The id is both the key to the summary and the identity of the session, so an event without
    // one cannot become a session.
    if (!event.id || event.id->isEmpty()) return std::nullopt;
    // Static, so the reference below stays valid after the lookup; an event without a summary
    // reads the fields of a default one.
    static const WorkoutSummary none;
    const auto found = derived.find(textKey(*event.id));
    const WorkoutSummary& summary = found == derived.end() ? none : *found->second;

    TrainingSession s;
    s.id = *event.id;
    s.name = workoutName(event);

    auto rounded = [](const std::optional<double>& v) -> std::optional<qint64> {
        return v ? roundedInt(*v) : std::nullopt;
    };
    // Minutes is a plain number, so a missing or unroundable duration becomes 0, where the other
    // rounded values stay absent.
    s.minutes = rounded(event.durationMinutes).value_or(0);
    s.indoor = event.indoor;
    // An empty note is left absent, so a reader has one case for "no notes".
    if (event.notes && !event.notes->isEmpty()) s.notes = event.notes;
    s.rpe = rounded(event.rpe);
    s.tags = event.tags;
    s.fromHealth = event.source == u"healthkit";

    s.avgHr = rounded(summary.avgHr);
    s.maxHr = rounded(summary.maxHr);
    s.activeKcal = rounded(summary.activeKcal);
    // Load and high-intensity minutes keep their fractions, unlike the rounded values around them.
    s.load = summary.load;
    s.highIntensityMinutes = summary.highIntensityMinutes;
    // 5230 metres become 5.23 km.
    if (summary.distanceMetres) s.distanceKm = *summary.distanceMetres / 1000;
    s.zoneMinutes = summary.zoneMinutes;
    s.spark = summary.spark;
    s.sparkMinutes = summary.sparkMinutes;
    s.recoveryDrop = rounded(summary.hrrValue);
    s.hrrReason = summary.hrrReason;
    s.loadEstimated = summary.loadEstimated;
    return s;
}

// The sessions of the workout events, in log order, with the instant (or,
// without one, the text) their local day and clock are read from. They follow
// from the snapshot alone; only the day and the clock depend on the zone.
struct EventSession {
    TrainingSession session;
    std::optional<QDateTime> at;
    // Empty when `at` is set, since the text is only read when there is no instant.
    QString timestamp;
};

struct EventSessions {
    std::vector<EventSession> entries;
};

// The map holds pointers into the summaries of `data` and serves only this pass; the sessions copy
// what they need, so no pointer leaves the function.
EventSessions eventSessionsOf(const PhoneData& data) {
    // Summaries by the canonical form of their ids; of ids that are
    // canonically equal, the one last in key order counts.
    std::map<QString, const WorkoutSummary*> derived;
    for (const auto& [id, summary] : data.workouts.summaries)
        derived[textKey(id)] = &summary;
    EventSessions out;
    for (const PhoneEvent& e : data.events.entries)
        if (auto s = fromEvent(e, derived))
            out.entries.push_back({std::move(*s), e.at, e.at ? QString() : e.timestamp.value_or(QString())});
    return out;
}

std::vector<TrainingSession> fromEvents(const PhoneData& data, const LocalZone& zone) {
    const auto& prepared = data.derived<EventSessions>([&data] { return eventSessionsOf(data); }).entries;
    std::vector<TrainingSession> out;
    out.reserve(prepared.size());
    for (const EventSession& e : prepared) {
        // Work on a copy: the prepared sessions belong to the snapshot and serve calls with other
        // zones too.
        TrainingSession s = e.session;
        if (e.at) {
            // One conversion to local time gives both the day and the clock.
            const LocalZone::Wall local = zone.wall(*e.at);
            s.date = dayKey(local.date);
            s.clock = HealthBoard::clockOf(local.time);
        } else {
            // Without an instant the day is the text's own first ten characters, not moved into
            // the zone: "2024-05-17 late" gives "2024-05-17".
            s.date = graphemePrefix(e.timestamp, 10);
            s.clock = HealthBoard::clock(e.timestamp, zone);
        }
        out.push_back(std::move(s));
    }
    return out;
}

// The number in the id restarts for each row and follows the order of its workouts, giving
// "2024-05-17#0" and then "2024-05-17#1". Reordering a day's workouts therefore changes their ids.
// A workout without a type is still kept, under the name that `title` gives the empty text.
std::vector<TrainingSession> fromRows(const std::vector<DayRow>& rows, const LocalZone& zone) {
    std::vector<TrainingSession> out;
    auto whole = [](const std::optional<double>& v) { return v ? roundedInt(*v) : std::nullopt; };
    for (const DayRow& row : rows) {
        if (!row.workouts) continue;
        qsizetype n = 0;
        for (const DayWorkout& w : *row.workouts) {
            TrainingSession s;
            s.id = row.date + u'#' + QString::number(n++);
            s.date = row.date;
            s.clock = HealthBoard::clock(w.startTime.value_or(QString()), zone);
            s.name = title(w.type.value_or(QString()));
            s.minutes = whole(w.durationMinutes).value_or(0);
            s.activeKcal = whole(w.activeEnergyKcal);
            out.push_back(std::move(s));
        }
    }
    return out;
}

// Corpus workouts leave the clock unset, so their order within a day can only come from the
// corpus. The id also carries the raw type, as in "2024-05-17#0#running".
std::vector<TrainingSession> fromCorpus(const AdvisorCorpus& corpus) {
    std::vector<TrainingSession> out;
    for (const AdvisorDay& day : corpus.days) {
        if (!day.workouts) continue;
        qsizetype n = 0;
        for (const AdvisorWorkout& w : *day.workouts) {
            TrainingSession s;
            s.id = day.date + u'#' + QString::number(n++) + u'#' + w.type;
            s.date = day.date;
            s.name = title(w.type);
            s.minutes = w.minutes;
            out.push_back(std::move(s));
        }
    }
    return out;
}

// Days compare first, and clocks only within the same day and only when `byClock` is set. The
// arguments are swapped to sort downwards, and the stable sort keeps the source order of sessions
// that tie.
void newestFirst(std::vector<TrainingSession>& sessions, bool byClock) {
    std::stable_sort(sessions.begin(), sessions.end(),
                     [byClock](const TrainingSession& a, const TrainingSession& b) {
                         if (!textEqual(a.date, b.date)) return textLess(b.date, a.date);
                         return byClock && textLess(b.clock, a.clock);
                     });
}

// A user-perceived character that reads as upper case: a single scalar of the
// Uppercase property, or a cased character that upper-casing leaves unchanged.
bool isUpperCase(const QString& g) {
    const QList<uint> scalars = g.toUcs4();
    if (scalars.size() == 1) {
        const char32_t c = scalars.front();
        // Roman numerals and enclosed capital letters have the Uppercase property but are not in
        // the uppercase letter category that `QChar::isUpper` tests.
        const bool otherUppercase = (c >= 0x2160 && c <= 0x216F) || (c >= 0x24B6 && c <= 0x24CF) ||
                                    (c >= 0x1F130 && c <= 0x1F149) || (c >= 0x1F150 && c <= 0x1F169) ||
                                    (c >= 0x1F170 && c <= 0x1F189);
        if (QChar::isUpper(c) || otherUppercase) return true;
    }
    const QString upper = g.toUpper();
    // A digit is changed by neither mapping, so it is not cased and does not count as upper case.
    // Comparing the canonical forms makes a composed and a decomposed "É" give the same answer.
    const bool cased = upper != g || g.toLower() != g;
    return cased && nfc(upper) == nfc(g);
}

// The finder starts at 0 and each step yields the text since the last boundary, so a letter and
// its combining marks stay together. The empty text gives an empty list.
QStringList graphemes(const QString& s) {
    QStringList out;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    qsizetype from = 0;
    while (f.toNextBoundary() != -1) {
        out << s.mid(from, f.position() - from);
        from = f.position();
    }
    return out;
}

} // namespace

std::vector<TrainingSession> make(const AdvisorCorpus& corpus, const PhoneLibrary& library,
                                  const std::vector<DayRow>& rows) {
    return make(corpus, PhoneData::read(library), rows, LocalZone());
}

std::vector<TrainingSession> make(const AdvisorCorpus& corpus, const PhoneData& data,
                                  const std::vector<DayRow>& rows) {
    return make(corpus, data, rows, LocalZone());
}

std::vector<TrainingSession> make(const AdvisorCorpus& corpus, const PhoneData& data,
                                  const std::vector<DayRow>& rows, const LocalZone& zone) {
    auto sessions = fromEvents(data, zone);
    // A single usable workout event is enough to leave the rows out altogether.
    if (sessions.empty()) sessions = fromRows(rows, zone);
    if (!sessions.empty()) {
        newestFirst(sessions, true);
        return sessions;
    }
    // There are no clocks to sort by here, so sessions of one day keep their corpus order.
    sessions = fromCorpus(corpus);
    newestFirst(sessions, false);
    return sessions;
}

// A non-empty custom name wins over everything. The activity type counts only for the subtype
// "custom"; if it is missing there, the subtype itself goes through `title` like any other.
QString workoutName(const PhoneEvent& event) {
    if (event.customName && !event.customName->isEmpty()) return *event.customName;
    if (event.subtype && *event.subtype == u"custom") {
        if (event.activityType && !event.activityType->isEmpty()) return spaced(*event.activityType);
    }
    return title(event.subtype.value_or(QString()));
}

// Wraps the event in an array of one and sends it through the log reader, so a raw object is named
// by the same rules as a logged event. If writing fails or the reader yields no entry, the name is
// "Workout".
QString workoutName(const QJsonObject& event) {
    const auto log = PhoneEventLog::read(QString::fromUtf8(json::writeCompact(QJsonArray{event}).value_or("[]")));
    return log.entries.empty() ? title(QString()) : workoutName(log.entries.front());
}

// The lookup is exact and case-sensitive. A type outside the table only goes through `firstUpper`,
// so an all-capitals name such as "HIIT" needs its own entry, as does the empty type.
QString title(const QString& type) {
    static const std::map<QString, QString> names{
        {QStringLiteral("hiit"), QStringLiteral("HIIT")},
        {QStringLiteral("running"), QStringLiteral("Running")},
        {QStringLiteral("cycling"), QStringLiteral("Cycling")},
        {QStringLiteral("strength"), QStringLiteral("Strength")},
        {QStringLiteral("yoga"), QStringLiteral("Yoga")},
        {QStringLiteral("swimming"), QStringLiteral("Swimming")},
        {QStringLiteral("walking"), QStringLiteral("Walking")},
        {QStringLiteral("rowing"), QStringLiteral("Rowing")},
        {QStringLiteral("boxing"), QStringLiteral("Boxing")},
        {QString(), QStringLiteral("Workout")},
    };
    const auto it = names.find(type);
    if (it != names.end()) return it->second;
    return firstUpper(type);
}

// Puts a space before each upper-case character but the first: "indoorCycling" becomes "Indoor
// Cycling". Runs of capitals are split as well, so "HIITClass" becomes "H I I T Class".
QString spaced(const QString& camelCase) {
    QString out;
    for (const QString& g : graphemes(camelCase)) {
        if (!out.isEmpty() && isUpperCase(g)) out += u' ';
        out += g;
    }
    if (out.isEmpty()) return camelCase;
    return firstUpper(out);
}

// Elements that do not read as integers are dropped, not set to 0, so later ones move up and
// positions may differ from the JSON array.
std::vector<qint64> ints(const QJsonValue& value) {
    if (!value.isArray()) return {};
    std::vector<qint64> out;
    for (const QJsonValue& v : value.toArray())
        if (const auto n = HealthBoard::integer(v)) out.push_back(*n);
    return out;
}

// Keeps the values of points without a time too, and is empty when the trace is rejected as a
// whole.
std::vector<double> sparkline(const QJsonValue& value) {
    return trace(value).values;
}

} // namespace TrainingSessions

} // namespace vitrel
