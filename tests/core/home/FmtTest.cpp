/*
 * Checks the texts that Fmt makes from plain numbers: durations, clock times, and whole numbers
 * with and without the locale's grouping.
 */
#include "home/Fmt.h"

#include "core/health/HealthTestSupport.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <limits>

using namespace vitrel;
using test::qs;

TEST(BoardFormats, MinutesIntegersAndClockTimes) {
    // Rounding comes before the split into hours, so 59.5 becomes 60 and reads 1 h 00 m. Values
    // that cannot be shown become a dash.
    struct Minutes {
        double in;
        const char* want;
    } minutes[] = {{0, "0 min"},       {59.4, "59 min"},
                   {59.5, "1 h 00 m"}, {65, "1 h 05 m"},
                   {425, "7 h 05 m"},  {-5, "-5 min"},
                   {1e30, "\u2013"},   {std::numeric_limits<double>::quiet_NaN(), "\u2013"}};
    for (const Minutes& c : minutes)
        EXPECT_EQ(Fmt::minutes(c.in), qs(c.want)) << c.in;

    // Hours wrap around the day in both directions: -0.5 is 23:30 and 27.25 is 03:15.
    struct Clock {
        double hours;
        const char* want;
    } clocks[] = {{23.5, "23:30"},
                  {-0.5, "23:30"},
                  {27.25, "03:15"},
                  {0, "00:00"},
                  {24, "00:00"},
                  {7.999, "08:00"},
                  {std::numeric_limits<double>::infinity(), "\u2013"}};
    for (const Clock& c : clocks)
        EXPECT_EQ(Fmt::clockFromHours(c.hours), qs(c.want)) << c.hours;

    // A default-constructed QLocale takes the current default, so this must come before setDefault
    // to have something to restore.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(Fmt::integer(12345.4), qs("12,345"));
    // Halves round away from zero, on both sides.
    EXPECT_EQ(Fmt::integer(2.5), qs("3"));
    EXPECT_EQ(Fmt::integer(-2.5), qs("-3"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Fmt::integer(12345), qs("12.345"));
    QLocale::setDefault(before);

    EXPECT_EQ(Fmt::whole(12345.5), qs("12346")); // plain digits, never grouped
}
