/*
 * Builds the part of the context that describes the person: memory, goals, check-ins, commitments
 * and, for questions that point back to earlier chats, chat texts. `standingOf` collects blocks
 * that each have a limit of their own and passes them to `bounded`, which fills the total from the
 * front, so the blocks added last are the first to be lost. Lengths are counted in graphemes, so a
 * cut does not split a visible character. `clip` and `bounded` are also open to the other parts of
 * the context.
 */
#include "advisor/CompanionLibrary.h"

#include "common/Keywords.h"
#include "common/Text.h"

namespace vitrel::CompanionLibrary {

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

// The trimmed, non-empty texts of a list; at most `limit`.
QStringList strings(const QStringList& all, qsizetype limit) {
    // Blank entries do not use up the limit: with a limit of 5, one blank followed by six texts
    // gives the first five texts.
    QStringList out;
    for (const QString& s : all) {
        const QString t = s.trimmed();
        if (t.isEmpty()) continue;
        if (out.size() == limit) break;
        out << t;
    }
    return out;
}

// The ellipsis comes on top of the limit, so a cut text is `limit` + 1 characters long.
// `memoryBlock` and `bounded` reserve its place instead.
QString cut(const QString& text, qsizetype limit) {
    if (graphemeCount(text) <= limit) return text;
    return graphemePrefix(text, limit) + kEllipsis;
}

QString summaryText(const MemorySummary& summary) {
    // Key topics take precedence, and the written summary is read when they give no text. The date
    // is added to an existing text and does not make an entry by itself.
    QString text = strings(summary.keyTopics, 5).join(QStringLiteral(", "));
    if (text.isEmpty()) text = summary.summary.value_or(QString());
    text = text.trimmed();
    if (text.isEmpty()) return text;
    if (summary.date && !summary.date->isEmpty()) text += QStringLiteral(" (") + *summary.date + u')';
    return text;
}

// Categories are visited in key order, two findings of each at most.
QStringList insightFindings(const PhoneInsights& insights) {
    QStringList out;
    for (const auto& [category, findings] : insights.findings) {
        // The index counts blank findings too, so a category is judged by its first two entries.
        // Three full categories give 2 + 2 + 1 findings, since the list stops at five.
        for (size_t i = 0; i < findings.size() && i < 2; ++i) {
            const QString finding = findings[i].value_or(QString()).trimmed();
            if (finding.isEmpty()) continue;
            out << finding;
            if (out.size() == 5) return out;
        }
    }
    return out;
}

std::optional<QString> memoryBlock(const PhoneMemory& m, const PhoneInsights& insights, qsizetype maxChars) {
    QStringList lines;
    // `lastUpdated` decides whether the memory is used at all: without it the rows below are
    // skipped even when they hold texts. Insight findings do not depend on it.
    if (m.lastUpdated && !m.lastUpdated->isEmpty()) {
        QStringList topics;
        for (size_t i = 0; i < m.conversationSummaries.size() && i < 5; ++i)
            if (const QString t = summaryText(m.conversationSummaries[i]); !t.isEmpty()) topics << t;
        // The last two rows are separated by semicolons; a recent topic may already contain commas
        // from `summaryText`.
        const struct {
            const char* label;
            QStringList items;
            const char* separator;
        } rows[] = {
            {"Goals", strings(m.goals, 5), ", "},
            {"Preferences", strings(m.preferences, 5), ", "},
            {"Health conditions", strings(m.conditions, 5), ", "},
            {"Health concerns", strings(m.concerns, 5), ", "},
            {"Discovered patterns", strings(m.discoveredPatterns, 5), "; "},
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

    // The heading counts towards `maxChars`, and so does the ellipsis: with a limit of 300, a
    // longer block becomes 299 characters and "…".
    const QString block = QStringLiteral("USER MEMORY (from prior conversations):\n") + lines.join(u'\n');
    if (graphemeCount(block) <= maxChars) return block;
    return graphemePrefix(block, maxChars - 1) + kEllipsis;
}

// With sleep switched off, chats titled about sleep stay on the phone, as they
// do in the prose excerpt.
std::optional<QString> chatDigest(const PhoneChats& chats, bool sleepAllowed) {
    if (chats.sessions.empty()) return std::nullopt;
    static const QStringList sleepWords{QStringLiteral("sleep"), QStringLiteral("insomnia"),
                                        QStringLiteral("nap")};
    // Chats are filtered before the last five are chosen, so one that is held back does not take a
    // place from an older one.
    std::vector<const PhoneChat*> sessions;
    for (const PhoneChat& session : chats.sessions) {
        const QString title = session.title.value_or(QString()).trimmed().toLower();
        if (!sleepAllowed && KeywordMatch::any(title, sleepWords)) continue;
        sessions.push_back(&session);
    }
    QStringList entries;
    // Of seven chats, those at indexes 2 to 6 are used, in their stored order.
    for (size_t i = sessions.size() > 5 ? sessions.size() - 5 : 0; i < sessions.size(); ++i) {
        const PhoneChat& session = *sessions[i];
        QString line = QStringLiteral("- ") + session.title.value_or(QStringLiteral("Chat"));
        const auto& messages = session.messages;
        QStringList lines;
        // The last two elements, whatever they are: one that is no object says nothing.
        for (size_t k = messages.size() > 2 ? messages.size() - 2 : 0; k < messages.size(); ++k) {
            if (!messages[k]) continue;
            const ChatMessage& message = *messages[k];
            // `text` is read when `content` is absent; a `content` that is present but blank still
            // wins, and the message is then skipped.
            const std::optional<QString> said = message.content ? message.content : message.text;
            const QString t = said.value_or(QString()).trimmed();
            if (t.isEmpty()) continue;
            lines << message.role.value_or(QString()) + QStringLiteral(": ") + cut(t, 180);
        }
        // A chat without a usable message still contributes its title line.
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
    // The comparison follows the trimming, so these markers count as nothing even with spaces or
    // line breaks around them.
    if (t.isEmpty() || t == QLatin1String("null") || t == QLatin1String("{}")) return std::nullopt;
    return cut(t, limit);
}

QString bounded(const QStringList& blocks, qsizetype limit) {
    QStringList added;
    qsizetype used = 0;
    for (const QString& block : blocks) {
        if (block.isEmpty()) continue;
        // With a limit of 900 and a first block of 600, `used` becomes 601 and the room 299. A
        // second block of 400 is then cut to 298 characters and "…", which makes exactly 900 with
        // the line break.
        const qsizetype room = limit - used;
        if (room < 41) break;
        const qsizetype length = graphemeCount(block);
        if (length > room) {
            added << graphemePrefix(block, room - 1) + kEllipsis;
            break;
        }
        added << block;
        // The extra 1 pays for the line break that `join` puts before the next block.
        used += length + 1;
    }
    return added.join(u'\n');
}

QString standingOf(const QString& question, const PhoneData& data, ContextPack pack) {
    const bool compact = pack == ContextPack::Compact;
    QStringList blocks;
    if (auto memory = memoryBlock(data.memory, data.insights, compact ? 300 : 600)) blocks << *memory;
    // Each record may take 800 characters besides its key. In the full pack, a full memory block
    // and a full goals record use 1418 of the 2200 characters, so a full check-ins record is
    // already cut and ends the list.
    for (const QString& key : {QStringLiteral("@goals/list_v1"), QStringLiteral("@goals/checkins_v1"),
                               QStringLiteral("@commitments/list_v1")})
        if (auto text = clip(data.text(key), 800)) blocks << key + u'\n' + *text;

    if (asksAboutEarlierChats(question)) {
        const bool sleepAllowed = AIGate(data, QDateTime()).on(AIGate::Category::sleep);
        if (auto digest = chatDigest(data.chats(), sleepAllowed))
            blocks << QStringLiteral("PHONE CHATS\n") + *digest;
        if (auto current = clip(data.text(QStringLiteral("@health/messages_v1")), 800))
            blocks << QStringLiteral("CURRENT PHONE CHAT\n") + *current;
    }
    return bounded(blocks, compact ? 900 : 2200);
}

} // namespace vitrel::CompanionLibrary
