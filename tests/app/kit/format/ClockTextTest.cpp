/*
 * Checks how hours given as a double become text, either as a time of day that wraps at midnight
 * or as a duration that does not. Both round to whole minutes first, and both show a dash for
 * unusable numbers.
 */
#include "app/kit/format/ClockText.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vitrel;

namespace {

struct ClockCase {
    double in;
    const char* out;
};

// Half minutes round away from zero, so -0.5 minutes becomes -1 and wraps to 23:59. Rounding comes
// before wrapping, which turns 23.999 into 00:00 rather than 24:00.
TEST(ClockText, ClockWrapsIntoOneDayBothWays) {
    const ClockCase cases[] = {
        {0, "00:00"},       {7.5, "07:30"},    {24.0, "00:00"}, {23.999, "00:00"},    {25.5, "01:30"},
        {48.25, "00:15"},   {-0.5, "23:30"},   {-24, "00:00"},  {-0.5 / 60, "23:59"}, {7 + 0.5 / 60, "07:01"},
        {12.3333, "12:20"}, {-25.25, "22:45"}, {-1e6, "08:00"}, {23.5, "23:30"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::ClockText::clock(c.in), QString::fromUtf8(c.out)) << c.in;
}

TEST(ClockText, HmWritesHoursAndTwoDigitMinutes) {
    const ClockCase cases[] = {
        {0, "0 h 00"},
        {0.25, "0 h 15"},
        {0.5 / 60, "0 h 01"},
        {7.999, "8 h 00"},
        {7.5, "7 h 30"},
        {26.25, "26 h 15"},
        {24.0, "24 h 00"},
        {100.25, "100 h 15"},
        // Never passed by the pages; the sign is written once.
        {-1.5, "-1 h 30"},
        {-0.25, "-0 h 15"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::ClockText::hm(c.in), QString::fromUtf8(c.out)) << c.in;
}

TEST(ClockText, ValuesThatCannotBeMinutesShowADash) {
    const double inf = std::numeric_limits<double>::infinity();
    // 1e18 hours are 6e19 minutes, more than a 64-bit integer holds.
    for (double bad : {std::nan(""), inf, -inf, 1e18, -1e18, std::numeric_limits<double>::max()}) {
        EXPECT_EQ(kit::ClockText::clock(bad), QStringLiteral("–")) << bad;
        EXPECT_EQ(kit::ClockText::hm(bad), QStringLiteral("–")) << bad;
    }
    // Far from today but still a whole minute count: a real clock text.
    EXPECT_EQ(kit::ClockText::clock(1e15), QStringLiteral("16:00"));
}

} // namespace
