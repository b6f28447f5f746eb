#pragma once

#include "lab/LabCatalog.h"
#include "lab/LabExperiment.h"
#include "lab/LabResult.h"
#include "phone/PhoneData.h"
#include "phone/PhoneLibrary.h"

#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vitrel {

// The next test the Lab home suggests.
struct LabProposal {
    LabChange change;
    LabMetric metric = LabMetric::hrv;
    QString sentence; // always the question of change and metric
    QString reason;
    LabExperiment::Mode mode = LabExperiment::Mode::fresh;
    std::optional<QString> since;
    std::vector<LabChange> exclude;
    std::optional<QString> basedOn;

    static LabProposal make(LabChange change, LabMetric metric, QString reason, LabExperiment::Mode mode,
                            std::optional<QString> since, std::vector<LabChange> exclude,
                            std::optional<QString> basedOn);

    QString id() const;
    bool operator==(const LabProposal&) const = default;
};

namespace LabProposalMaker {

using ResultOf = std::function<LabResult(const LabExperiment&)>;

inline const QString correlationsKey = QStringLiteral("@health/correlations_v1");

// The first of: a rival to leave out, a repeat of a finished test, a pattern
// the phone found, an even split of recent days. `result` may be costly: it is
// called only for the tests a rule has to look at.
std::optional<LabProposal> make(const std::vector<LabExperiment>& experiments, const ResultOf& result,
                                const LabCatalog& catalog, const PhoneLibrary& library, const QString& today);
// The same over the phone's data read once; the patterns come parsed.
std::optional<LabProposal> make(const std::vector<LabExperiment>& experiments, const ResultOf& result,
                                const LabCatalog& catalog, const PhoneData& data, const QString& today);
// The same with the records of "@health/correlations_v1".
std::optional<LabProposal> make(const std::vector<LabExperiment>& experiments, const ResultOf& result,
                                const LabCatalog& catalog, const PhoneCorrelations& correlations);
// The same with the parsed "@health/correlations_v1" entry (undefined when missing).
std::optional<LabProposal> make(const std::vector<LabExperiment>& experiments, const ResultOf& result,
                                const LabCatalog& catalog, const QJsonValue& correlations);

} // namespace LabProposalMaker

} // namespace vitrel
