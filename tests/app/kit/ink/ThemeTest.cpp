/*
 * Pins the exact colours the kit paints with, so a changed shade shows as a failing test. Theme
 * and Design are handed a light or dark palette and answer with a colour for it, VitrelWash takes
 * the look as a bool, and HomeColor needs neither. The wash colours are written out both as Theme
 * returns them and as gradient stops, so changing one means updating two tests. The tests share no
 * state and can run in any order.
 */
#include "app/kit/ink/Theme.h"
#include "app/Palettes.h"
#include "app/kit/ink/HomeColor.h"
#include "app/kit/widgets/VitrelWash.h"

#include <gtest/gtest.h>

using namespace vitrel;

namespace {

TEST(Theme, DarkIsReadFromTheWindowColour) {
    EXPECT_FALSE(kit::Theme::isDark(test::lightPalette()));
    EXPECT_TRUE(kit::Theme::isDark(test::darkPalette()));
    QPalette mid;
    // Grey 140 lies a little above the middle of 0 to 255, and a window that close to the middle
    // still has to count as light.
    mid.setColor(QPalette::Window, QColor(140, 140, 140));
    EXPECT_FALSE(kit::Theme::isDark(mid));
}

TEST(Theme, ThemeColoursFollowThePalette) {
    const QPalette light = test::lightPalette();
    const QPalette dark = test::darkPalette();
    EXPECT_EQ(kit::Theme::green(light), QColor(30, 107, 63));
    EXPECT_EQ(kit::Theme::green(dark), QColor(58, 155, 100));
    EXPECT_EQ(kit::Theme::lime(light), QColor(227, 255, 107));
    EXPECT_EQ(kit::Theme::lime(dark), kit::Theme::lime(light));
    EXPECT_EQ(kit::Theme::washTop(light), QColor(242, 250, 245));
    EXPECT_EQ(kit::Theme::washTop(dark), QColor(17, 27, 21));
    EXPECT_EQ(kit::Theme::washStart(light), QColor(255, 255, 255));
    EXPECT_EQ(kit::Theme::washStart(dark), QColor(20, 23, 21));
    EXPECT_EQ(kit::Theme::washEnd(light), QColor(220, 239, 227));
    EXPECT_EQ(kit::Theme::washEnd(dark), QColor(23, 36, 28));
    EXPECT_EQ(kit::Design::accent(dark), kit::Theme::green(dark));
    // The keyboard's focus is the accent's green as the theme comes.
    EXPECT_EQ(kit::Design::focus(light), kit::Design::accent(light));
    EXPECT_EQ(kit::Design::focus(dark), kit::Design::accent(dark));
    EXPECT_EQ(kit::Design::card(light), QColor(255, 255, 255));
    EXPECT_EQ(kit::Design::card(dark), QColor(30, 30, 30));
    // QColor keeps 16 bits a channel and compares them all, so the expected value is built from
    // the same floats; QColor(217, 77, 77) looks alike but would not be equal.
    EXPECT_EQ(kit::Design::heart(), QColor::fromRgbF(0.85f, 0.3f, 0.3f));
    // In 8 bits 0.055 is stored as 14/255, about 0.0549; the tolerance lets that through but
    // refuses 13/255 and 15/255.
    EXPECT_NEAR(kit::Design::fill(light).alphaF(), 0.055, 0.002);
    // rgb() reports full opacity whatever the alpha, so this compares the channels alone.
    EXPECT_EQ(kit::Design::fill(dark).rgb(), QColor(235, 235, 240).rgb());
}

TEST(Theme, WashIsFlatForHalfTheDiagonalThenShadesToTheEnd) {
    const QGradientStops light = kit::VitrelWash::stops(false);
    // Stops here on a wrong count, since the indexing below would run past the end of a shorter
    // list.
    ASSERT_EQ(light.size(), 4);
    EXPECT_EQ(light[0], QGradientStop(0.0, QColor(255, 255, 255)));
    EXPECT_EQ(light[1], QGradientStop(0.5, QColor(255, 255, 255)));
    EXPECT_EQ(light[2], QGradientStop(0.72, QColor(242, 250, 245)));
    EXPECT_EQ(light[3], QGradientStop(1.0, QColor(220, 239, 227)));
    const QGradientStops dark = kit::VitrelWash::stops(true);
    EXPECT_EQ(dark.front().second, QColor(20, 23, 21));
    EXPECT_EQ(dark.back().second, QColor(23, 36, 28));
    const QLinearGradient g = kit::VitrelWash::gradient(QRectF(10, 20, 300, 200), false);
    EXPECT_EQ(g.start(), QPointF(10, 20));
    // The far corner is origin plus size: 10 + 300 and 20 + 200.
    EXPECT_EQ(g.finalStop(), QPointF(310, 220));
}

TEST(HomeColor, PaletteIsExactAndOpaque) {
    const struct {
        QColor colour;
        const char* hex;
    } cases[] = {
        {kit::HomeColor::ok(), "#a9d8b8"},       {kit::HomeColor::okStrong(), "#5db37f"},
        {kit::HomeColor::low(), "#f3c27e"},      {kit::HomeColor::lowStrong(), "#e89a3c"},
        {kit::HomeColor::lowInk(), "#8a5208"},   {kit::HomeColor::dot(), "#2f8f5b"},
        {kit::HomeColor::workout(), "#d33f3f"},  {kit::HomeColor::caffeine(), "#7a4e22"},
        {kit::HomeColor::session(), "#e8962e"},  {kit::HomeColor::checkin(), "#3b82c4"},
        {kit::HomeColor::sunlight(), "#e8b12e"}, {kit::HomeColor::alcohol(), "#8e44ad"},
    };
    for (const auto& c : cases) {
        // name() gives lowercase #rrggbb without alpha, so the table must be lowercase and opacity
        // needs its own check.
        EXPECT_EQ(c.colour.name(), QString::fromLatin1(c.hex));
        EXPECT_EQ(c.colour.alpha(), 255) << c.hex;
        // QColor equality also compares the spec, so an HSV colour with the same name would still
        // differ.
        EXPECT_EQ(c.colour.spec(), QColor::Rgb) << c.hex;
    }
}

TEST(HomeColor, MarkKindsTakeTheEventColoursDeepSleepOrGray) {
    using Kind = RhythmBoard::MarkKind;
    // Compared with the named colours rather than literals, so a new shade is changed only in the
    // table above.
    EXPECT_EQ(kit::HomeColor::mark(Kind::Workout), kit::HomeColor::workout());
    EXPECT_EQ(kit::HomeColor::mark(Kind::Session), kit::HomeColor::session());
    EXPECT_EQ(kit::HomeColor::mark(Kind::Caffeine), kit::HomeColor::caffeine());
    EXPECT_EQ(kit::HomeColor::mark(Kind::Alcohol), kit::HomeColor::alcohol());
    EXPECT_EQ(kit::HomeColor::mark(Kind::Checkin), kit::HomeColor::checkin());
    EXPECT_EQ(kit::HomeColor::mark(Kind::Sunlight), kit::HomeColor::sunlight());
    EXPECT_EQ(kit::HomeColor::mark(Kind::Asleep), QColor(35, 64, 140));
    EXPECT_EQ(kit::HomeColor::mark(Kind::Awake), QColor(35, 64, 140));
    EXPECT_EQ(kit::HomeColor::mark(Kind::Other), QColor(142, 142, 147));
}

} // namespace
