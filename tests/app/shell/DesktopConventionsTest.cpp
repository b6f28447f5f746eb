// What a Linux desktop expects of an app: Settings centred on its window and
// closed by Escape, sections that show they can collapse, About in the app
// menu and in Help, Ctrl shortcuts, and texts that ask nothing impossible here.
#include "JourneySteps.h"
#include "PersonInput.h"
#include "WindowFixture.h"

#include "app/archive/WidgetArchiveDialogs.h"
#include "app/artifactwindow/PageWindow.h"
#include "app/chat/PayloadSheet.h"
#include "app/shell/AboutDialog.h"
#include "app/shell/Changelog.h"
#include "app/shell/SettingsWindow.h"
#include "artifacts/ArtifactStore.h"
#include "support/Printers.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QTabWidget>

#include <memory>
#include <optional>

using namespace vitrel;
using namespace vitrel::test;

namespace {

class DesktopConventionsTest : public WindowFixture {};

QAction* actionNamed(QMenuBar* bar, const QString& name) {
    return bar->findChild<QAction*>(name);
}

// The letter a menu title or item is opened or chosen by, lower case; empty without one.
QString mnemonicOf(const QString& text) {
    const QKeySequence keys = QKeySequence::mnemonic(text);
    return keys.isEmpty() ? QString() : QKeySequence(QKeyCombination(keys[0].key())).toString().toLower();
}

// The archive commands' panels, answered as a person cancels them; how often each was asked.
class CountedDialogs final : public ArchiveDialogs {
public:
    int saves = 0;
    int opens = 0;
    std::optional<QString> savePath(const QString&, const QString&) override {
        ++saves;
        return std::nullopt;
    }
    std::optional<QString> openPath(const QString&) override {
        ++opens;
        return std::nullopt;
    }
    void alert(const QString&, const QString&) override {}
    bool confirm(const QString&, const QString&, const QString&) override { return false; }
};

QMenu* openMenu() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->isVisible() ? menu : nullptr;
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
    EXPECT_EQ(inAppMenu->text(), QStringLiteral("&About Vitrel Advisor"));
    auto* help = w.menuBar()->findChild<QMenu*>(QStringLiteral("helpMenu"));
    ASSERT_TRUE(help);
    EXPECT_EQ(help->title(), QStringLiteral("&Help"));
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

// Every title of the menu bar and every item under it has a letter of its own,
// and the keys open them as this desktop's apps do: Alt and a title's letter
// open its menu, F10 the first, a letter in an open menu chooses its item.
TEST_F(DesktopConventionsTest, MenusOpenByTheirLettersAndF10) {
    auto dialogs = std::make_shared<CountedDialogs>();
    // The File menu as the app fills it, its panels counted here.
    hooks.fillFileMenu = [this, dialogs](QMenu* file, QWidget* window) {
        addArchiveCommands(file, *model, window);
        model->setArchiveDialogs(dialogs);
    };
    MainWindow& w = open();
    ASSERT_TRUE(person::bringToFront(&w));
    click(QStringLiteral("home"));
    person::settle();

    QSet<QString> titleLetters;
    for (QAction* title : w.menuBar()->actions()) {
        ASSERT_TRUE(title->menu()) << title->text().toStdString();
        const QString letter = mnemonicOf(title->text());
        EXPECT_FALSE(letter.isEmpty()) << "no letter for the menu " << title->text().toStdString();
        EXPECT_FALSE(titleLetters.contains(letter)) << "two menus share " << letter.toStdString();
        titleLetters.insert(letter);
        // The pages' menu lists the person's own titles, which are shown as written.
        if (title->menu() == w.pagesMenu()) continue;
        QSet<QString> itemLetters;
        for (QAction* item : title->menu()->actions()) {
            if (item->isSeparator()) continue;
            const QString itemLetter = mnemonicOf(item->text());
            EXPECT_FALSE(itemLetter.isEmpty()) << "no letter for " << item->text().toStdString();
            EXPECT_FALSE(itemLetters.contains(itemLetter))
                << item->text().toStdString() << " shares its letter in " << title->text().toStdString();
            itemLetters.insert(itemLetter);
        }
    }

    // Alt and each title's letter open its menu; Escape closes it again.
    const struct {
        Qt::Key key;
        const char* menu;
    } titles[] = {
        {Qt::Key_V, "appMenu"}, {Qt::Key_F, "fileMenu"}, {Qt::Key_P, "pagesMenu"}, {Qt::Key_H, "helpMenu"}};
    for (const auto& title : titles) {
        SCOPED_TRACE(title.menu);
        QTest::keyClick(QApplication::focusWidget(), title.key, Qt::AltModifier);
        ASSERT_TRUE(person::settleUntil([] { return openMenu() != nullptr; })) << "no menu opened";
        EXPECT_EQ(openMenu()->objectName(), QString::fromLatin1(title.menu));
        QTest::keyClick(openMenu(), Qt::Key_Escape);
        person::settle();
        ASSERT_TRUE(person::bringToFront(&w));
        while (openMenu()) {
            openMenu()->close();
            person::settle();
        }
    }

    // F10 opens the first menu, and Right walks on to the next.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    ASSERT_TRUE(person::settleUntil([] { return openMenu() != nullptr; })) << "F10 opened no menu";
    EXPECT_EQ(openMenu(), w.menuBar()->actions().front()->menu());
    QTest::keyClick(openMenu(), Qt::Key_Right);
    ASSERT_TRUE(person::settleUntil([] { return openMenu() != nullptr; }));
    EXPECT_EQ(openMenu()->objectName(), QStringLiteral("fileMenu"));
    // A letter in the open menu chooses its item: E, "Export Archive…".
    QTest::keyClick(openMenu(), Qt::Key_E);
    EXPECT_TRUE(person::settleUntil([&] { return dialogs->saves == 1; })) << "Export Archive… was not chosen";
    EXPECT_FALSE(openMenu());

    // Alt+H, then A: About.
    ASSERT_TRUE(person::bringToFront(&w));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::AltModifier);
    ASSERT_TRUE(person::settleUntil([] { return openMenu() != nullptr; }));
    QTest::keyClick(openMenu(), Qt::Key_A);
    ASSERT_TRUE(person::settleUntil([&] { return w.aboutDialog() && w.aboutDialog()->isVisible(); }))
        << "About did not open";
    EXPECT_EQ(dialogs->opens, 0);
}

// Ctrl+W closes a window of its own, wherever its keyboard is: Settings, from
// its picker and from a key field, and a page window, from the page.
TEST_F(DesktopConventionsTest, CtrlWClosesSettingsAndAPageWindow) {
    ArtifactSpec spec;
    spec.title = QStringLiteral("Sleep this week");
    const AdvisorArtifact page = newArtifact(QUuid::createUuid(), spec, now);
    ASSERT_TRUE(ArtifactStore(dir.path(), systemClock()).save({page}).ok());
    MainWindow& w = open();
    ASSERT_TRUE(person::bringToFront(&w));

    for (const bool inKeyField : {false, true}) {
        SCOPED_TRACE(inKeyField ? "from a key field" : "from the picker");
        QPointer<SettingsWindow> settingsWindow = SettingsWindow::open(*model, &w);
        ASSERT_TRUE(settingsWindow);
        ASSERT_TRUE(person::bringToFront(settingsWindow.data()));
        if (inKeyField) {
            settingsWindow->tabs()->setCurrentIndex(1);
            person::settle();
            QLineEdit* field = nullptr;
            for (QLineEdit* f : settingsWindow->tabs()->currentWidget()->findChildren<QLineEdit*>())
                if (f->isVisible() && !field) field = f;
            ASSERT_TRUE(field) << "no key field";
            ASSERT_TRUE(person::clickOn(field));
            QTest::keyClicks(field, QStringLiteral("sk"));
        }
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && focus->window() == settingsWindow.data());
        QTest::keyClick(focus, Qt::Key_W, Qt::ControlModifier);
        EXPECT_TRUE(person::settleUntil([&] { return !settingsWindow; })) << "Ctrl+W left Settings open";
        EXPECT_TRUE(w.isVisible());
    }

    PageWindows pages(*model);
    QPointer<PageWindow> pageWindow = pages.open(page.id);
    ASSERT_TRUE(pageWindow);
    ASSERT_TRUE(person::bringToFront(pageWindow.data()));
    ASSERT_TRUE(pageWindow->webView());
    EXPECT_EQ(journey::shownHeading(pageWindow), spec.title);
    pageWindow->webView()->setFocus(Qt::MouseFocusReason);
    person::settle();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && focus->window() == pageWindow.data());
    QTest::keyClick(focus, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(person::settleUntil([&] { return !pageWindow; })) << "Ctrl+W left the page window open";
    EXPECT_TRUE(w.isVisible());
    pages.closeAll();
}
