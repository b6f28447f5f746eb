// The chat driven as a person drives it, in the real main window, shown and
// active: clicks at each control's place in the window, typing into the
// question box and Return, the event loop run between steps. The model is a
// local Ollama server on 127.0.0.1 (a fake one); the pages open in their own
// windows as in the app. Each journey ends with the app alive and its outcome
// both stored and on screen. Pictures in light and dark are saved for a look.
#include "JourneySteps.h"
#include "PersonInput.h"
#include "WindowFixture.h"

#include "app/Palettes.h"
#include "app/artifactwindow/ArtifactWebView.h"
#include "app/artifactwindow/PageWindow.h"
#include "app/chat/ComposerParts.h"
#include "app/chat/Conversation.h"
#include "app/chat/MessageRow.h"
#include "app/kit/widgets/Buttons.h"
#include "artifacts/ArtifactStore.h"
#include "artifacts/PageNarrative.h"
#include "stores/ChatStore.h"
#include "support/FakeHttpServer.h"
#include "support/LabHistory.h"
#include "support/Printers.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVariant>
#include <QWindow>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vitrel::test::chatjourney {

// Declared here, so that these hide any helper of the same name in the batch.
using journey::kLongAnswer;
using journey::offered;
using journey::ollamaReply;
using journey::rowOf;
using journey::shownHeading;
using person::bringToFront;
using person::clickOn;
using person::saveLooks;
using person::settle;

namespace {

class ChatJourneyTest : public WindowFixture {
protected:
    FakeHttpServer ollamaServer;
    std::unique_ptr<PageWindows> pages;
    int pageWordsAsked = 0;

    void SetUp() override {
        // Days to answer from: an answer can become a page with charts.
        ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), archiveFile(labHistory(now.date(), 60))));
        const journey::LocalModel local = journey::localModel(ollamaServer, [this](const HttpRequest& r) {
            const QJsonArray messages = r.json().value(QStringLiteral("messages")).toArray();
            const QString system =
                messages.isEmpty() ? QString()
                                   : messages.first().toObject().value(QStringLiteral("content")).toString();
            if (system != PageBuilder::narrativePrompt) return ollamaReply(kLongAnswer);
            ++pageWordsAsked;
            return ollamaReply(QStringLiteral(
                R"({"title":"Your sleep, two weeks","summary":"Your nights held steady, and the earlier evenings brought the most deep sleep.","points":["Bedtime moved earlier"],"next":["Keep the earlier bedtime"]})"));
        });
        ollama = local.models;
        answer = local.answer;
    }

    void TearDown() override {
        pages.reset(); // the page windows go before the model they read
        WindowFixture::TearDown();
    }

    // The app as it starts: the main window shown and active, pages opening
    // in their own windows, and the local model found.
    MainWindow& start(QSize size = QSize(1100, 720)) {
        if (!model) make();
        pages = std::make_unique<PageWindows>(*model);
        pageOpener = [this](const QUuid& id) { pages->open(id); };
        MainWindow& w = open();
        w.resize(size);
        EXPECT_TRUE(bringToFront(&w));
        EXPECT_TRUE(QTest::qWaitFor([this] { return model->modelReady(); }, 10000))
            << "the local model is found";
        settle();
        return w;
    }

    QWidget* newChatButton() const {
        return window->sidebar()->findChild<QWidget*>(QStringLiteral("newChat"));
    }
    // A click on a sidebar row, at its place in the window.
    testing::AssertionResult pick(const QString& key) {
        QTreeWidget* list = window->sidebar()->list();
        QTreeWidgetItem* item = window->sidebar()->item(key);
        if (!item) return testing::AssertionFailure() << "no row " << key.toStdString();
        list->scrollToItem(item);
        const QPoint at = list->viewport()->mapTo(window.get(), list->visualItemRect(item).center());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        settle();
        return testing::AssertionSuccess();
    }
    QPushButton* button(MessageRow* row, const char* name) const {
        return row ? row->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
    }
    // The window of a page, once open and showing the page itself.
    PageWindow* pageWindowShowing(const QUuid& id) const {
        PageWindow* pw = pages->window(id);
        if (!pw || !pw->isVisible() || pw->isGone() || !pw->webView()) return nullptr;
        return pw;
    }
    const ChatTurn* storedTurn(const QUuid& chat, const QUuid& turnID) const {
        for (const ChatSession& s : model->sessions())
            if (s.id == chat)
                for (const ChatTurn& t : s.messages)
                    if (t.id == turnID) return &t;
        return nullptr;
    }
    // The chats as a restart reads them.
    QList<ChatSession> chatsOnDisk() const { return ChatStore(dir.path(), systemClock()).load().chats; }
};

} // namespace

// Ask in a new chat, make a page from the answer, and open it again later
// from its answer.
TEST_F(ChatJourneyTest, AskAQuestionMakeAPageFromTheAnswerAndOpenIt) {
    MainWindow& w = start();
    ASSERT_TRUE(clickOn(newChatButton()));
    Conversation* chat = w.conversation();
    ASSERT_EQ(w.currentPage(), chat);
    auto* field = chat->findChild<QuestionField*>(QStringLiteral("questionField"));
    ASSERT_TRUE(clickOn(field));
    QTest::keyClicks(field, QStringLiteral("Chart my sleep for the last two weeks"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return model->waitingIDs().isEmpty() && !model->sessions().isEmpty() &&
                   model->sessions().front().messages.size() == 2;
        },
        10000));
    settle();
    const QUuid chatID = model->sessions().front().id;
    const ChatTurn reply = model->sessions().front().messages.back();
    ASSERT_EQ(reply.content, kLongAnswer) << "the local model's answer is stored";
    ASSERT_EQ(chatsOnDisk().size(), 1);
    MessageRow* row = rowOf(*chat, reply.id);
    ASSERT_TRUE(row);
    EXPECT_EQ(offered(row), QStringList({QStringLiteral("make"), QStringLiteral("copy")}));
    EXPECT_TRUE(
        row->findChild<QLabel*>(QStringLiteral("answerText"))->text().contains(QStringLiteral("deep sleep")));
    EXPECT_TRUE(field->toPlainText().isEmpty()) << "the question left the box";

    // "Make a page": the page is made with the local model's words and opens at once.
    ASSERT_TRUE(clickOn(button(row, "makePage")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const ChatTurn* t = storedTurn(chatID, reply.id);
            return t && t->artifactID && !model->pagingTurnID();
        },
        10000));
    const QUuid pageID = *storedTurn(chatID, reply.id)->artifactID;
    EXPECT_EQ(pageWordsAsked, 1);
    const std::optional<AdvisorArtifact> page = model->artifact(pageID);
    ASSERT_TRUE(page) << "the page is stored";
    EXPECT_EQ(page->sessionID, chatID);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageWindowShowing(pageID) != nullptr; }, 10000));
    PageWindow* shown = pageWindowShowing(pageID);
    EXPECT_EQ(shown->windowTitle(), page->title);
    EXPECT_EQ(shownHeading(shown), page->title) << "the window shows the page itself";
    ASSERT_EQ(chatsOnDisk().size(), 1);
    EXPECT_EQ(chatsOnDisk().front().messages.back().artifactID, std::optional<QUuid>(pageID))
        << "the answer keeps its page after a restart";

    // The answer now opens its page; the person closes the window and opens it again from there.
    ASSERT_TRUE(bringToFront(&w));
    EXPECT_EQ(offered(row), QStringList({QStringLiteral("open"), QStringLiteral("copy")}));
    QPointer<PageWindow> closing = shown;
    shown->close();
    settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 5000));
    ASSERT_TRUE(clickOn(button(row, "openPage")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageWindowShowing(pageID) != nullptr; }, 10000));
    EXPECT_EQ(pageWindowShowing(pageID)->windowTitle(), page->title);
    EXPECT_EQ(openedPages, std::vector<QUuid>({pageID, pageID}));

    // The app is alive, the chat on screen with its answer and page.
    ASSERT_TRUE(bringToFront(&w));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(model->place(), Place::chat(chatID));
    EXPECT_EQ(offered(row), QStringList({QStringLiteral("open"), QStringLiteral("copy")}));
    saveLooks(&w, QStringLiteral("chat-journey/answer-with-page"));
}

// Two chats with answers and a page between them: whatever was on screen
// before, each answer shows its own buttons, and "Make a page" still makes
// the page of that answer's chat.
TEST_F(ChatJourneyTest, SwitchBetweenTwoChatsAndAPageAndEachAnswerKeepsItsButtons) {
    make();
    ChatSession older = chatNamed(QStringLiteral("Sleep this fortnight"));
    const ChatTurn olderPage = turn(QStringLiteral("assistant"), kLongAnswer);
    const ChatTurn olderShort = turn(QStringLiteral("assistant"), QStringLiteral("Glad it helps."));
    older.messages << turn(QStringLiteral("user"), QStringLiteral("Chart my sleep for the last two weeks"))
                   << olderPage << turn(QStringLiteral("user"), QStringLiteral("Thanks!")) << olderShort;
    ChatSession newer = chatNamed(QStringLiteral("Training weeks"));
    newer.createdAt = newer.updatedAt = QStringLiteral("2026-12-10T08:00:00Z");
    const ChatTurn newerPage = turn(QStringLiteral("assistant"), kLongAnswer);
    ChatTurn newerOpen = turn(QStringLiteral("assistant"), kLongAnswer);
    ArtifactSpec spec;
    spec.title = QStringLiteral("Training weeks");
    spec.blocks.append(block::Intro{QStringLiteral("Training"), QStringLiteral("Your weeks compared.")});
    const AdvisorArtifact made = newArtifact(newer.id, spec, now);
    ASSERT_TRUE(ArtifactStore(dir.path(), systemClock()).save({made}).ok());
    newerOpen.artifactID = made.id;
    newer.messages << turn(QStringLiteral("user"), QStringLiteral("Compare my sleep with the week before"))
                   << newerPage << turn(QStringLiteral("user"), QStringLiteral("And as a chart?"))
                   << newerOpen;
    model->setSessions({newer, older});
    MainWindow& w = start();

    const QStringList makes{QStringLiteral("make"), QStringLiteral("copy")};
    const QStringList copyOnly{QStringLiteral("copy")};
    const QStringList opens{QStringLiteral("open"), QStringLiteral("copy")};
    struct Shown {
        QUuid answer;
        QStringList buttons;
    };
    const std::vector<Shown> olderAnswers{{olderPage.id, makes}, {olderShort.id, copyOnly}};
    const std::vector<Shown> newerAnswers{{newerPage.id, makes}, {newerOpen.id, opens}};
    const QString olderKey = SidebarKey::chat(older.id);
    const QString newerKey = SidebarKey::chat(newer.id);
    const struct {
        const char* name;
        QString from; // empty: the "New chat" button
        QString to;
        QUuid chat;
        const std::vector<Shown>* answers;
    } ways[] = {
        {"chat to the other chat", newerKey, olderKey, older.id, &olderAnswers},
        {"and back", olderKey, newerKey, newer.id, &newerAnswers},
        {"page to chat", QStringLiteral("sleep"), olderKey, older.id, &olderAnswers},
        {"chat to itself", olderKey, olderKey, older.id, &olderAnswers},
        {"a new chat to an old one", QString(), olderKey, older.id, &olderAnswers},
        {"a new chat to the other old one", QString(), newerKey, newer.id, &newerAnswers},
        {"page to the chat last shown", QStringLiteral("home"), newerKey, newer.id, &newerAnswers},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        if (way.from.isEmpty())
            ASSERT_TRUE(clickOn(newChatButton()));
        else
            ASSERT_TRUE(pick(way.from));
        ASSERT_TRUE(pick(way.to));
        ASSERT_EQ(w.currentPage(), w.conversation());
        ASSERT_EQ(w.conversation()->chat(), way.chat);
        for (const Shown& answer : *way.answers) {
            MessageRow* row = rowOf(*w.conversation(), answer.answer);
            ASSERT_TRUE(row);
            EXPECT_EQ(offered(row), answer.buttons);
        }
    }

    // The newer chat's answers, one to make a page from and one with its page, in both sizes and looks.
    saveLooks(&w, QStringLiteral("chat-journey/answers"));
    // The rest at the smallest size, where the answers' buttons have the least room.
    w.resize(880, 560);
    settle();

    // From the newer chat to the older one, "Make a page" makes the older chat's page.
    ASSERT_TRUE(pick(olderKey));
    ASSERT_TRUE(clickOn(button(rowOf(*w.conversation(), olderPage.id), "makePage")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const ChatTurn* t = storedTurn(older.id, olderPage.id);
            return t && t->artifactID && !model->pagingTurnID();
        },
        10000));
    const QUuid pageID = *storedTurn(older.id, olderPage.id)->artifactID;
    ASSERT_TRUE(model->artifact(pageID));
    EXPECT_EQ(model->artifact(pageID)->sessionID, older.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageWindowShowing(pageID) != nullptr; }, 10000));
    ASSERT_TRUE(bringToFront(&w));
    EXPECT_EQ(offered(rowOf(*w.conversation(), olderPage.id)), opens);
    EXPECT_EQ(offered(rowOf(*w.conversation(), olderShort.id)), copyOnly);
    for (const ChatSession& c : chatsOnDisk())
        if (c.id == older.id) {
            EXPECT_EQ(c.messages[1].artifactID, std::optional<QUuid>(pageID));
        }
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(model->place(), Place::chat(older.id));
}

// A page open in its window, its chat deleted from the sidebar's menu: the
// window says at once that the page is gone, and the page and chat are no
// longer stored.
TEST_F(ChatJourneyTest, DeleteTheChatOfAnOpenPageAndItsWindowSaysItIsGone) {
    make();
    ChatSession chat = chatNamed(QStringLiteral("Sleep this fortnight"));
    ArtifactSpec spec;
    spec.title = QStringLiteral("Your sleep, two weeks");
    spec.blocks.append(block::Intro{QStringLiteral("Sleep"), QStringLiteral("Your nights held steady.")});
    spec.blocks.append(block::Todo{QStringLiteral("Try"), {QStringLiteral("Bed by 23:00")}});
    const AdvisorArtifact made = newArtifact(chat.id, spec, now);
    ASSERT_TRUE(ArtifactStore(dir.path(), systemClock()).save({made}).ok());
    ChatTurn reply = turn(QStringLiteral("assistant"), kLongAnswer);
    reply.artifactID = made.id;
    chat.messages << turn(QStringLiteral("user"), QStringLiteral("Chart my sleep for the last two weeks"))
                  << reply;
    ChatSession other = chatNamed(QStringLiteral("Training weeks"));
    other.messages << turn(QStringLiteral("user"), QStringLiteral("Compare my training weeks"))
                   << turn(QStringLiteral("assistant"), kLongAnswer);
    model->setSessions({chat, other});
    MainWindow& w = start();

    ASSERT_TRUE(pick(SidebarKey::chat(chat.id)));
    ASSERT_TRUE(clickOn(button(rowOf(*w.conversation(), reply.id), "openPage")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageWindowShowing(made.id) != nullptr; }, 10000));
    QPointer<PageWindow> pageWindow = pageWindowShowing(made.id);

    // Right-click on the chat's row, then "Delete" in its menu.
    ASSERT_TRUE(bringToFront(&w));
    QTreeWidget* list = w.sidebar()->list();
    QTreeWidgetItem* item = w.sidebar()->item(SidebarKey::chat(chat.id));
    ASSERT_TRUE(item);
    const QPoint at = list->viewport()->mapTo(&w, list->visualItemRect(item).center());
    QTest::mouseClick(w.windowHandle(), Qt::RightButton, {}, at);
    ASSERT_TRUE(
        QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 5000));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QAction* del = menu->findChild<QAction*>(QStringLiteral("deleteChat"));
    ASSERT_TRUE(del);
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(del).center());
    settle();

    ASSERT_TRUE(pageWindow);
    EXPECT_TRUE(pageWindow->isVisible());
    EXPECT_TRUE(pageWindow->isGone());
    EXPECT_EQ(pageWindow->windowTitle(), QStringLiteral("This page is gone"))
        << "the window keeps the deleted chat's page title";
    EXPECT_EQ(pageWindow->findChild<QLabel*>(QStringLiteral("goneTitle"))->text(),
              QStringLiteral("This page is gone"));
    EXPECT_EQ(pageWindow->findChild<QLabel*>(QStringLiteral("goneDetail"))->text(),
              QStringLiteral("It was removed with its chat."));
    EXPECT_FALSE(model->artifact(made.id)) << "the page left the store";
    const QList<ChatSession> kept = chatsOnDisk();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.front().id, other.id);
    EXPECT_FALSE(w.sidebar()->item(SidebarKey::chat(chat.id)));
    EXPECT_EQ(model->place(), Place::chat(other.id));
    EXPECT_TRUE(w.isVisible());
    // The window follows the look while it stays open.
    const QPalette light = QApplication::palette();
    QApplication::setPalette(darkPalette());
    settle();
    EXPECT_EQ(pageWindow->palette().color(QPalette::Window), darkPalette().color(QPalette::Base));
    QApplication::setPalette(light);
    settle();
    EXPECT_EQ(pageWindow->palette().color(QPalette::Window), light.color(QPalette::Base));
    saveLooks(pageWindow, QStringLiteral("chat-journey/page-gone"),
              {pageWindow->sizeHint(), pageWindow->minimumSize()});
}

} // namespace vitrel::test::chatjourney
