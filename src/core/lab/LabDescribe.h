#pragma once

#include "lab/LabCatalog.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

// A sentence in the person's own words turned into one change and one number
// of the catalogue: locally by the labels, or by a model choosing among ids.
namespace vitrel::LabDescribe {

struct Match {
    std::optional<LabChange> change;
    std::optional<LabMetric> metric;
    bool ambiguous = true; // false only for exactly one change and one number
    bool operator==(const Match&) const = default;
};

using Pick = std::pair<LabChange, LabMetric>;

extern const QString system;

Match match(const QString& sentence, const LabCatalog& catalog);
// The model's reply read against the catalogue; any id it lacks gives nothing.
std::optional<Pick> parse(const QString& reply, const LabCatalog& catalog);

// The user message of a reading: the change and number ids with their labels, then the sentence.
QString request(const QString& sentence, const LabCatalog& catalog);

// The model call: the system text and the user message in, the reply out
// (nothing when no reply came).
using Ask = std::function<QCoro::Task<std::optional<QString>>(QString system, QString user)>;
// A reading through the model, for a sentence the local match left ambiguous.
QCoro::Task<std::optional<Pick>> read(QString sentence, LabCatalog catalog, Ask ask);

} // namespace vitrel::LabDescribe
