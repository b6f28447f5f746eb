// The menu bar walked by keys in the real main window, heard on the
// desktop's accessibility bus as a screen reader hears it. While a menu is
// open a reader hears only it and the menu bar: F10 or Alt and a title's
// letter, then Left and Right through every menu, never bring back the
// control the keyboard left under the menu. A sheet or window chosen from a
// menu is heard first, not that control on the way; the control is heard
// again only once the menu, or the sheet, has gone.
#include "EveryChoiceFixture.h"
#include "PersonInput.h"
#include "ReaderSteps.h"

#include "app/FocusWalk.h"
#include "app/Palettes.h"
#include "app/archive/WidgetArchiveDialogs.h"
#include "app/chat/Conversation.h"
#include "app/shell/ChangelogView.h"
#include "app/shell/FeedbackSheet.h"
#include "app/shell/SettingsWindow.h"
#include "app/shell/Sidebar.h"
#include "common/AppVersion.h"
#include "support/AtSpiBus.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>

namespace vitrel::test {
namespace {

// Where the keyboard is as the menus open.
enum class Under { nutritionRow, modelPicker, chatAnswer };

const char* underName(Under under) {
    switch (under) {
    case Under::nutritionRow:
        return "NutritionRow";
    case Under::modelPicker:
        return "ModelPicker";
    case Under::chatAnswer:
        return "ChatAnswer";
    }
    return "";
}

void PrintTo(Under under, std::ostream* out) {
    *out << underName(under);
}

const QString kAnswer = QStringLiteral("Your nights held steady: a little over seven hours on most of them.");

// The menu open over the window, if any.
QMenu* openMenu() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->isVisible() ? menu : nullptr;
}

// Whether the event is of the menu bar, one of its titles, a menu or an item.
bool ofTheMenus(const AtSpiEvent& e) {
    return qobject_cast<QAction*>(e.object) || qobject_cast<QMenu*>(e.object) ||
           qobject_cast<QMenuBar*>(e.object);
}

// What a reader takes for a move of the focus: the focus event, and the
// state that says an object has it now.
AtSpiEvents focusMoves(const AtSpiEvents& heard) {
    AtSpiEvents out;
    for (const AtSpiEvent& e : heard)
        if (e.is(u"focus:") || (e.is(u"object:state-changed:focused") && e.detail1 == 1)) out << e;
    return out;
}

class MenusFixture : public EveryChoiceFixture {
protected:
    QPalette original = QApplication::palette();
    QUuid chatID;

    void TearDown() override {
        EveryChoiceFixture::TearDown();
        QApplication::setPalette(original);
        person::settle();
    }

    // The real window with every menu the app fills, in the look, in front;
    // a chat with an answer, a model ready.
    void launch(const ReaderLook& look) {
        makeWithEveryChoice();
        settings->setString(AppModel::kChangelogSeenKey, AppVersion::current());
        ChatSession chat = chatNamed(QStringLiteral("Sleep this week"));
        chat.messages = {turn(QStringLiteral("user"), QStringLiteral("How did I sleep?")),
                         turn(QStringLiteral("assistant"), kAnswer)};
        chatID = chat.id;
        model->setSessions({chat});
        hooks.fillFileMenu = [this](QMenu* file, QWidget* w) { addArchiveCommands(file, *model, w); };
        hooks.openSettings = [this] { SettingsWindow::open(*model, window.get()); };
        hooks.whatsNew = [](QWidget* parent) -> QDialog* { return new ChangelogView(parent); };
        hooks.feedback = [](QWidget* parent) -> QDialog* {
            return new FeedbackSheet(QUrl(QStringLiteral("http://127.0.0.1:9/feedback")), parent);
        };
        open();
        QApplication::setPalette(look.dark ? darkPalette() : lightPalette());
        window->resize(look.size);
        ASSERT_TRUE(person::bringToFront(window.get()));
    }

    // The keyboard put where a person leaves it before opening the menus:
    // the control it is on.
    QWidget* goUnder(Under under) {
        switch (under) {
        case Under::nutritionRow: {
            place(QStringLiteral("nutrition"));
            QWidget* list = window->sidebar()->list();
            return QApplication::focusWidget() == list ? list : nullptr;
        }
        case Under::modelPicker: {
            place(SidebarKey::chat(chatID));
            auto* picker = window->conversation()->findChild<QToolButton*>(QStringLiteral("modelMenu"));
            return picker && person::tabTo(picker) ? picker : nullptr;
        }
        case Under::chatAnswer: {
            place(SidebarKey::chat(chatID));
            for (auto* text : window->conversation()->findChildren<QLabel*>(QStringLiteral("answerText")))
                if (text->isVisible() && text->text().contains(QStringLiteral("seven hours")))
                    return person::tabTo(text) ? text : nullptr;
            return nullptr;
        }
        }
        return nullptr;
    }

    QList<QAction*> titles() const { return window->menuBar()->actions(); }
    int titleOf(const QMenu* menu) const {
        const QList<QAction*> all = titles();
        for (int i = 0; i < all.size(); ++i)
            if (all[i]->menu() == menu) return i;
        return -1;
    }
};

// Escape until the menus have gone and the keyboard is back on `under`:
// what a reader heard of it.
AtSpiEvents escapeOut(AtSpiBus& bus, QWidget* under) {
    const qsizetype from = bus.mark();
    for (int i = 0; i < 3 && (openMenu() || QApplication::focusWidget() != under); ++i)
        bus.press(Qt::Key_Escape);
    EXPECT_FALSE(openMenu()) << "a menu stays open";
    EXPECT_EQ(QApplication::focusWidget(), under) << "the keyboard is not back under the menus";
    return bus.since(from);
}

// The letter Alt opens a title's menu with: the one after its "&".
Qt::Key letterOf(const QAction* title) {
    const QString text = title->text();
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    if (at < 0 || at + 1 >= text.size()) return Qt::Key_unknown;
    return Qt::Key(Qt::Key_A + (text.at(at + 1).toUpper().unicode() - 'A'));
}

class MenusOnTheBus : public OnTheBus<MenusFixture>,
                      public testing::WithParamInterface<std::tuple<ReaderLook, Under>> {};

} // namespace

// F10, then Right through every menu and round to the first, then Left all
// the way back; again from Alt and the last title's letter, Left then Right.
// Each step: the next menu is open and heard by its title (and its first
// item), and nothing else is heard as the focus; Escape out of the menus
// brings the control under them back, heard.
TEST_P(MenusOnTheBus, LeftAndRightAreHeardInTheMenusAloneAndEscapeBringsTheControlBack) {
    const auto& [look, where] = GetParam();
    launch(look);
    if (HasFatalFailure()) return;
    QWidget* under = goUnder(where);
    ASSERT_TRUE(under) << "the keyboard is not on the control to leave under the menus";
    const std::string underText = focuswalk::describe(under).toStdString();
    const int count = int(titles().size());
    ASSERT_GE(count, 4);

    struct Opening {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int title;
        Qt::Key first, back; // the way round, and the way back
    };
    const Opening openings[] = {
        {"F10", Qt::Key_F10, Qt::NoModifier, 0, Qt::Key_Right, Qt::Key_Left},
        {"Alt+letter", letterOf(titles().last()), Qt::AltModifier, count - 1, Qt::Key_Left, Qt::Key_Right},
    };
    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.name);
        AtSpiEvents heard = bus->press(opening.key, opening.modifiers);
        ASSERT_TRUE(openMenu()) << "no menu opened";
        int at = opening.title;
        ASSERT_EQ(titleOf(openMenu()), at);
        for (const AtSpiEvent& e : focusMoves(heard))
            EXPECT_TRUE(ofTheMenus(e)) << "heard as the menu opens:\n" << heard.text();
        for (const Qt::Key key : {opening.first, opening.back}) {
            const int by = key == Qt::Key_Right ? 1 : -1;
            for (int step = 0; step < count; ++step) {
                at = (at + by + count) % count;
                SCOPED_TRACE(testing::Message()
                             << (by > 0 ? "Right" : "Left") << " to " << titles()[at]->text().toStdString());
                heard = bus->press(key);
                // The menu stays open: the next one.
                ASSERT_TRUE(openMenu()) << "the menus closed";
                ASSERT_EQ(titleOf(openMenu()), at);
                const AtSpiEvents moves = focusMoves(heard);
                ASSERT_FALSE(moves.isEmpty()) << "nothing heard:\n" << heard.text();
                for (const AtSpiEvent& e : moves)
                    EXPECT_TRUE(ofTheMenus(e))
                        << "heard besides the menus, with " << underText << " under them:\n"
                        << heard.text();
                // Its title, then its first item (none in a menu of none
                // enabled), last.
                const AtSpiEvents focus = heard.focus();
                ASSERT_FALSE(focus.isEmpty()) << heard.text();
                QAction* item = openMenu()->activeAction();
                EXPECT_TRUE(focus.first().object == titles()[at]) << heard.text();
                EXPECT_TRUE(focus.last().object == (item ? item : titles()[at])) << heard.text();
                EXPECT_EQ(heard.of(under).size(), 0) << heard.text();
            }
        }
        // Out of the menus: the control is heard again, last.
        heard = escapeOut(*bus, under);
        const AtSpiEvents focus = heard.focus();
        ASSERT_FALSE(focus.isEmpty()) << "the control is not heard again:\n" << heard.text();
        EXPECT_EQ(focus.last().object, under) << heard.text();
        EXPECT_TRUE(focus.last().source.has(u"focused")) << focus.last().line().toStdString();
    }
    ASSERT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Looks, MenusOnTheBus,
                         testing::Combine(testing::ValuesIn(kReaderLooks),
                                          testing::Values(Under::nutritionRow, Under::modelPicker)),
                         [](const testing::TestParamInfo<std::tuple<ReaderLook, Under>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    underName(std::get<1>(info.param));
                         });

namespace {

// A sheet or window a menu's item opens, with the keyboard on a chat's
// answer under the menu; its menu opened by F10 and Right to it, or by Alt
// and its title's letter.
struct FromMenu {
    const char* name;
    const char* menu;   // the menu's object name
    const char* action; // its item's
    const char* sheet;  // what opens
    bool byF10;
};

void PrintTo(const FromMenu& item, std::ostream* out) {
    *out << item.name;
}

const FromMenu fromMenus[] = {
    {"AboutFromHelp", "helpMenu", "helpAboutAction", "aboutDialog", false},
    {"AboutFromAppMenu", "appMenu", "aboutAction", "aboutDialog", true},
    {"WhatsNew", "appMenu", "whatsNewAction", "changelogView", false},
    {"Feedback", "appMenu", "feedbackAction", "feedbackSheet", true},
    {"Settings", "appMenu", "settingsAction", "settingsWindow", false},
    {"ExportArchive", "fileMenu", "exportArchiveAction", "archiveFileDialog", true},
    {"ImportArchive", "fileMenu", "importArchiveAction", "archiveFileDialog", false},
    {"ForgetEverything", "fileMenu", "forgetAction", "forgetAlert", true},
};

// The window of what the event is of; none for a menu's item.
QWidget* windowOf(const AtSpiEvent& e) {
    auto* w = qobject_cast<QWidget*>(e.object);
    return w ? w->window() : nullptr;
}

// The window by its name, on show.
QWidget* shownWindow(const QString& name) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == name) return top;
    return nullptr;
}

class SheetsFromMenusOnTheBus : public OnTheBus<MenusFixture>,
                                public testing::WithParamInterface<std::tuple<ReaderLook, FromMenu>> {};

} // namespace

// The item's menu opened, Down to the item, Return: the sheet is heard,
// and from the Return until it goes, nothing of the window under it; Escape
// closes it, and once the window has the keys again (given back as the sheet
// goes, or by a window manager) the answer the keyboard was on is heard.
TEST_P(SheetsFromMenusOnTheBus, TheSheetIsHeardAndTheControlUnderTheMenuOnlyOnceItGoes) {
    const auto& [look, item] = GetParam();
    launch(look);
    if (HasFatalFailure()) return;
    QWidget* under = goUnder(Under::chatAnswer);
    ASSERT_TRUE(under) << "the keyboard is not on the chat's answer";
    auto* target = window->menuBar()->findChild<QMenu*>(QLatin1String(item.menu));
    auto* action = window->menuBar()->findChild<QAction*>(QLatin1String(item.action));
    ASSERT_TRUE(target && action);

    if (item.byF10) {
        bus->press(Qt::Key_F10);
        for (int i = 0; i < titles().size() && openMenu() != target; ++i)
            bus->press(Qt::Key_Right);
    } else {
        bus->press(letterOf(target->menuAction()), Qt::AltModifier);
    }
    ASSERT_EQ(openMenu(), target);
    for (int i = 0; i < target->actions().size() && target->activeAction() != action; ++i)
        bus->press(Qt::Key_Down);
    ASSERT_EQ(target->activeAction(), action);

    // The sheet, once it is up (inside the loop of its own that some run):
    // given the keys as a window manager gives them, heard, closed by Escape.
    QObject scope;
    QPointer<QWidget> sheet;
    AtSpiEvents whileOpen;
    bool heardInSheet = false;
    const qsizetype chosen = bus->mark();
    // Where the bus stood as Escape closed the sheet.
    qsizetype closing = -1;
    std::function<void(int)> whenUp = [&](int tries) {
        sheet = shownWindow(QLatin1String(item.sheet));
        if (!sheet) {
            if (tries > 0) QTimer::singleShot(10, &scope, [&whenUp, tries] { whenUp(tries - 1); });
            return;
        }
        if (!QTest::qWaitForWindowActive(sheet.data(), 2000)) {
            EXPECT_TRUE(person::bringToFront(sheet));
        }
        heardInSheet = bus->waitFor(
                              [&](const AtSpiEvent& e) {
                                  return e.is(u"focus:") && sheet && windowOf(e) == sheet.data();
                              },
                              chosen, 10000)
                           .has_value();
        bus->settle();
        whileOpen = bus->since(chosen);
        // Judged while the sheet is there: its parts go with it.
        for (const AtSpiEvent& e : focusMoves(whileOpen))
            EXPECT_TRUE(windowOf(e) == sheet.data())
                << "heard while the sheet opens, with the answer under the menu:\n"
                << whileOpen.text();
        if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() == sheet) {
            closing = bus->mark();
            QTest::keyClick(focus, Qt::Key_Escape);
        }
    };
    QTimer::singleShot(10, &scope, [&whenUp] { whenUp(300); });
    QTest::keyClick(target, Qt::Key_Return);
    ASSERT_TRUE(person::settleUntil([&] { return sheet && !sheet->isVisible(); }) || (!sheet && heardInSheet))
        << (sheet ? "the sheet stays open" : "no sheet opened");
    scope.disconnect();
    EXPECT_TRUE(heardInSheet) << "nothing in the sheet heard as the focus:\n" << whileOpen.text();

    // The window given the keys back as the sheet goes, else as a window
    // manager gives them: the answer is heard again.
    const qsizetype gone = closing >= 0 ? closing : bus->mark();
    bus->hearOn([&] {
        if (QApplication::activeWindow() != window.get()) {
            EXPECT_TRUE(person::bringToFront(window.get()));
        }
    });
    const AtSpiEvents back = bus->since(gone);
    EXPECT_EQ(QApplication::focusWidget(), under);
    const AtSpiEvents focus = back.focus();
    ASSERT_FALSE(focus.isEmpty()) << "the answer is not heard again:\n" << back.text();
    EXPECT_EQ(focus.last().object, under) << back.text();
    EXPECT_TRUE(focus.last().source.name.contains(QStringLiteral("seven hours"))) << back.text();
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(model->sessions().size(), 1) << "nothing is forgotten by Escape";
}

INSTANTIATE_TEST_SUITE_P(Looks, SheetsFromMenusOnTheBus,
                         testing::Combine(testing::ValuesIn(kReaderLooks), testing::ValuesIn(fromMenus)),
                         [](const testing::TestParamInfo<std::tuple<ReaderLook, FromMenu>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

} // namespace vitrel::test
