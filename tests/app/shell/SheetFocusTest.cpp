// Every sheet gives the keyboard back where it was: opened from a control
// reached with Tab (or over a control the keyboard is on, for a sheet the
// program or a menu opens), then closed by its own button or by Escape, the
// focus is on that control again, with its ring, in view, or on the one
// made anew in its place when what the sheet did drew the page again. In the
// real main window, active, with the keys a person presses and the event
// loop run between steps; the window comes to the front again as a window
// manager brings it back when a sheet over it closes.
#include "../../../bench/BenchLibrary.h"
#include "PersonInput.h"
#include "WindowFixture.h"

#include "app/FocusWalk.h"
#include "app/Palettes.h"
#include "app/kit/chart/ExpandableChart.h"
#include "app/kit/keys/FocusPlace.h"
#include "app/kit/keys/FocusRing.h"
#include "app/model/AppModel.h"
#include "app/model/LabPageModel.h"
#include "app/pages/PageFactory.h"
#include "app/pages/lab/LabPage.h"
#include "app/shell/ChangelogView.h"
#include "app/shell/FeedbackSheet.h"
#include "common/AppVersion.h"
#include "common/Settings.h"
#include "lab/LabStore.h"
#include "stores/CloudConsent.h"
#include "stores/MacFavorites.h"
#include "support/LabHistory.h"
#include "support/Printers.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace vitrel::test::sheetfocus {
namespace {

using person::bringToFront;
using person::press;
using person::settle;
using person::settleUntil;
using person::tabTo;

class SheetFocusFixture;

// One sheet: the screen it opens over and the control the keyboard is on
// there, how it opens, and the button that closes it.
struct Sheet {
    const char* name;
    // The Lab's test with its days, or two months of every kind of data.
    bool lab;
    // Brings the screen up and returns the control to reach with Tab.
    std::function<QWidget*(SheetFocusFixture&)> screen;
    // With the focus on that control: opens the sheet (null: Space on it).
    std::function<void(SheetFocusFixture&)> open;
    const char* sheet;
    // The button that closes it; what it does first, if anything.
    const char* button;
    std::function<void(QDialog*)> before;
};

void PrintTo(const Sheet& sheet, std::ostream* out) {
    *out << sheet.name;
}

enum class Close { button, escape };

class SheetFocusFixture : public WindowFixture {
public:
    using ModelFixture::model;
    using WindowFixture::click;
    using WindowFixture::window;
    QPalette original = QApplication::palette();

    void TearDown() override {
        WindowFixture::TearDown();
        QApplication::setPalette(original);
        settle();
    }

    void launch(bool lab) {
        // What's New opens only when a case asks for it, not by itself at
        // the start, before the keyboard is in use.
        settings->setString(AppModel::kChangelogSeenKey, AppVersion::current());
        hooks.page = PageFactory::make;
        hooks.whatsNew = [](QWidget* parent) -> QDialog* { return new ChangelogView(parent); };
        hooks.feedback = [](QWidget* parent) -> QDialog* {
            return new FeedbackSheet(QUrl(QStringLiteral("http://127.0.0.1:9/feedback")), parent);
        };
        if (lab) {
            ASSERT_TRUE(
                writeAll(path(QStringLiteral("library.json")), archiveFile(labHistory(now.date(), 90))));
            AppModel& m = make();
            m.setAppleNote(std::nullopt); // a model is ready: every action of a test shows
            LabExperiment test = magnesiumLookBack(m.boards().labCatalog(), now.date(), QStringLiteral("READY"),
                                                   QStringLiteral("Magnesium, looking back"));
            test.notes.push_back({QStringLiteral("N1"), QStringLiteral("2026-12-10"), QStringLiteral("Late dinner")});
            m.saveLab(test);
        } else {
            ASSERT_TRUE(
                writeAll(path(QStringLiteral("library.json")), libraryFile(bench::realisticLibrary(60))));
            make();
        }
        open();
        QApplication::setPalette(darkPalette());
        window->resize(880, 560);
        ASSERT_TRUE(bringToFront(window.get()));
    }

    // A place picked in the sidebar; the control on show there by that name.
    QWidget* at(const QString& key, const QString& name) {
        click(key);
        settle();
        return shown(name);
    }
    QWidget* shown(const QString& name) const {
        for (QWidget* w : window->findChildren<QWidget*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    QWidget* labTest(const QString& name) {
        click(QStringLiteral("lab"));
        settle();
        auto* page = qobject_cast<LabPage*>(window->currentPage());
        if (!page) return nullptr;
        page->state().setScreen(LabScreen::detail(QStringLiteral("READY")));
        settle();
        return shown(name);
    }
};

class SheetFocusTest : public SheetFocusFixture, public testing::WithParamInterface<std::tuple<Sheet, Close>> {};

const auto space = std::function<void(SheetFocusFixture&)>();

const Sheet sheets[] = {
    {"LabNote", true, [](SheetFocusFixture& f) { return f.labTest(QStringLiteral("addNote")); }, space,
     "noteSheet", "noteCancel", nullptr},
    // Added: the page draws its notes anew, the opener with them.
    {"LabNoteAdded", true, [](SheetFocusFixture& f) { return f.labTest(QStringLiteral("addNote")); }, space,
     "noteSheet", "noteAdd",
     [](QDialog* sheet) {
         auto* field = sheet->findChild<QPlainTextEdit*>(QStringLiteral("noteField"));
         ASSERT_TRUE(field);
         field->setPlainText(QStringLiteral("Coffee late"));
     }},
    {"LabReceipt", true, [](SheetFocusFixture& f) { return f.labTest(QStringLiteral("receipt")); }, space,
     "receiptSheet", "sheetDone", nullptr},
    {"LabReadNotes", true, [](SheetFocusFixture& f) { return f.labTest(QStringLiteral("readNotes")); }, space,
     "contextSheet", "sheetDone", nullptr},
    {"DeleteQuestion", true, [](SheetFocusFixture& f) { return f.labTest(QStringLiteral("deleteTest")); },
     space, "deleteConfirm", "Cancel", nullptr},
    {"MealForm", false,
     [](SheetFocusFixture& f) {
         return f.at(QStringLiteral("nutrition"), QStringLiteral("nutritionNewMeal"));
     },
     space, "mealForm", "mealCancel", nullptr},
    // Added: the page draws its meals anew, "New meal" with them.
    {"MealFormAdded", false,
     [](SheetFocusFixture& f) {
         return f.at(QStringLiteral("nutrition"), QStringLiteral("nutritionNewMeal"));
     },
     space, "mealForm", "mealSave",
     [](QDialog* sheet) {
         // Typed as a person types: the form opens on its name.
         ASSERT_EQ(QApplication::focusWidget(), sheet->findChild<QWidget*>(QStringLiteral("mealName")));
         QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Tea"));
         ASSERT_TRUE(tabTo(sheet->findChild<QWidget*>(QStringLiteral("mealCalories"))));
         QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
         settle();
     }},
    // "Open bigger" shows under the pointer: the keyboard stays on the chart's page.
    {"ChartSheet", false,
     [](SheetFocusFixture& f) {
         f.click(QStringLiteral("sleep"));
         settle();
         return kit::firstControl(f.window->currentPage());
     },
     [](SheetFocusFixture& f) {
         auto* chart = f.window->currentPage()->findChild<kit::ExpandableChart*>();
         ASSERT_TRUE(chart);
         auto* bigger = chart->findChild<QAbstractButton*>(QStringLiteral("openBigger"));
         ASSERT_TRUE(bigger);
         bigger->click();
     },
     "chartSheet", "chartSheetDone", nullptr},
    {"About", true, [](SheetFocusFixture& f) { return f.labTest(QStringLiteral("detailBack")); },
     [](SheetFocusFixture& f) {
         auto* about = f.window->findChild<QAction*>(QStringLiteral("helpAboutAction"));
         ASSERT_TRUE(about);
         about->trigger();
     },
     "aboutDialog", "aboutClose", nullptr},
    {"WhatsNew", true, [](SheetFocusFixture& f) { return f.labTest(QStringLiteral("receipt")); },
     [](SheetFocusFixture& f) { f.model->setShowChangelog(true); }, "changelogView", "done", nullptr},
    {"Feedback", true, [](SheetFocusFixture& f) { return f.labTest(QStringLiteral("receipt")); },
     [](SheetFocusFixture& f) { f.model->setShowFeedback(true); }, "feedbackSheet", "cancel", nullptr},
    {"Consent", true, [](SheetFocusFixture& f) { return f.labTest(QStringLiteral("askAbout")); },
     [](SheetFocusFixture& f) {
         AppModel::PendingSend send;
         send.id = QUuid::createUuid();
         send.sessionID = QUuid::createUuid();
         send.payload = QStringLiteral("Sleep, last 7 nights: 7 h 12 min on average.");
         send.provider = QStringLiteral("anthropic");
         f.model->setPending(send);
     },
     "payloadSheet", "payloadCancel", nullptr},
    // Sent: a routine's facts, allowed for the provider from now on.
    {"ConsentSent", true, [](SheetFocusFixture& f) { return f.labTest(QStringLiteral("askAbout")); },
     [](SheetFocusFixture& f) {
         AppModel::PendingSend send;
         send.id = QUuid::createUuid();
         send.sessionID = QUuid::createUuid();
         send.payload = QStringLiteral("Facts for Morning:\n- sleep 7.2 h");
         send.provider = QStringLiteral("anthropic");
         send.report = true;
         f.model->setPending(send);
     },
     "payloadSheet", "payloadSend", nullptr},
};

// The sheet on show over the window, by its name.
QDialog* sheetNamed(const QString& name) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(top); d && d->isVisible() && d->objectName() == name) return d;
    return nullptr;
}

// The sheet's button by its name, or by its text (a question's standard buttons).
QAbstractButton* buttonOf(QDialog* sheet, const QString& name) {
    for (QAbstractButton* b : sheet->findChildren<QAbstractButton*>())
        if (b->isVisible() && (b->objectName() == name || b->text() == name)) return b;
    return nullptr;
}

TEST_P(SheetFocusTest, ASheetGivesTheKeyboardBackToItsOpener) {
    const auto& [sheet, close] = GetParam();
    launch(sheet.lab);
    if (HasFatalFailure()) return;
    if (close == Close::escape) {
        QApplication::setPalette(lightPalette());
        settle();
    }
    QWidget* opener = sheet.screen(*this);
    ASSERT_TRUE(opener) << "no opener on show";
    const QString name = opener->objectName();
    const QString label = opener->accessibleName();
    const QMetaObject* kind = opener->metaObject();
    ASSERT_TRUE(tabTo(opener));
    ASSERT_TRUE(kit::focusShows(opener));
    if (sheet.open)
        sheet.open(*this);
    else
        press(Qt::Key_Space);
    if (HasFatalFailure()) return;
    QDialog* shownSheet = nullptr;
    ASSERT_TRUE(settleUntil([&] { return (shownSheet = sheetNamed(QLatin1String(sheet.sheet))) != nullptr; }));
    ASSERT_TRUE(bringToFront(shownSheet));
    QPointer<QDialog> held = shownSheet;
    // Opened by a key: the control it gives the focus to shows the ring at
    // once, before any Tab, and a reader can name it.
    QWidget* first = QApplication::focusWidget();
    ASSERT_TRUE(first && first->window() == shownSheet)
        << "the focus is on " << (first ? focuswalk::describe(first).toStdString() : std::string("nothing"));
    EXPECT_TRUE(kit::focusShows(first)) << "no ring on " << focuswalk::describe(first).toStdString();
    const QWidget* frame = shownSheet->findChild<QWidget*>(QStringLiteral("keyboardFocusFrame"));
    EXPECT_TRUE(frame && frame->isVisible()) << "no ring in the sheet";
    EXPECT_FALSE(focuswalk::spokenName(first).isEmpty()) << focuswalk::describe(first).toStdString();
    // The sheet as it opens, for a look at its ring: closed by Escape in the
    // light look, by its button in the dark.
    person::saveShot(shownSheet,
                     QStringLiteral("sheet-focus/%1-%2")
                         .arg(QLatin1String(sheet.name),
                              close == Close::escape ? QStringLiteral("light") : QStringLiteral("dark")));
    if (sheet.before) sheet.before(shownSheet);
    if (HasFatalFailure()) return;

    if (close == Close::button) {
        QAbstractButton* button = buttonOf(shownSheet, QLatin1String(sheet.button));
        ASSERT_TRUE(button) << sheet.button;
        ASSERT_TRUE(tabTo(button));
        press(Qt::Key_Space);
    } else {
        press(Qt::Key_Escape);
    }
    ASSERT_TRUE(settleUntil([&] { return !held || !held->isVisible(); })) << "the sheet is still open";
    settle();
    // As a window manager gives the window the keys back once the sheet is gone.
    if (QApplication::activeWindow() != window.get()) {
        ASSERT_TRUE(bringToFront(window.get()));
    }
    settle();

    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus) << "nothing has the focus";
    EXPECT_EQ(focus->objectName(), name) << "the focus is on " << focuswalk::describe(focus).toStdString();
    EXPECT_EQ(focus->accessibleName(), label);
    EXPECT_EQ(focus->metaObject(), kind);
    EXPECT_TRUE(kit::focusShows(focus)) << "no ring on " << focuswalk::describe(focus).toStdString();
    EXPECT_TRUE(person::focusLandsInView());
    if (std::string(sheet.name) == "LabNoteAdded") {
        LabStore store(path(LabStore::fileName), [this] { return now; });
        const std::vector<LabExperiment> tests = store.load().tests;
        ASSERT_EQ(tests.size(), 1u);
        EXPECT_EQ(tests.front().notes.size(), close == Close::button ? 2u : 1u);
    }
    if (std::string(sheet.name) == "MealFormAdded") {
        ASSERT_EQ(model->macFavorites().size(), close == Close::button ? 1u : 0u);
        if (close == Close::button) {
            EXPECT_EQ(model->macFavorites().front().calories, 5);
        }
    }
    if (std::string(sheet.name) == "ConsentSent") {
        EXPECT_FALSE(model->pending().has_value());
        EXPECT_EQ(CloudConsent::allows(model->settings(), QStringLiteral("anthropic")),
                  close == Close::button);
    }
    ASSERT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Sheets, SheetFocusTest,
                         testing::Combine(testing::ValuesIn(sheets), testing::Values(Close::button, Close::escape)),
                         [](const testing::TestParamInfo<std::tuple<Sheet, Close>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Close::button ? "_button" : "_escape");
                         });

// A question that waits on the consent sheet: asked in a chat with Return
// in its field, or a Lab test's "Explain" pressed with Space. However the
// sheet closes, the keyboard is back where it was as the sheet came up,
// with its ring (the field, or the Lab's row of actions, made anew as the
// reading waits and ends), and not on a holder a reader cannot name; what
// Send sent is answered.
enum class Consent { send, cancel, escape };
enum class Asker { chat, lab };

std::string consentName(Consent how) {
    switch (how) {
    case Consent::send:
        return "send";
    case Consent::cancel:
        return "cancel";
    case Consent::escape:
        break;
    }
    return "escape";
}

class ConsentFocusTest : public SheetFocusFixture,
                         public testing::WithParamInterface<std::tuple<Asker, Consent>> {};

TEST_P(ConsentFocusTest, TheKeyboardIsBackOnWhatAskedHoweverTheSheetCloses) {
    const auto& [asker, how] = GetParam();
    int calls = 0;
    answer = [&calls](AdvisorRequest, AdvisorModelKind,
                      std::optional<QString>) -> QCoro::Task<AdvisorResult<AdvisorAnswer>> {
        ++calls;
        co_return AdvisorAnswer{QStringLiteral("Fine."), QString(), QString()};
    };
    keyring->items[{QStringLiteral("vitrel.test"), QStringLiteral("anthropic")}] = "key-a";
    launch(asker == Asker::lab);
    if (HasFatalFailure()) return;
    model->setModel(AdvisorModelKind::anthropic());
    settle();
    QString opener;
    if (asker == Asker::chat) {
        model->newChat();
        settle();
        opener = QStringLiteral("questionField");
        QWidget* field = shown(opener);
        ASSERT_TRUE(tabTo(field));
        QTest::keyClicks(field, QStringLiteral("How did I sleep?"));
        press(Qt::Key_Return);
    } else {
        opener = QStringLiteral("explain");
        ASSERT_TRUE(tabTo(labTest(opener)));
        press(Qt::Key_Space);
    }
    QDialog* sheet = nullptr;
    ASSERT_TRUE(settleUntil([&] { return (sheet = sheetNamed(QStringLiteral("payloadSheet"))) != nullptr; }));
    ASSERT_TRUE(bringToFront(sheet));
    QPointer<QDialog> held = sheet;
    QWidget* first = QApplication::focusWidget();
    ASSERT_TRUE(first && first->window() == sheet);
    EXPECT_TRUE(kit::focusShows(first)) << "no ring on " << focuswalk::describe(first).toStdString();
    // Where the keyboard was as the sheet came up: "Explain" waits, and
    // cannot keep it, while the model reads.
    ASSERT_TRUE(window->focusWidget());
    opener = window->focusWidget()->objectName();
    ASSERT_FALSE(opener.isEmpty()) << focuswalk::describe(window->focusWidget()).toStdString();

    switch (how) {
    case Consent::send:
        ASSERT_TRUE(tabTo(buttonOf(sheet, QStringLiteral("payloadSend"))));
        press(Qt::Key_Space);
        break;
    case Consent::cancel:
        ASSERT_TRUE(tabTo(buttonOf(sheet, QStringLiteral("payloadCancel"))));
        press(Qt::Key_Space);
        break;
    case Consent::escape:
        press(Qt::Key_Escape);
        break;
    }
    ASSERT_TRUE(settleUntil([&] { return !held || !held->isVisible(); })) << "the sheet is still open";
    settle();
    if (QApplication::activeWindow() != window.get()) {
        ASSERT_TRUE(bringToFront(window.get()));
    }
    const bool sent = how == Consent::send;
    if (sent) {
        ASSERT_TRUE(settleUntil([&] { return calls == 1 && !model->pending(); }));
    }
    settle(8);

    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus) << "nothing has the focus";
    EXPECT_EQ(focus->objectName(), opener) << "the focus is on " << focuswalk::describe(focus).toStdString();
    EXPECT_TRUE(person::focusLandsInView(QStringLiteral("questionField")));
    EXPECT_TRUE(kit::focusShows(focus)) << "no ring on " << focuswalk::describe(focus).toStdString();
    EXPECT_EQ(calls, sent ? 1 : 0);
    if (asker == Asker::chat) {
        EXPECT_EQ(model->draft().isEmpty(), sent);
    }
    ASSERT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Asks, ConsentFocusTest,
                         testing::Combine(testing::Values(Asker::chat, Asker::lab),
                                          testing::Values(Consent::send, Consent::cancel, Consent::escape)),
                         [](const testing::TestParamInfo<std::tuple<Asker, Consent>>& info) {
                             return std::string(std::get<0>(info.param) == Asker::chat ? "chat_" : "lab_") +
                                    consentName(std::get<1>(info.param));
                         });

} // namespace
} // namespace vitrel::test::sheetfocus
