// The sidebar's right-click, driven as a person drives it in the real main
// window: a right-click opens a chat's menu and moves nothing, neither the
// highlighted row nor the screen, so "Delete" there takes the chat and its
// pages away while the page the person reads stays. Shift+F10 opens the
// same menu as the Menu key, at the row the keyboard is on, and moves
// nothing either. Pictures of where it ends are saved in light and dark.
#include "PersonInput.h"
#include "WindowFixture.h"

#include "app/pages/PageFactory.h"
#include "artifacts/ArtifactStore.h"
#include "stores/ChatStore.h"
#include "support/Printers.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QRect>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>

namespace vitrel::test::sidebarmenu {

// Declared here, so that these hide any helper of the same name in the batch.
using person::bringToFront;
using person::saveLooks;
using person::settle;

namespace {

class SidebarMenuJourney : public WindowFixture {
protected:
    void SetUp() override { hooks.page = PageFactory::make; }

    MainWindow& start() {
        MainWindow& w = open();
        w.resize(1100, 720);
        EXPECT_TRUE(bringToFront(&w));
        settle();
        return w;
    }

    // A mouse click on a sidebar row at its place in the window.
    testing::AssertionResult clickRow(const QString& key, Qt::MouseButton button) {
        QTreeWidget* list = window->sidebar()->list();
        QTreeWidgetItem* item = window->sidebar()->item(key);
        if (!item) return testing::AssertionFailure() << "no row " << key.toStdString();
        list->scrollToItem(item);
        const QPoint at = list->viewport()->mapTo(window.get(), list->visualItemRect(item).center());
        QTest::mouseClick(window->windowHandle(), button, {}, at);
        settle();
        return testing::AssertionSuccess();
    }

    static QMenu* openMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
};

} // namespace

TEST_F(SidebarMenuJourney, ARightClickDeletesAChatWhileSleepStays) {
    ChatSession chat = chatNamed(QStringLiteral("Sleep this fortnight"));
    ArtifactSpec spec;
    spec.title = QStringLiteral("Your sleep, two weeks");
    spec.blocks.append(block::Intro{QStringLiteral("Sleep"), QStringLiteral("Your nights held steady.")});
    const AdvisorArtifact page = newArtifact(chat.id, spec, now);
    ChatTurn reply = turn(QStringLiteral("assistant"), QStringLiteral("Your nights held steady."));
    reply.artifactID = page.id;
    chat.messages << turn(QStringLiteral("user"), QStringLiteral("Chart my sleep")) << reply;
    ChatSession other = chatNamed(QStringLiteral("Training weeks"));
    other.messages << turn(QStringLiteral("user"), QStringLiteral("Compare my training weeks"))
                   << turn(QStringLiteral("assistant"), QStringLiteral("Much the same."));
    ASSERT_TRUE(ArtifactStore(dir.path(), systemClock()).save({page}).ok());
    ASSERT_TRUE(ChatStore(dir.path(), systemClock()).save({chat, other}).ok());
    MainWindow& w = start();
    ASSERT_EQ(model->sessions().size(), 2);

    // The chat read first, then Sleep.
    ASSERT_TRUE(clickRow(SidebarKey::chat(chat.id), Qt::LeftButton));
    ASSERT_EQ(model->place(), Place::chat(chat.id));
    ASSERT_TRUE(clickRow(QStringLiteral("sleep"), Qt::LeftButton));
    ASSERT_EQ(model->place(), Place::sleep());
    QWidget* sleep = w.currentPage();
    ASSERT_TRUE(sleep);

    // A right-click on a row without a menu opens nothing and moves nothing.
    ASSERT_TRUE(clickRow(QStringLiteral("lab"), Qt::RightButton));
    EXPECT_FALSE(openMenu());
    EXPECT_EQ(model->place(), Place::sleep());
    EXPECT_EQ(w.sidebar()->current(), QStringLiteral("sleep"));

    // A right-click on the chat: its menu opens over Sleep.
    ASSERT_TRUE(clickRow(SidebarKey::chat(chat.id), Qt::RightButton));
    ASSERT_TRUE(QTest::qWaitFor([this] { return openMenu() != nullptr; }, 5000));
    QMenu* menu = openMenu();
    EXPECT_EQ(model->place(), Place::sleep()) << "the right-click showed the chat";
    EXPECT_EQ(w.currentPage(), sleep);
    EXPECT_EQ(w.sidebar()->current(), QStringLiteral("sleep"));
    person::saveShot(&w, QStringLiteral("journeys/sidebar-menu-open"));
    ASSERT_EQ(openMenu(), menu);
    QAction* del = menu->findChild<QAction*>(QStringLiteral("deleteChat"));
    ASSERT_TRUE(del);
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(del).center());
    settle();

    // "Delete": the chat and its page leave the stores, and Sleep stays.
    EXPECT_FALSE(openMenu());
    EXPECT_EQ(model->place(), Place::sleep());
    EXPECT_EQ(w.currentPage(), sleep) << "the window left Sleep";
    EXPECT_EQ(w.sidebar()->current(), QStringLiteral("sleep"));
    EXPECT_FALSE(w.sidebar()->item(SidebarKey::chat(chat.id)));
    EXPECT_TRUE(w.sidebar()->item(SidebarKey::chat(other.id)));
    const QList<ChatSession> kept = ChatStore(dir.path(), systemClock()).load().chats;
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.front().id, other.id);
    const QList<AdvisorArtifact> pages = ArtifactStore(dir.path(), systemClock()).load().pages;
    EXPECT_TRUE(std::none_of(pages.begin(), pages.end(), [&](const AdvisorArtifact& a) {
        return a.sessionID == chat.id;
    })) << "the chat's page is still stored";
    EXPECT_FALSE(model->artifact(page.id));
    EXPECT_TRUE(w.isVisible());
    saveLooks(&w, QStringLiteral("journeys/sidebar-menu-delete-sleep"));
}

TEST_F(SidebarMenuJourney, ShiftF10OpensAChatsMenuAtItsRowAndMovesNothing) {
    ChatSession chat = chatNamed(QStringLiteral("Sleep this fortnight"));
    chat.messages << turn(QStringLiteral("user"), QStringLiteral("How did I sleep?"))
                  << turn(QStringLiteral("assistant"), QStringLiteral("Much as usual."));
    ChatSession other = chatNamed(QStringLiteral("Training weeks"));
    ASSERT_TRUE(ChatStore(dir.path(), systemClock()).save({chat, other}).ok());
    MainWindow& w = start();
    const QString key = SidebarKey::chat(chat.id);

    // The chat picked, and the keyboard on its row.
    ASSERT_TRUE(clickRow(key, Qt::LeftButton));
    ASSERT_EQ(model->place(), Place::chat(chat.id));
    QTreeWidget* list = w.sidebar()->list();
    if (!list->hasFocus()) list->setFocus(Qt::TabFocusReason);
    settle();
    QTreeWidgetItem* row = w.sidebar()->item(key);
    ASSERT_TRUE(row);
    ASSERT_EQ(list->currentItem(), row);
    QWidget* page = w.currentPage();

    QTest::keyClick(w.windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return openMenu() != nullptr; }, 5000)) << "Shift+F10 opened no menu";
    QMenu* menu = openMenu();
    EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("deleteChat"))) << "not the chat's menu";
    const QRect rect = list->visualItemRect(row);
    const QRect onScreen(list->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    EXPECT_TRUE(onScreen.contains(menu->pos()))
        << "the menu opens at (" << menu->pos().x() << ", " << menu->pos().y() << "), away from its row";
    EXPECT_EQ(model->place(), Place::chat(chat.id));
    EXPECT_EQ(w.currentPage(), page);
    EXPECT_EQ(w.sidebar()->current(), key);
    EXPECT_EQ(list->currentItem(), row);
    person::saveShot(&w, QStringLiteral("journeys/sidebar-menu-shift-f10"));

    // Escape closes it; the chat stays, picked, and stored.
    QTest::keyClick(menu, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(openMenu());
    EXPECT_EQ(model->place(), Place::chat(chat.id));
    EXPECT_EQ(w.sidebar()->current(), key);
    EXPECT_EQ(ChatStore(dir.path(), systemClock()).load().chats.size(), 2);
    EXPECT_TRUE(w.isVisible());
}

} // namespace vitrel::test::sidebarmenu
