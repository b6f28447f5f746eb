/*
 * Holds the instructions for a Lab explanation and decides whether a model's reply keeps to its
 * receipt. LabReceipt::allows walks the citations from left to right and checks the numbers before
 * each one against the cited line, then leaves the timing rule to LabTiming::allows. That rule
 * reads the ids through cited, which takes them from pieces, the same cut that is used for
 * display.
 */
#include "common/Numbers.h"
#include "common/Regex.h"
#include "lab/LabReceipt.h"
#include "lab/LabTiming.h"

#include <QRegularExpression>

#include <algorithm>

namespace vitrel {

namespace LabReceipt {

// The bracket form shown here must stay one that citation() matches, and the sentence on t.1 to
// t.3 states what LabTiming::allows enforces. A new wording needs a new promptVersion, as stored
// replies keep that tag.
const QString system = QStringLiteral(
    "Write one paragraph about this Lab result. "
    "Use only numbers that appear in the receipt, and after each number put the id of the field it came from "
    "in "
    "brackets, like 1 h 21 min [m.with]. "
    "Say coincided with, or was higher or lower. "
    "Do not say caused, improved, or that the person should start or stop anything. "
    "If the receipt has timing lines (t.1, t.2, t.3), describe all three or none; never pick one as the true "
    "or "
    "best timing. "
    "If it has a repeat line, you may name what differed between tries; never pick a try or call the result "
    "confirmed. "
    "This is general wellness context, not medical advice.");

namespace {

// Case-sensitive: a bracket holding a capital is no citation.
const QRegularExpression& citation() {
    // An id starts with a small letter, so "[t.1]" is a citation while "[1]" is not; the latter
    // stays in the text and its 1 is checked like any other number.
    thread_local const QRegularExpression pattern = regex(QStringLiteral("\\[([a-z][a-z0-9._-]*)\\]"));
    return pattern;
}

// The same with one optional blank before the bracket, which leaves the text.
const QRegularExpression& citationWithBlank() {
    thread_local const QRegularExpression pattern = regex(QStringLiteral("\\s?\\[([a-z][a-z0-9._-]*)\\]"));
    return pattern;
}

// Every number of the text is among the allowed ones; false when the numbers
// cannot be read at all.
bool onlyAllowed(const QString& text, const QStringList& allowed) {
    const std::optional<QStringList> numbers = numberTokens(text);
    if (!numbers) return false;
    // Tokens are compared as text, with no rounding or tolerance. Text without numbers passes.
    return std::all_of(numbers->begin(), numbers->end(),
                       [&](const QString& n) { return allowed.contains(n); });
}

} // namespace

bool allows(const QString& reply, const QString& receipt) {
    const std::map<QString, QString> fields = parse(receipt);
    // Without field lines there is nothing a reply could stand on.
    if (fields.empty()) return false;
    const QRegularExpression& pattern = citation();
    if (!pattern.isValid()) return false;
    qsizetype cursor = 0;
    for (auto it = pattern.globalMatch(reply); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const auto line = fields.find(m.captured(1));
        if (line == fields.end()) return false;
        const std::optional<QStringList> allowed = numberTokens(line->second);
        // For a line "With: 1 h 21 min", the reply "1 h 21 min [m.with]" passes because 1 and 21
        // are both on it; "1 h 25 min [m.with]" fails on 25.
        if (!allowed || !onlyAllowed(reply.mid(cursor, m.capturedStart() - cursor), *allowed)) return false;
        // Moving past the bracket keeps digits inside an id, such as the 1 of t.1, from being
        // checked as numbers.
        cursor = m.capturedEnd();
    }
    // An empty list allows no number at all. A reply without citations is checked here as a whole,
    // so it passes only when it is free of numbers.
    if (!onlyAllowed(reply.mid(cursor), {})) return false;
    return LabTiming::allows(reply, fields);
}

std::vector<Piece> pieces(const QString& reply) {
    const QRegularExpression& pattern = citationWithBlank();
    if (!pattern.isValid()) return {{reply, std::nullopt}};
    std::vector<Piece> out;
    auto add = [&](const QString& text, std::optional<QString> id) {
        // An empty text with an id is kept: in "[m.with][m.without]" the second piece has no text,
        // yet cited must still report its id.
        if (text.isEmpty() && !id) return;
        out.push_back({text, std::move(id)});
    };
    qsizetype cursor = 0;
    for (auto it = pattern.globalMatch(reply); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        add(reply.mid(cursor, m.capturedStart() - cursor), m.captured(1));
        cursor = m.capturedEnd();
    }
    add(reply.mid(cursor), std::nullopt);
    return out;
}

QStringList cited(const QString& reply) {
    QStringList out;
    for (const Piece& p : pieces(reply))
        if (p.id) out.append(*p.id);
    return out;
}

} // namespace LabReceipt

bool LabTiming::allows(const QString& reply, const std::map<QString, QString>& fields) {
    static const QStringList windows{QStringLiteral("t.1"), QStringLiteral("t.2"), QStringLiteral("t.3")};
    // The rule applies only when the receipt has all three windows.
    for (const QString& id : windows)
        if (!fields.contains(id)) return true;
    const QStringList ids = LabReceipt::cited(reply);
    // Counts windows, not citations, so repeats do not help: t.1 twice and t.2 once makes 2 and is
    // refused.
    const auto count =
        std::count_if(windows.begin(), windows.end(), [&](const QString& w) { return ids.contains(w); });
    return count == 0 || count == 3;
}

} // namespace vitrel
