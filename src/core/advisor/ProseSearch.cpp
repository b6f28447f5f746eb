#include "ProseSearch.h"

#include "Keywords.h"

#include "common/Json.h"
#include "common/Text.h"
#include "health/HealthBoard.h"
#include "health/TextOrder.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <numeric>
#include <vector>

namespace vitrel::ProseSearch {

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");
const QString kChats = QStringLiteral("@chat/sessions_v1");
const QString kEvents = QStringLiteral("@events/log_v1");

const std::set<QString>& stopwords() {
    static const std::set<QString> words = [] {
        std::set<QString> s;
        for (const char* w :
             {"the",    "a",     "an",        "my",     "your",  "our",     "me",    "you",     "we",
              "us",     "about", "with",      "for",    "and",   "or",      "of",    "to",      "in",
              "on",     "at",    "from",      "did",    "do",    "does",    "done",  "mention", "mentioned",
              "remind", "say",   "said",      "what",   "how",   "any",     "note",  "notes",   "tell",
              "told",   "was",   "were",      "is",     "are",   "it",      "that",  "this",    "there",
              "when",   "where", "who",       "which",  "have",  "has",     "had",   "just",    "please",
              "can",    "could", "would",     "should", "last",  "time",    "into",  "over",    "after",
              "before", "than",  "then",      "them",   "they",  "their",   "been",  "being",   "but",
              "not",    "yes",   "so",        "if",     "as",    "by",      "up",    "out",     "all",
              "some",   "much",  "many",      "more",   "most",  "very",    "also",  "too",     "again",
              "here",   "why",   "day",       "days",   "week",  "weeks",   "month", "months",  "year",
              "years",  "today", "yesterday", "write",  "wrote", "written", "feel",  "felt",    "remember"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

const std::vector<QStringList>& synonymGroups() {
    static const std::vector<QStringList> groups{
        {"wedding", "marriage", "married", "ceremony"},
        {"argument", "fight", "fought", "disagreement", "argued", "quarrel"},
        {"coach", "trainer"},
        {"sister", "sibling"},
        {"visit", "visited", "visiting"},
        {"hotel", "booking", "lodging"},
        {"knee", "knees"},
        {"caffeine", "coffee", "espresso"},
        {"sauna", "steam"},
    };
    return groups;
}

const QStringList& sleepTitleWords() {
    static const QStringList words{"sleep", "insomnia", "nap"};
    return words;
}

bool isWordScalar(char32_t c) {
    if (c == U'\'') return true;
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

bool allNumbers(const QString& token) {
    for (uint c : token.toUcs4())
        if (!QChar::isNumber(char32_t(c))) return false;
    return true;
}

QString dropPossessive(QString token) {
    if (token.endsWith(QLatin1String("'s"))) token.chop(2);
    return token;
}

// The text of a JSON value, trimmed; empty when it is no text.
QString string(const QJsonValue& v) {
    return v.isString() ? v.toString().trimmed() : QString();
}

QString messageText(const QJsonObject& message) {
    const QString content = string(message.value(QLatin1String("content")));
    return content.isEmpty() ? string(message.value(QLatin1String("text"))) : content;
}

std::optional<QJsonArray> arrayOfObjects(const QJsonValue& v) {
    if (!v.isArray()) return std::nullopt;
    const QJsonArray a = v.toArray();
    for (const QJsonValue& e : a)
        if (!e.isObject()) return std::nullopt;
    return a;
}

std::optional<QJsonArray> libraryArray(const PhoneLibrary& library, const QString& key) {
    const auto it = library.find(key);
    if (it == library.end()) return std::nullopt;
    const auto parsed = json::parse(it->second.toUtf8());
    if (!parsed) return std::nullopt;
    return arrayOfObjects(*parsed);
}

qsizetype shared(const std::set<QString>& stems, const std::set<QString>& query) {
    qsizetype n = 0;
    for (const QString& s : stems)
        if (query.count(s)) ++n;
    return n;
}

QString renderChat(const QString& title, const QJsonArray& messages, const std::set<QString>& query) {
    QStringList all, hits;
    for (const QJsonValue& v : messages) {
        const QJsonObject message = v.toObject();
        const QString text = messageText(message);
        if (text.isEmpty()) continue;
        QString shown =
            graphemeCount(text) >= 181 ? graphemePrefix(text, 180) + QStringLiteral("\u2026") : text;
        const QString role = string(message.value(QLatin1String("role")));
        if (!role.isEmpty()) shown = role + QStringLiteral(": ") + shown;
        all << shown;
        if (shared(tokenStems({text}), query) > 0) hits << shown;
    }
    QStringList lines = hits.isEmpty() ? all : hits;
    if (lines.size() >= 3) lines = lines.mid(0, 2);
    QString out = QStringLiteral("- ") + title;
    if (!lines.isEmpty()) out += QStringLiteral("\n  ") + lines.join(QStringLiteral("\n  "));
    return out;
}

std::optional<QString> chatBlock(const PhoneLibrary& library, const std::set<QString>& query,
                                 const AIGate& gate) {
    const std::optional<QJsonArray> chats = libraryArray(library, kChats);
    if (!chats) return std::nullopt;
    struct Scored {
        qsizetype score;
        QString line;
    };
    std::vector<Scored> found;
    for (const QJsonValue& v : *chats) {
        const QJsonObject chat = v.toObject();
        const QString title = string(chat.value(QLatin1String("title")));
        if (!gate.on(AIGate::Category::sleep) && KeywordMatch::any(title.toLower(), sleepTitleWords()))
            continue;
        const QJsonArray messages =
            arrayOfObjects(chat.value(QLatin1String("messages"))).value_or(QJsonArray());
        QStringList texts{title};
        for (const QJsonValue& m : messages) {
            const QString text = messageText(m.toObject());
            if (!text.isEmpty()) texts << text;
        }
        const qsizetype score = shared(tokenStems(texts), query);
        if (score == 0) continue;
        found.push_back(
            {score, renderChat(title.isEmpty() ? QStringLiteral("Chat") : title, messages, query)});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Scored& a, const Scored& b) { return a.score > b.score; });
    if (found.empty()) return std::nullopt;
    QStringList lines;
    for (size_t i = 0; i < found.size() && i < 3; ++i)
        lines << found[i].line;
    return QStringLiteral("PHONE CHATS\n") + lines.join(u'\n');
}

QString noteLine(const QJsonObject& entry, const QString& prose) {
    QStringList items{HealthBoard::localStamp(string(entry.value(QLatin1String("timestamp"))))};
    for (const char* field : {"kind", "subtype"}) {
        const QString t = string(entry.value(QLatin1String(field)));
        if (!t.isEmpty()) items << t;
    }
    items << prose;
    return items.join(kDot);
}

std::optional<QString> noteBlock(const PhoneLibrary& library, const std::set<QString>& query,
                                 const AIGate& gate, const QString& already) {
    const std::optional<QJsonArray> entries = libraryArray(library, kEvents);
    if (!entries) return std::nullopt;
    std::vector<QString> stamps;
    stamps.reserve(size_t(entries->size()));
    for (const QJsonValue& v : *entries)
        stamps.push_back(string(v.toObject().value(QLatin1String("timestamp"))));
    std::vector<size_t> order(stamps.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return textLess(stamps[b], stamps[a]); });

    QStringList lines;
    for (size_t i : order) {
        if (lines.size() == 4) break;
        const QJsonObject entry = entries->at(qsizetype(i)).toObject();
        const QString kind = string(entry.value(QLatin1String("kind")));
        const QString subtype = string(entry.value(QLatin1String("subtype")));
        if (const auto c = category(kind, subtype); c && !gate.on(*c)) continue;
        QStringList parts;
        for (const char* field : {"notes", "label", "customName"}) {
            const QString t = string(entry.value(QLatin1String(field)));
            if (!t.isEmpty()) parts << t;
        }
        if (parts.isEmpty()) continue;
        if (shared(tokenStems(parts), query) == 0) continue;
        if (already.contains(parts.join(u' '))) continue;
        lines << noteLine(entry, parts.join(kDot));
    }
    if (lines.isEmpty()) return std::nullopt;
    return QStringLiteral("NOTES\n") + lines.join(u'\n');
}

} // namespace

QStringList tokens(const QString& text) {
    const QString lowered = text.toLower().replace(QChar(0x2019), QChar(u'\''));
    QStringList out;
    QString current;
    for (uint c : lowered.toUcs4()) {
        if (isWordScalar(char32_t(c))) {
            current += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        } else if (!current.isEmpty()) {
            out << current;
            current.clear();
        }
    }
    if (!current.isEmpty()) out << current;
    return out;
}

QString stem(const QString& word) {
    const qsizetype n = graphemeCount(word);
    if (word.endsWith(QLatin1String("ies")) && n >= 5) return word.left(word.size() - 3) + u'y';
    if (word.endsWith(QLatin1String("ing")) && n >= 6) return word.left(word.size() - 3);
    if (word.endsWith(QLatin1String("ed")) && n >= 5) return word.left(word.size() - 2);
    if (word.endsWith(QLatin1String("es")) && n >= 5) return word.left(word.size() - 2);
    if (word.endsWith(u's') && n >= 5 && !word.endsWith(QLatin1String("ss")))
        return word.left(word.size() - 1);
    return word;
}

std::set<QString> queryStems(const QString& question) {
    std::set<QString> out;
    for (const QString& raw : tokens(question)) {
        const QString token = dropPossessive(raw);
        if (graphemeCount(token) < 3 || stopwords().count(token) || allNumbers(token)) continue;
        QStringList variants{token};
        for (const QStringList& group : synonymGroups())
            if (group.contains(token)) {
                variants = group;
                break;
            }
        for (const QString& v : variants) {
            const QString s = stem(v);
            if (graphemeCount(s) > 2) out.insert(s);
        }
    }
    return out;
}

std::set<QString> tokenStems(const QStringList& texts) {
    std::set<QString> out;
    for (const QString& text : texts)
        for (const QString& raw : tokens(text)) {
            const QString s = stem(dropPossessive(raw));
            if (graphemeCount(s) > 2) out.insert(s);
        }
    return out;
}

std::optional<AIGate::Category> category(const QString& kind, const QString& subtype) {
    if (kind == QLatin1String("workout")) return AIGate::Category::activityEnergy;
    if (kind == QLatin1String("event") && AIGate::nutritionSubtypes().contains(subtype))
        return AIGate::Category::nutrition;
    if (kind == QLatin1String("event") && subtype == QLatin1String("sunlight"))
        return AIGate::Category::environment;
    if (subtype == QLatin1String("sleep") || subtype == QLatin1String("nap")) return AIGate::Category::sleep;
    return std::nullopt;
}

std::optional<QString> excerpt(const QString& question, const PhoneLibrary& library, const AIGate& gate,
                               const QString& already) {
    const std::set<QString> query = queryStems(question);
    if (query.empty()) return std::nullopt;
    QStringList blocks;
    if (auto chat = chatBlock(library, query, gate)) blocks << *chat;
    if (auto notes = noteBlock(library, query, gate, already)) blocks << *notes;
    if (blocks.isEmpty()) return std::nullopt;
    return blocks.join(u'\n');
}

} // namespace vitrel::ProseSearch
