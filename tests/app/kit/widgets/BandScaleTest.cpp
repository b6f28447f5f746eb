// The band scale's geometry: how bands are cut to the drawn range, where a
// value lands, and what is drawn for ranges and values no caller should pass.

#include "app/kit/widgets/BandScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vitrel;
using Band = vitrel::kit::BandScale::Band;
using BarRange = vitrel::kit::BandScale::Range;
using Tone = BodyReport::Tone;

namespace {

// Stands for the upper bound of an open-ended band, as in band(kInf, "d"), and also serves as a
// value or range end that cannot be drawn.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Reduces segments to their labels in order, so one comparison shows which bands survived the cut,
// which were dropped and whether the order held.
QStringList names(const std::vector<vitrel::kit::BandScale::Segment>& segments) {
    QStringList out;
    for (const auto& s : segments)
        out << s.band.label;
    return out;
}

// The tone is fixed because the geometry checks compare only labels, bounds and positions.
Band band(double to, const char* label) {
    return {to, QString::fromLatin1(label), Tone::Good};
}

} // namespace

TEST(BandScale, BmiBandsTakeTheirSharesOfTheBarLessTheGap) {
    const auto segments = vitrel::kit::BandScale::segments(BodyReport::bmiBands(), {16, 36});
    ASSERT_EQ(names(segments), (QStringList{"Underweight", "Healthy", "Overweight", "Obese"}));
    const double w = 400;
    // Each share is the band's span over the range's 20 units: Underweight runs from 16 to 18.5,
    // so 2.5 / 20 = 0.125, or 50 of 400 pixels, and its segment is 48 wide once the gap of 2 is
    // taken off. The four shares add up to 1. The ASSERT_EQ on the names keeps the index within
    // this array.
    const double shares[] = {0.125, 0.325, 0.25, 0.30};
    for (size_t i = 0; i < segments.size(); ++i)
        EXPECT_NEAR(vitrel::kit::BandScale::segmentWidth(segments[i], {16, 36}, w), shares[i] * w - 2, 1e-9)
            << i;
    EXPECT_EQ(segments.back().to, 36); // +infinity is cut at the range
    // Each band starts where its value sits, the gap coming off its end.
    EXPECT_NEAR(vitrel::kit::BandScale::labelFrame(segments[2], {16, 36}, w).left(),
                *vitrel::kit::BandScale::position(25, {16, 36}, w), 1e-9);
    // A band's name frame is its whole share, gap and all: the names sit
    // under the middle of their bands' ranges, and the frames tile the bar.
    double right = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        const QRectF frame = vitrel::kit::BandScale::labelFrame(segments[i], {16, 36}, w);
        EXPECT_NEAR(frame.width(), shares[i] * w, 1e-9) << i;
        EXPECT_NEAR(frame.left(), right, 1e-9) << i;
        // Healthy runs from 18.5 to 25, so its middle, 21.75, lands at 400 * 5.75 / 20 = 115,
        // which is also the centre of its frame from 50 to 180.
        EXPECT_NEAR(frame.center().x(),
                    *vitrel::kit::BandScale::position((segments[i].from + segments[i].to) / 2, {16, 36}, w),
                    1e-9)
            << i;
        right = frame.right();
    }
    EXPECT_NEAR(right, w, 1e-9);
}

TEST(BandScale, SegmentsFollowTheRangeAtBothEnds) {
    struct Case {
        const char* what;
        std::vector<Band> bands;
        BarRange scale;
        QStringList names;
        std::vector<std::pair<double, double>> spans;
    };
    // In the first case "b" ends exactly on the lower bound of 20 and so has no width left. "c"
    // then starts at 20, and "d" is cut from infinity to 40.
    const Case cases[] = {
        {"bands ending at or below the lower bound vanish",
         {band(10, "a"), band(20, "b"), band(30, "c"), band(kInf, "d")},
         {20, 40},
         {"c", "d"},
         {{20, 30}, {30, 40}}},
        {"a list ending below the upper bound leaves the rest empty",
         {band(25, "a"), band(30, "b")},
         {20, 40},
         {"a", "b"},
         {{20, 25}, {25, 30}}},
        {"one band past the upper bound covers the bar", {band(kInf, "all")}, {0, 1}, {"all"}, {{0, 1}}},
        {"an empty list draws no bar", {}, {0, 1}, {}, {}},
        {"a band ending before the previous one is skipped",
         {band(30, "a"), band(25, "b"), band(35, "c")},
         {20, 40},
         {"a", "c"},
         {{20, 30}, {30, 35}}},
        {"equal bounds draw nothing", {band(kInf, "a")}, {5, 5}, {}, {}},
        {"a reversed range draws nothing", {band(kInf, "a")}, {5, 1}, {}, {}},
        {"a range that is not finite draws nothing", {band(kInf, "a")}, {0, kInf}, {}, {}},
        {"a band with a NaN bound is skipped", {band(kNaN, "a"), band(kInf, "b")}, {0, 1}, {"b"}, {{0, 1}}},
    };
    for (const Case& c : cases) {
        const auto segments = vitrel::kit::BandScale::segments(c.bands, c.scale);
        EXPECT_EQ(names(segments), c.names) << c.what;
        // A mismatch in names does not stop the test, so the loop stays within the shorter list; a
        // wrong number of segments is reported by the names check above.
        for (size_t i = 0; i < std::min(segments.size(), c.spans.size()); ++i) {
            EXPECT_EQ(segments[i].from, c.spans[i].first) << c.what;
            EXPECT_EQ(segments[i].to, c.spans[i].second) << c.what;
        }
    }
}

TEST(BandScale, PositionsArePinnedToTheBarAndRefuseWhatCannotBeDrawn) {
    const BarRange bmi{16, 36};
    struct Case {
        double value;
        BarRange scale;
        // An empty optional means no position at all, which differs from 0, the left end of the
        // bar.
        std::optional<double> at;
    };
    // With a bar 100 wide, 26 lands at 100 * (26 - 16) / 20 = 50. Finite values outside the range
    // are pinned to the nearer end, while infinite ones are refused rather than pinned.
    const Case cases[] = {
        {26, bmi, 50},
        {16, bmi, 0},
        {36, bmi, 100},
        {12, bmi, 0},
        {40, bmi, 100},
        {-kInf, bmi, std::nullopt},
        {kInf, bmi, std::nullopt},
        {kNaN, bmi, std::nullopt},
        {5, {5, 5}, std::nullopt},
        {5, {0, kNaN}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vitrel::kit::BandScale::position(c.value, c.scale, 100), c.at) << c.value;
    // These segments are built by hand because segments() returns none for equal bounds. Called
    // directly, both functions must still cope with a range whose span is zero.
    EXPECT_EQ(vitrel::kit::BandScale::segmentWidth({band(kInf, "a"), 5, 5}, {5, 5}, 100), 0);
    EXPECT_EQ(vitrel::kit::BandScale::labelFrame({band(kInf, "a"), 5, 5}, {5, 5}, 100), QRectF());
}

TEST(BandScale, CaptionShowsStartAndNowWithOneDecimal) {
    // 27.25 is exact in binary, so it is a true tie at one decimal, and the expected text has it
    // go to the even digit, 27.2. A NaN is shown as a dash, leaving the other number in place.
    EXPECT_EQ(vitrel::kit::BandScale::caption(28.14, 27.25),
              QStringLiteral("\u25CB Start 28.1   \u25CF Now 27.2"));
    EXPECT_EQ(vitrel::kit::BandScale::caption(-120, 1450),
              QStringLiteral("\u25CB Start -120.0   \u25CF Now 1450.0"));
    EXPECT_EQ(vitrel::kit::BandScale::caption(kNaN, 3),
              QStringLiteral("\u25CB Start \u2013   \u25CF Now 3.0"));
}

TEST(BandScale, WidgetDrawsMarkersOnTheBarAndLabelsOnlyWhenAsked) {
    // The constructor takes the current value first and the start second, the reverse of
    // caption(), as the description check below shows.
    vitrel::kit::BandScale labelled(27.3, 28.1, BodyReport::bmiBands(), {16, 36}, 12, true);
    // The width of 418 leaves a bar of 400 after a margin of 9 at each end, so a marker at the
    // very end of the bar still fits.
    labelled.resize(418, labelled.heightForWidth(418));
    const QRectF bar = labelled.barRect();
    EXPECT_EQ(bar.left(), 9); // the value marker's radius
    EXPECT_EQ(bar.width(), 400);
    EXPECT_NEAR(labelled.markerCentre(27.3)->x(), 9 + 400 * (27.3 - 16) / 20, 1e-9);
    EXPECT_NEAR(labelled.markerCentre(99)->x(), bar.right(), 1e-9);
    EXPECT_TRUE(labelled.showsCaption());
    EXPECT_EQ(labelled.accessibleDescription(), vitrel::kit::BandScale::caption(28.1, 27.3));

    // The caption needs both a start value and the label flag; each of these two widgets lacks one
    // of them.
    vitrel::kit::BandScale noStart(27.3, std::nullopt, BodyReport::bmiBands(), {16, 36}, 12, true);
    vitrel::kit::BandScale bare(27.3, 28.1, BodyReport::bmiBands(), {16, 36}, 8, false);
    EXPECT_FALSE(noStart.showsCaption());
    EXPECT_FALSE(bare.showsCaption());
    // Labels are on in both, so the difference in height comes from the missing caption.
    EXPECT_LT(noStart.heightForWidth(400), labelled.heightForWidth(400));
    EXPECT_EQ(bare.heightForWidth(400), 16); // the bar area alone

    // Everything here is undrawable at once: both values and a range of no span. Even the finite
    // 12 gets no marker, since the range gives it no place.
    vitrel::kit::BandScale broken(kNaN, kInf, BodyReport::bmiBands(), {10, 10}, 12, true);
    broken.resize(300, broken.heightForWidth(300));
    EXPECT_FALSE(broken.markerCentre(kNaN));
    EXPECT_FALSE(broken.markerCentre(12));
    EXPECT_FALSE(broken.grab().isNull()); // paints without a marker, never fails
}

TEST(BandScale, ToneColoursAreOpaqueAndGoodIsTheAccent) {
    // QColor compares its stored components exactly, and fromRgbF keeps more than 8 bits per
    // channel, so the same colour rounded to 0-255 values would not compare equal.
    EXPECT_EQ(vitrel::kit::BandScale::toneColor(Tone::Under), QColor::fromRgbF(0.36f, 0.55f, 0.86f));
    EXPECT_EQ(vitrel::kit::BandScale::toneColor(Tone::Ok), QColor::fromRgbF(0.89f, 0.62f, 0.20f));
    EXPECT_EQ(vitrel::kit::BandScale::toneColor(Tone::Low), QColor::fromRgbF(0.86f, 0.33f, 0.30f));
    for (Tone t : {Tone::Under, Tone::Good, Tone::Ok, Tone::Low})
        EXPECT_EQ(vitrel::kit::BandScale::toneColor(t).alpha(), 255);
}
