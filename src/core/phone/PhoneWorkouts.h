#pragma once

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace vitrel {

namespace PhoneRead {
class Parser;
}

// The phone's derived summary of one workout, from the "summaries" object of
// "@workouts/derived_v1". Numbers are loose (finite numbers, booleans as 1/0).
struct WorkoutSummary {
    std::optional<double> avgHr;
    std::optional<double> maxHr;
    std::optional<double> activeKcal;
    std::optional<double> load;
    std::optional<double> highIntensityMinutes;
    std::optional<double> distanceMetres;
    std::vector<qint64> zoneMinutes; // every number member rounded, others skipped
    // The heart-rate trace: the "v" of each point, and the "t" of the points
    // that carry both; empty unless "spark" is an array holding only objects.
    std::vector<double> spark;
    std::vector<double> sparkMinutes;
    std::optional<double> hrrValue;  // "value" of the "hrr" object
    std::optional<QString> hrrReason; // "reason" of the "hrr" object
    bool loadEstimated = false;       // true only for the JSON true
    bool operator==(const WorkoutSummary&) const = default;
};

// The object members of "summaries" keyed by the workout's id as sent (of
// duplicate ids the last counts); empty when the text or its shape does not read.
struct PhoneWorkouts {
    std::map<QString, WorkoutSummary> summaries;

    static PhoneWorkouts read(const QString& text, PhoneRead::Parser& parser);
    static PhoneWorkouts read(const QString& text);
    bool operator==(const PhoneWorkouts&) const = default;
};

} // namespace vitrel
