// The geometry of the sleep page's drawings: the score ring, a stage bar
// against the usual, the hypnogram and its hour marks, and the night list's
// stacked bar.

#include "app/pages/sleep/SleepDrawings.h"
#include "app/kit/format/HealthFormat.h"
#include "support/Printers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace vitrel;
using namespace vitrel::SleepDrawings;

namespace {

SleepSegment segment(const char* stage, double minutes, std::optional<double> start = std::nullopt) {
    return {0, QString::fromLatin1(stage), minutes, start};
}

QDateTime local(int day, int hour, int minute) {
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute));
}

} // namespace

TEST(SleepDrawingsTest, ScoreRingCoversTheScoreFromTheTop) {
    EXPECT_DOUBLE_EQ(ringFraction(std::nullopt), 0);
    EXPECT_DOUBLE_EQ(ringFraction(0), 0);
    EXPECT_DOUBLE_EQ(ringFraction(50), 0.5);
    EXPECT_DOUBLE_EQ(ringFraction(140), 1);
    EXPECT_DOUBLE_EQ(ringFraction(-3), 0);
    EXPECT_EQ(ringText(std::nullopt), QStringLiteral("\u2014"));
    EXPECT_EQ(ringText(85), QStringLiteral("85"));
}

TEST(SleepDrawingsTest, StageBarGeometryClampsAndKeepsFourPoints) {
    // 200 wide, scale to 100 minutes.
    BarGeometry g = stageBarGeometry(200, 50, SleepInsights::StageRange{45, 40, 60}, 100);
    EXPECT_EQ(g.track, QRectF(0, 0, 200, 12));
    EXPECT_EQ(g.value, QRectF(0, 3, 100, 6));
    ASSERT_TRUE(g.band.has_value());
    EXPECT_EQ(*g.band, QRectF(80, 0, 40, 12));
    // Zero minutes still show 4 points; a narrow band is 4 wide.
    g = stageBarGeometry(200, 0, SleepInsights::StageRange{50, 50, 50.5}, 100);
    EXPECT_DOUBLE_EQ(g.value.width(), 4);
    EXPECT_DOUBLE_EQ(g.band->width(), 4);
    // Above the maximum: to the end; a high end above it ends the band there.
    g = stageBarGeometry(200, 150, SleepInsights::StageRange{90, 80, 130}, 100);
    EXPECT_DOUBLE_EQ(g.value.width(), 200);
    EXPECT_DOUBLE_EQ(g.band->right(), 200);
    EXPECT_FALSE(stageBarGeometry(200, 10, std::nullopt, 100).band.has_value());
}

// However far the usual lies from the bar's scale, every part stays on the
// track: a band beyond the scale's end ends there, still 4 wide, marking it.
TEST(SleepDrawingsTest, StageBarPartsNeverReachPastTheTrack) {
    using Range = SleepInsights::StageRange;
    // Where a value lands on a track 200 wide scaled to 154 minutes.
    const auto x = [](double minutes) { return 200 * minutes / 154; };
    const struct {
        const char* name;
        double width;
        double minutes;
        Range usual;
        double maximum;
        QRectF band;
        double valueWidth;
    } cases[] = {
        {"usual wholly beyond the scale", 200, 100, Range{300, 290, 310}, 154, {196, 0, 4, 12}, x(100)},
        {"low just at the scale's end", 200, 100, Range{160, 154, 170}, 154, {196, 0, 4, 12}, x(100)},
        {"low 1 point before the end", 200, 50, Range{150, 153.23, 200}, 154, {196, 0, 4, 12}, x(50)},
        {"high beyond, low inside", 200, 50, Range{120, 100, 300}, 154, {x(100), 0, 200 - x(100), 12}, x(50)},
        {"a track narrower than 4 points", 3, 10, Range{300, 290, 310}, 20, {0, 0, 3, 12}, 3},
        {"no track at all", 0, 10, Range{5, 4, 6}, 20, {0, 0, 0, 12}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BarGeometry g = stageBarGeometry(c.width, c.minutes, c.usual, c.maximum);
        ASSERT_TRUE(g.band.has_value());
        EXPECT_NEAR(g.band->left(), c.band.left(), 0.01);
        EXPECT_NEAR(g.band->width(), c.band.width(), 0.01);
        EXPECT_NEAR(g.value.width(), c.valueWidth, 0.01);
        EXPECT_LE(g.band->right(), g.track.right() + 1e-9);
        EXPECT_LE(g.value.right(), g.track.right() + 1e-9);
        EXPECT_GE(g.band->left(), 0);
    }
}

TEST(SleepDrawingsTest, StageBarTexts) {
    EXPECT_EQ(minutesText(45), QStringLiteral("45 min"));
    EXPECT_EQ(minutesText(60), QStringLiteral("1h"));
    EXPECT_EQ(minutesText(84.5), QStringLiteral("1h 25m"));
    EXPECT_EQ(shareText(std::nullopt), QString());
    EXPECT_EQ(shareText(0.235), QStringLiteral("24%"));
    EXPECT_EQ(differenceText(42.6, 50), QStringLiteral("\u22127m"));
    EXPECT_EQ(differenceText(49.6, 50), QStringLiteral("\u22120m"));
    EXPECT_EQ(differenceText(50, 50), QStringLiteral("+0m"));
    EXPECT_EQ(differenceText(62.5, 50), QStringLiteral("+12m")); // printf: ties to even
}

TEST(SleepDrawingsTest, HypnogramRowsAndRectangles) {
    EXPECT_EQ(stageRow(QStringLiteral("AWAKE")), 0);
    EXPECT_EQ(stageRow(QStringLiteral("rem")), 1);
    EXPECT_EQ(stageRow(QStringLiteral("ASLEEP")), 2);
    EXPECT_EQ(stageRow(QStringLiteral("Deep")), 3);
    EXPECT_EQ(stageRow(QStringLiteral("NAP")), 2);
    EXPECT_DOUBLE_EQ(hypnogramTotal({}), 1);
    EXPECT_DOUBLE_EQ(hypnogramTotal({segment("CORE", 0.5)}), 1);

    // A 600-minute night on a canvas 300 wide and 112 high: rows 28 high.
    const std::vector<SleepSegment> night = {segment("CORE", 100), segment("DEEP", 1),
                                             segment("AWAKE", 100, 200.0), segment("REM", 399)};
    const auto rects = segmentRects(night, 300, 112);
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_EQ(rects[0].rect, QRectF(0, 28 * 2 + 4, 49.5, 20)); // first without a start: the left edge
    EXPECT_EQ(rects[1].rect, QRectF(50, 28 * 3 + 4, 1, 20));   // 1 minute: 0.5 − 0.5 raised to 1
    EXPECT_EQ(rects[2].rect, QRectF(100, 4, 49.5, 20));        // its own start
    EXPECT_DOUBLE_EQ(rects[3].rect.x(), 150);                  // follows the one before
    EXPECT_EQ(rects[3].stage, QStringLiteral("REM"));
    EXPECT_NEAR(kit::HealthFormat::stage(QStringLiteral("NAP")).alphaF(), 0.45, 0.01);
}

TEST(SleepDrawingsTest, HourMarksEverySecondOrThirdHour) {
    test::ZoneGuard zone("Europe/Warsaw");
    using Marks = std::vector<HourMark>;
    EXPECT_EQ(hourMarks(local(5, 22, 40), 480), (Marks{{80, QStringLiteral("00:00")},
                                                       {200, QStringLiteral("02:00")},
                                                       {320, QStringLiteral("04:00")},
                                                       {440, QStringLiteral("06:00")}}));
    EXPECT_EQ(hourMarks(local(5, 22, 40), 660), (Marks{{80, QStringLiteral("00:00")},
                                                       {260, QStringLiteral("03:00")},
                                                       {440, QStringLiteral("06:00")},
                                                       {620, QStringLiteral("09:00")}}));
    EXPECT_EQ(hourMarks(local(5, 22, 50), 440), (Marks{{70, QStringLiteral("00:00")},
                                                       {190, QStringLiteral("02:00")},
                                                       {310, QStringLiteral("04:00")}}));
    // A start on the hour looks for the next one.
    EXPECT_EQ(hourMarks(local(5, 22, 0), 200).front(), (HourMark{120, QStringLiteral("00:00")}));
    // The spring change: 02:00 does not exist, the marks still step by real hours.
    const Marks spring = hourMarks(local(28, 23, 30), 480);
    ASSERT_FALSE(spring.empty());
    EXPECT_EQ(spring.front(), (HourMark{30, QStringLiteral("00:00")}));
    EXPECT_DOUBLE_EQ(hourMarkX(346, 80, 480), 300.0 * 80 / 480 + 46 - 12);
    // A label stays whole in its row: the last mark of a long night in a
    // narrow drawing is moved in from the end.
    EXPECT_DOUBLE_EQ(hourLabelX(346, 80, 480, 30), hourMarkX(346, 80, 480));
    EXPECT_GT(hourMarkX(600, 885, 900) + 30, 600);
    EXPECT_DOUBLE_EQ(hourLabelX(600, 885, 900, 30), 570);
    EXPECT_DOUBLE_EQ(hourLabelX(20, 0, 900, 30), 0);
}

TEST(SleepDrawingsTest, MiniStagesShareTheWidthLessTheGaps) {
    SleepNight n;
    EXPECT_TRUE(miniParts(n).empty());
    n.deep = 30;
    auto parts = miniParts(n);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_DOUBLE_EQ(parts[0].width, 52);
    EXPECT_EQ(parts[0].color, kit::HealthFormat::deep());
    n.core = 30;
    n.rem = 30;
    n.awake = 30;
    parts = miniParts(n);
    ASSERT_EQ(parts.size(), 4u);
    for (const auto& p : parts)
        EXPECT_DOUBLE_EQ(p.width, 49.0 / 4);
    n.rem = 0; // left out, not drawn as a sliver
    EXPECT_EQ(miniParts(n).size(), 3u);

    // An empty night paints the whole capsule in the track colour.
    QImage image(60, 10, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintMiniStages(p, QRectF(4, 2, 52, 6), SleepNight{}, Qt::gray);
    p.end();
    EXPECT_EQ(image.pixelColor(30, 5), QColor(Qt::gray));
}
