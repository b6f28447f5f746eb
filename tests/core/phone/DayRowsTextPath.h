/*
 * Builds day rows from a library through Qt's JSON classes, in three steps: qtDayRows parses the
 * two keys, qtMergedDayObjects joins the objects of each date, and qtDayRow types the members of
 * each joined object. Merging must come before typing, because a later member of the wrong type
 * still hides an earlier good one. Texts that are missing or can't be parsed travel on as
 * undefined values, and the merge skips a source that isn't a list of objects. The functions share
 * no state and have no order beyond that.
 */
#pragma once
// The day rows made the way the boards used to make them: both keys parsed by
// QJsonDocument, the objects merged member by member into one QJsonObject per
// date, and each member then read with the rule of the board that reads it.
// The reference the typed rows must match.

#include "common/Json.h"
#include "common/Text.h"
#include "phone/PhoneDayRows.h"

#include <QJsonArray>
#include <QJsonObject>

#include <iterator>
#include <map>

namespace vitrel::test {

// Every element of each date in the order written; the last element's
// members win, the earlier ones fill what it lacks.
inline std::vector<QJsonObject> qtMergedDayObjects(const QJsonValue& history, const QJsonValue& summaries) {
    // The key is a form of the date made by textKey, so spellings that it and TextLess hold equal
    // share an entry. The map's order is also the order of the rows returned.
    std::map<QString, std::vector<QJsonObject>, TextLess> byDate;
    // The history goes first and the summaries second. This order is what lets the summaries win,
    // since the last element of a date has priority below.
    for (const QJsonValue* source : {&history, &summaries}) {
        // One element that isn't an object costs the whole source, not just that element, and the
        // other source still counts.
        const auto array = json::objectArray(*source);
        if (!array) continue;
        for (const QJsonValue& v : *array) {
            QJsonObject element = v.toObject();
            const QJsonValue date = element.value(QLatin1String("date"));
            // An empty string passes and forms a date of its own; a missing, null or numeric date
            // drops just this element.
            if (!date.isString()) continue;
            byDate[textKey(date.toString())].push_back(std::move(element));
        }
    }
    std::vector<QJsonObject> rows;
    for (auto& [date, elements] : byDate) {
        // There is at least one element here, because an entry is made at the moment its first
        // element is pushed. The row also keeps this last element's spelling of the date.
        QJsonObject row = elements.back();
        // Goes from the second-last element back to the first and adds what is still lacking. From
        // {"steps":10,"weight":80}, {"steps":11}, {"bmi":22} the row gets bmi 22, then steps 11,
        // then weight 80. A member that is present but null counts as present and blocks the older
        // value.
        for (auto e = std::next(elements.rbegin()); e != elements.rend(); ++e)
            for (auto it = e->constBegin(); it != e->constEnd(); ++it)
                if (!row.contains(it.key())) row.insert(it.key(), it.value());
        rows.push_back(std::move(row));
    }
    return rows;
}

// The boards' loose number (a JSON number, true/false as 1/0).
inline std::optional<double> qtLoose(const QJsonValue& v) {
    return json::looseNumber(v);
}

// The body report's number: also an object's "avg", else its "value".
inline std::optional<double> qtBodyNumber(const QJsonValue& value) {
    if (value.isBool()) return value.toBool() ? 1.0 : 0.0;
    if (value.isDouble()) return value.toDouble();
    if (value.isObject()) {
        const QJsonObject o = value.toObject();
        // Looks for the member itself instead of its value, because a null "avg" must still win
        // over "value": {"avg":null,"value":80} gives no number.
        const auto avg = o.constFind(QLatin1String("avg"));
        if (avg != o.constEnd()) return qtBodyNumber(avg.value());
        // If "value" is missing too, the call gets an undefined value and ends in nullopt. The
        // recursion goes one object deeper each time, so it ends with the nesting.
        return qtBodyNumber(o.value(QLatin1String("value")));
    }
    return std::nullopt;
}

// 80 gives 80 for both readings, while {"value":80} gives none for the first and 80 for the
// second.
inline DayMeasure qtMeasure(const QJsonValue& v) {
    return {qtLoose(v), qtBodyNumber(v)};
}

// The rhythm board's hourly list: any non-empty array counts as sent; an
// array of exactly 24 gives its numbers above 0.
inline DayHourly qtHourly(const QJsonValue& v) {
    DayHourly h;
    if (!v.isArray()) return h;
    const QJsonArray a = v.toArray();
    // Set before the length is tested, so a list of 23 entries counts as sent although it gives no
    // hours.
    h.sent = !a.isEmpty();
    if (a.size() != 24) return h;
    for (const QJsonValue& e : a) {
        const auto x = qtLoose(e);
        // An unusable entry still takes its place as nullopt, so the index stays the hour's
        // position: a list starting 0, 60 gives none, then 60.
        h.hours.push_back(x && *x > 0 ? x : std::nullopt);
    }
    return h;
}

// Gives an empty object for a missing member or a wrong type, so lookups below it find nothing and
// the numbers come out absent without further checks.
inline QJsonObject qtObjectIn(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isObject() ? v.toObject() : QJsonObject();
}

// nullopt means missing or not a string; an empty string is returned as a text.
inline std::optional<QString> qtString(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

inline DayRow qtDayRow(const QJsonObject& row) {
    auto loose = [&row](const char* key) { return qtLoose(row.value(QLatin1String(key))); };
    auto measure = [&row](const char* key) { return qtMeasure(row.value(QLatin1String(key))); };
    DayRow r;
    r.date = qtString(row, "date").value_or(QString());
    r.vo2Max = loose("vo2Max");
    r.restingHeartRate = loose("restingHeartRate");
    r.steps = loose("steps");
    r.activeEnergy = loose("activeEnergy");
    r.basalEnergy = loose("basalEnergy");
    r.standHoursCount = loose("standHoursCount");
    r.distanceWalkingRunning = loose("distanceWalkingRunning");
    r.appleExerciseTime = loose("appleExerciseTime");
    r.timeInDaylight = loose("timeInDaylight");
    r.mindfulMinutes = loose("mindfulMinutes");
    r.walkingSpeed = loose("walkingSpeed");
    r.weight = measure("weight");
    r.bmi = measure("bmi");
    r.bodyFatPercentage = measure("bodyFatPercentage");
    r.height = measure("height");
    r.waistCircumference = measure("waistCircumference");
    r.leanBodyMass = measure("leanBodyMass");
    const QJsonValue derived = row.value(QLatin1String("leanBodyMassDerived"));
    // Stricter than the loose numbers: the boolean true is needed, and a 1 or "true" gives false.
    r.leanBodyMassDerived = derived.isBool() && derived.toBool();
    r.hrvAvg = qtLoose(qtObjectIn(row, "hrv").value(QLatin1String("avg")));

    const QJsonObject sleep = qtObjectIn(row, "sleep");
    r.sleep.totalHours = qtLoose(sleep.value(QLatin1String("totalHours")));
    const QJsonObject phases = qtObjectIn(sleep, "phases");
    r.sleep.deepMinutes = qtLoose(phases.value(QLatin1String("deepMinutes")));
    r.sleep.remMinutes = qtLoose(phases.value(QLatin1String("remMinutes")));
    r.sleep.coreMinutes = qtLoose(phases.value(QLatin1String("coreMinutes")));
    r.sleep.awakeMinutes = qtLoose(phases.value(QLatin1String("awakeMinutes")));

    const QJsonObject n = qtObjectIn(row, "nutrition");
    auto food = [&n](const char* key) { return qtLoose(n.value(QLatin1String(key))); };
    // The values are matched by position, so their order must follow the fields of the nutrition
    // type. As they all have the same type, a swap would compile without a word.
    r.nutrition = {food("kcal"),       food("proteinG"),      food("carbsG"),     food("fatG"),
                   food("fiberG"),     food("sugarG"),        food("sodiumMg"),   food("cholesterolMg"),
                   food("caffeineMg"), food("calciumMg"),     food("ironMg"),     food("vitaminCMg"),
                   food("saturatedFatG"), food("satFatG"),    food("alcoholDrinks"), food("waterMl")};

    // The list stays absent unless the member is an array of objects, so [1] gives none, while []
    // gives a list that is present and empty.
    if (const auto workouts = json::objectArray(row.value(QLatin1String("workouts")))) {
        r.workouts.emplace();
        for (const QJsonValue& v : *workouts) {
            const QJsonObject w = v.toObject();
            r.workouts->push_back({qtString(w, "type"), qtString(w, "startTime"),
                                   qtLoose(w.value(QLatin1String("durationMinutes"))),
                                   qtLoose(w.value(QLatin1String("activeEnergyKcal")))});
        }
    }
    r.heartRateHourly = qtHourly(row.value(QLatin1String("heartRateHourly")));
    r.stepsHourly = qtHourly(row.value(QLatin1String("stepsHourly")));
    r.activeEnergyHourly = qtHourly(row.value(QLatin1String("activeEnergyHourly")));
    return r;
}

inline QJsonValue qtParsedKey(const PhoneLibrary& library, const QString& key) {
    const auto it = library.find(key);
    if (it == library.end()) return QJsonValue(QJsonValue::Undefined);
    auto value = json::parse(it->second.toUtf8());
    return value ? *value : QJsonValue(QJsonValue::Undefined);
}

inline std::vector<DayRow> qtDayRows(const PhoneLibrary& library) {
    std::vector<DayRow> rows;
    // The argument order matters: the summaries come second so that their members win.
    for (const QJsonObject& o : qtMergedDayObjects(qtParsedKey(library, PhoneDayRows::historyKey),
                                                   qtParsedKey(library, PhoneDayRows::summariesKey)))
        rows.push_back(qtDayRow(o));
    return rows;
}

} // namespace vitrel::test
