/*
 * Builds a short label that says which days a sent text really covers. dates() collects the
 * distinct days that start its rows, and label() joins their count and range to the first part of
 * the router's label.
 */
#include "advisor/SliceChip.h"


#include "common/Dates.h"
#include "common/Numbers.h"
#include "common/Text.h"

#include <algorithm>
#include <optional>
#include <set>

namespace vitrel::SliceChip {

namespace {

const QString kMiddleDot = QStringLiteral("\u00B7");

// The day a line begins with, when the line is a day row.
std::optional<QString> leadingDate(const QString& line) {
    if (line.size() < 10) return std::nullopt;
    const QString day = graphemePrefix(line, 10);
    const QStringList chars = graphemes(day);
    // Ten UTF-16 units can form fewer than ten visible characters, so the count is checked again
    // before indexing.
    if (chars.size() < 10) return std::nullopt;
    for (int i = 0; i < 10; ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? chars[i] != QLatin1String("-") : !isNumericCharacter(chars[i])) return std::nullopt;
    }
    const QString rest = line.mid(day.size());
    // A day row is the date alone or the date followed by " |"; a sentence that opens with a date
    // is not counted. Only the shape is checked, not whether the day exists.
    if (rest.isEmpty() || rest.startsWith(QLatin1String(" |"))) return day;
    return std::nullopt;
}

} // namespace

QStringList dates(const QString& text) {
    QStringList found;
    std::set<QString> seen;
    for (const QString& line : text.split(u'\n')) {
        const std::optional<QString> day = leadingDate(line);
        if (day && seen.insert(*day).second) found << *day;
    }
    // label() relies on this order to take the first and last entries as the range.
    std::stable_sort(found.begin(), found.end(), scalarLess);
    return found;
}

QString label(const QString& router, const QString& sent) {
    const QStringList days = dates(sent);
    // With no day rows the router's label is kept unchanged.
    if (days.isEmpty()) return router;

    // The first piece before a "·", leaving out empty ones.
    QString name = router;
    for (const QString& piece : router.split(kMiddleDot, Qt::SkipEmptyParts)) {
        name = piece;
        break;
    }
    name = trimSpacesAndTabs(name);

    // Looks at the whole label, not just the piece kept as the name: "Sleep · last night" with
    // three day rows starts "Sleep · 3 nights".
    const bool nights = router.toLower().contains(QLatin1String("night"));
    const bool one = days.size() == 1;
    const QString unit = nights ? (one ? QStringLiteral("night") : QStringLiteral("nights"))
                                : (one ? QStringLiteral("day") : QStringLiteral("days"));
    const QString chip = name + QStringLiteral(" \u00B7 ") + QString::number(days.size()) + u' ' + unit;
    // A single day gets no range. Otherwise the count is of days present, which may be fewer than
    // the range spans.
    if (days.front() == days.back()) return chip;
    return chip + QStringLiteral(", ") + shortDay(days.front()) + QStringLiteral("\u2013") +
           shortDay(days.back());
}

} // namespace vitrel::SliceChip
