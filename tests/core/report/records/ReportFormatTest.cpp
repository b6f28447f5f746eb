/*
 * Pins the exact texts that the formatting functions write for clock times, durations, signed
 * changes, compact values, days and periods. Tables of input and expected text are run through
 * function pointers, with small wrappers fixing the second argument where a function takes two.
 * The cases sit mostly at edges: rounding that carries into the next unit, wrapping past midnight,
 * values that round to zero, and numbers too large for a 64-bit integer. Input without a usable
 * number gives a dash, whereas text that is no date is passed through.
 */
#include "report/records/ReportFormat.h"

#include "core/report/ReportTestText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vitrel;
using test::qs;

namespace {

const double kReportFormatNaN = std::numeric_limits<double>::quiet_NaN();
const double kReportFormatInf = std::numeric_limits<double>::infinity();

// The pointer takes one double, so a function with a further parameter can join the table only
// through a wrapper that fixes it.
struct Case {
    QString (*format)(double);
    double value;
    const char* text;
};

QString compactHours(double v) {
    return ReportFormat::compact(v, QStringLiteral("hours"));
}
QString compactClock(double v) {
    return ReportFormat::compact(v, QStringLiteral("clock"));
}
QString compactShare(double v) {
    return ReportFormat::compact(v, QStringLiteral("share"));
}
QString compactCount(double v) {
    return ReportFormat::compact(v, QStringLiteral("count"));
}
QString compactMinutes(double v) {
    return ReportFormat::compact(v, QStringLiteral("minutes"));
}
// Without a unit the value is rounded to a whole number and never shortened: 123456 stays as it
// is, while 12345 as a count becomes 12.3k.
QString compactEmpty(double v) {
    return ReportFormat::compact(v, QString());
}
QString number0(double v) {
    return ReportFormat::number(v, 0);
}
QString number1(double v) {
    return ReportFormat::number(v, 1);
}
QString number2(double v) {
    return ReportFormat::number(v, 2);
}

} // namespace

TEST(ReportFormat, OneValueTexts) {
    // Rounding comes before wrapping or splitting: 1439.6 minutes becomes 1440 and wraps to 00:00,
    // and 7.999 hours is 479.94 minutes, so 480 and 8 h 00 min. Negative clock values wrap
    // upwards, -30 + 1440 = 1410 giving 23:30. Counts choose their form before rounding, so 9999.6
    // is still below the limit and prints as 10000, whereas 10000 itself prints as 10.0k. With no
    // decimals halves go away from zero, 2.5 to 3 and -2.5 to -3.
    const Case cases[] = {
        {ReportFormat::clock, 510, "08:30"},
        {ReportFormat::clock, 1470, "00:30"},
        {ReportFormat::clock, -30, "23:30"},
        {ReportFormat::clock, 1439.6, "00:00"},
        {ReportFormat::clock, 1440, "00:00"},
        {ReportFormat::clock, 720.5, "12:01"},
        {ReportFormat::clock, -2880.4, "00:00"},
        {ReportFormat::hours, 7.5, "7 h 30 min"},
        {ReportFormat::hours, 7.05, "7 h 03 min"},
        {ReportFormat::hours, 0.2, "0 h 12 min"},
        {ReportFormat::hours, 0, "0 h 00 min"},
        {ReportFormat::hours, 7.999, "8 h 00 min"},
        {ReportFormat::signedMinutes, 0, "\u00B10 min"},
        {ReportFormat::signedMinutes, 45, "+45 min"},
        {ReportFormat::signedMinutes, -75, "\u22121 h 15 min"},
        {ReportFormat::signedMinutes, 59.6, "+1 h 0 min"},
        {ReportFormat::signedMinutes, -0.4, "\u00B10 min"},
        {ReportFormat::signedMinutes, 60, "+1 h 0 min"},
        {ReportFormat::signedMinutes, -0.5, "\u22121 min"},
        {compactHours, 7.5, "7 h 30"},
        {compactHours, 7.05, "7 h 03"},
        {compactClock, 1470, "00:30"},
        {compactShare, 0.82, "82 %"},
        {compactShare, 0.825, "83 %"},
        {compactCount, 12345, "12.3k"},
        {compactCount, 9999.6, "10000"},
        {compactCount, 10000, "10.0k"},
        {compactCount, 10050, "10.1k"}, // 10.05 is stored just above the tie
        {compactCount, 42.5, "43"},
        {compactMinutes, 42.5, "43"},
        {compactEmpty, -2.5, "-3"},
        {compactEmpty, 123456, "123456"},
        {number0, 2.5, "3"},
        {number0, -2.5, "-3"},
        {number1, 2.25, "2.2"}, // C's rounding of the stored double, not halves away
        {number1, 1.75, "1.8"},
        {number2, 2.675, "2.67"},
        {number1, -0.04, "-0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.format(c.value), qs(c.text)) << c.text << " from " << c.value;
}

TEST(ReportFormat, SignedChanges) {
    struct Signed {
        double value;
        int precision;
        const char* unit;
        const char* text;
    };
    // The sign follows the rounded value: 0.04 with one decimal rounds to zero and gets the
    // plus-minus sign, while 0.05 becomes +0.1. Negative results carry the minus sign U+2212, not
    // a hyphen, and an empty unit leaves no trailing space.
    const Signed cases[] = {
        {2.26, 1, "kg", "+2.3 kg"},  {-2.26, 1, "kg", "\u22122.3 kg"},
        {0.04, 1, "", "\u00B10.0"},  {-0.04, 1, "", "\u00B10.0"},
        {0.05, 1, "", "+0.1"},       {0.4, 0, "", "\u00B10"},
        {-0.0, 0, "h", "\u00B10 h"}, {-0.5, 0, "min", "\u22121 min"},
        {12, 0, "bpm", "+12 bpm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportFormat::signedValue(c.value, c.precision, qs(c.unit)), qs(c.text)) << c.text;
}

// A value that is not finite, or too large for a 64-bit whole number, writes the
// missing-value text in every function instead of crashing.
TEST(ReportFormat, ValuesWithoutANumberWriteTheMissingText) {
    const QString dash = qs("\u2013");
    ASSERT_EQ(ReportFormat::missing(), dash);
    // 2^63 is about 9.22e18, so 9.3e18 lies just outside the signed 64-bit range.
    for (double v : {kReportFormatNaN, kReportFormatInf, -kReportFormatInf, 1e19, -1e19, 9.3e18}) {
        EXPECT_EQ(ReportFormat::clock(v), dash) << v;
        EXPECT_EQ(ReportFormat::signedMinutes(v), dash) << v;
        EXPECT_EQ(ReportFormat::number(v, 0), dash) << v;
        EXPECT_EQ(ReportFormat::signedValue(v, 0, QStringLiteral("kg")), dash) << v;
        // The count unit is left out of this list because 1e19 still has a text there, as checked
        // further down.
        for (const char* word : {"clock", "share", "minutes"})
            EXPECT_EQ(ReportFormat::compact(v, qs(word)), dash) << v << word;
    }
    // Hours run out of range sooner because they are turned into minutes: 1e18 would fit in 64
    // bits, but 60 times that does not.
    for (double v : {kReportFormatNaN, kReportFormatInf, -kReportFormatInf, 1e18, -1e18}) {
        EXPECT_EQ(ReportFormat::hours(v), dash) << v;
        EXPECT_EQ(ReportFormat::compact(v, QStringLiteral("hours")), dash) << v;
    }
    // With decimals, or as a count, no whole number is needed, so the dash is asserted just for
    // NaN and the infinities.
    for (double v : {kReportFormatNaN, kReportFormatInf, -kReportFormatInf}) {
        EXPECT_EQ(ReportFormat::number(v, 2), dash) << v;
        EXPECT_EQ(ReportFormat::signedValue(v, 1, QString()), dash) << v;
        EXPECT_EQ(ReportFormat::compact(v, QStringLiteral("count")), dash) << v;
    }
    // -2^63 rounds into range, but its magnitude does not.
    EXPECT_EQ(ReportFormat::signedMinutes(-9223372036854775808.0), dash);
    // Large but finite values keep their fixed-point text.
    EXPECT_EQ(ReportFormat::compact(1e19, QStringLiteral("count")), qs("10000000000000000.0k"));
    // Just under the limit of about 9.22e18, so the number is still written out.
    EXPECT_EQ(ReportFormat::number(9.2e18, 0), qs("9200000000000000000"));
}

TEST(ReportFormat, DaysAndPeriods) {
    test::ZoneGuard zone("Europe/Warsaw");
    struct Period {
        const char* from;
        const char* to;
        const char* text;
    };
    // When the month names match, the first one is dropped, even for a period of one day. If
    // either end is not a date, both raw texts are joined with "to", including an end that could
    // have been read. February 2026 has 28 days, so the 30th becomes 2 March and the period then
    // lies within one month.
    const Period cases[] = {
        {"2026-03-03", "2026-03-09", "3\u20139 Mar"},
        {"2026-02-28", "2026-03-06", "28 Feb \u2013 6 Mar"},
        {"2026-03-04", "2026-03-04", "4\u20134 Mar"},
        {"2025-03-30", "2026-03-02", "30\u20132 Mar"}, // only the month names are compared
        {"2026-08-25", "2026-09-08", "25 Aug \u2013 8 Sept"},
        {"2026-12-28", "2027-01-03", "28 Dec \u2013 3 Jan"},
        {"2026-02-30", "2026-03-04", "2\u20134 Mar"}, // the calendar carries 30 Feb into March
        {"last week", "2026-03-04", "last week to 2026-03-04"},
        {"2026-03-04", "", "2026-03-04 to "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportFormat::period(qs(c.from), qs(c.to)), qs(c.text)) << c.text;

    EXPECT_EQ(ReportFormat::day(QStringLiteral("2026-03-04")), qs("4 Mar"));
    EXPECT_EQ(ReportFormat::day(QStringLiteral("2026-09-08")), qs("8 Sept"));
    // Month and day need no leading zero, and text that is not a date comes back unchanged.
    EXPECT_EQ(ReportFormat::day(QStringLiteral("2026-3-4")), qs("4 Mar"));
    EXPECT_EQ(ReportFormat::day(QStringLiteral("soon")), qs("soon"));
    EXPECT_EQ(ReportFormat::day(QString()), QString());
}
