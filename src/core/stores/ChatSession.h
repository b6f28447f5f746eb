#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace vitrel {

// One turn of a chat: the person's question ("user") or the model's answer ("assistant").
struct ChatTurn {
    QUuid id;
    QString role;
    QString content;
    std::optional<QString> chip;      // the short data chip shown with a question
    QString createdAt;                // ISO 8601 UTC text, kept as written
    std::optional<QUuid> artifactID;  // the page made from this turn
    std::optional<QString> sent;      // exactly what went to the model for this question
    std::optional<QStringList> topic; // the question's routing topic; absent rather than empty

    bool operator==(const ChatTurn&) const = default;

    QJsonObject toJson() const;
    // Strict: a missing required member, a wrong type or a malformed id gives nothing.
    static std::optional<ChatTurn> fromJson(const QJsonValue& value);
};

// One stored chat; its turns oldest first.
struct ChatSession {
    QUuid id;
    QString title;
    QList<ChatTurn> messages;
    QString createdAt;
    QString updatedAt;

    bool operator==(const ChatSession&) const = default;

    QJsonObject toJson() const;
    // Strict: one turn that does not read fails the whole chat.
    static std::optional<ChatSession> fromJson(const QJsonValue& value);
};

} // namespace vitrel
