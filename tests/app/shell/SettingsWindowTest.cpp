/*
 * Checks the settings window against a real model object, with the keyring, the stored settings
 * and the list of Ollama models under the test's control. The choice rules are tested first as
 * plain functions, then through the picker, where a pick travels from the combo box to the stored
 * setting and, when no chat waits, to the model in use. The switches and key rows are driven by
 * clicks and typing, and their effect is read back from the settings, the autostart folder or the
 * keyring. What a window should start with is set before it is built, and work on keys is awaited
 * through the reload signal.
 */
#include "support/Printers.h"

#include "advisor/AdvisorModelKind.h"
#include "app/Palettes.h"
#include "app/kit/ink/Theme.h"
#include "app/model/ModelFixture.h"
#include "app/shell/LoginItem.h"
#include "app/shell/MenuBarController.h"
#include "app/shell/SettingsWindow.h"
#include "common/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <utility>

namespace vitrel {
namespace {

using SettingsRules::Entry;

// The rules are called directly, without a window, so a wrong picker entry can be traced either to
// the rules or to the widget that shows them.
TEST(SettingsRules, OllamaChoicesAndPickerEntries) {
    struct Case {
        // The stored value is the whole setting, prefix included, while the choices are bare
        // Ollama names in the order they are offered.
        QStringList models;
        QString stored;
        QStringList choices;
    };
    // The server's models keep their order and a stored Ollama name missing from them goes last:
    // qwen3 listed and "ollama:llama3" stored give qwen3, llama3. A stored name already listed is
    // not repeated. Everything after the first colon is the name, so "ollama:qwen3:7b" adds
    // "qwen3:7b". With no name from either side the result is one empty string, not an empty list,
    // which keeps a single Ollama entry in the picker.
    const Case cases[] = {
        {{}, QStringLiteral("apple"), {QString()}},
        {{QStringLiteral("qwen3")},
         QStringLiteral("ollama:llama3"),
         {QStringLiteral("qwen3"), QStringLiteral("llama3")}},
        {{QStringLiteral("qwen3")}, QStringLiteral("ollama:qwen3"), {QStringLiteral("qwen3")}},
        {{}, QStringLiteral("ollama:"), {QString()}},
        {{}, QStringLiteral("ollama:llama3"), {QStringLiteral("llama3")}},
        {{QStringLiteral("a"), QStringLiteral("b")},
         QStringLiteral("openai"),
         {QStringLiteral("a"), QStringLiteral("b")}},
        {{}, QStringLiteral("nonsense"), {QString()}},
        {{QStringLiteral("qwen3")},
         QStringLiteral("ollama:qwen3:7b"),
         {QStringLiteral("qwen3"), QStringLiteral("qwen3:7b")}},
    };
    // The stored value labels a failure, since several cases share the same model list.
    for (const Case& c : cases)
        EXPECT_EQ(SettingsRules::ollamaChoices(c.models, c.stored), c.choices) << c.stored.toStdString();

    // Each entry pairs the text shown with the value saved. The one with neither stands between
    // the local models and the cloud ones. An empty Ollama name becomes the text "Ollama" with the
    // value "ollama:".
    const QList<Entry> expected{{QStringLiteral("Apple Intelligence"), QStringLiteral("apple")},
                                {QStringLiteral("Ollama"), QStringLiteral("ollama:")},
                                {QString(), QString()},
                                {QStringLiteral("Claude Opus 5.5"), QStringLiteral("anthropic")},
                                {QStringLiteral("GPT-6 Luna"), QStringLiteral("openai")},
                                {QStringLiteral("Gemini 3.8 Flash"), QStringLiteral("gemini")}};
    EXPECT_EQ(SettingsRules::pickerEntries({QString()}, true), expected);
    // Without an on-device model it is no entry.
    EXPECT_EQ(SettingsRules::pickerEntries({QString()}, false), expected.mid(1));
}

// Tests set the stored settings, the served models and onDeviceReady before make() when the model
// should start with them, and build the window after it.
class SettingsTest : public test::ModelFixture {
protected:
    // What the pretend Ollama server lists. It is read each time the task below runs, so a test
    // can fill it at any point before a refresh.
    QStringList served;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The lambda holds the fixture and not a copy of the list, so a later change to served is
        // seen. It answers without any network.
        ollama = [this]() -> QCoro::Task<AdvisorResult<QStringList>> { co_return QStringList(served); };
    }

    // Texts in the order shown, with the dividing entry included as an empty string, so
    // comparisons also pin where it stands.
    static QStringList items(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out.append(box->itemText(i));
        return out;
    }

    // Chooses an entry as a person would. Qt emits activated only for a user's choice, not for
    // setCurrentIndex, so the signal is sent by hand; without it a listener for activated would
    // not hear the pick. It is sent even when the entry is already current.
    static void pick(QComboBox* box, const QString& value) {
        const int i = box->findData(value);
        // A missing value ends only this helper, not the calling test, so the value is printed to
        // explain the checks that fail afterwards.
        ASSERT_GE(i, 0) << value.toStdString();
        box->setCurrentIndex(i);
        Q_EMIT box->activated(i);
    }
};

TEST_F(SettingsTest, WithNothingKnownThePickerOffersOllamaOnceAndSelectsApple) {
    // With an on-device model ready and no default saved, Apple Intelligence is both offered first
    // and selected.
    onDeviceReady = true;
    make();
    SettingsWindow window(*model);
    QComboBox* box = window.general()->picker();
    EXPECT_EQ(items(box), (QStringList{QStringLiteral("Apple Intelligence"), QStringLiteral("Ollama"),
                                       QString(), QStringLiteral("Claude Opus 5.5"),
                                       QStringLiteral("GPT-6 Luna"), QStringLiteral("Gemini 3.8 Flash")}));
    EXPECT_EQ(box->currentText(), QStringLiteral("Apple Intelligence"));
    EXPECT_EQ(window.tabs()->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(window.tabs()->tabText(1), QStringLiteral("Cloud Keys"));
    EXPECT_EQ(window.tabs()->width(), 480);
}

TEST_F(SettingsTest, WithoutAnOnDeviceModelThePickerSelectsTheModelThatWillAnswer) {
    // A saved "apple" names a model this computer lacks: it counts as no default.
    settings->setString(AppModel::kDefaultModelKey, QStringLiteral("apple"));
    // The setting is written first, so the model starts with "apple" already saved while
    // onDeviceReady has not been turned on.
    make();
    SettingsWindow window(*model);
    QComboBox* box = window.general()->picker();
    EXPECT_EQ(items(box), (QStringList{QStringLiteral("Ollama"), QString(), QStringLiteral("Claude Opus 5.5"),
                                       QStringLiteral("GPT-6 Luna"), QStringLiteral("Gemini 3.8 Flash")}));
    // An index of -1 means no entry is selected, although cloud models are listed: being offered
    // is not the same as being able to answer.
    EXPECT_EQ(box->currentIndex(), -1) << "nothing can answer yet";

    // The server lists models: the first is the default, selected, and not saved.
    model->setOllamaModels({QStringLiteral("qwen3"), QStringLiteral("llama3")});
    // The default is worked out from the list and stays apart from the saved value, which still
    // reads "apple" two checks below. Showing a fallback must not overwrite what the person saved.
    EXPECT_EQ(model->effectiveDefault(), AdvisorModelKind::ollama(QStringLiteral("qwen3")));
    EXPECT_EQ(box->currentData().toString(), QStringLiteral("ollama:qwen3"));
    EXPECT_EQ(settings->string(AppModel::kDefaultModelKey), QStringLiteral("apple"));

    // Picking it saves it; a saved default then stays selected whatever the server lists.
    pick(box, QStringLiteral("ollama:llama3"));
    EXPECT_EQ(settings->string(AppModel::kDefaultModelKey), QStringLiteral("ollama:llama3"));
    // The new list drops llama3. Falling back to the first listed model would now give mistral, so
    // this tells a saved default from a derived one.
    model->setOllamaModels({QStringLiteral("mistral")});
    EXPECT_EQ(model->effectiveDefault(), AdvisorModelKind::ollama(QStringLiteral("llama3")));
    EXPECT_EQ(box->currentData().toString(), QStringLiteral("ollama:llama3"));
}

TEST_F(SettingsTest, AStoredOllamaModelTheServerLacksIsStillOfferedAndSelected) {
    settings->setString(AppModel::kDefaultModelKey, QStringLiteral("ollama:llama3"));
    // The server lists only qwen3 while llama3 is saved, so llama3 can reach the picker only from
    // the setting.
    served = {QStringLiteral("qwen3")};
    onDeviceReady = true; // the on-device model is the first entry
    make();
    // The refresh is run to its end before the window is built, so the first entries already
    // reflect the served list.
    QCoro::waitFor(model->refreshOllama());
    SettingsWindow window(*model);
    QComboBox* box = window.general()->picker();
    // Skips Apple Intelligence at index 0 and takes the two Ollama entries: the served one first,
    // then the stored one.
    EXPECT_EQ(items(box).mid(1, 2), (QStringList{QStringLiteral("qwen3"), QStringLiteral("llama3")}));
    EXPECT_EQ(box->currentData().toString(), QStringLiteral("ollama:llama3"));

    // The list follows the server: a new list rebuilds the entries.
    model->setOllamaModels({QStringLiteral("mistral"), QStringLiteral("llama3")});
    // Now the server lists llama3 itself, so it appears once in the server's order, and the
    // selection survives the rebuild.
    EXPECT_EQ(items(box).mid(1, 2), (QStringList{QStringLiteral("mistral"), QStringLiteral("llama3")}));
    EXPECT_EQ(box->currentData().toString(), QStringLiteral("ollama:llama3"));
}

TEST_F(SettingsTest, AnEmptyOllamaNameSelectsOllamaAndNonsenseSelectsNothing) {
    settings->setString(AppModel::kDefaultModelKey, QStringLiteral("ollama:"));
    make();
    {
        SettingsWindow window(*model);
        EXPECT_EQ(window.general()->picker()->currentText(), QStringLiteral("Ollama"));
    }
    // The first window is gone by now, so the second one reads the changed setting from the start.
    // "gpt" matches no known kind, and the picker shows no selection instead of guessing one.
    settings->setString(AppModel::kDefaultModelKey, QStringLiteral("gpt"));
    SettingsWindow window(*model);
    EXPECT_EQ(window.general()->picker()->currentIndex(), -1);
}

TEST_F(SettingsTest, ANewDefaultWaitsForTheChatsReplyThenMovesTheModel) {
    make();
    SettingsWindow window(*model);
    QComboBox* box = window.general()->picker();
    // One chat waiting for its reply is enough to hold the model in use: the pick below is saved
    // at once, but the model stays on Apple.
    model->setWaitingIDs({QUuid::createUuid()});
    pick(box, QStringLiteral("openai"));
    EXPECT_EQ(settings->string(AppModel::kDefaultModelKey), QStringLiteral("openai"));
    EXPECT_EQ(model->model(), AdvisorModelKind::apple());

    // The end of the wait does not by itself apply the pick made before it.
    model->setWaitingIDs({});
    pick(box, QStringLiteral("openai")); // the same entry: nothing changed
    // The default was already "openai", so picking it again is no change and the model stays. Only
    // the next pick, of a different entry, moves it.
    EXPECT_EQ(model->model(), AdvisorModelKind::apple());
    pick(box, QStringLiteral("gemini"));
    EXPECT_EQ(settings->string(AppModel::kDefaultModelKey), QStringLiteral("gemini"));
    EXPECT_EQ(model->model(), AdvisorModelKind::gemini());
    pick(box, QStringLiteral("ollama:"));
    // The bare "ollama:" entry gives the Ollama kind with an empty name, the same form the rules
    // use when no model is known.
    EXPECT_EQ(model->model(), AdvisorModelKind::ollama(QString()));
}

TEST_F(SettingsTest, TheMenuBarSwitchStoresAndAppliesOnceThereIsAController) {
    make();
    SettingsWindow window(*model);
    QCheckBox* box = window.general()->menuBarSwitch();
    EXPECT_TRUE(box->isChecked());
    box->click();
    // The fallback is the opposite of the expected value, so false can only come from what the
    // click stored, not from a missing setting. The check for true further down does the same with
    // a false fallback.
    EXPECT_FALSE(settings->boolValue(MenuBarController::kSettingKey, true));
    EXPECT_EQ(model->menuBar(), nullptr); // before the main window: only the setting

    int opened = 0;
    MenuBarController* controller = MenuBarController::install(*model, [&] { ++opened; });
    ASSERT_TRUE(controller);
    // Installing the controller respects the switch turned off earlier: it exists but shows no
    // item. From here on each click creates or removes the item as well as storing the setting.
    EXPECT_EQ(controller->item(), nullptr);
    box->click();
    EXPECT_TRUE(settings->boolValue(MenuBarController::kSettingKey, false));
    ASSERT_NE(controller->item(), nullptr);
    box->click();
    EXPECT_EQ(controller->item(), nullptr);

    // A change made elsewhere (the app menu) shows in the switch.
    settings->setBool(MenuBarController::kSettingKey, true);
    // The link runs both ways: the setting was written directly, without a click, and the open
    // window's switch follows.
    EXPECT_TRUE(box->isChecked());
}

TEST_F(SettingsTest, TheLoginSwitchShowsWhatTheAutostartFolderHolds) {
    QTemporaryDir config;
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    // Points the autostart lookup at a temporary folder before the model and window exist, so the
    // test neither reads nor changes the login items of the person running it.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    make();
    {
        // The window lives in its own block, so it is destroyed before the variable is put back.
        SettingsWindow window(*model);
        QCheckBox* box = window.general()->loginSwitch();
        EXPECT_FALSE(box->isChecked());
        box->click();
        EXPECT_TRUE(box->isChecked());
        EXPECT_TRUE(LoginItem::isEnabled());
        box->click();
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(LoginItem::isEnabled());
        // A registration that does not take flips the switch back.
        ASSERT_TRUE(QDir(config.path() + QStringLiteral("/autostart")).removeRecursively());
        // A plain file now takes the folder's name, so no entry can be created beneath it and the
        // registration has to fail.
        ASSERT_TRUE(test::writeAll(config.path() + QStringLiteral("/autostart"), "a file, not a folder"));
        box->click();
        // The click itself had checked the box. Finding it unchecked shows that the switch goes by
        // the result of the registration and not by the click.
        EXPECT_FALSE(box->isChecked());
    }
    qputenv("XDG_CONFIG_HOME", previous);
}

// The controls of one account's row, as plain pointers owned by the key settings widget; they must
// not be used after the window is gone.
struct KeyRow {
    QWidget* saved;
    QPushButton* remove;
    QLineEdit* field;
    QPushButton* save;
};

// Finds the controls by object name, a prefix followed by the account. A name that is not found
// gives a null pointer, so a test has to check a row before relying on it.
KeyRow rowOf(QWidget* keys, const QString& account) {
    return {keys->findChild<QWidget*>(QStringLiteral("saved-") + account),
            keys->findChild<QPushButton*>(QStringLiteral("remove-") + account),
            keys->findChild<QLineEdit*>(QStringLiteral("key-") + account),
            keys->findChild<QPushButton*>(QStringLiteral("save-") + account)};
}

TEST_F(SettingsTest, KeysAreSavedTrimmedShownAsSavedAndRemoved) {
    // An OpenAI key is there before the window opens, so one row starts as saved while the
    // Anthropic row starts empty.
    keyring->items[test::MemoryKeyring::Item{QStringLiteral("vitrel.test"), QStringLiteral("openai")}] =
        "sk-old";
    make();
    SettingsWindow window(*model);
    window.tabs()->setCurrentIndex(1);
    KeySettings* keys = window.keys();
    // The spy is connected before the window is shown, so the first reload cannot slip past
    // uncounted.
    QSignalSpy reloaded(keys, &KeySettings::reloaded);
    // The memory keyring answers at once: a reload may be done before the call returns.
    const auto reloads = [&](qsizetype n) {
        // The count runs over the whole test and is not reset: 1 is the first load, 2 follows the
        // save and 3 the removal. Because it asks for at least n, a reload that is already done
        // passes without waiting.
        return QTest::qWaitFor([&] { return reloaded.size() >= n; }, 5000);
    };
    window.show();
    ASSERT_TRUE(reloads(1));
    EXPECT_EQ(keys->saved(), QSet<QString>{QStringLiteral("openai")});

    const KeyRow anthropic = rowOf(keys, QStringLiteral("anthropic"));
    const KeyRow openai = rowOf(keys, QStringLiteral("openai"));
    ASSERT_TRUE(anthropic.field && anthropic.save && openai.saved && openai.remove);
    // Qt calls a widget visible only when its parents are shown too, so these checks need the
    // window open and the keys tab in front. A saved key shows its mark in place of the field.
    EXPECT_TRUE(openai.saved->isVisible());
    EXPECT_FALSE(openai.field->isVisible());
    EXPECT_TRUE(anthropic.field->isVisible());
    EXPECT_EQ(anthropic.field->echoMode(), QLineEdit::Password);
    EXPECT_EQ(anthropic.field->width(), 180);
    EXPECT_FALSE(anthropic.save->isEnabled());

    QTest::keyClicks(anthropic.field, QStringLiteral("   "));
    EXPECT_FALSE(anthropic.save->isEnabled()); // blanks only
    // The field now holds three blanks, the key and two more blanks. The stored value checked
    // below is exactly "sk-123", so both ends are trimmed.
    QTest::keyClicks(anthropic.field, QStringLiteral("sk-123  "));
    EXPECT_TRUE(anthropic.save->isEnabled());
    anthropic.save->click();
    ASSERT_TRUE(reloads(2));
    const test::MemoryKeyring::Item anthropicItem{QStringLiteral("vitrel.test"), QStringLiteral("anthropic")};
    EXPECT_EQ(keyring->items[anthropicItem], "sk-123");
    EXPECT_TRUE(anthropic.saved->isVisible());
    EXPECT_FALSE(anthropic.field->isVisible());

    anthropic.remove->click();
    ASSERT_TRUE(reloads(3));
    // Uses count() because indexing would create an empty item, as the seeding at the top of the
    // test relies on.
    EXPECT_EQ(keyring->items.count(anthropicItem), 0u);
    EXPECT_TRUE(anthropic.field->isVisible());
    // The field comes back empty, so a removed key cannot be read or saved again from it.
    EXPECT_TRUE(anthropic.field->text().isEmpty());
    EXPECT_FALSE(anthropic.save->isEnabled());

    // The pictures are written beside the test program, first of the keys tab and then of the
    // general one.
    const QDir out(QCoreApplication::applicationDirPath());
    EXPECT_TRUE(window.grab().save(out.filePath(QStringLiteral("settings-keys.png"))));
    window.tabs()->setCurrentIndex(0);
    EXPECT_TRUE(window.grab().save(out.filePath(QStringLiteral("settings-general.png"))));
}

TEST_F(SettingsTest, AKeyTheKeyringRefusesStaysTyped) {
    make();
    SettingsWindow window(*model);
    KeySettings* keys = window.keys();
    QSignalSpy reloaded(keys, &KeySettings::reloaded);
    const auto reloads = [&](qsizetype n) {
        return QTest::qWaitFor([&] { return reloaded.size() >= n; }, 5000);
    };
    window.tabs()->setCurrentIndex(1);
    window.show();
    ASSERT_TRUE(reloads(1));
    // Set only after the first reload, so the window loads normally and just the save is refused.
    keyring->failWith = KeyringReply::Status::Failed;
    const KeyRow gemini = rowOf(keys, QStringLiteral("gemini"));
    QTest::keyClicks(gemini.field, QStringLiteral("g-key"));
    gemini.save->click();
    // A refused save ends in the reloaded signal too, which is what lets the test wait for it in
    // the same way.
    ASSERT_TRUE(reloads(2));
    // The typed key stays in place with the save button enabled, so the person can try again
    // without typing it a second time.
    EXPECT_TRUE(gemini.field->isVisible());
    EXPECT_EQ(gemini.field->text(), QStringLiteral("g-key"));
    EXPECT_TRUE(gemini.save->isEnabled());
    // The row says what to do; the keyring's own words are for the log.
    auto* error = keys->findChild<QLabel*>(QStringLiteral("error-gemini"));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(),
              QStringLiteral("Could not save the key. No keyring service is running: start your "
                             "desktop's keyring (for example GNOME Keyring or KWallet) and try again."));
    EXPECT_FALSE(error->text().contains(QStringLiteral("test keyring failure")));
    // The typed key must not be repeated in a message that anyone looking at the screen can read.
    EXPECT_FALSE(error->text().contains(QStringLiteral("g-key")));
    // The window grows to the error line on the next layout pass.
    QCoreApplication::processEvents();
    // Waits until three things hold together: the label's bottom right corner lies inside the
    // window, its height is enough for its wrapped text, and it ends above the bottom of its row.
    // The layout may need several passes to get there.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Inside the window and inside its row, which would clip it.
            return window.rect().contains(error->mapTo(&window, error->rect().bottomRight())) &&
                   error->height() >= error->heightForWidth(error->width()) &&
                   error->geometry().bottom() < error->parentWidget()->height();
        },
        5000))
        << "the error line is cut";
    const QDir out(QCoreApplication::applicationDirPath());
    EXPECT_TRUE(window.grab().save(out.filePath(QStringLiteral("settings-key-refused.png"))));

    // A key the keyring takes clears it.
    keyring->failWith = KeyringReply::Status::Ok;
    // Nothing is typed again: the same click now saves the key that stayed in the field.
    gemini.save->click();
    ASSERT_TRUE(reloads(3));
    EXPECT_TRUE(gemini.saved->isVisible());
    EXPECT_FALSE(error->isVisible());
    // Another account's row never shows it.
    EXPECT_FALSE(keys->findChild<QLabel*>(QStringLiteral("error-openai"))->isVisible());
}

TEST_F(SettingsTest, OnlyKindsWithAnAccountGetARow) {
    make();
    // Three kinds are passed in, but Apple and Ollama take no key, so one field is left. Counting
    // the fields also catches a row made under an unexpected name.
    KeySettings keys(*model, {AdvisorModelKind::apple(), AdvisorModelKind::ollama(QStringLiteral("x")),
                              AdvisorModelKind::gemini()});
    EXPECT_TRUE(keys.findChild<QWidget*>(QStringLiteral("row-gemini")));
    EXPECT_EQ(keys.findChildren<QLineEdit*>().size(), 1);
}

// With no model picked, the picker's "Choose a model" reads 4.5:1 against
// the picker's own fill, in both looks: measured on its picture, the ink
// that stands out most from the fill it is drawn on.
TEST_F(SettingsTest, TheSectionKeysTurnTheTabsFromAnyControlAndChangeNoSetting) {
    // Starts from a default with another choice after it in the picker. A section key wrongly
    // taken by the picker could then change the selection, and the checks would notice.
    settings->setString(AppModel::kDefaultModelKey, QStringLiteral("anthropic"));
    keyring->items[test::MemoryKeyring::Item{QStringLiteral("vitrel.test"), QStringLiteral("openai")}] =
        "sk-old";
    make();
    SettingsWindow window(*model);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Keyboard focus is reported only for the active window, and each round below depends on
    // focusWidget().
    QApplication::setActiveWindow(&window);
    QComboBox* picker = window.general()->picker();
    ASSERT_EQ(picker->currentText(), QStringLiteral("Claude Opus 5.5"));
    ASSERT_LT(picker->currentIndex() + 1, picker->count()) << "a choice after it, for a key to take";
    QLineEdit* field = window.keys()->findChild<QLineEdit*>(QStringLiteral("key-anthropic"));
    ASSERT_TRUE(field);
    struct Start {
        const char* what;
        int tab;
        QWidget* control;
    };
    // The first two controls sit on the general tab and the third on the keys tab, so the keys are
    // tried from both sections.
    const Start starts[] = {{"the model picker", 0, picker},
                            {"the menu bar switch", 0, window.general()->menuBarSwitch()},
                            {"a key field", 1, field}};
    struct Turn {
        const char* keys;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // Ctrl+Shift+Tab appears twice because Qt may deliver Tab with Shift held either as Tab or as
    // Backtab.
    const Turn turns[] = {{"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier},
                          {"Ctrl+Shift+Tab", Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier},
                          {"Ctrl+Shift+Backtab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
                          {"Ctrl+PageDown", Qt::Key_PageDown, Qt::ControlModifier},
                          {"Ctrl+PageUp", Qt::Key_PageUp, Qt::ControlModifier}};
    // The state before any key is pressed; all rounds are compared with it, so a change that a
    // later key would undo is still caught.
    const QString storedModel = settings->string(AppModel::kDefaultModelKey);
    const AdvisorModelKind chatModel = model->model();
    const int choice = picker->currentIndex();
    const bool menuBar = window.general()->menuBarSwitch()->isChecked();
    // Catches writes as well as changed values: storing the same value again could pass the
    // comparisons but is still heard here if the signal is sent.
    QSignalSpy written(settings.get(), &Settings::changed);
    for (const Start& start : starts)
        for (const Turn& turn : turns) {
            SCOPED_TRACE(testing::Message() << turn.keys << " from " << start.what);
            // Each round leaves the other tab in front, so the starting tab is restored first. A
            // control on a hidden tab could not take the focus.
            window.tabs()->setCurrentIndex(start.tab);
            start.control->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), start.control);
            QTest::keyClick(start.control, turn.key, turn.modifiers);
            QCoreApplication::processEvents();
            // Two sections: either way is the other one.
            EXPECT_EQ(window.tabs()->currentIndex(), 1 - start.tab);
            EXPECT_EQ(picker->currentIndex(), choice);
            EXPECT_EQ(settings->string(AppModel::kDefaultModelKey), storedModel);
            EXPECT_TRUE(model->model() == chatModel);
            EXPECT_EQ(window.general()->menuBarSwitch()->isChecked(), menuBar);
            EXPECT_TRUE(field->text().isEmpty());
            EXPECT_TRUE(written.isEmpty()) << "a setting was written: " << written.value(0).value(0).toString().toStdString();
            // Emptied after each round, so one stray write is not blamed on the keys that follow.
            written.clear();
            // The focus stays in the window, on a control of the section shown or on its tabs.
            QWidget* focused = QApplication::focusWidget();
            ASSERT_TRUE(focused);
            EXPECT_EQ(focused->window(), &window);
            // The focus may not stay on the control left behind on the hidden tab, where typing
            // would go somewhere the person cannot see.
            EXPECT_TRUE(focused == window.tabs()->tabBar() || window.tabs()->currentWidget()->isAncestorOf(focused))
                << focused->objectName().toStdString();
        }
}

TEST_F(SettingsTest, ThePickersPlaceholderReadsInBothLooks) {
    settings->setString(AppModel::kDefaultModelKey, QStringLiteral("gpt"));
    make();
    // The palette belongs to the whole application, so it is kept here and put back after the loop
    // for the tests that follow.
    const QPalette original = QApplication::palette();
    for (const auto& [mode, palette] :
         {std::pair{"light", test::lightPalette()}, std::pair{"dark", test::darkPalette()}}) {
        SCOPED_TRACE(mode);
        // Set before the window is built, so its controls take their colours from this look from
        // the start.
        QApplication::setPalette(palette);
        SettingsWindow window(*model);
        window.show();
        QCoreApplication::processEvents();
        QComboBox* box = window.general()->picker();
        ASSERT_EQ(box->currentIndex(), -1);
        ASSERT_EQ(box->placeholderText(), QStringLiteral("Choose a model"));
        const QImage shot = box->grab().toImage();
        // Inside the frame, left of the arrow: the fill and the placeholder's letters.
        const QRect inside = box->rect().adjusted(4, 4, -28, -4);
        // Counts how often each exact colour occurs. The fill covers more area than the thin
        // letters, so the most frequent colour is taken as the background.
        QHash<QRgb, int> counts;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                ++counts[shot.pixel(x, y)];
        // The next line reads the first entry, which exists only if at least one pixel was
        // counted.
        ASSERT_FALSE(counts.isEmpty());
        QRgb fill = counts.cbegin().key();
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(fill)) fill = it.key();
        // Starts at 1, the ratio of a colour to itself and the lowest there is. Letter edges are
        // blended with the fill and score lower, so the highest ratio stands for the letters' full
        // ink. If no placeholder were drawn, the value would stay near 1 and fail the 4.5 limit.
        double best = 1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            best = std::max(best, kit::Design::contrast(QColor(it.key()), QColor(fill)));
        EXPECT_GE(best, 4.5) << "placeholder on " << QColor(fill).name().toStdString();
        const QString folder =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("settings"));
        ASSERT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(window.grab().save(
            QDir(folder).filePath(QStringLiteral("placeholder-%1.png").arg(QLatin1String(mode)))));
    }
    QApplication::setPalette(original);
}

} // namespace
} // namespace vitrel
