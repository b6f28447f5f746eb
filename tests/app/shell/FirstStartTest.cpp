// A first start on a computer with no on-device model: the chat says how to
// get an answer, posts nothing it cannot send, and notices a local Ollama
// server started after the app.
#include "WindowFixture.h"

#include "advisor/OllamaClient.h"
#include "app/Palettes.h"
#include "app/chat/ComposerParts.h"
#include "app/chat/Conversation.h"
#include "app/kit/widgets/ClampedLabel.h"
#include "app/pages/PageFactory.h"
#include "app/shell/AboutDialog.h"
#include "app/shell/SettingsWindow.h"
#include "support/FakeHttpServer.h"
#include "support/Printers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QThreadPool>
#include <QToolButton>

using namespace vitrel;
using namespace vitrel::test;

namespace {

const QByteArray kTags = R"({"models":[{"name":"llama3.2:3b"},{"name":"qwen3:8b"}]})";

class FirstStartTest : public WindowFixture {
protected:
    // Where the app looks for Ollama: nothing listens there until the test
    // starts a server.
    QUrl ollamaBase = FakeHttpServer::refusingBase();
    std::unique_ptr<FakeHttpServer> server;
    int modelSettingsOpened = 0;
    std::vector<AdvisorModelKind> askedModels;
    int ollamaLooks = 0;

    void SetUp() override {
        ollama = [this]() {
            ++ollamaLooks;
            OllamaEndpoint endpoint;
            endpoint.base = ollamaBase;
            endpoint.tagsTimeoutSeconds = 5;
            return OllamaClient::models(endpoint);
        };
        answer = [this](AdvisorRequest, AdvisorModelKind kind,
                        std::optional<QString>) -> QCoro::Task<AdvisorResult<AdvisorAnswer>> {
            askedModels.push_back(kind);
            co_return AdvisorAnswer{QStringLiteral("You slept 7 h a night."), QString(), QString()};
        };
        hooks.openModelSettings = [this] { ++modelSettingsOpened; };
    }

    // The app, shown, with its first look at Ollama done.
    MainWindow& start() {
        MainWindow& w = open();
        w.resize(1100, 720);
        EXPECT_TRUE(QTest::qWaitFor([this] { return model->ollamaNote().has_value(); }, 10000));
        w.sidebar()->newChatAction()->trigger();
        QTest::qWait(0);
        return w;
    }

    // Ollama starts, a few seconds after the app last looked.
    void startOllama() {
        server = std::make_unique<FakeHttpServer>();
        server->respond(HttpResponse::json(kTags));
        ollamaBase = server->base();
        now = now.addSecs(AppModel::kOllamaLookInterval + 1);
    }

    QWidget* wayForward() const { return window->conversation()->findChild<QWidget*>(QStringLiteral("wayForward")); }
    QuestionField* field() const { return window->conversation()->findChild<QuestionField*>(QStringLiteral("questionField")); }
    SendButton* sendButton() const { return window->conversation()->findChild<SendButton*>(QStringLiteral("sendButton")); }
    qsizetype turns() const {
        return model->sessions().isEmpty() ? 0 : model->sessions().front().messages.size();
    }

    // Whatever a send set going has run: the work on the pool and what it
    // posted back, twice over for a hop of the answer.
    static void drain() {
        for (int i = 0; i < 3; ++i) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
    }

    static void settle() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // Every text a person can read or hear in what `root` shows: labels,
    // buttons and their menus, list entries, fields' hints, tooltips and the
    // names read aloud, and the menu bar's menus.
    static QStringList shownTexts(QWidget* root) {
        QStringList out;
        const auto menuTexts = [&out](const auto& self, const QMenu* menu) -> void {
            for (const QAction* a : menu->actions()) {
                out << a->text() << a->toolTip();
                if (a->menu()) self(self, a->menu());
            }
        };
        QList<QWidget*> all = root->findChildren<QWidget*>();
        all.prepend(root);
        for (QWidget* w : all) {
            if (qobject_cast<QMenuBar*>(w)) {
                for (const QAction* a : w->actions())
                    if (a->menu()) menuTexts(menuTexts, a->menu());
                continue;
            }
            if (!w->isVisible()) continue;
            out << w->toolTip() << w->accessibleName();
            if (auto* l = qobject_cast<kit::ClampedLabel*>(w)) out << l->fullText();
            if (auto* l = qobject_cast<QLabel*>(w)) out << l->text();
            if (auto* b = qobject_cast<QAbstractButton*>(w)) out << b->text();
            if (auto* t = qobject_cast<QToolButton*>(w); t && t->menu()) menuTexts(menuTexts, t->menu());
            if (auto* box = qobject_cast<QComboBox*>(w))
                for (int i = 0; i < box->count(); ++i)
                    out << box->itemText(i);
            if (auto* e = qobject_cast<QLineEdit*>(w)) out << e->placeholderText() << e->text();
            if (auto* e = qobject_cast<QPlainTextEdit*>(w)) out << e->placeholderText();
        }
        return out;
    }
    static QStringList namingTheOnDeviceModel(QWidget* root) {
        QStringList out;
        for (const QString& text : shownTexts(root))
            if (text.contains(QLatin1String("Apple Intelligence"))) out << text;
        return out;
    }

    void save(QWidget* w, const QString& name) {
        QCoreApplication::processEvents(); // the layout passes the last change asked for
        const QImage image = w->grab().toImage();
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image.save(QDir(QCoreApplication::applicationDirPath()).filePath(name)));
    }
};

} // namespace

TEST_F(FirstStartTest, NoModelReachableShowsTheWayForwardAndPostsNothing) {
    MainWindow& w = start();
    EXPECT_EQ(model->model(), AdvisorModelKind::apple());
    EXPECT_EQ(model->ollamaNote(), QStringLiteral("Ollama is not running."));
    EXPECT_FALSE(model->modelReady());

    ASSERT_TRUE(wayForward());
    EXPECT_TRUE(wayForward()->isVisible());
    EXPECT_EQ(w.conversation()->findChild<QLabel*>(QStringLiteral("wayForwardText"))->text(),
              QStringLiteral("To get an answer, start Ollama with a model pulled, or add a cloud API key in "
                             "Settings."));
    // The on-device model this computer lacks is named nowhere: no line beside
    // the menu, and no choice in it.
    EXPECT_TRUE(w.conversation()->findChild<kit::ClampedLabel*>(QStringLiteral("modelNote"))->isHidden());
    auto* menuButton = w.conversation()->findChild<QToolButton*>(QStringLiteral("modelMenu"));
    ASSERT_TRUE(menuButton);
    EXPECT_EQ(menuButton->text(), QStringLiteral("Choose a model"));
    for (QAction* a : menuButton->menu()->actions())
        EXPECT_NE(a->text(), QStringLiteral("Apple Intelligence"));

    // A question that cannot go: the button stays grey, Return keeps it in the
    // composer, and nothing is posted or asked.
    QTest::keyClicks(field(), QStringLiteral("How did I sleep?"));
    EXPECT_FALSE(sendButton()->isEnabled());
    QTest::keyClick(field(), Qt::Key_Return);
    drain();
    EXPECT_EQ(turns(), 0);
    EXPECT_TRUE(askedModels.empty());
    EXPECT_EQ(model->draft(), QStringLiteral("How did I sleep?"));
    EXPECT_EQ(field()->toPlainText(), QStringLiteral("How did I sleep?"));
    EXPECT_TRUE(model->waitingIDs().isEmpty());
    EXPECT_TRUE(wayForward()->isVisible());

    // The button opens Settings at the model choice.
    auto* choose = wayForward()->findChild<QPushButton*>(QStringLiteral("chooseModel"));
    ASSERT_TRUE(choose);
    choose->click();
    EXPECT_EQ(modelSettingsOpened, 1);

    // The next start is the same first start: nothing was saved as a default.
    EXPECT_FALSE(settings->contains(AppModel::kDefaultModelKey));
}

TEST_F(FirstStartTest, OllamaStartedLaterIsNoticedWhenTheWindowComesBack) {
    MainWindow& w = start();
    QTest::keyClicks(field(), QStringLiteral("How did I sleep?"));
    ASSERT_FALSE(sendButton()->isEnabled());

    // The person starts Ollama in a terminal, then comes back to the window.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    startOllama();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    ASSERT_TRUE(QTest::qWaitFor([this] { return model->modelReady(); }, 10000));
    EXPECT_EQ(model->model(), AdvisorModelKind::ollama(QStringLiteral("llama3.2:3b")));
    EXPECT_EQ(model->ollamaModels(), (QStringList{QStringLiteral("llama3.2:3b"), QStringLiteral("qwen3:8b")}));
    EXPECT_FALSE(model->ollamaNote().has_value());
    EXPECT_FALSE(wayForward()->isVisible());
    EXPECT_TRUE(sendButton()->isEnabled());
    EXPECT_EQ(server->requests().size(), 1);
    // The saved default is still unset: the person's choice in Settings wins.
    EXPECT_FALSE(settings->contains(AppModel::kDefaultModelKey));

    // Coming back again at once does not ask again: the window decides as it
    // is activated, and a look would start at once.
    const int looks = ollamaLooks;
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QCoreApplication::processEvents();
    EXPECT_EQ(ollamaLooks, looks);
    EXPECT_EQ(server->requests().size(), 1);
}

TEST_F(FirstStartTest, OllamaStartedLaterIsNoticedOnSend) {
    start();
    startOllama();
    QTest::keyClicks(field(), QStringLiteral("How did I sleep?"));
    QTest::keyClick(field(), Qt::Key_Return);

    ASSERT_TRUE(QTest::qWaitFor([this] { return turns() == 2; }, 10000));
    ASSERT_EQ(askedModels.size(), 1u);
    EXPECT_EQ(askedModels.front(), AdvisorModelKind::ollama(QStringLiteral("llama3.2:3b")));
    EXPECT_EQ(model->sessions().front().messages.front().content, QStringLiteral("How did I sleep?"));
    EXPECT_TRUE(model->draft().isEmpty());
    EXPECT_FALSE(model->banner().has_value());
}

TEST_F(FirstStartTest, TheModelMenuLooksAgainAndASavedOnDeviceModelCountsAsNone) {
    // Saved on a computer that had one: here it names a model that can never answer.
    settings->setString(AppModel::kDefaultModelKey, QStringLiteral("apple"));
    MainWindow& w = start();
    startOllama();
    auto* menuButton = w.conversation()->findChild<QToolButton*>(QStringLiteral("modelMenu"));
    ASSERT_TRUE(menuButton);
    Q_EMIT menuButton->menu()->aboutToShow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !model->ollamaModels().isEmpty(); }, 10000));
    // The first model that can answer takes over; the saved text stays as it is.
    EXPECT_EQ(model->model(), AdvisorModelKind::ollama(QStringLiteral("llama3.2:3b")));
    EXPECT_EQ(menuButton->text(), QStringLiteral("llama3.2:3b"));
    EXPECT_FALSE(wayForward()->isVisible());
    EXPECT_EQ(settings->string(AppModel::kDefaultModelKey), QStringLiteral("apple"));
    // Picking one in the menu makes it the chat's model.
    // Picked, the menu is made anew and its actions deleted: found first, then triggered.
    QAction* picked = nullptr;
    for (QAction* a : menuButton->menu()->actions())
        if (a->text() == QStringLiteral("qwen3:8b")) picked = a;
    ASSERT_TRUE(picked);
    picked->trigger();
    EXPECT_EQ(model->model(), AdvisorModelKind::ollama(QStringLiteral("qwen3:8b")));
    EXPECT_FALSE(wayForward()->isVisible());
}

// Where this computer has no on-device model, no screen names it: every
// page, the chat, the routine editor and both tabs of Settings say what the
// rest of the app says ("Choose a model", and why nothing answers).
TEST_F(FirstStartTest, NoScreenNamesTheOnDeviceModelThisComputerLacks) {
    hooks.page = PageFactory::make;
    MainWindow& w = start();
    ASSERT_FALSE(model->onDeviceOffered());
    ASSERT_EQ(model->effectiveDefault(), AdvisorModelKind::apple()); // the stand-in for "no model"
    settle();
    EXPECT_EQ(namingTheOnDeviceModel(&w), QStringList()) << "the chat";
    for (const char* key : {"home", "lab", "routines", "training", "vo2", "bmi", "sleep", "nutrition"}) {
        click(QString::fromLatin1(key));
        settle();
        EXPECT_EQ(namingTheOnDeviceModel(&w), QStringList()) << key;
    }
    click(QStringLiteral("routines"));
    settle();
    auto* picker = w.findChild<QComboBox*>(QStringLiteral("routineModel"));
    ASSERT_TRUE(picker && picker->isVisible());
    EXPECT_EQ(picker->itemText(0), QStringLiteral("Choose a model"));
    EXPECT_EQ(picker->currentIndex(), 0);
    auto* problem = w.findChild<QLabel*>(QStringLiteral("routineModelProblem"));
    ASSERT_TRUE(problem);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return problem->text() == QStringLiteral("Ollama is not running."); }, 5000))
        << problem->text().toStdString();

    SettingsWindow settingsWindow(*model);
    settingsWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settingsWindow));
    for (int tab = 0; tab < settingsWindow.tabs()->count(); ++tab) {
        settingsWindow.tabs()->setCurrentIndex(tab);
        settle();
        EXPECT_EQ(namingTheOnDeviceModel(&settingsWindow), QStringList()) << "Settings tab " << tab;
    }
    settingsWindow.hide();

    // The chat and the routine editor as they read here, to be looked at.
    const QPalette original = QApplication::palette();
    for (const auto& [mode, palette] : {std::pair{QStringLiteral("light"), lightPalette()},
                                        std::pair{QStringLiteral("dark"), darkPalette()}}) {
        QApplication::setPalette(palette);
        for (const QSize size : {QSize(1100, 720), QSize(880, 560)}) {
            w.resize(size);
            for (const char* key : {"chat", "routines"}) {
                if (QLatin1String(key) == QLatin1String("chat"))
                    w.sidebar()->newChatAction()->trigger();
                else
                    click(QString::fromLatin1(key));
                settle();
                // The editor's model card in sight.
                if (auto* card = w.findChild<QComboBox*>(QStringLiteral("routineModel"));
                    card && card->isVisible())
                    for (QWidget* up = card->parentWidget(); up; up = up->parentWidget())
                        if (auto* area = qobject_cast<QScrollArea*>(up)) {
                            area->ensureWidgetVisible(card, 0, 160);
                            settle();
                            break;
                        }
                EXPECT_EQ(namingTheOnDeviceModel(&w), QStringList()) << key << ' ' << mode.toStdString();
                save(&w, QStringLiteral("no-on-device-%1-%2-%3x%4.png")
                             .arg(QLatin1String(key), mode)
                             .arg(size.width())
                             .arg(size.height()));
            }
        }
    }
    QApplication::setPalette(original);
}

// While Settings or the routine editor shows the local server's model, a stop
// of the server is noticed as quickly as a start, and both stop showing it.
// Nothing else asks a server that answers again.
TEST_F(FirstStartTest, OllamaStoppedIsNoticedWhileSettingsAndTheRoutineEditorShowItsModel) {
    ollamaLookTimer = std::chrono::milliseconds(40);
    hooks.page = PageFactory::make;
    startOllama();
    MainWindow& w = open();
    w.resize(1100, 720);
    ASSERT_TRUE(QTest::qWaitFor([this] { return model->modelReady(); }, 10000));
    const AdvisorModelKind served = AdvisorModelKind::ollama(QStringLiteral("llama3.2:3b"));
    ASSERT_EQ(model->effectiveDefault(), served);

    // Shown by nothing that lists the models: no look, however long it has been.
    now = now.addSecs(AppModel::kOllamaLookInterval + 1);
    int looks = ollamaLooks;
    QTest::qWait(300);
    EXPECT_EQ(ollamaLooks, looks);

    click(QStringLiteral("routines"));
    settle();
    auto* picker = w.findChild<QComboBox*>(QStringLiteral("routineModel"));
    ASSERT_TRUE(picker && picker->isVisible());
    EXPECT_EQ(picker->itemText(0), QStringLiteral("Default (llama3.2:3b)"));
    SettingsWindow settingsWindow(*model);
    settingsWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settingsWindow));
    QComboBox* general = settingsWindow.general()->picker();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return general->currentData().toString() == QStringLiteral("ollama:llama3.2:3b"); }, 5000));

    // Ollama stops, a few seconds after the last look.
    server.reset();
    ollamaBase = FakeHttpServer::refusingBase();
    const int looksBeforeTheStop = ollamaLooks;
    now = now.addSecs(AppModel::kOllamaLookInterval + 1);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return picker->itemText(0) == QStringLiteral("Choose a model"); }, 5000))
        << picker->itemText(0).toStdString();
    // Settings' own look on showing may still have been on its way when the
    // server went, and its failure alone marks the server off: the look the
    // moved clock calls for comes while both still show the model.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ollamaLooks > looksBeforeTheStop; }, 5000));
    EXPECT_EQ(general->currentIndex(), -1);
    EXPECT_FALSE(model->modelReady());
    auto* problem = w.findChild<QLabel*>(QStringLiteral("routineModelProblem"));
    ASSERT_TRUE(problem);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return problem->text() == QStringLiteral("Ollama is not running."); }, 5000));

    // Both closed: the looks follow the chat's needs again.
    settingsWindow.hide();
    click(QStringLiteral("home"));
    settle();
    ASSERT_TRUE(model->ollamaMarkedOff());
    looks = ollamaLooks;
    QTest::qWait(300);
    EXPECT_EQ(ollamaLooks, looks) << "the clock has not moved: the chat's own looks keep their interval";
}

// Ollama started while the window keeps its focus: nothing prompts a look, yet
// within a few seconds the chat, Settings and the next routine run all use
// the model it lists.
TEST_F(FirstStartTest, OllamaStartedLaterIsNoticedWithoutAFocusChange) {
    std::vector<std::optional<QString>> runModels;
    MainWindow& w = start();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QCoreApplication::processEvents(); // the activation's own look is done
    model->setReportRunner(
        [&runModels](ReportRoutine routine, ReportInput, ReportMemory memory, ReportTrigger, QString,
                     QString now, PhoneLibrary, std::optional<QString> modelName, bool, ReportVisual::Profile,
                     std::optional<ReportShell::Look>,
                     std::optional<ReportComposer::Send>) -> QCoro::Task<RoutineRunner::Outcome> {
            runModels.push_back(modelName);
            ReportRun run;
            run.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            run.routineID = routine.id;
            run.routineName = routine.name;
            run.ranAt = now;
            run.status = ReportRun::Status::generationFailed;
            co_return RoutineRunner::Outcome{run, memory};
        });
    SettingsWindow settingsWindow(*model); // made, not shown: showing it would look at Ollama
    QComboBox* picker = settingsWindow.general()->picker();
    auto* menuButton = w.conversation()->findChild<QToolButton*>(QStringLiteral("modelMenu"));
    ASSERT_TRUE(menuButton);
    ASSERT_EQ(menuButton->text(), QStringLiteral("Choose a model"));
    ASSERT_EQ(picker->currentIndex(), -1);

    startOllama();
    QElapsedTimer waited;
    waited.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menuButton->text() == QStringLiteral("llama3.2:3b"); }, 6000))
        << "still " << menuButton->text().toStdString() << " after " << waited.elapsed() << " ms";
    EXPECT_LE(waited.elapsed(), 6000);
    EXPECT_TRUE(w.isActiveWindow());
    EXPECT_EQ(model->model(), AdvisorModelKind::ollama(QStringLiteral("llama3.2:3b")));
    EXPECT_EQ(model->effectiveDefault(), AdvisorModelKind::ollama(QStringLiteral("llama3.2:3b")));
    EXPECT_EQ(picker->currentData().toString(), QStringLiteral("ollama:llama3.2:3b"));
    EXPECT_FALSE(wayForward()->isVisible());

    const QString routineID = ReportRoutine::builtIns().front().id;
    ASSERT_TRUE(QCoro::waitFor(model->runRoutine(routineID, ReportTrigger::onDemand, false)).has_value());
    ASSERT_EQ(runModels.size(), 1u);
    EXPECT_EQ(runModels.front(), QStringLiteral("llama3.2:3b"));
    // Nothing was saved by it, and once a model can answer the looks stop.
    EXPECT_FALSE(settings->contains(AppModel::kDefaultModelKey));
    const int looks = ollamaLooks;
    QTest::qWait(int(AppModel::kOllamaLookInterval) * 1000 + 500);
    EXPECT_EQ(ollamaLooks, looks);
}

// What a new user sees first, in both appearances; the pictures are kept
// in the build folder to be looked at.
TEST_F(FirstStartTest, PicturesOfTheFirstStartChatSettingsAndAbout) {
    MainWindow& w = start();
    const QPalette original = QApplication::palette();
    for (const auto& [mode, palette] : {std::pair{QStringLiteral("light"), lightPalette()},
                                        std::pair{QStringLiteral("dark"), darkPalette()}}) {
        QApplication::setPalette(palette);
        QTest::keyClicks(field(), QStringLiteral("How did I sleep?"));
        QTest::keyClick(field(), Qt::Key_Return);
        save(&w, QStringLiteral("first-start-chat-%1.png").arg(mode));
        field()->clear();

        SettingsWindow settingsWindow(*model);
        settingsWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&settingsWindow));
        save(&settingsWindow, QStringLiteral("settings-general-%1.png").arg(mode));
        settingsWindow.tabs()->setCurrentIndex(1);
        save(&settingsWindow, QStringLiteral("settings-keys-%1.png").arg(mode));

        AboutDialog about(&w);
        about.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        save(&about, QStringLiteral("about-%1.png").arg(mode));
    }
    QApplication::setPalette(original);
}
