/*
 * Builds the catalog of what an experiment can be about: changes found in the log, metrics with
 * recent values, measures that can define a day, and from these a few ideas and one look back. A
 * single window of up to 60 day keys ending today is shared by all the lists, so their per-day
 * entries line up by index. The change lists must be filled and sorted, and the metrics gathered,
 * before ideas are picked, because each idea starts from the front of a list. The recent counts at
 * the end stand apart and work from the log's evidence for one change.
 */
#include "lab/LabCatalog.h"

#include "common/Days.h"
#include "common/LocalZone.h"
#include "common/Text.h"
#include "lab/LabEngine.h"
#include "lab/LabExperiment.h"

#include <algorithm>
#include <cmath>

namespace vitrel {

namespace {

// The text made by lastSixty spells out the same 60, so the two must change together.
constexpr qint64 windowLength = 60;
constexpr qint64 ideaMinimumDays = 3;
constexpr qint64 measureMinimumDays = 5;
// Used for two tests in lookBackOf: the days logged with the change, and the days between the
// oldest row and its first use.
constexpr qint64 lookBackMinimumDays = 14;
constexpr qint64 lookBackMinimumAge = 28;

QString lastSixty(qint64 n) {
    return QString::number(n) + QStringLiteral(" of the last 60 days");
}

using DaySets = std::map<QString, LabDaySet, TextLess>;

// The total and the first day come from the whole set, while the recent count and mask cover only
// the window. The set must be in day order for its first key to be the earliest day. With an empty
// window the mask stays empty and no recent day is counted.
LabChoice choiceOf(LabChange change, const LabDaySet& set, const std::vector<QString>& window,
                   const QString& today) {
    LabChoice c;
    c.change = std::move(change);
    c.totalDays = set.size();
    if (!set.empty()) c.firstDay = *set.begin();
    if (!window.empty()) {
        const QString& from = window.front();
        for (const QString& day : set)
            if (!textLess(day, from) && !textLess(today, day)) ++c.recentDays;
    }
    // One entry for each window day, oldest first, so a position in the mask stands for the same
    // day as in the window.
    c.recentMask.reserve(window.size());
    for (const QString& day : window)
        c.recentMask.push_back(set.contains(day));
    return c;
}

// Sets without days give no choice, and `label` isn't called for them. The choices come out in key
// order, which the stable sort later keeps for full ties.
template <typename Label>
std::vector<LabChoice> choices(const DaySets& sets, LabChange::Kind kind, Label label,
                               const std::vector<QString>& window, const QString& today) {
    std::vector<LabChoice> out;
    for (const auto& [key, set] : sets)
        if (!set.empty()) out.push_back(choiceOf({kind, key, label(key)}, set, window, today));
    return out;
}

// More recent days go first, then more days in total, then the label, so a change in current use
// comes before one used longer but given up.
bool before(const LabChoice& a, const LabChoice& b) {
    if (a.recentDays != b.recentDays) return a.recentDays > b.recentDays;
    if (a.totalDays != b.totalDays) return a.totalDays > b.totalDays;
    return scalarLess(a.change.label, b.change.label);
}

void sortChoices(std::vector<LabChoice>& list, bool anyFirst) {
    std::stable_sort(list.begin(), list.end(), [anyFirst](const LabChoice& a, const LabChoice& b) {
        // Any workout stays on top however its count compares; the other entries follow by the
        // usual order.
        if (anyFirst) {
            const bool aAny = a.change.key == LabChange::anyWorkoutKey;
            const bool bAny = b.change.key == LabChange::anyWorkoutKey;
            if (aAny != bAny) return aAny;
        }
        return before(a, b);
    });
}

void changeChoices(LabCatalog& c, const LabLog& log, const std::vector<QString>& window,
                   const QString& today) {
    c.stack = choices(
        log.stack, LabChange::Kind::stack,
        [&](const QString& key) {
            // A stack item whose name is missing or empty still gets a readable label, since its
            // key isn't shown as one.
            const auto it = log.stackNames.find(key);
            return it != log.stackNames.end() && !it->second.isEmpty() ? it->second
                                                                       : QStringLiteral("Stack item");
        },
        window, today);
    c.tags = choices(
        log.tags, LabChange::Kind::tag,
        [&](const QString& key) {
            const auto it = log.tagLabels.find(key);
            return it != log.tagLabels.end() ? it->second : LabLog::readable(key);
        },
        window, today);
    c.sessions = choices(log.sessions, LabChange::Kind::session, &LabLog::readable, window, today);
    c.workouts = choices(
        log.workouts, LabChange::Kind::workout,
        [](const QString& key) {
            return key == LabChange::anyWorkoutKey ? QStringLiteral("Any workout") : LabLog::readable(key);
        },
        window, today);
    // Late workouts are kept in a set of their own, not in log.workouts. Their choice must be
    // added before the sorting below to take its place among the others.
    if (!log.lateWorkoutDays.empty()) {
        const QString label = QStringLiteral("Workout after ") + QString::number(LabChange::lateWorkoutHour) +
                              QStringLiteral(":00");
        c.workouts.push_back(choiceOf({LabChange::Kind::workout, LabChange::lateWorkoutKey, label},
                                      log.lateWorkoutDays, window, today));
    }
    sortChoices(c.stack, false);
    sortChoices(c.tags, false);
    sortChoices(c.sessions, false);
    sortChoices(c.workouts, true);
}

// A day key's row and extra values, found once for every metric read on it.
struct DayData {
    // Null when the day has no row or no extra values. Both pointers lead into the caller's rows
    // and log, which must outlive them.
    const AdvisorDay* row = nullptr;
    const LabExtras* extras = nullptr;
};

// Gives one entry for each key in the same order; a day with no data keeps its place, so the
// result can be walked alongside the keys.
std::vector<DayData> dayData(const std::vector<QString>& keys, const LabDayRows& rows, const LabLog& log) {
    std::vector<DayData> out;
    out.reserve(keys.size());
    for (const QString& key : keys) {
        const auto row = rows.find(key);
        const auto extras = log.daily.find(key);
        out.push_back({row == rows.end() ? nullptr : row->second,
                       extras == log.daily.end() ? nullptr : &extras->second});
    }
    return out;
}

std::vector<LabMetricChoice> metricChoices(const LabDayRows& rows, const LabLog& log,
                                           const std::vector<QString>& window,
                                           const std::vector<DayData>& windowData) {
    const LocalZone zone;
    // The next morning of each window day, for the metrics read then.
    std::vector<QString> mornings;
    mornings.reserve(window.size());
    for (const QString& day : window)
        mornings.push_back(Days::shift(day, 1, zone));
    const std::vector<DayData> morningData = dayData(mornings, rows, log);
    std::vector<LabMetricChoice> out;
    for (LabMetric m : allLabMetrics()) {
        // A metric with a lag of one day is read on the following morning but still filed under
        // the window day: for 5 March the value comes from the row of 6 March.
        const std::vector<DayData>& days = lagDays(m) == 1 ? morningData : windowData;
        LabMetricChoice c;
        c.metric = m;
        std::vector<double> present;
        for (const DayData& day : days) {
            const auto v = value(m, day.row, day.extras);
            // Missing values are stored too, which keeps `recent` aligned with the window.
            c.recent.push_back(v);
            if (v) present.push_back(*v);
        }
        // A metric without a single value is left out, and ideasOf takes that absence as not
        // available.
        if (present.empty()) continue;
        // Counted before the next line moves `present` away.
        c.recentDays = qint64(present.size());
        c.typical = LabEngine::median(std::move(present));
        out.push_back(std::move(c));
    }
    return out;
}

// Reads each metric on the window day itself, without the next-morning shift, because here the
// value describes the day that is to be sorted. Zero and negative values don't count towards the
// minimum or the median.
std::vector<LabMeasure> measuresOf(const std::vector<DayData>& windowData) {
    std::vector<LabMeasure> out;
    for (LabMetric m : allLabMetrics()) {
        if (!canDefineADay(m)) continue;
        std::vector<double> positive;
        for (const DayData& day : windowData)
            if (const auto v = value(m, day.row, day.extras); v && *v > 0) positive.push_back(*v);
        if (qint64(positive.size()) < measureMinimumDays) continue;
        const qint64 count = qint64(positive.size());
        const double median = *LabEngine::median(std::move(positive));
        const double step = stepSize(m);
        // Rounds the median to a whole number of steps but never below one step. With a step of
        // 500, a median of 7340 becomes 7500, and one of 120, which would round to 0, becomes 500.
        const double typical = std::max(step, step * std::round(median / step));
        out.push_back({m, typical, count});
    }
    return out;
}

// The numbers an idea about each kind of change watches, most telling first.
std::vector<LabMetric> preferences(const LabChange& change) {
    using M = LabMetric;
    switch (change.kind) {
    case LabChange::Kind::tag:
        // Tests the beginning of the key, so every tag key starting this way gets the list led by
        // time awake.
        if (change.key.startsWith(QStringLiteral("caffeine"))) return {M::awake, M::deep, M::sleep};
        return {M::deep, M::sleep, M::hrv};
    case LabChange::Kind::session:
        return {M::hrv, M::restingHeartRate, M::deep};
    case LabChange::Kind::workout:
        return {M::deep, M::hrv, M::recovery, M::sleep};
    case LabChange::Kind::stack:
    // Named rather than left to a default, so a compiler that checks switches can point out a kind
    // added later.
    case LabChange::Kind::measure:
        break;
    }
    return {M::deep, M::sleep, M::hrv};
}

// Gives at most one idea for each of the four lists. Only the front choice is tried; if it has too
// few recent days, or none of its preferred metrics has values, the list gives no idea.
std::vector<LabIdea> ideasOf(const LabCatalog& c) {
    std::vector<LabIdea> out;
    for (const auto* list : {&c.stack, &c.tags, &c.sessions, &c.workouts}) {
        if (list->empty()) continue;
        const LabChoice& candidate = list->front();
        if (candidate.recentDays < ideaMinimumDays) continue;
        // The first preferred metric with recent values wins: a caffeine tag falls back from awake
        // to deep when no awake values exist.
        for (LabMetric m : preferences(candidate.change)) {
            const bool available = std::any_of(c.metrics.begin(), c.metrics.end(),
                                               [m](const LabMetricChoice& mc) { return mc.metric == m; });
            if (!available) continue;
            out.push_back({candidate.change, m,
                           firstUpper(rawValue(candidate.change.kind)) + QStringLiteral(" \u00B7 ") +
                               lastSixty(candidate.recentDays)});
            break;
        }
    }
    return out;
}

std::optional<LabLookBack> lookBackOf(const LabCatalog& c, const std::vector<AdvisorDay>& days,
                                      const QString& today) {
    if (days.empty()) return std::nullopt;
    // Relies on `days` being sorted oldest first.
    const QString& oldest = days.front().date;
    std::optional<LabLookBack> best;
    for (const LabChoice* choice : c.changes()) {
        if (!choice->firstDay || choice->totalDays < lookBackMinimumDays) continue;
        const auto age = LabEngine::daysBetween(*choice->firstDay, today);
        if (!age || *age < lookBackMinimumAge) continue;
        // The stretch of days before the change that it can be compared with. With rows from 1
        // January and a first use on 20 January it is 19, enough for the minimum of 14; on 10
        // February the change is still only 21 days old and is passed over, on 20 February it is
        // 31 and qualifies. If the distance can't be told, 0 rules the change out.
        const qint64 gap = LabEngine::daysBetween(oldest, *choice->firstDay).value_or(0);
        if (gap < lookBackMinimumDays) continue;
        // The change with the most logged days wins; on a tie the one that comes earlier in
        // changes() stays.
        if (!best || choice->totalDays > best->daysSince)
            best = LabLookBack{choice->change, *choice->firstDay, gap, choice->totalDays};
    }
    return best;
}

} // namespace

QString LabChoice::meta() const {
    return lastSixty(recentDays);
}

QString LabMetricChoice::meta() const {
    return lastSixty(recentDays);
}

// Joins kind, key and metric, so the same change watched through another metric has a different
// id.
QString LabIdea::id() const {
    return rawValue(change.kind) + QLatin1Char(':') + change.key + QLatin1Char(':') + rawValue(metric);
}

QString LabIdea::text() const {
    return LabExperiment::question(change, metric);
}

// Built once on first use and kept for the rest of the program, so the reference can be held.
const LabCatalog& LabCatalog::empty() {
    static const LabCatalog catalog;
    return catalog;
}

// Metrics don't count, as they offer nothing to change by themselves. Ideas and the look back
// needn't be tested, because both are made from the change lists.
bool LabCatalog::isEmpty() const {
    return stack.empty() && tags.empty() && sessions.empty() && workouts.empty() && measures.empty();
}

std::vector<QString> LabCatalog::window(const QString& today) {
    std::vector<QString> keys;
    const LocalZone zone;
    // Both ends belong to the window, hence one day less: for 2026-03-01 it starts on 2026-01-01,
    // 59 days earlier.
    QString day = Days::shift(today, -(windowLength - 1), zone);
    // A today that sorts before its own start isn't a proper day key; the empty window then leaves
    // the choices without recent days.
    if (textLess(today, day)) return keys;
    // A today that is no day key does not move, and one that reads as a day
    // without being written as one ("2026-3-5") sorts after many real keys:
    // the walk ends when a step does not move forward, and at 60 keys.
    while (qint64(keys.size()) < windowLength) {
        keys.push_back(day);
        QString next = Days::shift(day, 1, zone);
        if (!textLess(day, next) || textLess(today, next)) break;
        day = std::move(next);
    }
    return keys;
}

LabCatalog LabCatalog::make(const LabLog& log, const std::vector<AdvisorDay>& days, const QString& today) {
    const std::vector<QString> keys = window(today);
    LabDayRows rows;
    // The hint at the end makes inserting cheap when the days come oldest first. For a repeated
    // date the later row replaces the earlier one. The map points into `days` and is gone when the
    // catalog is returned.
    for (const AdvisorDay& d : days)
        rows.insert_or_assign(rows.end(), d.date, &d);
    LabCatalog c;
    changeChoices(c, log, keys, today);
    const std::vector<DayData> windowData = dayData(keys, rows, log);
    c.measures = measuresOf(windowData);
    c.metrics = metricChoices(rows, log, keys, windowData);
    c.ideas = ideasOf(c);
    c.lookBack = lookBackOf(c, days, today);
    return c;
}

LabCatalog LabCatalog::make(const PhoneLibrary& library, const std::vector<AdvisorDay>& days,
                            const QString& today) {
    return make(LabLog::make(library), days, today);
}

// Searches the four change lists only, so a measure is never found here. The pointer leads into
// this catalog and holds while its lists are unchanged; null means the change isn't offered.
const LabChoice* LabCatalog::choice(const LabChange& change) const {
    for (const LabChoice* c : changes())
        if (c->change == change) return c;
    return nullptr;
}

// The order of the lists matters to lookBackOf, where it settles ties. The pointers lead into the
// lists, so they end with the catalog or any change to them.
std::vector<const LabChoice*> LabCatalog::changes() const {
    std::vector<const LabChoice*> out;
    out.reserve(stack.size() + tags.size() + sessions.size() + workouts.size());
    for (const auto* list : {&stack, &tags, &sessions, &workouts})
        for (const LabChoice& c : *list)
            out.push_back(&c);
    return out;
}

namespace LabEngine {

RecentCounts recentCounts(const LabChange& change, const std::vector<AdvisorDay>& days, const LabLog& log,
                          const QString& today) {
    const QString from = shift(today, -(windowLength - 1));
    // Day keys are compared as text, with both ends included.
    auto inWindow = [&](const QString& day) { return !textLess(day, from) && !textLess(today, day); };
    LabDayRows known;
    for (const AdvisorDay& d : days)
        if (inWindow(d.date)) known.insert_or_assign(d.date, &d);
    const LabLog::Evidence evidence = log.evidence(change, known);
    RecentCounts counts;
    // The evidence is filtered by date again, as the days it returns need not be among the rows
    // handed in.
    for (const QString& day : evidence.with)
        if (inWindow(day)) ++counts.with;
    // A logged day may have no row; only rows known to be neither with nor
    // undecided are without days.
    for (const auto& [day, row] : known)
        if (!evidence.with.contains(day) && !evidence.unknown.contains(day)) ++counts.without;
    return counts;
}

RecentCounts recentCounts(const LabChange& change, const std::vector<AdvisorDay>& days,
                          const PhoneLibrary& library, const QString& today) {
    return recentCounts(change, days, LabLog::make(library), today);
}

} // namespace LabEngine

} // namespace vitrel
