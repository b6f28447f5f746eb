// A menu goes with the control that opened it, whatever kind of menu: a tool
// button's, a push button's held elsewhere, a submenu, a field's own
// context menu. It closes once its control leaves the screen (its page
// hidden, deleted, or replaced by another), stays while the control stays,
// and chooses nothing for a control that is not on show.
#include "app/kit/keys/MenuKey.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <ostream>
#include <string>

using namespace vitrel;

namespace {

enum class Kind { toolButton, pushButton, submenu, fieldMenu };
enum class Leaves { hidden, deleted, replaced };

struct MenuCase {
    const char* name;
    Kind kind;
    Leaves leaves;
};

void PrintTo(const MenuCase& c, std::ostream* out) {
    *out << c.name;
}

// A window showing one page of two, the control on the first.
struct MenuWindow {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QStackedWidget* stack = nullptr;
    QPointer<QWidget> page;
    QPointer<QWidget> control;
    // The menu that shows, and its entry.
    QPointer<QMenu> menu;
    QAction* entry = nullptr;
    int chosen = 0;

    explicit MenuWindow(Kind kind) {
        auto* outer = new QVBoxLayout(window.get());
        stack = new QStackedWidget(window.get());
        outer->addWidget(stack);
        page = new QWidget;
        auto* column = new QVBoxLayout(page);
        stack->addWidget(page);
        stack->addWidget(new QWidget);
        QMenu* shown = nullptr;
        switch (kind) {
        case Kind::toolButton: {
            auto* button = new QToolButton(page);
            button->setText(QStringLiteral("New"));
            button->setPopupMode(QToolButton::InstantPopup);
            button->setMenu(new QMenu(button));
            shown = button->menu();
            control = button;
            break;
        }
        case Kind::pushButton: {
            // Held by the window, not the button: found as the button's all the same.
            auto* button = new QPushButton(QStringLiteral("Choose"), page);
            button->setMenu(new QMenu(window.get()));
            shown = button->menu();
            control = button;
            break;
        }
        case Kind::submenu: {
            auto* button = new QToolButton(page);
            button->setMenu(new QMenu(button));
            shown = button->menu()->addMenu(QStringLiteral("More"));
            control = button;
            break;
        }
        case Kind::fieldMenu: {
            auto* field = new QLineEdit(page);
            shown = field->createStandardContextMenu();
            control = field;
            break;
        }
        }
        column->addWidget(control);
        menu = shown;
        entry = menu->addAction(QStringLiteral("Do it"));
        QObject::connect(entry, &QAction::triggered, [this] { ++chosen; });
    }

    // The menu as its control shows it (a submenu over its open menu).
    bool open() {
        if (menu->parentWidget() && menu->parentWidget() != control &&
            qobject_cast<QMenu*>(menu->parentWidget())) {
            auto* top = static_cast<QMenu*>(menu->parentWidget());
            top->popup(control->mapToGlobal(QPoint(0, control->height())));
            if (!QTest::qWaitFor([top] { return top->isVisible(); })) return false;
            menu->popup(top->mapToGlobal(QPoint(top->width(), 0)));
        } else {
            menu->popup(control->mapToGlobal(QPoint(0, control->height())));
        }
        return QTest::qWaitFor([this] { return menu && menu->isVisible(); });
    }
};

class MenuGoesWithItsControl : public testing::TestWithParam<MenuCase> {
protected:
    void SetUp() override { kit::tieMenusToTheirControls(); }
    void TearDown() override {
        for (QWidget* popup = QApplication::activePopupWidget(); popup;
             popup = QApplication::activePopupWidget())
            popup->close();
    }
};

TEST_P(MenuGoesWithItsControl, TheMenuClosesOnceItsControlLeavesTheScreen) {
    const MenuCase& c = GetParam();
    MenuWindow w(c.kind);
    w.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    ASSERT_TRUE(w.open());

    // Something else changing leaves it open.
    auto* other = new QWidget(w.window.get());
    w.window->layout()->addWidget(other);
    other->show();
    other->hide();
    QTest::qWait(20);
    ASSERT_TRUE(w.menu && w.menu->isVisible()) << "the menu closed while its control stood";

    switch (c.leaves) {
    case Leaves::hidden:
        w.page->hide();
        break;
    case Leaves::deleted:
        delete w.page;
        break;
    case Leaves::replaced:
        w.stack->setCurrentIndex(1);
        break;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.menu || !w.menu->isVisible(); }, 1000))
        << "the menu stayed open over a control that left";
    EXPECT_EQ(w.chosen, 0);
}

const MenuCase cases[] = {
    {"toolButtonHidden", Kind::toolButton, Leaves::hidden},
    {"toolButtonDeleted", Kind::toolButton, Leaves::deleted},
    {"toolButtonReplaced", Kind::toolButton, Leaves::replaced},
    {"pushButtonHeldElsewhereDeleted", Kind::pushButton, Leaves::deleted},
    {"pushButtonHeldElsewhereReplaced", Kind::pushButton, Leaves::replaced},
    {"submenuReplaced", Kind::submenu, Leaves::replaced},
    {"fieldMenuHidden", Kind::fieldMenu, Leaves::hidden},
};

INSTANTIATE_TEST_SUITE_P(Menus, MenuGoesWithItsControl, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<MenuCase>& info) {
                             return std::string(info.param.name);
                         });

// A menu shown for a control that is not on show (its page went a way no
// Hide told of): Down and Return choose nothing, and the menu goes.
TEST(MenuGoesWithItsControlTest, AMenuOfAControlNotOnShowChoosesNothing) {
    kit::tieMenusToTheirControls();
    MenuWindow w(Kind::toolButton);
    w.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    w.page->hide();
    ASSERT_TRUE(w.open());
    QTest::keyClick(w.menu, Qt::Key_Down);
    QTest::keyClick(w.menu, Qt::Key_Return);
    EXPECT_EQ(w.chosen, 0) << "the menu chose for a control not on show";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.menu->isVisible(); }, 1000));

    // On show again, the same menu chooses.
    w.page->show();
    ASSERT_TRUE(w.open());
    QTest::keyClick(w.menu, Qt::Key_Down);
    QTest::keyClick(w.menu, Qt::Key_Return);
    EXPECT_EQ(w.chosen, 1);
}

} // namespace
