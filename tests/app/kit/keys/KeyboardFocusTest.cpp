// The keyboard's focus as the kit shows it: the shared ring follows Tab and
// not a click, keeps out of controls that draw their own, and stands 3:1
// against the window, the cards and whatever it covers (a pane of its own
// shade, a neighbour's edge); a scrolling column brings a control reached
// with Tab into view, and a click scrolls nothing; a sheet gives the keyboard
// back where it was.
#include "app/kit/keys/KeyboardFocus.h"
#include "app/FocusWalk.h"
#include "app/Palettes.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/keys/FocusPlace.h"
#include "app/kit/keys/FocusRing.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QColor>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QList>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace vitrel;
using namespace vitrel::test;

namespace {

// A window with a column of buttons in a scrolling area, only the first few in view.
struct ScrolledButtons {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QScrollArea* area = nullptr;
    std::vector<QPushButton*> buttons;

    ScrolledButtons() {
        auto* outer = new QVBoxLayout(window.get());
        outer->setContentsMargins(0, 0, 0, 0);
        area = new QScrollArea(window.get());
        area->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(12, 12, 12, 12);
        for (int i = 0; i < 16; ++i) {
            auto* b = new QPushButton(QStringLiteral("Button %1").arg(i), content);
            b->setObjectName(QStringLiteral("button%1").arg(i));
            b->setFixedHeight(32);
            column->addWidget(b);
            buttons.push_back(b);
        }
        area->setWidget(content);
        outer->addWidget(area);
        kit::followKeyboardFocus(area);
        window->resize(260, 200);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        focuswalk::settle();
    }
    QWidget* ring() const { return window->findChild<QWidget*>(QStringLiteral("keyboardFocusFrame")); }
};

} // namespace

TEST(KeyboardFocusTest, TabBringsEachControlIntoViewAndAClickScrollsNothing) {
    ScrolledButtons c;
    EXPECT_EQ(c.area->focusPolicy(), Qt::NoFocus) << "the area's frame would show nothing";
    const FocusWalk walk = walkFocus(c.window.get());
    EXPECT_EQ(walk.stops.size(), qsizetype(c.buttons.size()))
        << walk.stops.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(walk.problems.isEmpty()) << walk.problems.join(QLatin1Char('\n')).toStdString();

    // A button half in view at the bottom, clicked where it shows: nothing moves.
    QScrollBar* bar = c.area->verticalScrollBar();
    QPushButton* cut = c.buttons[6];
    const int view = c.area->viewport()->height();
    bar->setValue(cut->y() + cut->height() / 2 - view);
    focuswalk::settle();
    const int before = bar->value();
    ASSERT_GT(before, 0);
    ASSERT_GT(cut->mapTo(c.area->viewport(), QPoint(0, cut->height())).y(), view);
    const QPoint visible(cut->width() / 2, cut->height() / 4);
    QTest::mouseClick(cut, Qt::LeftButton, {}, visible);
    focuswalk::settle();
    EXPECT_TRUE(cut->hasFocus());
    EXPECT_EQ(bar->value(), before) << "a click never moves what was clicked";
}

TEST(KeyboardFocusTest, AFocusTheProgramGivesComesIntoViewUnlessAClickLedToIt) {
    ScrolledButtons c;
    QScrollBar* bar = c.area->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    // After a key, the program moves the focus to a control far below: it comes into view.
    QTest::keyClick(c.buttons[0], Qt::Key_Shift);
    c.buttons[12]->setFocus(Qt::OtherFocusReason);
    focuswalk::settle();
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(focuswalk::outOfView(c.buttons[12], c.window.get()), QString());

    // After a click, a focus the program gives scrolls nothing.
    QTest::mouseClick(c.buttons[12], Qt::LeftButton);
    focuswalk::settle();
    const int clicked = bar->value();
    c.buttons[1]->setFocus(Qt::OtherFocusReason);
    focuswalk::settle();
    EXPECT_TRUE(c.buttons[1]->hasFocus());
    EXPECT_EQ(bar->value(), clicked) << "a click never moves what was clicked";

    // Nor does a holder that only keeps the focus while its controls are made anew.
    QTest::keyClick(c.buttons[1], Qt::Key_Shift);
    QWidget* holder = c.area->widget();
    ASSERT_EQ(holder->focusPolicy(), Qt::NoFocus);
    holder->setFocus(Qt::OtherFocusReason);
    focuswalk::settle();
    EXPECT_EQ(bar->value(), clicked);
}

// A control taller than the view, reached from above or from below, shows
// from its top, where it is read from, not from its middle.
TEST(KeyboardFocusTest, AControlTallerThanTheViewComesIntoViewFromItsTop) {
    ScrolledButtons c;
    QPushButton* tall = c.buttons[8];
    tall->setFixedHeight(3 * c.area->viewport()->height());
    focuswalk::settle();
    for (const auto& [from, key] :
         {std::pair{c.buttons[7], Qt::Key_Tab}, std::pair{c.buttons[9], Qt::Key_Backtab}}) {
        SCOPED_TRACE(from->objectName().toStdString());
        from->setFocus(Qt::TabFocusReason);
        focuswalk::settle();
        QTest::keyClick(from, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        focuswalk::settle();
        ASSERT_TRUE(tall->hasFocus());
        const int top = tall->mapTo(c.area->viewport(), QPoint()).y();
        EXPECT_GE(top, 0);
        // Room for its ring and a little of what lies above it, no more.
        EXPECT_LE(top, 40) << "its top is at " << top << " in a view of " << c.area->viewport()->height();
    }
}

// The first control in reading order: the topmost, and in its row the
// leftmost, whatever order they were made in.
TEST(KeyboardFocusTest, TheFirstControlIsTheFirstInReadingOrder) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window); // made first, stands below
    auto* right = new QPushButton(QStringLiteral("Right"), &window);
    auto* left = new QPushButton(QStringLiteral("Left"), &window);
    auto* row = new QHBoxLayout;
    row->addWidget(left);
    row->addWidget(right);
    column->addLayout(row);
    column->addWidget(field);
    window.resize(300, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(kit::firstTabStop(&window), field) << "Tab's own order starts at the field";
    EXPECT_EQ(kit::firstControl(&window), left);
    left->hide();
    EXPECT_EQ(kit::firstControl(&window), right);
    right->setEnabled(false);
    EXPECT_EQ(kit::firstControl(&window), field);

    // A column scrolled to its end still starts at its first control.
    ScrolledButtons c;
    c.area->verticalScrollBar()->setValue(c.area->verticalScrollBar()->maximum());
    focuswalk::settle();
    EXPECT_EQ(kit::firstControl(c.window.get()), c.buttons.front());
}

TEST(KeyboardFocusTest, TheRingFollowsTabNotAClickAndLeavesControlsThatDrawTheirOwn) {
    ScrolledButtons c;
    // The window gave its first control the focus when it opened, with no
    // ring before the keyboard is used; Tab then starts from none.
    QWidget* opened = c.window->focusWidget();
    ASSERT_TRUE(opened);
    EXPECT_FALSE(c.ring() && c.ring()->isVisible());
    opened->clearFocus();
    QTest::keyClick(c.window.get(), Qt::Key_Tab);
    focuswalk::settle();
    ASSERT_TRUE(c.buttons[0]->hasFocus());
    QWidget* ring = c.ring();
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_TRUE(ring->geometry().contains(c.buttons[0]->geometry()));
    EXPECT_FALSE(ring->geometry().intersects(c.buttons[1]->geometry()))
        << "it stands just outside its control";

    QTest::mouseClick(c.buttons[1], Qt::LeftButton);
    focuswalk::settle();
    EXPECT_TRUE(c.buttons[1]->hasFocus());
    EXPECT_FALSE(ring->isVisible()) << "a click shows no ring";

    kit::drawsOwnFocus(c.buttons[2]);
    QTest::keyClick(c.buttons[1], Qt::Key_Tab);
    focuswalk::settle();
    EXPECT_TRUE(c.buttons[2]->hasFocus());
    EXPECT_FALSE(ring->isVisible()) << "a control that draws its own ring gets no second one";

    QTest::keyClick(c.buttons[2], Qt::Key_Tab);
    focuswalk::settle();
    EXPECT_TRUE(ring->isVisible());
    EXPECT_TRUE(ring->geometry().contains(c.buttons[3]->geometry()));
}

TEST(KeyboardFocusTest, TheFocusColourStandsOutOnTheWindowAndTheCardsInEveryLook) {
    QPalette grey = lightPalette();
    grey.setColor(QPalette::Window, QColor(128, 132, 128));
    grey.setColor(QPalette::Base, QColor(150, 150, 150));
    QPalette dim = darkPalette();
    dim.setColor(QPalette::Window, QColor(40, 90, 60));
    for (const auto& [name, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()},
                                        std::pair{"grey", grey}, std::pair{"green", dim}}) {
        const QColor ring = kit::focusColor(palette);
        EXPECT_GE(kit::Design::contrast(ring, palette.color(QPalette::Window)), 3.0) << name;
        EXPECT_GE(kit::Design::contrast(ring, kit::Design::card(palette)), 3.0) << name;
    }
    // On the themes' own grounds it is the accent itself.
    EXPECT_EQ(kit::focusColor(lightPalette()), kit::Design::accent(lightPalette()));
    EXPECT_EQ(kit::focusColor(darkPalette()), kit::Design::accent(darkPalette()));
}

// Grounds that are neither the window nor a card: the ring's colour is
// picked against what it covers there, in both looks. The walk measures each
// ring against the picture without the focus.
TEST(KeyboardFocusTest, TheRingStandsOutOnWhatItCovers) {
    struct Ground {
        const char* name;
        QPalette palette;
        QColor pane;   // the holder's own fill around the control
        QColor border; // a line drawn around the control, just where the ring lies
    };
    const QPalette original = QApplication::palette();
    for (const Ground& g :
         {Ground{"dark pane", darkPalette(), QColor(72, 72, 76), QColor()},
          Ground{"dark pane with a light line", darkPalette(), QColor(50, 50, 52), QColor(110, 110, 112)},
          Ground{"light grey line", lightPalette(), QColor(239, 239, 239), QColor(160, 160, 160)},
          Ground{"light green pane", lightPalette(), QColor(60, 130, 90), QColor()}}) {
        SCOPED_TRACE(g.name);
        QApplication::setPalette(g.palette);
        // The colour itself: nearly all of what it covers.
        QList<QColor> covered(60, g.pane);
        if (g.border.isValid()) covered += QList<QColor>(40, g.border);
        const QColor ring = kit::focusColor(g.palette, covered);
        for (const QColor& c : {g.pane, g.border})
            if (c.isValid()) {
                EXPECT_GE(kit::Design::contrast(ring, c), 3.0) << c.name().toStdString();
            }

        // And on screen: a pane with a field in it, the line round the field.
        QWidget window;
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* pane = new QWidget(&window);
        pane->setAutoFillBackground(true);
        QPalette panePalette = pane->palette();
        panePalette.setColor(QPalette::Window, g.pane);
        pane->setPalette(panePalette);
        outer->addWidget(pane);
        auto* column = new QVBoxLayout(pane);
        column->setContentsMargins(20, 20, 20, 20);
        auto* holder = new QWidget(pane);
        column->addWidget(holder);
        auto* inner = new QVBoxLayout(holder);
        // No room around the field in its holder: the ring stands in the pane.
        inner->setContentsMargins(0, 0, 0, 0);
        auto* field = new QLineEdit(holder);
        field->setObjectName(QStringLiteral("field"));
        field->setAccessibleName(QStringLiteral("Field"));
        inner->addWidget(field);
        if (g.border.isValid()) {
            // A line all round the field, just where the ring goes.
            auto* line = new QWidget(pane);
            line->setObjectName(QStringLiteral("line"));
            line->setAutoFillBackground(true);
            QPalette linePalette = line->palette();
            linePalette.setColor(QPalette::Window, g.border);
            line->setPalette(linePalette);
            line->lower();
        }
        auto* other = new QPushButton(QStringLiteral("Other"), pane);
        column->addWidget(other);
        kit::showKeyboardFocus();
        window.resize(300, 140);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        if (QWidget* line = window.findChild<QWidget*>(QStringLiteral("line"))) {
            const QRect around(holder->geometry().adjusted(-3, -3, 3, 3));
            line->setGeometry(around);
            line->lower();
        }
        focuswalk::settle();
        const FocusWalk walk = walkFocus(&window);
        EXPECT_EQ(walk.stops.size(), 2) << walk.stops.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(walk.problems.isEmpty()) << walk.problems.join(QLatin1Char('\n')).toStdString();
    }
    QApplication::setPalette(original);
}

namespace {

// A page of two sections in a window, each with a button that opens a sheet
// over the page; and what the sheet's closing does to the page first, or
// where the keys are as it closes.
enum class Meanwhile {
    nothing,
    openerMadeAnew,
    sectionMadeAnew,
    otherWindowActive,
    // The window manager gives the window no keys back after the sheet.
    noWindowManager,
    // A window of no widget of the application's (another application's,
    // as far as the widgets know) took the keys from the sheet.
    otherApplicationActive,
};

struct SheetCase {
    const char* name;
    bool byKeyboard;
    Meanwhile meanwhile;
    // The opener's name and ring after the close; empty: the focus stays where it went.
    const char* back;
    bool ring;
};

void PrintTo(const SheetCase& c, std::ostream* out) {
    *out << c.name;
}

class SheetReturnTest : public testing::TestWithParam<SheetCase> {};

QPushButton* addButton(QBoxLayout* into, QWidget* parent, const QString& name) {
    auto* b = new QPushButton(name, parent);
    b->setObjectName(name);
    into->addWidget(b);
    b->show();
    return b;
}

} // namespace

// A sheet that closes gives the keyboard back to its opener, or to the one
// made in its place, or to the first control of the section still there; with
// the ring as the opener showed it; its window takes the keys back at once,
// window manager or not; and it leaves the keys alone once the person went
// on in another window, or another application.
TEST_P(SheetReturnTest, ASheetGivesTheKeyboardBack) {
    const SheetCase& c = GetParam();
    kit::showKeyboardFocus();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* page = new QWidget(&window);
    auto* pageColumn = new QVBoxLayout(page);
    addButton(pageColumn, page, QStringLiteral("top"));
    auto* section = new QWidget(page);
    auto* sectionRow = new QHBoxLayout(section);
    QPushButton* opener = addButton(sectionRow, section, QStringLiteral("opener"));
    addButton(sectionRow, section, QStringLiteral("beside"));
    pageColumn->addWidget(section);
    column->addWidget(page);
    window.resize(320, 160);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    focuswalk::settle();
    if (c.byKeyboard) {
        while (QApplication::focusWidget() != opener)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab);
    } else {
        QTest::mouseClick(opener, Qt::LeftButton);
    }
    focuswalk::settle();
    ASSERT_EQ(QApplication::focusWidget(), opener);

    auto* sheet = new QDialog(page);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto* done = new QPushButton(QStringLiteral("Done"), sheet);
    (new QVBoxLayout(sheet))->addWidget(done);
    sheet->open();
    focuswalk::settle();
    QApplication::setActiveWindow(sheet);
    focuswalk::settle();

    QWidget other;
    QWindow elsewhere;
    switch (c.meanwhile) {
    case Meanwhile::nothing:
        break;
    case Meanwhile::openerMadeAnew:
        // The page draws the row again: a new button of the same name.
        delete opener;
        sectionRow->insertWidget(0, new QPushButton(QStringLiteral("opener"), section));
        sectionRow->itemAt(0)->widget()->setObjectName(QStringLiteral("opener"));
        break;
    case Meanwhile::sectionMadeAnew:
        delete opener;
        break;
    case Meanwhile::otherWindowActive:
        other.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
        sheet->setWindowModality(Qt::NonModal);
        QApplication::setActiveWindow(&other);
        break;
    case Meanwhile::otherApplicationActive:
        elsewhere.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
        ASSERT_EQ(QApplication::activeWindow(), nullptr);
        break;
    case Meanwhile::noWindowManager:
        break;
    }
    focuswalk::settle();
    sheet->reject();
    // A key the window system sends the window before it is active again
    // goes to the window's own focus: the opener's place already.
    if (c.meanwhile != Meanwhile::otherWindowActive && c.meanwhile != Meanwhile::otherApplicationActive) {
        const QWidget* own = window.focusWidget();
        EXPECT_TRUE(own && own->objectName() == QLatin1String(c.back))
            << "the window's own focus is on " << (own ? focuswalk::describe(own).toStdString() : "nothing");
    }
    focuswalk::settle();
    // As a window manager brings the window back once the sheet is gone.
    const bool manager = c.meanwhile != Meanwhile::noWindowManager &&
                         c.meanwhile != Meanwhile::otherWindowActive &&
                         c.meanwhile != Meanwhile::otherApplicationActive;
    if (manager) QApplication::setActiveWindow(&window);
    focuswalk::settle();

    if (c.meanwhile == Meanwhile::otherWindowActive) {
        EXPECT_EQ(QApplication::activeWindow(), &other);
        EXPECT_FALSE(window.isAncestorOf(QApplication::focusWidget()));
        return;
    }
    if (c.meanwhile == Meanwhile::otherApplicationActive) {
        EXPECT_EQ(QGuiApplication::focusWindow(), &elsewhere) << "the window took the keys back";
        EXPECT_EQ(QApplication::activeWindow(), nullptr);
        // Its own focus, for when the person comes back to it.
        EXPECT_EQ(window.focusWidget(), opener);
        return;
    }
    EXPECT_EQ(QApplication::activeWindow(), &window) << "the window did not take the keys back";
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->objectName(), QLatin1String(c.back)) << focuswalk::describe(focus).toStdString();
    EXPECT_EQ(kit::focusShows(focus), c.ring);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, SheetReturnTest,
    testing::Values(SheetCase{"TabbedTo", true, Meanwhile::nothing, "opener", true},
                    SheetCase{"Clicked", false, Meanwhile::nothing, "opener", false},
                    SheetCase{"OpenerMadeAnew", true, Meanwhile::openerMadeAnew, "opener", true},
                    SheetCase{"ClickedOpenerMadeAnew", false, Meanwhile::openerMadeAnew, "opener", false},
                    SheetCase{"OpenerGone", true, Meanwhile::sectionMadeAnew, "beside", true},
                    SheetCase{"AnotherWindowActive", true, Meanwhile::otherWindowActive, "", false},
                    SheetCase{"NoWindowManager", true, Meanwhile::noWindowManager, "opener", true},
                    SheetCase{"ClickedNoWindowManager", false, Meanwhile::noWindowManager, "opener", false},
                    SheetCase{"AnotherApplicationActive", true, Meanwhile::otherApplicationActive, "",
                              false}),
    [](const testing::TestParamInfo<SheetCase>& info) { return std::string(info.param.name); });

// A window of its own that the program opens from another by a key (a menu's
// shortcut too) shows the ring at once on the control it gives the focus to,
// as a sheet does; opened by a click, it shows none until the keyboard is
// used there; and a window opened while none of the application's is active
// (the first, as the program starts) is no window a key opened.
TEST(KeyboardFocusTest, AWindowOpenedByAKeyShowsTheRingAtOnce) {
    enum class How { space, shortcut, click, noneActive };
    const struct {
        How how;
        bool ring;
    } cases[] = {{How::space, true}, {How::shortcut, true}, {How::click, false}, {How::noneActive, false}};
    kit::showKeyboardFocus();
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.how));
        QWidget main;
        auto* column = new QVBoxLayout(&main);
        auto* field = new QLineEdit(&main);
        auto* opener = new QPushButton(QStringLiteral("Settings"), &main);
        column->addWidget(field);
        column->addWidget(opener);
        auto* shortcut = new QAction(&main);
        shortcut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
        main.addAction(shortcut);
        QWidget* opened = new QWidget(&main, Qt::Window);
        opened->setAttribute(Qt::WA_DeleteOnClose);
        auto* tabs = new QVBoxLayout(opened);
        auto* first = new QPushButton(QStringLiteral("General"), opened);
        tabs->addWidget(first);
        tabs->addWidget(new QPushButton(QStringLiteral("Cloud Keys"), opened));
        QPointer<QWidget> held = opened;
        const auto show = [held] {
            if (!held) return;
            held->show();
            held->activateWindow();
            QApplication::setActiveWindow(held);
        };
        QObject::connect(opener, &QPushButton::clicked, opened, show);
        QObject::connect(shortcut, &QAction::triggered, opened, show);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        QApplication::setActiveWindow(&main);
        focuswalk::settle();
        // The last thing done before: a click in the field.
        QTest::mouseClick(field, Qt::LeftButton);
        focuswalk::settle();
        switch (c.how) {
        case How::space:
            opener->setFocus(Qt::TabFocusReason);
            QTest::keyClick(opener, Qt::Key_Space);
            break;
        case How::shortcut:
            QTest::keyClick(field, Qt::Key_Comma, Qt::ControlModifier);
            break;
        case How::click:
            QTest::mouseClick(opener, Qt::LeftButton);
            break;
        case How::noneActive:
            QTest::keyClick(field, Qt::Key_A);
            QApplication::setActiveWindow(nullptr);
            focuswalk::settle();
            show();
            break;
        }
        focuswalk::settle();
        ASSERT_TRUE(held && held->isVisible());
        QApplication::setActiveWindow(held);
        focuswalk::settle();
        ASSERT_EQ(QApplication::focusWidget(), first);
        EXPECT_EQ(kit::focusShows(first), c.ring);
        delete held.data();
        focuswalk::settle();
    }
}
