#include "app/kit/widgets/FlowGrid.h"
#include "app/kit/widgets/Layouts.h"
#include "app/kit/widgets/Stepper.h"
#include "app/kit/widgets/Tile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <vector>

using namespace vitrel;

namespace {

TEST(FlowGrid, FitsAsManyEqualColumnsAsTheWidthHoldsAndRowsTakeTheirTallestItem) {
    QWidget host;
    auto* grid = new kit::FlowGrid(100, 10, &host);
    // Columns: (width + gap) / (minimum + gap), at least one.
    const struct {
        int width;
        int columns;
    } cases[] = {{50, 1}, {100, 1}, {209, 1}, {210, 2}, {319, 2}, {320, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(grid->columns(c.width), c.columns) << c.width;

    std::vector<QWidget*> items;
    for (int height : {20, 40, 30}) {
        auto* w = new QWidget(&host);
        w->setFixedHeight(height);
        grid->addWidget(w);
        items.push_back(w);
    }
    // Two columns of 100: rows of 40 (the taller of 20 and 40) and 30.
    EXPECT_EQ(grid->heightForWidth(210), 40 + 10 + 30);
    grid->setGeometry(QRect(0, 0, 210, 80));
    EXPECT_EQ(items[0]->geometry(), QRect(0, 0, 100, 20));
    EXPECT_EQ(items[1]->geometry(), QRect(110, 0, 100, 40));
    EXPECT_EQ(items[2]->geometry(), QRect(0, 50, 100, 30));
}

TEST(ShowAdded, WidgetsRebuiltIntoAShownPageCountInItsLayoutAtOnce) {
    QWidget page;
    auto* col = new QVBoxLayout(&page);
    col->addWidget(new QLabel(QStringLiteral("Before"), &page));
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    // A rebuild: the old rows go, new ones (and one hidden on purpose) come.
    kit::clear(col);
    auto* row = new QLabel(QStringLiteral("Row"), &page);
    auto* nested = new QHBoxLayout;
    auto* inner = new QLabel(QStringLiteral("Inner"), &page);
    nested->addWidget(inner);
    auto* hidden = new QLabel(QStringLiteral("Hidden"), &page);
    hidden->hide();
    col->addWidget(row);
    col->addLayout(nested);
    col->addWidget(hidden);
    // Qt would show them a pass of the event loop later; until then a layout
    // worked out now takes them as empty.
    EXPECT_FALSE(row->isVisible());
    kit::showAdded(col);
    EXPECT_TRUE(row->isVisible());
    EXPECT_TRUE(inner->isVisible());
    EXPECT_FALSE(hidden->isVisible());
    // And laid out: one under the other, not both at the corner.
    EXPECT_GE(inner->y(), row->y() + row->height());
}

// A row of a list opens with Return or Enter as with Space; a key held down
// opens it once, and Return with a modifier is left to others.
TEST(Tile, ReturnAndEnterOpenItAsSpaceDoes) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    } cases[] = {
        {Qt::Key_Space, Qt::NoModifier, true},        {Qt::Key_Return, Qt::NoModifier, true},
        {Qt::Key_Enter, Qt::KeypadModifier, true},    {Qt::Key_Return, Qt::ShiftModifier, false},
        {Qt::Key_Return, Qt::ControlModifier, false}, {Qt::Key_A, Qt::NoModifier, false},
    };
    for (const auto& c : cases) {
        kit::Tile tile;
        int opened = 0;
        QObject::connect(&tile, &kit::Tile::clicked, [&opened] { ++opened; });
        QTest::keyClick(&tile, c.key, c.modifiers);
        EXPECT_EQ(opened, c.opens ? 1 : 0) << "key " << int(c.key) << " modifiers " << int(c.modifiers);
    }
    kit::Tile tile;
    int opened = 0;
    QObject::connect(&tile, &kit::Tile::clicked, [&opened] { ++opened; });
    QTest::keyPress(&tile, Qt::Key_Return);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&tile, &repeat);
    EXPECT_EQ(opened, 1) << "a key held down opens it once";
}

TEST(Stepper, APressMovesOneStepIntoTheRangeAndStopsAtItsEnds) {
    const struct {
        double value;
        int direction;
        double moved;
    } cases[] = {{5, 1, 6},  {5, -1, 4},  {10, 1, 10},  {0, -1, 0},      {14, -1, 10},
                 {-3, 1, 0}, {14, 1, 14}, {-3, -1, -3}, {10.5, 1, 10.5}, {-0.5, -1, -0.5}};
    for (const auto& c : cases)
        EXPECT_EQ(kit::Stepper::moved(c.value, 0, 10, 1, c.direction), c.moved)
            << c.value << " " << c.direction;

    kit::Stepper stepper(
        10, 0, 10, 1, [](double v) { return QString::number(v); }, 40);
    std::vector<double> edits;
    QObject::connect(&stepper, &kit::Stepper::edited, [&](double v) { edits.push_back(v); });
    EXPECT_FALSE(stepper.up()->isEnabled());
    QTest::mouseClick(stepper.down(), Qt::LeftButton);
    EXPECT_EQ(edits, std::vector<double>{9});
    EXPECT_TRUE(stepper.up()->isEnabled());
    EXPECT_EQ(stepper.findChild<QLabel*>(QStringLiteral("stepperValue"))->text(), QStringLiteral("9"));
    // Another stored value is shown without an edit.
    stepper.setState(0, 0, 10);
    EXPECT_EQ(edits.size(), 1u);
    EXPECT_FALSE(stepper.down()->isEnabled());
}

// A stored value outside the range is shown as stored; the keys and the
// buttons bring it in, one step, only in their own direction: past the top,
// Up and + change nothing, and past the bottom Down and - change nothing.
TEST(Stepper, NoKeyOrClickMovesAValueAgainstItsDirection) {
    enum class How { upKey, plusKey, downKey, minusKey, plusClick, minusClick };
    const struct {
        double value;
        How how;
        std::optional<double> edited;
    } cases[] = {
        {11, How::upKey, std::nullopt},
        {11, How::plusKey, std::nullopt},
        {11, How::plusClick, std::nullopt},
        {11, How::downKey, 8},
        {11, How::minusKey, 8},
        {11, How::minusClick, 8},
        {5, How::upKey, 6},
        {5, How::downKey, 4},
        {5, How::plusClick, 6},
        {5, How::minusClick, 4},
        {8, How::upKey, std::nullopt},
        {3, How::downKey, std::nullopt},
        {1, How::downKey, std::nullopt},
        {1, How::minusKey, std::nullopt},
        {1, How::minusClick, std::nullopt},
        {1, How::upKey, 3},
        {1, How::plusClick, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << int(c.how));
        kit::Stepper stepper(
            c.value, 3, 8, 1, [](double v) { return QString::number(v); }, 40);
        EXPECT_EQ(stepper.text(), QString::number(c.value)) << "not shown as stored";
        std::vector<double> edits;
        QObject::connect(&stepper, &kit::Stepper::edited, [&](double v) { edits.push_back(v); });
        switch (c.how) {
        case How::upKey:
            QTest::keyClick(&stepper, Qt::Key_Up);
            break;
        case How::plusKey:
            QTest::keyClick(&stepper, Qt::Key_Plus);
            break;
        case How::downKey:
            QTest::keyClick(&stepper, Qt::Key_Down);
            break;
        case How::minusKey:
            QTest::keyClick(&stepper, Qt::Key_Minus);
            break;
        case How::plusClick:
            QTest::mouseClick(stepper.up(), Qt::LeftButton);
            break;
        case How::minusClick:
            QTest::mouseClick(stepper.down(), Qt::LeftButton);
            break;
        }
        EXPECT_EQ(edits, c.edited ? std::vector<double>{*c.edited} : std::vector<double>{});
        EXPECT_EQ(stepper.value(), c.edited.value_or(c.value));
        EXPECT_EQ(stepper.text(), QString::number(stepper.value()));
    }
}

} // namespace
