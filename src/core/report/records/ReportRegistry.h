#pragma once

#include "lab/LabField.h"
#include "phone/PhoneLibrary.h"
#include "report/records/ReportFacts.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace vitrel {

struct AIGate;

// Everything one report may show or cite: facts, chart series, allowed
// actions, comparison pairs and logged events, in the order the computation
// made them. Nothing sorts or de-duplicates; every lookup takes the first match.
// Stored inside each report run's input, so its JSON is a stored format.
struct ReportRegistry {
    std::vector<ReportFact> facts;
    std::vector<ReportSeries> series;
    std::vector<ReportAction> actions;
    std::vector<ReportPair> pairs;
    std::optional<std::vector<ReportEvent>> events; // absent when the registry carries none

    const ReportFact* fact(const QString& id) const;
    const ReportSeries* seriesNamed(const QString& id) const;
    const ReportAction* action(const QString& id) const;
    // Exactly these ids in these roles; swapped sides do not count.
    bool hasPair(const QString& left, const QString& right, const QString& delta) const;

    // The events counted by kind, in the report document's kind order
    // ("workout 1, caffeine 3"); kinds outside that list are not named.
    QString eventSummary() const;

    // FNV-1a of the registry's compact JSON with sorted keys and "\/" for
    // every slash; the empty text when the registry cannot be written (a
    // number that is not finite).
    QString inputHash() const;

    // Facts made from the lines of a Lab receipt, in order: the line's text as
    // the display, no value, no unit, calculation: the Lab explanation contract's version.
    static std::vector<ReportFact> labFacts(const std::vector<LabField>& fields, const QString& source);

    // The registry a model may see: facts, series and events of switched-off
    // categories left out, and pairs that lean on a dropped fact.
    ReportRegistry forModel(const AIGate& gate) const;
    ReportRegistry forModel(const PhoneLibrary& library, const QDateTime& now) const;

    // Each alias key replaced by its value in every fact's label and display,
    // longest key first, so a name that contains another is replaced whole.
    ReportRegistry aliased(const std::optional<std::map<QString, QString>>& aliases) const;
    // One text with the same replacements, for any other text a model reads.
    static QString aliasedText(const QString& text, const std::optional<std::map<QString, QString>>& aliases);

    bool operator==(const ReportRegistry&) const = default;
    QJsonObject toJson() const;
    static std::optional<ReportRegistry> fromJson(const QJsonValue& value);
};

} // namespace vitrel
