/*
 * Turns a model's free-form reply into the report blocks that can be shown, with a record of what
 * was wrong. validate cuts the JSON out, removes unknown look words, drops blocks the schema
 * rejects, decodes the rest and passes them to check. That function filters block by block and
 * then trims by type and by total. Problems travel as ReportIssue entries tagged with a stage,
 * which the scoring methods read back. The look words must go before the schema runs, since a
 * violation outside the blocks makes the whole reply fatal there.
 */
#include "report/checks/ReportValidator.h"

#include "common/Json.h"
#include "common/Regex.h"
#include "common/Text.h"
#include "report/records/ReportContract.h"
#include "report/checks/ReportCopy.h"
#include "report/records/ReportLook.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTextBoundaryFinder>

#include <map>

namespace vitrel {

// Derives the score from the recorded issues each time it is asked, so nothing has to be kept in
// step when issues are added. Several issues of one stage fail that stage once.
QList<std::pair<ReportIssue::Stage, bool>> ReportValidation::checks() const {
    using S = ReportIssue::Stage;
    QList<std::pair<S, bool>> out;
    for (const S stage : {S::parse, S::schema, S::refs, S::copy, S::budget}) {
        bool passed = true;
        for (const ReportIssue& issue : issues)
            if (issue.stage == stage) passed = false;
        out.append({stage, passed});
    }
    return out;
}

// Issues of stages refs, refs and budget fail two stages, which leaves parse, schema and copy
// passed and gives 3.
int ReportValidation::passedCount() const {
    int n = 0;
    for (const auto& check : checks())
        if (check.second) ++n;
    return n;
}

namespace ReportValidator {

namespace {

using S = ReportIssue::Stage;

const QString kParseFailure = QStringLiteral("The reply is not JSON.");
const QString kUnreadable = QStringLiteral("The blocks could not be read.");
// Limits how many violations a fatal result lists: with 20 violations the first 8 are reported.
constexpr qsizetype kMostFatalIssues = 8;

// The blocks and look words keep their empty defaults, which is what the fatal flag promises to
// readers.
ReportValidation fatalResult(QList<ReportIssue> issues) {
    ReportValidation v;
    v.issues = std::move(issues);
    v.fatal = true;
    return v;
}

// A value the model put where a word belongs, as it is shown in a message: a
// text as it is, anything else as its JSON.
QString valueText(const QJsonValue& v) {
    // Text is returned without JSON quotes because the callers add their own. A value that cannot
    // be written as JSON becomes an empty text.
    if (v.isString()) return v.toString();
    return QString::fromUtf8(json::writeCompact(v).value_or(QByteArray()));
}

// Step 3 of validate: look words the page cannot use are removed, so the
// defaults apply, and each removal is noted.
QList<ReportIssue> setAsideUnknownWords(QJsonObject& doc) {
    QList<ReportIssue> issues;
    const std::pair<QString, const QStringList*> vocabularies[] = {
        {QStringLiteral("style"), &ReportContract::styles},
        {QStringLiteral("mood"), &ReportContract::moods},
        {QStringLiteral("framing"), &ReportShell::framings},
    };
    for (const auto& [key, words] : vocabularies) {
        // A missing word is no problem and leaves no issue. A word that is present but null, a
        // number or not in the list is removed and noted.
        if (!doc.contains(key)) continue;
        const QJsonValue v = doc.value(key);
        if (v.isString() && words->contains(v.toString())) continue;
        doc.remove(key);
        issues << ReportIssue{S::schema, std::nullopt,
                              QStringLiteral("Unknown ") + key + QStringLiteral(" ") + inQuotes(valueText(v)) +
                                  QStringLiteral("; the default is used."),
                              QStringLiteral("ignored")};
    }
    // When the blocks do not read as an array of objects they stay untouched, and the schema check
    // in validate decides about them.
    const std::optional<QJsonArray> blocks = json::objectArray(doc.value(QLatin1String("blocks")));
    if (!blocks) return issues;
    QJsonArray changed = *blocks;
    bool anyChange = false;
    for (qsizetype i = 0; i < changed.size(); ++i) {
        // This is a copy, as JSON values are not edited in place: a changed block has to be put
        // back into the array, and the array back into the document, or the removal is lost.
        QJsonObject block = changed.at(i).toObject();
        // Only a cover has its tone checked here; a tone on another type of block is left for the
        // schema.
        if (block.value(QLatin1String("type")) != QJsonValue(QStringLiteral("cover")) ||
            !block.contains(QLatin1String("tone")))
            continue;
        const QJsonValue tone = block.value(QLatin1String("tone"));
        if (tone.isString() && ReportContract::tones.contains(tone.toString())) continue;
        block.remove(QLatin1String("tone"));
        changed.replace(i, block);
        anyChange = true;
        issues << ReportIssue{S::schema, i,
                              QStringLiteral("Unknown cover tone ") + inQuotes(valueText(tone)) +
                                  QStringLiteral("; neutral is used."),
                              QStringLiteral("ignored")};
    }
    if (anyChange) doc.insert(QLatin1String("blocks"), changed);
    return issues;
}

// The block a schema violation lies in, from the path it starts with.
std::optional<qsizetype> violatedBlock(const QString& violation) {
    // Compiled once per thread and anchored at the start, so an index deeper in the path is not
    // taken for the block. A path starting "$.blocks[3]" gives 3, while "$.style" or "$.blocks"
    // without an index gives nothing.
    thread_local const QRegularExpression re = regex(QStringLiteral(R"(^\$\.blocks\[(\d+)\])"));
    if (!re.isValid()) return std::nullopt;
    const QRegularExpressionMatch m = re.match(violation);
    if (!m.hasMatch()) return std::nullopt;
    // Only ASCII digits read as a number; the paths are written with nothing else.
    bool ok = false;
    // A number too large for 64 bits fails to convert and counts as no block, which sends validate
    // down its fatal path.
    const qsizetype n = m.captured(1).toLongLong(&ok);
    return ok ? std::optional<qsizetype>(n) : std::nullopt;
}

} // namespace

std::optional<QString> extractJSON(const QString& text) {
    // A brace that a combining mark or the like joins into a larger character
    // is not a brace of its own.
    QTextBoundaryFinder bounds(QTextBoundaryFinder::Grapheme, text);
    // Tests that a character boundary lies both before and after the brace. A brace followed by a
    // combining accent fails the second test and is skipped.
    auto alone = [&](qsizetype i) {
        bounds.setPosition(i);
        if (!bounds.isAtBoundary()) return false;
        bounds.setPosition(i + 1);
        return bounds.isAtBoundary();
    };
    qsizetype first = -1;
    for (qsizetype i = text.indexOf(u'{'); i >= 0; i = text.indexOf(u'{', i + 1))
        if (alone(i)) {
            first = i;
            break;
        }
    qsizetype last = -1;
    // The guard at position 0 is needed because lastIndexOf reads a start of -1 as the last
    // character. Without it, a joined brace at the very start would send the search back to the
    // end and the loop would not finish.
    for (qsizetype i = text.lastIndexOf(u'}'); i >= 0; i = i > 0 ? text.lastIndexOf(u'}', i - 1) : -1)
        if (alone(i)) {
            last = i;
            break;
        }
    // Also covers a closing brace that stands before the first opening one. In the text: Here:
    // {"a":1} ok, first is 6 and last is 12, so 7 characters are cut out.
    if (first < 0 || last <= first) return std::nullopt;
    return text.mid(first, last - first + 1);
}

std::set<qsizetype> essentials(const QList<ReportBlock>& blocks, qint64 max) {
    std::set<qsizetype> taken;
    // A budget of zero or less keeps nothing, so check then trims each remaining block.
    if (max <= 0) return taken;
    // The order of the types outranks the order of the blocks: a cover at position 5 is chosen
    // over a headline at position 0.
    auto firstOf = [&](std::initializer_list<const char*> types) -> std::optional<qsizetype> {
        for (const char* type : types)
            for (qsizetype i = 0; i < blocks.size(); ++i)
                if (blocks.at(i).type() == QLatin1String(type)) return i;
        return std::nullopt;
    };
    const std::optional<qsizetype> picks[] = {
        firstOf({"cover", "headline"}),
        firstOf({"chart", "then_vs_now", "one_picture", "comparison"}),
        firstOf({"checklist"}),
        firstOf({"disclosure"}),
    };
    // Picks are taken in the order listed until the budget is full, so a tight budget loses the
    // disclosure first. With a budget of 3 and all four present, only the first three get in.
    for (const std::optional<qsizetype>& pick : picks)
        if (pick && qint64(taken.size()) < max) taken.insert(*pick);
    // Fills the remaining room from the top. Inserting a position already taken does not grow the
    // set, so it costs no room. With picks 0, 2 and 4 and a budget of 4, position 1 is added and
    // the result is 0, 1, 2, 4.
    for (qsizetype i = 0; i < blocks.size() && qint64(taken.size()) < max; ++i)
        taken.insert(i);
    return taken;
}

ReportValidation check(const QList<ReportBlock>& blocks, const ReportRegistry& registry,
                       const ReportBudget& budget, const std::optional<ReportBlock>& fallbackChart) {
    ReportValidation out;
    // Each survivor with its position in the given list, which the issues name.
    QList<std::pair<qsizetype, ReportBlock>> survivors;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        // Works on a copy, since the block may be replaced or rewritten below while the caller's
        // list stays as it is.
        ReportBlock block = blocks.at(i);
        if (const ReportBlock::Chart* chart = block.as<ReportBlock::Chart>();
            chart && !ReportContract::renderedChartKinds().contains(chart->chartKind)) {
            // The issue has to be built before the fallback is assigned, because chart points into
            // block and its kind is named in the message.
            out.issues << ReportIssue{S::capability, i,
                                      QStringLiteral("No renderer for ") + chart->chartKind +
                                          QStringLiteral(" yet."),
                                      fallbackChart ? QStringLiteral("replaced") : QStringLiteral("dropped")};
            if (!fallbackChart) continue;
            // The replacement does not skip ahead: it goes through the reference and copy checks
            // like any other block and can still be dropped.
            block = *fallbackChart;
        }
        if (const std::optional<QString> problem = refProblem(block, registry)) {
            out.issues << ReportIssue{S::refs, i, *problem, QStringLiteral("dropped")};
            continue;
        }
        const ReportCopy::Verdict verdict = ReportCopy::check(block);
        if (const auto* rejected = std::get_if<ReportCopy::Rejected>(&verdict)) {
            out.issues << ReportIssue{S::copy, i, rejected->message, QStringLiteral("dropped")};
            continue;
        }
        // A verdict that is neither a rejection nor a rewrite lets the block through unchanged and
        // without an issue.
        if (const auto* rewritten = std::get_if<ReportCopy::Rewritten>(&verdict)) {
            out.issues << ReportIssue{S::copy, i,
                                      QStringLiteral("Rewrote ") +
                                          rewritten->notes.join(QStringLiteral(", ")) + QStringLiteral("."),
                                      QStringLiteral("rewritten")};
            block = rewritten->block;
        }
        survivors.append({i, std::move(block)});
    }

    QList<std::pair<qsizetype, ReportBlock>> capped;
    // Counting starts only after the drops above, so a rejected block does not use up its type's
    // allowance. With a cap of 1, the first survivor of a type brings the count to 1 and stays;
    // the second brings it to 2 and is trimmed.
    std::map<QString, qint64> counts;
    for (auto& survivor : survivors) {
        const QString type = survivor.second.type();
        const qint64 cap = ReportBudget::cap(type);
        if (++counts[type] > cap) {
            out.issues << ReportIssue{S::budget, survivor.first,
                                      QStringLiteral("More than ") + QString::number(cap) +
                                          QStringLiteral(" ") + type + QStringLiteral(" block."),
                                      QStringLiteral("trimmed")};
            continue;
        }
        capped.append(std::move(survivor));
    }

    if (qint64(capped.size()) > budget.maxBlocks) {
        QList<ReportBlock> list;
        for (const auto& c : capped)
            list << c.second;
        // These positions count within the capped list, not the list the caller gave. If the
        // capped blocks came from positions 0, 2 and 5, trimming k = 2 must report 5, which is why
        // the original position is carried along.
        const std::set<qsizetype> keep = essentials(list, budget.maxBlocks);
        for (qsizetype k = 0; k < capped.size(); ++k) {
            if (keep.count(k)) {
                out.blocks << capped.at(k).second;
                continue;
            }
            out.issues << ReportIssue{S::budget, capped.at(k).first,
                                      QStringLiteral("Over the ") + QString::number(budget.maxBlocks) +
                                          QStringLiteral("-block budget."),
                                      QStringLiteral("trimmed")};
        }
    } else {
        for (const auto& c : capped)
            out.blocks << c.second;
    }
    return out;
}

ReportValidation validate(const QString& reply, const ReportRegistry& registry, const ReportBudget& budget,
                          const std::optional<ReportBlock>& fallbackChart) {
    // Shared by both early failures: no usable pair of braces, and text between them that does not
    // parse.
    const ReportIssue parseFailure{S::parse, std::nullopt, kParseFailure, QString()};
    const std::optional<QString> cut = extractJSON(reply);
    if (!cut) return fatalResult({parseFailure});
    const Result<QJsonValue> parsed = json::parse(cut->toUtf8());
    if (!parsed) return fatalResult({parseFailure});

    QJsonValue value = parsed.value();
    QList<ReportIssue> issues;
    if (value.isObject()) {
        QJsonObject doc = value.toObject();
        issues << setAsideUnknownWords(doc);
        value = doc;
    }

    // Built on the first call and reused by later ones.
    static const QJsonObject schema = ReportContract::jsonSchema(false);
    // The root name passed here must stay "$", as violatedBlock recognises block paths by that
    // start.
    const QStringList violations = ReportContract::schemaErrors(value, schema, QStringLiteral("$"));
    if (!violations.isEmpty()) {
        QList<qsizetype> numbers;
        bool allInBlocks = true;
        for (const QString& v : violations) {
            const std::optional<qsizetype> n = violatedBlock(v);
            // One violation outside the blocks settles that the reply is fatal, so the numbers
            // need not be complete after this. When the loop runs to its end, numbers and
            // violations match entry by entry, which the issues below rely on.
            if (!n) {
                allInBlocks = false;
                break;
            }
            numbers << *n;
        }
        const QJsonValue blocksValue = value.toObject().value(QLatin1String("blocks"));
        // The set merges several violations of one block. For three blocks with violations in 0, 2
        // and 2 it holds two entries, fewer than three, so block 1 can be saved; if all three were
        // broken the reply would be fatal.
        const std::set<qsizetype> broken(numbers.cbegin(), numbers.cend());
        if (allInBlocks && value.isObject() && blocksValue.isArray() &&
            qsizetype(broken.size()) < blocksValue.toArray().size()) {
            for (qsizetype k = 0; k < violations.size(); ++k)
                issues << ReportIssue{S::schema, numbers.at(k), violations.at(k), QStringLiteral("dropped")};
            const QJsonArray all = blocksValue.toArray();
            QJsonArray kept;
            for (qsizetype i = 0; i < all.size(); ++i)
                if (!broken.count(i)) kept.append(all.at(i));
            QJsonObject doc = value.toObject();
            doc.insert(QLatin1String("blocks"), kept);
            value = doc;
        } else {
            // A fatal result carries only these violations, without a block position; the look
            // word notes gathered earlier are not part of it.
            QList<ReportIssue> fatal;
            for (qsizetype k = 0; k < violations.size() && k < kMostFatalIssues; ++k)
                fatal << ReportIssue{S::schema, std::nullopt, violations.at(k), QString()};
            return fatalResult(fatal);
        }
    }

    // The document is written out again because the draft is read from text, and value may differ
    // from the reply by now.
    const std::optional<QByteArray> text = json::writeCompact(value);
    if (!text) return fatalResult({ReportIssue{S::schema, std::nullopt, kUnreadable, QString()}});
    const ReportRead<ReportDraft> draft = ReportDraft::readText(*text);
    if (!draft.ok()) return fatalResult({ReportIssue{S::schema, std::nullopt, kUnreadable, QString()}});

    ReportValidation out = check(draft->blocks, registry, budget, fallbackChart);
    // Puts the look word and schema issues before those of check, which keeps the list in the
    // order found.
    out.issues = issues + out.issues;
    out.style = draft->style;
    out.mood = draft->mood;
    out.framing = draft->framing;
    return out;
}

} // namespace ReportValidator

} // namespace vitrel
