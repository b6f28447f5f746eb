/*
 * Holds the app's colours to exact numbers, so changing a shade on purpose means changing its
 * number here too. The first tests hand a light and a dark palette to the theme and compare the
 * colours it answers with. The wash is then checked by its gradient stops and by the two points it
 * runs between. The last tests read the home colours as hex names, then check the lookup from a
 * mark's kind, mostly against those same colours.
 */
#include "app/kit/ink/Theme.h"
#include "Palettes.h"
#include "app/kit/ink/HomeColor.h"
#include "app/kit/widgets/VitrelWash.h"

#include <gtest/gtest.h>

using namespace vitrel;

namespace {

TEST(Theme, DarkIsReadFromTheWindowColour) {
    EXPECT_FALSE(VitrelTheme::isDark(test::lightPalette()));
    EXPECT_TRUE(VitrelTheme::isDark(test::darkPalette()));
    QPalette mid;
    // Grey 140 lies just above half of 255 and must still count as light.
    mid.setColor(QPalette::Window, QColor(140, 140, 140));
    EXPECT_FALSE(VitrelTheme::isDark(mid));
}

TEST(Theme, ThemeColoursFollowThePalette) {
    const QPalette light = test::lightPalette();
    const QPalette dark = test::darkPalette();
    EXPECT_EQ(VitrelTheme::green(light), QColor(30, 107, 63));
    EXPECT_EQ(VitrelTheme::green(dark), QColor(58, 155, 100));
    EXPECT_EQ(VitrelTheme::lime(light), QColor(227, 255, 107));
    EXPECT_EQ(VitrelTheme::lime(dark), VitrelTheme::lime(light));
    EXPECT_EQ(VitrelTheme::washTop(light), QColor(242, 250, 245));
    EXPECT_EQ(VitrelTheme::washTop(dark), QColor(17, 27, 21));
    EXPECT_EQ(VitrelTheme::washStart(light), QColor(255, 255, 255));
    EXPECT_EQ(VitrelTheme::washStart(dark), QColor(20, 23, 21));
    EXPECT_EQ(VitrelTheme::washEnd(light), QColor(220, 239, 227));
    EXPECT_EQ(VitrelTheme::washEnd(dark), QColor(23, 36, 28));
    EXPECT_EQ(Design::accent(dark), VitrelTheme::green(dark));
    // The keyboard's focus is the accent's green as the theme comes.
    EXPECT_EQ(Design::focus(light), Design::accent(light));
    EXPECT_EQ(Design::focus(dark), Design::accent(dark));
    EXPECT_EQ(Design::card(light), QColor(255, 255, 255));
    EXPECT_EQ(Design::card(dark), QColor(30, 30, 30));
    // QColor keeps 16 bits a channel: 0.85 is stored as 55705, while the nearest whole byte, 217,
    // is stored as 55769 and would compare unequal.
    EXPECT_EQ(Design::heart(), QColor::fromRgbF(0.85f, 0.3f, 0.3f));
    EXPECT_NEAR(Design::fill(light).alphaF(), 0.055, 0.002);
    // rgb() leaves the alpha out, so this compares the tint alone.
    EXPECT_EQ(Design::fill(dark).rgb(), QColor(235, 235, 240).rgb());
}

TEST(Theme, WashIsFlatForHalfTheDiagonalThenShadesToTheEnd) {
    const QGradientStops light = VitrelWash::stops(false);
    ASSERT_EQ(light.size(), 4);
    EXPECT_EQ(light[0], QGradientStop(0.0, QColor(255, 255, 255)));
    // The same colour at 0 and at 0.5 is what keeps the first half flat.
    EXPECT_EQ(light[1], QGradientStop(0.5, QColor(255, 255, 255)));
    EXPECT_EQ(light[2], QGradientStop(0.72, QColor(242, 250, 245)));
    EXPECT_EQ(light[3], QGradientStop(1.0, QColor(220, 239, 227)));
    const QGradientStops dark = VitrelWash::stops(true);
    EXPECT_EQ(dark.front().second, QColor(20, 23, 21));
    EXPECT_EQ(dark.back().second, QColor(23, 36, 28));
    // Runs corner to corner: 10 + 300 and 20 + 200 put the end at (310, 220).
    const QLinearGradient g = VitrelWash::gradient(QRectF(10, 20, 300, 200), false);
    EXPECT_EQ(g.start(), QPointF(10, 20));
    EXPECT_EQ(g.finalStop(), QPointF(310, 220));
}

TEST(HomeColor, PaletteIsExactAndOpaque) {
    const struct {
        QColor colour;
        const char* hex;
    } cases[] = {
        {HomeColor::ok(), "#a9d8b8"},       {HomeColor::okStrong(), "#5db37f"},
        {HomeColor::low(), "#f3c27e"},      {HomeColor::lowStrong(), "#e89a3c"},
        {HomeColor::lowInk(), "#8a5208"},   {HomeColor::dot(), "#2f8f5b"},
        {HomeColor::workout(), "#d33f3f"},  {HomeColor::caffeine(), "#7a4e22"},
        {HomeColor::session(), "#e8962e"},  {HomeColor::checkin(), "#3b82c4"},
        {HomeColor::sunlight(), "#e8b12e"}, {HomeColor::alcohol(), "#8e44ad"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.colour.name(), QString::fromLatin1(c.hex));
        // name() writes red, green and blue only, so a see-through colour would pass the hex check
        // above.
        EXPECT_EQ(c.colour.alpha(), 255) << c.hex;
        // QColors of different specs compare unequal even when they look the same.
        EXPECT_EQ(c.colour.spec(), QColor::Rgb) << c.hex;
    }
}

TEST(HomeColor, MarkKindsTakeTheEventColoursDeepSleepOrGray) {
    using Kind = RhythmBoard::MarkKind;
    EXPECT_EQ(HomeColor::mark(Kind::Workout), HomeColor::workout());
    EXPECT_EQ(HomeColor::mark(Kind::Session), HomeColor::session());
    EXPECT_EQ(HomeColor::mark(Kind::Caffeine), HomeColor::caffeine());
    EXPECT_EQ(HomeColor::mark(Kind::Alcohol), HomeColor::alcohol());
    EXPECT_EQ(HomeColor::mark(Kind::Checkin), HomeColor::checkin());
    EXPECT_EQ(HomeColor::mark(Kind::Sunlight), HomeColor::sunlight());
    EXPECT_EQ(HomeColor::mark(Kind::Asleep), QColor(35, 64, 140));
    EXPECT_EQ(HomeColor::mark(Kind::Awake), QColor(35, 64, 140));
    EXPECT_EQ(HomeColor::mark(Kind::Other), QColor(142, 142, 147));
}

} // namespace
