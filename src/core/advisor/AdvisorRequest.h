#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vitrel {

// The one request of every model call.
struct AdvisorRequest {
    QString system;
    QString user;
    // The context size to ask of a local Ollama model; absent means 4096 there.
    std::optional<qint64> contextTokens;
    // The system text of the ladder's last rung; empty means the first 700
    // characters of `system`.
    QString minimalSystem;
    // Present on structured report requests: its presence switches every
    // client to structured output.
    std::optional<QString> jsonSchema;
    // The JSON schema of the narrow report form.
    std::optional<QString> format;
    // The strict report schema, for the clients that send it with a structured request.
    QJsonObject strictSchema;
    // Sampling temperature; only Ollama's structured request sends it.
    std::optional<double> temperature;

    bool operator==(const AdvisorRequest&) const = default;
};

// A chat answer: the reply, the user message exactly as it was sent on the
// rung that answered, and the health-data part of that message.
struct AdvisorAnswer {
    QString reply;
    QString user;
    QString sent;

    bool operator==(const AdvisorAnswer&) const = default;
};

} // namespace vitrel
