// A session of model answers as a person has one, through the app's own model
// client to a local Ollama server on 127.0.0.1 (a fake one): ten questions,
// each in a new chat; a Lab reading of a running test's days; a page made
// from an answer and its window closed with Alt+F4; Forget Everything; then
// Ctrl+Q. In the real main window, by clicks at each control's place and
// keys, the event loop run between steps, and the app's own event loop at
// the end for the quit. Every answer carries a check of its data across the
// model's wait; a check released once too often damaged memory inside Qt,
// which showed as a crash a few answers in, or at the quit as "shared QObject
// was deleted directly". So the app must live through all of it, quit with
// status 0 and warn of no shared QObject.
#include "JourneySteps.h"
#include "PersonInput.h"
#include "WindowFixture.h"

#include "advisor/OllamaClient.h"
#include "app/Palettes.h"
#include "app/archive/WidgetArchiveDialogs.h"
#include "app/artifactwindow/PageWindow.h"
#include "app/chat/ComposerParts.h"
#include "app/chat/Conversation.h"
#include "app/chat/MessageRow.h"
#include "app/pages/PageFactory.h"
#include "app/pages/lab/LabPage.h"
#include "artifacts/PageNarrative.h"
#include "lab/LabReceipt.h"
#include "stores/ChatStore.h"
#include "support/FakeHttpServer.h"
#include "support/LabHistory.h"
#include "support/LogCapture.h"
#include "support/Printers.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace vitrel::test::modeljourney {
namespace {

// Declared here, so that these hide any helper of the same name in the batch.
using journey::kLongAnswer;
using journey::ollamaReply;
using journey::rowOf;
using journey::shown;
using person::bringToFront;
using person::clickOn;
using person::settle;
using person::settleUntil;

// Long enough for a reply from the local server on a busy machine, in the
// sanitizer build too.
constexpr int kAnswerWait = 20'000;

const QString kLabReading = QStringLiteral("The evenings so far look calm and regular.");

class ModelJourneyTest : public WindowFixture {
protected:
    FakeHttpServer ollamaServer;
    std::unique_ptr<PageWindows> pages;
    QAction* forgetItem = nullptr;
    std::optional<LogCapture> log;
    // The chat calls the server answered, by kind.
    int questionsAsked = 0;
    int readingsAsked = 0;
    int pageWordsAsked = 0;

    void SetUp() override {
        log.emplace();
        QApplication::setPalette(lightPalette());
        // Four months of days: enough for the Lab and for a page with charts.
        ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), archiveFile(labHistory(now.date(), 120))));
        ollamaServer.setHandler([this](const HttpRequest& r) {
            if (r.target == "/api/tags")
                return HttpResponse::json(QByteArray(R"({"models":[{"name":"llama3.2:3b"}]})"));
            if (r.target == "/api/show")
                return HttpResponse::json(QByteArray(R"({"model_info":{"llama.context_length":8192}})"));
            if (r.target != "/api/chat") return HttpResponse::json(QByteArray("{}"), 404);
            const QJsonArray messages = r.json().value(QStringLiteral("messages")).toArray();
            const QString system =
                messages.isEmpty() ? QString()
                                   : messages.first().toObject().value(QStringLiteral("content")).toString();
            if (system == PageBuilder::narrativePrompt) {
                ++pageWordsAsked;
                return ollamaReply(QStringLiteral(
                    R"({"title":"Your sleep, two weeks","summary":"Your nights held steady, and the earlier evenings brought the most deep sleep.","points":["Bedtime moved earlier"],"next":["Keep the earlier bedtime"]})"));
            }
            if (system == LabReceipt::system) {
                ++readingsAsked;
                return ollamaReply(kLabReading);
            }
            ++questionsAsked;
            return ollamaReply(kLongAnswer);
        });
        hooks.page = PageFactory::make;
        // The File menu's command, as the app fills it.
        hooks.fillFileMenu = [this](QMenu* file, QWidget* parent) {
            model->setArchiveDialogs(std::make_shared<WidgetArchiveDialogs>(parent));
            forgetItem = file->addAction(QStringLiteral("Forget Everything on This Computer\u2026"),
                                         model.get(), [this] { model->forgetEverything(); });
            forgetItem->setObjectName(QStringLiteral("forgetAction"));
        };
        // No quit hook: Ctrl+Q asks the application to quit, as in the app.

        // The app's own model client and server look, to the local server:
        // no scripted answer stands in for them.
        OllamaEndpoint endpoint;
        endpoint.base = ollamaServer.base();
        endpoint.tagsTimeoutSeconds = 5;
        endpoint.showTimeoutSeconds = 5;
        endpoint.chatTimeoutSeconds = 30;
        AppModel::Dependencies d = deps();
        d.answer = nullptr;
        d.ollamaModels = nullptr;
        d.services.endpoints.ollama = endpoint;
        d.services.catalog = std::make_shared<OllamaClient::Catalog>(endpoint);
        model = std::make_unique<AppModel>(std::move(d));
        pages = std::make_unique<PageWindows>(*model);
        pageOpener = [this](const QUuid& id) { pages->open(id); };
    }

    void TearDown() override {
        if (pages) pages->closeAll();
        pages.reset(); // the page windows go before the model they read
        WindowFixture::TearDown();
        log.reset();
    }

    // Qt's warnings of an object released once too often.
    std::vector<QString> sharedObjectWarnings() const {
        std::vector<QString> out;
        for (const QString& text : log->containing(QStringLiteral("shared QObject")))
            out.push_back(text);
        return out;
    }

    QWidget* newChatButton() const {
        return window->sidebar()->findChild<QWidget*>(QStringLiteral("newChat"));
    }
    // The chat and answer on screen, once the answer is there.
    const ChatSession* chatOnScreen() const { return journey::chatOnScreen(*model, *window); }
    // What the data folder holds, as the app left it.
    QStringList entries() const {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    // "New chat", the question typed and Return; its answer comes from the
    // local server, stored and on screen.
    void askInANewChat(const QString& question, int asked) {
        ASSERT_TRUE(clickOn(newChatButton()));
        Conversation* chat = window->conversation();
        ASSERT_EQ(window->currentPage(), chat);
        auto* field = chat->findChild<QuestionField*>(QStringLiteral("questionField"));
        ASSERT_TRUE(clickOn(field));
        QTest::keyClicks(field, question);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(settleUntil(
            [&] {
                const ChatSession* c = chatOnScreen();
                return model->waitingIDs().isEmpty() && c && c->messages.size() == 2;
            },
            kAnswerWait))
            << "no answer to question " << asked;
        const ChatSession* c = chatOnScreen();
        EXPECT_EQ(c->messages.front().content, question);
        EXPECT_EQ(c->messages.back().content, kLongAnswer);
        EXPECT_EQ(model->sessions().size(), asked) << "each question in a chat of its own";
        EXPECT_EQ(questionsAsked, asked);
        EXPECT_TRUE(rowOf(*chat, c->messages.back().id)) << "the answer is on screen";
        ASSERT_TRUE(window->isVisible());
    }
};

} // namespace

TEST_F(ModelJourneyTest, TenQuestionsALabReadingAPageForgetEverythingAndQuit) {
    open();
    window->resize(1100, 720);
    ASSERT_TRUE(bringToFront(window.get()));
    ASSERT_TRUE(settleUntil([this] { return model->modelReady(); }, kAnswerWait))
        << "the local model is found";

    // Ten questions, each in a new chat.
    const QStringList topics{QStringLiteral("sleep"),      QStringLiteral("training"),
                             QStringLiteral("heart rate"), QStringLiteral("steps"),
                             QStringLiteral("deep sleep"), QStringLiteral("bedtime"),
                             QStringLiteral("recovery"),   QStringLiteral("weight"),
                             QStringLiteral("meals"),      QStringLiteral("mornings")};
    for (int i = 0; i < topics.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "question " << i + 1);
        askInANewChat(QStringLiteral("How was my %1 in the last two weeks?").arg(topics[i]), i + 1);
        if (HasFatalFailure()) return;
    }
    ASSERT_EQ(ChatStore(dir.path(), systemClock()).load().chats.size(), 10) << "the ten chats are stored";

    // A Lab test started from the wizard, and its days read: "Ask about the days so far".
    click(QStringLiteral("lab"));
    settle();
    journey::startMagnesiumTest();
    if (HasFatalFailure()) return;
    ASSERT_EQ(model->labExperiments().size(), 1u);
    const QString testID = model->labExperiments().front().id;
    auto* ask = qobject_cast<QPushButton*>(shown(QStringLiteral("askDays")));
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->text(), QStringLiteral("Ask about the days so far"));
    ASSERT_TRUE(clickOn(ask));
    ASSERT_TRUE(settleUntil([] { return shown(QStringLiteral("stewardReply")) != nullptr; }, kAnswerWait))
        << "the reading is shown";
    EXPECT_EQ(readingsAsked, 1);
    ASSERT_EQ(model->labExperiments().size(), 1u);
    EXPECT_EQ(model->labExperiments().front().id, testID);
    EXPECT_EQ(model->labExperiments().front().replies.size(), 1u) << "the reading is kept with its test";
    ASSERT_TRUE(window->isVisible());

    // "Make a page" from the first chat's answer; its window opens with the page.
    const ChatSession first = model->sessions().back();
    ASSERT_EQ(first.messages.size(), 2);
    click(SidebarKey::chat(first.id));
    settle();
    ASSERT_EQ(window->conversation()->chat(), first.id);
    MessageRow* row = rowOf(*window->conversation(), first.messages.back().id);
    ASSERT_TRUE(row);
    ASSERT_TRUE(clickOn(row->findChild<QPushButton*>(QStringLiteral("makePage"))));
    std::optional<QUuid> pageID;
    ASSERT_TRUE(settleUntil(
        [&] { return (pageID = journey::pageOfLastAnswer(*model, first.id)).has_value(); }, kAnswerWait))
        << "the page is made";
    EXPECT_EQ(pageWordsAsked, 1);
    ASSERT_TRUE(model->artifact(*pageID)) << "the page is stored";
    ASSERT_TRUE(settleUntil([&] { return pages->window(*pageID) && pages->window(*pageID)->isVisible(); },
                            kAnswerWait));
    QPointer<PageWindow> pageWindow = pages->window(*pageID);
    ASSERT_TRUE(pageWindow->webView());
    EXPECT_EQ(journey::shownHeading(pageWindow), model->artifact(*pageID)->title)
        << "the window shows the page";

    // Alt+F4 on the page's window: it closes and goes; the main window stays.
    ASSERT_TRUE(bringToFront(pageWindow));
    ASSERT_TRUE(journey::closeAsAltF4Does(pageWindow));
    ASSERT_TRUE(settleUntil([&] { return pageWindow.isNull(); }, 5000)) << "the page window is gone";
    ASSERT_TRUE(window->isVisible());
    EXPECT_TRUE(model->artifact(*pageID)) << "closing the window keeps the page";

    // Forget Everything on This Computer, from the File menu.
    ASSERT_TRUE(bringToFront(window.get()));
    QString asked;
    journey::forgetEverything(window.get(), forgetItem, /*byMenu=*/true, &asked);
    if (HasFatalFailure()) return;
    EXPECT_EQ(asked, QStringLiteral("forgetAlert"));
    ASSERT_TRUE(window->isVisible());
    EXPECT_TRUE(model->sessions().isEmpty());
    EXPECT_TRUE(model->labExperiments().empty());
    EXPECT_FALSE(model->artifact(*pageID));
    EXPECT_EQ(entries(), QStringList()) << "every file went";
    EXPECT_EQ(questionsAsked + readingsAsked + pageWordsAsked, 12) << "no model call after the forget";

    // Ctrl+Q, and the app's own event loop ends as the app's does.
    ASSERT_TRUE(bringToFront(window.get()));
    QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
    QTest::keyClick(keys, Qt::Key_Q, Qt::ControlModifier);
    // A quit that never comes ends the loop with a code of its own.
    QTimer late;
    late.setSingleShot(true);
    QObject::connect(&late, &QTimer::timeout, [] { QCoreApplication::exit(3); });
    late.start(kAnswerWait);
    const int status = QApplication::exec();
    EXPECT_EQ(status, 0) << (status == 3 ? "Ctrl+Q did not quit" : "the app quit with a failure");
    // What main() does after its loop, then the model goes.
    pages->closeAll();
    pages.reset();
    window.reset();
    settle();
    model.reset();
    settle();
    EXPECT_EQ(entries(), QStringList()) << "nothing was written after the forget";
    EXPECT_EQ(sharedObjectWarnings(), std::vector<QString>());
}

} // namespace vitrel::test::modeljourney
