// A named tab bar as a reader meets it, with the faces installed at start as
// the app installs them: the bar by what its tabs are, each tab by its text
// and state, a reader's press picking it; a bar nobody named keeps Qt's face.
#include "app/kit/reader/TabBarFaces.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QString>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace vitrel;

namespace {

struct Tabs {
    QTabWidget widget;
    Tabs() {
        widget.addTab(new QLabel(QStringLiteral("General page")), QStringLiteral("&General"));
        widget.addTab(new QLabel(QStringLiteral("Models page")), QStringLiteral("Models"));
        widget.addTab(new QLabel(QStringLiteral("Privacy page")), QStringLiteral("Privacy"));
        widget.resize(420, 240);
    }
};

TEST(TabBarFaces, ANamedBarIsReadByItsNameAndItsTabsByTheirText) {
    Tabs tabs;
    QTabBar* bar = tabs.widget.tabBar();
    kit::nameTabBar(bar, QStringLiteral("Settings sections"));
    tabs.widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs.widget));

    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::PageTabList);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Settings sections"));
    ASSERT_EQ(face->childCount(), 3);

    const struct {
        int index;
        const char* name;
        bool selected;
    } rows[] = {{0, "General", true}, {1, "Models", false}, {2, "Privacy", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QAccessibleInterface* tab = face->child(row.index);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->role(), QAccessible::PageTab);
        EXPECT_EQ(tab->text(QAccessible::Name), QString::fromLatin1(row.name));
        EXPECT_EQ(bool(tab->state().selected), row.selected);
        EXPECT_EQ(face->indexOfChild(tab), row.index);
        // Asked again, the same face: a reader keeps its objects.
        EXPECT_EQ(face->child(row.index), tab);
    }

    // A reader's press picks the tab; its "move here" gives the bar the keys on it.
    QAccessibleInterface* privacy = face->child(2);
    ASSERT_NE(privacy->actionInterface(), nullptr);
    privacy->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(tabs.widget.currentIndex(), 2);
    EXPECT_TRUE(privacy->state().selected);
    face->child(1)->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(tabs.widget.currentIndex(), 1);
    EXPECT_TRUE(bar->hasFocus() || QApplication::focusWidget() == bar);
}

TEST(TabBarFaces, ABarNobodyNamedKeepsQtsFace) {
    Tabs tabs;
    tabs.widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs.widget));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(tabs.widget.tabBar());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(kit::tabBarFaces(QStringLiteral("QTabBar"), tabs.widget.tabBar()), nullptr);
    EXPECT_NE(face->text(QAccessible::Name), QStringLiteral("Settings sections"));
}

} // namespace
