/*
 * Decides when a result is due to be stored and builds the record for it. planKey joins a test's
 * settings into one text, current looks for a stored record carrying that text, and shouldFreeze
 * uses current to see whether the present plan is already covered. record stamps the same key on
 * the new entry. The key is worked out afresh on each call, so changing a setting stops older
 * records from matching, and setting it back makes them match again. The test is only read here,
 * so adding the returned record to its receipts is left to the caller.
 */
#include "lab/LabFreeze.h"

#include "common/Ids.h"
#include "common/Numbers.h"
#include "common/Text.h"

#include <QStringList>

#include <algorithm>

namespace vitrel::LabFreeze {

namespace {

// Ascending by scalar values; canonically equal texts fall back to their code
// units so that any order of the same list gives the same key.
QString sortedJoined(QStringList texts) {
    std::sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
        if (scalarLess(a, b)) return true;
        if (scalarLess(b, a)) return false;
        return a < b;
    });
    return texts.join(u',');
}

// Each limit belongs to the band above it: exactly 0.5 fails the second check and reads as
// Moderate. The checks must stay in rising order, since each relies on the earlier ones for its
// lower bound.
QString band(double size) {
    if (size < 0.2) return QStringLiteral("under 0.2 is No clear link");
    if (size < 0.5) return QStringLiteral("0.2 to 0.5 is Small");
    if (size < 0.8) return QStringLiteral("0.5 to 0.8 is Moderate");
    return QStringLiteral("0.8 or more is Clear");
}

} // namespace

// Stored records are matched by this text, so changing the order, the separators or a raw value
// would cut them off from their tests. An empty list still keeps its place between two bars. Day
// counts of 14, 14 and a gap of 3 give "14|14|3" in the middle. The watched metrics keep their
// given order, so reordering them makes a new key, while both exclusion lists are sorted first.
QString planKey(const LabExperiment& test) {
    QStringList also;
    for (LabMetric m : test.alsoWatch)
        also.append(rawValue(m));
    QStringList excluded;
    for (const LabChange& c : test.exclude)
        excluded.append(c.id());
    return QStringList{rawValue(test.change.kind),
                       test.change.key,
                       rawValue(test.metric),
                       also.join(u','),
                       rawValue(test.mode),
                       test.start,
                       QString::number(test.withoutDays),
                       QString::number(test.withDays),
                       QString::number(test.gapDays),
                       sortedJoined(excluded),
                       sortedJoined(test.excludeDates)}
        .join(u'|');
}

std::optional<LabReceiptRecord> current(const LabExperiment& test) {
    const QString key = planKey(test);
    // Receipts are stored oldest first, so searching from the back finds the newest record of this
    // plan when there are several.
    const auto found = std::find_if(test.receipts.rbegin(), test.receipts.rend(),
                                    [&](const LabReceiptRecord& r) { return textEqual(r.planKey, key); });
    if (found == test.receipts.rend()) return std::nullopt;
    return *found;
}

// An ended test is frozen even when its plan was not completed, since the status is checked before
// isComplete. The check for a current record comes ahead of both, which keeps a second call from
// asking for another record of the same plan.
bool shouldFreeze(const LabExperiment& test, const LabResult& result) {
    if (test.status == LabExperiment::Status::draft || test.deleted) return false;
    if (current(test)) return false;
    if (test.status == LabExperiment::Status::ended) return true;
    return result.isComplete;
}

LabReceiptRecord record(const LabExperiment& test, const LabResult& result,
                        const std::optional<LabSource>& source, const std::optional<QString>& dataUpTo,
                        const QString& now) {
    // The values are given by position, so their order has to follow the fields of
    // LabReceiptRecord.
    return {newId(),       LabReceiptRecord::currentSchema,
            now,           dataUpTo,
            planKey(test), result,
            source,        rule(result.primary)};
}

QString rule(const LabMetricResult& result) {
    // This return also guards the reads of result.size below, which need a value.
    if (result.verdict == LabVerdict::tooFew || !result.size)
        return QStringLiteral("Fewer than ") + QString::number(LabEngine::minimumPerSide) +
               QStringLiteral(" days with a number on a side, so no size is given.");
    // The band is chosen from the unrounded size, not from the two decimals shown in the text.
    QString text = QStringLiteral("Gap in middle values against the spread of the days: ") +
                   fixed(*result.size, 2) + QStringLiteral("; ") + band(*result.size) + u'.';
    if (result.mixed)
        text += QStringLiteral(
            " The first and second half pointed different ways, so it is mixed and at most Small.");
    // The smaller side decides: 9 days against 20 adds this sentence, 10 against 20 does not.
    if (std::min(result.nWithout, result.nWith) <= 9)
        text += QStringLiteral(" Under 10 days on a side, so a rough look.");
    return text;
}

QString hash(const QString& text) {
    return fnv1aHex(text);
}

} // namespace vitrel::LabFreeze
