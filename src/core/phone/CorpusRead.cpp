/*
 * Builds AdvisorDay records straight from simdjson's DOM. A day's members are first sorted into
 * one slot per field in a single pass, then the record is filled from the slots, with workouts and
 * nutrition going through their own helpers. Scalars are turned into QJsonValue on the way, so one
 * set of number and text rules decides what counts as a value. No state outlives a call; the
 * elements are views into the parser's document, which must stay alive until the call returns.
 */
#include "phone/CorpusRead.h"

#include "common/Json.h"
#include "common/JsonSimd.h"
#include "common/Numbers.h"
#include "phone/DayFields.h"

#include <array>

namespace vitrel::CorpusRead {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

// A scalar as Qt holds it (a whole number within 64 bits as an integer);
// an array or object as an empty one: the day's rules read only its type.
// Scalars are cheap to hold, so the text path's own rules read them.
QJsonValue held(element e) {
    switch (e.type()) {
    case element_type::ARRAY:
        return QJsonValue(QJsonValue::Array);
    case element_type::OBJECT:
        return QJsonValue(QJsonValue::Object);
    default:
        return json::toQJsonValue(e);
    }
}

// Undefined is neither a string nor a double, so a missing member leaves readTextOrNumber empty
// and the caller's default applies.
QJsonValue held(const std::optional<element>& e) {
    return e ? held(*e) : QJsonValue(QJsonValue::Undefined);
}

// A text, or a JSON number's shortest text ("120.0").
std::optional<QString> readTextOrNumber(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return shortestText(v.toDouble());
    return std::nullopt;
}

// The last member of that name, as Qt keeps it.
std::optional<element> member(object o, std::string_view name) {
    // simdjson's own lookup by key stops at the first match, so the whole object is walked:
    // {"kcal":1,"kcal":2} gives 2.
    std::optional<element> found;
    for (auto m : o)
        if (m.key == name) found = m.value;
    return found;
}

std::optional<AdvisorWorkout> workout(element e) {
    object o;
    if (e.get(o) != simdjson::SUCCESS) return std::nullopt;
    std::optional<element> type, minutes;
    for (auto m : o) {
        if (m.key == "type") type = m.value;
        else if (m.key == "minutes") minutes = m.value;
    }
    AdvisorWorkout w;
    // Only an element that is no object is rejected. A type that is missing or, say, true becomes
    // "workout", and unreadable minutes become 0, so the entry stays in the list.
    w.type = readTextOrNumber(held(type)).value_or(QStringLiteral("workout"));
    w.minutes = lenientInt(held(minutes)).value_or(0);
    return w;
}

std::optional<AdvisorNutrition> nutrition(element e) {
    object o;
    if (e.get(o) != simdjson::SUCCESS) return std::nullopt;
    // An object with neither member still gives a record; only a non-object gives none.
    return AdvisorNutrition{json::numberOrText(held(member(o, "kcal"))),
                            json::numberOrText(held(member(o, "protein")))};
}

} // namespace

std::optional<AdvisorDay> day(element value) {
    object o;
    if (value.get(o) != simdjson::SUCCESS) return std::nullopt;
    // Of two members with one name the later, as Qt keeps it.
    std::array<std::optional<element>, kDayFieldCount> members;
    // Keys that dayFieldOf does not know are skipped. A slot's index is its enum value and the
    // array is sized from Nutrition, so Nutrition must stay the last enumerator or a later one
    // would write past the end.
    for (auto m : o)
        if (const auto f = dayFieldOf(m.key)) members[std::size_t(*f)] = m.value;
    const auto at = [&members](DayField f) -> const std::optional<element>& { return members[std::size_t(f)]; };
    std::string_view date;
    // The last "date" alone decides: {"date":"2024-01-01","date":5} is no day, although an earlier
    // member was text.
    if (!at(DayField::Date) || at(DayField::Date)->get(date) != simdjson::SUCCESS) return std::nullopt;

    AdvisorDay d;
    d.date = QString::fromUtf8(date.data(), qsizetype(date.size()));
    const auto number = [&](DayField f) -> std::optional<double> {
        return at(f) ? json::numberOrText(held(*at(f))) : std::nullopt;
    };
    // An absent field stays absent rather than becoming 0, unlike a workout's minutes.
    const auto whole = [&](DayField f) -> std::optional<qint64> {
        return at(f) ? lenientInt(held(*at(f))) : std::nullopt;
    };
    d.sleepHours = number(DayField::SleepHours);
    d.deepMinutes = whole(DayField::DeepMinutes);
    d.remMinutes = whole(DayField::RemMinutes);
    d.coreMinutes = whole(DayField::CoreMinutes);
    d.awakeMinutes = whole(DayField::AwakeMinutes);
    d.hrv = number(DayField::Hrv);
    d.restingHeartRate = number(DayField::RestingHeartRate);
    d.heartRate = number(DayField::HeartRate);
    d.steps = whole(DayField::Steps);
    d.pushes = whole(DayField::Pushes);
    d.activeEnergy = number(DayField::ActiveEnergy);
    // An empty array still assigns an empty list, while anything but an array leaves the member as
    // AdvisorDay starts it. The type check is what makes value_unsafe valid below.
    if (at(DayField::Workouts) && at(DayField::Workouts)->is_array()) {
        std::vector<AdvisorWorkout> list;
        const simdjson::dom::array a = at(DayField::Workouts)->get_array().value_unsafe();
        list.reserve(a.size());
        for (element e : a)
            if (auto w = workout(e)) list.push_back(std::move(*w));
        d.workouts = std::move(list);
    }
    d.weight = number(DayField::Weight);
    d.bmi = number(DayField::Bmi);
    d.bodyFat = number(DayField::BodyFat);
    if (at(DayField::BloodPressure)) d.bloodPressure = readTextOrNumber(held(*at(DayField::BloodPressure)));
    d.spo2 = number(DayField::Spo2);
    d.temperature = number(DayField::Temperature);
    d.vo2 = number(DayField::Vo2);
    if (at(DayField::Nutrition)) d.nutrition = nutrition(*at(DayField::Nutrition));
    return d;
}

std::vector<AdvisorDay> days(simdjson::dom::array array) {
    std::vector<AdvisorDay> out;
    out.reserve(array.size());
    for (element e : array)
        if (auto d = day(e)) out.push_back(std::move(*d));
    return out;
}

} // namespace vitrel::CorpusRead
