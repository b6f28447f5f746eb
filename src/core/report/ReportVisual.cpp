/*
 * Reads a goal in hours out of free text, trying hours with minutes first and a plain hour count
 * second.
 */
#include "report/ReportVisual.h"

#include "common/Numbers.h"
#include "common/Regex.h"

namespace vitrel::ReportVisual {

std::optional<double> goalHours(const QString& goal) {
    const QString text = goal.toLower();
    static const QRegularExpression clock = regex(QStringLiteral("(\\d{1,2})\\s*(h|:)\\s*(\\d{2})"));
    static const QRegularExpression plain = regex(QStringLiteral("(\\d{1,2}(\\.\\d)?)\\s*h"));

    if (const auto m = clock.match(text); m.hasMatch()) {
        // Runs of digits of the matched text; digits of other scripts read as none.
        std::vector<double> numbers;
        QString run;
        // The added space ends the last run of digits, since a number is stored only when a
        // non-digit follows it.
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
        // "7h30" gives 7 and 30, so 7 + 30 / 60 = 7.5. Anything else falls through to the plain
        // form.
        if (numbers.size() == 2 && numbers[0] < 14) return numbers[0] + numbers[1] / 60;
    }
    if (const auto m = plain.match(text); m.hasMatch()) {
        QString kept;
        for (const QChar ch : m.captured(0))
            if (ch.isDigit() || ch == u'.') kept += ch;
        // "8 hours" matches as "8 h", which leaves "8" and gives 8; "15h" is refused for not being
        // under 14.
        const auto n = parseDouble(kept);
        if (n && *n < 14) return *n;
    }
    return std::nullopt;
}

} // namespace vitrel::ReportVisual
