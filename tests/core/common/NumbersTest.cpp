#include "common/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vitrel;

TEST(Numbers, FixedRoundsTheExactBinaryValueTiesToEven) {
    struct Case {
        double x;
        int n;
        const char* text;
    };
    const Case cases[] = {
        {2.25, 1, "2.2"}, {1.75, 1, "1.8"},   {2.675, 2, "2.67"}, {12.5, 0, "12"},
        {3.5, 0, "4"},    {-0.04, 1, "-0.0"}, {0.0, 2, "0.00"},   {72.6, 1, "72.6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixed(c.x, c.n), QString::fromUtf8(c.text)) << c.x << " " << c.n;
}

TEST(Numbers, RoundedIntIsHalfAwayAndGuarded) {
    EXPECT_EQ(roundedInt(2.5), 3);
    EXPECT_EQ(roundedInt(-2.5), -3);
    EXPECT_EQ(roundedInt(0.5), 1);
    EXPECT_EQ(roundedInt(9.2e18), 9200000000000000000LL);
    EXPECT_FALSE(roundedInt(1e19));
    EXPECT_FALSE(roundedInt(9223372036854775808.0));
    EXPECT_FALSE(roundedInt(std::nan("")));
    EXPECT_FALSE(roundedInt(-std::numeric_limits<double>::infinity()));
}

TEST(Numbers, ShortestTextKeepsAPointOnWholeNumbers) {
    struct Case {
        double x;
        const char* text;
    };
    const Case cases[] = {
        {120, "120.0"},
        {118.5, "118.5"},
        {-0.0, "-0.0"},
        {100000, "100000.0"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {9007199254740992.0, "9007199254740992.0"},
        {1e16, "1e+16"},
        {37, "37.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortestText(c.x), QString::fromUtf8(c.text)) << c.x;
}

TEST(Numbers, ParseDoubleAcceptsOnlyTheWholeCText) {
    EXPECT_EQ(parseDouble(u"72.6"), 72.6);
    EXPECT_EQ(parseDouble(u"1e3"), 1000.0);
    EXPECT_EQ(parseDouble(u".5"), 0.5);
    EXPECT_EQ(parseDouble(u"+72"), 72.0);
    EXPECT_EQ(parseDouble(u"-3.25"), -3.25);
    for (const char16_t* bad : {u"", u" 72", u"72 ", u"7,5", u"+-5", u"inf", u"nan", u"0x10", u"1e400",
                                u"1e-400", u"\u0667", u"72 bpm", u"+"})
        EXPECT_FALSE(parseDouble(QStringView(bad))) << QString::fromUtf16(bad).toStdString();
}

TEST(Numbers, ParseInt64) {
    EXPECT_EQ(parseInt64(u"42"), 42);
    EXPECT_EQ(parseInt64(u"-7"), -7);
    EXPECT_FALSE(parseInt64(u"4.2"));
    EXPECT_FALSE(parseInt64(u"99999999999999999999"));
}

TEST(Numbers, NarrowGroupingUsesU202F) {
    EXPECT_EQ(narrowGrouped(12345), QStringLiteral("12\u202F345"));
    EXPECT_EQ(narrowGrouped(999), QStringLiteral("999"));
    EXPECT_EQ(narrowGrouped(1234567), QStringLiteral("1\u202F234\u202F567"));
    EXPECT_EQ(narrowGrouped(-1234), QStringLiteral("-1\u202F234"));
}

TEST(Numbers, NumberTokensAreNormalisedInOrder) {
    EXPECT_EQ(numberTokens(QStringLiteral("7,5 h, 7.0 h, 7.50, 12 of 12; 3.1.4 and \u0664\u0667")),
              (QStringList{"7.5", "7", "7.50", "12", "12", "3.1", "4", "\u0664\u0667"}));
    EXPECT_EQ(numberTokens(QStringLiteral("no numbers, one \u00B2")), QStringList{});
}
