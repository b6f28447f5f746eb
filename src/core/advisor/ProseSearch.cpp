#include "advisor/ProseSearch.h"

#include "common/Keywords.h"

#include "common/Json.h"
#include "common/Text.h"
#include "health/HealthBoard.h"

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
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'\'';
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

QString lowered(const QString& text) {
    return text.toLower().replace(QChar(0x2019), QChar(u'\''));
}

// Calls `f` with each maximal run of word characters of an already lowered text,
// scanning code points (a surrogate pair is one character).
template <typename F> void forEachToken(const QString& text, F f) {
    const QStringView all(text);
    const qsizetype n = all.size();
    qsizetype start = -1;
    for (qsizetype i = 0; i < n;) {
        char32_t c = all[i].unicode();
        qsizetype width = 1;
        if (all[i].isHighSurrogate() && i + 1 < n && all[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(all[i], all[i + 1]);
            width = 2;
        }
        if (isWordScalar(c)) {
            if (start < 0) start = i;
        } else if (start >= 0) {
            f(all.mid(start, i - start));
            start = -1;
        }
        i += width;
    }
    if (start >= 0) f(all.mid(start));
}

qsizetype characters(QStringView word) {
    for (QChar c : word)
        if (c.unicode() >= 0x80) return graphemeCount(word.toString());
    return word.size();
}

QStringView withoutPossessive(QStringView token) {
    return token.endsWith(u"'s") ? token.chopped(2) : token;
}

// The stem of a word: a slice of it, or `scratch` when a suffix is replaced.
QStringView stemOf(QStringView word, QString& scratch) {
    const qsizetype n = characters(word);
    if (word.endsWith(u"ies") && n >= 5) {
        scratch = word.chopped(3).toString() + u'y';
        return scratch;
    }
    if (word.endsWith(u"ing") && n >= 6) return word.chopped(3);
    if (word.endsWith(u"ed") && n >= 5) return word.chopped(2);
    if (word.endsWith(u"es") && n >= 5) return word.chopped(2);
    if (word.endsWith(u's') && n >= 5 && !word.endsWith(u"ss")) return word.chopped(1);
    return word;
}

bool allNumbers(const QString& token) {
    for (uint c : token.toUcs4())
        if (!QChar::isNumber(char32_t(c))) return false;
    return true;
}

// The stems a question asks about, for matching many stored texts against.
class Query {
public:
    explicit Query(const std::set<QString>& stems) : m_stems(stems.begin(), stems.end()) {}

    // How many of the query's stems the texts hold, each counted once.
    qsizetype shared(const QStringList& texts) const {
        std::vector<bool> found(m_stems.size(), false);
        qsizetype count = 0;
        QString scratch;
        for (const QString& text : texts)
            forEachToken(lowered(text), [&](QStringView token) {
                // Every query stem is longer than two characters, so a stem
                // equal to one needs no length test of its own.
                const QStringView stem = stemOf(withoutPossessive(token), scratch);
                for (size_t i = 0; i < m_stems.size(); ++i)
                    if (!found[i] && m_stems[i] == stem) {
                        found[i] = true;
                        ++count;
                    }
            });
        return count;
    }

private:
    std::vector<QString> m_stems;
};

// The text of a JSON value, trimmed; empty when it is no text.
QString string(const QJsonValue& v) {
    return v.isString() ? v.toString().trimmed() : QString();
}

QString messageText(const QJsonObject& message) {
    const QString content = string(message.value(QLatin1String("content")));
    return content.isEmpty() ? string(message.value(QLatin1String("text"))) : content;
}

std::optional<QJsonArray> libraryArray(const PhoneJson& library, const QString& key) {
    return json::objectArray(library.value(key));
}

QString renderChat(const QString& title, const QJsonArray& messages, const Query& query) {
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
        if (query.shared({text}) > 0) hits << shown;
    }
    QStringList lines = hits.isEmpty() ? all : hits;
    if (lines.size() >= 3) lines = lines.mid(0, 2);
    QString out = QStringLiteral("- ") + title;
    if (!lines.isEmpty()) out += QStringLiteral("\n  ") + lines.join(QStringLiteral("\n  "));
    return out;
}

std::optional<QString> chatBlock(const PhoneJson& library, const Query& query, const AIGate& gate) {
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
            json::objectArray(chat.value(QLatin1String("messages"))).value_or(QJsonArray());
        QStringList texts{title};
        for (const QJsonValue& m : messages) {
            const QString text = messageText(m.toObject());
            if (!text.isEmpty()) texts << text;
        }
        const qsizetype score = query.shared(texts);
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

std::optional<QString> noteBlock(const PhoneJson& library, const Query& query, const AIGate& gate,
                                 const QString& already) {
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
        if (query.shared(parts) == 0) continue;
        if (already.contains(parts.join(u' '))) continue;
        lines << noteLine(entry, parts.join(kDot));
    }
    if (lines.isEmpty()) return std::nullopt;
    return QStringLiteral("NOTES\n") + lines.join(u'\n');
}

} // namespace

QStringList tokens(const QString& text) {
    QStringList out;
    forEachToken(lowered(text), [&](QStringView token) { out << token.toString(); });
    return out;
}

QString stem(const QString& word) {
    QString scratch;
    return stemOf(word, scratch).toString();
}

std::set<QString> queryStems(const QString& question) {
    std::set<QString> out;
    for (const QString& raw : tokens(question)) {
        const QString token = withoutPossessive(raw).toString();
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
    QString scratch;
    for (const QString& text : texts)
        forEachToken(lowered(text), [&](QStringView token) {
            const QStringView s = stemOf(withoutPossessive(token), scratch);
            if (characters(s) > 2) out.insert(s.toString());
        });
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
    return excerpt(question, PhoneJson(library), gate, already);
}

std::optional<QString> excerpt(const QString& question, const PhoneJson& library, const AIGate& gate,
                               const QString& already) {
    const std::set<QString> stems = queryStems(question);
    if (stems.empty()) return std::nullopt;
    const Query query(stems);
    QStringList blocks;
    if (auto chat = chatBlock(library, query, gate)) blocks << *chat;
    if (auto notes = noteBlock(library, query, gate, already)) blocks << *notes;
    if (blocks.isEmpty()) return std::nullopt;
    return blocks.join(u'\n');
}

} // namespace vitrel::ProseSearch
