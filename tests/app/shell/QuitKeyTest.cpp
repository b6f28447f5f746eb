// Ctrl+Q quits from every window of the app, whichever one is active: the
// main window, Settings, a page window, each sheet and dialog, and a dialog
// that waits in an event loop of its own. The window's quit hook counts the
// requests, so the test program itself goes on.
#include "WindowFixture.h"

#include "../../core/lab/LabFixtures.h"
#include "app/archive/WidgetArchiveDialogs.h"
#include "app/artifactwindow/ArtifactWebView.h"
#include "app/artifactwindow/PageWindow.h"
#include "app/model/ConsentWait.h"
#include "app/model/LabDetailModel.h"
#include "app/pages/lab/LabSheets.h"
#include "app/pages/nutrition/MealForm.h"
#include "app/shell/AboutDialog.h"
#include "app/shell/ChangelogView.h"
#include "app/shell/FeedbackSheet.h"
#include "app/shell/QuitKey.h"
#include "app/shell/SettingsWindow.h"
#include "app/shell/ShellSheets.h"
#include "app/shell/UpdatePrompt.h"
#include "artifacts/ArtifactStore.h"
#include "support/Printers.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEngineView>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace vitrel;
using namespace vitrel::test;

namespace {

constexpr int kQuitWait = 20000;

class QuitKeyTest : public WindowFixture {
protected:
    int quits = 0;
    // What a quit does beyond being counted (a dialog's loop ends with it).
    std::function<void()> alsoOnQuit;

    MainWindow& launch() {
        if (!model) make();
        hooks.setSheets(ShellSheets::makers(*settings));
        hooks.fetchUpdate = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        hooks.quit = [this] {
            ++quits;
            if (alsoOnQuit) alsoOnQuit();
        };
        MainWindow& w = open();
        QApplication::setActiveWindow(&w);
        return w;
    }

    // Ctrl+Q pressed while `window` is the active window, where the typing
    // goes (its focused control, else the window itself); the quits it asked for.
    int quitsFromCtrlQIn(QWidget* window) {
        window->raise();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QWidget* target = window->focusWidget() ? window->focusWidget() : window;
        const int before = quits;
        QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
        return quits - before;
    }

    template <typename Sheet> Sheet* sheetOf(QWidget* parent) const {
        Sheet* found = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] { return (found = parent->findChild<Sheet*>()) && found->isVisible(); }, 5000);
        return shown ? found : nullptr;
    }
};

AppModel::PendingSend pendingSend() {
    AppModel::PendingSend send;
    send.id = QUuid::createUuid();
    send.sessionID = QUuid::createUuid();
    send.question = QStringLiteral("How did I sleep?");
    send.payload = QStringLiteral("Facts for Morning:\n- sleep 7.2 h");
    send.provider = QStringLiteral("openai");
    send.report = true;
    send.model = AdvisorModelKind::openai();
    return send;
}

} // namespace

TEST_F(QuitKeyTest, CtrlQQuitsFromEveryWindowAndSheet) {
    ArtifactSpec spec;
    spec.title = QStringLiteral("Sleep this week");
    spec.blocks.append(block::Intro{QStringLiteral("Sleep"), QStringLiteral("Your nights this week.")});
    const AdvisorArtifact page = newArtifact(QUuid::createUuid(), spec, now);
    ASSERT_TRUE(ArtifactStore(dir.path(), systemClock()).save({page}).ok());
    make();
    model->saveLab(labTest(QStringLiteral("E1")));
    MainWindow& w = launch();
    LabDetailModel lab(*model, QStringLiteral("E1"));
    PageWindows pages(*model, nullptr, [](const QUrl&) {});
    std::optional<ConsentWait<bool>> consent;

    // Each window as the app opens it, made the active one.
    const struct {
        const char* name;
        std::function<QWidget*()> open;
    } windows[] = {
        {"the main window", [&]() -> QWidget* { return &w; }},
        {"Settings", [&]() -> QWidget* { return SettingsWindow::open(*model, &w); }},
        {"a generated page's window",
         [&]() -> QWidget* {
             PageWindow* window = pages.open(page.id);
             if (!window || !window->webView()) return nullptr;
             QSignalSpy loaded(window->webView(), &QWebEngineView::loadFinished);
             if (!loaded.wait(kQuitWait)) return nullptr;
             window->webView()->setFocus(); // the typing goes to the page
             return window;
         }},
        {"About",
         [&]() -> QWidget* {
             w.menuBar()->findChild<QAction*>(QStringLiteral("helpAboutAction"))->trigger();
             return w.aboutDialog();
         }},
        {"What's New",
         [&]() -> QWidget* {
             model->setShowChangelog(true);
             return sheetOf<ChangelogView>(&w);
         }},
        {"the feedback sheet",
         [&]() -> QWidget* {
             model->setShowFeedback(true);
             return sheetOf<FeedbackSheet>(&w);
         }},
        {"the update prompt",
         [&]() -> QWidget* {
             model->setAvailableUpdate(AvailableUpdate{QStringLiteral("9.9.9")});
             return sheetOf<UpdatePrompt>(&w);
         }},
        {"the consent sheet",
         [&]() -> QWidget* {
             consent.emplace(model->waitForReportConsent(pendingSend()));
             return w.consentSheet();
         }},
        {"a Lab sheet",
         [&]() -> QWidget* {
             auto* sheet = new LabNoteSheet(lab, &w);
             sheet->setAttribute(Qt::WA_DeleteOnClose);
             sheet->open();
             return sheet;
         }},
        {"the meal form",
         [&]() -> QWidget* {
             auto* form = new MealForm([](const MacFavorite&) {}, [this] { return now; }, &w);
             form->setAttribute(Qt::WA_DeleteOnClose);
             form->open();
             return form;
         }},
    };
    for (const auto& row : windows) {
        SCOPED_TRACE(row.name);
        QPointer<QWidget> window = row.open();
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_EQ(quitsFromCtrlQIn(window), 1);
        if (window != &w) window->close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Ctrl+Shift+Q, or a plain Q typed into a field, is no quit.
    QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&w, Qt::Key_Q);
    EXPECT_EQ(quits, int(std::size(windows)));
}

// A dialog waiting in its own event loop (the archive's file panel and its
// alerts) blocks every other window: Ctrl+Q still quits, and the quit ends
// the dialog's loop.
TEST_F(QuitKeyTest, CtrlQQuitsFromADialogInItsOwnEventLoop) {
    MainWindow& w = launch();
    alsoOnQuit = [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    };
    WidgetArchiveDialogs dialogs(&w);
    const struct {
        const char* name;
        std::function<void()> run;
    } dialogsInALoop[] = {
        {"the file panel", [&] { EXPECT_FALSE(dialogs.openPath(QStringLiteral("Pick an archive."))); }},
        {"an alert", [&] { dialogs.alert(QStringLiteral("That file is not an archive."), QString()); }},
        {"a confirmation",
         [&] {
             EXPECT_FALSE(dialogs.confirm(QStringLiteral("Forget everything?"), QString(),
                                          QStringLiteral("Forget Everything")));
         }},
    };
    for (const auto& row : dialogsInALoop) {
        SCOPED_TRACE(row.name);
        const int before = quits;
        bool wasUp = false;
        QTimer::singleShot(0, &w, [&] {
            if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000)) return;
            wasUp = true;
            QPointer<QWidget> pressedIn = QApplication::activeModalWidget();
            quitsFromCtrlQIn(pressedIn);
            // Ended by hand when the key did not end it: the test goes on to fail, not hang.
            if (pressedIn && pressedIn->isVisible()) pressedIn->close();
        });
        row.run(); // returns once its loop has ended
        EXPECT_TRUE(wasUp) << "the dialog was up";
        EXPECT_EQ(quits - before, 1);
    }
}

// The menu's Quit names the key, and choosing it asks for the same quit.
TEST_F(QuitKeyTest, TheMenusQuitNamesTheKeyAndQuits) {
    MainWindow& w = launch();
    QAction* quitAction = w.menuBar()->findChild<QAction*>(QStringLiteral("quitAction"));
    ASSERT_TRUE(quitAction);
    EXPECT_EQ(quitAction->shortcut(), QuitKey::sequence());
    quitAction->trigger();
    EXPECT_EQ(quits, 1);
}
