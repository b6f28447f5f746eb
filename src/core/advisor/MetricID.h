#pragma once

#include "phone/Corpus.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace vitrel {

// The day measures a chat question can be about. The order is significant:
// routing lists measures in it.
enum class MetricID {
    vo2max,
    hrv,
    restingHeartRate,
    heartRate,
    sleep,
    deep,
    rem,
    steps,
    activeEnergy,
    weight,
    bmi,
    bodyFat,
    spo2,
    temperature,
    foodKcal,
    protein,
};

const std::array<MetricID, 16>& allMetricIDs();

// The stored name ("restingHeartRate"), also the topic text kept with a chat turn.
QString rawValue(MetricID m);
// Exact, case-sensitive; nothing for any other text.
std::optional<MetricID> metricID(QStringView raw);

// Short display name: "VO₂max", "Resting HR", "SpO₂" ...
QString chipName(MetricID m);

// The measure's value on a corpus day; absent when the day lacks it.
std::optional<double> value(MetricID m, const AdvisorDay& day);

} // namespace vitrel
