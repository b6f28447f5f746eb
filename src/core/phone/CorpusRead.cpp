#include "phone/CorpusRead.h"

#include "common/Json.h"
#include "common/JsonSimd.h"
#include "common/Numbers.h"

#include <array>

namespace vitrel::CorpusRead {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

// The members of a day, as AdvisorDay::fromJson names them.
enum Field {
    Date,
    SleepHours,
    DeepMinutes,
    RemMinutes,
    CoreMinutes,
    AwakeMinutes,
    Hrv,
    RestingHeartRate,
    HeartRate,
    Steps,
    Pushes,
    ActiveEnergy,
    Workouts,
    Weight,
    Bmi,
    BodyFat,
    BloodPressure,
    Spo2,
    Temperature,
    Vo2,
    Nutrition,
    FieldCount,
    None = FieldCount,
};

// The field a key names, by its length first; keys are matched exactly.
Field fieldOf(std::string_view k) {
    switch (k.size()) {
    case 3:
        if (k == "hrv") return Hrv;
        if (k == "bmi") return Bmi;
        if (k == "vo2") return Vo2;
        break;
    case 4:
        if (k == "date") return Date;
        if (k == "spo2") return Spo2;
        break;
    case 5:
        if (k == "steps") return Steps;
        break;
    case 6:
        if (k == "pushes") return Pushes;
        if (k == "weight") return Weight;
        break;
    case 7:
        if (k == "bodyFat") return BodyFat;
        break;
    case 8:
        if (k == "workouts") return Workouts;
        break;
    case 9:
        if (k == "heartRate") return HeartRate;
        if (k == "nutrition") return Nutrition;
        break;
    case 10:
        if (k == "sleepHours") return SleepHours;
        if (k == "remMinutes") return RemMinutes;
        break;
    case 11:
        if (k == "deepMinutes") return DeepMinutes;
        if (k == "coreMinutes") return CoreMinutes;
        if (k == "temperature") return Temperature;
        break;
    case 12:
        if (k == "awakeMinutes") return AwakeMinutes;
        if (k == "activeEnergy") return ActiveEnergy;
        break;
    case 13:
        if (k == "bloodPressure") return BloodPressure;
        break;
    case 16:
        if (k == "restingHeartRate") return RestingHeartRate;
        break;
    default:
        break;
    }
    return None;
}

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

QJsonValue held(const std::optional<element>& e) {
    return e ? held(*e) : QJsonValue(QJsonValue::Undefined);
}

// A text, or a JSON number's shortest text ("120.0").
std::optional<QString> textOrNumber(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return shortestText(v.toDouble());
    return std::nullopt;
}

// The last member of that name, as Qt keeps it.
std::optional<element> member(object o, std::string_view name) {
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
    w.type = textOrNumber(held(type)).value_or(QStringLiteral("workout"));
    w.minutes = lenientInt(held(minutes)).value_or(0);
    return w;
}

std::optional<AdvisorNutrition> nutrition(element e) {
    object o;
    if (e.get(o) != simdjson::SUCCESS) return std::nullopt;
    return AdvisorNutrition{json::numberOrText(held(member(o, "kcal"))),
                            json::numberOrText(held(member(o, "protein")))};
}

} // namespace

std::optional<AdvisorDay> day(element value) {
    object o;
    if (value.get(o) != simdjson::SUCCESS) return std::nullopt;
    // Of two members with one name the later, as Qt keeps it.
    std::array<std::optional<element>, FieldCount> at;
    for (auto m : o) {
        const Field f = fieldOf(m.key);
        if (f != None) at[f] = m.value;
    }
    std::string_view date;
    if (!at[Date] || at[Date]->get(date) != simdjson::SUCCESS) return std::nullopt;

    AdvisorDay d;
    d.date = QString::fromUtf8(date.data(), qsizetype(date.size()));
    const auto number = [&](Field f) -> std::optional<double> {
        return at[f] ? json::numberOrText(held(*at[f])) : std::nullopt;
    };
    const auto whole = [&](Field f) -> std::optional<qint64> {
        return at[f] ? lenientInt(held(*at[f])) : std::nullopt;
    };
    d.sleepHours = number(SleepHours);
    d.deepMinutes = whole(DeepMinutes);
    d.remMinutes = whole(RemMinutes);
    d.coreMinutes = whole(CoreMinutes);
    d.awakeMinutes = whole(AwakeMinutes);
    d.hrv = number(Hrv);
    d.restingHeartRate = number(RestingHeartRate);
    d.heartRate = number(HeartRate);
    d.steps = whole(Steps);
    d.pushes = whole(Pushes);
    d.activeEnergy = number(ActiveEnergy);
    if (at[Workouts] && at[Workouts]->is_array()) {
        std::vector<AdvisorWorkout> list;
        const simdjson::dom::array a = at[Workouts]->get_array().value_unsafe();
        list.reserve(a.size());
        for (element e : a)
            if (auto w = workout(e)) list.push_back(std::move(*w));
        d.workouts = std::move(list);
    }
    d.weight = number(Weight);
    d.bmi = number(Bmi);
    d.bodyFat = number(BodyFat);
    if (at[BloodPressure]) d.bloodPressure = textOrNumber(held(*at[BloodPressure]));
    d.spo2 = number(Spo2);
    d.temperature = number(Temperature);
    d.vo2 = number(Vo2);
    if (at[Nutrition]) d.nutrition = nutrition(*at[Nutrition]);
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
