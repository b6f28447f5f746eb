/*
 * Checks how a report looks: the mood palettes, the painted scenes, the cover with its hero
 * number, the two layouts that stack when narrow, and the labels that shrink or carry a change.
 * Scenes are drawn into off-screen images and probed pixel by pixel, while widgets are built
 * without being shown and then asked for geometry, text and colour. The scene and cover tests take
 * their colours from ReportMood::make, so a palette change reaches them through the same call the
 * code uses. The helper fact() feeds both the cover and the change label, which lets the two be
 * held to the same verdicts of better and worse.
 */
#include "app/kit/ink/HomeColor.h"
#include "app/kit/ink/InkOnFill.h"
#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/widgets/EditorColumns.h"
#include "app/kit/widgets/FitLabel.h"
#include "app/pages/reports/CoverPart.h"
#include "app/pages/reports/DeltaLabel.h"
#include "app/pages/reports/ReportMood.h"
#include "app/pages/reports/ReportScene.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>

#include <limits>
#include <optional>

namespace vitrel {
namespace {

QColor rgb(int r, int g, int b) {
    return QColor::fromRgb(r, g, b);
}

// The expected colours are given by position, in the order ReportMood declares its six members, so
// reordering those members means reordering every row here. Each word has a light row and a dark
// row.
TEST(ReportMood, PalettesByWordAndAppearance) {
    const struct {
        const char* word;
        bool dark;
        ReportMood mood;
    } cases[] = {
        {"bright", false,
         {rgb(241, 249, 210), rgb(33, 59, 8), rgb(75, 94, 58), rgb(63, 106, 10), rgb(140, 198, 63), rgb(46, 74, 18)}},
        {"bright", true,
         {rgb(42, 64, 18), Qt::white, rgb(213, 230, 184), rgb(227, 255, 107), rgb(196, 232, 106), rgb(23, 39, 8)}},
        {"focused", false,
         {rgb(230, 238, 253), rgb(20, 36, 59), rgb(62, 79, 105), rgb(36, 70, 110), rgb(91, 141, 239),
          rgb(30, 58, 122)}},
        {"focused", true,
         {rgb(20, 36, 59), Qt::white, rgb(197, 212, 238), rgb(156, 195, 255), rgb(110, 156, 240), rgb(11, 22, 38)}},
        {"calm", false,
         {rgb(227, 240, 230), rgb(15, 62, 37), rgb(61, 90, 71), rgb(30, 107, 63), rgb(60, 154, 99), rgb(15, 62, 37)}},
        {"calm", true,
         {rgb(15, 62, 37), Qt::white, rgb(207, 227, 214), rgb(227, 255, 107), rgb(123, 197, 150), rgb(11, 44, 26)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReportMood::make(QString::fromLatin1(c.word), c.dark), c.mood) << c.word << c.dark;
        // Two calls with the same arguments must agree, so a mood can be rebuilt wherever it is
        // needed and no call may depend on an earlier one.
        EXPECT_EQ(ReportMood::make(QString::fromLatin1(c.word), c.dark),
                  ReportMood::make(QString::fromLatin1(c.word), c.dark));
    }
    // Words are matched exactly: a capital, a leading space, an empty word or an unknown one falls
    // back to the calm palette instead of failing.
    for (const char* calm : {"Bright", " bright", "", "poster", "calm"})
        for (bool dark : {false, true})
            EXPECT_EQ(ReportMood::make(QString::fromLatin1(calm), dark), ReportMood::make(QStringLiteral("calm"), dark))
                << calm;
}

// Paints one scene into a fresh image and returns it for probing. The default 200 × 140 is the
// scenes' design size, at which design coordinates and image pixels coincide.
QImage scene(const QString& key, int variant, QSize size = {200, 140}) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled. Starting fully transparent is also
    // what lets painted() tell drawn from untouched by alpha alone.
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintReportScene(p, QSizeF(size), key, variant, ReportMood::make(QStringLiteral("focused"), false));
    return image;
}

// Counts a pixel as drawn at the faintest alpha, antialiased edges included. The point must lie
// inside the image.
bool painted(const QImage& image, QPoint at) {
    return qAlpha(image.pixel(at)) > 0;
}

TEST(ReportScene, KeysVariantsAndScaling) {
    // Has to be the same mood that scene() paints with, or the comparison with mood.deep would
    // mean nothing.
    const ReportMood mood = ReportMood::make(QStringLiteral("focused"), false);
    // The night sky fills the disc with the deep colour; any other spelling is the trophy.
    EXPECT_EQ(QColor(scene(QStringLiteral("sleep"), 0).pixel(50, 70)), mood.deep);
    EXPECT_NE(QColor(scene(QStringLiteral("Sleep"), 0).pixel(50, 70)), mood.deep);
    // Compares the whole pictures, so the misspelt key and "record" must agree in every pixel and
    // not only at the probed point.
    EXPECT_EQ(scene(QStringLiteral("Sleep"), 0), scene(QStringLiteral("record"), 0));

    // The closing sparkles: rows 0, 2, 4 for even variants, 1, 3, 5 for odd.
    const QImage even = scene(QStringLiteral("record"), 0);
    const QImage odd = scene(QStringLiteral("record"), 1);
    // Each point is tested on both images, which shows that the sparkles move with the variant and
    // are not simply always there or always missing.
    EXPECT_TRUE(painted(even, {36, 34}));
    EXPECT_FALSE(painted(odd, {36, 34}));
    EXPECT_TRUE(painted(odd, {168, 30}));
    EXPECT_FALSE(painted(even, {168, 30}));

    // Pills of the week box follow the variant: compartment 0 holds one at variant 0 only.
    EXPECT_NE(scene(QStringLiteral("stack"), 0).pixel(51, 90), scene(QStringLiteral("stack"), 1).pixel(51, 90));

    // Fitted whole and centred: 400 × 140 draws at scale 1, shifted 100 right.
    const QImage wide = scene(QStringLiteral("sleep"), 0, {400, 140});
    // The middle 200 pixels must match the unscaled scene exactly. Any fraction in the shift or
    // scale would blur edges and break this.
    EXPECT_EQ(wide.copy(100, 0, 200, 140), scene(QStringLiteral("sleep"), 0));
    EXPECT_FALSE(painted(wide, {20, 70}));
    // 100 × 140: scale 0.5, 35 down; the disc's centre lands at (50, 70).
    const QImage narrow = scene(QStringLiteral("sleep"), 0, {100, 140});
    // The drawing is 70 high and spans y 35 to 105, so y 20 is in the empty band above it. The
    // next point, (25, 70), maps back to (50, 70) in the design, inside the disc.
    EXPECT_FALSE(painted(narrow, {50, 20}));
    EXPECT_TRUE(painted(narrow, {25, 70}));

    // Every key draws something, and nothing outside the design space.
    for (const char* key : {"sleep", "walk", "training", "caffeine", "stack", "hrv", "month", "fitness", "strength",
                            "plate", "anything"})
        for (int variant : {0, 1, 2}) {
            // At 300 wide the scale stays 1 and the shift is 50, so (150, 70) is the design's
            // (100, 70), while (10, 10) falls in the left margin, which must stay clear.
            const QImage image = scene(QString::fromLatin1(key), variant, {300, 140});
            EXPECT_TRUE(painted(image, {150, 70}) || painted(image, {150, 90})) << key;
            EXPECT_FALSE(painted(image, {10, 10})) << key;
        }
}

// The first number, 360, is the width of the art column, and the second, 640, the width from which
// text and art stand side by side. Stacked, the art gets half of 360, which is 180.
TEST(CoverLayout, StacksUnder640AndKeepsTheSceneHeight) {
    QWidget host;
    auto* layout = new CoverLayout(360, 640, &host);
    auto* text = new QLabel(QStringLiteral("Short"));
    auto* art = new QWidget;
    layout->addWidget(text);
    layout->addWidget(art);
    // Taken from the label itself, so the expected heights hold for whatever font the machine
    // uses.
    const int textHeight = text->sizeHint().height();
    EXPECT_EQ(layout->sizeFor(639), QSize(639, textHeight + 180));
    EXPECT_EQ(layout->sizeFor(640), QSize(640, 252)); // 0.7 × 360 at the least
    EXPECT_EQ(layout->sizeHint().width(), 900);

    // Stacked, the art goes on top although it was added second: it fills y 0 to 179 and the text
    // starts at 180.
    layout->setGeometry(QRect(0, 0, 639, 300));
    EXPECT_EQ(art->geometry(), QRect(0, 0, 639, 180));
    EXPECT_EQ(text->geometry().top(), 180);
    layout->setGeometry(QRect(0, 0, 1000, 300));
    // Side by side the art keeps its 360 at the right edge and takes the full height; the text
    // gets the rest, 1000 − 360 = 640.
    EXPECT_EQ(art->geometry(), QRect(640, 0, 360, 300));
    EXPECT_EQ(text->geometry().width(), 640);
    // The text is centred vertically. QRect::center() rounds to whole pixels, hence the tolerance
    // of 1.
    EXPECT_NEAR(text->geometry().center().y(), 150, 1);

    // One or three widgets: no size, nothing placed.
    QWidget lone;
    auto* single = new CoverLayout(360, 640, &lone);
    auto* only = new QWidget;
    single->addWidget(only);
    // An odd rectangle set by hand, so that any placement by the layout would show.
    only->setGeometry(1, 2, 3, 4);
    EXPECT_EQ(single->sizeFor(800), QSize(0, 0));
    single->setGeometry(QRect(0, 0, 800, 300));
    EXPECT_EQ(only->geometry(), QRect(1, 2, 3, 4));
    layout->addWidget(new QWidget);
    EXPECT_EQ(layout->sizeFor(800), QSize(0, 0));
}

// The arguments are the gap, 14, and the narrowest width for two columns, 620. The threshold is
// inclusive: 620 is side by side, 619 is not.
TEST(EditorColumns, SideBySideFrom620ElseStacked) {
    QWidget host;
    auto* layout = new kit::EditorColumns(14, 620, &host);
    auto* a = new QLabel(QStringLiteral("A"));
    auto* b = new QLabel(QStringLiteral("B\nsecond line"));
    layout->addWidget(a);
    layout->addWidget(b);
    EXPECT_TRUE(layout->sideBySide(620));
    EXPECT_FALSE(layout->sideBySide(619));
    layout->setGeometry(QRect(0, 0, 634, 100));
    // The gap comes off first and the rest is halved: (634 − 14) / 2 = 310, so the second column
    // starts at 310 + 14 = 324.
    EXPECT_EQ(a->geometry(), QRect(0, 0, 310, 100));
    EXPECT_EQ(b->geometry(), QRect(324, 0, 310, 100));
    // Side by side, the taller column sets the height, here the label with two lines.
    EXPECT_EQ(layout->heightForWidth(634), b->sizeHint().height());
    layout->setGeometry(QRect(0, 0, 600, 200));
    EXPECT_EQ(a->geometry().width(), 600);
    // QRect::bottom() is the last row inside the rectangle, so the next free row is one further,
    // and the gap follows it.
    EXPECT_EQ(b->geometry().top(), a->geometry().bottom() + 1 + 14);
    EXPECT_EQ(layout->heightForWidth(600), a->sizeHint().height() + 14 + b->sizeHint().height());
}

// Builds a fact with the fixed label "Sleep". The id matters most: the tests below get a different
// verdict from the same kind of value when only the id differs.
ReportFact fact(const char* id, double value, const char* unit, const char* display) {
    ReportFact f;
    f.id = QString::fromLatin1(id);
    f.label = QStringLiteral("Sleep");
    f.value = value;
    f.unit = QString::fromLatin1(unit);
    // Read as UTF-8, unlike the id and unit, because the last DeltaLabel case passes an infinity
    // sign.
    f.display = QString::fromUtf8(display);
    return f;
}

TEST(CoverHero, TintAndStyles) {
    const ReportMood mood = ReportMood::make(QStringLiteral("calm"), false);
    const QPalette palette;
    // Higher sleep is better, a wider spread is worse; a plain number takes the mood's accent.
    EXPECT_EQ(coverTint(fact("fact_sleep_delta", 24, "min", "+24 min"), mood, palette),
              kit::Design::accent(palette));
    EXPECT_EQ(coverTint(fact("fact_midpoint_spread_change", 14, "min", "+14 min"), mood, palette),
              kit::HomeColor::lowStrong());
    EXPECT_EQ(coverTint(fact("fact_sleep_avg_current", 7.2, "h", "7 h 12"), mood, palette), mood.accent);
    // Having "delta" in the middle of the id does not make a fact a change, so it keeps the accent
    // despite its "+24".
    EXPECT_EQ(coverTint(fact("fact_delta_sleep", 24, "min", "+24"), mood, palette), mood.accent);
    EXPECT_EQ(coverTint(fact("fact_sleep_gap", 0, "min", "0 min"), mood, palette), mood.accent);

    HydratedBlock::Cover cover{QStringLiteral("You slept longer."), QStringLiteral("sleep"), QString(),
                               fact("fact_midpoint_spread_change", 14, "min", "+14 min")};
    ReportPageModel::CoverContext context{0, QStringLiteral("SLEEP WEEK"), false, QStringLiteral("number")};
    CoverPart plain(cover, mood, context);
    // The parts of the cover are found by object name, so renaming one in CoverPart breaks these
    // lookups. A missing child comes back as null, which the assertion catches before it is used.
    auto* number = plain.findChild<kit::FitLabel*>(QStringLiteral("coverHeroNumber"));
    ASSERT_TRUE(number);
    EXPECT_EQ(number->color(), kit::HomeColor::lowStrong());
    EXPECT_EQ(number->text(), QStringLiteral("+14 min"));
    auto* change = plain.findChild<QLabel*>(QStringLiteral("coverHeroChange"));
    ASSERT_TRUE(change);
    // The words are in the tint's shade that reads on the cover's surface.
    EXPECT_EQ(kit::TextInk::intended(change), kit::HomeColor::lowStrong());
    // The intended colour and the shown one may differ: the shown one must reach a contrast of
    // 4.5, the usual minimum for body text, yet stay within 0.03 of the hue circle, about 11
    // degrees, so it still looks orange.
    const QColor shown = change->palette().color(QPalette::WindowText);
    EXPECT_GE(kit::Design::contrast(shown, mood.surface), 4.5) << shown.name().toStdString();
    EXPECT_NEAR(shown.hslHueF(), kit::HomeColor::lowStrong().hslHueF(), 0.03);
    EXPECT_EQ(plain.findChild<QLabel*>(QStringLiteral("coverHeroLabel"))->text(), QStringLiteral("sleep"));

    // In the badge style the words of the change join the label after a dot. The sign is dropped
    // there because the arrow and "wider" carry the direction.
    context.hero = QStringLiteral("badge");
    CoverPart badge(cover, mood, context);
    EXPECT_EQ(badge.findChild<kit::FitLabel*>(QStringLiteral("coverHeroNumber"))->color(),
              kit::HomeColor::lowStrong());
    EXPECT_EQ(badge.findChild<QLabel*>(QStringLiteral("coverHeroLabel"))->text(),
              QString::fromUtf8("sleep \u00B7 \u2191 14 min wider"));
    // An average is no change, so even in the badge style the label is the name alone.
    cover.hero = fact("fact_sleep_avg_current", 7.2, "h", "7 h 12");
    CoverPart plainBadge(cover, mood, context);
    EXPECT_EQ(plainBadge.findChild<QLabel*>(QStringLiteral("coverHeroLabel"))->text(), QStringLiteral("sleep"));

    // The quiet style has no large number at all: name and value share one line, and the name
    // keeps its capital.
    context.hero = QStringLiteral("quiet");
    CoverPart quiet(cover, mood, context);
    EXPECT_FALSE(quiet.findChild<kit::FitLabel*>());
    EXPECT_EQ(quiet.findChild<QLabel*>(QStringLiteral("coverHeroQuiet"))->text(), QStringLiteral("Sleep: 7 h 12"));

    // Without a hero fact no hero label may be left behind, whatever style the context asks for.
    cover.hero.reset();
    CoverPart bare(cover, mood, context);
    EXPECT_EQ(bare.findChildren<QLabel*>().size(), 2); // kicker and sentence
}

TEST(DeltaLabel, TextColourAndSpokenLabel) {
    DeltaLabel better(fact("fact_sleep_delta", 24, "min", "+24 min"), QFont());
    EXPECT_EQ(better.text(), QString::fromUtf8("\u2191 24 min more"));
    EXPECT_EQ(better.accessibleName(), QStringLiteral("Sleep: +24 min, 24 min more, better"));
    // 0.2 minutes rounds to 0, so the label says "no change", and the spoken name ends there
    // without "better" or "worse".
    DeltaLabel none(fact("fact_sleep_delta", 0.2, "min", "0 min"), QFont());
    EXPECT_EQ(none.text(), QString::fromUtf8("\u2192 no change"));
    EXPECT_EQ(none.accessibleName(), QStringLiteral("Sleep: 0 min, no change"));
    DeltaLabel worse(fact("fact_midpoint_spread_change", 14, "min", "+14 min"), QFont());
    EXPECT_TRUE(worse.accessibleName().endsWith(QStringLiteral(", worse")));
    // Worse is drawn in the shade of orange that reads on the card under it.
    worse.grab();
    // grab() has drawn the label without showing it, so the pair read here belongs to a finished
    // paint. The palette must hold that same ink.
    const std::optional<kit::InkOnFill::Pair> ink = kit::InkOnFill::of(&worse);
    ASSERT_TRUE(ink);
    EXPECT_EQ(worse.palette().color(QPalette::WindowText), ink->ink);
    EXPECT_GE(kit::Design::contrast(ink->ink, ink->fill), 4.5);
    EXPECT_NEAR(ink->ink.hslHueF(), kit::HomeColor::lowStrong().hslHueF(), 0.03);
    // A change read from an imported book may be out of any range: still one line of words.
    DeltaLabel huge(fact("fact_sleep_delta", std::numeric_limits<double>::infinity(), "min", "+\u221E"), QFont());
    // Infinity is written as its sign and without the unit, where a finite value would read "24
    // min more".
    EXPECT_EQ(huge.text(), QString::fromUtf8("\u2191 \u221E more"));
}

// The last argument, 0.5, is the smallest scale allowed. Between full and half width the scale
// follows the available width.
TEST(FitLabel, ShrinksToHalfAtMost) {
    QFont font;
    font.setPixelSize(40);
    kit::FitLabel label(QStringLiteral("12,345 steps"), font, Qt::black, 0.5);
    const int full = label.sizeHint().width();
    EXPECT_DOUBLE_EQ(label.scaleFor(full), 1.0);
    // The integer division can lose part of a pixel, so the ratio is only near 0.75.
    EXPECT_NEAR(label.scaleFor(full * 3 / 4), 0.75, 0.01);
    EXPECT_DOUBLE_EQ(label.scaleFor(full / 4), 0.5);
    // Half the full width, rounded up: 301 would give 151. Rounding down would allow a width that
    // needs a scale just under 0.5.
    EXPECT_EQ(label.minimumSizeHint().width(), (full + 1) / 2);
}

} // namespace
} // namespace vitrel
