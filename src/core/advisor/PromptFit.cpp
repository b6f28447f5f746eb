/*
 * Cuts a chat message down to a character budget and sizes model windows. `fit` splits the message
 * into health data, earlier turns and question, gives the turns up to a quarter of the budget,
 * lets `shrinkHealth` reduce the health data to what is left, and shortens the question last.
 * Splitting and rebuilding share the heading and separator constants, so changing one alters both
 * how messages are read and how they are written. `limits` and `numCtx` derive budgets and window
 * sizes, and the last functions classify error texts by phrase.
 */
#include "advisor/PromptFit.h"

#include "common/Text.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace vitrel {

namespace {

const QString kHealthHeading = QStringLiteral("Health data:\n");
const QString kQuestionSep = QStringLiteral("\n\nQuestion: ");
const QString kHistorySep = QStringLiteral("\n\nEarlier in this chat:\n");
const QString kMarker = QString::fromUtf16(PromptFit::kTrimMarker);
// Counts `kMarker` with its leading line break. `newestDays` reserves this much, so it must change
// together with the marker text.
constexpr qint64 kMarkerLength = 27;

qint64 len(const QString& s) {
    return graphemeCount(s);
}

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

// Leaves out the empty texts and joins the rest with an empty line between.
QString joinParts(std::initializer_list<QString> parts) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty()) kept << p;
    return kept.join(QStringLiteral("\n\n"));
}

// A blank day line: nothing left after trimming spaces and tabs.
bool isBlank(const QString& line) {
    for (QChar c : line)
        if (c != u' ' && c != u'\t') return false;
    return true;
}

bool isDayLine(const QString& line) {
    return line.contains(QLatin1String(" | ")) && !line.startsWith(QLatin1String("PROFILE:"));
}

} // namespace

namespace PromptFit {

// Turns a window into descending budgets. 1024 tokens are set aside, with 512 as the floor for the
// rest. At 8192 tokens and 3 characters per token the base is 7168 * 3 = 21504, and the ladder is
// 21504, 10752, 5376, 1600, 700.
std::vector<qint64> limits(qint64 contextTokens, double charsPerToken) {
    const qint64 tokens = contextTokens < 1536 ? 512 : contextTokens - 1024;
    const double product = std::trunc(charsPerToken * double(tokens));
    // Only our own window tables reach here; a nonsensical window gives no rung.
    if (!std::isfinite(product) || product < 0 || product >= 9.0e18) return {};
    const qint64 base = qint64(product);
    std::vector<qint64> candidates{base, base > 2799 ? base / 2 : 1400, base > 3199 ? base / 4 : 800, 1600,
                                   700};
    std::sort(candidates.begin(), candidates.end(), std::greater<>());
    // A budget within 200 characters of the last one kept is dropped. For a 1000-token window at 3
    // characters per token, the sorted candidates 1600, 1536, 1400, 800, 700 leave 1600 and 800.
    std::vector<qint64> ladder;
    for (qint64 c : candidates)
        if (ladder.empty() || ladder.back() - c >= 201) ladder.push_back(c);
    return ladder;
}

namespace detail {

// Line breaks are "\r\n" (one character), "\n", "\r", U+0085, U+2028 and U+2029.
QStringList lines(const QString& text) {
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLineBreak(text.at(i))) continue;
        out << text.mid(start, i - start);
        if (text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
        start = i + 1;
    }
    out << text.mid(start);
    return out;
}

// Walks back from the last line and stops at the first that does not fit, so the kept turns are an
// unbroken run. The extra 1 per line pays for its line break. With limit 10, "aaaa", "bbbb" and
// "cc" cost 5, 5 and 3: "cc" and "bbbb" use 8, and "aaaa" is left out.
QString keepNewest(const QString& history, qint64 limit) {
    if (len(history) <= limit) return history;
    QStringList all = lines(history);
    all.removeAll(QString());
    QStringList kept;
    qint64 used = 0;
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        const qint64 cost = len(all.at(i)) + 1;
        if (used + cost > limit) break;
        used += cost;
        kept.prepend(all.at(i));
    }
    return kept.join(u'\n');
}

QString dropTail(const QString& text, qint64 limit) {
    if (len(text) <= limit) return text;
    QStringList kept;
    qint64 used = 0;
    for (const QString& line : lines(text)) {
        const qint64 cost = len(line) + 1;
        if (used + cost > limit) break;
        used += cost;
        kept << line;
    }
    return kept.isEmpty() ? QString() : kept.join(u'\n') + kMarker;
}

QString newestDays(const QString& text, qint64 limit) {
    const QStringList all = lines(text);
    QStringList preamble, days;
    bool inDays = false;
    for (const QString& line : all) {
        // The first day line ends the preamble for good; later lines count as days even without "
        // | ".
        if (!inDays && isDayLine(line)) inDays = true;
        if (!inDays)
            preamble << line;
        else if (!isBlank(line))
            days << line;
    }

    // With limit 300, 273 characters remain beside the marker; the preamble gets at most 91 of
    // them and the days 273 - 92 = 181.
    const qint64 avail = std::max<qint64>(limit - kMarkerLength, 80);
    QString head = preamble.join(u'\n');
    if (len(head) > avail / 3) head = graphemePrefix(head, avail / 3);
    const qint64 dayRoom = avail - (len(head) + 1);

    QStringList kept;
    qint64 used = 0;
    for (qsizetype i = days.size() - 1; i >= 0; --i) {
        const qint64 length = len(days.at(i));
        const bool fits = kept.isEmpty() ? length <= dayRoom : used + length + 1 <= dayRoom;
        if (!fits) break;
        used += length + 1;
        kept.prepend(days.at(i));
    }
    const QString dayText = kept.join(u'\n');

    if (!head.isEmpty() && !dayText.isEmpty()) return head + u'\n' + dayText + kMarker;
    if (dayText.isEmpty()) return head + kMarker;
    return dayText + kMarker;
}

// Gives up sections in a fixed order. If the question data alone fills the room, only its
// beginning is returned. Otherwise the standing section goes first, whole or not at all; then the
// lead is cut by `newestDays`, or dropped when fewer than 160 characters remain for it.
QString fitSections(const ContextSections::Parts& parts, qint64 room) {
    const QString q = parts.questionData.isEmpty()
                          ? QString()
                          : ContextSections::questionDataHeading + u'\n' + parts.questionData;
    if (len(q) >= room) return dropTail(q, room);
    QString s = parts.standing.isEmpty() ? QString() : ContextSections::standingHeading + u'\n' + parts.standing;
    QString lead = parts.lead;
    if (len(joinParts({lead, q, s})) > room) s.clear();
    if (len(joinParts({lead, q})) > room) {
        const qint64 leadRoom = room - len(q) - (!lead.isEmpty() && !q.isEmpty() ? 2 : 0);
        lead = leadRoom < 160 ? QString() : newestDays(lead, leadRoom);
    }
    const QString all = joinParts({lead, q, s});
    return len(all) <= room ? all : joinParts({lead, q});
}

QString shrinkHealth(const QString& health, qint64 limit) {
    if (len(health) <= limit) return health;
    if (const std::optional<ContextSections::Parts> parts = ContextSections::split(health))
        return fitSections(*parts, limit);
    const qsizetype library = health.indexOf(QLatin1String("PHONE LIBRARY"));
    if (library < 0) return newestDays(health, limit);
    const QString head = health.left(library).trimmed();
    const QString tail = health.mid(library);
    const qint64 headLength = len(head);
    if (headLength > limit) return newestDays(head, limit);
    // The head stays whole and only the library tail is cut. The 2 pays for the empty line between
    // them. A tail with less than 81 characters of room is dropped: limit 1000 and a head of 918
    // leave 80, so the head returns alone.
    const qint64 rest = limit - headLength - 2;
    if (rest < 81) return head;
    return head + QStringLiteral("\n\n") + dropTail(tail, rest);
}

} // namespace detail

namespace {

struct Message {
    QString health;  // the health text alone
    QString history; // the earlier turns, one per line
    QString question;
};

Message splitMessage(const QString& user) {
    Message m;
    QString healthPart = user;
    // The last separator wins, so the same text earlier in the health data does not end it. The
    // history is then looked for only in what precedes the question.
    const qsizetype q = user.lastIndexOf(kQuestionSep);
    if (q >= 0) {
        m.question = user.mid(q + kQuestionSep.size());
        healthPart = user.left(q);
        if (healthPart.startsWith(kHealthHeading)) healthPart = healthPart.mid(kHealthHeading.size());
    }
    const qsizetype h = healthPart.lastIndexOf(kHistorySep);
    if (h >= 0) {
        m.history = healthPart.mid(h + kHistorySep.size());
        m.health = healthPart.left(h);
    } else {
        m.health = healthPart;
    }
    return m;
}

} // namespace

QString healthText(const QString& user) {
    return splitMessage(user).health;
}

QString fit(const QString& user, qint64 maxChars) {
    const Message m = splitMessage(user);

    QString block;
    if (!m.history.isEmpty()) {
        const QString kept = detail::keepNewest(m.history, maxChars / 4);
        if (!kept.isEmpty()) block = kHistorySep + kept;
    }
    const qint64 headingLength = len(kHealthHeading); // 13
    const qint64 sepLength = len(kQuestionSep);       // 12
    // The question reserves at most 500 characters here. With a budget of 4000, a 2000-character
    // question and no history, health gets 4000 - 13 - 12 - 500 = 3475; if it uses all of that,
    // the question is cut to 500 below.
    const qint64 room =
        maxChars - headingLength - sepLength - std::min<qint64>(len(m.question), 500) - len(block);
    const QString shrunk = detail::shrinkHealth(m.health, std::max<qint64>(room, 160));

    const QString whole = kHealthHeading + shrunk + block + kQuestionSep + m.question;
    if (len(whole) <= maxChars) return whole;
    const qint64 q = maxChars - headingLength - len(shrunk) - len(block) - sepLength;
    return kHealthHeading + shrunk + block + kQuestionSep +
           graphemePrefix(m.question, std::max<qint64>(q, 80));
}

qint64 numCtx(qint64 promptChars, qint64 modelMax) {
    // Assumes 2.2 characters per token, adds 1024 and rounds up to a multiple of 256: 5000
    // characters give 2273 + 1024 = 3297, then 3328. `modelMax` is applied last, so it can bring
    // the result below 2048.
    const qint64 tokens = qint64(std::ceil(double(std::max<qint64>(promptChars, 1)) / 2.2));
    qint64 n = tokens + 1024;
    n = (n + 255) / 256 * 256;
    n = std::max<qint64>(n, 2048);
    return std::min(n, modelMax);
}

namespace {

bool containsAny(const QString& text, std::initializer_list<const char*> phrases) {
    // The text is lowered before the search, so phrases must be written in lower case to match.
    const QString lower = text.toLower();
    for (const char* p : phrases)
        if (lower.contains(QLatin1String(p))) return true;
    return false;
}

} // namespace

bool isContextWindow(const QString& errorText) {
    return containsAny(errorText, {"context window", "context length", "context size", "maximum context",
                                   "prompt is too long", "input is too long", "exceeds the context",
                                   "too many tokens", "exceededcontextwindow", "available context"});
}

bool isTimeout(const QString& errorText) {
    return containsAny(errorText, {"timed out", "timeout", "took too long"});
}

} // namespace PromptFit

} // namespace vitrel
