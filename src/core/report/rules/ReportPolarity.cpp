/*
 * Finds the direction in which a fact's metric improves, and turns a direction into its text name.
 * The lookup searches the lowercased id for fragments from a fixed table, top to bottom, and the
 * first hit decides. An id that holds no fragment is neutral.
 */
#include "report/rules/ReportPolarity.h"

#include <utility>
#include <vector>

namespace vitrel::ReportPolarity {

QString rawValue(Polarity p) {
    switch (p) {
    case Polarity::higherIsBetter: return QStringLiteral("higherIsBetter");
    case Polarity::lowerIsBetter: return QStringLiteral("lowerIsBetter");
    case Polarity::neutral: break;
    }
    return QStringLiteral("neutral");
}

Polarity polarity(const QString& factID) {
    // Row order matters when an id holds two fragments: "sleep_spread" meets "spread" first and is
    // lower-is-better, although "sleep" further down says the opposite. A fragment that should win
    // over another must stand above it.
    static const std::vector<std::pair<QString, Polarity>> table{
        {QStringLiteral("spread"), Polarity::lowerIsBetter},
        {QStringLiteral("resting"), Polarity::lowerIsBetter},
        {QStringLiteral("deep"), Polarity::neutral},
        {QStringLiteral("load"), Polarity::neutral},
        {QStringLiteral("steps"), Polarity::neutral},
        {QStringLiteral("shift"), Polarity::neutral},
        {QStringLiteral("bedtime_gap"), Polarity::neutral},
        {QStringLiteral("caffeine"), Polarity::neutral},
        {QStringLiteral("kcal"), Polarity::neutral},
        {QStringLiteral("vo2"), Polarity::higherIsBetter},
        {QStringLiteral("activity_week"), Polarity::higherIsBetter},
        {QStringLiteral("zone2"), Polarity::higherIsBetter},
        {QStringLiteral("walking"), Polarity::higherIsBetter},
        {QStringLiteral("strength"), Polarity::higherIsBetter},
        {QStringLiteral("protein"), Polarity::higherIsBetter},
        {QStringLiteral("fiber"), Polarity::higherIsBetter},
        {QStringLiteral("meal_gap"), Polarity::higherIsBetter},
        {QStringLiteral("sleep"), Polarity::higherIsBetter},
        {QStringLiteral("recovery"), Polarity::higherIsBetter},
        {QStringLiteral("hrv"), Polarity::higherIsBetter},
        {QStringLiteral("consistency"), Polarity::higherIsBetter},
        {QStringLiteral("nights_over_goal"), Polarity::higherIsBetter},
        {QStringLiteral("link_gap"), Polarity::higherIsBetter},
    };
    // The fragments are lowercase and the search is case-sensitive, so an id with capitals would
    // miss them without this step.
    const QString id = factID.toLower();
    for (const auto& [text, p] : table)
        if (id.contains(text)) return p;
    return Polarity::neutral;
}

} // namespace vitrel::ReportPolarity
