/*
 * Paints small chart specs into off-screen images and checks single pixels, or asks the geometry
 * functions for their boxes directly. Most tests build a spec, render it through draw() and work
 * out by hand where a value must land, using the rectangle that plotRect() gives for the same spec
 * and size. Clearing the y ticks removes the label column, so a 200 by 100 chart has its plot at
 * exactly (1, 1, 198, 98), and the pixel coordinates in the tests rely on that. Where the exact
 * ink depends on fonts, two renderings that differ in one label are compared instead. The last two
 * tests cover the live widgets.
 */
#include "app/kit/chart/ChartView.h"
#include "app/Palettes.h"
#include "app/kit/chart/MarkPainter.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/widgets/Card.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <utility>

using namespace vitrel;

namespace {

// The image is filled with the card colour first, which is why the light-palette tests can expect
// plain white wherever no mark was drawn. The chart gets the whole image as its bounds, so
// plotRect() called with the same size describes this picture.
QImage draw(const kit::ChartSpec& spec, QSize size = QSize(200, 100),
            const QPalette& palette = test::lightPalette()) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(kit::Design::card(palette));
    QPainter p(&image);
    kit::paintChart(p, spec, QRectF(QPointF(0, 0), QSizeF(size)), palette);
    return image;
}

// The smallest rectangle holding every pixel where two pictures differ.
QRect differing(const QImage& a, const QImage& b) {
    // A null rectangle united with a pixel becomes that pixel, so the result stays empty when the
    // pictures are equal. Both pictures must have the same size, since only the bounds of the
    // first are used.
    QRect out;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) out |= QRect(x, y, 1, 1);
    return out;
}

TEST(ChartView, PlotLeavesRoomForTheAxisLabels) {
    kit::ChartSpec bare;
    // Without labels on either axis, only a margin of one pixel is left on each side.
    bare.yAxis.ticks.clear();
    EXPECT_EQ(kit::plotRect(bare, QRectF(0, 0, 200, 100)), QRectF(1, 1, 198, 98));

    kit::ChartSpec labelled;
    labelled.yAxis.ticks = kit::linearTicks(0, 100, 3);
    labelled.xAxis.ticks = {kit::Tick{0.5, QStringLiteral("Mon")}};
    const QRectF trailing = kit::plotRect(labelled, QRectF(0, 0, 200, 100));
    // Trailing value labels take their room from the right alone, so the left margin stays at one
    // pixel. Once trailing is false the sides swap, and the right edge returns to 199.
    EXPECT_EQ(trailing.left(), 1);
    EXPECT_LT(trailing.right(), 190);
    EXPECT_LT(trailing.bottom(), 90);
    labelled.yAxis.trailing = false;
    const QRectF leading = kit::plotRect(labelled, QRectF(0, 0, 200, 100));
    EXPECT_GT(leading.left(), 10);
    EXPECT_EQ(leading.right(), 199);
    // A chart too small for its labels gets an empty plot, never a negative one.
    EXPECT_GE(kit::plotRect(labelled, QRectF(0, 0, 10, 10)).width(), 0);
}

// The lowest value label reaches down into the row of the date labels: a date
// label at the end of the plot on the value labels' side stays inside the
// plot there, or it would be drawn over that value.
TEST(ChartView, DateLabelsStayClearOfTheValueLabels) {
    for (const bool trailing : {true, false}) {
        kit::ChartSpec spec;
        spec.x = kit::LinearScale{0, 6};
        spec.y = kit::LinearScale{119, 121};
        spec.yAxis.ticks = kit::linearTicks(119, 121, 3);
        spec.yAxis.trailing = trailing;
        const double end = trailing ? 6 : 0;
        // Works on the captured spec, so the tick list is replaced on each call and the spec keeps
        // the ticks of the last one. Both pictures have the "11 Dec" label and differ only in the
        // text at the end of the axis.
        const auto image = [&](const QString& endLabel) {
            spec.xAxis.ticks = {kit::Tick{3, QStringLiteral("11 Dec")}};
            // Inserting at the matching end keeps the ticks in ascending order: 3 then 6 with
            // trailing labels, 0 then 3 with leading ones.
            spec.xAxis.ticks.insert(trailing ? spec.xAxis.ticks.end() : spec.xAxis.ticks.begin(),
                                    kit::Tick{end, endLabel});
            return draw(spec, QSize(300, 120));
        };
        const QImage with = image(QStringLiteral("14 Dec"));
        const QImage without = image(QString());
        const QRectF plot = kit::plotRect(spec, QRectF(0, 0, 300, 120));
        int ink = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x) {
                if (with.pixel(x, y) == without.pixel(x, y)) continue;
                // Counting the changed pixels keeps the test from passing when the end label is
                // left out altogether, as the position checks would then never run.
                ++ink;
                if (trailing)
                    EXPECT_LE(x, plot.right()) << "the end label at x " << x;
                else
                    EXPECT_GE(x, plot.left() - 1) << "the start label at x " << x;
            }
        EXPECT_GT(ink, 0) << "the end label is drawn, value labels " << (trailing ? "trailing" : "leading");
    }
}

// Two slots share the 198 pixels of the plot, so the bands run from 1 to 100 and from 100 to 199.
// The first bar is 49.5 wide around x = 50.5, from about 26 to 75, and its top at value 5 lies at
// y = 99 - 49 = 50. The second would reach y = 99 - 196 = -97 if it were not clipped.
TEST(ChartView, BarsFillTheirBandAndMarksAreClippedToThePlot) {
    kit::ChartSpec spec;
    spec.yAxis.ticks.clear();
    spec.x = kit::SlotScale{0, 2};
    spec.y = kit::LinearScale{0, 10};
    spec.marks.push_back(kit::BarMark{0, 0, 5, QColor(255, 0, 0), 1, 0.5});
    spec.marks.push_back(kit::BarMark{1, 0, 20, QColor(0, 0, 255), 1, 1.0}); // taller than the domain
    const QImage image = draw(spec);
    const QRectF plot = kit::plotRect(spec, QRectF(0, 0, 200, 100));
    // The first bar: half of its 99-wide band, centred, from 0 up to 5.
    EXPECT_EQ(QColor(image.pixel(50, 80)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(20, 80)), QColor(Qt::white)); // outside the bar's width
    EXPECT_EQ(QColor(image.pixel(50, 30)), QColor(Qt::white)); // above its top
    // The second bar stops at the plot's top edge.
    EXPECT_EQ(QColor(image.pixel(150, int(plot.top()) + 1)), QColor(0, 0, 255));
    // Row 0 is the margin above the plot, so it must stay bare although the bar's value lies far
    // beyond the scale.
    EXPECT_EQ(QColor(image.pixel(150, 0)), QColor(Qt::white));
}

TEST(ChartView, RulesAndBandsSpanThePlot) {
    kit::ChartSpec spec;
    spec.yAxis.ticks.clear();
    spec.y = kit::LinearScale{0, 10};
    // A rectangle without x bounds runs across the whole plot. Its values 2 to 4 cover y from 79.4
    // up to 59.8, which leaves row 70 well inside.
    spec.marks.push_back(kit::RectangleMark{std::nullopt, std::nullopt, 2, 4, QColor(0, 200, 0), 1});
    kit::RuleMark rule;
    rule.value = 8;
    // The value 8 lies at y = 20.6, so a line two pixels wide covers 19.6 to 21.6. Row 20 is then
    // fully covered and can be compared with pure black in spite of antialiasing.
    rule.lineWidth = 2;
    rule.color = QColor(0, 0, 0);
    spec.marks.push_back(rule);
    const QImage image = draw(spec);
    for (int x : {2, 100, 197}) {
        EXPECT_EQ(QColor(image.pixel(x, 70)), QColor(0, 200, 0)) << x; // y = 3 of 10
        EXPECT_EQ(QColor(image.pixel(x, 20)).lightness(), 0) << x;     // y = 8
    }
}

// A label in a plot stays whole: a rule's label goes above its line where
// the plot has room there and below it where not (a need at the top of the
// scale), a vertical rule's goes to the side that has room, and a text mark
// near an edge moves in.
TEST(ChartView, RuleAndTextLabelsStayWholeInsideThePlot) {
    // The plot spans x 10 to 210 and y 10 to 110, and the label size is fixed, so the expected
    // boxes depend on no font.
    const QRectF plot(10, 10, 200, 100);
    const QSizeF size(60, 14);
    using O = kit::RuleMark::Orientation;
    using E = kit::RuleMark::LabelEdge;
    constexpr O H = O::Horizontal;
    constexpr O V = O::Vertical;
    const QRectF narrow(10, 10, 90, 100);
    // A horizontal rule's label keeps 4 pixels from the plot's end and 2 from the line's edge. For
    // a line of width 1 at y = 60 the box ends at 60 - 0.5 - 2 = 57.5 and so starts at 43.5. At y
    // = 20 it would start at 3.5, above the plot, so it flips to 20 + 2.5 = 22.5. A vertical rule
    // at x = 200 would need room up to 264, so its label goes left to 200 - 4 - 60 = 136. In the
    // narrow plot neither side fits, and the box is pushed in to the left edge.
    const struct {
        const char* name;
        O orientation;
        E edge;
        QPointF from;
        QPointF to;
        QRectF plot;
        QRectF box;
    } rules[] = {
        {"mid-plot: above, leading", H, E::Leading, {10, 60}, {210, 60}, plot, {14, 43.5, 60, 14}},
        {"trailing end", H, E::Trailing, {10, 60}, {210, 60}, plot, {146, 43.5, 60, 14}},
        {"at the plot's top: below", H, E::Leading, {10, 10}, {210, 10}, plot, {14, 12.5, 60, 14}},
        {"just under the top: below", H, E::Leading, {10, 20}, {210, 20}, plot, {14, 22.5, 60, 14}},
        {"at the bottom: above", H, E::Leading, {10, 110}, {210, 110}, plot, {14, 93.5, 60, 14}},
        {"vertical, room on the right", V, E::Trailing, {100, 10}, {100, 110}, plot, {104, 10, 60, 14}},
        {"vertical, at the right edge", V, E::Trailing, {200, 10}, {200, 110}, plot, {136, 10, 60, 14}},
        {"vertical, at the left edge", V, E::Leading, {20, 10}, {20, 110}, plot, {24, 10, 60, 14}},
        {"vertical, no room either side", V, E::Leading, {40, 10}, {40, 110}, narrow, {10, 10, 60, 14}},
    };
    for (const auto& c : rules) {
        SCOPED_TRACE(c.name);
        kit::RuleMark m;
        m.orientation = c.orientation;
        m.labelEdge = c.edge;
        m.lineWidth = 1;
        const QRectF box = kit::ruleLabelBox(m, c.from, c.to, size, c.plot);
        EXPECT_EQ(box, c.box);
        EXPECT_TRUE(c.plot.contains(box));
    }
    // The alignment says which part of the box sits on the anchor, the offset is added, and the
    // result is then moved into the plot. At x = 190 with an offset of 6 the box would run from
    // 196 to 256, so it moves back to 210 - 60 = 150, while its y of 62 already fits and stays.
    const struct {
        const char* name;
        QPointF at;
        Qt::Alignment alignment;
        QPointF offset;
        QPointF topLeft;
    } texts[] = {
        {"centred in the plot", {100, 60}, Qt::AlignCenter, {}, {70, 53}},
        {"centred on the left edge", {12, 60}, Qt::AlignCenter, {}, {10, 53}},
        {"right of a point near the right edge", {190, 60}, Qt::AlignLeft | Qt::AlignTop, {6, 2}, {150, 62}},
        {"left of a point near the left edge", {30, 60}, Qt::AlignRight | Qt::AlignTop, {-6, 2}, {10, 62}},
        {"above a point at the top", {100, 12}, Qt::AlignHCenter | Qt::AlignBottom, {0, -5}, {70, 10}},
    };
    for (const auto& c : texts) {
        SCOPED_TRACE(c.name);
        kit::TextMark m;
        m.alignment = c.alignment;
        m.offset = c.offset;
        EXPECT_EQ(kit::textMarkBox(m, c.at, size, plot), QRectF(c.topLeft, size));
    }
}

// As drawn, in both looks: the label of a rule at the very top of the scale
// shows whole, inside the plot, and one off the plot is not drawn.
TEST(ChartView, ARuleLabelAtTheTopOfTheScaleIsDrawnWhole) {
    for (const auto& [look, palette] :
         {std::pair{"light", test::lightPalette()}, std::pair{"dark", test::darkPalette()}}) {
        SCOPED_TRACE(look);
        // At 8.0 the rule lies on the plot's top edge and at 7.9 just below it. Neither leaves
        // room for a label above the line.
        for (const double value : {8.0, 7.9}) {
            kit::ChartSpec spec;
            spec.y = kit::LinearScale{0, 8};
            spec.yAxis = kit::Axis{true, kit::linearTicks(0, 8, 3), true, true};
            kit::RuleMark rule;
            rule.value = value;
            rule.opacity = 0.5;
            rule.dash = {4, 3};
            rule.labelEdge = kit::RuleMark::LabelEdge::Leading;
            spec.marks.push_back(rule);
            const QImage bare = draw(spec, QSize(300, 140), palette);
            // The vector holds its own copy of the rule, so the label has to be set on the stored
            // mark. The line itself is in both pictures and drops out of the comparison, which
            // leaves the label's ink alone.
            std::get<kit::RuleMark>(spec.marks.back()).label = QStringLiteral("Need 7h 35m");
            const QImage labelled = draw(spec, QSize(300, 140), palette);
            const QRect label = differing(bare, labelled);
            const QRectF plot = kit::plotRect(spec, QRectF(0, 0, 300, 140));
            // The limits come from the metrics of the caption font, so they follow whichever font
            // the machine supplies. The small allowances are there because the inked pixels can be
            // slightly smaller than the metrics.
            const QFontMetricsF fm(kit::textFont(kit::TextStyle::Caption2));
            ASSERT_FALSE(label.isEmpty()) << value;
            EXPECT_TRUE(plot.contains(QRectF(label))) << value;
            // Whole: as tall as its capitals at least, and off the plot's edge.
            EXPECT_GE(label.height(), int(fm.capHeight()) - 1) << value;
            EXPECT_GT(label.top(), int(plot.top())) << value;
            EXPECT_GE(label.width(), int(fm.horizontalAdvance(QStringLiteral("Need 7h 35m"))) - 2) << value;
        }
        kit::ChartSpec off;
        off.y = kit::LinearScale{0, 8};
        off.yAxis.ticks.clear();
        kit::RuleMark above;
        above.value = 9;
        above.label = QStringLiteral("Best 9.0");
        off.marks.push_back(above);
        const QImage shown = draw(off, QSize(300, 140), palette);
        off.marks.clear();
        // The picture with the rule at 9 must equal the one without marks, so neither its line nor
        // its label may leave a trace on a scale that ends at 8.
        EXPECT_TRUE(differing(draw(off, QSize(300, 140), palette), shown).isEmpty());
    }
}

// The sampled pixels follow from the formulas below: the line at 5 is centred on y = 50, and the
// points at 8 lie at y = 20.6, with the circle at x = 100 and the cross at x = 40.6. Each mark has
// its own colour, so a pixel shows which mark was drawn there.
TEST(ChartView, PointsLinesAreasAndTextsLandOnTheirValues) {
    kit::ChartSpec spec;
    spec.yAxis.ticks.clear();
    spec.x = kit::LinearScale{0, 10};
    spec.y = kit::LinearScale{0, 10};
    // Plot (1, 1, 198, 98): x = 1 + 19.8·v, y = 99 - 9.8·v.
    spec.marks.push_back(kit::AreaMark{{{0, 0, 2}, {10, 0, 2}}, QColor(0, 160, 0), 1});
    spec.marks.push_back(kit::LineMark{{{0, 5}, {10, 5}}, QColor(0, 0, 255), 1, 3, {}});
    spec.marks.push_back(kit::PointMark{5, 8, 100, kit::PointMark::Symbol::Circle, QColor(255, 0, 0), 1});
    spec.marks.push_back(kit::PointMark{2, 8, 100, kit::PointMark::Symbol::Cross, QColor(255, 0, 255), 1});
    kit::TextMark text;
    text.x = 8;
    text.y = 8;
    text.text = QStringLiteral("no data");
    text.color = QColor(0, 0, 0);
    text.alignment = Qt::AlignLeft | Qt::AlignBottom;
    spec.marks.push_back(text);
    const QImage image = draw(spec);
    EXPECT_EQ(QColor(image.pixel(100, 90)), QColor(0, 160, 0)); // inside the area (y = 1)
    EXPECT_EQ(QColor(image.pixel(100, 60)), QColor(Qt::white)); // above it
    EXPECT_EQ(QColor(image.pixel(60, 50)), QColor(0, 0, 255));  // on the line at y = 5
    EXPECT_EQ(QColor(image.pixel(100, 20)), QColor(255, 0, 0)); // the circle's centre
    const QColor cross(image.pixel(40, 20));                    // the cross's centre, antialiased
    EXPECT_GT(cross.red(), 200);
    EXPECT_LT(cross.green(), 80);
    // This pixel lies level with the centre and to its right, so it is bare only if the arms run
    // diagonally. A plus sign with arms of that length would cover it.
    EXPECT_EQ(QColor(image.pixel(44, 20)), QColor(Qt::white)); // between the cross's arms
    // The text starts at the anchor and sits above it.
    int inked = 0;
    // The anchor (8, 8) is at x = 159.4, y = 20.6, and left and bottom alignment put the text to
    // the right of it and above it. The window counted here is that corner of the plot.
    for (int y = 0; y < 21; ++y)
        for (int x = 159; x < 199; ++x)
            inked += QColor(image.pixel(x, y)).lightness() < 128;
    EXPECT_GT(inked, 10);
    // The text is the only black mark, so pure black left of the anchor would mean that it was
    // centred or right-aligned.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 158; ++x)
            ASSERT_NE(QColor(image.pixel(x, y)), QColor(0, 0, 0)) << x << "," << y;
}

TEST(ChartView, CurvedLinesPassThroughTheirPointsWithoutOvershooting) {
    kit::ChartSpec spec;
    spec.yAxis.ticks.clear();
    spec.x = kit::LinearScale{0, 10};
    spec.y = kit::LinearScale{0, 10};
    // Plot (1, 1, 198, 98): x = 1 + 19.8·v, y = 99 - 9.8·v. A plateau at 8
    // between rises: a smooth curve through it must not rise above 8.
    kit::LineMark line{{{0, 2}, {4, 8}, {6, 8}, {10, 2}}, QColor(0, 0, 255), 1, 2, {}};
    // An ordinary smooth curve would fail here. With slopes of 1 and -1 taken from the
    // neighbouring points it would bulge to 8.5 midway between 4 and 6, which is y = 15.7 and
    // inside the rows that must stay clear.
    line.curve = kit::Curve::monotone;
    spec.marks.push_back(line);
    const QImage image = draw(spec);
    // On white, a pixel passes the red limit only when the line covers more than about half of it,
    // so faint antialiased edges do not count. This is also why the checks below accept any of
    // three neighbouring rows.
    const auto blue = [&](int x, int y) { return QColor(image.pixel(x, y)).blue() > 200 && QColor(image.pixel(x, y)).red() < 120; };
    EXPECT_TRUE(blue(80, 20) || blue(80, 21) || blue(80, 19)); // on (4, 8)
    EXPECT_TRUE(blue(100, 20) || blue(100, 21) || blue(100, 19)); // the plateau stays flat
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 17; ++y)
            ASSERT_FALSE(blue(x, y)) << x << "," << y; // nothing above 8 (y = 20.6)
}

TEST(ChartView, ColoursFollowThePaletteWithoutRebuildingTheSpec) {
    kit::ChartSpec spec;
    spec.yAxis.ticks.clear();
    spec.y = kit::LinearScale{0, 10};
    // The colour is left invalid and is resolved from the palette at painting time, so the same
    // spec gives black in the light look and a pale grey in the dark one.
    spec.marks.push_back(kit::RectangleMark{std::nullopt, std::nullopt, 0, 10, QColor(), 1}); // primary
    QImage light(QSize(40, 40), QImage::Format_ARGB32);
    QImage dark(QSize(40, 40), QImage::Format_ARGB32);
    {
        // The inner block ends the painter before the image is read. Only a pixel under the opaque
        // rectangle is compared, because the images are not filled beforehand.
        QPainter p(&light);
        kit::paintChart(p, spec, QRectF(0, 0, 40, 40), test::lightPalette());
    }
    {
        QPainter p(&dark);
        kit::paintChart(p, spec, QRectF(0, 0, 40, 40), test::darkPalette());
    }
    EXPECT_EQ(QColor(light.pixel(20, 20)), QColor(0, 0, 0));
    EXPECT_EQ(QColor(dark.pixel(20, 20)), QColor(235, 235, 240));
}

TEST(ChartView, WidgetIsItsOwnGeometry) {
    kit::ChartSpec spec;
    spec.x = kit::SlotScale{0, 4};
    spec.y = kit::LinearScale{0, 1};
    spec.yAxis.ticks.clear();
    kit::ChartView view(spec);
    view.resize(202, 102);
    // The frame is optional, so it is asserted before it is dereferenced.
    ASSERT_TRUE(view.plotFrame());
    EXPECT_EQ(*view.plotFrame(), QRectF(1, 1, 200, 100));
    // Positions count from the plot's corner, not the widget's: the second of four 50-wide bands
    // is 50 to 100, although it starts at x = 51 in the widget. The y scale is linear and has no
    // bands, so yBand() gives nothing.
    EXPECT_EQ(view.xBand(1), (kit::Range{50, 100}));
    EXPECT_EQ(view.yPosition(1), 0.0);
    EXPECT_FALSE(view.yBand(1));
}

TEST(Card, FollowsALiveSwitchBetweenLightAndDark) {
    kit::Card card(8);
    card.resize(80, 40);
    card.setPalette(test::lightPalette());
    QImage before(card.size(), QImage::Format_ARGB32);
    // Without the window background flag, the centre pixel must come from the card's own painting.
    // The same card is rendered again after the palette change, so a colour remembered from the
    // first look would show up.
    card.render(&before, QPoint(), QRegion(), QWidget::DrawChildren);
    card.setPalette(test::darkPalette());
    QImage after(card.size(), QImage::Format_ARGB32);
    card.render(&after, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(QColor(before.pixel(40, 20)), kit::Design::card(test::lightPalette()));
    EXPECT_EQ(QColor(after.pixel(40, 20)), kit::Design::card(test::darkPalette()));
}

} // namespace
