#pragma once

#include <QString>

namespace vitrel {

// One dated value of a series; within one series the date identifies the point.
struct MetricPoint {
    QString date; // "yyyy-MM-dd"
    double value = 0;

    const QString& id() const { return date; }
    bool operator==(const MetricPoint&) const = default;
};

} // namespace vitrel
