#include "advisor/CompanionLibrary.h"

#include "common/Keywords.h"
#include "common/Json.h"
#include "common/Text.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vitrel::CompanionLibrary {

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

std::optional<QString> entry(const PhoneJson& library, const QString& key) {
    return library.text(key);
}

// The key's parsed JSON; nothing when the key is missing or unreadable.
std::optional<QJsonValue> parsed(const PhoneJson& library, const QString& key) {
    const QJsonValue& v = library.value(key);
    if (v.isUndefined()) return std::nullopt;
    return v;
}

// A text member, absent for any other type.
std::optional<QString> textOf(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

// The trimmed, non-empty texts of an array that holds only texts; at most `limit`.
QStringList strings(const QJsonValue& value, qsizetype limit) {
    if (!value.isArray()) return {};
    QStringList all;
    for (const QJsonValue& e : value.toArray()) {
        if (!e.isString()) return {};
        all << e.toString();
    }
    QStringList out;
    for (const QString& s : all) {
        const QString t = s.trimmed();
        if (t.isEmpty()) continue;
        if (out.size() == limit) break;
        out << t;
    }
    return out;
}

QString cut(const QString& text, qsizetype limit) {
    if (graphemeCount(text) <= limit) return text;
    return graphemePrefix(text, limit) + kEllipsis;
}

QString summaryText(const QJsonObject& summary) {
    QString text = strings(summary.value(QLatin1String("keyTopics")), 5).join(QStringLiteral(", "));
    if (text.isEmpty()) text = textOf(summary, "summary").value_or(QString());
    text = text.trimmed();
    if (text.isEmpty()) return text;
    if (const auto date = textOf(summary, "date"); date && !date->isEmpty())
        text += QStringLiteral(" (") + *date + u')';
    return text;
}

// Categories are visited in the stored object's key order.
QStringList insightFindings(const std::optional<QJsonValue>& root) {
    QStringList out;
    if (!root || !root->isObject()) return out;
    const QJsonValue findings = root->toObject().value(QLatin1String("findings"));
    if (!findings.isObject()) return out;
    for (const QJsonValue& category : findings.toObject()) {
        const auto list = json::objectArray(category);
        if (!list) continue;
        for (qsizetype i = 0; i < list->size() && i < 2; ++i) {
            const QString finding = textOf(list->at(i).toObject(), "finding").value_or(QString()).trimmed();
            if (finding.isEmpty()) continue;
            out << finding;
            if (out.size() == 5) return out;
        }
    }
    return out;
}

std::optional<QString> memoryBlock(const std::optional<QJsonValue>& memory, const std::optional<QJsonValue>& insights,
                                   qsizetype maxChars) {
    QStringList lines;
    const QJsonObject m = memory && memory->isObject() ? memory->toObject() : QJsonObject();
    if (const auto updated = textOf(m, "lastUpdated"); updated && !updated->isEmpty()) {
        const QJsonValue profileValue = m.value(QLatin1String("userProfile"));
        const QJsonObject profile = profileValue.isObject() ? profileValue.toObject() : QJsonObject();
        QStringList topics;
        const auto summaries = json::objectArray(m.value(QLatin1String("conversationSummaries")));
        for (qsizetype i = 0; summaries && i < summaries->size() && i < 5; ++i)
            if (const QString t = summaryText(summaries->at(i).toObject()); !t.isEmpty()) topics << t;
        const struct {
            const char* label;
            QStringList items;
            const char* separator;
        } rows[] = {
            {"Goals", strings(profile.value(QLatin1String("goals")), 5), ", "},
            {"Preferences", strings(profile.value(QLatin1String("preferences")), 5), ", "},
            {"Health conditions", strings(profile.value(QLatin1String("conditions")), 5), ", "},
            {"Health concerns", strings(profile.value(QLatin1String("concerns")), 5), ", "},
            {"Discovered patterns", strings(m.value(QLatin1String("discoveredPatterns")), 5), "; "},
            {"Recent topics", topics, "; "},
        };
        for (const auto& row : rows)
            if (!row.items.isEmpty())
                lines << QLatin1String(row.label) + QStringLiteral(": ") +
                             row.items.join(QLatin1String(row.separator));
    }
    const QStringList findings = insightFindings(insights);
    if (!findings.isEmpty())
        lines << QStringLiteral("Insight findings: ") + findings.join(QStringLiteral("; "));
    if (lines.isEmpty()) return std::nullopt;

    const QString block = QStringLiteral("USER MEMORY (from prior conversations):\n") + lines.join(u'\n');
    if (graphemeCount(block) <= maxChars) return block;
    return graphemePrefix(block, maxChars - 1) + kEllipsis;
}

// With sleep switched off, chats titled about sleep stay on the phone, as they
// do in the prose excerpt.
std::optional<QString> chatDigest(const std::optional<QJsonValue>& root, bool sleepAllowed) {
    if (!root) return std::nullopt;
    const auto all = json::objectArray(*root);
    if (!all || all->isEmpty()) return std::nullopt;
    static const QStringList sleepWords{QStringLiteral("sleep"), QStringLiteral("insomnia"),
                                        QStringLiteral("nap")};
    std::vector<QJsonObject> sessions;
    for (const QJsonValue& v : *all) {
        const QJsonObject session = v.toObject();
        const QString title = textOf(session, "title").value_or(QString()).trimmed().toLower();
        if (!sleepAllowed && KeywordMatch::any(title, sleepWords)) continue;
        sessions.push_back(session);
    }
    QStringList entries;
    for (size_t i = sessions.size() > 5 ? sessions.size() - 5 : 0; i < sessions.size(); ++i) {
        const QJsonObject& session = sessions[i];
        QString line = QStringLiteral("- ") + textOf(session, "title").value_or(QStringLiteral("Chat"));
        const QJsonValue messagesValue = session.value(QLatin1String("messages"));
        const QJsonArray messages = messagesValue.isArray() ? messagesValue.toArray() : QJsonArray();
        QStringList lines;
        for (qsizetype k = std::max<qsizetype>(0, messages.size() - 2); k < messages.size(); ++k) {
            const QJsonObject message = messages.at(k).toObject();
            std::optional<QString> said = textOf(message, "content");
            if (!said) said = textOf(message, "text");
            const QString t = said.value_or(QString()).trimmed();
            if (t.isEmpty()) continue;
            lines << textOf(message, "role").value_or(QString()) + QStringLiteral(": ") + cut(t, 180);
        }
        if (!lines.isEmpty()) line += QStringLiteral("\n  ") + lines.join(QStringLiteral("\n  "));
        entries << line;
    }
    if (entries.isEmpty()) return std::nullopt;
    return entries.join(u'\n');
}

bool asksAboutEarlierChats(const QString& question) {
    const QString q = question.toLower();
    for (const char* phrase : {"last time", "we talked", "you said", "you told", "we discussed",
                               "earlier you", "previous chat", "last chat", "our chat"})
        if (q.contains(QLatin1String(phrase))) return true;
    return false;
}

} // namespace

std::optional<QString> clip(const std::optional<QString>& text, qsizetype limit) {
    if (!text) return std::nullopt;
    const QString t = text->trimmed();
    if (t.isEmpty() || t == QLatin1String("null") || t == QLatin1String("{}")) return std::nullopt;
    return cut(t, limit);
}

QString bounded(const QStringList& blocks, qsizetype limit) {
    QStringList added;
    qsizetype used = 0;
    for (const QString& block : blocks) {
        if (block.isEmpty()) continue;
        const qsizetype room = limit - used;
        if (room < 41) break;
        const qsizetype length = graphemeCount(block);
        if (length > room) {
            added << graphemePrefix(block, room - 1) + kEllipsis;
            break;
        }
        added << block;
        used += length + 1;
    }
    return added.join(u'\n');
}

QString standing(const QString& question, const PhoneLibrary& library, ContextPack pack) {
    return standingOf(question, PhoneJson(library), pack);
}

QString standingOf(const QString& question, const PhoneJson& library, ContextPack pack) {
    const bool compact = pack == ContextPack::Compact;
    QStringList blocks;
    if (auto memory = memoryBlock(parsed(library, QStringLiteral("@ai/memory_v1")),
                                  parsed(library, QStringLiteral("@insights/memory_v1")), compact ? 300 : 600))
        blocks << *memory;
    for (const QString& key : {QStringLiteral("@goals/list_v1"), QStringLiteral("@goals/checkins_v1"),
                               QStringLiteral("@commitments/list_v1")})
        if (auto text = clip(entry(library, key), 800)) blocks << key + u'\n' + *text;

    if (asksAboutEarlierChats(question)) {
        const bool sleepAllowed = AIGate(library.library(), QDateTime()).on(AIGate::Category::sleep);
        if (auto digest = chatDigest(parsed(library, QStringLiteral("@chat/sessions_v1")), sleepAllowed))
            blocks << QStringLiteral("PHONE CHATS\n") + *digest;
        if (auto current = clip(entry(library, QStringLiteral("@health/messages_v1")), 800))
            blocks << QStringLiteral("CURRENT PHONE CHAT\n") + *current;
    }
    return bounded(blocks, compact ? 900 : 2200);
}

} // namespace vitrel::CompanionLibrary
