/*
 * Merges several sources into one record per calendar day. The day rows are laid down first, then
 * the corpus days fill gaps and may add days of their own; training sessions, recovery scores and
 * logged events come last and change only days that already exist. That order decides both which
 * source wins and which days appear. Results that depend on the phone data alone are asked for
 * through its derived store, while the merged map belongs to the call that builds it.
 */
#include "home/HomeDay.h"

#include "common/Days.h"
#include "common/Json.h"
#include "common/LocalZone.h"
#include "health/HealthRows.h"
#include "health/TrainingSessions.h"
#include "home/EventLog.h"

#include <QJsonObject>

namespace vitrel {

namespace {

// The summed "durationMinutes" of a non-empty list; absent otherwise.
std::optional<double> workoutMinutes(const std::optional<std::vector<DayWorkout>>& workouts) {
    if (!workouts || workouts->empty()) return std::nullopt;
    // Workouts that all lack a duration give a present 0, not an absent value.
    double sum = 0;
    for (const DayWorkout& w : *workouts)
        if (w.durationMinutes) sum += *w.durationMinutes;
    return sum;
}

HomeDay fromRow(const DayRow& row) {
    HomeDay d;
    d.date = row.date;
    d.sleepHours = row.sleep.totalHours;
    d.deep = row.sleep.deepMinutes;
    d.rem = row.sleep.remMinutes;
    d.core = row.sleep.coreMinutes;
    d.hrv = row.hrvAvg;
    d.resting = row.restingHeartRate;
    d.steps = row.steps;
    d.activeEnergy = row.activeEnergy;
    d.standHours = row.standHoursCount;
    if (const auto& metres = row.distanceWalkingRunning) d.distanceKm = *metres / 1000;
    d.exercise = row.appleExerciseTime;
    // Workout durations stand in only when the row has no exercise time; a recorded 0 is kept.
    if (!d.exercise) d.exercise = workoutMinutes(row.workouts);
    if (const auto& kcal = row.nutrition.kcal; kcal && *kcal > 0) d.kcal = kcal;
    d.protein = row.nutrition.proteinG;
    d.caffeine = row.nutrition.caffeineMg;
    d.weight = row.weight.loose;
    d.bmi = row.bmi.loose;
    d.bodyFat = row.bodyFatPercentage.loose;
    d.waist = row.waistCircumference.loose;
    d.height = row.height.loose;
    d.daylight = row.timeInDaylight;
    d.mindful = row.mindfulMinutes;
    return d;
}

// Never overwrites, so a present 0 from an earlier source also holds its place.
template <typename T> void fill(std::optional<double>& field, const std::optional<T>& value) {
    if (!field && value) field = double(*value);
}

void addCorpusDay(HomeDayMap& days, const AdvisorDay& c) {
    // A date seen for the first time creates a day. When the corpus lists a date twice, the first
    // entry's values stay and the second fills what is still absent.
    auto [it, fresh] = days.try_emplace(c.date);
    HomeDay& d = it->second;
    if (fresh) d.date = c.date;
    fill(d.sleepHours, c.sleepHours);
    fill(d.deep, c.deepMinutes);
    fill(d.rem, c.remMinutes);
    fill(d.core, c.coreMinutes);
    fill(d.hrv, c.hrv);
    fill(d.resting, c.restingHeartRate);
    fill(d.steps, c.steps);
    fill(d.activeEnergy, c.activeEnergy);
    fill(d.weight, c.weight);
    fill(d.bmi, c.bmi);
    fill(d.bodyFat, c.bodyFat);
    // An exercise value already set, whether from the row's exercise time or from its workouts,
    // keeps the corpus workouts out, so the same training is not added twice.
    if (!d.exercise && c.workouts && !c.workouts->empty()) {
        double sum = 0;
        for (const AdvisorWorkout& w : *c.workouts)
            sum += double(w.minutes);
        d.exercise = sum;
    }
}

bool isCalming(const QString& subtype) {
    static const QString calming[] = {QStringLiteral("meditation"), QStringLiteral("breathwork"),
                                      QStringLiteral("sauna"), QStringLiteral("stretching"),
                                      QStringLiteral("massage")};
    for (const QString& s : calming)
        if (subtype == s) return true;
    return false;
}

// What a logged event adds to the day it falls on. Only check-ins with a
// mood or stress rating and calming sessions add anything.
struct DayEvent {
    QDateTime at;
    std::optional<double> mood;
    std::optional<double> stress;
    bool calming = false;
};

std::optional<DayEvent> dayEventOf(const PhoneEvent& event) {
    // An event without a time cannot be placed on a day.
    if (!event.at) return std::nullopt;
    DayEvent out;
    out.at = *event.at;
    const QString kind = event.kindText();
    if (kind == QLatin1String("checkin")) {
        if (!event.ratings) return std::nullopt;
        const auto rating = [&event](const char* name) -> std::optional<double> {
            const auto it = event.ratings->find(QLatin1String(name));
            // A rating that is listed without a value is treated like one that is not listed.
            return it == event.ratings->end() ? std::nullopt : it->second;
        };
        out.mood = rating("mood");
        out.stress = rating("stress");
        if (!out.mood && !out.stress) return std::nullopt;
    } else if (kind == QLatin1String("session")) {
        if (!isCalming(event.subtypeText())) return std::nullopt;
        out.calming = true;
    } else {
        return std::nullopt;
    }
    return out;
}

void addEvent(HomeDay& d, const DayEvent& event) {
    if (event.mood) d.moods.push_back(*event.mood);
    if (event.stress) d.stress.push_back(*event.stress);
    if (event.calming) d.calmSessions += 1;
}

// The log's events that add to a day, in log order: the snapshot reads them once.
struct DayEvents {
    std::vector<DayEvent> entries;
};

DayEvents dayEventsOf(const PhoneEventLog& log) {
    DayEvents out;
    for (const PhoneEvent& e : log.entries)
        if (auto event = dayEventOf(e)) out.entries.push_back(std::move(*event));
    return out;
}

// The days the rows make on their own.
HomeDayMap rowDays(const std::vector<DayRow>& rows) {
    HomeDayMap days;
    for (const DayRow& row : rows) {
        if (row.date.isEmpty()) continue;
        // When two rows share a date, the later one replaces the earlier as a whole; their fields
        // are not merged.
        days.insert_or_assign(row.date, fromRow(row));
    }
    return days;
}

struct RowDays {
    HomeDayMap days;
};

struct RecoveryScores {
    std::map<QString, double, TextLess> scores;
};

} // namespace

HomeDayMap HomeDays::make(const AdvisorCorpus& corpus, const PhoneLibrary& library,
                          std::span<const TrainingSession> sessions) {
    return make(corpus, PhoneData::read(library), HealthRows::daily(library), sessions);
}

HomeDayMap HomeDays::make(const AdvisorCorpus& corpus, const PhoneData& data, const std::vector<DayRow>& rows,
                          std::span<const TrainingSession> sessions) {
    // A snapshot's own rows give the same days every rebuild: read once.
    HomeDayMap days = &rows == &data.dayRows() ? data.derived<RowDays>([&rows] { return RowDays{rowDays(rows)}; }).days
                                               : rowDays(rows);
    // The corpus must be merged before the sources below, because they look days up without
    // creating them and would otherwise miss days that only the corpus has.
    for (const AdvisorDay& c : corpus.days)
        addCorpusDay(days, c);
    // Sessions come grouped by date: one look-up per run of a date.
    const QString* lastDate = nullptr;
    // The pointer stays valid through the loop because nothing is inserted into or removed from
    // the map here.
    HomeDay* sessionDay = nullptr;
    for (const TrainingSession& s : sessions) {
        // Written as a negated comparison so that a NaN is passed over too.
        if (!s.highIntensityMinutes || !(*s.highIntensityMinutes > 0)) continue;
        // Ungrouped sessions would still add up correctly, at the cost of more look-ups.
        if (!lastDate || *lastDate != s.date) {
            const auto it = days.find(s.date);
            sessionDay = it == days.end() ? nullptr : &it->second;
            lastDate = &s.date;
        }
        // Several sessions on one day add up: 10 and 15 minutes make 25.
        if (sessionDay) sessionDay->vigorous = sessionDay->vigorous.value_or(0) + *s.highIntensityMinutes;
    }
    const auto& scores =
        data.derived<RecoveryScores>([&data] { return RecoveryScores{recoveriesOf(data.recoveries)}; }).scores;
    // Both maps are in the same order: one walk finds every morning's day.
    auto at = days.begin();
    for (const auto& [key, score] : scores) {
        // The position never moves back, which is right only while both maps sort by the same text
        // order. If a score's key has no day, the walk stops at the next later day and leaves it
        // there for the following scores.
        while (at != days.end() && textLess(at->first, key))
            ++at;
        if (at != days.end() && !textLess(key, at->first)) at->second.recovery = score;
    }
    // The system zone read once for the whole log.
    const LocalZone zone;
    const auto& events = data.derived<DayEvents>([&data] { return dayEventsOf(data.events); }).entries;
    // The log runs mostly in time order: a day's events look their day up once.
    QString lastKey;
    HomeDay* lastDay = nullptr;
    bool looked = false;
    for (const DayEvent& e : events) {
        QString key = Days::dayKey(e.at, zone);
        // The flag keeps the first event from being taken as a repeat of a key that has not been
        // set yet. A day that is not in the map is remembered as null, so its other events are
        // dropped without another search.
        if (!looked || key != lastKey) {
            const auto it = days.find(key);
            lastDay = it == days.end() ? nullptr : &it->second;
            lastKey = std::move(key);
            looked = true;
        }
        if (lastDay) addEvent(*lastDay, e);
    }
    return days;
}

// Keys are not checked against real days here; one that matches no day is passed over when make()
// walks the two maps.
std::map<QString, double, TextLess> HomeDays::recoveriesOf(const PhoneRecoveries& mornings) {
    std::map<QString, double, TextLess> out;
    for (const auto& [key, morning] : mornings.mornings)
        if (morning.score) out.insert_or_assign(key, *morning.score);
    return out;
}

} // namespace vitrel
