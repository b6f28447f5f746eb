/*
 * Keeps each guide's citation in one function-local static string and returns a reference to it,
 * so callers share the same wording without a copy and can hold the reference while the program
 * runs.
 */
#include "report/rules/ReportGuides.h"

namespace vitrel::ReportGuides {

// Every range keeps its en dash (U+2013).
const QString& activity()
{
    // Built on the first call; C++ makes that initialization thread-safe, so no lock is needed.
    static const QString text = QStringLiteral(
        "WHO 2020: 150\u2013300 min moderate or 75\u2013150 min vigorous activity a week");
    return text;
}

const QString& strength()
{
    static const QString text =
        QStringLiteral("WHO 2020: muscle-strengthening activity on 2 or more days a week");
    return text;
}

const QString& protein()
{
    static const QString text = QStringLiteral(
        "ISSN 2017: 1.2\u20131.6 g/kg a day when active, 1.6\u20132.2 g/kg when building muscle");
    return text;
}

const QString& fiber()
{
    static const QString text =
        QStringLiteral("EFSA 2010: 25 g a day; US Dietary Reference Intakes: 25\u201338 g");
    return text;
}

const QString& mealGap()
{
    static const QString text =
        QStringLiteral("Sleep and meal timing reviews: last meal 2\u20133 h before bed");
    return text;
}

} // namespace vitrel::ReportGuides
