/*
 * Converts an issue to JSON and back, with its stage stored as a word, not as an enum number.
 * rawValue() holds the words, and stageFromRaw() searches allStages() through it, so a new stage
 * needs an entry in both, or stored issues that carry it cannot be read.
 */
#include "report/records/ReportIssue.h"

#include "common/JsonRecord.h"

namespace vitrel {

const QList<ReportIssue::Stage>& ReportIssue::allStages() {
    static const QList<Stage> stages{Stage::parse,  Stage::schema,     Stage::refs, Stage::copy,
                                     Stage::budget, Stage::capability, Stage::lint};
    return stages;
}

QString ReportIssue::rawValue(Stage stage) {
    switch (stage) {
    case Stage::parse:
        return QStringLiteral("parse");
    case Stage::schema:
        return QStringLiteral("schema");
    case Stage::refs:
        return QStringLiteral("refs");
    case Stage::copy:
        return QStringLiteral("copy");
    case Stage::budget:
        return QStringLiteral("budget");
    case Stage::capability:
        return QStringLiteral("capability");
    case Stage::lint:
        return QStringLiteral("lint");
    }
    // Reached only by a value outside the named stages. The switch has no default, so a compiler
    // can warn when a stage lacks its case.
    return {};
}

std::optional<ReportIssue::Stage> ReportIssue::stageFromRaw(const QString& raw) {
    for (const Stage s : allStages())
        if (rawValue(s) == raw) return s;
    return std::nullopt;
}

QJsonObject ReportIssue::toJson() const {
    QJsonObject o{{QStringLiteral("stage"), rawValue(stage)},
                  {QStringLiteral("message"), message},
                  {QStringLiteral("outcome"), outcome}};
    if (block) o.insert(QStringLiteral("block"), *block);
    return o;
}

std::optional<ReportIssue> ReportIssue::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    jsonrecord::Reader f(value.toObject());
    const QString stage = f.text("stage");
    ReportIssue issue;
    issue.block = f.optionalInteger("block");
    issue.message = f.text("message");
    issue.outcome = f.text("outcome");
    const std::optional<Stage> s = stageFromRaw(stage);
    // An unknown stage word fails the whole issue just as a missing required key does.
    if (!f.ok() || !s) return std::nullopt;
    issue.stage = *s;
    return issue;
}

} // namespace vitrel
