#pragma once

#include "report/records/GateRecords.h"
#include "report/records/ReportRegistry.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace vitrel {

// Everything one report run starts from: the registry, the findings offered
// to the novelty gate, the period's coverage, the period and the one it is
// compared with, a phrase naming the data behind it, notes on the limits of
// that data and the aliases that keep personal names from a model. Stored
// inside each run, so a stored report can be shown with its own numbers.
struct ReportInput {
    ReportRegistry registry;
    std::vector<ReportCandidate> candidates; // in the computation's order
    ReportCoverage coverage;
    QString from; // day keys of the period
    QString to;
    std::optional<QString> compareFrom;
    std::optional<QString> compareTo;
    QString source; // "iPhone sleep data"
    std::optional<QStringList> notes;
    std::optional<std::map<QString, QString>> aliases; // personal name -> neutral name

    // The period as the report pages write it ("3–9 Mar").
    QString periodText() const;

    // The registry a model may be given: switched-off categories left out and
    // the aliases applied. Every model gets the aliased form, whatever its
    // size, so the names of a person's Stack items never reach one.
    ReportRegistry registryForModel(const AIGate& gate) const;
    ReportRegistry registryForModel(const PhoneLibrary& library, const QDateTime& now) const;

    // Absent and empty optionals differ.
    bool operator==(const ReportInput&) const = default;
    QJsonObject toJson() const;
    // The four optional keys may be missing; the other six are required.
    static std::optional<ReportInput> fromJson(const QJsonValue& value);
};

} // namespace vitrel
