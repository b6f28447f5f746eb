#pragma once

#include "phone/PhoneLibrary.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vitrel {

namespace PhoneRead {
class Parser;
}

// Numbers below are loose unless said otherwise: a finite JSON number, or
// true/false as 1/0; a member that is missing or of another type is absent.

// One entry of a day's "workouts".
struct DayWorkout {
    std::optional<QString> type;      // a JSON string
    std::optional<QString> startTime; // a JSON string
    std::optional<double> durationMinutes;
    std::optional<double> activeEnergyKcal;
    bool operator==(const DayWorkout&) const = default;
};

// A measure the body report also takes from an object: `loose` is the loose
// number; `body` is that number, or for an object the same reading of its
// "avg" member when it has one, else of its "value" member.
struct DayMeasure {
    std::optional<double> loose;
    std::optional<double> body;
    bool operator==(const DayMeasure&) const = default;
};

// An hourly list ("heartRateHourly" ...).
struct DayHourly {
    bool sent = false; // a non-empty array, whatever its elements
    // With an array of exactly 24 elements, the hours' loose numbers above 0
    // (others absent); empty for anything else.
    std::vector<std::optional<double>> hours;
    bool operator==(const DayHourly&) const = default;
};

// The "sleep" object with its "phases" object; all absent for another type.
struct DaySleep {
    std::optional<double> totalHours;
    std::optional<double> deepMinutes;  // "phases" members from here on
    std::optional<double> remMinutes;
    std::optional<double> coreMinutes;
    std::optional<double> awakeMinutes;
    bool operator==(const DaySleep&) const = default;
};

// The "nutrition" object; all absent for another type.
struct DayNutrition {
    std::optional<double> kcal;
    std::optional<double> proteinG;
    std::optional<double> carbsG;
    std::optional<double> fatG;
    std::optional<double> fiberG;
    std::optional<double> sugarG;
    std::optional<double> sodiumMg;
    std::optional<double> cholesterolMg;
    std::optional<double> caffeineMg;
    std::optional<double> calciumMg;
    std::optional<double> ironMg;
    std::optional<double> vitaminCMg;
    std::optional<double> saturatedFatG;
    std::optional<double> satFatG;
    std::optional<double> alcoholDrinks;
    std::optional<double> waterMl;
    bool operator==(const DayNutrition&) const = default;
};

// One day of the phone's day history: every object sent for that "date" under
// the two day-history keys, merged member by member (a later object's member
// replaces an earlier one whatever its type), with the members the boards read.
struct DayRow {
    QString date; // the text "date" of the last object merged
    std::optional<double> vo2Max;
    std::optional<double> restingHeartRate;
    std::optional<double> steps;
    std::optional<double> activeEnergy;
    std::optional<double> basalEnergy;
    std::optional<double> standHoursCount;
    std::optional<double> distanceWalkingRunning;
    std::optional<double> appleExerciseTime;
    std::optional<double> timeInDaylight;
    std::optional<double> mindfulMinutes;
    std::optional<double> walkingSpeed;
    DayMeasure weight;
    DayMeasure bmi;
    DayMeasure bodyFatPercentage;
    DayMeasure height;
    DayMeasure waistCircumference;
    DayMeasure leanBodyMass;
    bool leanBodyMassDerived = false; // the JSON true only
    std::optional<double> hrvAvg;     // "avg" of the "hrv" object
    DaySleep sleep;
    DayNutrition nutrition;
    // Absent unless "workouts" is an array holding only objects.
    std::optional<std::vector<DayWorkout>> workouts;
    DayHourly heartRateHourly;
    DayHourly stepsHourly;
    DayHourly activeEnergyHourly;

    bool operator==(const DayRow&) const = default;
};

namespace PhoneDayRows {

inline const QString historyKey = QStringLiteral("@history/daily_v1");
inline const QString summariesKey = QStringLiteral("@health/summaries_v8");

// The rows of the history then the summaries merged by date (later objects win
// member by member, summaries over history), sorted by date; canonically equal
// dates make one row. A text that is missing, not JSON, or not an array
// holding only objects contributes nothing; an object without a text "date"
// is skipped.
std::vector<DayRow> read(const QString* history, const QString* summaries, PhoneRead::Parser& parser);
std::vector<DayRow> read(const PhoneLibrary& library);

// The rows the same texts give with the named members left out of every
// object: each member reads as if it had never been sent. ("date" is no such
// member: it places the object.)
std::vector<DayRow> without(std::vector<DayRow> rows, const QStringList& members);

// The row of one object alone (its "date" when it is a text).
DayRow row(const QJsonObject& object);

} // namespace PhoneDayRows

} // namespace vitrel
