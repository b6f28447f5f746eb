#pragma once

#include "app/model/FeatureModel.h"
#include "health/Fitness.h"
#include "health/MetricPoint.h"
#include "health/PersonProfile.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace vitrel {

class AppModel;

// What the VO2max page works out from the boards, once per build: the
// readings, the latest one placed among the person's peers, and the trend at
// the app's current time. The page keeps no other state.
class Vo2Model : public FeatureModel {
    Q_OBJECT
public:
    struct Reading {
        std::vector<MetricPoint> points; // oldest first
        PersonProfile profile;
        // The latest reading among its peers; absent without readings, or
        // when the profile lacks age or sex (or has a sex without norms).
        std::optional<Fitness::Comparison> comparison;
        Fitness::Trend trend;

        // The last reading, whatever its value; none without readings.
        std::optional<MetricPoint> latest() const;
    };

    explicit Vo2Model(AppModel& model) : FeatureModel(model) {}

    // From the current boards at the app's clock.
    Reading reading();
    static Reading make(std::vector<MetricPoint> points, PersonProfile profile, const QDateTime& now);

    // How far the reading has come from the floor of its category towards the
    // next one, 0 ... 1: 1 when the floor is not below the next category's
    // value. A category not among the categories has the floor percentile 0.
    static double milestoneProgress(const Fitness::Comparison& comparison);
};

} // namespace vitrel
