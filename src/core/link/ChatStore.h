#pragma once

#include "common/Result.h"
#include "common/StoreFile.h"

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

// chats.json in the data folder: the whole list of chats, most recently used
// first, replaced whole on every save.
class ChatStore {
public:
    static constexpr qsizetype maxSessions = 30;

    explicit ChatStore(const QString& dataFolder);

    const QString& filePath() const { return m_file.path(); }

    struct Loaded {
        QList<ChatSession> chats;
        QString error; // set when an unreadable file was moved aside
    };
    // The stored chats; none when the file is missing or does not read. A file
    // that does not read is moved aside (never overwritten) and named in `error`.
    Loaded load();

    // Writes the first maxSessions chats atomically; on failure the previous
    // file stays and the error text says so.
    Result<void> save(const QList<ChatSession>& chats);

    // The list cut to its first maxSessions chats: the least recently used go.
    static QList<ChatSession> capped(QList<ChatSession> chats);

    // The title of a chat from its first question: one line, at most 50
    // user-perceived characters ("Conversation" when there is no question).
    static QString title(const QList<ChatTurn>& turns);

private:
    StoreFile m_file;
};

} // namespace vitrel
