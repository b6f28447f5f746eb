/*
 * Builds the text a model gets about a person's ticked notes and turns its reply into a proposal
 * that the test itself bears out. payload() puts the receipt and the notes into the user message,
 * and parse() later checks the reply against the same experiment, result and ticked ids, so both
 * need the same inputs. Separately, coverage() counts how the notes spread over the two sides, and
 * Coverage words that spread and warns when it is lopsided. Nothing is kept between calls.
 */
#include "lab/LabContext.h"

#include "common/Json.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "lab/LabReceipt.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <map>
#include <set>

namespace vitrel::LabContext {

// The JSON keys named here are the ones parse() and entry() read, so a renamed key must change in
// both places. The limits on numbers and on dates are checked again in code.
const QString system = QStringLiteral(
    "You read a person's own notes about the days of a Lab test and name at most one context that shows up "
    "across "
    "several notes, such as late meals or a work deadline. "
    "Return only JSON: {\"label\":\"<a few words, no "
    "numbers>\",\"dates\":[{\"date\":\"yyyy-MM-dd\",\"fragment\":"
    "\"<exact words from that note>\"}],\"unclear\":\"<what the notes do not say, no "
    "numbers>\",\"test\":\"<one "
    "next test in words, no numbers>\"}. "
    "Use only dates listed under Notes. "
    "Do not work out any number, do not say a day should be left out, and do not say whether a day was sick, "
    "drinking or a missed dose. "
    "If no context shows up, return {\"label\":\"\",\"dates\":[]}.");

namespace {

const QString dot = QStringLiteral(" \u00B7 ");

bool counted(const LabDay& d) {
    return d.state.state == LabDayState::Case::counted;
}

// A text the model wrote that may be shown: not empty and without a number.
// When numbers cannot be read the text is refused.
std::optional<QString> wordsOnly(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    const QString text = value.toString().trimmed();
    const std::optional<QStringList> numbers = numberTokens(text);
    if (text.isEmpty() || !numbers || !numbers->isEmpty()) return std::nullopt;
    return text;
}

// Day key -> the lowered texts of its ticked notes.
std::map<QString, QStringList> tickedTexts(const LabExperiment& experiment, const QSet<QString>& ticked) {
    // Texts are lowered and then normalised, exactly as entry() treats a quoted fragment. If only
    // one side were changed, quotes differing in case or in composed accents would no longer be
    // found.
    std::map<QString, QStringList> out;
    for (const LabNote& n : experiment.notes)
        if (ticked.contains(n.id)) out[n.date].append(nfc(n.text.toLower()));
    return out;
}

std::optional<LabContextDate> entry(const QJsonObject& o, const std::set<QString>& allowed,
                                    const std::map<QString, QStringList>& texts) {
    const QString date = trimWhitespace(o.value(QStringLiteral("date")).toString());
    const auto notes = texts.find(date);
    // A date needs both a counted day and a ticked note. Notes on other days are sent by payload()
    // too, so the model may well name such a day, and it is dropped here.
    if (!allowed.contains(date) || notes == texts.end()) return std::nullopt;
    LabContextDate out{date, std::nullopt};
    const QJsonValue fragment = o.value(QStringLiteral("fragment"));
    if (fragment.isString()) {
        const QString words = fragment.toString().trimmed();
        const QString lowered = nfc(words.toLower());
        // The quote must lie within a single note, as texts of one day are searched one by one. A
        // quote that is not found costs only the fragment: the date stays. The words are kept in
        // the model's own casing, not the lowered form used for the search.
        if (!words.isEmpty() && std::any_of(notes->second.begin(), notes->second.end(),
                                            [&](const QString& t) { return t.contains(lowered); }))
            out.fragment = words;
    }
    return out;
}

} // namespace

QString Coverage::line() const {
    return QStringLiteral("Notes on ") + QString::number(withNoted) + QStringLiteral(" of ") +
           QString::number(withTotal) + QStringLiteral(" with-days and ") + QString::number(withoutNoted) +
           QStringLiteral(" of ") + QString::number(withoutTotal) + QStringLiteral(" without-days.");
}

std::optional<QString> Coverage::warning() const {
    // Both totals are divisors below, and a side without counted days cannot be compared.
    if (withTotal < 1 || withoutTotal < 1) return std::nullopt;
    // A gap of one or two noted days is too small to warn about, whatever the shares are.
    if (std::abs(withNoted - withoutNoted) < 3) return std::nullopt;
    const double withShare = double(withNoted) / double(withTotal);
    const double withoutShare = double(withoutNoted) / double(withoutTotal);
    // Silent unless the larger share is at least twice the smaller. With 6 of 10 and 2 of 10, 2 ×
    // 0.2 = 0.4 is not above 0.6, so the warning is given; with 7 of 10 and 4 of 10, 0.8 is above
    // 0.7 and nothing is said. Shares matter because the sides may differ in length: 3 of 10
    // against 6 of 20 passes the count check but is an even spread.
    if (2 * std::min(withShare, withoutShare) > std::max(withShare, withoutShare)) return std::nullopt;
    const QString side = withoutShare < withShare ? QStringLiteral("with") : QStringLiteral("without");
    return QStringLiteral("Most notes are on the ") + side +
           QStringLiteral(" side. Notes written after the fact can tell a neat story.");
}

Coverage coverage(const LabExperiment& experiment, const LabResult& result) {
    // A set of dates, so several notes on one day count as one noted day.
    std::set<QString> noted;
    for (const LabNote& n : experiment.notes)
        noted.insert(n.date);
    Coverage c;
    for (const LabDay& d : result.days) {
        if (!counted(d)) continue;
        const qint64 isNoted = noted.contains(d.date) ? 1 : 0;
        if (d.part == LabPart::with) {
            ++c.withTotal;
            c.withNoted += isNoted;
        } else if (d.part == LabPart::without) {
            ++c.withoutTotal;
            c.withoutNoted += isNoted;
        }
    }
    return c;
}

QString payload(const LabExperiment& experiment, const LabResult& result, const QString& receipt,
                const QSet<QString>& ticked, const std::function<QStringList(const QString&)>& labels) {
    std::map<QString, const LabDay*> days;
    for (const LabDay& d : result.days)
        days.emplace(d.date, &d); // the first day of a date stays
    std::vector<const LabNote*> notes;
    for (const LabNote& n : experiment.notes)
        if (ticked.contains(n.id)) notes.push_back(&n);
    // Ordered by date and then by id, so the message does not depend on the order in which the
    // experiment holds its notes.
    std::sort(notes.begin(), notes.end(), [](const LabNote* a, const LabNote* b) {
        if (a->date != b->date) return scalarLess(a->date, b->date);
        return scalarLess(a->id, b->id);
    });
    QStringList lines{receipt, QString(), QStringLiteral("Notes")};
    for (const LabNote* n : notes) {
        const auto day = days.find(n->date);
        // This stays for a day that is in the result but is not counted; a date the result lacks
        // altogether is outside the test.
        QString side = QStringLiteral("not counted");
        if (day == days.end())
            side = QStringLiteral("outside the test");
        else if (counted(*day->second))
            side = day->second->part == LabPart::with ? QStringLiteral("with-day")
                                                      : QStringLiteral("without-day");
        // An empty std::function throws when called, so a caller that passes no lookup gets lines
        // without the logged part.
        const QStringList logged = labels ? labels(n->date) : QStringList();
        const QString loggedPart =
            logged.isEmpty() ? QString()
                             : QStringLiteral(" \u00B7 logged: ") + logged.join(QStringLiteral(", "));
        lines.append(LabReceipt::oneLine(n->date + dot + side + dot + u'"' + n->text + u'"' + loggedPart));
    }
    return lines.join(u'\n');
}

std::optional<LabContextProposal> parse(const QString& reply, const LabExperiment& experiment,
                                        const LabResult& result, const QSet<QString>& ticked) {
    const std::optional<QJsonObject> object = json::objectInReply(reply);
    if (!object) return std::nullopt;
    // The label decides over the whole reply: if it is missing, empty or holds a number, no
    // proposal is made. The empty label the prompt asks for when no context shows up ends here.
    const std::optional<QString> label = wordsOnly(object->value(QStringLiteral("label")));
    if (!label) return std::nullopt;

    std::set<QString> allowed;
    for (const LabDay& d : result.days)
        if (counted(d)) allowed.insert(d.date);
    const std::map<QString, QStringList> texts = tickedTexts(experiment, ticked);

    LabContextProposal out{*label, {}, std::nullopt, std::nullopt};
    std::set<QString> seen;
    if (const auto entries = json::objectArray(object->value(QStringLiteral("dates")))) {
        for (const QJsonValue& e : *entries) {
            std::optional<LabContextDate> d = entry(e.toObject(), allowed, texts);
            // The first usable entry of a date wins. An entry that entry() refused does not mark
            // its date as seen, so a later one for that date can still be taken.
            if (d && seen.insert(d->date).second) out.dates.push_back(std::move(*d));
        }
    }
    if (out.dates.empty()) return std::nullopt;
    std::sort(out.dates.begin(), out.dates.end(),
              [](const LabContextDate& a, const LabContextDate& b) { return scalarLess(a.date, b.date); });
    // Unlike the label, these two are optional: a number in one of them drops that text and leaves
    // the rest of the proposal standing.
    out.unclear = wordsOnly(object->value(QStringLiteral("unclear")));
    out.test = wordsOnly(object->value(QStringLiteral("test")));
    return out;
}

} // namespace vitrel::LabContext
