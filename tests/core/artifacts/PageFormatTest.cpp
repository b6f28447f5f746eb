/*
 * Tables of inputs and expected texts for the functions that turn values and dates into what a
 * page shows. The format function takes unit and decimals from a series and the grouping of large
 * whole numbers from the current locale, so tests that expect grouped digits set a locale first.
 * The stat function builds on it to write an average and the latest value.
 */
#include "artifacts/PageFormat.h"

#include "core/artifacts/PagesTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vitrel;
using namespace vitrel::PageBuilder;
using test::qs;

TEST(PageFormat, ValuesAsTable) {
    // Must be set before the first format call, or "10,000" would depend on the machine's
    // settings.
    const test::LocaleGuard locale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // Hours are rounded to whole minutes before they are split; otherwise 7.999 could come out as
    // 7h 60m. Whole numbers are grouped from 10,000 up, judged after rounding: 9999.4 gives 9999,
    // but 9999.5 gives 10,000. The percent and degree signs follow directly, other units after a
    // space. 1e300 is finite but far too large for a 64-bit integer, and gets the dash too.
    struct Case {
        double value;
        const char* unit;
        qint64 decimals;
        const char* want;
    } cases[] = {
        {7.5, "h", 1, "7h 30m"},
        {8, "h", 1, "8h"},
        {7.999, "h", 1, "8h"}, // 479.94 minutes round to 480
        {0.25, "h", 1, "0h 15m"},
        {7.2, "h", 0, "7h 12m"}, // decimals play no part for hours
        {9999.4, "", 0, "9999"},
        {9999.5, "", 0, "10,000"},
        {12345, "kcal", 0, "12,345 kcal"},
        {-3.4, "", 0, "-3"},
        {-2.5, "", 0, "-3"}, // halves away from zero
        {58, "bpm", 0, "58 bpm"},
        {45, "ms", 0, "45 ms"},
        {97, "%", 0, "97%"},
        {72.44, "", 1, "72.4"},
        {36.6, "\u00b0", 1, "36.6\u00b0"},
        {42.25, "ml/kg/min", 1, "42.2 ml/kg/min"}, // an exact binary tie goes to even, as printf does
        {2100, "kcal", 0, "2100 kcal"},
        {12345.678, "", 2, "12345.68"}, // fixed decimals never group
        {std::numeric_limits<double>::quiet_NaN(), "h", 1, "\u2013"},
        {std::numeric_limits<double>::infinity(), "", 0, "\u2013"},
        {1e300, "", 0, "\u2013"},
    };
    for (const Case& c : cases) {
        const ArtifactSeries s = test::series("X", c.unit, "bar", c.decimals, {});
        EXPECT_EQ(format(c.value, s), qs(c.want)) << c.value << " " << c.unit;
    }
}

TEST(PageFormat, GroupingFollowsTheCurrentLocale) {
    const ArtifactSeries s = test::series("Steps", "", "bar", 0, {});
    {
        // The inner scope ends this guard before the next one is made, so the two locales never
        // overlap.
        const test::LocaleGuard locale(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(format(12345, s), qs("12.345"));
        EXPECT_EQ(format(72.4, test::series("X", "", "line", 1, {})), qs("72.4")); // decimals stay "."
    }
    const test::LocaleGuard locale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(format(1234567, s), qs("1,234,567"));
}

TEST(PageFormat, ShortDatesAndRanges) {
    // Three pieces are needed, with a decimal month from 1 to 12; other text comes back unchanged.
    // The day is not compared with the length of the month, so 31 Feb passes through.
    struct Case {
        const char* in;
        const char* want;
    } cases[] = {
        {"2025-03-07", "7 Mar"},        {"2025-12-31", "31 Dec"},
        {"2025-3-7", "7 Mar"},          {"2026-09-08", "8 Sep"},
        {"2025-02-31", "31 Feb"},       {"2025-13-01", "2025-13-01"},
        {"2025-00-01", "2025-00-01"},   {"yesterday", "yesterday"},
        {"2025-03", "2025-03"},         {"2025-03-07-1", "2025-03-07-1"},
        {"2025-0x3-07", "2025-0x3-07"}, {"", ""},
        {"x-01-007", "7 Jan"}, // the first piece is not examined; the day loses its zeros
    };
    for (const Case& c : cases)
        EXPECT_EQ(shortDate(qs(c.in)), qs(c.want)) << c.in;

    EXPECT_EQ(dateRange(qs("2025-03-07"), qs("2025-03-07")), qs("7 Mar"));
    EXPECT_EQ(dateRange(qs("2025-03-01"), qs("2025-03-14")), qs("1 Mar \u2013 14 Mar"));
    // With one end missing there is no range, not half of one.
    EXPECT_EQ(dateRange(std::nullopt, qs("2025-03-07")), std::nullopt);
    EXPECT_EQ(dateRange(qs("2025-03-07"), std::nullopt), std::nullopt);
}

TEST(PageFormat, StatTileOfASeries) {
    const ArtifactSeries sleep = test::series(
        "Sleep", "h", "bar", 1, test::points({{"2025-03-01", 7}, {"2025-03-02", 7.5}, {"2025-03-03", 6.9}}));
    // The average is 21.4 / 3 = 7.133 hours, or 428 minutes: 7h 8m. "Latest" is the last point in
    // the list, so points must be sorted by day beforehand.
    EXPECT_EQ(stat(sleep), (ArtifactStat{qs("Sleep"), qs("7h 8m"), qs("Latest 6h 54m \u00b7 3 days")}));

    const ArtifactSeries hrv = test::series("HRV", "ms", "line", 0, test::points({{"a", 40}, {"b", 51}}));
    // 91 / 2 = 45.5 rounds to 46. The days "a" and "b" show that dates are counted but not parsed
    // here.
    EXPECT_EQ(stat(hrv), (ArtifactStat{qs("HRV"), qs("46 ms"), qs("Latest 51 ms \u00b7 2 days")}));

    // Never called with no points by the builder; a stored page could hold one.
    const ArtifactSeries empty = test::series("E", "", "bar", 0, {});
    EXPECT_EQ(stat(empty).value, qs("\u2013"));
}
