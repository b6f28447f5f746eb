/*
 * Keeps the chat list as one JSON array in a single file, and derives chat titles. Loading decodes
 * the bytes through ChatSession::fromJson; saving caps the list, serialises it and hands the bytes
 * to the underlying store file. The cap keeps the front of the list, so callers must pass the most
 * recently used chats first.
 */
#include "stores/ChatStore.h"

#include "common/Json.h"
#include "common/Text.h"

#include <QDir>
#include <QJsonArray>

namespace vitrel {

ChatStore::ChatStore(const QString& dataFolder, Clock clock)
    : m_file(QDir(dataFolder).filePath(QStringLiteral("chats.json")), std::move(clock),
             [](const QByteArray& bytes) {
                 return json::decodeRecords<QList<ChatSession>>(bytes, &ChatSession::fromJson);
             }) {}

ChatStore::Loaded ChatStore::load() {
    auto loaded = m_file.load();
    return {std::move(loaded.value), std::move(loaded.error)};
}

Result<void> ChatStore::save(const QList<ChatSession>& chats) {
    QJsonArray list;
    for (const ChatSession& s : capped(chats))
        list.append(s.toJson());
    const auto bytes = json::writeCompact(list);
    if (!bytes)
        return Result<void>::failure(QStringLiteral("Could not save ") + m_file.fileName() +
                                     QStringLiteral("."));
    return m_file.file().write(*bytes);
}

QList<ChatSession> ChatStore::capped(QList<ChatSession> chats) {
    if (chats.size() > maxSessions) chats.resize(maxSessions);
    return chats;
}

// Only the first "user" turn counts: if its content is blank, the result is "Conversation" even
// when later questions have text.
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
    // A 60-character question becomes 47 characters plus the ellipsis, 48 in all; one of exactly
    // 50 stays whole.
    return graphemePrefix(text, 47) + QStringLiteral("\u2026");
}

} // namespace vitrel
