/*
 * Runs the tray item's controller against a model built in a temporary folder. Each fixture test
 * calls make(), installs the controller on the model with a callback that counts window openings,
 * and then drives it through settings, menu actions or direct calls. The stored setting decides
 * whether a tray item exists. The menu is never popped up, so tests emit aboutToShow by hand
 * before reading its contents.
 */
#include "support/Printers.h"

#include "app/model/ModelFixture.h"
#include "app/shell/AppMenus.h"
#include "app/shell/MenuBarController.h"
#include "app/shell/SettingsWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QMenuBar>
#include <QMainWindow>
#include <QMenu>
#include <QSystemTrayIcon>

namespace vitrel {
namespace {

// A missing value means on, and so does anything that is not recognisably false. The 0 case rules
// out a plain QVariant::toBool(), which would turn the item off.
TEST(MenuBarSetting, OnUnlessAFalseBooleanIsStored) {
    auto settings = Settings::inMemory();
    EXPECT_TRUE(MenuBarController::isOn(*settings));
    const std::pair<QVariant, bool> cases[] = {
        {QVariant(false), false},
        {QVariant(true), true},
        {QVariant(QStringLiteral("false")), false}, // as an INI file gives it back
        {QVariant(QStringLiteral("true")), true},
        {QVariant(QStringLiteral("no")), true},
        {QVariant(0), true},
    };
    for (const auto& [value, on] : cases) {
        settings->setValue(MenuBarController::kSettingKey, value);
        EXPECT_EQ(MenuBarController::isOn(*settings), on) << value.toString().toStdString();
    }
}

class MenuBarTest : public test::ModelFixture {
protected:
    // Raised by the callback given to install(), so it tells how often the controller asked for a
    // window.
    int opened = 0;

    // The model is not built here. Tests call make() themselves, which leaves room to put
    // library.json in place first.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Flattens a menu into strings that can be compared in one go: a separator becomes "---" and a
    // disabled entry gets a suffix, as in "Balance 72 (off)".
    static QStringList texts(QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions())
            out.append(a->isSeparator()
                           ? QStringLiteral("---")
                           : a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)")));
        return out;
    }

    // Looks up by object name, not by visible text, and gives null when there is no such action.
    QAction* action(MenuBarController* c, const char* name) {
        return c->menu()->findChild<QAction*>(QString::fromLatin1(name));
    }
};

TEST_F(MenuBarTest, InstalledOnceAndShownAsTheSettingSays) {
    make();
    MenuBarController* c = MenuBarController::install(*model, [this] { ++opened; });
    ASSERT_TRUE(c);
    // A second install on the same model must hand back the existing controller, not add another
    // tray item.
    EXPECT_EQ(MenuBarController::install(*model, [] {}), c);
    ASSERT_NE(c->item(), nullptr);
    QSystemTrayIcon* first = c->item();
    EXPECT_EQ(c->title(), QString());
    EXPECT_EQ(c->item()->toolTip(), QStringLiteral("Vitrel"));

    settings->setBool(MenuBarController::kSettingKey, false);
    // Brings the item in line with the stored value. It can remove the item, so ask item() again
    // afterwards instead of keeping an earlier pointer.
    c->apply();
    EXPECT_EQ(c->item(), nullptr);
    settings->setBool(MenuBarController::kSettingKey, true);
    c->apply();
    ASSERT_NE(c->item(), nullptr);
    c->apply(); // already shown: the same item
    EXPECT_NE(c->item(), nullptr);
    (void)first;
}

// The app menu's toggle and the settings switch go through one call: either
// turns the item off and on, and each shows what the other did.
TEST_F(MenuBarTest, TheAppMenuAndTheSettingsSwitchTurnTheItemOffAndOnAlike) {
    make();
    MenuBarController* c = MenuBarController::install(*model, [this] { ++opened; });
    ASSERT_NE(c->item(), nullptr);
    QMenuBar bar;
    AppMenuActions actions;
    actions.menuBarOn = [this] { return MenuBarController::isOn(*settings); };
    actions.setMenuBar = [this](bool on) { MenuBarController::setOn(*model, on); };
    QMenu* menu = appMenu(&bar, actions);
    auto* toggle = menu->findChild<QAction*>(QStringLiteral("menuBarToggle"));
    ASSERT_TRUE(toggle);
    ASSERT_TRUE(toggle->isChecked());
    // No apply() follows in this test: setOn() has to store the value and update the item by
    // itself.
    toggle->trigger();
    EXPECT_FALSE(MenuBarController::isOn(*settings));
    EXPECT_EQ(c->item(), nullptr);

    // Created after the toggle was used, so its switch must start from the stored value, which is
    // now off.
    GeneralSettings general(*model);
    EXPECT_FALSE(general.menuBarSwitch()->isChecked());
    general.menuBarSwitch()->click();
    EXPECT_TRUE(MenuBarController::isOn(*settings));
    EXPECT_NE(c->item(), nullptr);
    // The app menu learns of the change made in the settings through menuBarOn, and its check mark
    // is read once the menu is about to show.
    Q_EMIT menu->aboutToShow();
    EXPECT_TRUE(toggle->isChecked());
}

TEST_F(MenuBarTest, TheMenuBeforeAnyPhoneData) {
    make();
    MenuBarController* c = MenuBarController::install(*model, [this] { ++opened; });
    Q_EMIT c->menu()->aboutToShow();
    // With no sync time the last line is the bare listener status. It is taken from the model
    // because the test does not fix its wording.
    EXPECT_EQ(texts(c->menu()), (QStringList{QStringLiteral("Nothing from the iPhone yet (off)"),
                                             QStringLiteral("---"), QStringLiteral("Open Vitrel"),
                                             QStringLiteral("New Question\u2026"), QStringLiteral("---"),
                                             model->listener().statusLine() + QStringLiteral(" (off)")}));
}

TEST_F(MenuBarTest, TheMenuReadsTheBoardOfThePhonesLastSend) {
    // A recovery score far under the usual (a "watch" finding) and clear body signals.
    const QByteArray library = R"({"@recovery/scores_v1":"{\"2026-12-14\":{\"score\":31}}",)"
                               R"("@sentinel/results_v1":"{\"2026-12-09\":{\"state\":\"clear\"}}"})";
    // Must come before make(), so that the file is there when the model is built.
    ASSERT_TRUE(test::writeAll(path(QStringLiteral("library.json")), library));
    make();
    MenuBarController* c = MenuBarController::install(*model, [this] { ++opened; });
    Q_EMIT c->menu()->aboutToShow();
    QString recovery;
    // Takes the first finding with this id, the same one the menu uses, and so avoids repeating
    // the board's wording here.
    for (const Finding& f : model->boards().findings())
        if (f.id == QLatin1String("recovery") && recovery.isEmpty()) recovery = f.text;
    ASSERT_FALSE(recovery.isEmpty());
    const QStringList lines = texts(c->menu());
    ASSERT_GE(lines.size(), 2);
    // This line stands for the missing balance, so it appears even though there are findings to
    // list.
    EXPECT_EQ(lines.at(0), QStringLiteral("Nothing from the iPhone yet (off)"));
    EXPECT_EQ(lines.at(1), QStringLiteral("Recovery ") + recovery + QStringLiteral(" (off)"));
    // The separator comes straight after the recovery line, which shows that a clear body signals
    // result adds no line.
    EXPECT_EQ(lines.at(2), QStringLiteral("---"));
}

TEST_F(MenuBarTest, OpenVitrelOpensTheWindowAndGoesHomeUnlessLocked) {
    make();
    MenuBarController* c = MenuBarController::install(*model, [this] { ++opened; });
    model->navigate(Place::training());
    c->openHome();
    EXPECT_EQ(opened, 1); // no main window was shown
    EXPECT_EQ(model->place(), Place::home());

    model->navigate(Place::training());
    // A selection lock blocks only the move to the home place; the window is still opened, so the
    // count rises to 2.
    model->setSelectionLocks(1);
    c->openHome();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(model->place(), Place::training());
    model->setSelectionLocks(0);

    // With a main window up, it is raised instead of opening another.
    QMainWindow window;
    window.show();
    c->openHome();
    EXPECT_EQ(opened, 2);
}

TEST_F(MenuBarTest, NewQuestionMakesAChatAndShowsIt) {
    make();
    MenuBarController* c = MenuBarController::install(*model, [this] { ++opened; });
    // Compared as a difference, so the test does not depend on how many sessions a new model
    // starts with.
    const qsizetype before = model->sessions().size();
    Q_EMIT c->menu()->aboutToShow();
    action(c, "newQuestion")->trigger();
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(model->sessions().size(), before + 1);
    // The new chat is expected at the front of the list, and it must be both the place shown and
    // the active session.
    EXPECT_EQ(model->place(), Place::chat(model->sessions().first().id));
    EXPECT_EQ(model->activeID(), model->sessions().first().id);
}

} // namespace
} // namespace vitrel
