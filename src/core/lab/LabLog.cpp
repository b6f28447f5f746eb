/*
 * Indexes the phone's records by day and answers a Lab test's questions from that index. While the
 * log is made, supplements and events first collect plain day lists, which are then turned into
 * sorted sets; training sessions and recovery scores are merged into the daily numbers last. The
 * queries only read the finished log: days and evidence find the days with a change, excluded the
 * days to leave out, others and labels what else was logged. Sets and maps share one text order,
 * on which the binary searches and the merging walk depend. LabLogInput holds spans, so the data
 * behind them must stay alive until make returns.
 */
#include "lab/LabLog.h"

#include "common/Dates.h"
#include "common/LocalZone.h"
#include "common/Text.h"
#include "home/HomeDay.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace vitrel {

namespace {

const QString anyKey = LabChange::anyWorkoutKey;

QString lateCaffeineLabel() {
    return QStringLiteral("Caffeine after ") + QString::number(LabChange::lateCaffeineHour) +
           QStringLiteral(":00");
}

// Days gathered unsorted while the log is made; sorted once at the end.
using DayLists = std::map<QString, std::vector<QString>, TextLess>;

// Lists here may hold a day several times, once per logged event; LabDaySet::of removes the
// repeats later.
struct Gathered {
    DayLists stack, tags, sessions, workouts;
    std::vector<QString> lateWorkouts;
};

// The day list of a key. A key met before in exactly this form finds its list
// through a hash instead of a walk of text comparisons; map nodes never move.
class ListFinder {
public:
    explicit ListFinder(DayLists& lists) : m_lists(lists) {}
    // The hash compares keys exactly while the map uses its own text order, so two spellings the
    // map holds equal get two hash entries that point to one list. The finder must not outlive the
    // lists it points into.
    std::vector<QString>& operator[](const QString& key) {
        if (const auto it = m_seen.constFind(key); it != m_seen.cend()) return *it.value();
        std::vector<QString>& list = m_lists[key];
        m_seen.insert(key, &list);
        return list;
    }

private:
    DayLists& m_lists;
    QHash<QString, std::vector<QString>*> m_seen;
};

// What the event walk remembers between events so that most of them need no
// walk of a text-keyed map.
struct EventCache {
    // The finders point into the lists of g, so those lists may be moved out only after the event
    // walk is over.
    explicit EventCache(Gathered& g) : tags(g.tags), sessions(g.sessions), workouts(g.workouts) {}
    ListFinder tags, sessions, workouts;
    QSet<QString> labelledTags; // keys known to have a label
    // Subtype -> its "session:" entry of the labels (never erased, so the
    // iterator stays valid) and the readable label it is given.
    QHash<QString, std::pair<std::map<QString, QString, TextLess>::iterator, QString>> sessionLabels;
    bool lateCaffeineLabelled = false;
};

// Takes the lists apart: each vector is moved into its set. The source is walked in key order, so
// every new entry belongs at the end and the hint spares a search.
std::map<QString, LabDaySet, TextLess> sets(DayLists&& lists) {
    std::map<QString, LabDaySet, TextLess> out;
    for (auto& [key, days] : lists)
        out.emplace_hint(out.end(), key, LabDaySet::of(std::move(days)));
    return out;
}

void supplementItems(LabLog& log, std::span<const SupplementItem> items) {
    for (const SupplementItem& item : items) {
        if (item.id.isEmpty()) continue;
        // When an id occurs twice the later item names it. A start day is replaced only by an item
        // that has a known one.
        log.stackNames.insert_or_assign(item.id, item.name);
        if (!item.startedAt.isEmpty() && !item.startedUnknown)
            log.stackStart.insert_or_assign(item.id, graphemePrefix(item.startedAt, 10));
    }
}

void supplementIntakes(Gathered& g, std::span<const SupplementIntake> intakes) {
    ListFinder stack(g.stack);
    for (const SupplementIntake& intake : intakes) {
        if (intake.status != QStringLiteral("taken")) continue;
        const QString date = graphemePrefix(intake.date, 10);
        // A date text shorter than ten characters yields a shorter prefix, fails the count and is
        // skipped, so it never becomes a day key.
        if (!intake.itemId.isEmpty() && graphemeCount(date) == 10) stack[intake.itemId].push_back(date);
    }
}

// Files one event under its tag for the given local day. Custom tags are keyed by their trimmed,
// lower-cased text, so "Cold Shower" and " cold shower " share the key "custom:cold shower" and
// the later event's spelling becomes the label. Other tags are keyed by subtype and keep the label
// they first got.
void tagEvent(LabLog& log, EventCache& cache, const PhoneEvent& e, const QString& day, int hour) {
    const QString subtype = e.subtypeText();
    QString key;
    if (subtype == QStringLiteral("custom")) {
        const QString text = e.label.value_or(QString()).trimmed();
        if (text.isEmpty()) return;
        key = QStringLiteral("custom:") + text.toLower();
        log.tagLabels.insert_or_assign(key, text); // the latest event names it
    } else {
        key = subtype;
        // Labels are never taken away, so a key once labelled stays so.
        if (!cache.labelledTags.contains(key)) {
            if (!log.tagLabels.contains(key)) log.tagLabels.emplace(key, LabLog::readable(subtype));
            cache.labelledTags.insert(key);
        }
    }
    cache.tags[key].push_back(day);
    // Late caffeine is filed under both its own key and the plain caffeine key. Readers that count
    // or list tags skip the late key so that one drink does not appear twice. An event exactly on
    // the limiting hour counts as late.
    if (subtype == QStringLiteral("caffeine") && hour >= LabChange::lateCaffeineHour) {
        cache.tags[LabChange::lateCaffeineKey].push_back(day);
        // Once set, nothing else writes this label.
        if (!cache.lateCaffeineLabelled)
            log.tagLabels.insert_or_assign(LabChange::lateCaffeineKey, lateCaffeineLabel());
        cache.lateCaffeineLabelled = true;
    }
}

// Check-in ratings: the mean of each name over the day's check-ins.
using RatingSums = std::map<QString, std::map<QString, std::pair<double, qint64>>, TextLess>;

// Sorts the events by kind into the day lists and averages the check-in ratings. An event belongs
// to the day of its local wall time, so one shortly after midnight counts for the new day.
void events(LabLog& log, Gathered& g, std::span<const PhoneEvent> entries) {
    const LocalZone zone; // the system zone read once for the whole log
    RatingSums ratings;
    EventCache cache(g);
    // Events of one day share one key text and one entry of sums.
    QDate lastDate;
    QString day;
    RatingSums::mapped_type* daySums = nullptr;
    for (const PhoneEvent& e : entries) {
        // Without a time the event cannot be given a day.
        if (!e.at) continue;
        const LocalZone::Wall wall = zone.wall(*e.at);
        // lastDate starts as a null date, so the first event with a valid date sets the day text.
        // daySums has to be cleared together with it, or ratings would be added to the previous
        // date.
        if (wall.date != lastDate) {
            lastDate = wall.date;
            day = dayKey(wall.date);
            daySums = nullptr;
        }
        const int hour = wall.time.hour();
        const QString kind = e.kindText();
        if (kind == QStringLiteral("event")) {
            tagEvent(log, cache, e, day, hour);
        } else if (kind == QStringLiteral("session")) {
            const QString subtype = e.subtypeText();
            if (subtype.isEmpty()) continue;
            cache.sessions[subtype].push_back(day);
            // The latest event of the key names it, in its own subtype's words.
            if (const auto entry = cache.sessionLabels.constFind(subtype); entry != cache.sessionLabels.cend()) {
                // Written again even though the entry exists, because another spelling of the same
                // map key may have changed the label in between.
                entry->first->second = entry->second;
            } else {
                const QString label = LabLog::readable(subtype);
                const auto made = log.tagLabels.insert_or_assign(QStringLiteral("session:") + subtype, label);
                cache.sessionLabels.insert(subtype, {made.first, label});
            }
        } else if (kind == QStringLiteral("workout")) {
            // Both this list and the "any" key below take workouts without a subtype; only the
            // list by subtype needs one.
            if (hour >= LabChange::lateWorkoutHour) g.lateWorkouts.push_back(day);
            const QString subtype = e.subtypeText();
            if (!subtype.isEmpty()) cache.workouts[subtype].push_back(day);
            cache.workouts[anyKey].push_back(day);
        } else if (kind == QStringLiteral("checkin") && e.ratings) {
            // The entry is made at the first check-in of a run of one date, so days without
            // ratings get none. If the date comes back later in the log, the look-up finds the
            // same sums again.
            if (!daySums) daySums = &ratings[day];
            auto& sums = *daySums;
            for (const auto& [name, value] : *e.ratings) {
                // An unanswered rating adds to neither total nor count, so it does not pull the
                // mean down. Ratings of 3 and 4 in two check-ins give 7 over 2, a mean of 3.5. A
                // name enters the sums only with a value, so the count is at least 1 when the mean
                // is taken.
                if (!value) continue;
                auto& [total, count] = sums[name];
                total += *value;
                ++count;
            }
        }
    }
    for (const auto& [date, sums] : ratings) {
        LabExtras means;
        for (const auto& [name, sum] : sums)
            means.emplace(name, sum.first / double(sum.second));
        // Dates come in order into a map nothing else has written yet.
        if (!means.empty()) log.daily.insert_or_assign(log.daily.end(), date, std::move(means));
    }
}

// The keys under which training and recovery values stand in a day's extras.
struct ExtraNames {
    QString minutes = QStringLiteral("workoutMinutes");
    QString count = QStringLiteral("workoutCount");
    QString hard = QStringLiteral("hardMinutes");
    QString zones[5] = {QStringLiteral("zone1"), QStringLiteral("zone2"), QStringLiteral("zone3"),
                        QStringLiteral("zone4"), QStringLiteral("zone5")};
    QString distance = QStringLiteral("distance");
    QString load = QStringLiteral("trainingLoad");
    QString recovery = QStringLiteral("recovery");
};

// Built on first use and then shared, so the walks do not make the same texts again for each
// session.
const ExtraNames& names() {
    static const ExtraNames n;
    return n;
}

// Sums repeated values of a day. A missing value creates no key, which keeps "not measured" apart
// from zero.
void add(LabExtras& extras, const QString& name, std::optional<double> v) {
    if (v) extras[name] += *v;
}

void trainingSessions(LabLog& log, const std::vector<TrainingSession>& sessions) {
    const ExtraNames& n = names();
    // Sessions come grouped by date: one look-up per run of a date.
    const QString* lastDate = nullptr;
    // Points at the current day's entry in log.daily; map nodes stay put, so it remains valid
    // while other days are added. The grouping only saves look-ups: sessions out of order would
    // still reach the right day.
    LabExtras* dayExtras = nullptr;
    for (const TrainingSession& s : sessions) {
        if (s.date.isEmpty()) continue;
        if (!lastDate || *lastDate != s.date) {
            dayExtras = &log.daily[s.date];
            lastDate = &s.date;
        }
        LabExtras& extras = *dayExtras;
        add(extras, n.minutes, double(s.minutes));
        add(extras, n.count, 1.0);
        // A stated high-intensity figure comes first; otherwise zones 4 and 5 are added up. Zone
        // minutes of 5, 10, 20, 8 and 2 give 10 hard minutes. With fewer than five zones and no
        // stated figure, the day gets no hard minutes from this session.
        std::optional<double> hard = s.highIntensityMinutes;
        if (!hard && s.zoneMinutes.size() >= 5) hard = double(s.zoneMinutes[3] + s.zoneMinutes[4]);
        add(extras, n.hard, hard);
        for (size_t i = 0; i < 5 && i < s.zoneMinutes.size(); ++i)
            add(extras, n.zones[i], double(s.zoneMinutes[i]));
        add(extras, n.distance, s.distanceKm);
        add(extras, n.load, s.load);
    }
}

bool holds(const LabDaySet& days, const QString& day) {
    return days.contains(day);
}

} // namespace

LabDaySet::LabDaySet(std::initializer_list<QString> days) : LabDaySet(of(std::vector<QString>(days))) {}

// Every set made from a list passes through here, which sets up the rule the other methods rely
// on: days are sorted and no two are equal.
LabDaySet LabDaySet::of(std::vector<QString> days) {
    // Logs come mostly in time order, so the list is often sorted already.
    if (!std::is_sorted(days.begin(), days.end(), textLess)) std::sort(days.begin(), days.end(), textLess);
    // Drops only neighbouring repeats, so it has to follow the sort.
    days.erase(std::unique(days.begin(), days.end(), textEqual), days.end());
    LabDaySet set;
    set.m_days = std::move(days);
    return set;
}

bool LabDaySet::contains(const QString& day) const {
    // Gives the first day that is not before the one sought, which may be a later day or the end;
    // hence both checks on the next line.
    const auto it = std::lower_bound(m_days.begin(), m_days.end(), day, textLess);
    return it != m_days.end() && textEqual(*it, day);
}

void LabDaySet::insert(const QString& day) {
    const auto it = std::lower_bound(m_days.begin(), m_days.end(), day, textLess);
    // Inserting at the found place keeps the list sorted. A day already present keeps its stored
    // spelling.
    if (it == m_days.end() || !textEqual(*it, day)) m_days.insert(it, day);
}

// Items, intakes and events are views into data, which must outlive the input; sessions and
// recoveries are held by the input itself.
LabLogInput LabLogInput::of(const PhoneData& data) {
    const auto& rows = data.dayRows();
    LabLogInput in;
    in.items = data.supplements.items;
    in.intakes = data.supplements.intakes;
    in.events = data.events.entries;
    // Only the library's own records make the Lab's sessions, never the corpus.
    in.sessions = TrainingSessions::make(AdvisorCorpus::empty(), data, rows, LocalZone());
    in.recoveries = HomeDays::recoveriesOf(data.recoveries);
    return in;
}

const std::map<QString, QString>& LabLog::excludedTags() {
    static const std::map<QString, QString> tags{{QStringLiteral("travel"), QStringLiteral("Travel")},
                                                 {QStringLiteral("illness"), QStringLiteral("Illness")},
                                                 {QStringLiteral("alcohol"), QStringLiteral("Alcohol")}};
    return tags;
}

LabLog LabLog::make(const PhoneLibrary& library) {
    // A local variable on purpose of lifetime: the views in the input point into it until the log
    // is finished.
    const PhoneData data = PhoneData::read(library);
    return make(LabLogInput::of(data));
}

LabLog LabLog::make(const LabLogInput& input) {
    LabLog log;
    Gathered g;
    supplementItems(log, input.items);
    supplementIntakes(g, input.intakes);
    // Has to run before the training sessions, because it assigns a day's extras as a whole and
    // would wipe out sums already there. The later steps add to the entries it leaves.
    events(log, g, input.events);
    log.stack = sets(std::move(g.stack));
    log.tags = sets(std::move(g.tags));
    log.sessions = sets(std::move(g.sessions));
    log.workouts = sets(std::move(g.workouts));
    log.lateWorkoutDays = LabDaySet::of(std::move(g.lateWorkouts));
    trainingSessions(log, input.sessions);
    // Both maps are in the same order: one walk finds every day's place.
    auto at = log.daily.begin();
    const TextLess less;
    // The place in daily only moves forward, as the scores come in rising day order. With daily
    // holding days 1 and 3 and scores for 2 and 3, day 2 is inserted before 3 and the walk then
    // steps on to 3. A day with only a score gets an entry of its own.
    for (const auto& [day, score] : input.recoveries) {
        while (at != log.daily.end() && less(at->first, day))
            ++at;
        if (at == log.daily.end() || less(day, at->first)) at = log.daily.emplace_hint(at, day, LabExtras());
        at->second.insert_or_assign(names().recovery, score);
    }
    return log;
}

QString LabLog::readable(const QString& key) {
    QString s = key;
    s.replace(QChar(u'_'), QChar(u' '));
    return firstUpper(s);
}

LabDaySet LabLog::days(const LabChange& change) const {
    const std::map<QString, LabDaySet, TextLess>* index = nullptr;
    switch (change.kind) {
    case LabChange::Kind::stack:
        index = &stack;
        break;
    case LabChange::Kind::tag:
        index = &tags;
        break;
    case LabChange::Kind::session:
        index = &sessions;
        break;
    case LabChange::Kind::workout:
        // Late workouts are kept in a set of their own and have no key in the workouts map.
        if (change.key == LabChange::lateWorkoutKey) return lateWorkoutDays;
        index = &workouts;
        break;
    case LabChange::Kind::measure:
        // A measure has no logged days; evidence judges it by its threshold. Returning here also
        // keeps index from being null below.
        return {};
    }
    const auto it = index->find(change.key);
    return it == index->end() ? LabDaySet() : it->second;
}

// A change with a threshold sorts the known days three ways: with, unknown, or in neither set when
// the value misses the limit. For "at least 30", a day of 30 is with, a day of 29 is in neither,
// and a day without a value is unknown. Other changes come straight from the log and report no
// unknown days.
LabLog::Evidence LabLog::evidence(const LabChange& change, const LabDayRows& known) const {
    const auto threshold = change.threshold();
    if (!threshold) return {days(change), {}};
    std::vector<QString> with, unknown;
    for (const auto& [day, row] : known) {
        const auto extras = daily.find(day);
        const auto v = value(threshold->metric, row, extras == daily.end() ? nullptr : &extras->second);
        if (!v)
            unknown.push_back(day);
        else if (threshold->atLeast ? *v >= threshold->value : *v <= threshold->value)
            with.push_back(day);
    }
    return {LabDaySet::of(std::move(with)), LabDaySet::of(std::move(unknown))};
}

std::map<QString, QString, TextLess> LabLog::excluded(const LabChange& change) const {
    std::map<QString, QString, TextLess> out;
    for (const auto& [tag, reason] : excludedTags()) {
        if (change.kind == LabChange::Kind::tag && change.key == tag) continue;
        const auto it = tags.find(tag);
        if (it == tags.end()) continue;
        // Later tags overwrite earlier ones. The keys run alcohol, illness, travel, so a day with
        // both alcohol and travel gives "Travel" as its reason.
        for (const QString& day : it->second)
            out.insert_or_assign(day, reason);
    }
    return out;
}

// Counts keys, not events: two coffees on a day add 1. The tested change is left out of its own
// kind, and the keys that repeat another entry, late caffeine and "any", are skipped. Testing a
// run on a day with that run and a late coffee gives 1, for the caffeine tag.
qint64 LabLog::others(const QString& day, const LabChange& change) const {
    auto count = [&](const std::map<QString, LabDaySet, TextLess>& index, LabChange::Kind kind,
                     const QString& skip) {
        qint64 n = 0;
        for (const auto& [key, days] : index) {
            if (key == skip) continue;
            if (change.kind == kind && textEqual(key, change.key)) continue;
            if (holds(days, day)) ++n;
        }
        return n;
    };
    return count(stack, LabChange::Kind::stack, {}) +
           count(tags, LabChange::Kind::tag, LabChange::lateCaffeineKey) +
           count(sessions, LabChange::Kind::session, {}) + count(workouts, LabChange::Kind::workout, anyKey);
}

QStringList LabLog::labels(const QString& day) const {
    QStringList out;
    for (const auto& [key, days] : stack) {
        if (!holds(days, day)) continue;
        const auto name = stackNames.find(key);
        // An id without an item, or with an empty name, still gets an entry, so the list does not
        // hide that something was taken.
        out.append(name != stackNames.end() && !name->second.isEmpty() ? name->second
                                                                       : QStringLiteral("Stack item"));
    }
    for (const auto& [key, days] : tags) {
        if (key == LabChange::lateCaffeineKey || !holds(days, day)) continue;
        const auto label = tagLabels.find(key);
        out.append(label != tagLabels.end() ? label->second : readable(key));
    }
    for (const auto& [key, days] : sessions)
        if (holds(days, day)) out.append(readable(key));
    for (const auto& [key, days] : workouts)
        if (key != anyKey && holds(days, day)) out.append(readable(key) + QStringLiteral(" workout"));
    // The four groups were appended one after another, so the whole list is sorted at the end.
    // Equal labels are kept, for instance two supplements of the same name.
    std::stable_sort(out.begin(), out.end(), scalarLess);
    return out;
}

} // namespace vitrel
