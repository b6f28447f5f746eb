#include "report/compute/ReportSources.h"

#include "common/Days.h"
#include "common/LocalZone.h"
#include "common/Numbers.h"
#include "health/HealthRows.h"

#include <cmath>

namespace vitrel {

namespace {

const QString kMealPrefix = QStringLiteral("@nutrition/meal/meal_");

std::optional<double> positive(const std::optional<double>& n) {
    if (n && *n > 0) return n;
    return std::nullopt;
}

double wallHour(const LocalZone::Wall& wall) {
    return wall.time.hour() + wall.time.minute() / 60.0 + wall.time.second() / 3600.0;
}

struct Tally {
    qint64 count = 0;
    double minutes = 0;
};

// The row's strength workouts: (count, minutes); none unless "workouts" is an
// array holding only objects.
std::optional<Tally> rowStrength(const DayRow& row) {
    if (!row.workouts) return std::nullopt;
    Tally t;
    for (const DayWorkout& w : *row.workouts) {
        if (!w.type.value_or(QString()).toLower().contains(QStringLiteral("strength"))) continue;
        t.count += 1;
        t.minutes += w.durationMinutes.value_or(0);
    }
    if (t.count == 0) return std::nullopt;
    return t;
}

} // namespace

void ReportSources::fillBody(const PhoneData& phone) {
    // 1. Day rows.
    for (const DayRow& row : phone.dayRows()) {
        const QString& date = row.date;
        if (date.isEmpty()) continue;
        rowDates.insert(date);
        if (const auto v = positive(row.vo2Max)) vo2[date] = *v;
        if (const auto v = positive(row.walkingSpeed)) walkingSpeed[date] = *v * 3.6;
        if (const auto v = positive(row.restingHeartRate)) resting[date] = *v;
        if (const auto v = positive(row.weight.loose)) weight[date] = *v;
        if (const auto kcal = positive(row.nutrition.kcal))
            food[date] = FoodDay{*kcal, row.nutrition.proteinG, row.nutrition.fiberG};
        if (const auto t = rowStrength(row)) {
            qint64& count = strength[date];
            count = std::max(count, t->count);
            double& minutes = strengthMinutes[date];
            minutes = std::max(minutes, t->minutes);
        }
    }

    const LocalZone zone;

    // 2. Logged strength sessions: the source that saw more sessions supplies
    // both numbers; on a tie the day rows win.
    std::map<QString, Tally> logged;
    for (const PhoneEvent& e : phone.events.entries) {
        if (e.kind != QStringLiteral("workout") || e.subtype != QStringLiteral("strength") || !e.at) continue;
        Tally& t = logged[Days::dayKey(*e.at, zone)];
        t.count += 1;
        t.minutes += e.durationMinutes.value_or(0);
    }
    for (const auto& [day, t] : logged) {
        const auto stored = strength.find(day);
        if (stored != strength.end() && t.count <= stored->second) continue;
        strength[day] = t.count;
        strengthMinutes[day] = t.minutes;
    }

    // 3. Meal times, from the key names: the logging instant in milliseconds.
    for (auto it = phone.library.lower_bound(kMealPrefix);
         it != phone.library.end() && it->first.startsWith(kMealPrefix); ++it) {
        const QStringList pieces = it->first.mid(kMealPrefix.size()).split(u'_', Qt::SkipEmptyParts);
        if (pieces.isEmpty()) continue;
        const auto ms = parseDouble(pieces.first());
        // Past 10^12 only: a count of seconds is not a meal time; an instant the
        // calendar cannot hold is none either.
        if (!ms || !(*ms > 1e12) || *ms > 8.64e15) continue;
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(*ms)), QTimeZone::utc());
        const LocalZone::Wall wall = zone.wall(at);
        const double hour = wallHour(wall);
        const QString day = Days::dayKey(at, zone);
        if (hour >= 4.0)
            mealMinutes[day].push_back(hour * 60);
        else
            mealMinutes[Days::shift(day, -1, zone)].push_back(hour * 60 + 1440);
    }

    // 4. The energy goal.
    if (const auto& baseline = phone.settings.nutritionBaseline)
        if (const auto goal = positive(baseline->dailyKcal)) kcalGoal = goal;
}

} // namespace vitrel
