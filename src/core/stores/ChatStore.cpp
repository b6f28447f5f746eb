#include "stores/ChatStore.h"

#include "common/Json.h"
#include "common/Text.h"

#include <QDir>
#include <QJsonArray>

namespace vitrel {

ChatStore::ChatStore(const QString& dataFolder)
    : m_file(QDir(dataFolder).filePath(QStringLiteral("chats.json"))) {}

ChatStore::Loaded ChatStore::load() {
    StoreFile::Read read = m_file.read();
    if (read.state == StoreFile::ReadState::Missing) return {};
    if (read.state == StoreFile::ReadState::Unreadable) return {{}, read.error};

    const auto parsed = json::parse(read.bytes);
    if (!parsed || !parsed->isArray()) return {{}, m_file.setAside()};
    QList<ChatSession> chats;
    for (const QJsonValue& v : parsed->toArray()) {
        auto chat = ChatSession::fromJson(v);
        if (!chat) return {{}, m_file.setAside()};
        chats.append(std::move(*chat));
    }
    return {chats, {}};
}

Result<void> ChatStore::save(const QList<ChatSession>& chats) {
    QJsonArray list;
    for (const ChatSession& s : capped(chats))
        list.append(s.toJson());
    const auto bytes = json::writeCompact(list);
    if (!bytes)
        return Result<void>::failure(QStringLiteral("Could not save ") + m_file.fileName() +
                                     QStringLiteral("."));
    return m_file.write(*bytes);
}

QList<ChatSession> ChatStore::capped(QList<ChatSession> chats) {
    if (chats.size() > maxSessions) chats.resize(maxSessions);
    return chats;
}

QString ChatStore::title(const QList<ChatTurn>& turns) {
    QString text;
    for (const ChatTurn& t : turns) {
        if (t.role == QStringLiteral("user")) {
            text = t.content;
            break;
        }
    }
    text = text.trimmed();
    text.replace(QChar(u'\n'), QChar(u' '));
    if (text.isEmpty()) return QStringLiteral("Conversation");
    if (graphemeCount(text) <= 50) return text;
    return graphemePrefix(text, 47) + QStringLiteral("\u2026");
}

} // namespace vitrel
