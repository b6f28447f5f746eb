/*
 * Builds a card showing a week of sleep, once in a light and once in a dark palette, saves a
 * picture of it and checks chosen pixels against the colours the kit reports. The bars and the
 * tips read the same hours, so they agree day by day. The order matters: show the window, find the
 * tip layer, pin the fifth day, send the hover, then grab, because the pixel checks read that one
 * picture.
 */
#include "app/Palettes.h"
#include "app/kit/chart/ChartTipLayer.h"
#include "app/kit/chart/ChartView.h"
#include "app/kit/chart/ExpandableChart.h"
#include "app/kit/format/ClockText.h"
#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/HomeColor.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/CardTitle.h"
#include "app/kit/widgets/VitrelWash.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace vitrel;

namespace {

const QDate kFirst(2026, 3, 2);
// They add up to 49.5, a mean of 7.07 hours, which is the "avg 7 h 04" written out in the card's
// title. The fifth, 7.9, is the day that gets pinned, so its side of the 7 hour cut decides the
// expected dot colour.
const double kHours[7] = {7.2, 6.1, 8.4, 5.6, 7.9, 6.8, 7.5};

// A week of sleep: bars below the need in the low colour, a usual line, a
// dashed need rule with its label and a band of the usual range.
kit::ChartSpec weekSpec() {
    kit::ChartSpec spec;
    spec.x = kit::SlotScale::days(kFirst, kFirst.addDays(6));
    spec.y = kit::niceDomain(0, 9, 3, true);
    // The ticks take their ends from the scale just stored, so the two agree. std::get throws if
    // spec.y holds another kind of scale.
    spec.yAxis.ticks = kit::linearTicks(std::get<kit::LinearScale>(spec.y).lower,
                                        std::get<kit::LinearScale>(spec.y).upper, 3);
    spec.xAxis.ticks = kit::dayTicks(kFirst, kFirst.addDays(6), 7, [](const QDate& d) {
        return QLocale(QLocale::English, QLocale::UnitedKingdom).dayName(d.dayOfWeek(), QLocale::ShortFormat);
    });
    spec.marks.push_back(kit::RectangleMark{std::nullopt, std::nullopt, 6.5, 8, kit::HomeColor::ok(), 0.25});
    kit::LineMark usual;
    for (int i = 0; i < 7; ++i) {
        const double x = kit::dayValue(kFirst.addDays(i));
        // The colour turns at 7 hours, not at the need rule's 8: 7.2 is drawn ok, 6.8 low. The
        // tips use the same cut.
        spec.marks.push_back(kit::BarMark{
            x, 0, kHours[i], kHours[i] < 7 ? kit::HomeColor::low() : kit::HomeColor::ok(), 1, 0.6, 6, 3});
        usual.points.emplace_back(x, 6.6 + 0.1 * i);
    }
    usual.color = kit::HomeColor::dot();
    spec.marks.push_back(usual);
    kit::RuleMark need;
    need.value = 8;
    need.dash = {4, 3};
    need.color = kit::HomeColor::lowInk();
    need.label = QStringLiteral("Need 8 h");
    need.labelEdge = kit::RuleMark::LabelEdge::Leading;
    spec.marks.push_back(need);
    return spec;
}

std::vector<kit::ChartTip> weekTips() {
    std::vector<kit::ChartTip> tips;
    for (int i = 0; i < 7; ++i) {
        const QDate d = kFirst.addDays(i);
        // Noon keeps the key well away from midnight on either side. The fifth day's is
        // "2026-03-06", which checkSample looks for.
        tips.push_back(kit::ChartTip{
            kit::HealthFormat::key(QDateTime(d, QTime(12, 0))),
            kit::dayValue(d),
            kHours[i],
            kit::HealthFormat::day(kit::HealthFormat::key(QDateTime(d, QTime(12, 0)))),
            {kit::ClockText::hm(kHours[i]) + QStringLiteral(" asleep"), QStringLiteral("Need 8 h 00")},
            kHours[i] < 7 ? kit::HomeColor::lowStrong() : kit::HomeColor::okStrong()});
    }
    return tips;
}

kit::ChartView* weekChart() {
    auto* chart = new kit::ChartView(weekSpec());
    kit::attachChartTips(chart, weekTips(), kit::ChartTipMatch::Column, nullptr);
    return chart;
}

// The root owns the widget tree; the two raw pointers point into it and are good only while it
// lives.
struct Sample {
    std::unique_ptr<kit::VitrelWash> root = std::make_unique<kit::VitrelWash>();
    kit::ExpandableChart* expandable = nullptr;
    kit::ChartTipLayer* layer = nullptr;
};

Sample buildSample(const QPalette& palette) {
    Sample s;
    s.root->setPalette(palette);
    auto* page = new QVBoxLayout(s.root.get());
    page->setContentsMargins(28, 24, 28, 24);
    auto* card = new kit::Card(16);
    card->content()->setSpacing(10);
    card->content()->addWidget(
        new kit::CardTitle(QStringLiteral("Sleep this week"), QStringLiteral("avg 7 h 04")));
    s.expandable = new kit::ExpandableChart(QStringLiteral("Sleep this week"), 220, std::nullopt, weekChart);
    card->content()->addWidget(s.expandable);
    page->addWidget(card);
    page->addStretch(1);
    s.root->resize(620, 360);
    s.root->show();
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning a
    // Sample cannot do.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(s.root.get()));
    s.layer = s.expandable->chart()->findChild<kit::ChartTipLayer*>();
    return s;
}

// Pins the tip of the fifth day (a bar near the right, so the bubble must
// turn to the left of its point if it would not fit).
void pinFifthDay(kit::ChartTipLayer* layer) {
    // The week fills seven equal slots, so the middle of the fifth is at 4.5 / 7: in a plot 700
    // wide that is 450, between 400 and 500. Ten above the bottom lands on the bar.
    const QRectF plot = layer->plot();
    const QPoint onBar(int(plot.left() + plot.width() * 4.5 / 7), int(plot.bottom() - 10));
    QTest::mouseClick(layer, Qt::LeftButton, {}, onBar);
}

int distinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

void checkSample(const char* name, const QPalette& palette) {
    Sample s = buildSample(palette);
    ASSERT_TRUE(s.layer);
    pinFifthDay(s.layer);
    ASSERT_EQ(s.layer->state().pinned, QStringLiteral("2026-03-06"));
    // The pointer rests over the chart elsewhere: the "Open bigger" button shows.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(s.expandable, &enter);
    ASSERT_TRUE(s.expandable->expandButton()->isVisible());

    // RGB32 drops the alpha, so pixels compare with opaque colours. The positions used below are
    // widget coordinates, which match image pixels only at a device pixel ratio of 1.
    const QImage image = s.root->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name));
    ASSERT_TRUE(image.save(path)) << path.toStdString();

    EXPECT_GT(distinctColours(image), 40) << name;
    const bool dark = kit::Theme::isDark(palette);
    // (1, 1) lies in the page's margin, 28 wide and 24 high, where the card does not cover the
    // wash.
    EXPECT_EQ(QColor(image.pixel(1, 1)), kit::Theme::washStartColor().resolve(dark)) << name;

    // The pinned tip sits inside the plot, its bubble inside the chart, and
    // its dot is painted in the tip's colour where the layer says it is.
    const auto point = s.layer->shownPoint();
    const auto bubble = s.layer->bubbleRect();
    ASSERT_TRUE(point && bubble);
    EXPECT_TRUE(s.layer->plot().contains(*point)) << name;
    EXPECT_TRUE(QRectF(s.layer->rect()).contains(*bubble)) << name;
    // The layer's point has to be moved into the root's coordinates, which the picture uses. The
    // colour expected there is okStrong because 7.9 hours is not under 7.
    const QPoint dot = s.layer->mapTo(s.root.get(), point->toPoint());
    EXPECT_EQ(QColor(image.pixel(dot)), kit::HomeColor::okStrong()) << name;
    // The bubble is opaque card colour, not the bars beneath it.
    const QPoint inBubble = s.layer->mapTo(s.root.get(), bubble->center().toPoint() + QPoint(0, 2));
    const QColor under(image.pixel(inBubble));
    // Lightness runs from 0 to 255; the hue is not compared.
    EXPECT_LT(std::abs(under.lightness() - kit::Design::card(palette).lightness()), 40) << name;
}

TEST(KitSample, LightPictureShowsCardWashChartAndPinnedTip) {
    checkSample("kit-sample-light.png", test::lightPalette());
}

TEST(KitSample, DarkPictureShowsCardWashChartAndPinnedTip) {
    checkSample("kit-sample-dark.png", test::darkPalette());
}

} // namespace
