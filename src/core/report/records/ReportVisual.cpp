/*
 * Settles the parts of a report that need no model: how much a given model may write, which cover
 * drawing and illustration a page gets, and what sleep goal a text states. The functions are
 * independent and keep no state beyond their compiled patterns. Input that cannot be read gives a
 * fallback, not an error: the full profile, variant 0, or no goal.
 */
#include "report/records/ReportVisual.h"

#include "common/Days.h"
#include "common/Numbers.h"
#include "common/Regex.h"

namespace vitrel::ReportVisual {

QString rawValue(Profile p) {
    switch (p) {
    case Profile::full: return QStringLiteral("full");
    case Profile::narrow: return QStringLiteral("narrow");
    case Profile::rules: return QStringLiteral("rules");
    }
    return QStringLiteral("full");
}

Profile profile(const AdvisorModelKind& model) {
    switch (model.kind()) {
    case AdvisorModelKind::Case::Apple: return Profile::narrow;
    case AdvisorModelKind::Case::Anthropic:
    case AdvisorModelKind::Case::OpenAI:
    case AdvisorModelKind::Case::Gemini: return Profile::full;
    case AdvisorModelKind::Case::Ollama: break;
    }
    // The word boundary after the b keeps "8bit" from being read as a size. A name ending in ":8b"
    // gives 8 and the full profile, ":4b" gives narrow and ":1.5b" gives rules; a name without a
    // size gets full.
    static const QRegularExpression size = regex(QStringLiteral("(\\d+(\\.\\d+)?)b\\b"));
    const QRegularExpressionMatch m = size.match(model.ollamaName().toLower());
    if (!m.hasMatch()) return Profile::full;
    const QString text = m.captured(0);
    const std::optional<double> billions = parseDouble(QStringView(text).chopped(1));
    if (!billions) return Profile::full;
    if (*billions >= 7) return Profile::full;
    if (*billions >= 3) return Profile::narrow;
    return Profile::rules;
}

int variant(const QString& day) {
    const auto d = Days::date(day);
    const auto anchor = Days::date(QStringLiteral("2024-01-01"));
    if (!d || !anchor) return 0;
    const qint64 days = anchor->date().daysTo(d->date());
    qint64 week = days / 7;
    if (days % 7 != 0 && days < 0) --week; // round down before the anchor
    // The remainder keeps the sign of week, so it is lifted back into 0 to 2. For 2023-12-31, days
    // is -1, week becomes -1, and the result is 2.
    qint64 r = week % 3;
    if (r < 0) r += 3;
    return int(r);
}

// The tests run from specific to general, so a candidate's key can override the template:
// "training.hrv.below_range" gives "hrv", not "training". A null top leaves the key empty and the
// template decides.
QString scene(ReportRoutine::Template t, const ReportCandidate* top) {
    if (top && top->record) return QStringLiteral("record");
    const QString k = top ? top->key : QString();
    if (k.endsWith(QLatin1String(".record")) || k == QLatin1String("stack.month.full"))
        return QStringLiteral("record");
    if (k.contains(QLatin1String("recovery")) || k.contains(QLatin1String(".hrv."))) return QStringLiteral("hrv");
    if (k == QLatin1String("month.steps.up") || k == QLatin1String("month.steps.down"))
        return QStringLiteral("walk");
    using T = ReportRoutine::Template;
    switch (t) {
    case T::sleepWeek: return QStringLiteral("sleep");
    case T::trainingRecovery: return QStringLiteral("training");
    case T::caffeineBedtime: return QStringLiteral("caffeine");
    case T::stackCheck: return QStringLiteral("stack");
    case T::monthReview: return QStringLiteral("month");
    case T::fitness: return QStringLiteral("fitness");
    case T::strengthWeek: return QStringLiteral("strength");
    case T::nutritionWeek: return QStringLiteral("plate");
    }
    return QStringLiteral("sleep");
}

std::optional<double> goalHours(const QString& goal) {
    const QString text = goal.toLower();
    static const QRegularExpression clock = regex(QStringLiteral("(\\d{1,2})\\s*(h|:)\\s*(\\d{2})"));
    static const QRegularExpression plain = regex(QStringLiteral("(\\d{1,2}(\\.\\d)?)\\s*h"));

    if (const auto m = clock.match(text); m.hasMatch()) {
        // Runs of digits of the matched text; digits of other scripts read as none.
        std::vector<double> numbers;
        QString run;
        // The added space ends the last run of digits; without it "7h30" would yield 7 and lose
        // the 30.
        const QString matched = m.captured(0) + u' ';
        for (const QChar ch : matched) {
            if (ch.isDigit()) {
                run += ch;
                continue;
            }
            if (!run.isEmpty()) {
                const auto n = parseDouble(run);
                if (!n) {
                    numbers.clear();
                    run.clear();
                    break;
                }
                numbers.push_back(*n);
                run.clear();
            }
        }
        // A clock time of 14 hours or more falls through to the plain pattern, so "bed 22:30, 8 h"
        // still gives 8.
        if (numbers.size() == 2 && numbers[0] < 14) return numbers[0] + numbers[1] / 60;
    }
    if (const auto m = plain.match(text); m.hasMatch()) {
        QString kept;
        for (const QChar ch : m.captured(0))
            if (ch.isDigit() || ch == u'.') kept += ch;
        const auto n = parseDouble(kept);
        if (n && *n < 14) return *n;
    }
    return std::nullopt;
}

} // namespace vitrel::ReportVisual
