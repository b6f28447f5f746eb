// Tab in the reading order: the walk's check of it on a window laid out as
// the app's are (a sidebar beside a page, a fixed bar above a scrolling
// column, two columns side by side), and the kit's rule that puts the stops
// of a part made anew back where its layout shows them.
#include "app/kit/keys/TabOrder.h"
#include "app/FocusWalk.h"
#include "app/kit/keys/FocusKeeper.h"
#include "app/kit/keys/FocusRing.h"
#include "app/kit/keys/KeyboardFocus.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QList>
#include <QMap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>

using namespace vitrel;
using namespace vitrel::test;

namespace {

QPushButton* tabOrderStop(const QString& name, QWidget* parent) {
    auto* b = new QPushButton(name, parent);
    b->setObjectName(name);
    return b;
}

// A sidebar (two stops) beside a page: a bar with one stop above a scrolling
// column that holds a tall stop and then two columns of two stops each.
struct TabOrderWindow {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QScrollArea* area = nullptr;
    QMap<QString, QPushButton*> stops;

    TabOrderWindow() {
        auto* row = new QHBoxLayout(window.get());
        auto* sidebar = new QWidget(window.get());
        auto* side = new QVBoxLayout(sidebar);
        row->addWidget(sidebar);
        auto* page = new QWidget(window.get());
        auto* pageColumn = new QVBoxLayout(page);
        row->addWidget(page, 1);
        auto* bar = new QWidget(page);
        auto* barRow = new QHBoxLayout(bar);
        pageColumn->addWidget(bar);
        area = new QScrollArea(page);
        area->setWidgetResizable(true);
        kit::followKeyboardFocus(area);
        pageColumn->addWidget(area, 1);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        auto* columns = new QHBoxLayout;
        auto* left = new QVBoxLayout;
        auto* right = new QVBoxLayout;
        columns->addLayout(left);
        columns->addLayout(right);
        // Made in the reading order; a case then moves one stop in Tab's order.
        for (const QString& name : {QStringLiteral("side1"), QStringLiteral("side2")})
            side->addWidget(stops[name] = tabOrderStop(name, sidebar));
        barRow->addWidget(stops[QStringLiteral("bar")] = tabOrderStop(QStringLiteral("bar"), bar));
        auto* tall = tabOrderStop(QStringLiteral("tall"), content);
        tall->setFixedHeight(400);
        column->addWidget(stops[QStringLiteral("tall")] = tall);
        for (const QString& name : {QStringLiteral("left1"), QStringLiteral("left2")})
            left->addWidget(stops[name] = tabOrderStop(name, content));
        for (const QString& name : {QStringLiteral("right1"), QStringLiteral("right2")})
            right->addWidget(stops[name] = tabOrderStop(name, content));
        column->addLayout(columns);
        area->setWidget(content);
        window->resize(420, 300);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        focuswalk::settle();
    }
    QStringList outOfOrder() {
        const FocusWalk walk = walkFocus(window.get());
        return walk.problems.filter(QStringLiteral(": Tab comes to it from "));
    }
};

} // namespace

TEST(TabOrderTest, TheWalkFindsEveryStopTabReachesOutOfTheReadingOrder) {
    struct Case {
        const char* name;
        // Tab's order changed: `moved` right after `after`.
        const char* after;
        const char* moved;
        const char* reported; // the stop whose arrival is out of order; null: none
    };
    for (const Case& c : {
             Case{"as made", nullptr, nullptr, nullptr},
             Case{"the page before the sidebar", "bar", "side1", "side1"},
             Case{"the column under the bar first", "side2", "tall", "bar"},
             Case{"the right column before the left", "tall", "right1", "left1"},
             Case{"up a column", "left2", "left1", "left1"},
         }) {
        SCOPED_TRACE(c.name);
        TabOrderWindow w;
        if (c.moved) QWidget::setTabOrder(w.stops[QLatin1String(c.after)], w.stops[QLatin1String(c.moved)]);
        // Scrolled to the end: the places compared are those in the content.
        w.area->verticalScrollBar()->setValue(w.area->verticalScrollBar()->maximum());
        const QStringList problems = w.outOfOrder();
        if (!c.reported) {
            EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        ASSERT_FALSE(problems.isEmpty());
        EXPECT_TRUE(
            problems.first().section(QLatin1String(": Tab"), 0, 0).contains(QLatin1String(c.reported)))
            << problems.join(QLatin1Char('\n')).toStdString();
    }
}

// A part made anew above a field made once, and a grid filled column by
// column: Tab takes them in the layouts' order again.
TEST(TabOrderTest, APartMadeAnewTakesItsPlaceInTheLayoutsOrder) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* slot = new QVBoxLayout;
    column->addLayout(slot);
    auto* field = new QLineEdit(&window);
    field->setObjectName(QStringLiteral("field"));
    column->addWidget(field);
    auto* grid = new QGridLayout;
    column->addLayout(grid);
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 2; ++r)
            grid->addWidget(tabOrderStop(QStringLiteral("cell%1%2").arg(r).arg(c), &window), r, c);
    for (const QString& name : {QStringLiteral("new1"), QStringLiteral("new2")})
        slot->addWidget(tabOrderStop(name, &window));
    window.resize(300, 260);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    focuswalk::settle();
    // Tab's order from the part's first stop, once round.
    QWidget* first = window.findChild<QWidget*>(QStringLiteral("new1"));
    const auto order = [&] {
        QStringList names;
        for (QWidget* w = first; names.size() < 7; w = w->nextInFocusChain())
            if (w->focusPolicy() & Qt::TabFocus) names << w->objectName();
        return names;
    };
    const QStringList read{QStringLiteral("new1"),   QStringLiteral("new2"),   QStringLiteral("field"),
                           QStringLiteral("cell00"), QStringLiteral("cell01"), QStringLiteral("cell10"),
                           QStringLiteral("cell11")};
    EXPECT_NE(order(), read) << "as made: the new part last, the grid column by column";
    kit::tabInLayoutOrder(&window);
    EXPECT_EQ(order(), read);
    // In a window of its own the part's first stop is the window's first:
    // Tab from the window itself, as it opens, reaches it before the rest.
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    if (QWidget* focused = window.focusWidget()) focused->clearFocus();
    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("new1"));
    EXPECT_EQ(window.focusPolicy(), Qt::NoFocus);
}

// A row of two segments, the one not chosen taking the focus only by a
// click or from the program, then a button; a part made anew above them
// puts the row in order: the program's focus on the segment not chosen
// goes on by Tab to the button after the row, not past the part made anew
// or out of the window.
TEST(TabOrderTest, AControlThatTakesNoTabKeepsItsPlaceInTheOrder) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* slot = new QVBoxLayout;
    column->addLayout(slot);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    QWidget* chosen = tabOrderStop(QStringLiteral("chosen"), &window);
    QWidget* other = tabOrderStop(QStringLiteral("other"), &window);
    other->setFocusPolicy(Qt::ClickFocus);
    row->addWidget(chosen);
    row->addWidget(other);
    column->addWidget(tabOrderStop(QStringLiteral("after"), &window));
    for (const QString& name : {QStringLiteral("new1"), QStringLiteral("new2")})
        slot->addWidget(tabOrderStop(name, &window));
    kit::tabInLayoutOrder(&window);
    window.resize(300, 260);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    focuswalk::settle();
    other->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(other, Qt::Key_Tab);
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("after"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("chosen"));
}

namespace {

// A scrolling page narrower than what it holds: a button above a row (or a
// grid) of buttons, each called by what it shows, as a report card is
// called by its run; the row made anew as a page makes it.
struct RowPage {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QScrollArea* area = nullptr;
    QVBoxLayout* column = nullptr;
    QWidget* row = nullptr;

    RowPage() {
        auto* frame = new QVBoxLayout(window.get());
        area = new QScrollArea(window.get());
        area->setWidgetResizable(true);
        kit::followKeyboardFocus(area);
        frame->addWidget(area);
        auto* content = new QWidget;
        column = new QVBoxLayout(content);
        column->addWidget(tabOrderStop(QStringLiteral("top"), content));
        area->setWidget(content);
        window->resize(340, 240);
    }

    // The row made anew with `names` (in a grid of two columns when `grid`),
    // the one called `wide` wider than the view; the old row hidden, taken
    // out and deleted later, as a page clears its column.
    void make(const QStringList& names, bool grid = false, const QString& wide = QString()) {
        if (row) {
            row->hide();
            row->setParent(nullptr);
            row->deleteLater();
        }
        QWidget* content = area->widget();
        row = new QWidget(content);
        row->setObjectName(QStringLiteral("cards"));
        QLayout* layout = grid ? static_cast<QLayout*>(new QGridLayout(row)) : new QHBoxLayout(row);
        for (qsizetype i = 0; i < names.size(); ++i) {
            QPushButton* b = tabOrderStop(names[i], row);
            b->setFixedWidth(names[i] == wide ? 600 : 100);
            if (auto* cells = qobject_cast<QGridLayout*>(layout))
                cells->addWidget(b, int(i / 2), int(i % 2));
            else
                layout->addWidget(b);
        }
        column->addWidget(row);
        kit::tabInLayoutOrder(window.get());
    }
};

} // namespace

// A control of a row or grid made anew, called otherwise now (a card of
// another run), takes the keyboard by its place there: the one in the same
// place, or after one that went, the next, else the one before. A control
// called as the old one was still comes first. The page scrolls neither
// down nor sideways for it, however wide it is.
TEST(TabOrderTest, TheControlMadeInItsPlaceInARowTakesTheKeyboard) {
    struct Case {
        const char* name;
        QStringList before;
        const char* on;
        QStringList after;
        const char* expected;
        bool grid = false;
        const char* wide = "";
    };
    const QStringList abc{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    for (const Case& c : {
             Case{"every control called anew",
                  abc,
                  "b",
                  {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")},
                  "y",
                  false,
                  "y"},
             Case{"without the one it was on", abc, "b", {QStringLiteral("a"), QStringLiteral("c")}, "c"},
             Case{"without the last", abc, "c", {QStringLiteral("a"), QStringLiteral("b")}, "b"},
             Case{"a grid called anew",
                  {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")},
                  "c",
                  {QStringLiteral("w"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")},
                  "y",
                  true},
             Case{"its twin moved along",
                  abc,
                  "b",
                  {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")},
                  "b",
                  false,
                  "b"},
         }) {
        SCOPED_TRACE(c.name);
        RowPage page;
        page.make(c.before, c.grid);
        page.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.window.get()));
        QApplication::setActiveWindow(page.window.get());
        focuswalk::settle();
        QWidget* on = page.row->findChild<QWidget*>(QLatin1String(c.on));
        ASSERT_TRUE(on);
        on->setFocus(Qt::TabFocusReason);
        focuswalk::settle();
        ASSERT_TRUE(on->hasFocus());
        const int sideways = page.area->horizontalScrollBar()->value();
        const int down = page.area->verticalScrollBar()->value();
        {
            kit::FocusKeeper keeper(page.window.get());
            page.make(c.after, c.grid, QLatin1String(c.wide));
        }
        focuswalk::settle();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        EXPECT_EQ(focus->objectName(), QLatin1String(c.expected));
        EXPECT_TRUE(page.row->isAncestorOf(focus));
        EXPECT_TRUE(kit::focusShows(focus));
        // As far as the new row still reaches.
        const QScrollBar* across = page.area->horizontalScrollBar();
        EXPECT_EQ(across->value(), std::min(sideways, across->maximum())) << "the page scrolled sideways";
        EXPECT_EQ(page.area->verticalScrollBar()->value(), down) << "the page scrolled";
    }
}
