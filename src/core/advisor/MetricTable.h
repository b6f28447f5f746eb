#pragma once

#include "advisor/MetricID.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace vitrel::MetricTable {

// Measure -> language code -> lower-case keywords. Every measure has the five
// languages "en", "pl", "fr", "de" and "es"; only English and Polish have words.
using Keywords = std::map<MetricID, std::map<QString, QStringList>>;
const Keywords& keywords();

// The measures a question names, in case order, each once. A keyword whose match
// lies strictly inside another keyword's match does not count, so "deep sleep"
// names only the deep-sleep measure.
std::vector<MetricID> route(const QString& question);

} // namespace vitrel::MetricTable
