// The frame pieces the pages share: the centred scrolling column and the ask
// row in a look of its own.

#include "app/kit/widgets/AskRow.h"
#include "app/kit/widgets/HealthPage.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

using namespace vitrel;

TEST(PageColumn, KeepsItsWidthCentredAndClearsNestedRows) {
    kit::PageColumn scroll(QStringLiteral("test"),
                           {400, 20, 10, 8, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOff});
    EXPECT_EQ(scroll.objectName(), QStringLiteral("testScroll"));
    EXPECT_EQ(scroll.holder()->objectName(), QStringLiteral("testScrollContent"));
    EXPECT_EQ(scroll.column()->objectName(), QStringLiteral("testColumn"));
    QPointer<QLabel> single = new QLabel(QStringLiteral("card"), scroll.column());
    scroll.columnLayout()->addWidget(single);
    auto* row = new QHBoxLayout;
    QPointer<QLabel> nested = new QLabel(QStringLiteral("in a row"), scroll.column());
    row->addWidget(nested);
    scroll.columnLayout()->addLayout(row);

    scroll.resize(1000, 300);
    scroll.show();
    QApplication::processEvents();
    EXPECT_EQ(scroll.column()->width(), 400);
    EXPECT_EQ(scroll.column()->x(), (scroll.holder()->width() - 400) / 2);
    // Narrower than the column: it takes the whole width.
    scroll.resize(300, 300);
    QApplication::processEvents();
    EXPECT_EQ(scroll.column()->x(), 0);
    EXPECT_EQ(scroll.column()->width(), scroll.holder()->width());
    // A wider column for another view is centred again at once.
    scroll.resize(1000, 300);
    QApplication::processEvents();
    scroll.setColumnWidth(600);
    QApplication::processEvents();
    EXPECT_EQ(scroll.column()->x(), (scroll.holder()->width() - 600) / 2);

    scroll.clear();
    EXPECT_EQ(scroll.columnLayout()->count(), 0);
    // Hidden at once, gone on the next turn of the event loop.
    ASSERT_TRUE(single && nested);
    EXPECT_FALSE(single->isVisible());
    EXPECT_FALSE(nested->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(single.isNull());
    EXPECT_TRUE(nested.isNull());
}

TEST(AskRow, ALookOfItsOwnPaintsItsFillAndLeavesOutAnEmptySubtitle) {
    int asked = 0;
    kit::AskRow::Look look;
    look.symbol = QStringLiteral("sparkles");
    look.symbolSize = 16;
    look.titleColor = Qt::white;
    look.fill = QColor(255, 0, 0);
    look.hoverFill = QColor(0, 255, 0);
    look.pressedFill = QColor(0, 0, 255);
    look.padding = QMargins(14, 10, 14, 10);
    kit::AskRow row(
        QStringLiteral("Ask about this night"), QString(), [&asked] { ++asked; }, look);
    EXPECT_EQ(row.findChild<QLabel*>(QStringLiteral("askSubtitle")), nullptr);
    ASSERT_NE(row.findChild<QLabel*>(QStringLiteral("askTitle")), nullptr);
    EXPECT_EQ(row.accessibleName(), QStringLiteral("Ask about this night"));
    EXPECT_EQ(row.content()->contentsMargins(), QMargins(14, 10, 14, 10));

    row.resize(300, row.sizeHint().height());
    QImage image(row.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    row.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    // The row's own fill, not the card's, between the symbol and the title.
    EXPECT_EQ(image.pixelColor(8, row.height() / 2), QColor(255, 0, 0));

    row.show();
    QTest::mouseClick(&row, Qt::LeftButton, {}, row.rect().center());
    row.setFocus();
    QTest::keyClick(&row, Qt::Key_Return);
    EXPECT_EQ(asked, 2);
}

// The ask row is the kit's clickable card: a button to a reader before it is
// ever shown, Return, Enter and Space ask, a press dragged off it does not,
// and while held its own accent light lies under its words.
TEST(AskRow, IsAClickableCardWithALightOfItsOwn) {
    int asked = 0;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* row = new kit::AskRow(
        QStringLiteral("Ask about sleep"), QStringLiteral("What changed this week?"), [&asked] { ++asked; },
        &window);
    column->addWidget(row);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(row);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Button);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Ask about sleep"));
    EXPECT_EQ(row->cursor().shape(), Qt::PointingHandCursor);

    window.resize(320, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    row->setFocus(Qt::TabFocusReason);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Escape})
        QTest::keyClick(row, key);
    EXPECT_EQ(asked, 3);

    const QPoint middle = row->rect().center();
    const QPointF at(middle);
    const QColor rest = row->groundAt(at);
    QTest::mousePress(row, Qt::LeftButton, {}, middle);
    // Held under the pointer: the accent's light over the card.
    QEnterEvent enter{at, at, QPointF(row->mapToGlobal(middle))};
    QApplication::sendEvent(row, &enter);
    EXPECT_NE(row->groundAt(at), rest);
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(row->width() + 20, middle.y()));
    EXPECT_EQ(asked, 3);
    QTest::mouseClick(row, Qt::LeftButton, {}, middle);
    EXPECT_EQ(asked, 4);
}
