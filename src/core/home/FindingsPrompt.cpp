/*
 * Builds the text block of findings that goes with a chat question. The library form reads a
 * snapshot, the snapshot form gathers the findings and widens the patterns if the question calls
 * for it, and the last form fits the lines into the budget. Sizes are counted in graphemes, header
 * included.
 */
#include "home/FindingsPrompt.h"

#include "common/Keywords.h"
#include "common/Text.h"

#include <QStringList>

#include <algorithm>
#include <numeric>

namespace vitrel::Findings {

namespace {

const QString kHeader = QStringLiteral("FINDINGS (the phone's own results)");
constexpr qsizetype kCompactBudget = 450;
constexpr qsizetype kFullBudget = 900;

} // namespace

bool asksAboutPatterns(const QString& question) {
    static const QStringList keywords{
        QStringLiteral("why"),         QStringLiteral("pattern"),      QStringLiteral("patterns"),
        QStringLiteral("correlation"), QStringLiteral("correlations"), QStringLiteral("linked"),
        QStringLiteral("affects"),     QStringLiteral("affect"),
    };
    // The question is lowered first because the keywords are in lower case.
    return KeywordMatch::any(question.toLower(), keywords);
}

QString block(const std::vector<Finding>& findings, bool compact) {
    const qsizetype budget = compact ? kCompactBudget : kFullBudget;
    std::vector<QString> lines;
    std::vector<qsizetype> lengths;
    for (const Finding& f : findings) {
        lines.push_back(f.line);
        lengths.push_back(graphemeCount(f.line));
    }
    // Least severe first; among equals the earlier finding goes first.
    std::vector<size_t> dropOrder(findings.size());
    // Positions are sorted instead of the findings, so the surviving lines keep their original
    // order.
    std::iota(dropOrder.begin(), dropOrder.end(), size_t(0));
    std::stable_sort(dropOrder.begin(), dropOrder.end(),
                     [&](size_t a, size_t b) { return findings[a].severity < findings[b].severity; });

    // A dropped line still counts its line feed.
    qsizetype size = graphemeCount(kHeader);
    for (qsizetype n : lengths)
        size += n + 1;
    // In the compact form three lines of 150 come to 34 + 3 * 151 = 487, over 450; dropping one
    // leaves 337 and the loop stops. A single line too long for the budget is dropped too, never
    // cut short.
    for (size_t next = 0; size > budget && next < dropOrder.size(); ++next) {
        const size_t i = dropOrder[next];
        size -= lengths[i];
        lengths[i] = 0;
        lines[i].clear();
    }

    QStringList kept;
    for (const QString& line : lines)
        if (!line.isEmpty()) kept.append(line);
    // A header without lines would say nothing, so the whole block is empty.
    if (kept.isEmpty()) return QString();
    return kHeader + u'\n' + kept.join(u'\n');
}

QString block(const PhoneLibrary& library, const QString& question, bool compact, const QDateTime& now) {
    return block(PhoneData::read(library), question, compact, now);
}

QString block(const PhoneData& data, const QString& question, bool compact, const QDateTime& now) {
    std::vector<Finding> findings = fromData(data, now, QTimeZone::systemTimeZone());
    if (asksAboutPatterns(question)) {
        const auto all = patternsOf(data.correlations, true);
        if (all) {
            std::erase_if(findings, [](const Finding& f) { return f.id == QLatin1String("patterns"); });
            // Placed last, the full list is the last of the info lines to be dropped when space
            // runs out.
            findings.push_back(*all);
        }
    }
    return block(findings, compact);
}

} // namespace vitrel::Findings
