#pragma once

#include "lab/LabChange.h"
#include "lab/LabLog.h"
#include "lab/LabMetric.h"
#include "phone/Corpus.h"
#include "phone/PhoneLibrary.h"

#include <QString>

#include <optional>
#include <vector>

namespace vitrel {

// One logged change the wizard can offer, with its counts over the recent 60 days.
struct LabChoice {
    LabChange change;
    qint64 recentDays = 0;
    qint64 totalDays = 0;
    std::optional<QString> firstDay;
    std::vector<bool> recentMask; // per day of the recent window, oldest first

    QString id() const { return change.id(); }
    // "12 of the last 60 days".
    QString meta() const;
    bool operator==(const LabChoice&) const = default;
};

// A number with values in the recent window.
struct LabMetricChoice {
    LabMetric metric = LabMetric::deep;
    qint64 recentDays = 0;
    std::vector<std::optional<double>> recent; // per day of the recent window
    std::optional<double> typical;

    QString id() const { return rawValue(metric); }
    QString meta() const;
    bool operator==(const LabMetricChoice&) const = default;
};

// An activity measure offered as a threshold, with its usual day rounded to a step.
struct LabMeasure {
    LabMetric metric = LabMetric::steps;
    double typical = 0;
    qint64 recentDays = 0;

    QString id() const { return rawValue(metric); }
    bool operator==(const LabMeasure&) const = default;
};

struct LabIdea {
    LabChange change;
    LabMetric metric = LabMetric::deep;
    QString meta;

    QString id() const;
    // "Does magnesium go with a different deep sleep?"
    QString text() const;
    bool operator==(const LabIdea&) const = default;
};

// A change logged long enough, with enough history before it, to be read back.
struct LabLookBack {
    LabChange change;
    QString since;
    qint64 daysBefore = 0;
    qint64 daysSince = 0;
    bool operator==(const LabLookBack&) const = default;
};

// What the test wizard can offer over the 60 days up to today.
struct LabCatalog {
    std::vector<LabChoice> stack;
    std::vector<LabChoice> tags;
    std::vector<LabChoice> sessions;
    std::vector<LabChoice> workouts;
    std::vector<LabMeasure> measures;
    std::vector<LabMetricChoice> metrics;
    std::vector<LabIdea> ideas; // at most four
    std::optional<LabLookBack> lookBack;

    static const LabCatalog& empty();

    // Nothing a test could be about; metrics, ideas and the look-back do not count.
    bool isEmpty() const;

    // `days` oldest first, one row per date.
    static LabCatalog make(const LabLog& log, const std::vector<AdvisorDay>& days, const QString& today);
    static LabCatalog make(const PhoneLibrary& library, const std::vector<AdvisorDay>& days,
                           const QString& today);

    // The entry of a logged change equal in kind, key and label; measures are not searched.
    const LabChoice* choice(const LabChange& change) const;

    // The change entries in stack, tag, session, workout order.
    std::vector<const LabChoice*> changes() const;

    // The keys of the recent window, oldest first: today − 59 to today.
    static std::vector<QString> window(const QString& today);

    bool operator==(const LabCatalog&) const = default;
};

} // namespace vitrel
