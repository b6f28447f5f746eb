// Choices made with the keys in the real main window, read as the desktop's
// accessibility bus carries them: a draft's "Expect it" is a picker (a combo
// box, its choice its text, labelled by "Expect it" beside it) that tells
// its new choice as a text change; the wizard's "Start from now" and "Look
// back" are a choice of two, only the chosen one checked and a Tab stop, the
// arrows choosing between them. And a window opened by a key shows the keyboard's ring at once:
// Settings with Ctrl+, in the light and the dark look, its "General" tab
// ringed before any Tab; opened by a click, it shows none.
#include "PersonInput.h"
#include "WindowFixture.h"

#include "app/BusListen.h"
#include "app/FocusWalk.h"
#include "app/Palettes.h"
#include "app/kit/keys/FocusRing.h"
#include "app/model/LabPageModel.h"
#include "app/pages/PageFactory.h"
#include "app/pages/lab/LabPage.h"
#include "app/shell/SettingsWindow.h"
#include "support/LabHistory.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <optional>
#include <string>
#include <tuple>

namespace vitrel::test {
namespace {

using person::bringToFront;
using person::press;
using person::settle;
using person::settleUntil;
using person::tabTo;

class ChoicesByKeysTest : public WindowFixture {
protected:
    QPalette original = QApplication::palette();

    void TearDown() override {
        WindowFixture::TearDown();
        QApplication::setPalette(original);
        settle();
    }

    void launch() {
        ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), archiveFile(labHistory(now.date(), 90))));
        AppModel& m = make();
        m.setAppleNote(std::nullopt);
        LabExperiment draft = magnesiumLookBack(m.boards().labCatalog(), now.date(), QStringLiteral("DRAFT"),
                                                QStringLiteral("Magnesium, a draft"));
        draft.status = LabExperiment::Status::draft;
        draft.expectedWindow = std::nullopt;
        m.saveLab(draft);
        hooks.page = PageFactory::make;
        open();
        window->resize(1100, 720);
        ASSERT_TRUE(bringToFront(window.get()));
    }
    LabPage* lab() {
        click(QStringLiteral("lab"));
        settle();
        auto* page = qobject_cast<LabPage*>(window->currentPage());
        if (page) page->state().cancel();
        settle();
        return page;
    }
    QWidget* shown(const QString& name) const {
        for (QWidget* w : window->findChildren<QWidget*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    std::optional<LabExperiment> stored(const QString& id) const {
        for (const LabExperiment& t : model->labExperiments())
            if (t.id == id) return t;
        return std::nullopt;
    }
};

// The names of the labels a reader is led to from `w`.
QStringList labelledBy(QWidget* w) {
    QStringList out;
    if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w))
        for (const auto& [label, relation] : face->relations(QAccessible::Label))
            if (label) out << label->text(QAccessible::Name).simplified();
    return out;
}

// In the menu that comes up, Down until `choice` is the active item, then
// Return: as a person picks with the keys. The menu runs a loop of its own,
// so this waits on a timer for it.
void pickInMenu(QObject* scope, const QString& choice, int tries = 200) {
    QTimer::singleShot(10, scope, [scope, choice, tries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) {
            if (tries > 0) pickInMenu(scope, choice, tries - 1);
            return;
        }
        for (int i = 0; i < 8 && (!menu->activeAction() || menu->activeAction()->text() != choice); ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, menu->activeAction() && menu->activeAction()->text() == choice
                                  ? Qt::Key_Return
                                  : Qt::Key_Escape);
    });
}

} // namespace

TEST_F(ChoicesByKeysTest, ADraftsExpectItIsReadAsAPickerAndTellsEachNewChoice) {
    launch();
    if (HasFatalFailure()) return;
    LabPage* page = lab();
    ASSERT_TRUE(page);
    page->state().setScreen(LabScreen::detail(QStringLiteral("DRAFT")));
    settle();
    auto* picker = qobject_cast<QToolButton*>(shown(QStringLiteral("expectPicker")));
    ASSERT_TRUE(picker);
    ASSERT_TRUE(tabTo(picker));
    const QString before = picker->text();
    QStringList choices;
    for (QAction* a : picker->menu()->actions())
        choices << a->text();
    ASSERT_EQ(choices.size(), 4);

    // Two choices in a row, each picked with Space, Down and Return.
    for (const QString& choice : {choices[2], choices[1]}) {
        SCOPED_TRACE(choice.toStdString());
        BusListen bus;
        pickInMenu(window.get(), choice);
        press(Qt::Key_Space);
        // As the window manager gives the window the keys back once its menu is gone.
        if (QApplication::activeWindow() != window.get()) {
            ASSERT_TRUE(bringToFront(window.get()));
        }
        ASSERT_TRUE(settleUntil([&] {
            auto* now = qobject_cast<QToolButton*>(QApplication::focusWidget());
            return now && now->objectName() == QLatin1String("expectPicker") && now->text() == choice;
        })) << "the focus is on "
            << (QApplication::focusWidget() ? focuswalk::describe(QApplication::focusWidget()).toStdString()
                                            : std::string("nothing"))
            << ", active window "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                             : "none")
            << ", popup " << (QApplication::activePopupWidget() != nullptr) << ", stored "
            << stored(QStringLiteral("DRAFT"))->expectedWindow.value_or(-1);
        settle();
        QWidget* focus = QApplication::focusWidget();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(focus);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->role(), QAccessible::ComboBox) << "not read as a picker";
        EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Expect it"));
        EXPECT_EQ(focuswalk::busText(face), choice);
        EXPECT_EQ(labelledBy(focus), QStringList{QStringLiteral("Expect it")});
        EXPECT_EQ(bus.textsOf(focus), QStringList{choice}) << "no text change for the new choice";
        EXPECT_TRUE(kit::focusShows(focus));
    }
    EXPECT_NE(before, choices[1]);
    const std::optional<LabExperiment> test = stored(QStringLiteral("DRAFT"));
    ASSERT_TRUE(test);
    EXPECT_EQ(test->expectedWindow, std::optional<qint64>(1));
    ASSERT_TRUE(window->isVisible());
}

TEST_F(ChoicesByKeysTest, TheWizardsModeIsAChoiceOfTwoThatSaysWhichIsChosen) {
    launch();
    if (HasFatalFailure()) return;
    LabPage* page = lab();
    ASSERT_TRUE(page);
    LabPageModel& s = page->state();
    s.openDescribed(s.catalog().stack.front().change, LabMetric::deep, QString());
    s.go(2);
    settle();
    QApplication::setPalette(darkPalette());
    window->resize(880, 560);
    settle();
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        const bool fresh = s.draft().mode == LabExperiment::Mode::fresh;
        for (const char* name : {"modeFresh", "modeLookBack"}) {
            QWidget* card = shown(QString::fromLatin1(name));
            ASSERT_TRUE(card) << name;
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(card);
            ASSERT_TRUE(face);
            EXPECT_EQ(face->role(), QAccessible::RadioButton) << name;
            EXPECT_TRUE(face->state().checkable) << name;
            EXPECT_EQ(face->state().checked, fresh == (std::string(name) == "modeFresh")) << name;
        }
    };
    check("as the step opens");
    // Each card chosen in turn with the keys: the pair is one Tab stop, on the
    // card chosen, and the arrow towards the other chooses it.
    for (const char* name : {"modeFresh", "modeLookBack"}) {
        SCOPED_TRACE(name);
        const bool fresh = std::string(name) == "modeFresh";
        const LabExperiment::Mode mode = fresh ? LabExperiment::Mode::fresh : LabExperiment::Mode::lookBack;
        if (s.draft().mode == mode) continue;
        QWidget* card = shown(QString::fromLatin1(name));
        ASSERT_TRUE(card && card->isEnabled());
        QWidget* chosen = shown(fresh ? QStringLiteral("modeLookBack") : QStringLiteral("modeFresh"));
        ASSERT_TRUE(chosen);
        EXPECT_FALSE(card->focusPolicy() & Qt::TabFocus) << "the card not chosen is a Tab stop of its own";
        ASSERT_TRUE(tabTo(chosen));
        press(fresh ? Qt::Key_Left : Qt::Key_Right);
        settle();
        EXPECT_EQ(s.draft().mode, mode);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        ASSERT_EQ(focus->objectName(), QLatin1String(name)) << focuswalk::describe(focus).toStdString();
        check("after the choice");
        EXPECT_TRUE(focus->focusPolicy() & Qt::TabFocus) << "the card chosen is not the pair's Tab stop";
        EXPECT_TRUE(kit::focusShows(focus));
        // Space on the card chosen keeps it chosen, and the keyboard on it.
        BusListen bus;
        press(Qt::Key_Space);
        settle();
        EXPECT_EQ(s.draft().mode, mode);
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(name));
        EXPECT_EQ(bus.checkedChangesOf(QApplication::focusWidget()), 0)
            << "a card kept chosen tells a change";
        check("after Space on it");
        person::saveShot(window.get(),
                         QStringLiteral("choices-by-keys/%1-dark-880x560").arg(QLatin1String(name)));
    }
    ASSERT_TRUE(window->isVisible());
}

class KeyOpenedWindowTest : public ChoicesByKeysTest,
                            public testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(KeyOpenedWindowTest, SettingsOpenedByAKeyShowsTheRingOnItsFirstControl) {
    const auto& [dark, byKey] = GetParam();
    make();
    hooks.openSettings = [this] { SettingsWindow::open(*model, window.get()); };
    open();
    QApplication::setPalette(dark ? darkPalette() : lightPalette());
    window->resize(dark ? QSize(880, 560) : QSize(1100, 720));
    ASSERT_TRUE(bringToFront(window.get()));
    // The last thing done before: a click on a place in the sidebar.
    click(QStringLiteral("home"));
    settle();
    if (byKey) {
        press(Qt::Key_Comma, Qt::ControlModifier);
    } else {
        QAction* action = window->findChild<QAction*>(QStringLiteral("settingsAction"));
        ASSERT_TRUE(action);
        action->trigger();
    }
    settle();
    QPointer<SettingsWindow> settings;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<SettingsWindow*>(top); s && s->isVisible()) settings = s;
    ASSERT_TRUE(settings) << "Settings did not open";
    ASSERT_TRUE(bringToFront(settings));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_EQ(focus, settings->tabs()->tabBar())
        << (focus ? focuswalk::describe(focus).toStdString() : "nothing");
    EXPECT_EQ(settings->tabs()->currentIndex(), 0);
    EXPECT_EQ(kit::focusShows(focus), byKey);
    QWidget* ring = focuswalk::sharedRing(settings);
    EXPECT_EQ(ring != nullptr, byKey);
    if (ring) {
        const QRect around(ring->mapTo(settings, QPoint(0, 0)), ring->size());
        const QRect bar(focus->mapTo(settings, QPoint(0, 0)), focus->size());
        EXPECT_TRUE(around.contains(bar)) << "the ring is not around the tabs";
    }
    person::saveShot(settings, QStringLiteral("choices-by-keys/settings-%1-%2")
                                   .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                        byKey ? QStringLiteral("key") : QStringLiteral("click")));
    // Tab shows it however it opened.
    press(Qt::Key_Tab);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(kit::focusShows(QApplication::focusWidget()));
    settings->close();
    settle();
    ASSERT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Looks, KeyOpenedWindowTest, testing::Combine(testing::Bool(), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<bool, bool>>& info) {
                             return std::string(std::get<0>(info.param) ? "dark_" : "light_") +
                                    (std::get<1>(info.param) ? "key" : "click");
                         });

} // namespace vitrel::test
