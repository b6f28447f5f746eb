#pragma once

#include "health/HealthRows.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace vitrel {

// The nutrition values of one day row, read loosely: a missing or mistyped
// value is absent and never costs the day. Units are the phone's (kcal, g, mg, ml, kg).
struct NutritionDay {
    QString date;
    std::optional<double> kcal;    // only above 0
    std::optional<double> protein; // only on a day with kcal
    std::optional<double> carbs;
    std::optional<double> fat;
    std::optional<double> fiber;
    std::optional<double> sugar;
    std::optional<double> sodium;
    std::optional<double> cholesterol;
    std::optional<double> caffeine;
    std::optional<double> calcium;
    std::optional<double> iron;
    std::optional<double> vitaminC;
    std::optional<double> saturatedFat;
    std::optional<double> alcoholDrinks;
    std::optional<double> water;
    std::optional<double> weight; // only above 0
    std::optional<double> basal;  // resting burn, only above 0
    std::optional<double> active; // active burn, any value

    // Nothing when the row has no non-empty text "date".
    static std::optional<NutritionDay> from(const DayRow& row);
    // The same from one day object as the phone sends it.
    static std::optional<NutritionDay> from(const QJsonObject& row);

    bool operator==(const NutritionDay&) const = default;
};

// Loose readers of single values and setting texts of the nutrition keys.
namespace NutritionJSON {

// A JSON string trimmed of white space and line breaks; nothing when empty or not a string.
std::optional<QString> text(const QJsonValue& value);

// A JSON boolean, or a number read as one (0 is false); anything else is false.
bool flag(const QJsonValue& value);

// A setting text that may hold a JSON string with its quotes: trimmed, then one
// pair of enclosing double quotes removed (no unescaping); nothing when empty.
std::optional<QString> plain(const std::optional<QString>& setting);

} // namespace NutritionJSON

// Grams of a meal extra: "12 g" from 10 up or for whole numbers, else "2.5 g".
QString mealGrams(double grams);

// A whole number's digits: rounded half away from zero; beyond 64 bits, the
// value's own whole digits.
QString wholeNumberText(double x);

} // namespace vitrel
