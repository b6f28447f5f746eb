/*
 * Turns phone meal records into values ready to show: saved meals into templates with whole-number
 * nutrients, evening reactions into at most fourteen rows, hunger entries into one word, and the
 * event log into a day's alcohol and caffeine. Overloads that take JSON, raw text or a library
 * read it into typed records and hand on to the overload that holds the rules. JSON values are
 * first written back to text, since the `PhoneMeals` readers take text. Nothing is kept between
 * calls; a caller can pass in its own zone or evening order to reuse them.
 */
#include "health/MealTemplates.h"

#include "common/Days.h"
#include "common/Json.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "health/HealthBoard.h"
#include "health/NutritionDay.h"

#include <QJsonDocument>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace vitrel::MealTemplates {

namespace {

qint64 rounded(const std::optional<double>& value) {
    if (!value) return 0;
    // Absent and unrepresentable numbers both become 0, so a template does not tell an unknown
    // nutrient from none.
    return roundedInt(*value).value_or(0);
}

std::optional<EveningRow> evening(const EveningReaction& record) {
    EveningRow row;
    row.date = record.date;
    row.kcal = record.eveningKcal.value_or(0);
    if (record.lastMealToBedMin) row.hoursBeforeBed = *record.lastMealToBedMin / 60;
    row.lateCaffeine = record.lateCaffeine;
    row.alcohol = record.alcohol;
    row.deepMin = record.deepSleepMin;
    row.hrvPct = record.hrvPct;
    row.rhrBpm = record.rhrBpm;
    row.efficiencyPct = record.efficiencyPct;
    // An absent kcal became 0 above, so only a value over 0 counts as content. Evenings that say
    // nothing are dropped here and so take none of the fourteen places in `eveningRows`.
    const bool saysSomething = row.kcal > 0 || row.hoursBeforeBed || row.lateCaffeine || row.alcohol ||
                               row.deepMin || row.hrvPct || row.rhrBpm || row.efficiencyPct;
    if (!saysSomething) return std::nullopt;
    return row;
}

// The JSON text of a value built or parsed elsewhere, for the records readers.
QString textOf(const QJsonValue& value) {
    // A JSON document holds an array or an object at its top; a number, text or null gives the
    // empty text.
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    return {};
}

// The local day of a logged event's timestamp; a text that is no instant is
// its first ten characters.
QString eventDay(const QString& timestamp, const LocalZone& zone) {
    // The local day can differ from the one written in the text: 23:30 UTC belongs to the next day
    // at UTC+1.
    if (const auto t = Days::instant(timestamp)) return Days::dayKey(*t, zone);
    return graphemePrefix(timestamp, 10);
}

// Whether the event's timestamp falls on the local day `on`. An instant more
// than two days from that day's noon cannot, whatever the zone does; ruling
// those out first spares a local-time conversion for most of a long log.
// The day's noon is given in UTC milliseconds: a local QDateTime converts
// again on every comparison.
bool isOn(const QString& timestamp, const QString& on, std::optional<qint64> noonMs, const LocalZone& zone) {
    // This test only rules events out. Whatever is within two days, is no instant, or comes
    // without a noon is still decided by the day comparison below. A local day reaches about
    // twelve hours to each side of its noon, so the limit leaves ample room for clock changes.
    if (noonMs) {
        if (const auto t = Days::instant(timestamp)) {
            constexpr qint64 kTwoDaysMs = 2 * 24 * 3600 * qint64(1000);
            if (std::llabs(t->toMSecsSinceEpoch() - *noonMs) > kTwoDaysMs) return false;
        }
    }
    return textEqual(eventDay(timestamp, zone), on);
}

} // namespace

QJsonArray objectArray(const QJsonValue& value) {
    // A value that is not accepted becomes an empty array, so a caller can loop over the result
    // without a test.
    return json::objectArray(value).value_or(QJsonArray());
}

std::vector<FoodTemplate> templates(const QJsonArray& objects, bool counted) {
    return templates(objects, counted, LocalZone());
}

std::vector<FoodTemplate> templates(const QJsonArray& objects, bool counted, const LocalZone& zone) {
    // Going back through text puts these objects through the same readers as stored text, so both
    // sources follow one set of reading rules. `counted` picks the reader here and the id prefix
    // and count later on.
    const QString text = textOf(QJsonValue(objects));
    return templates(counted ? PhoneMeals::readMealIndex(text) : PhoneMeals::readFavourites(text), counted,
                     zone);
}

std::vector<FoodTemplate> templates(const std::vector<SavedMeal>& meals, bool counted,
                                    const LocalZone& zone) {
    std::vector<FoodTemplate> out;
    qsizetype i = -1;
    for (const SavedMeal& m : meals) {
        // The index moves on for skipped meals too, so a made-up id gives the place in the input.
        // If the first meal has no summary and the second no id, the second becomes "meal-1", or
        // "fav-1" when not counted. Such an id changes when the list is reordered.
        ++i;
        if (!m.summary) continue;
        FoodTemplate t;
        t.name = *m.summary;
        if (m.lastLoggedAt) {
            // This is the same rule as in `eventDay`; the two should change together.
            if (const auto at = Days::instant(*m.lastLoggedAt))
                t.lastDate = Days::dayKey(*at, zone);
            else
                t.lastDate = graphemePrefix(*m.lastLoggedAt, 10);
        }
        t.id =
            m.id ? *m.id : (counted ? QStringLiteral("meal-") : QStringLiteral("fav-")) + QString::number(i);
        t.kcal = rounded(m.calories);
        t.protein = rounded(m.protein);
        t.carbs = rounded(m.carbs);
        t.fat = rounded(m.fat);
        // Favourites keep the template's default count.
        if (counted) t.count = rounded(m.count);
        t.extras = extraLine(m);
        out.push_back(std::move(t));
    }
    return out;
}

std::optional<QString> extraLine(const QJsonObject& meal) {
    // The reader takes a list, so the meal is wrapped in an array of one; if the reader yields no
    // meal, there is no line.
    const auto meals = PhoneMeals::readFavourites(textOf(QJsonValue(QJsonArray{meal})));
    if (meals.empty()) return std::nullopt;
    return extraLine(meals.front());
}

std::optional<QString> extraLine(const SavedMeal& meal) {
    QStringList parts;
    // Zero and negative amounts count as not given, so the line names only nutrients that are
    // there. With fiber 0 and sugar 12 it holds the sugar alone.
    auto above = [](const std::optional<double>& v) -> std::optional<double> {
        if (v && *v > 0) return v;
        return std::nullopt;
    };
    if (const auto v = above(meal.satFat)) parts << QStringLiteral("Sat ") + mealGrams(*v);
    if (const auto v = above(meal.fiber)) parts << QStringLiteral("Fiber ") + mealGrams(*v);
    if (const auto v = above(meal.sugar)) parts << QStringLiteral("Sugar ") + mealGrams(*v);
    if (const auto v = above(meal.sodium))
        parts << QStringLiteral("Sodium ") + wholeNumberText(*v) + QStringLiteral(" mg");
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QStringLiteral(" \u00B7 "));
}

std::vector<EveningRow> eveningRows(const std::optional<QString>& text) {
    if (!text) return {};
    return eveningRows(PhoneMeals::readReactions(*text));
}

std::vector<EveningRow> eveningRowsOf(const QJsonValue& parsed) {
    // Reactions are read from one JSON object; an array or a plain value gives no rows.
    if (!parsed.isObject()) return {};
    return eveningRows(PhoneMeals::readReactions(textOf(parsed)));
}

std::vector<EveningRow> eveningRows(const std::vector<EveningReaction>& reactions) {
    return eveningRows(reactions, newestFirst(reactions), Days::Shown());
}

std::vector<size_t> newestFirst(const std::vector<EveningReaction>& reactions) {
    // The result holds positions, not records, so it can be kept beside the reactions and reused.
    // It must be made again when they change.
    std::vector<size_t> order(reactions.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&reactions](size_t a, size_t b) {
        // The operands are swapped to put the latest date first. The stable sort leaves records of
        // one date in their input order.
        return textLess(reactions[b].date, reactions[a].date);
    });
    return order;
}

std::vector<EveningRow> eveningRows(const std::vector<EveningReaction>& reactions,
                                    const std::vector<size_t>& order, const Days::Shown& shown) {
    // Records newest first by their dates alone, then read one by one until
    // fourteen say something: the same rows as reading all and sorting, without
    // reading years of evenings that are never shown.
    std::vector<EveningRow> rows;
    for (size_t i : order) {
        if (rows.size() == 14) break;
        // A position past the end, as from an order made for a longer list, is skipped rather than
        // read. Days that are not shown are passed over before they are read and do not count
        // towards the fourteen.
        if (i >= reactions.size() || !shown(reactions[i].date)) continue;
        if (auto row = evening(reactions[i])) rows.push_back(std::move(*row));
    }
    return rows;
}

std::optional<QString> hungerWord(const QString& on, const PhoneLibrary& library) {
    const auto it = library.find(hungerKey);
    if (it == library.end()) return std::nullopt;
    return hungerWord(on, PhoneMeals::readHunger(it->second));
}

std::optional<QString> hungerWord(const QString& on, const PhoneData& data) {
    return hungerWord(on, data.meals.hunger);
}

std::optional<QString> hungerWord(const QString& on, const std::vector<HungerEntry>& entries) {
    for (const HungerEntry& entry : entries) {
        if (!textEqual(entry.date, on)) continue;
        // The first entry of the day decides: if it has no level the answer is absent, even when a
        // later entry of the same date has one.
        if (!entry.level) return std::nullopt;
        const QString lower = entry.level->toLower();
        if (lower == u"ravenous") return QStringLiteral("Ravenous");
        if (lower == u"hungry") return QStringLiteral("Hungry");
        if (lower == u"fine") return QStringLiteral("Fine");
        if (lower == u"full") return QStringLiteral("Full");
        // An unknown word is passed on as it was written, not in the lower case used for the
        // comparisons.
        return firstUpper(*entry.level);
    }
    return std::nullopt;
}

Clocks clocks(const QString& on, const PhoneLibrary& library) {
    const auto it = library.find(eventsKey);
    return clocks(on, PhoneEventLog::read(it == library.end() ? QString() : it->second), LocalZone());
}

Clocks clocks(const QString& on, const PhoneData& data) {
    return clocks(on, data, LocalZone());
}

Clocks clocks(const QString& on, const PhoneData& data, const LocalZone& zone) {
    return clocks(on, data.events, zone);
}

Clocks clocks(const QString& on, const PhoneEventLog& log, const LocalZone& zone) {
    Clocks out;
    std::optional<qint64> noonMs;
    // Noon is worked out once for the whole log. If `on` is no date it stays absent, and `isOn`
    // then compares day texts alone.
    if (const auto noon = Days::date(on)) noonMs = noon->toMSecsSinceEpoch();
    for (const PhoneEvent& event : log.entries) {
        if (event.kind != u"event") continue;
        const QString subtype = event.subtypeText();
        const bool alcohol = subtype == u"alcohol";
        // Kind and subtype are tested first, so timestamps are parsed only for alcohol and
        // caffeine.
        if (!alcohol && subtype != u"caffeine") continue;
        const QString ts = event.timestamp.value_or(QString());
        if (!isOn(ts, on, noonMs, zone)) continue;
        if (alcohol) {
            // For alcohol the day is enough, so an event without a readable time still counts.
            out.alcohol = true;
            continue;
        }
        const QString clock = HealthBoard::clock(ts, zone);
        if (clock.isEmpty()) continue;
        // The latest caffeine wins, whatever the order of the log. Hours and minutes have two
        // digits, so text order is time order: "09:30" comes before "14:05".
        if (!out.caffeine || textLess(*out.caffeine, clock)) out.caffeine = clock;
    }
    return out;
}

} // namespace vitrel::MealTemplates
