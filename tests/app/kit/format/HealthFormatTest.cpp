/*
 * Pins the exact text and colours the health formatter gives for day and month keys, numbers,
 * durations, workout names, heart zones and sleep stages. Most tests walk a table of inputs and
 * expected outputs, and stream the input into the failure message so a broken row names itself.
 * Keys that can't be read come back unchanged, while numbers that can't be shown become a dash.
 * Only the date test depends on the machine's time zone, so it sets one first.
 */
#include "app/kit/format/HealthFormat.h"
#include "support/Printers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vitrel;

namespace {

struct TextCase {
    const char* in;
    const char* out;
};

TEST(HealthFormat, DayWritesTheFixedEnglishMonthOrGivesTheKeyBack) {
    // Empty pieces between dashes are dropped, so "2026--03--05" still counts as three, while two
    // or four pieces give the key back. The month must be 1 to 12, but a day of 0 passes. A day
    // too big for an integer, or one with a space in it, is refused.
    const TextCase cases[] = {
        {"2026-03-05", "5 Mar"},
        {"2026-01-31", "31 Jan"},
        {"2026-12-01", "1 Dec"},
        {"2026-3-7", "7 Mar"},
        {"2026--03--05", "5 Mar"},
        {"x-06-00", "0 Jun"}, // the first piece is not read
        {"2026-13-05", "2026-13-05"},
        {"2026-00-05", "2026-00-05"},
        {"2026-03", "2026-03"},
        {"2026-03-xx", "2026-03-xx"},
        {"", ""},
        {"2026-03-05-01", "2026-03-05-01"},
        {"2026-03-99999999999999999999", "2026-03-99999999999999999999"},
        {"2026-03- 5", "2026-03- 5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::HealthFormat::day(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(HealthFormat, MonthWritesAbbreviationAndYearAsWritten) {
    // The year is copied as text, not widened: "26-11" stays "Nov 26".
    const TextCase cases[] = {
        {"2026-03", "Mar 2026"},
        {"26-11", "Nov 26"},
        {"2026-12", "Dec 2026"},
        {"2026-00", "2026-00"},
        {"2026-13", "2026-13"},
        {"2026-03-05", "2026-03-05"},
        {"", ""},
        {"2026", "2026"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::HealthFormat::month(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(HealthFormat, DateIsNoonOfTheDayAndKeyWritesItBack) {
    // Must come before any QDateTime is made, since the local times below are read in this zone.
    test::ZoneGuard zone("Europe/Warsaw");
    const auto d = kit::HealthFormat::date(QStringLiteral("2026-03-05"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->date(), QDate(2026, 3, 5));
    EXPECT_EQ(d->time(), QTime(12, 0));
    // Only the day part counts: 23:30 UTC is already 6 March in Warsaw, yet the result is still
    // noon on the 5th.
    EXPECT_EQ(kit::HealthFormat::date(QStringLiteral("2026-03-05T23:30:00Z")), d);
    EXPECT_FALSE(kit::HealthFormat::date(QStringLiteral("2026-03")));
    EXPECT_FALSE(kit::HealthFormat::date(QString()));
    EXPECT_EQ(kit::HealthFormat::key(*d), QStringLiteral("2026-03-05"));
    EXPECT_EQ(kit::HealthFormat::key(QDateTime(QDate(1000, 1, 2), QTime(12, 0))),
              QStringLiteral("1000-01-02"));
    // The day is the local one: 23:30 UTC is already the next day in Warsaw.
    EXPECT_EQ(kit::HealthFormat::key(QDateTime(QDate(2026, 3, 5), QTime(23, 30), Qt::UTC)),
              QStringLiteral("2026-03-06"));
}

TEST(HealthFormat, NumberIsWholeWithinFiveHundredthsElseOneDecimal) {
    const double inf = std::numeric_limits<double>::infinity();
    // 7.96 lies 0.04 from 8 and turns whole; 7.94 lies 0.06 away and keeps its decimal. -0.02 must
    // not show as "-0". 0.25 is exact in binary, a true tie, and goes to the even digit. 1e19 is
    // past the signed 64-bit range, so it gets the dash.
    const struct {
        double in;
        const char* out;
    } cases[] = {
        {7.96, "8"},
        {-0.02, "0"},
        {7.94, "7.9"},
        {2.5, "2.5"},
        {2.04, "2"},
        {2.06, "2.1"},
        {-3.98, "-4"},
        {0, "0"},
        {0.25, "0.2"},
        {-2.5, "-2.5"},
        {1e15, "1000000000000000"},
        {std::nan(""), "–"},
        {inf, "–"},
        {-inf, "–"},
        {1e19, "–"},
        {-1e300, "–"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::HealthFormat::number(c.in), QString::fromUtf8(c.out)) << c.in;
}

TEST(HealthFormat, DurationIsMinutesUnderAnHourElseHoursAndMinutes) {
    // Division truncates toward zero and both parts keep the sign: -135 is -2 hours and -15
    // minutes. The smallest qint64 has no positive counterpart, so negating it first would
    // overflow.
    const struct {
        qint64 in;
        const char* out;
    } cases[] = {
        {0, "0 min"},       {5, "5 min"},    {59, "59 min"},
        {-59, "-59 min"},   {60, "1h"},      {61, "1h 1m"},
        {120, "2h"},        {135, "2h 15m"}, {-60, "-1h"},
        {-135, "-2h -15m"}, {1440, "24h"},   {std::numeric_limits<qint64>::min(), "-153722867280912930h -8m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::HealthFormat::duration(c.in), QString::fromUtf8(c.out)) << c.in;
}

TEST(HealthFormat, SymbolIgnoresCaseAndFallsBackToMixedCardio) {
    const TextCase cases[] = {
        {"Running", "figure.run"},   {"RUNNING", "figure.run"},         {"cycling", "figure.outdoor.cycle"},
        {"Strength", "dumbbell"},    {"yoga", "figure.yoga"},           {"Swimming", "figure.pool.swim"},
        {"walking", "figure.walk"},  {"Rowing", "figure.rower"},        {"HIIT", "bolt.heart"},
        {"boxing", "figure.boxing"}, {"Tennis", "figure.mixed.cardio"}, {"", "figure.mixed.cardio"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::HealthFormat::symbol(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(HealthFormat, ZoneAndStageColours) {
    EXPECT_EQ(kit::HealthFormat::zone(0), QColor(154, 167, 180));
    EXPECT_EQ(kit::HealthFormat::zone(1), QColor(91, 141, 239));
    EXPECT_EQ(kit::HealthFormat::zone(2), QColor(34, 160, 107));
    EXPECT_EQ(kit::HealthFormat::zone(3), QColor(232, 163, 61));
    // Zone 4 shares its colour with numbers out of range, negative ones included.
    for (int other : {4, 7, -1})
        EXPECT_EQ(kit::HealthFormat::zone(other), QColor(232, 93, 93)) << other;

    EXPECT_EQ(kit::HealthFormat::stage(QStringLiteral("deep")), QColor(35, 64, 140));
    EXPECT_EQ(kit::HealthFormat::stage(QStringLiteral("REM")), QColor(124, 107, 240));
    EXPECT_EQ(kit::HealthFormat::stage(QStringLiteral("Core")), QColor(91, 141, 239));
    EXPECT_EQ(kit::HealthFormat::stage(QStringLiteral("asleep")), kit::HealthFormat::core());
    EXPECT_EQ(kit::HealthFormat::stage(QStringLiteral("Awake")), QColor(232, 163, 61));
    const QColor other = kit::HealthFormat::stage(QStringLiteral("inBed"));
    // rgb() leaves alpha out, so the faded stage can match awake here and have its opacity checked
    // apart.
    EXPECT_EQ(other.rgb(), kit::HealthFormat::awake().rgb());
    EXPECT_NEAR(other.alphaF(), 0.45, 0.002);
    EXPECT_EQ(kit::HealthFormat::awake().alpha(), 255);
}

} // namespace
