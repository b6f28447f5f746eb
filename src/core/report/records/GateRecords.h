#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The records that pass between the report computations and the novelty gate.
// Every one of them is stored inside report runs, so each has a stable JSON
// form: keys exactly the field names, enumerations as their raw texts, optional
// fields left out when absent. Reading is strict: a missing required key, a
// value of the wrong JSON type or an unknown raw text fails the whole record.
namespace vitrel {

struct ReportCandidate {
    enum class Direction { up, down, steady, none };

    QString key; // identity across runs; the report memory is keyed by it
    QString area;
    Direction direction = Direction::none;
    double size = 0;      // a magnitude, in the metric's unit
    double threshold = 0; // same unit, before the routine's scale
    qint64 lastedDays = 0;
    qint64 neededDays = 0;
    bool record = false; // a personal record skips the size and persistence tests
    double confidence = 0;
    double goalRelevance = 0;
    double actionability = 0;
    QStringList factIDs;
    QString summary;
    std::optional<qint64> cooldownDays;
    std::optional<QString> rule;

    const QString& id() const { return key; }

    // 0 to 3 by size against threshold; 1 whenever the threshold is not above 0.
    int sizeTier() const;
    // "high" from 0.75, "medium" from 0.5, else "low".
    QString confidenceClass() const;

    bool operator==(const ReportCandidate&) const = default;

    QJsonObject toJson() const;
    static std::optional<ReportCandidate> fromJson(const QJsonValue& value);
};

QString rawValue(ReportCandidate::Direction d);
std::optional<ReportCandidate::Direction> directionFromRaw(const QString& raw);

struct ReportCoverage {
    qint64 have = 0; // days or nights with data in the period
    qint64 need = 0;
    QString unit; // what is counted, as shown ("nights")
    QStringList missing;

    bool enough() const { return have >= need; }

    bool operator==(const ReportCoverage&) const = default;

    QJsonObject toJson() const;
    static std::optional<ReportCoverage> fromJson(const QJsonValue& value);
};

struct GateSettings {
    qint64 minimumDays = 0; // the routine's; the gate does not read it
    double sizeScale = 1;
    qint64 cooldownDays = 0;

    bool operator==(const GateSettings&) const = default;

    QJsonObject toJson() const;
    static std::optional<GateSettings> fromJson(const QJsonValue& value);
};

enum class ReportTrigger { onDemand, afterSync, daily, weekly, monthly };
QString rawValue(ReportTrigger t);
std::optional<ReportTrigger> triggerFromRaw(const QString& raw);

enum class GateResult { ready, stable, insufficientData, silent };
QString rawValue(GateResult r);
std::optional<GateResult> gateResultFromRaw(const QString& raw);

struct GateDecision {
    QString key;  // empty for the data decision
    QString gate; // the test that stopped the candidate; empty when it passed
    QString reason;
    double priority = 0; // 0 for every failing decision
    std::optional<QString> rule;

    bool operator==(const GateDecision&) const = default;

    QJsonObject toJson() const;
    static std::optional<GateDecision> fromJson(const QJsonValue& value);
};

struct GateOutcome {
    GateResult result = GateResult::silent;
    std::vector<ReportCandidate> passed; // highest priority first, at most 3
    bool templateOnly = true;            // laid out by the rules alone, no model
    std::vector<GateDecision> decisions; // in the order they were made
    ReportCoverage coverage;

    // The one line shown under a run.
    QString why() const;

    bool operator==(const GateOutcome&) const = default;

    QJsonObject toJson() const;
    static std::optional<GateOutcome> fromJson(const QJsonValue& value);
};

} // namespace vitrel
