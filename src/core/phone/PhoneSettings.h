#pragma once

#include "phone/PhoneLibrary.h"

#include <QString>

#include <optional>

namespace vitrel {

namespace PhoneRead {
class Parser;
}

// "@settings/nutritionBaseline" when its text is a JSON object. Numbers are
// loose (finite numbers, booleans as 1/0); texts are JSON strings trimmed of
// white space, absent when empty; of duplicate members the last counts.
struct NutritionBaseline {
    std::optional<double> dailyKcal;
    std::optional<double> proteinPct;
    std::optional<double> carbsPct;
    std::optional<double> fatPct;
    std::optional<double> netEnergyBandLow;
    std::optional<double> netEnergyBandHigh;
    bool netEnergyHidden = false; // a boolean, or a number other than 0
    std::optional<QString> approach;
    std::optional<QString> notes;
    std::optional<QString> ifWindowStart;
    std::optional<QString> ifWindowEnd;

    // The record of a key's text; absent when it is no JSON object.
    static std::optional<NutritionBaseline> read(const QString& text, PhoneRead::Parser& parser);
    static std::optional<NutritionBaseline> read(const QString& text);
    bool operator==(const NutritionBaseline&) const = default;
};

// The phone's settings the boards read. The phone stores each as a JSON text,
// so a text setting may arrive with its quotes; the rule of each field says
// how its text is read. A missing key reads as the empty text.
struct PhoneSettings {
    static inline const QString nutritionBaselineKey = QStringLiteral("@settings/nutritionBaseline");
    static inline const QString hydrationGoalKey = QStringLiteral("@settings/hydrationGoalMl");
    static inline const QString hydrationUnitKey = QStringLiteral("@settings/hydrationUnit");
    static inline const QString birthDateKey = QStringLiteral("@settings/birthDate");
    static inline const QString genderKey = QStringLiteral("@settings/gender");
    static inline const QString heightKey = QStringLiteral("@settings/userHeightCm");

    std::optional<NutritionBaseline> nutritionBaseline;
    // The hydration settings read as plain texts (`plain`): the goal as a
    // number, the unit as ounces exactly when it is "oz".
    std::optional<double> hydrationGoalMl;
    bool hydrationInOunces = false;
    // The profile settings with quotes, spaces and line feeds stripped at
    // both ends (nothing else): the birth date as that text, the gender when
    // it is "male" or "female" in any case (lower-cased), the height as a number.
    QString birthDate;
    std::optional<QString> sex;
    std::optional<double> heightCm;

    // A setting text that may hold a JSON string with its quotes: trimmed,
    // then one pair of enclosing double quotes removed (no unescaping);
    // nothing when empty.
    static std::optional<QString> plain(const std::optional<QString>& setting);

    static PhoneSettings read(const PhoneLibrary& library, PhoneRead::Parser& parser);
    static PhoneSettings read(const PhoneLibrary& library);
    bool operator==(const PhoneSettings&) const = default;
};

} // namespace vitrel
