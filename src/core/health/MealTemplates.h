#pragma once

#include "common/Days.h"
#include "common/LocalZone.h"
#include "phone/PhoneData.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace vitrel {

// A saved meal ("@nutrition/favorites") or a meal logged before ("@nutrition/mealIndex").
struct FoodTemplate {
    QString id; // the phone's, or "fav-3" / "meal-3" from its position when it has none
    QString name;
    qint64 kcal = 0;
    qint64 protein = 0;
    qint64 carbs = 0;
    qint64 fat = 0;
    std::optional<qint64> count;     // times logged; meal index only
    std::optional<QString> lastDate; // day of the last log, normally a day key
    std::optional<QString> extras;   // "Sat 4.5 g · Fiber 6 g · Sodium 820 mg"

    bool operator==(const FoodTemplate&) const = default;
};

// One evening as the phone recorded it, with the changes of the night after.
struct EveningRow {
    QString date;
    double kcal = 0; // eaten in the evening
    std::optional<double> hoursBeforeBed;
    bool lateCaffeine = false;
    bool alcohol = false;
    std::optional<double> deepMin;
    std::optional<double> hrvPct;
    std::optional<double> rhrBpm;
    std::optional<double> efficiencyPct;

    const QString& id() const { return date; }
    bool operator==(const EveningRow&) const = default;
};

namespace MealTemplates {

inline const QString favoritesKey = QStringLiteral("@nutrition/favorites");
inline const QString mealIndexKey = QStringLiteral("@nutrition/mealIndex");
inline const QString reactionsKey = QStringLiteral("@nutrition/reactions_v1");
inline const QString hungerKey = QStringLiteral("@nutrition/hunger_v1");
inline const QString eventsKey = QStringLiteral("@events/log_v1");

// The value as an array holding only objects; any other element (or shape) gives an empty list.
QJsonArray objectArray(const QJsonValue& value);

// One template per saved meal with a summary, in input order; `counted` reads
// the meal index (its "count"), otherwise favourites.
std::vector<FoodTemplate> templates(const std::vector<SavedMeal>& meals, bool counted, const LocalZone& zone);
// The same from the objects of the key as parsed JSON.
std::vector<FoodTemplate> templates(const QJsonArray& objects, bool counted);
std::vector<FoodTemplate> templates(const QJsonArray& objects, bool counted, const LocalZone& zone);

// "Sat …", "Fiber …", "Sugar …", "Sodium … mg" for the values above 0, joined by " · ".
std::optional<QString> extraLine(const SavedMeal& meal);
std::optional<QString> extraLine(const QJsonObject& meal);

// At most 14 evenings that say something, newest first (equal dates keep their order).
std::vector<EveningRow> eveningRows(const std::vector<EveningReaction>& reactions);
// The places of the reactions, newest first by their dates alone (equal dates
// keep their order): what `eveningRows` reads them in.
std::vector<size_t> newestFirst(const std::vector<EveningReaction>& reactions);
// At most 14 evenings that say something, of the reactions whose dates are
// shown, read in the order given (`newestFirst`).
std::vector<EveningRow> eveningRows(const std::vector<EveningReaction>& reactions,
                                    const std::vector<size_t>& order, const Days::Shown& shown);
std::vector<EveningRow> eveningRows(const std::optional<QString>& text);
std::vector<EveningRow> eveningRowsOf(const QJsonValue& parsed);

// The hunger level recorded for the day, as a word.
std::optional<QString> hungerWord(const QString& on, const std::vector<HungerEntry>& entries);
std::optional<QString> hungerWord(const QString& on, const PhoneLibrary& library);
std::optional<QString> hungerWord(const QString& on, const PhoneData& data);

struct Clocks {
    std::optional<QString> caffeine; // "HH:mm" of the day's latest caffeine event
    bool alcohol = false;            // an alcohol event was logged on the day
    bool operator==(const Clocks&) const = default;
};

// The day's caffeine and alcohol events of the phone's event log.
Clocks clocks(const QString& on, const PhoneLibrary& library);
Clocks clocks(const QString& on, const PhoneData& data);
Clocks clocks(const QString& on, const PhoneData& data, const LocalZone& zone);
Clocks clocks(const QString& on, const PhoneEventLog& log, const LocalZone& zone);

} // namespace MealTemplates

} // namespace vitrel
