#pragma once

#include "lab/LabMetric.h"
#include "lab/LabResult.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

// The comparison of the watched number read at three fixed day offsets from
// every counted day: the same day, the next, or the morning after.
namespace vitrel::LabTiming {

struct Entry {
    QString title;
    std::vector<qint64> offsets;
};

// The three windows of the metric: next morning / a day later / both mornings
// for the first seven metrics, same day / next day / both for the others.
const std::vector<Entry>& plan(LabMetric metric);

// Exactly three windows over the counted days of `rows`. `read` gives the
// metric on a day key, `between` the other logged things on a day key.
std::vector<LabWindow> windows(LabMetric metric, const std::vector<LabDay>& rows,
                               const std::function<std::optional<double>(const QString&)>& read,
                               const std::function<qint64(const QString&)>& between);

// "48 ms without, 52 ms with, Small; 20 days with a reading, 1 without; ..."
QString summary(const LabWindow& window, LabMetric metric);
// "Window 2 · a day later", or "Not set" outside 1 to 3.
QString choice(qint64 number, LabMetric metric);

inline const QString line = QStringLiteral("3 windows looked at. The headline is still window 1.");

// A reply about a receipt with all three window lines ("t.1" to "t.3" among the
// parsed `fields`) cites none of them or all three: picking one window would
// read as naming the true timing.
bool allows(const QString& reply, const std::map<QString, QString>& fields);

} // namespace vitrel::LabTiming
