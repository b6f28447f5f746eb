/*
 * Finds stored chats and logged notes that share word stems with a question and renders them as a
 * text excerpt. Question and stored texts go through the same steps: lowering, splitting into runs
 * of word characters, taking off a possessive ending, stemming. Only the question is also filtered
 * by stopwords and widened by synonyms. The stored texts are indexed once per data snapshot, while
 * the gate and the text already shown are applied per question, so a changed switch needs no new
 * index.
 */
#include "advisor/ProseSearch.h"

#include "common/Keywords.h"

#include "common/Text.h"
#include "health/HealthBoard.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace vitrel::ProseSearch {

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

// Words a question does not search for. They are compared before stemming, so each inflected form
// needs its own entry, as with "day" and "days".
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

// Each group lists exact lower-case forms, compared before stemming; a question word found in a
// group searches for all its members. Listing inflections links words the stemmer keeps apart:
// "knees" stems to "kne" while "knee" stays "knee".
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

// The apostrophe counts as a word character so that "sister's" stays one token and
// `withoutPossessive` can take off the ending. Beyond ASCII, letters, combining marks and numbers
// count, so accented words are not split.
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

// Typographic apostrophes become plain ones, the only form `isWordScalar` and `withoutPossessive`
// know. Left as it was, a curly one would split "sister's" into "sister" and "s".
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
        // An unpaired surrogate stays one unit wide and, being no letter, mark or number, ends the
        // current word.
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
    // A word that reaches the end of the text meets no separator in the loop, so it is reported
    // here.
    if (start >= 0) f(all.mid(start));
}

// In a pure ASCII token each code unit is one character, so the slower grapheme count runs only
// when a wider character appears.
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
    // "ies" is tried before "es", or "studies" would become "studi" instead of "study". The
    // minimum lengths keep short words whole: "dies" and "sing" stay, while "visited" gives
    // "visit". A stem need not be a real word, as long as question and stored text arrive at the
    // same one. The returned view may lie in `scratch`, which a later call can overwrite.
    const qsizetype n = characters(word);
    if (word.endsWith(u"ies") && n >= 5) {
        scratch = word.chopped(3).toString() + u'y';
        return scratch;
    }
    if (word.endsWith(u"ing") && n >= 6) return word.chopped(3);
    if (word.endsWith(u"ed") && n >= 5) return word.chopped(2);
    if (word.endsWith(u"es") && n >= 5) return word.chopped(2);
    // The "ss" exception keeps words such as "stress" whole.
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

    // The same for texts whose stems were gathered once (sorted, unique).
    qsizetype shared(const std::vector<QString>& stems) const {
        // `stems` has to be sorted, as `stemsOf` leaves it, or the binary search would miss
        // entries. The query's own stems come from a set, so none is counted twice.
        qsizetype count = 0;
        for (const QString& s : m_stems)
            if (std::binary_search(stems.begin(), stems.end(), s)) ++count;
        return count;
    }

private:
    std::vector<QString> m_stems;
};

// Every stem the texts hold, sorted and each once: what `Query::shared` looks
// for, gathered once for texts searched by many questions.
std::vector<QString> stemsOf(const QStringList& texts) {
    std::vector<QString> out;
    QString scratch;
    for (const QString& text : texts)
        forEachToken(lowered(text), [&](QStringView token) {
            // Copied at once, because the view may lie in the lowered temporary or in `scratch`.
            out.push_back(stemOf(withoutPossessive(token), scratch).toString());
        });
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// A stored text, trimmed; empty when there is none.
QString string(const std::optional<QString>& v) {
    return v ? v->trimmed() : QString();
}

QString messageText(const ChatMessage& message) {
    // `content` takes precedence; `text` is read only when `content` is absent or blank.
    const QString content = string(message.content);
    return content.isEmpty() ? string(message.text) : content;
}

// A stored chat as every question searches it.
struct IndexedChat {
    struct Message {
        std::vector<QString> stems;
        QString shown; // as quoted: cut at 180 characters, after its role
    };
    QString title;
    bool sleepTitle = false; // governed by the sleep switch
    std::vector<Message> messages; // those with a text, in order
    std::vector<QString> stems;    // of the title and every message
};

// A logged entry with prose (notes, a label or a custom name).
struct IndexedNote {
    QString timestamp;
    QString kind;
    QString subtype;
    QString prose;  // the texts joined by " · "
    QString joined; // the texts joined by spaces, as the question's data would hold them
    std::vector<QString> stems;
};

// The chats and the prose of the log, read once per snapshot: the questions
// differ, the texts they are matched against do not.
struct ProseIndex {
    std::vector<IndexedChat> chats;
    std::vector<IndexedNote> notes; // newest first
};

std::vector<IndexedChat> chatsOf(const PhoneChats& chats) {
    std::vector<IndexedChat> out;
    out.reserve(chats.sessions.size());
    for (const PhoneChat& chat : chats.sessions) {
        IndexedChat c;
        c.title = string(chat.title);
        c.sleepTitle = KeywordMatch::any(c.title.toLower(), sleepTitleWords());
        QStringList texts{c.title};
        // A chat whose messages are not all objects is searched by its title alone.
        if (chat.onlyMessageObjects())
            for (const auto& m : chat.messages) {
                const ChatMessage& message = *m;
                const QString text = messageText(message);
                if (text.isEmpty()) continue;
                texts << text;
                QString shown =
                    graphemeCount(text) >= 181 ? graphemePrefix(text, 180) + QStringLiteral("\u2026") : text;
                const QString role = string(message.role);
                if (!role.isEmpty()) shown = role + QStringLiteral(": ") + shown;
                // The stems come from the whole message, not from the shortened quote, so a word
                // after the 180th character still finds it.
                c.messages.push_back({stemsOf({text}), std::move(shown)});
            }
        c.stems = stemsOf(texts);
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<IndexedNote> notesOf(const PhoneEventLog& log) {
    const std::vector<PhoneEvent>& entries = log.entries;
    std::vector<QString> stamps;
    stamps.reserve(entries.size());
    for (const PhoneEvent& e : entries)
        stamps.push_back(string(e.timestamp));
    // Sorts positions instead of entries, so `stamps` and `entries` keep matching indexes. The
    // swapped arguments in the comparison put later timestamps first, and the stable sort leaves
    // entries with equal stamps in log order.
    std::vector<size_t> order(stamps.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return textLess(stamps[b], stamps[a]); });

    std::vector<IndexedNote> out;
    for (size_t i : order) {
        const PhoneEvent& entry = entries[i];
        QStringList parts;
        for (const std::optional<QString>* field : {&entry.notes, &entry.label, &entry.customName}) {
            const QString t = string(*field);
            if (!t.isEmpty()) parts << t;
        }
        if (parts.isEmpty()) continue;
        IndexedNote n;
        n.timestamp = stamps[i];
        n.kind = string(entry.kind);
        n.subtype = string(entry.subtype);
        n.prose = parts.join(kDot);
        n.joined = parts.join(u' ');
        n.stems = stemsOf(parts);
        out.push_back(std::move(n));
    }
    return out;
}

ProseIndex indexOf(const PhoneChats& chats, const PhoneEventLog& log) {
    return ProseIndex{chatsOf(chats), notesOf(log)};
}

// What a snapshot's questions search, indexed once.
struct SnapshotIndex {
    ProseIndex index;
};

QString renderChat(const IndexedChat& chat, const Query& query) {
    QStringList all, hits;
    for (const IndexedChat::Message& m : chat.messages) {
        all << m.shown;
        if (query.shared(m.stems) > 0) hits << m.shown;
    }
    // When no message matches, the chat was found by its title alone and its first messages stand
    // in. Either way at most two are quoted, the earliest in the chat.
    QStringList lines = hits.isEmpty() ? all : hits;
    if (lines.size() >= 3) lines = lines.mid(0, 2);
    QString out = QStringLiteral("- ") + (chat.title.isEmpty() ? QStringLiteral("Chat") : chat.title);
    if (!lines.isEmpty()) out += QStringLiteral("\n  ") + lines.join(QStringLiteral("\n  "));
    return out;
}

std::optional<QString> chatBlock(const ProseIndex& index, const Query& query, const AIGate& gate) {
    struct Scored {
        qsizetype score;
        QString line;
    };
    std::vector<Scored> found;
    for (const IndexedChat& chat : index.chats) {
        // Checked before scoring, so a chat held back by the sleep switch does not use up one of
        // the three places.
        if (!gate.on(AIGate::Category::sleep) && chat.sleepTitle) continue;
        const qsizetype score = query.shared(chat.stems);
        if (score == 0) continue;
        found.push_back({score, renderChat(chat, query)});
    }
    // Ranks by how many different question stems a chat holds; ties keep their stored order.
    // Scores 1, 3, 1, 2 pick the second, fourth and first chat.
    std::stable_sort(found.begin(), found.end(),
                     [](const Scored& a, const Scored& b) { return a.score > b.score; });
    if (found.empty()) return std::nullopt;
    QStringList lines;
    for (size_t i = 0; i < found.size() && i < 3; ++i)
        lines << found[i].line;
    return QStringLiteral("PHONE CHATS\n") + lines.join(u'\n');
}

QString noteLine(const IndexedNote& note) {
    QStringList items{HealthBoard::localStamp(note.timestamp)};
    for (const QString* t : {&note.kind, &note.subtype})
        if (!t->isEmpty()) items << *t;
    items << note.prose;
    return items.join(kDot);
}

std::optional<QString> noteBlock(const ProseIndex& index, const Query& query, const AIGate& gate,
                                 const QString& already) {
    QStringList lines;
    for (const IndexedNote& note : index.notes) {
        // Notes come newest first, so this stops at the four newest that pass the checks below;
        // they are not ranked by score.
        if (lines.size() == 4) break;
        // A note without a category is under no switch and goes straight on to the match.
        if (const auto c = category(note.kind, note.subtype); c && !gate.on(*c)) continue;
        if (query.shared(note.stems) == 0) continue;
        // Skips a note whose full text already stands in `already`, so that it is not quoted
        // twice.
        if (already.contains(note.joined)) continue;
        lines << noteLine(note);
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

// "my sister's 2024 visit" loses "my" as too short and "2024" as a number. "sister" brings in
// "sibling", which stems to "sibl", and the three forms in the group of "visit" share one stem.
// The result is "sibl", "sister" and "visit".
std::set<QString> queryStems(const QString& question) {
    std::set<QString> out;
    for (const QString& raw : tokens(question)) {
        const QString token = withoutPossessive(raw).toString();
        // The possessive is already off at this point, so "day's" is caught by the stopword "day".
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

// Unlike `stemsOf`, leaves out stems of one or two characters, the same bound `queryStems` uses.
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

// The order of the tests decides: a workout is activity whatever its subtype, and the sleep
// subtypes are tried last, for other kinds. No value means that no switch covers the entry.
std::optional<AIGate::Category> category(const QString& kind, const QString& subtype) {
    if (kind == QLatin1String("workout")) return AIGate::Category::activityEnergy;
    if (kind == QLatin1String("event") && AIGate::nutritionSubtypes().contains(subtype))
        return AIGate::Category::nutrition;
    if (kind == QLatin1String("event") && subtype == QLatin1String("sunlight"))
        return AIGate::Category::environment;
    if (subtype == QLatin1String("sleep") || subtype == QLatin1String("nap")) return AIGate::Category::sleep;
    return std::nullopt;
}

namespace {

std::optional<QString> excerptFrom(const ProseIndex& index, const Query& query, const AIGate& gate,
                                   const QString& already) {
    QStringList blocks;
    // Chats come before notes, and when neither block has content the excerpt is absent rather
    // than an empty text.
    if (auto chat = chatBlock(index, query, gate)) blocks << *chat;
    if (auto notes = noteBlock(index, query, gate, already)) blocks << *notes;
    if (blocks.isEmpty()) return std::nullopt;
    return blocks.join(u'\n');
}

} // namespace

std::optional<QString> excerpt(const QString& question, const PhoneData& data, const AIGate& gate,
                               const QString& already) {
    const std::set<QString> stems = queryStems(question);
    if (stems.empty()) return std::nullopt;
    // A snapshot's texts are indexed once for every question asked of it.
    const ProseIndex& index =
        data.derived<SnapshotIndex>([&data] { return SnapshotIndex{indexOf(data.chats(), data.events)}; })
            .index;
    return excerptFrom(index, Query(stems), gate, already);
}

} // namespace vitrel::ProseSearch
