#pragma once

// The members of a send's day by name, for the reader over Qt's values
// (UTF-16 keys) and the one over simdjson's (UTF-8 keys) alike.

#include <QStringView>

#include <cstddef>
#include <optional>
#include <string_view>

namespace vitrel {

enum class DayField {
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
};
inline constexpr std::size_t kDayFieldCount = std::size_t(DayField::Nutrition) + 1;

namespace dayFields {
// A key of the name's length equal to the name.
template <std::size_t N> bool is(QStringView key, const char (&name)[N]) {
    for (std::size_t i = 0; i < N - 1; ++i)
        if (key[qsizetype(i)].unicode() != char16_t(name[i])) return false;
    return true;
}
template <std::size_t N> bool is(std::string_view key, const char (&name)[N]) {
    return key == std::string_view(name, N - 1);
}
} // namespace dayFields

// The field a key names, by its length first; keys are matched exactly.
template <typename Key> std::optional<DayField> dayFieldOf(Key key) {
    using dayFields::is;
    using F = DayField;
    switch (key.size()) {
    case 3:
        if (is(key, "hrv")) return F::Hrv;
        if (is(key, "bmi")) return F::Bmi;
        if (is(key, "vo2")) return F::Vo2;
        break;
    case 4:
        if (is(key, "date")) return F::Date;
        if (is(key, "spo2")) return F::Spo2;
        break;
    case 5:
        if (is(key, "steps")) return F::Steps;
        break;
    case 6:
        if (is(key, "pushes")) return F::Pushes;
        if (is(key, "weight")) return F::Weight;
        break;
    case 7:
        if (is(key, "bodyFat")) return F::BodyFat;
        break;
    case 8:
        if (is(key, "workouts")) return F::Workouts;
        break;
    case 9:
        if (is(key, "heartRate")) return F::HeartRate;
        if (is(key, "nutrition")) return F::Nutrition;
        break;
    case 10:
        if (is(key, "sleepHours")) return F::SleepHours;
        if (is(key, "remMinutes")) return F::RemMinutes;
        break;
    case 11:
        if (is(key, "deepMinutes")) return F::DeepMinutes;
        if (is(key, "coreMinutes")) return F::CoreMinutes;
        if (is(key, "temperature")) return F::Temperature;
        break;
    case 12:
        if (is(key, "awakeMinutes")) return F::AwakeMinutes;
        if (is(key, "activeEnergy")) return F::ActiveEnergy;
        break;
    case 13:
        if (is(key, "bloodPressure")) return F::BloodPressure;
        break;
    case 16:
        if (is(key, "restingHeartRate")) return F::RestingHeartRate;
        break;
    default:
        break;
    }
    return std::nullopt;
}

} // namespace vitrel
