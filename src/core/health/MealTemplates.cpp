#include "health/MealTemplates.h"

#include "common/Json.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "health/HealthBoard.h"
#include "health/J.h"
#include "health/NutritionDay.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace vitrel::MealTemplates {

namespace {

qint64 rounded(const QJsonValue& value) {
    const auto v = J::num(value);
    if (!v) return 0;
    return roundedInt(*v).value_or(0);
}

QJsonArray records(const QJsonValue& top) {
    if (!top.isObject()) return {};
    return objectArray(top.toObject().value(QLatin1String("records")));
}

QJsonObject objectOf(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isObject() ? v.toObject() : QJsonObject();
}

std::optional<EveningRow> evening(const QJsonObject& record) {
    const QJsonValue date = record.value(QLatin1String("date"));
    if (!date.isString() || date.toString().isEmpty()) return std::nullopt;
    const QJsonObject exposure = objectOf(record, "exposure");
    const QJsonObject flags = objectOf(exposure, "flags");
    const QJsonObject deltas = objectOf(objectOf(record, "response"), "deltas");
    EveningRow row;
    row.date = date.toString();
    row.kcal = J::num(exposure.value(QLatin1String("eveningKcal"))).value_or(0);
    if (const auto minutes = J::num(exposure.value(QLatin1String("lastMealToBedMin"))))
        row.hoursBeforeBed = *minutes / 60;
    row.lateCaffeine = NutritionJSON::flag(flags.value(QLatin1String("lateCaffeine")));
    row.alcohol = NutritionJSON::flag(flags.value(QLatin1String("alcohol")));
    row.deepMin = J::num(deltas.value(QLatin1String("deepSleepMin")));
    row.hrvPct = J::num(deltas.value(QLatin1String("hrvPct")));
    row.rhrBpm = J::num(deltas.value(QLatin1String("rhrBpm")));
    row.efficiencyPct = J::num(deltas.value(QLatin1String("efficiencyPct")));
    const bool saysSomething = row.kcal > 0 || row.hoursBeforeBed || row.lateCaffeine || row.alcohol ||
                               row.deepMin || row.hrvPct || row.rhrBpm || row.efficiencyPct;
    if (!saysSomething) return std::nullopt;
    return row;
}

// The local day of a logged event's timestamp; a text that is no instant is
// its first ten characters.
QString eventDay(const QString& timestamp, const LocalZone& zone) {
    if (const auto t = J::instant(timestamp)) return J::dayKey(*t, zone);
    return graphemePrefix(timestamp, 10);
}

// Whether the event's timestamp falls on the local day `on`. An instant more
// than two days from that day's noon cannot, whatever the zone does; ruling
// those out first spares a local-time conversion for most of a long log.
// The day's noon is given in UTC milliseconds: a local QDateTime converts
// again on every comparison.
bool isOn(const QString& timestamp, const QString& on, std::optional<qint64> noonMs, const LocalZone& zone) {
    if (noonMs) {
        if (const auto t = J::instant(timestamp)) {
            constexpr qint64 kTwoDaysMs = 2 * 24 * 3600 * qint64(1000);
            if (std::llabs(t->toMSecsSinceEpoch() - *noonMs) > kTwoDaysMs) return false;
        }
    }
    return textEqual(eventDay(timestamp, zone), on);
}

} // namespace

QJsonArray objectArray(const QJsonValue& value) {
    return json::objectArray(value).value_or(QJsonArray());
}

std::vector<FoodTemplate> templates(const QJsonArray& objects, bool counted) {
    return templates(objects, counted, LocalZone());
}

std::vector<FoodTemplate> templates(const QJsonArray& objects, bool counted, const LocalZone& zone) {
    std::vector<FoodTemplate> out;
    qsizetype i = -1;
    for (const QJsonValue& v : objects) {
        ++i;
        const QJsonObject o = v.toObject();
        const auto name = NutritionJSON::text(o.value(QLatin1String("summary")));
        if (!name) continue;
        FoodTemplate t;
        t.name = *name;
        if (const auto logged = NutritionJSON::text(o.value(QLatin1String("lastLoggedAt")))) {
            if (const auto at = J::instant(*logged))
                t.lastDate = J::dayKey(*at, zone);
            else
                t.lastDate = graphemePrefix(*logged, 10);
        }
        const auto id = NutritionJSON::text(o.value(counted ? QLatin1String("key") : QLatin1String("id")));
        t.id = id ? *id : (counted ? QStringLiteral("meal-") : QStringLiteral("fav-")) + QString::number(i);
        t.kcal = rounded(o.value(QLatin1String("calories")));
        t.protein = rounded(o.value(QLatin1String("protein")));
        t.carbs = rounded(o.value(QLatin1String("carbs")));
        t.fat = rounded(o.value(QLatin1String("fat")));
        if (counted) t.count = rounded(o.value(QLatin1String("count")));
        t.extras = extraLine(o);
        out.push_back(std::move(t));
    }
    return out;
}

std::optional<QString> extraLine(const QJsonObject& meal) {
    QStringList parts;
    auto above = [&meal](const char* key) -> std::optional<double> {
        const auto v = J::num(meal.value(QLatin1String(key)));
        if (v && *v > 0) return v;
        return std::nullopt;
    };
    if (const auto v = above("satFat")) parts << QStringLiteral("Sat ") + mealGrams(*v);
    if (const auto v = above("fiber")) parts << QStringLiteral("Fiber ") + mealGrams(*v);
    if (const auto v = above("sugar")) parts << QStringLiteral("Sugar ") + mealGrams(*v);
    if (const auto v = above("sodium"))
        parts << QStringLiteral("Sodium ") + wholeNumberText(*v) + QStringLiteral(" mg");
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QStringLiteral(" \u00B7 "));
}

std::vector<EveningRow> eveningRows(const std::optional<QString>& text) {
    if (!text) return {};
    const auto parsed = json::parse(text->toUtf8());
    if (!parsed) return {};
    return eveningRowsOf(*parsed);
}

std::vector<EveningRow> eveningRowsOf(const QJsonValue& parsed) {
    // Records newest first by their dates alone, then read one by one until
    // fourteen say something: the same rows as reading all and sorting, without
    // reading years of evenings that are never shown.
    struct Dated {
        QString date;
        QJsonObject record;
    };
    std::vector<Dated> dated;
    for (const QJsonValue& v : records(parsed)) {
        QJsonObject record = v.toObject();
        const QJsonValue date = record.value(QLatin1String("date"));
        if (!date.isString()) continue;
        QString text = date.toString();
        if (text.isEmpty()) continue;
        dated.push_back({std::move(text), std::move(record)});
    }
    std::stable_sort(dated.begin(), dated.end(),
                     [](const Dated& a, const Dated& b) { return textLess(b.date, a.date); });
    std::vector<EveningRow> rows;
    for (const Dated& d : dated) {
        if (rows.size() == 14) break;
        if (auto row = evening(d.record)) rows.push_back(std::move(*row));
    }
    return rows;
}

std::optional<QString> hungerWord(const QString& on, const PhoneLibrary& library) {
    return hungerWord(on, PhoneJson(library));
}

std::optional<QString> hungerWord(const QString& on, const PhoneJson& library) {
    for (const QJsonValue& v : records(library.value(hungerKey))) {
        const QJsonObject record = v.toObject();
        const QJsonValue date = record.value(QLatin1String("date"));
        if (!date.isString() || !textEqual(date.toString(), on)) continue;
        const auto level = NutritionJSON::text(record.value(QLatin1String("level")));
        if (!level) return std::nullopt;
        const QString lower = level->toLower();
        if (lower == u"ravenous") return QStringLiteral("Ravenous");
        if (lower == u"hungry") return QStringLiteral("Hungry");
        if (lower == u"fine") return QStringLiteral("Fine");
        if (lower == u"full") return QStringLiteral("Full");
        return firstUpper(*level);
    }
    return std::nullopt;
}

Clocks clocks(const QString& on, const PhoneLibrary& library) {
    return clocks(on, PhoneJson(library));
}

Clocks clocks(const QString& on, const PhoneJson& library) {
    return clocks(on, library, LocalZone());
}

Clocks clocks(const QString& on, const PhoneJson& library, const LocalZone& zone) {
    if (const PhoneData* data = library.data()) return clocks(on, data->events, zone);
    return clocks(on, PhoneEventLog::read(library.text(eventsKey).value_or(QString())), zone);
}

Clocks clocks(const QString& on, const PhoneEventLog& log, const LocalZone& zone) {
    Clocks out;
    std::optional<qint64> noonMs;
    if (const auto noon = J::date(on)) noonMs = noon->toMSecsSinceEpoch();
    for (const PhoneEvent& event : log.entries) {
        if (event.kind != u"event") continue;
        const QString subtype = event.subtypeText();
        const bool alcohol = subtype == u"alcohol";
        if (!alcohol && subtype != u"caffeine") continue;
        const QString ts = event.timestamp.value_or(QString());
        if (!isOn(ts, on, noonMs, zone)) continue;
        if (alcohol) {
            out.alcohol = true;
            continue;
        }
        const QString clock = HealthBoard::clock(ts, zone);
        if (clock.isEmpty()) continue;
        if (!out.caffeine || textLess(*out.caffeine, clock)) out.caffeine = clock;
    }
    return out;
}

} // namespace vitrel::MealTemplates
