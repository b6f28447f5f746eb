#pragma once

#include "common/Result.h"
#include "lab/LabMetric.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <optional>

namespace vitrel {

// The change a Lab test is about: something logged on the phone (a supplement
// of the stack, a tag, a session, a workout) or a threshold on a metric.
// Across the Lab a change is known by its kind and key; the label is for people.
struct LabChange {
    enum class Kind { stack, tag, session, workout, measure };

    Kind kind = Kind::stack;
    QString key;
    QString label; // first letter as the source gives it

    static inline const QString lateCaffeineKey = QStringLiteral("caffeine_late");
    static constexpr int lateCaffeineHour = 14;
    static inline const QString lateWorkoutKey = QStringLiteral("late");
    static constexpr int lateWorkoutHour = 20;
    static inline const QString anyWorkoutKey = QStringLiteral("any");

    struct Threshold {
        LabMetric metric = LabMetric::steps;
        bool atLeast = true;
        double value = 0;
        bool operator==(const Threshold&) const = default;
    };

    // The change of days on which the metric is at least (or at most) the value;
    // its key is "<metric>|ge|<value>" or "<metric>|le|<value>".
    static LabChange measure(LabMetric metric, bool atLeast, double value);
    // The threshold a measure change's key encodes; nothing for other kinds or
    // a key that does not parse (only "ge" means at least).
    std::optional<Threshold> threshold() const;

    // Kind raw value, ":" and key.
    QString id() const;

    QJsonObject toJson() const;
    static Result<LabChange> fromJson(const QJsonValue& value);

    bool operator==(const LabChange&) const = default;
};

QString rawValue(LabChange::Kind k);
std::optional<LabChange::Kind> labChangeKind(QStringView raw);

} // namespace vitrel
