#include "app/kit/ink/ReadableShade.h"
#include "app/kit/ink/HueApart.h"
#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"

#include <QColor>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace vitrel;
using kit::ShadeNeed;

namespace {

std::string named(const QColor& c) {
    return c.name(QColor::HexArgb).toStdString();
}

// The least contrast `shade` has on any of `grounds`.
double least(const QColor& shade, const std::vector<QColor>& grounds) {
    double out = 21;
    for (const QColor& g : grounds)
        out = std::min(out, kit::Design::contrast(shade, g));
    return out;
}

TEST(ReadableShade, EachNeedAsksItsOwnContrastAndEachSizeOfWordItsNeed) {
    const struct {
        ShadeNeed need;
        double ratio;
    } needs[] = {
        {ShadeNeed::word, 4.5},      {ShadeNeed::smallWord, 4.5},  {ShadeNeed::caption, 4.5},
        {ShadeNeed::largeWord, 3.0}, {ShadeNeed::dimmedWord, 3.0}, {ShadeNeed::badge, 4.5},
        {ShadeNeed::hint, 4.5},      {ShadeNeed::ring, 3.0},
    };
    for (const auto& n : needs)
        EXPECT_EQ(kit::shadeRatio(n.need), n.ratio) << int(n.need);
    const struct {
        double px;
        bool bold;
        ShadeNeed need;
    } sizes[] = {
        {9, false, ShadeNeed::caption},     {10.9, true, ShadeNeed::caption},
        {11, false, ShadeNeed::smallWord},  {12, true, ShadeNeed::smallWord},
        {13, false, ShadeNeed::word},       {18.7, false, ShadeNeed::word},
        {18.7, true, ShadeNeed::largeWord}, {24, false, ShadeNeed::largeWord},
        {30, true, ShadeNeed::largeWord},
    };
    for (const auto& s : sizes) {
        EXPECT_EQ(kit::TextInk::need(s.px, s.bold), s.need) << s.px << (s.bold ? " bold" : "");
        EXPECT_EQ(kit::TextInk::needed(s.px, s.bold), kit::shadeRatio(s.need)) << s.px;
    }
}

// Every need on light and dark grounds: a colour that reads is left as it
// came (its alpha too); one that does not is moved, opaque, away from its
// ground, its hue kept, to the need's aim and not far past it.
TEST(ReadableShade, AColourIsMovedJustFarEnoughForItsNeedKeepingItsHue) {
    const QColor white(Qt::white);
    const QColor lightWindow(239, 239, 239);
    const QColor darkCard(30, 30, 30);
    const QColor greyCard(61, 61, 61);
    const QColor orange(0xe3, 0x9e, 0x33);
    const QColor green(30, 107, 63);
    const QColor darkGreen(58, 155, 100);
    // 4.54:1 on white: a word's need, short of a small word's, a caption's and a badge's.
    const QColor grey(0x76, 0x76, 0x76);
    const struct {
        const char* name;
        ShadeNeed need;
        QColor colour;
        QColor ground;
        bool moves;
        double aim; // what a moved shade reaches; 0 where it stays
    } rows[] = {
        {"the theme's green word on white", ShadeNeed::word, green, white, false, 0},
        {"a faint black word on white, alpha and all", ShadeNeed::word, QColor::fromRgbF(0, 0, 0, 0.55f),
         white, false, 0},
        {"an orange word on white", ShadeNeed::word, orange, white, true, 4.6},
        {"the dark look's green word on a grey card", ShadeNeed::word, darkGreen, greyCard, true, 4.6},
        {"a grey word on white", ShadeNeed::word, grey, white, false, 0},
        {"a grey small word on white", ShadeNeed::smallWord, grey, white, true, 4.5 * 1.05 + 0.1},
        {"a grey caption on white", ShadeNeed::caption, grey, white, true, 4.5 * 1.3 + 0.1},
        {"a faint white caption on a dark card", ShadeNeed::caption, QColor(255, 255, 255, 110), darkCard,
         true, 4.5 * 1.3 + 0.1},
        {"a large orange word on white", ShadeNeed::largeWord, orange, white, true, 3.1},
        {"a large green word on a grey card", ShadeNeed::largeWord, darkGreen, greyCard, false, 0},
        {"a dimmed green word on its fill", ShadeNeed::dimmedWord, QColor(165, 196, 178),
         QColor(165, 196, 178), true, 3.1},
        {"a grey badge word on white", ShadeNeed::badge, grey, white, true, 4.6},
        {"an orange badge word on a dark card", ShadeNeed::badge, QColor(0xa0, 0x52, 0x00), darkCard, true,
         4.6},
        {"a grey hint on white", ShadeNeed::hint, grey, white, false, 0},
        {"a grey hint on the light window", ShadeNeed::hint, grey, lightWindow, true, 4.5},
        {"the green ring on the light window", ShadeNeed::ring, green, lightWindow, false, 0},
        {"the green ring on a pale green pane", ShadeNeed::ring, green, QColor(130, 175, 150), true, 3.0},
        {"the dark look's green ring on a mid-green pane", ShadeNeed::ring, darkGreen, QColor(40, 90, 60),
         true, 3.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QColor shown = kit::readableShade(row.colour, row.ground, row.need);
        const double ratio = kit::Design::contrast(shown, row.ground);
        EXPECT_GE(ratio, kit::shadeRatio(row.need)) << named(shown);
        if (!row.moves) {
            EXPECT_EQ(shown, row.colour) << named(shown);
            continue;
        }
        EXPECT_NE(shown, row.colour);
        EXPECT_EQ(shown.alpha(), 255);
        EXPECT_GE(ratio, row.aim) << named(shown);
        // Just far enough: a twentieth of the way at most past its aim.
        EXPECT_LT(ratio, row.aim * 1.2) << named(shown);
        // Away from its ground: darker on a light one, lighter on a dark one.
        const QColor start = kit::Design::blended(row.colour, row.ground);
        if (kit::Design::luminance(row.ground) > 0.18) {
            EXPECT_LT(kit::Design::luminance(shown), kit::Design::luminance(start)) << named(shown);
        } else {
            EXPECT_GT(kit::Design::luminance(shown), kit::Design::luminance(start)) << named(shown);
        }
        if (start.hsvSaturation() > 40) {
            EXPECT_LE(test::hueApart(shown.hsvHue(), start.hsvHue()), 4) << named(shown);
        }
    }
}

// On several grounds a shade reads on every one; where none can, it is
// the shade on its way that stands best on all of them, never an end that
// reads on a few and not at all on the rest.
TEST(ReadableShade, OnSeveralGroundsAShadeReadsOnEveryOneOrStandsBestOnAll) {
    const std::vector<QColor> gradient{QColor(255, 255, 255), QColor(220, 239, 227), QColor(190, 220, 200)};
    const QColor onGradient = kit::readableShade(QColor(0xe3, 0x9e, 0x33), gradient, ShadeNeed::word);
    EXPECT_GE(least(onGradient, gradient), 4.6) << named(onGradient);

    const struct {
        const char* name;
        QColor colour;
        std::vector<QColor> grounds;
        ShadeNeed need;
    } straddling[] = {
        {"the dark look's text on a grey face and the dark card",
         QColor(235, 235, 240),
         {QColor(131, 131, 133), QColor(30, 30, 30), QColor(131, 131, 133), QColor(30, 30, 30)},
         ShadeNeed::word},
        {"a faint caption on the dark window and a light face",
         QColor(235, 235, 240, 140),
         {QColor(36, 36, 38), QColor(36, 36, 38), QColor(250, 250, 250), QColor(219, 219, 219)},
         ShadeNeed::caption},
        {"a black word on black and white",
         QColor(Qt::black),
         {QColor(Qt::black), QColor(Qt::white)},
         ShadeNeed::word},
    };
    for (const auto& row : straddling) {
        SCOPED_TRACE(row.name);
        const QColor shown = kit::readableShade(row.colour, row.grounds, row.need);
        const double stands = least(shown, row.grounds);
        EXPECT_GE(stands, least(QColor(Qt::black), row.grounds)) << named(shown);
        EXPECT_GE(stands, least(QColor(Qt::white), row.grounds)) << named(shown);
        EXPECT_GE(stands, least(kit::Design::blended(row.colour, row.grounds.front()), row.grounds))
            << named(shown);
    }
}

// A ring stands 3:1 on nearly all of what it covers, counted by pixels: a
// few stray pixels it cannot stand out on leave it as it is, more move it.
TEST(ReadableShade, ARingStandsOutOnNearlyAllOfWhatItCoversByWeight) {
    const QColor green(30, 107, 63);
    const QColor white(Qt::white);
    // A letter's tail in the ring's own green: 3 of 100 pixels.
    const std::vector<kit::ShadeGround> few{{white, 97}, {green, 3}};
    EXPECT_EQ(kit::readableShade(green, few, ShadeNeed::ring), green);
    // A green line under a fifth of it.
    const std::vector<kit::ShadeGround> many{{white, 80}, {green, 20}};
    const QColor shown = kit::readableShade(green, many, ShadeNeed::ring);
    EXPECT_NE(shown, green);
    EXPECT_GE(kit::Design::contrast(shown, white), 3.0) << named(shown);
    EXPECT_GE(kit::Design::contrast(shown, green), 3.0) << named(shown);
    EXPECT_LE(test::hueApart(shown.hsvHue(), green.hsvHue()), 4) << named(shown);
    // A word asks every ground: the few stray pixels move it too.
    EXPECT_NE(kit::readableShade(green, few, ShadeNeed::largeWord), green);
}

} // namespace
