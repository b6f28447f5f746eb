#pragma once

#include "phone/Corpus.h"

#include <QString>
#include <QStringView>

#include <array>
#include <map>
#include <optional>

namespace vitrel {

// The numbers a Lab test can watch. The order is significant: the first seven
// are read on the next morning, and `steps` through `trainingLoad` can define a day.
enum class LabMetric {
    deep,
    sleep,
    awake,
    rem,
    hrv,
    restingHeartRate,
    recovery,
    steps,
    activeEnergy,
    workoutMinutes,
    workoutCount,
    hardMinutes,
    zone1,
    zone2,
    zone3,
    zone4,
    zone5,
    distance,
    trainingLoad,
    energy,
    mood,
    stress,
};

// Extra values of one day by name (a metric's raw value or a check-in name).
using LabExtras = std::map<QString, double>;

const std::array<LabMetric, 22>& allLabMetrics();

// The stored name, equal to the case name.
QString rawValue(LabMetric m);
// Exact, case-sensitive; nothing for any other text.
std::optional<LabMetric> labMetric(QStringView raw);

QString label(LabMetric m);
// "Sleep", "Heart", "Activity", "Training" or "Feel".
QString group(LabMetric m);
// 1 for what the next morning shows (sleep, heart, recovery), else 0.
qint64 lagDays(LabMetric m);
bool canDefineADay(LabMetric m);
// Rounding step of thresholds.
double stepSize(LabMetric m);

// The metric's value on a day: sleep, heart, steps and energy from the day
// row only; recovery, training and check-ins from the extra values. Training
// metrics read 0 on a day that has a row but no extra value.
std::optional<double> value(LabMetric m, const AdvisorDay* day, const LabExtras* extra);

// "7 h 3 min", "48 ms", "12 345 kcal" (narrow no-break space between groups).
QString format(LabMetric m, double v);
// The size of a difference, without a sign: "25 min", "1 200 steps".
QString formatDifference(LabMetric m, double v);
// "Steps of 10 000 or more", "Workout time under 30 min".
QString thresholdLabel(LabMetric m, bool atLeast, double v);

} // namespace vitrel
