#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace vitrel {

// One problem the checks of a report page found, and what they did about it.
// Stored with every report run.
struct ReportIssue {
    // The raw texts are stored; their order is the order of the checks.
    enum class Stage { parse, schema, refs, copy, budget, capability, lint };

    Stage stage = Stage::parse;
    std::optional<qint64> block; // position of the block concerned; absent for the whole reply
    QString message;             // shown to the person
    QString outcome;             // "ignored", "dropped", "replaced", "rewritten", "trimmed"; empty when fatal

    bool operator==(const ReportIssue&) const = default;

    // "block" is left out when absent.
    QJsonObject toJson() const;
    // "stage", "message" and "outcome" are required; an unknown stage fails.
    static std::optional<ReportIssue> fromJson(const QJsonValue& value);

    static const QList<Stage>& allStages();
    static QString rawValue(Stage stage);
    static std::optional<Stage> stageFromRaw(const QString& raw);
};

} // namespace vitrel
