#pragma once

// Records of every kind the pages read, planted under one day key in a
// corpus and a phone library, to check which keys reach the pages.

#include "health/HealthRows.h"
#include "health/MealTemplates.h"
#include "home/Brief.h"
#include "home/Findings.h"
#include "phone/Corpus.h"
#include "phone/PhoneLibrary.h"

#include "core/health/HealthTestSupport.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <optional>
#include <ostream>
#include <vector>

namespace vitrel {

// The findings and a brief as the person reads them, for the failures of
// the checks over planted records.
inline void PrintTo(const Finding& f, std::ostream* os) {
    *os << f.id.toStdString() << ": " << f.line.toStdString() << " | " << f.text.toStdString();
}

inline void PrintTo(const Brief& b, std::ostream* os) {
    for (const Brief::Line& l : b.lines)
        *os << "[" << l.id.toStdString() << ": " << l.text.toStdString() << "] ";
}

namespace test {

namespace plantedText {

inline QJsonValue parsed(const QString& text) {
    return test::jv(text.toUtf8().constData());
}

inline QString written(const QJsonValue& v) {
    return QString::fromUtf8(v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                                         : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}

inline void append(PhoneLibrary& library, const QString& key, const QJsonObject& record) {
    QJsonArray list = parsed(library[key]).toArray();
    list.append(record);
    library[key] = written(list);
}

inline void appendRecord(PhoneLibrary& library, const QString& key, const QJsonObject& record) {
    QJsonObject top = parsed(library[key]).toObject();
    QJsonArray records = top.value(qs("records")).toArray();
    records.append(record);
    top.insert(qs("records"), records);
    library[key] = written(top);
}

} // namespace plantedText

// Every kind of record the pages read, keyed on `key`: a corpus day, a day
// row (body, VO2max, sleep, nutrition, hourly heart rate), a phone night and
// its morning, the phone's check of its body signals, a workout, a saved and a logged meal, an evening and a
// hunger entry. Each would be the newest of its kind.
inline void plant(AdvisorCorpus& corpus, PhoneLibrary& library, const QString& key) {
    using namespace plantedText;
    const QJsonObject day{
        {qs("date"), key},
        {qs("sleepHours"), 11.5},
        {qs("vo2"), 71},
        {qs("weight"), 131},
        {qs("bmi"), 40},
        {qs("bodyFat"), 44},
        {qs("workouts"), QJsonArray{QJsonObject{{qs("type"), qs("rowing")}, {qs("minutes"), 99}}}}};
    corpus.days.push_back(AdvisorDay::fromJson(day).value());

    QJsonArray hourly;
    for (int h = 0; h < 24; ++h)
        hourly.append(120);
    append(library, HealthRows::summariesKey,
           QJsonObject{{qs("date"), key},
                       {qs("weight"), 130},
                       {qs("bodyFatPercentage"), 45},
                       {qs("vo2Max"), 70},
                       {qs("heartRateHourly"), hourly},
                       {qs("sleep"), QJsonObject{{qs("totalHours"), 11}}},
                       {qs("nutrition"), QJsonObject{{qs("kcal"), 5000}, {qs("proteinG"), 300}}}});

    QJsonObject nights = parsed(library[qs("@nights/derived_v1")]).toObject();
    QJsonObject byKey = nights.value(qs("nights")).toObject();
    byKey.insert(
        key, QJsonObject{{qs("totals"), QJsonObject{{qs("DEEP"), 120}, {qs("CORE"), 400}, {qs("REM"), 150}}},
                         {qs("score"), 99},
                         {qs("asleepMinutes"), 690}});
    nights.insert(qs("nights"), byKey);
    library[qs("@nights/derived_v1")] = written(nights);
    QJsonObject mornings = parsed(library[qs("@recovery/scores_v1")]).toObject();
    mornings.insert(key, QJsonObject{{qs("score"), 21}, {qs("label"), qs("Poor")}});
    library[qs("@recovery/scores_v1")] = written(mornings);
    QJsonObject checks = parsed(library[qs("@sentinel/results_v1")]).toObject();
    checks.insert(key, QJsonObject{{qs("state"), qs("watch")}, {qs("persistence"), 3}});
    library[qs("@sentinel/results_v1")] = written(checks);

    append(library, qs("@events/log_v1"),
           QJsonObject{{qs("kind"), qs("workout")},
                       {qs("id"), qs("w-planted")},
                       {qs("timestamp"), key},
                       {qs("subtype"), qs("rowing")},
                       {qs("durationMinutes"), 99}});
    append(library, MealTemplates::favoritesKey,
           QJsonObject{{qs("id"), qs("planted")}, {qs("summary"), qs("Planted")}, {qs("lastLoggedAt"), key}});
    append(library, MealTemplates::mealIndexKey,
           QJsonObject{{qs("key"), qs("planted")},
                       {qs("summary"), qs("Planted")},
                       {qs("count"), 50},
                       {qs("lastLoggedAt"), key}});
    appendRecord(library, MealTemplates::reactionsKey,
                 QJsonObject{{qs("date"), key}, {qs("exposure"), QJsonObject{{qs("eveningKcal"), 999}}}});
    appendRecord(library, MealTemplates::hungerKey,
                 QJsonObject{{qs("date"), key}, {qs("level"), qs("ravenous")}});
}

// The planted meal of a shelf, taken off it.
inline std::optional<FoodTemplate> takePlanted(std::vector<FoodTemplate>& meals) {
    const auto it =
        std::find_if(meals.begin(), meals.end(), [](const FoodTemplate& m) { return m.id == u"planted"; });
    if (it == meals.end()) return std::nullopt;
    FoodTemplate meal = *it;
    meals.erase(it);
    return meal;
}

} // namespace test

} // namespace vitrel
