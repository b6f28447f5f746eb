/*
 * Checks how a chart finds, shows and pins the tip for a mouse position. The first tests call the
 * ChartTips rules with plain values: a tip is given a position in the plot, the nearest one is
 * matched, the hovered or pinned one is chosen, and its bubble is placed. The later tests send
 * mouse events to a ChartTipLayer attached to a real chart, where the same rules act on the
 * layer's TipState. That state holds ids rather than indexes, so it can outlast a change of tips.
 */
#include "app/kit/chart/ChartTip.h"
#include "app/kit/chart/ChartTipLayer.h"
#include "app/kit/chart/ChartView.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

using namespace vitrel;

namespace {

kit::ChartTip tip(const char* id, double x, double y) {
    kit::ChartTip t;
    t.id = QString::fromLatin1(id);
    t.x = x;
    t.y = y;
    t.title = t.id;
    t.lines = {QStringLiteral("line")};
    return t;
}

// Turns a matched index into an id, and no match into nullopt, so that failures name the tip
// instead of a number.
std::optional<QString> idAt(const std::vector<kit::ChartTip>& tips, std::optional<qsizetype> i) {
    if (!i) return std::nullopt;
    return tips[size_t(*i)].id;
}

// A 100 × 100 plot at (0, 0) in plain pixel values; y grows upwards, so a
// tip at y = 50 sits at layer y = 50 and one at y = 80 at layer y = 20.
const kit::ScaleGeometry kPixels(QRectF(0, 0, 100, 100), kit::LinearScale{0, 100}, kit::LinearScale{0, 100});

TEST(ChartTipRules, PositionTakesTheBandMiddleAndThePlotOrigin) {
    // Fourteen slots over 140 pixels make each band 10 wide. Value 2 has its band from 30 to 40
    // with the plot's left edge of 10 counted in, so its middle is 35. The value 5 of 10 lies half
    // way up from the bottom at 120, which is 70.
    const kit::ScaleGeometry bands(QRectF(10, 20, 140, 100), kit::SlotScale{0, 14}, kit::LinearScale{0, 10});
    const QRectF plot = kit::ChartTips::plot(bands, QSizeF(300, 200));
    EXPECT_EQ(plot, QRectF(10, 20, 140, 100));
    EXPECT_EQ(kit::ChartTips::position(tip("a", 2, 5), bands, plot), QPointF(35, 70));
    // Between bands a value has a position but no band.
    EXPECT_EQ(kit::ChartTips::position(tip("b", 2.5, 5), bands, plot), QPointF(40, 70));
    // NaN in either coordinate means there is no position at all, rather than one at the origin.
    EXPECT_FALSE(kit::ChartTips::position(tip("c", std::nan(""), 5), bands, plot));
    EXPECT_FALSE(kit::ChartTips::position(tip("d", 1, std::nan("")), bands, plot));
    // Before layout the whole layer is the plot.
    EXPECT_EQ(kit::ChartTips::plot(kit::ScaleGeometry(), QSizeF(300, 200)), QRectF(0, 0, 300, 200));
}

TEST(ChartTipRules, ColumnMatchesTheNearestXAtAnyHeight) {
    const std::vector<kit::ChartTip> tips = {tip("a", 10, 10), tip("b", 30, 90), tip("c", 50, 50)};
    const QRectF plot(0, 0, 100, 100);
    const auto at = [&](QPointF p) {
        return idAt(tips, kit::ChartTips::nearest(tips, kPixels, plot, p, kit::ChartTipMatch::Column));
    };
    // 29 is 1 away from b, and the height of 500, far outside the plot, plays no part. The next
    // two points lie outside to the left and right and still get the end columns.
    EXPECT_EQ(at({29, 500}), QStringLiteral("b"));
    EXPECT_EQ(at({-400, -400}), QStringLiteral("a"));
    EXPECT_EQ(at({1000, 0}), QStringLiteral("c"));
    EXPECT_EQ(at({20, 50}), QStringLiteral("a")); // a tie: the earlier tip wins
    // 40 is 10 away from both b and c, so the earlier tip wins here too.
    EXPECT_EQ(at({40, 50}), QStringLiteral("b"));
}

TEST(ChartTipRules, PointMatchesWithinTwentyEightPoints) {
    // Two tips share one position, so the expected "p" also proves that the earlier of two equal
    // matches is kept.
    const std::vector<kit::ChartTip> tips = {tip("far", 0, 0), tip("p", 50, 50), tip("twin", 50, 50)};
    const QRectF plot(0, 0, 100, 100);
    const auto at = [&](QPointF p) {
        return idAt(tips, kit::ChartTips::nearest(tips, kPixels, plot, p, kit::ChartTipMatch::Point));
    };
    EXPECT_EQ(at({78, 50}), QStringLiteral("p")); // exactly 28: still a match, and the earlier twin
    EXPECT_EQ(at({50, 22}), QStringLiteral("p"));
    EXPECT_EQ(at({78.01, 50}), std::nullopt);
    // Both diagonal points are less than 28 away along each axis, so a square test would accept
    // both; only the straight-line distance tells them apart.
    EXPECT_EQ(at({50 + 19.7, 50 + 19.7}), QStringLiteral("p")); // 27.86 away
    EXPECT_EQ(at({50 + 20, 50 + 20}), std::nullopt);            // 28.28 away
}

TEST(ChartTipRules, NoTipsOrNoPositionsMatchNothing) {
    const QRectF plot(0, 0, 100, 100);
    EXPECT_FALSE(kit::ChartTips::nearest({}, kPixels, plot, {50, 50}, kit::ChartTipMatch::Column));
    const std::vector<kit::ChartTip> lost = {tip("x", std::nan(""), 1), tip("y", 1, std::nan(""))};
    EXPECT_FALSE(kit::ChartTips::nearest(lost, kPixels, plot, {1, 99}, kit::ChartTipMatch::Column));
    // The tip without a position is skipped, but the index returned still counts it: z is at index
    // 1 of the full list, and idAt looks it up there.
    const std::vector<kit::ChartTip> mixed = {tip("x", std::nan(""), 1), tip("z", 90, 10)};
    EXPECT_EQ(idAt(mixed, kit::ChartTips::nearest(mixed, kPixels, plot, {0, 0}, kit::ChartTipMatch::Column)),
              QStringLiteral("z"));
}

TEST(ChartTipRules, ShownPrefersHoveredThenPinned) {
    const std::vector<kit::ChartTip> tips = {tip("a", 1, 1), tip("b", 2, 2)};
    const auto shown = [&](std::optional<QString> hovered, std::optional<QString> pinned) {
        return idAt(tips, kit::ChartTips::shown(tips, kit::TipState{std::move(hovered), std::move(pinned)}));
    };
    EXPECT_EQ(shown(std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(shown(QStringLiteral("b"), QStringLiteral("a")), QStringLiteral("b"));
    EXPECT_EQ(shown(std::nullopt, QStringLiteral("a")), QStringLiteral("a"));
    EXPECT_EQ(shown(std::nullopt, QStringLiteral("gone")), std::nullopt); // the tips changed under the pin
}

TEST(ChartTipRules, PlaceKeepsTheBubbleBesideThePointAndInside) {
    // The bubble sits 12 to the right of the point and 10 above it: for (10, 50) and a height of
    // 20 that is x = 22 and y = 50 - 20 - 10 = 20. At x = 180 the right side would end at 242,
    // past 200, so it flips to 180 - 12 - 50 = 118. At y = 5 the top would be -25, so it goes
    // below, to 15. What still does not fit is moved inside: for y = 120 the top of 90 becomes 80.
    const QSizeF container(200, 100);
    const struct {
        QPointF point;
        QSizeF size;
        QPointF corner;
    } cases[] = {
        {{10, 50}, {50, 20}, {22, 20}},                                  // right of and above the point
        {{180, 50}, {50, 20}, {118, 20}},                                // near the right edge: to its left
        {{50, 5}, {50, 20}, {62, 15}},                                   // near the top: below it
        {{190, 95}, {50, 20}, {128, 65}}, {{5, 50}, {250, 20}, {0, 20}}, // wider than the container: at 0
        {{50, 50}, {50, 150}, {62, 0}},                                  // taller than the container: at 0
        {{-30, 120}, {50, 20}, {0, 80}}, // a point outside: the bubble is still inside
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::ChartTips::place(c.point, c.size, container), c.corner)
            << c.point.x() << "," << c.point.y();
}

TEST(ChartTipRules, ClickPinsUnpinsMovesClearsOrPicks) {
    const kit::ChartTip a = tip("a", 1, 1);
    const kit::ChartTip b = tip("b", 2, 2);
    // One state runs through all the steps, so their order matters: each click starts from the pin
    // the previous one left. A null tip stands for a click on empty space, and the last argument
    // says whether a pick handler is in use.
    kit::TipState s;
    EXPECT_EQ(kit::ChartTips::click(s, &a, false), std::nullopt);
    EXPECT_EQ(s.pinned, QStringLiteral("a"));
    kit::ChartTips::click(s, &b, false);
    EXPECT_EQ(s.pinned, QStringLiteral("b"));
    kit::ChartTips::click(s, &b, false);
    EXPECT_EQ(s.pinned, std::nullopt);
    kit::ChartTips::click(s, &a, false);
    kit::ChartTips::click(s, nullptr, false);
    EXPECT_EQ(s.pinned, std::nullopt);
    // The click on empty space has just cleared the pin, so it is set by hand to show that picks
    // leave an existing pin alone.
    s.pinned = QStringLiteral("a");
    EXPECT_EQ(kit::ChartTips::click(s, &b, true), QStringLiteral("b"));
    // Picking the same tip again returns it again; unlike a pin, a pick does not toggle.
    EXPECT_EQ(kit::ChartTips::click(s, &b, true), QStringLiteral("b"));
    EXPECT_EQ(s.pinned, QStringLiteral("a")); // a pick never pins
    // Empty space has nothing to pick, yet it clears the pin in this mode as well.
    EXPECT_EQ(kit::ChartTips::click(s, nullptr, true), std::nullopt);
    EXPECT_EQ(s.pinned, std::nullopt);
}

// A five-column bar chart 300 × 200 on screen (offscreen), with the layer on top.
class TipLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::ChartSpec spec;
        spec.x = kit::SlotScale{0, 5};
        spec.y = kit::LinearScale{0, 10};
        spec.yAxis.ticks = kit::linearTicks(0, 10, 3);
        for (int i = 0; i < 5; ++i)
            spec.marks.push_back(kit::BarMark{double(i), 0, double(2 * i + 1)});
        chart = std::make_unique<kit::ChartView>(spec);
        chart->resize(300, 200);
        chart->show();
        // The chart must be up and laid out before columnPoint dereferences its plot frame.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(chart.get()));
    }

    // Tips d0 to d4 sit on the tops of the bars built in SetUp, at 1, 3, 5, 7 and 9; change both
    // formulas together. The byte array is a temporary, but it lives until the call to tip has
    // returned, so the pointer stays valid.
    std::vector<kit::ChartTip> columns() const {
        std::vector<kit::ChartTip> tips;
        for (int i = 0; i < 5; ++i)
            tips.push_back(tip(QByteArray::number(i).prepend("d").constData(), i, 2 * i + 1));
        return tips;
    }

    // Gives the middle of column i in layer pixels: for i = 2 it is 2.5 / 5, half the plot's
    // width. The height counts from the top of the layer, not from the plot.
    QPoint columnPoint(int i, double height = 100) const {
        const QRectF plot = *chart->plotFrame();
        return QPoint(int(plot.left() + plot.width() * (i + 0.5) / 5), int(height));
    }

    // Sends the event straight to the widget, so the result does not depend on where the real
    // pointer is.
    void leave(QWidget* w) {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(w, &e);
    }

    std::unique_ptr<kit::ChartView> chart;
};

TEST_F(TipLayerTest, HoverShowsTheNearestColumnAndLeaveFallsBackToThePin) {
    kit::ChartTipLayer* layer =
        kit::attachChartTips(chart.get(), columns(), kit::ChartTipMatch::Column, nullptr);
    EXPECT_EQ(layer->geometry(), chart->rect());
    EXPECT_EQ(layer->state(), kit::TipState{});

    // Height 5 is close to the top edge, far from the tip at value 7, yet the column still
    // matches. The point shown belongs to the tip, not to the mouse, so it lies inside the plot.
    QTest::mouseMove(layer, columnPoint(3, 5));
    EXPECT_EQ(layer->state().hovered, QStringLiteral("d3"));
    ASSERT_TRUE(layer->shownPoint());
    EXPECT_TRUE(layer->plot().contains(*layer->shownPoint()));

    QTest::mouseClick(layer, Qt::LeftButton, {}, columnPoint(1, 190));
    EXPECT_EQ(layer->state().pinned, QStringLiteral("d1"));
    QTest::mouseMove(layer, columnPoint(4));
    EXPECT_EQ(layer->shownTip()->id, QStringLiteral("d4")); // hovering wins over the pin
    leave(layer);
    EXPECT_EQ(layer->state().hovered, std::nullopt);
    EXPECT_EQ(layer->shownTip()->id, QStringLiteral("d1"));

    QTest::mouseClick(layer, Qt::LeftButton, {}, columnPoint(1));
    EXPECT_EQ(layer->state().pinned, std::nullopt); // the same column again unpins
    QTest::mouseClick(layer, Qt::LeftButton, {}, columnPoint(2));
    QTest::mouseClick(layer, Qt::LeftButton, {}, columnPoint(0));
    EXPECT_EQ(layer->state().pinned, QStringLiteral("d0")); // another column moves the pin
}

TEST_F(TipLayerTest, PointMatchingClearsThePinOnEmptySpace) {
    kit::ChartTipLayer* layer =
        kit::attachChartTips(chart.get(), columns(), kit::ChartTipMatch::Point, nullptr);
    const QRectF plot = layer->plot();
    // The tip d2 has value 5 on a 0 to 10 scale, so it lies at half the plot's height, in the
    // middle of the third of five bands.
    const QPoint onD2(int(plot.left() + plot.width() * 2.5 / 5), int(plot.top() + plot.height() * 0.5));
    QTest::mouseClick(layer, Qt::LeftButton, {}, onD2);
    EXPECT_EQ(layer->state().pinned, QStringLiteral("d2"));
    // Sixty pixels down is beyond the 28 allowed for a point match, so nothing is hovered and the
    // pinned tip stays on show.
    QTest::mouseMove(layer, onD2 + QPoint(0, 60));
    EXPECT_EQ(layer->state().hovered, std::nullopt);
    EXPECT_EQ(layer->shownTip()->id, QStringLiteral("d2"));
    QTest::mouseClick(layer, Qt::LeftButton, {}, onD2 + QPoint(0, 60));
    EXPECT_EQ(layer->state().pinned, std::nullopt);
    EXPECT_FALSE(layer->shownTip());
}

TEST_F(TipLayerTest, APickHandlerGetsEveryClickAndNothingIsPinned) {
    QStringList picked;
    kit::ChartTipLayer* layer = kit::attachChartTips(chart.get(), columns(), kit::ChartTipMatch::Column,
                                                     [&picked](const QString& id) { picked << id; });
    QTest::mouseClick(layer, Qt::LeftButton, {}, columnPoint(2));
    QTest::mouseClick(layer, Qt::LeftButton, {}, columnPoint(2));
    // The right button must not reach the handler, so the list keeps its two entries and d3 is
    // missing from it.
    QTest::mouseClick(layer, Qt::RightButton, {}, columnPoint(3));
    EXPECT_EQ(picked, (QStringList{"d2", "d2"}));
    EXPECT_EQ(layer->state().pinned, std::nullopt);
}

TEST_F(TipLayerTest, APickMayReplaceTheTipsAndItsOwnAction) {
    int picks = 0;
    // Declared before it is assigned, because the lambda captures the variable by reference and
    // hands it back to the chart. The handler is thus replaced while it is still running, and the
    // second click proves that the replacement works.
    kit::TipPick pick;
    pick = [&](const QString&) {
        ++picks;
        kit::attachChartTips(chart.get(), columns(), kit::ChartTipMatch::Column, pick);
    };
    kit::ChartTipLayer* layer =
        kit::attachChartTips(chart.get(), columns(), kit::ChartTipMatch::Column, pick);
    QTest::mouseClick(layer, Qt::LeftButton, {}, columnPoint(1));
    QTest::mouseClick(layer, Qt::LeftButton, {}, columnPoint(1));
    EXPECT_EQ(picks, 2);
}

TEST_F(TipLayerTest, NewTipsKeepTheLayerAndItsState) {
    kit::ChartTipLayer* layer =
        kit::attachChartTips(chart.get(), columns(), kit::ChartTipMatch::Column, nullptr);
    QSignalSpy changed(layer, &kit::ChartTipLayer::stateChanged);
    QTest::mouseClick(layer, Qt::LeftButton, {}, columnPoint(3));
    EXPECT_EQ(changed.count(), 1);
    // Only d4 is removed, so the pinned d3 is still among the tips. Attaching again must return
    // the same layer and not stack a second one on the chart.
    auto fewer = columns();
    fewer.pop_back();
    EXPECT_EQ(kit::attachChartTips(chart.get(), fewer, kit::ChartTipMatch::Column, nullptr), layer);
    EXPECT_EQ(chart->findChildren<kit::ChartTipLayer*>().size(), 1);
    EXPECT_EQ(layer->tips().size(), 4u);
    EXPECT_EQ(layer->state().pinned, QStringLiteral("d3"));
    // Tips that no longer hold the pinned id draw nothing for it; the id stays.
    kit::attachChartTips(chart.get(), {tip("other", 0, 1)}, kit::ChartTipMatch::Column, nullptr);
    // Leaving clears any hovered tip, so what is shown now depends on the pin alone.
    leave(layer);
    EXPECT_FALSE(layer->shownTip());
    EXPECT_EQ(layer->state().pinned, QStringLiteral("d3"));

    // The layer follows the chart's new size without being attached again.
    chart->resize(420, 260);
    EXPECT_EQ(layer->geometry(), QRect(0, 0, 420, 260));
}

TEST_F(TipLayerTest, WithoutTipsNothingShows) {
    // With an empty list neither moving nor clicking may change the state, and there is no bubble
    // to place.
    kit::ChartTipLayer* layer = kit::attachChartTips(chart.get(), {}, kit::ChartTipMatch::Column, nullptr);
    QTest::mouseMove(layer, columnPoint(2));
    QTest::mouseClick(layer, Qt::LeftButton, {}, columnPoint(2));
    EXPECT_EQ(layer->state(), kit::TipState{});
    EXPECT_FALSE(layer->bubbleRect());
}

} // namespace
