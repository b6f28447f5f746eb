#include "WindowFixture.h"

#include "app/chat/Conversation.h"
#include "app/shell/MenuBarController.h"
#include "support/Printers.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

using namespace vitrel;
using namespace vitrel::test;

namespace {

class NavigationTest : public WindowFixture {};

QString pageName(const MainWindow& w) {
    return w.currentPage() ? w.currentPage()->objectName() : QString();
}

} // namespace

TEST_F(NavigationTest, RowsChangeThePlaceAndPagesNotBuiltShowTheirName) {
    MainWindow& w = open();
    EXPECT_EQ(model->place(), Place::home());
    EXPECT_EQ(w.sidebar()->current(), QStringLiteral("home"));
    EXPECT_EQ(pageName(w), QStringLiteral("placeholder:home"));

    struct Row {
        const char* key;
        Place place;
        const char* title;
    };
    const Row rows[] = {{"lab", Place::lab(), "Lab"},
                        {"routines", Place::routines(), "Routines"},
                        {"training", Place::training(), "Training"},
                        {"vo2", Place::vo2(), "VO\u2082max"},
                        {"bmi", Place::bmi(), "BMI"},
                        {"sleep", Place::sleep(), "Sleep"},
                        {"nutrition", Place::nutrition(), "Nutrition"},
                        {"home", Place::home(), "Home"}};
    for (const auto& r : rows) {
        click(QString::fromUtf8(r.key));
        EXPECT_EQ(model->place(), r.place) << r.key;
        EXPECT_EQ(w.sidebar()->current(), QString::fromUtf8(r.key));
        EXPECT_EQ(w.currentPage()->findChild<QLabel*>(QStringLiteral("placeholderTitle"))->text(),
                  QString::fromUtf8(r.title));
        EXPECT_FALSE(model->activeID().has_value());
    }

    // A report has no row: nothing is highlighted, and a row leads away again.
    model->setPlace(Place::report(QStringLiteral("run-1")));
    EXPECT_TRUE(w.sidebar()->current().isEmpty());
    EXPECT_EQ(pageName(w), QStringLiteral("placeholder:report"));
    click(QStringLiteral("sleep"));
    EXPECT_EQ(model->place(), Place::sleep());
}

TEST_F(NavigationTest, NewChatGoesOnTopSelectedAndChatPicksSetTheActiveChat) {
    MainWindow& w = open();
    QTreeWidgetItem* none = nullptr;
    for (QTreeWidgetItemIterator it(w.sidebar()->list()); *it; ++it)
        if ((*it)->text(0) == QStringLiteral("No chats yet")) none = *it;
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->flags() & Qt::ItemIsSelectable);

    w.sidebar()->newChatAction()->trigger();
    QTest::qWait(0);
    ASSERT_EQ(model->sessions().size(), 1);
    const QUuid first = model->sessions().front().id;
    EXPECT_EQ(w.sidebar()->current(), SidebarKey::chat(first));
    EXPECT_EQ(w.currentPage(), w.conversation());
    EXPECT_EQ(w.sidebar()->newChatAction()->shortcut(), QKeySequence(QKeySequence::New));

    // Again on the still empty chat: no second row.
    w.sidebar()->newChatAction()->trigger();
    QTest::qWait(0);
    ASSERT_EQ(model->sessions().size(), 1);
    EXPECT_EQ(w.sidebar()->current(), SidebarKey::chat(first));

    // From another page too: the empty chat comes back, no second row.
    click(QStringLiteral("sleep"));
    w.sidebar()->newChatAction()->trigger();
    QTest::qWait(0);
    ASSERT_EQ(model->sessions().size(), 1);
    EXPECT_EQ(w.sidebar()->current(), SidebarKey::chat(first));

    // Once asked in, it is a chat like any other: the next new chat is new.
    QList<ChatSession> asked = model->sessions();
    asked.front().messages = {turn(QStringLiteral("user"), QStringLiteral("How did I sleep?"))};
    model->setSessions(asked);
    click(QStringLiteral("sleep"));
    w.sidebar()->newChatAction()->trigger();
    QTest::qWait(0);
    const QUuid second = model->sessions().front().id;
    EXPECT_NE(second, first);
    EXPECT_EQ(w.sidebar()->current(), SidebarKey::chat(second));

    click(QStringLiteral("sleep"));
    EXPECT_EQ(model->activeID(), second); // another row leaves the active chat alone
    click(SidebarKey::chat(first));
    EXPECT_EQ(model->place(), Place::chat(first));
    EXPECT_EQ(model->activeID(), first);
    EXPECT_EQ(w.conversation()->chat(), first);

    // Deleting from the row's menu takes the row away at once.
    QMenu* menu = w.sidebar()->chatMenu(first);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Delete"));
    menu->actions().front()->trigger();
    delete menu;
    EXPECT_EQ(w.sidebar()->item(SidebarKey::chat(first)), nullptr);
    EXPECT_EQ(model->sessions().size(), 1);

    // Tooltips: how long ago, or nothing for a stamp that does not read.
    const QDateTime now =
        QDateTime::fromString(model->sessions().front().updatedAt, Qt::ISODate).addSecs(120);
    EXPECT_EQ(w.sidebar()->chatToolTip(second, now), QStringLiteral("2 minutes ago"));
}

// Ctrl+N, as the person presses it: the typing goes to the new chat's
// question field, and a space typed there makes no chat. A chat nobody asked
// in is gone after a restart; an asked one stays.
TEST_F(NavigationTest, CtrlNPutsTheTypingInTheComposerAndEmptyChatsAreNotStored) {
    MainWindow& w = open();
    QApplication::setActiveWindow(&w);
    click(QStringLiteral("sleep")); // the sidebar list holds the focus
    ASSERT_EQ(QApplication::focusWidget(), w.sidebar()->list());

    QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
    QTest::qWait(0);
    ASSERT_EQ(model->sessions().size(), 1);
    auto* field = w.conversation()->findChild<QWidget*>(QStringLiteral("questionField"));
    ASSERT_TRUE(field);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(w.sidebar()->findChild<QWidget*>(QStringLiteral("newChat"))->focusPolicy(), Qt::NoFocus);

    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("How did I sleep      this week"));
    QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier); // once more on the empty chat
    QTest::qWait(0);
    EXPECT_EQ(model->draft(), QStringLiteral("How did I sleep      this week"));
    EXPECT_EQ(model->sessions().size(), 1) << "the spaces pressed no button";
    EXPECT_EQ(QApplication::focusWidget(), field);

    // A chat with a question is stored, an empty one is not.
    const ChatSession asked = [] {
        ChatSession c = chatNamed(QStringLiteral("Asked"));
        c.messages = {turn(QStringLiteral("user"), QStringLiteral("How did I sleep?"))};
        return c;
    }();
    QList<ChatSession> both = model->sessions();
    both.append(asked);
    model->setSessions(both);
    click(QStringLiteral("sleep"));
    model->newChat();
    QTest::qWait(0);
    ASSERT_EQ(model->sessions().size(), 2) << "the empty chat came back";
    window.reset();
    model.reset();
    EXPECT_EQ(make().sessions(), QList<ChatSession>{asked}) << "after a restart";
}

// The tray's "New Question…" is the same new chat: the typing goes to its question.
TEST_F(NavigationTest, TheTraysNewQuestionPutsTheTypingInTheComposer) {
    MainWindow& w = open();
    QApplication::setActiveWindow(&w);
    click(QStringLiteral("sleep"));
    ASSERT_EQ(QApplication::focusWidget(), w.sidebar()->list());
    std::unique_ptr<MenuBarController> tray(MenuBarController::make(
        *model, [] {}, [&w] { w.newChat(); }));
    Q_EMIT tray->menu()->aboutToShow();
    QAction* ask = tray->menu()->findChild<QAction*>(QStringLiteral("newQuestion"));
    ASSERT_TRUE(ask);
    ask->trigger();
    QTest::qWait(0);
    ASSERT_EQ(model->sessions().size(), 1);
    EXPECT_EQ(model->place(), Place::chat(model->sessions().front().id));
    EXPECT_EQ(QApplication::focusWidget(),
              w.conversation()->findChild<QWidget*>(QStringLiteral("questionField")));
}

// Ctrl+N, the New chat button and the tray's New Question, each from another
// page: one empty chat, one "New chat" row, at the top and on screen.
TEST_F(NavigationTest, AtMostOneEmptyChatShows) {
    MainWindow& w = open();
    QApplication::setActiveWindow(&w);
    const ChatSession asked = [] {
        ChatSession c = chatNamed(QStringLiteral("Asked"));
        c.messages = {turn(QStringLiteral("user"), QStringLiteral("How did I sleep?"))};
        return c;
    }();
    model->setSessions({asked});
    std::unique_ptr<MenuBarController> tray(MenuBarController::make(
        *model, [] {}, [&w] { w.newChat(); }));
    const auto newChatRows = [&w] {
        int rows = 0;
        for (QTreeWidgetItemIterator it(w.sidebar()->list()); *it; ++it)
            if ((*it)->text(0) == QStringLiteral("New chat")) ++rows;
        return rows;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"Ctrl+N", [&w] { QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier); }},
        {"the New chat button",
         [&w] {
             QTest::mouseClick(w.sidebar()->findChild<QToolButton*>(QStringLiteral("newChat")),
                               Qt::LeftButton);
         }},
        {"the tray's New Question",
         [&tray] {
             Q_EMIT tray->menu()->aboutToShow();
             tray->menu()->findChild<QAction*>(QStringLiteral("newQuestion"))->trigger();
         }},
    };
    std::optional<QUuid> empty;
    for (const char* from : {"sleep", "home"})
        for (const auto& [name, ask] : ways) {
            SCOPED_TRACE(std::string(name) + " from " + from);
            click(QString::fromLatin1(from));
            ask();
            QTest::qWait(0);
            ASSERT_EQ(model->sessions().size(), 2);
            const ChatSession& top = model->sessions().front();
            EXPECT_TRUE(top.messages.isEmpty());
            if (!empty) empty = top.id;
            EXPECT_EQ(top.id, *empty);
            EXPECT_EQ(model->place(), Place::chat(*empty));
            EXPECT_EQ(w.sidebar()->current(), SidebarKey::chat(*empty));
            EXPECT_EQ(newChatRows(), 1);
        }
}

// A click on the highlighted row picks its place again (the Lab page then
// leaves a test's own page); a click that moves the highlight does not.
TEST_F(NavigationTest, ARowClickedAgainPicksItsPlaceAgain) {
    open();
    int again = 0;
    QObject::connect(model.get(), &AppModel::placePickedAgain, [&again] { ++again; });
    click(QStringLiteral("lab"));
    EXPECT_EQ(model->place(), Place::lab());
    EXPECT_EQ(again, 0);
    click(QStringLiteral("lab"));
    EXPECT_EQ(again, 1);
    click(QStringLiteral("sleep"));
    EXPECT_EQ(again, 1);
}

TEST_F(NavigationTest, PicksAreIgnoredWhileTheSelectionIsLocked) {
    MainWindow& w = open();
    click(QStringLiteral("sleep"));
    model->setSelectionLocks(1);
    click(QStringLiteral("lab"));
    EXPECT_EQ(model->place(), Place::sleep());
    EXPECT_EQ(w.sidebar()->current(), QStringLiteral("sleep")); // the highlight goes back
    model->setSelectionLocks(0);
    click(QStringLiteral("lab"));
    EXPECT_EQ(model->place(), Place::lab());

    // Collapsing a section hides its rows and keeps the selection.
    click(QStringLiteral("sleep"));
    QTreeWidgetItem* health = w.sidebar()->item(QStringLiteral("sleep"))->parent();
    QTest::mouseClick(w.sidebar()->list()->viewport(), Qt::LeftButton, {},
                      w.sidebar()->list()->visualItemRect(health).center());
    EXPECT_FALSE(health->isExpanded());
    EXPECT_EQ(model->place(), Place::sleep());
}

TEST_F(NavigationTest, TheChatsArrowAgreesWithItsRowsAsChatsComeAndGo) {
    MainWindow& w = open();
    QTreeWidget* list = w.sidebar()->list();
    QTreeWidgetItem* chats = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == QStringLiteral("Chats")) chats = list->topLevelItem(i);
    ASSERT_TRUE(chats);
    // The arrow is drawn with the same word a screen reader gives.
    const auto agrees = [&](bool open, const char* step) {
        QCoreApplication::processEvents();
        ASSERT_GT(chats->childCount(), 0) << step;
        const bool rowsShow = list->visualItemRect(chats->child(0)).isValid();
        EXPECT_EQ(rowsShow, open) << step;
        EXPECT_EQ(chats->isExpanded(), open) << step;
        EXPECT_EQ(chats->data(0, Qt::AccessibleDescriptionRole).toString(),
                  open ? QStringLiteral("Expanded") : QStringLiteral("Collapsed"))
            << step;
    };
    const auto header = [&] {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(chats).center());
    };
    agrees(true, "first shown");
    const QUuid first = model->newChat();
    const QUuid second = model->newChat();
    agrees(true, "two chats");
    click(QStringLiteral("home"));
    header();
    agrees(false, "closed by a click");
    model->deleteChat(first);
    agrees(false, "a chat gone from the closed section");
    model->deleteChat(second);
    agrees(false, "the last chat gone");
    header();
    agrees(true, "opened again");
    model->newChat();
    header();
    agrees(false, "closed again");
    model->newChat();
    agrees(true, "a new chat opens the section to show its row");
}
