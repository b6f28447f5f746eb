#pragma once

#include "common/JsonFileStore.h"
#include "common/Result.h"
#include "stores/ChatSession.h"

#include <QList>
#include <QString>

namespace vitrel {

// chats.json in the data folder: the whole list of chats, most recently used
// first, replaced whole on every save.
class ChatStore {
public:
    static constexpr qsizetype maxSessions = 30;

    ChatStore(const QString& dataFolder, Clock clock);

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
    JsonFileStore<QList<ChatSession>> m_file;
};

} // namespace vitrel
