/*
 * Checks the card, its title, the corpus action and the expandable chart by building real widgets
 * and reading back their geometry, text, painted pixels and state. Sizes set by a layout need a
 * shown window, so cards go into a column first and are measured once it is exposed. The chart
 * test hands over a builder function, then follows hover, pin, sheet and close in that order,
 * since later expectations rest on the earlier events.
 */
#include "app/kit/widgets/Card.h"
#include "app/kit/chart/ChartTipLayer.h"
#include "app/kit/chart/ChartView.h"
#include "app/kit/chart/ExpandableChart.h"
#include "app/kit/widgets/CardTitle.h"
#include "app/kit/widgets/OpenCorpusAction.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace vitrel;

namespace {

// A column 400 wide, cards stacked at the top.
struct Column {
    // Declared before the layout, whose initialiser takes its address: members are initialised in
    // declaration order. The root owns the layout and the widgets added to it, so cards made with
    // new go when the Column leaves scope.
    QWidget root;
    QVBoxLayout* layout = new QVBoxLayout(&root);
    Column() {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
    }
    void show() {
        // Call this after the cards are added: the stretch must come last to take the spare height
        // beneath them, or the cards could grow past their natural heights.
        layout->addStretch(1);
        root.resize(400, 500);
        root.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&root));
    }
};

TEST(Card, SpansTheColumnAndIsContentPlusTwicePadding) {
    Column column;
    auto* card = new kit::Card(16);
    auto* label = new QLabel(QStringLiteral("Short"));
    label->setFixedHeight(30);
    card->content()->addWidget(label);
    auto* empty = new kit::Card(12);
    column.layout->addWidget(card);
    column.layout->addWidget(empty);
    column.show();

    EXPECT_EQ(card->width(), 400);
    // 30 of label with 16 above and below make 62; the empty card has nothing but its padding, 24.
    EXPECT_EQ(card->height(), 30 + 2 * 16);
    EXPECT_EQ(label->geometry().topLeft(), QPoint(16, 16)); // at the leading edge
    EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(empty->width(), 400);
    EXPECT_EQ(empty->height(), 2 * 12);
}

TEST(Card, BorderStaysInsideTheOutline) {
    kit::Card card(16);
    card.resize(120, 60);
    QImage image(card.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps the window's background out of the image, so
    // a clear corner is one the card itself left unpainted.
    card.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The outermost pixel column in the middle carries the border; nothing
    // is drawn outside the frame, and the corners stay clear.
    EXPECT_GT(qAlpha(image.pixel(0, 30)), 0);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_GT(qAlpha(image.pixel(60, 30)), 250);
}

TEST(CardTitle, ShowsTitleAloneOrWithDetail) {
    kit::CardTitle plain(QStringLiteral("Sleep"));
    EXPECT_EQ(plain.accessibleName(), QStringLiteral("Sleep"));
    kit::CardTitle detailed(QStringLiteral("Sleep"), QStringLiteral("7 h 05"));
    EXPECT_EQ(detailed.accessibleName(), QStringLiteral("Sleep, 7 h 05"));
    EXPECT_GT(detailed.sizeHint().width(), plain.sizeHint().width());
    EXPECT_EQ(detailed.sizeHint().height(), plain.sizeHint().height());
    detailed.setDetail(std::nullopt);
    EXPECT_EQ(detailed.sizeHint(), plain.sizeHint());
}

TEST(OpenCorpusAction, OpenCorpusFileOnlyRaisesTheImporterFlag) {
    bool showImporter = false;
    QObject owner;
    QAction* action = kit::openCorpusAction(&owner, [&showImporter] { showImporter = true; });
    EXPECT_EQ(action->text(), QStringLiteral("Open corpus file"));
    EXPECT_EQ(action->toolTip(), QStringLiteral("Open a corpus file instead of a send from the iPhone"));
    EXPECT_FALSE(action->icon().isNull());
    action->trigger();
    action->trigger();
    EXPECT_TRUE(showImporter);
}

kit::ChartSpec smallSpec() {
    kit::ChartSpec spec;
    spec.x = kit::SlotScale{0, 3};
    spec.y = kit::LinearScale{0, 3};
    // Bars at 0, 1 and 2 rise to 1, 2 and 3, so the last one reaches the top of the y scale.
    for (int i = 0; i < 3; ++i)
        spec.marks.push_back(kit::BarMark{double(i), 0, double(i + 1)});
    return spec;
}

// Builds a new chart on every call, with no parent. The sheet test relies on that: a second call
// gives a chart whose tip layer has a state of its own.
QWidget* smallChart() {
    auto* chart = new kit::ChartView(smallSpec());
    kit::attachChartTips(chart, {kit::ChartTip{QStringLiteral("a"), 0, 1, QStringLiteral("A"), {}, {}}},
                         kit::ChartTipMatch::Column, nullptr);
    return chart;
}

TEST(ExpandableChart, ButtonShowsOnHoverAndOpensAFreshChartInTheSheet) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* expandable = new kit::ExpandableChart(QStringLiteral("Nights"), 120, 200, smallChart);
    layout->addWidget(expandable);
    window.resize(500, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(expandable->chart()->height(), 120);
    EXPECT_FALSE(expandable->expandButton()->isVisible());
    EXPECT_EQ(expandable->expandButton()->toolTip(), QStringLiteral("Open bigger"));
    // The enter event is sent straight to the widget, so hovering does not wait on the real
    // pointer.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(expandable, &enter);
    EXPECT_TRUE(expandable->isHovering());
    EXPECT_TRUE(expandable->expandButton()->isVisible());
    // QRect::right() is left + width - 1, so a button flush with the right edge ends at width - 1.
    EXPECT_EQ(expandable->expandButton()->geometry().right(), expandable->width() - 1);

    // A pin in the card is not a pin in the sheet.
    auto* cardLayer = expandable->chart()->findChild<kit::ChartTipLayer*>();
    QTest::mouseClick(cardLayer, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(cardLayer->state().pinned, QStringLiteral("a"));

    QTest::mouseClick(expandable->expandButton(), Qt::LeftButton);
    ASSERT_TRUE(expandable->isOpen());
    kit::ChartSheet* sheet = expandable->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_EQ(sheet->minimumSize(), QSize(860, 320));
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("chartSheetTitle"))->text(), QStringLiteral("Nights"));
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("chartSheetHint"))->text(),
              QStringLiteral("Hover to read a value. Click to keep it."));
    EXPECT_NE(sheet->chart(), expandable->chart());
    EXPECT_EQ(sheet->chart()->height(), 200);
    // Still the default state, although the card's own layer had "a" pinned before the sheet
    // opened.
    EXPECT_EQ(sheet->chart()->findChild<kit::ChartTipLayer*>()->state(), kit::TipState{});

    QTest::keyClick(sheet, Qt::Key_Return); // "Done" is the default button
    EXPECT_FALSE(expandable->isOpen());

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(expandable, &leave);
    EXPECT_FALSE(expandable->expandButton()->isVisible());
}

// A chart height of 200 gives a sheet height of 320 both times, 120 more than the chart. With no
// height given, the ideal is 100 taller than the minimum: 620 against 520.
TEST(ExpandableChart, SheetSizes) {
    EXPECT_EQ(kit::ChartSheet::minimumFor(200), QSize(860, 320));
    EXPECT_EQ(kit::ChartSheet::idealFor(200), QSize(1040, 320));
    EXPECT_EQ(kit::ChartSheet::minimumFor(std::nullopt), QSize(860, 520));
    EXPECT_EQ(kit::ChartSheet::idealFor(std::nullopt), QSize(1040, 620));
    kit::ChartSheet filling(QStringLiteral("Trend"), std::nullopt, smallChart);
    EXPECT_EQ(filling.size(), QSize(1040, 620));
    auto* done = filling.findChild<QPushButton*>(QStringLiteral("chartSheetDone"));
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->isDefault());
}

} // namespace
