/*
 * Supplies the words of a page and decides whether words from outside may be used. The prompt and
 * question ask for a JSON answer, parseNarrative reads it leniently, and checked then refuses it
 * or returns a trimmed copy. When nothing usable comes back, fallback writes the title and summary
 * from the question, the reply and the series. Lengths are counted in graphemes throughout, so a
 * combined character counts once.
 */
#include "artifacts/PageNarrative.h"

#include "advisor/ChatMarkdown.h"
#include "artifacts/PageFormat.h"
#include "common/Json.h"
#include "common/Numbers.h"
#include "common/Text.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <set>

namespace vitrel::PageBuilder {

// The four member names must match those parseNarrative reads. A renamed title or summary would
// come back empty and fail the length checks in checked.
const QString narrativePrompt = QStringLiteral(
    "You write the words for a one-page health summary. "
    "The app draws the charts and numbers itself. "
    "Return only JSON, no code fence: "
    "{\"title\": \"...\", \"summary\": \"...\", \"points\": [\"...\"], \"next\": [\"...\"]}. "
    "title: at most 6 words, plain, no emoji, no colon. "
    "summary: 2 or 3 short, plain sentences about what the data shows for the question. "
    "points: up to 3 short observations, each one sentence, each based on the data. "
    "next: up to 3 small, practical things the person could try, only when the data supports them; "
    "otherwise an empty list. "
    "Use only numbers that appear in the health data. "
    "This is general wellness context, not medical advice. "
    "Do not suggest medication changes.");

QString narrativeQuestion(const QString& question, const QString& reply) {
    QString shown = reply;
    // Only the copy placed in the request is shortened, and cutting by grapheme never splits a
    // combined character.
    if (graphemeCount(shown) > 1500) shown = graphemePrefix(shown, 1500) + QStringLiteral("\u2026");
    return QStringLiteral("Write the page for this question: ") + question +
           QStringLiteral("\nThe answer already given was: ") + shown;
}

namespace {

// A missing member or one of another type gives an empty string; for the title and summary,
// checked turns that into a refusal.
QString stringMember(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString().trimmed() : QString();
}

QStringList stringItems(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    QStringList out;
    if (!v.isArray()) return out;
    for (const QJsonValue& e : v.toArray()) {
        if (!e.isString()) continue;
        const QString t = e.toString().trimmed();
        if (!t.isEmpty()) out.append(t);
    }
    return out;
}

bool lengthWithin(const QString& s, qsizetype low, qsizetype high) {
    const qsizetype n = graphemeCount(s);
    return n >= low && n <= high;
}

// Only the first three items are looked at, and one of unfit length is dropped without a
// replacement: lengths 5, 50, 60 and 70 keep the second and third.
QStringList keptItems(const QStringList& items) {
    QStringList out;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, items.size()); ++i)
        if (lengthWithin(items.at(i), 8, 220)) out.append(items.at(i));
    return out;
}

// Lets phrases such as "3 nights" or "31 days" through without the number standing in the data; 32
// has to be found there.
bool isSmallWholeNumber(const QString& number) {
    const auto n = parseInt64(number);
    return n && *n <= 31 && !number.startsWith(u'+');
}

} // namespace

// Absent only when the answer holds no JSON object. Missing members still give a narrative, which
// is left for checked to judge.
std::optional<Narrative> parseNarrative(const QString& answer) {
    const std::optional<QJsonObject> object = json::objectInReply(answer);
    if (!object) return std::nullopt;
    const QJsonObject& o = *object;
    return Narrative{stringMember(o, QStringLiteral("title")), stringMember(o, QStringLiteral("summary")),
                     stringItems(o, QStringLiteral("points")), stringItems(o, QStringLiteral("next"))};
}

QStringList numbers(const QString& text) {
    return numberTokens(text).value_or(QStringList());
}

// An unfit title or summary refuses the whole narrative, while an unfit point or suggestion is
// merely left out. The wording and number checks then run on what is kept, so a dropped item
// cannot cause a refusal, but one bad phrase or number in a kept item refuses everything.
std::optional<Narrative> checked(const Narrative& narrative, const QString& slice, const QString& reply,
                                 const QList<ArtifactSeries>& series) {
    if (!lengthWithin(narrative.title, 3, 60)) return std::nullopt;
    if (narrative.title.contains(u'{') || narrative.title.contains(QStringLiteral("...")))
        return std::nullopt;
    if (!lengthWithin(narrative.summary, 40, 700)) return std::nullopt;
    Narrative kept{narrative.title, narrative.summary, keptItems(narrative.points),
                   keptItems(narrative.next)};

    const QString joined = (QStringList{kept.title, kept.summary} + kept.points + kept.next).join(u' ');
    const QString lower = joined.toLower();
    static const QStringList refused = {QStringLiteral("lorem"),   QStringLiteral("placeholder"),
                                        QStringLiteral("todo"),    QStringLiteral("[insert"),
                                        QStringLiteral("<"),       QStringLiteral("```"),
                                        QStringLiteral("as an ai")};
    for (const QString& r : refused)
        if (lower.contains(r)) return std::nullopt;

    std::set<QString> allowed;
    auto allow = [&](const QString& text) {
        for (const QString& n : numbers(text))
            allowed.insert(n);
    };
    allow(slice);
    allow(reply);
    // The tiles show means that need not occur in the slice: 50, 52 and 57 average 53. Allowing
    // the tile text lets the narrative quote the figures the page itself displays.
    for (const ArtifactSeries& s : series) {
        const ArtifactStat tile = stat(s);
        allow(tile.value + QLatin1Char(' ') + tile.detail);
    }
    for (const QString& n : numbers(joined))
        if (!allowed.contains(n) && !isSmallWholeNumber(n)) return std::nullopt;
    return kept;
}

// Pieces are trimmed and joined with one space, so line breaks between sentences disappear. Blank
// pieces do not count towards the limit, and a text without any sentence comes back as it was.
QString firstSentences(const QString& text, int count) {
    QStringList collected;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    qsizetype start = 0;
    while (collected.size() < count) {
        const qsizetype end = finder.toNextBoundary();
        if (end < 0) break;
        if (end <= start) continue;
        const QString piece = text.mid(start, end - start).trimmed();
        start = end;
        if (!piece.isEmpty()) collected.append(piece);
    }
    if (collected.isEmpty()) return text;
    return collected.join(u' ');
}

QString sentence(const ArtifactSeries& series) {
    double low = 0, high = 0;
    // Without points there is no element to read the extremes from, so the iterators may be used
    // only inside this check.
    if (!series.points.isEmpty()) {
        const auto [lo, hi] = std::minmax_element(
            series.points.begin(), series.points.end(),
            [](const ArtifactPoint& a, const ArtifactPoint& b) { return a.value < b.value; });
        low = lo->value;
        high = hi->value;
    }
    // Values 50, 52 and 57 of a bpm series give "Resting heart rate averaged 53 bpm over 3 days,
    // from 50 bpm to 57 bpm."
    return series.name + QStringLiteral(" averaged ") + format(mean(series), series) +
           QStringLiteral(" over ") + QString::number(series.points.size()) + QStringLiteral(" days, from ") +
           format(low, series) + QStringLiteral(" to ") + format(high, series) + QStringLiteral(".");
}

// Removes closing punctuation and at most one opening: "Can you show me my sleep this week?"
// becomes "Show me my sleep this week". What remains must have 6 to 64 characters and two words;
// otherwise fallback names the page after its measures.
std::optional<QString> titleFrom(const QString& question) {
    QString text = question.trimmed();
    while (!text.isEmpty() && (text.endsWith(u'?') || text.endsWith(u'.') || text.endsWith(u'!')))
        text.chop(1);
    static const QStringList openings = {
        QStringLiteral("please "),   QStringLiteral("can you "),   QStringLiteral("could you "),
        QStringLiteral("show me "),  QStringLiteral("visualize "), QStringLiteral("visualise "),
        QStringLiteral("identify "), QStringLiteral("draw "),      QStringLiteral("make "),
        QStringLiteral("create "),   QStringLiteral("give me "),   QStringLiteral("chart "),
        QStringLiteral("plot ")};
    const QString lower = text.toLower();
    for (const QString& opening : openings) {
        // The openings are ASCII, so a lowered text that starts with one has the
        // same number of code units in front as the text itself.
        if (lower.startsWith(opening) && text.size() >= opening.size()) {
            text = text.mid(opening.size());
            break;
        }
    }
    if (!lengthWithin(text, 6, 64)) return std::nullopt;
    if (text.split(u' ', Qt::SkipEmptyParts).size() < 2) return std::nullopt;
    return firstUpper(text);
}

Narrative fallback(const QString& question, const QString& reply, const QList<ArtifactSeries>& series,
                   const std::optional<QString>& /*chip*/) {
    Narrative n;
    if (auto t = titleFrom(question)) {
        n.title = *t;
    } else {
        QStringList names;
        for (qsizetype i = 0; i < std::min<qsizetype>(3, series.size()); ++i)
            names.append(series.at(i).name);
        n.title = names.join(QStringLiteral(", "));
    }
    // The answer as the conversation shows it: its words, without the Markdown
    // marks that would stand on the page as stray characters.
    const QString lead = firstSentences(ChatMarkdown::words(reply).trimmed(), 3);
    const QString lower = lead.toLower();
    static const QStringList doubtful = {QStringLiteral("not enough"), QStringLiteral("do not have"),
                                         QStringLiteral("don't have"), QStringLiteral("cannot"),
                                         QStringLiteral("can't"),      QStringLiteral("unable"),
                                         QStringLiteral("no data")};
    // The reply's first sentences serve as the summary only within the length limits checked also
    // uses, and only if they contain none of the doubtful phrases. Otherwise the summary is one
    // computed sentence per series, so a reply that says it has no data does not stand above
    // charts.
    bool fromSeries = !lengthWithin(lead, 40, 700);
    for (const QString& d : doubtful)
        fromSeries = fromSeries || lower.contains(d);
    if (fromSeries) {
        QStringList sentences;
        for (const ArtifactSeries& s : series)
            sentences.append(sentence(s));
        n.summary = sentences.join(u' ');
    } else {
        n.summary = lead;
    }
    return n;
}

} // namespace vitrel::PageBuilder
