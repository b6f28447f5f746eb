/*
 * Builds artifact data for the figure and page tests from plain literals. A test gives pairs to
 * points, passes the list to series and hands the result to the code under test; everyBlockSpec
 * joins two such series with the other blocks. PrintTo makes failed comparisons readable, and
 * LocaleGuard holds the process-wide default locale for one scope.
 */
#pragma once

#include "support/TestSupport.h"
#include "support/Printers.h"

#include "artifacts/Artifact.h"

#include <QLocale>
#include <QString>

#include <initializer_list>
#include <ostream>
#include <utility>


namespace vitrel {
// GoogleTest finds this by argument-dependent lookup, so it must stay in ArtifactPoint's own
// namespace. A point prints as 2025-03-01=7.
inline void PrintTo(const ArtifactPoint& p, std::ostream* os) {
    *os << p.label.toStdString() << '=' << p.value;
}
} // namespace vitrel

namespace vitrel::test {

inline QList<ArtifactPoint> points(std::initializer_list<std::pair<const char*, double>> list) {
    QList<ArtifactPoint> out;
    for (const auto& [label, value] : list)
        out.append({qs(label), value});
    return out;
}

inline ArtifactSeries series(const char* name, const char* unit, const char* kind, qint64 decimals,
                             QList<ArtifactPoint> pts) {
    // Filled by position: name, unit and kind are all strings, so swapping two of them would still
    // compile.
    return {qs(name), qs(unit), qs(kind), decimals, std::move(pts)};
}

// A small page holding every block type once (two series, so that one is primary).
inline ArtifactSpec everyBlockSpec() {
    // The Stats texts below repeat these values by hand: 21.4 / 3 = 7.13 h gives 7h 8m, and the
    // last value 6.9 h gives 6h 54m. Change both together.
    const ArtifactSeries sleep =
        series("Sleep", "h", "bar", 1, points({{"2025-03-01", 7}, {"2025-03-02", 7.5}, {"2025-03-03", 6.9}}));
    const ArtifactSeries hrv =
        series("HRV", "ms", "line", 0, points({{"2025-03-01", 44}, {"2025-03-02", 51}, {"2025-03-03", 47}}));
    return {
        qs("Sleep & HRV \"this\" week"),
        {block::Intro{qs("Sleep \u00b7 1 Mar \u2013 3 Mar"), qs("You slept a little over 7 hours.")},
         block::Stats{{{qs("Sleep"), qs("7h 8m"), qs("Latest 6h 54m \u00b7 3 days")},
                       {qs("HRV"), qs("47 ms"), qs("Latest 47 ms \u00b7 3 days")}}},
         block::Series{sleep}, block::Series{hrv}, block::Heading{qs("Nights")},
         block::Paragraph{qs("Bed before 23:00 helped; it's <b>clear</b>.")},
         block::Checks{{qs("Walk after lunch"), qs("Screens off at 22:30")}},
         block::Table{{qs("Night"), qs("Hours")}, {{qs("Mon"), qs("7.0")}, {qs("Tue"), qs("7.5")}}},
         block::Chart{qs("Naps"), qs("line"), points({{"Mon", 20}, {"Tue", 35.5}, {"Wed", 10}})},
         block::Notes{qs("What stands out"), {qs("Your deep sleep rose on weekends.")}},
         block::Todo{qs("Worth trying"), {qs("Keep the same wake time.")}},
         block::Days{{qs("Day"), qs("Sleep"), qs("HRV")},
                     {{qs("3 Mar"), qs("6h 54m"), qs("47 ms")}, {qs("2 Mar"), qs("7h 30m"), qs("\u2014")}}}}};
}

// Fixes the default locale for one test and puts the previous one back.
class LocaleGuard {
public:
    // m_previous is initialised before this body runs, so it still gets the old default.
    explicit LocaleGuard(const QLocale& l) { QLocale::setDefault(l); }
    ~LocaleGuard() { QLocale::setDefault(m_previous); }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;

private:
    QLocale m_previous;
};

} // namespace vitrel::test
