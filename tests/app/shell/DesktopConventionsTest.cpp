// What a Linux desktop expects of an app: Settings centred on its window and
// closed by Escape, sections that show they can collapse, About in the app
// menu and in Help, Ctrl shortcuts, and texts that ask nothing impossible here.
#include "WindowFixture.h"

#include "app/chat/PayloadSheet.h"
#include "app/shell/AboutDialog.h"
#include "app/shell/Changelog.h"
#include "app/shell/SettingsWindow.h"
#include "support/Printers.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QTabWidget>

using namespace vitrel;
using namespace vitrel::test;

namespace {

class DesktopConventionsTest : public WindowFixture {};

QAction* actionNamed(QMenuBar* bar, const QString& name) {
    return bar->findChild<QAction*>(name);
}

} // namespace

TEST(SettingsPlacement, CentredOnTheWindowAndKeptOnItsScreen) {
    const QRect screen(0, 0, 1920, 1080);
    const struct {
        const char* name;
        QRect over;
        QPoint at;
    } rows[] = {
        {"in the middle of the window", QRect(100, 100, 1100, 720), QPoint(389, 259)},
        {"a window near the left edge: not off screen", QRect(-600, 100, 1100, 720), QPoint(0, 259)},
        {"a window near the bottom right: not off screen", QRect(1500, 900, 1100, 720), QPoint(1400, 680)},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SettingsWindow::centredOn(row.over, QSize(520, 400), screen), row.at) << row.name;
}

TEST_F(DesktopConventionsTest, SettingsOpensOverTheWindowAtTheModelChoiceAndEscapeClosesIt) {
    MainWindow& w = open();
    w.move(200, 150);
    QPointer<SettingsWindow> settingsWindow = SettingsWindow::open(*model, &w);
    ASSERT_TRUE(settingsWindow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settingsWindow.data()));
    // Centred on the window, as far as the screen allows (the test screen is
    // smaller than the window; the placement itself is the table above).
    const QPoint expected = SettingsWindow::centredOn(w.frameGeometry(), settingsWindow->frameGeometry().size(),
                                                      w.screen()->availableGeometry());
    // (Placed from its size before the first show, which polishing may still
    // change by a few pixels.)
    EXPECT_LE((settingsWindow->frameGeometry().topLeft() - expected).manhattanLength(), 12);
    EXPECT_EQ(settingsWindow->parentWidget(), &w); // kept above the window

    settingsWindow->tabs()->setCurrentIndex(1);
    settingsWindow->showModelChoice();
    EXPECT_EQ(settingsWindow->tabs()->currentWidget(), settingsWindow->general());

    settingsWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(settingsWindow.data()));
    QTest::keyClick(settingsWindow.data(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !settingsWindow || !settingsWindow->isVisible(); }, 2000));
}

TEST_F(DesktopConventionsTest, SectionHeadersShowTheirDisclosureArrow) {
    MainWindow& w = open();
    QTreeWidget* list = w.sidebar()->list();
    std::vector<QTreeWidgetItem*> headers;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->childCount() > 0) headers.push_back(list->topLevelItem(i));
    ASSERT_EQ(headers.size(), 2u);
    for (QTreeWidgetItem* header : headers) {
        SCOPED_TRACE(header->text(0).toStdString());
        ASSERT_TRUE(header->isExpanded());
        const QImage openArrow = header->icon(0).pixmap(16, 16).toImage();
        EXPECT_FALSE(openArrow.isNull());
        header->setExpanded(false);
        const QImage closed = header->icon(0).pixmap(16, 16).toImage();
        EXPECT_FALSE(closed.isNull());
        EXPECT_NE(openArrow, closed) << "the arrow turns when the section closes";
        header->setExpanded(true);
        EXPECT_EQ(header->icon(0).pixmap(16, 16).toImage(), openArrow);
    }
}

TEST_F(DesktopConventionsTest, AboutIsInTheAppMenuAndInHelp) {
    MainWindow& w = open();
    QAction* inAppMenu = actionNamed(w.menuBar(), QStringLiteral("aboutAction"));
    QAction* inHelp = actionNamed(w.menuBar(), QStringLiteral("helpAboutAction"));
    ASSERT_TRUE(inAppMenu && inHelp);
    EXPECT_EQ(inAppMenu->text(), QStringLiteral("About Vitrel Advisor"));
    auto* help = w.menuBar()->findChild<QMenu*>(QStringLiteral("helpMenu"));
    ASSERT_TRUE(help);
    EXPECT_EQ(help->title(), QStringLiteral("Help"));
    EXPECT_EQ(w.menuBar()->actions().last(), help->menuAction()) << "Help is the last menu";

    for (QAction* action : {inAppMenu, inHelp}) {
        action->trigger();
        QDialog* about = w.aboutDialog();
        ASSERT_TRUE(about);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
        EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("aboutName"))->text(), QStringLiteral("Vitrel Advisor"));
        EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("aboutVersion"))->text(), QStringLiteral("Version 0.2.7"));
        EXPECT_FALSE(about->findChild<QLabel*>(QStringLiteral("aboutSummary"))->text().isEmpty());
        QPointer<QDialog> watch(about);
        QTest::keyClick(about, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !watch; }, 2000)) << "Escape closes About";
    }
}

TEST_F(DesktopConventionsTest, ShortcutsAndTextsFitALinuxDesktop) {
    hooks.openSettings = [] {};
    MainWindow& w = open();
    QAction* settingsAction = actionNamed(w.menuBar(), QStringLiteral("settingsAction"));
    ASSERT_TRUE(settingsAction);
    EXPECT_EQ(settingsAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // Quit answers Ctrl+Q whatever the desktop's theme gives as its standard key.
    QAction* quitAction = actionNamed(w.menuBar(), QStringLiteral("quitAction"));
    ASSERT_TRUE(quitAction);
    EXPECT_EQ(quitAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    // No text names a key the keyboard has no such name for, or a step only
    // another desktop can take.
    QStringList texts;
    for (const Changelog::Entry& e : Changelog::entries())
        texts << e.changes;
    texts << PayloadSheet::explanation(false) << PayloadSheet::explanation(true);
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        for (const char* banned : {"\u2318", "Keychain", "Applications", "App Store", "macOS", "DMG"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(banned)));
    }
    EXPECT_TRUE(texts.join(QLatin1Char(' ')).contains(QStringLiteral("Settings (Ctrl+,)")));
}

// Up and Down go from row to row across the sections, past the headings and
// the "No chats yet" line, and stop at the first and the last row.
TEST_F(DesktopConventionsTest, ArrowKeysReachEveryRowOfTheSidebar) {
    make();
    ChatSession chat = chatNamed(QStringLiteral("Asked"));
    chat.messages = {turn(QStringLiteral("user"), QStringLiteral("How did I sleep?"))};
    model->setSessions({chat});
    MainWindow& w = open();
    QApplication::setActiveWindow(&w);
    click(QStringLiteral("home"));
    QTreeWidget* list = w.sidebar()->list();
    ASSERT_EQ(QApplication::focusWidget(), list);
    const QStringList down{QStringLiteral("lab"),       QStringLiteral("routines"),
                           QStringLiteral("training"),  QStringLiteral("vo2"),
                           QStringLiteral("bmi"),       QStringLiteral("sleep"),
                           QStringLiteral("nutrition"), SidebarKey::chat(chat.id)};
    for (const QString& key : down) {
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(w.sidebar()->current(), key);
    }
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(w.sidebar()->current(), SidebarKey::chat(chat.id)) << "the last row stays picked";
    EXPECT_EQ(model->place(), Place::chat(chat.id));
    for (const char* key :
         {"nutrition", "sleep", "bmi", "vo2", "training", "routines", "lab", "home", "home"}) {
        QTest::keyClick(list, Qt::Key_Up);
        EXPECT_EQ(w.sidebar()->current(), QString::fromLatin1(key));
    }
    EXPECT_EQ(model->place(), Place::home());

    // With no chat, Down from the last health row has nothing to reach.
    model->setSessions({});
    click(QStringLiteral("nutrition"));
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(w.sidebar()->current(), QStringLiteral("nutrition"));
}
