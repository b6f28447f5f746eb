/*
 * Builds a ReportRegistry by hand from small makers for facts, series and paired series. The
 * entries refer to each other by id: some facts name a series, and the pair names three facts, so
 * an id changed in one place must change everywhere. Among them are edge cases such as a zero
 * target, a fact without a value and a series without a split.
 */
#pragma once

#include "support/TestSupport.h"
#include "report/records/GateRecords.h"
#include "ReportTestSupport.h"
#include "report/records/ReportRegistry.h"

#include <QString>

#include <optional>

// A small registry the draft checks run against: two weeks of nightly sleep
// split into a previous and a current week, an HRV series in another unit, a
// share series, paired (scatter) series, two actions and one set-up pair.
namespace vitrel::test {

inline ReportFact checkFact(const char* id, std::optional<double> value, const char* unit,
                            std::optional<const char*> series = std::nullopt,
                            std::optional<const char*> date = std::nullopt) {
    // The id doubles as the label and display is the same text for all facts, so neither reflects
    // the value passed in.
    ReportFact f;
    f.id = QString::fromUtf8(id);
    f.label = f.id;
    f.display = QStringLiteral("shown");
    f.value = value;
    f.unit = QString::fromUtf8(unit);
    f.source = QStringLiteral("test");
    f.calc = QStringLiteral("test v1");
    if (series) f.series = QString::fromUtf8(*series);
    if (date) f.date = QString::fromUtf8(*date);
    return f;
}

inline ReportSeries checkSeries(const char* id, const char* unit, const char* format, int days,
                                bool split = false) {
    ReportSeries s;
    s.id = QString::fromUtf8(id);
    s.label = s.id;
    s.unit = QString::fromUtf8(unit);
    s.format = QString::fromUtf8(format);
    // Days are padded to two digits from 2026-03-01 on, and values rise by 0.1: day 4 has 7.4 and
    // day 14 has 8.4. More than 31 days would produce dates that do not exist.
    for (int d = 1; d <= days; ++d)
        s.points.push_back(
            {QStringLiteral("2026-03-%1").arg(d, 2, 10, QLatin1Char('0')), 7.0 + d / 10.0, {}, {}});
    if (split) {
        // The border is fixed and ignores days; it gives two equal weeks only for a series of 14.
        s.previousTo = QStringLiteral("2026-03-07");
        s.currentFrom = QStringLiteral("2026-03-08");
    }
    return s;
}

inline ReportSeries pairedSeries(const char* id, int drawable) {
    // Zero days yields a series without points, which are then added below with a second number
    // each.
    ReportSeries s = checkSeries(id, "min", "count", 0);
    s.xFormat = QStringLiteral("clock");
    // The date has room for one digit and the 9th is taken by the gap, so drawable must not exceed
    // 8. With 3 the points run from 21 and 601 to 23 and 603.
    for (int d = 1; d <= drawable; ++d)
        s.points.push_back({QStringLiteral("2026-03-0%1").arg(d), 20.0 + d, 600.0 + d, {}});
    s.points.push_back({QStringLiteral("2026-03-09"), std::nullopt, 700.0, {}}); // a gap never counts
    return s;
}

inline ReportRegistry checkRegistry() {
    ReportRegistry r;
    // The values are typed in, not computed from the series below, so changing a series does not
    // move a fact.
    r.facts = {
        checkFact("fact_sleep_avg", 7.4, "h", "series_sleep"),
        checkFact("fact_sleep_prev", 7.0, "h"),
        checkFact("fact_sleep_delta", 0.4, "h"),
        checkFact("fact_hrv_avg", 52, "ms", "series_hrv"),
        checkFact("fact_peak", 8.4, "h", "series_sleep", "2026-03-12"),
        checkFact("fact_early", 6.1, "h", "series_sleep", "2026-03-02"),
        checkFact("fact_goal_nights", 5, "nights"),
        checkFact("fact_goal_target", 7, "nights"),
        checkFact("fact_zero_target", 0, "nights"),
        checkFact("fact_band", std::nullopt, ""),
        checkFact("fact_best_ever", 9.1, "h"),
    };
    // The thin scatter holds three points of which two are drawable, so a check that counted the
    // gap would take it for the fuller one.
    r.series = {
        checkSeries("series_sleep", "h", "hours", 14, true),
        checkSeries("series_hrv", "ms", "count", 14, true),
        checkSeries("series_nosplit", "h", "hours", 14),
        checkSeries("series_share", "", "share", 14),
        checkSeries("series_share_two", "", "share", 14),
        pairedSeries("series_scatter", 3),
        pairedSeries("series_scatter_thin", 2),
    };
    r.actions = {{QStringLiteral("action_wind_down"), QStringLiteral("Start winding down earlier")},
                 {QStringLiteral("action_daylight"), QStringLiteral("Get morning daylight")}};
    r.pairs = {{QStringLiteral("fact_sleep_avg"), QStringLiteral("fact_sleep_prev"),
                QStringLiteral("fact_sleep_delta")}};
    return r;
}

// A candidate with only its key and direction.
inline ReportCandidate finding(const char* key, ReportCandidate::Direction direction) {
    ReportCandidate c;
    c.key = qs(key);
    c.direction = direction;
    return c;
}

} // namespace vitrel::test
