// The prose search reads a snapshot's chats and notes once for every question;
// what it finds must be what matching every text again for each question found.

#include "advisor/ProseSearch.h"
#include "common/Json.h"
#include "common/Keywords.h"
#include "common/Text.h"
#include "health/HealthBoard.h"
#include "phone/PhoneData.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <numeric>

namespace vitrel {
namespace {

const QDateTime kNow(QDate(2026, 12, 14), QTime(9, 0), QTimeZone::utc());
const QString kDot = QStringLiteral(" \u00B7 ");

// The search as it was: every text tokenised and stemmed for each question.
namespace reference {

QString string(const QJsonValue& v) {
    return v.isString() ? v.toString().trimmed() : QString();
}

QString messageText(const QJsonObject& m) {
    const QString content = string(m.value(QLatin1String("content")));
    return content.isEmpty() ? string(m.value(QLatin1String("text"))) : content;
}

qsizetype shared(const std::set<QString>& query, const QStringList& texts) {
    std::set<QString> seen;
    for (const QString& text : texts)
        for (const QString& token : ProseSearch::tokens(text)) {
            const QString s = ProseSearch::stem(token.endsWith(QLatin1String("'s")) ? token.chopped(2) : token);
            if (query.count(s)) seen.insert(s);
        }
    return qsizetype(seen.size());
}

std::optional<QString> chats(const PhoneLibrary& library, const std::set<QString>& query, const AIGate& gate) {
    const auto it = library.find(QStringLiteral("@chat/sessions_v1"));
    if (it == library.end()) return std::nullopt;
    const auto parsed = json::parse(it->second.toUtf8());
    const auto all = parsed ? json::objectArray(*parsed) : std::nullopt;
    if (!all) return std::nullopt;
    std::vector<std::pair<qsizetype, QString>> found;
    for (const QJsonValue& v : *all) {
        const QJsonObject chat = v.toObject();
        const QString title = string(chat.value(QLatin1String("title")));
        if (!gate.on(AIGate::Category::sleep) &&
            KeywordMatch::any(title.toLower(), {QStringLiteral("sleep"), QStringLiteral("insomnia"), QStringLiteral("nap")}))
            continue;
        const QJsonArray messages = json::objectArray(chat.value(QLatin1String("messages"))).value_or(QJsonArray());
        QStringList texts{title}, all, hits;
        for (const QJsonValue& m : messages) {
            const QString text = messageText(m.toObject());
            if (text.isEmpty()) continue;
            texts << text;
            QString shown = graphemeCount(text) >= 181 ? graphemePrefix(text, 180) + QStringLiteral("\u2026") : text;
            const QString role = string(m.toObject().value(QLatin1String("role")));
            if (!role.isEmpty()) shown = role + QStringLiteral(": ") + shown;
            all << shown;
            if (shared(query, {text}) > 0) hits << shown;
        }
        const qsizetype score = shared(query, texts);
        if (score == 0) continue;
        QStringList lines = hits.isEmpty() ? all : hits;
        if (lines.size() >= 3) lines = lines.mid(0, 2);
        QString out = QStringLiteral("- ") + (title.isEmpty() ? QStringLiteral("Chat") : title);
        if (!lines.isEmpty()) out += QStringLiteral("\n  ") + lines.join(QStringLiteral("\n  "));
        found.emplace_back(score, out);
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (found.empty()) return std::nullopt;
    QStringList lines;
    for (size_t i = 0; i < found.size() && i < 3; ++i)
        lines << found[i].second;
    return QStringLiteral("PHONE CHATS\n") + lines.join(u'\n');
}

std::optional<QString> notes(const PhoneLibrary& library, const std::set<QString>& query, const AIGate& gate,
                             const QString& already) {
    const auto it = library.find(QStringLiteral("@events/log_v1"));
    if (it == library.end()) return std::nullopt;
    const auto parsed = json::parse(it->second.toUtf8());
    const auto entries = parsed ? json::objectArray(*parsed) : std::nullopt;
    if (!entries) return std::nullopt;
    std::vector<QString> stamps;
    for (const QJsonValue& v : *entries)
        stamps.push_back(string(v.toObject().value(QLatin1String("timestamp"))));
    std::vector<size_t> order(stamps.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return textLess(stamps[b], stamps[a]); });
    QStringList lines;
    for (size_t i : order) {
        if (lines.size() == 4) break;
        const QJsonObject entry = entries->at(qsizetype(i)).toObject();
        const QString kind = string(entry.value(QLatin1String("kind")));
        const QString subtype = string(entry.value(QLatin1String("subtype")));
        if (const auto c = ProseSearch::category(kind, subtype); c && !gate.on(*c)) continue;
        QStringList parts;
        for (const char* field : {"notes", "label", "customName"})
            if (const QString t = string(entry.value(QLatin1String(field))); !t.isEmpty()) parts << t;
        if (parts.isEmpty() || shared(query, parts) == 0 || already.contains(parts.join(u' '))) continue;
        QStringList items{HealthBoard::localStamp(stamps[i])};
        if (!kind.isEmpty()) items << kind;
        if (!subtype.isEmpty()) items << subtype;
        items << parts.join(kDot);
        lines << items.join(kDot);
    }
    if (lines.isEmpty()) return std::nullopt;
    return QStringLiteral("NOTES\n") + lines.join(u'\n');
}

std::optional<QString> excerpt(const QString& question, const PhoneLibrary& library, const AIGate& gate,
                               const QString& already) {
    const auto query = ProseSearch::queryStems(question);
    if (query.empty()) return std::nullopt;
    QStringList blocks;
    if (auto c = chats(library, query, gate)) blocks << *c;
    if (auto n = notes(library, query, gate, already)) blocks << *n;
    if (blocks.isEmpty()) return std::nullopt;
    return blocks.join(u'\n');
}

} // namespace reference

QString compact(const QJsonValue& v) {
    return QString::fromUtf8(v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                                         : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}

// Many chats and a long log with every shape the search meets: possessives,
// curly apostrophes, accents, long messages, texts in "text", empty or missing
// titles, sleep titles, messages that are no text, stamps out of order or missing.
PhoneLibrary generated(int days) {
    static const char* words[] = {"knee",    "knee's", "sister\u2019s", "wedding", "ceremony", "coffee",  "espresso",
                                  "running", "studies", "hotel",       "caf\u00e9", "sauna",   "steam",   "argued",
                                  "walked",  "boxes",   "glass",       "Knees",     "visited", "the",     "2024"};
    quint64 state = 7;
    auto next = [&state](int n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return int((state >> 33) % quint64(n));
    };
    auto sentence = [&](int n) {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << QString::fromUtf8(words[next(int(std::size(words)))]);
        return out.join(next(3) ? QStringLiteral(" ") : QStringLiteral(", "));
    };
    QJsonArray chats;
    for (int c = 0; c < 60; ++c) {
        QJsonArray messages;
        for (int m = 0, n = next(5); m < n; ++m) {
            QJsonObject message{{"role", m % 2 ? "assistant" : "user"}};
            const QString body = next(9) == 0 ? sentence(60) : sentence(1 + next(8));
            message[next(6) == 0 ? "text" : "content"] = next(15) == 0 ? QJsonValue(3) : QJsonValue(body);
            messages.append(message);
        }
        if (next(20) == 0) messages.append(7);
        QJsonObject chat{{"messages", messages}};
        if (next(8)) chat["title"] = next(6) == 0 ? QStringLiteral("Sleep and ") + sentence(1) : sentence(2);
        chats.append(chat);
    }
    static const char* kinds[][2] = {{"checkin", ""}, {"event", "caffeine"}, {"session", "sauna"},
                                     {"workout", "running"}, {"event", "sunlight"}, {"checkin", "nap"}};
    QJsonArray log;
    const QDate last(2026, 12, 14);
    for (int i = 0; i < days; ++i) {
        for (int e = 0, n = 1 + next(4); e < n; ++e) {
            const auto& kind = kinds[next(int(std::size(kinds)))];
            QJsonObject entry{{"kind", kind[0]}};
            if (*kind[1]) entry["subtype"] = kind[1];
            const QDate day = last.addDays(-next(days));
            if (next(30)) entry["timestamp"] = day.toString(Qt::ISODate) + QStringLiteral("T%1:15:00Z").arg(6 + e * 4, 2, 10, QChar(u'0'));
            if (next(3) == 0) entry["notes"] = sentence(1 + next(5));
            if (next(12) == 0) entry["label"] = sentence(2);
            if (next(15) == 0) entry["customName"] = QStringLiteral("  ") + sentence(1) + QStringLiteral(" ");
            log.append(entry);
        }
    }
    return {{QStringLiteral("@chat/sessions_v1"), compact(chats)}, {QStringLiteral("@events/log_v1"), compact(log)}};
}

AIGate gateWith(const char* switches) {
    PhoneLibrary lib;
    if (switches) lib[QStringLiteral("@settings/aiEnabledCategories")] = QString::fromLatin1(switches);
    return AIGate(lib, kNow);
}

TEST(ProseSearchIndex, FindsWhatMatchingEveryTextFound) {
    test::ZoneGuard zone("Europe/Warsaw");
    PhoneLibrary odd = generated(30);
    odd[QStringLiteral("@chat/sessions_v1")] = QStringLiteral("[1]");
    const PhoneLibrary libraries[] = {generated(3 * 365), odd,
                                      {{QStringLiteral("@events/log_v1"), QStringLiteral("not json")}},
                                      {}};
    const char* questions[] = {"Did my sister visit for the wedding? knee",
                               "my knees hurt",
                               "coffee after the run",
                               "any hotel studies?",
                               "caf\u00e9 and steam",
                               "what did I do in 2024?"};
    const char* gates[] = {nullptr, R"({"sleep":false})", R"({"nutrition":false,"activityEnergy":false})"};
    int chatsFound = 0, notesFound = 0;
    for (const PhoneLibrary& library : libraries) {
        const auto data = PhoneData::make(library);
        const PhoneData& snapshot = *data;
        for (const char* question : questions)
            for (const char* switches : gates) {
                SCOPED_TRACE(std::string(question) + " / " + (switches ? switches : "all on"));
                const AIGate gate = gateWith(switches);
                const QString q = QString::fromUtf8(question);
                for (const QString& already : {QString(), QStringLiteral("knee coffee")}) {
                    const auto want = reference::excerpt(q, library, gate, already);
                    chatsFound += want && want->contains(QLatin1String("PHONE CHATS"));
                    notesFound += want && want->contains(QLatin1String("NOTES\n"));
                    EXPECT_EQ(ProseSearch::excerpt(q, snapshot, gate, already), want);
                    EXPECT_EQ(ProseSearch::excerpt(q, library, gate, already), want);
                }
            }
    }
    EXPECT_GT(chatsFound, 20);
    EXPECT_GT(notesFound, 20);
}

} // namespace
} // namespace vitrel
