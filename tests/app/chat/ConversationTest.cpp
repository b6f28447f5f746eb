/*
 * Drives a real Conversation view over a fixture model with key presses and clicks, and checks
 * both what the model holds and what the widgets show. The fixture puts a scripted coroutine in
 * place of the answering step, opens a new chat and waits for the window before it looks up the
 * field and the send button. A test then usually changes the model or sends a question, waits for
 * the result, and reads turns, draft, banner, key row or reader news.
 */
#include "app/chat/Conversation.h"
#include "app/chat/ComposerParts.h"
#include "app/chat/MessageRow.h"
#include "app/kit/reader/ReaderNews.h"
#include "app/kit/widgets/ClampedLabel.h"
#include "app/kit/widgets/Spinner.h"
#include "app/model/ModelFixture.h"
#include "support/Printers.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QToolButton>

using namespace vitrel;
using namespace vitrel::test;

namespace {

// The order in SetUp matters: the model is there to use only after make(), and the view needs both
// the model and the chat. The field and send pointers belong to the view and are valid only as
// long as it lives.
class ConversationTest : public ModelFixture {
protected:
    void SetUp() override {
        onDeviceReady = true; // the scripted answers stand for a model that can answer
        answer = [this](AdvisorRequest, AdvisorModelKind,
                        std::optional<QString>) -> QCoro::Task<AdvisorResult<AdvisorAnswer>> {
            // Counts the questions that got as far as being answered, so a test can tell a skipped
            // Return from one that asked. The lambda reaches `this` through its own object, so the
            // tests replace `answer` only after settle() has seen the running call end.
            ++asked;
            co_return AdvisorAnswer{QStringLiteral("You slept **7 h**."), QString(), QString()};
        };
        make();
        chat = model->newChat();
        QTest::qWait(0); // the selection lock goes on the next turn
        view = std::make_unique<Conversation>(*model, PageHost{});
        view->setChat(chat);
        view->resize(800, 600);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        field = view->findChild<QuestionField*>(QStringLiteral("questionField"));
        send = view->findChild<SendButton*>(QStringLiteral("sendButton"));
        ASSERT_TRUE(field && send);
    }
    // The view was built on a reference to the model, so it goes here, while the fixture still
    // holds the model.
    void TearDown() override { view.reset(); }

    // Counts questions and answers together in the first session, so one answered question gives
    // 2. With no session yet it gives 0 rather than calling front() on an empty list.
    qsizetype turns() const {
        return model->sessions().isEmpty() ? 0 : model->sessions().front().messages.size();
    }
    // Runs the event loop until no chat is waiting, and gives false after 5 seconds, so callers
    // assert it. It is true at once when nothing waits, so it means something only after an ask
    // has marked the chat.
    bool settle() {
        return QTest::qWaitFor([this] { return model->waitingIDs().isEmpty(); }, 5000);
    }

    int asked = 0;
    QUuid chat;
    std::unique_ptr<Conversation> view;
    QuestionField* field = nullptr;
    SendButton* send = nullptr;
};

} // namespace

TEST_F(ConversationTest, ReturnSendsShiftReturnBreaksTheLineBlankAndWaitingDoNot) {
    EXPECT_EQ(view->title(), QStringLiteral("New chat"));
    EXPECT_FALSE(send->isEnabled());

    // Blank: the button stays grey and Return reaches the model, which skips it.
    QTest::keyClicks(field, QStringLiteral("   "));
    EXPECT_EQ(model->draft(), QStringLiteral("   "));
    EXPECT_FALSE(send->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(turns(), 0);
    EXPECT_EQ(model->draft(), QStringLiteral("   "));

    // Shift+Return starts a new line and sends nothing.
    field->clear();
    QTest::keyClicks(field, QStringLiteral("How did I sleep"));
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(field, QStringLiteral("this week?"));
    EXPECT_EQ(model->draft(), QStringLiteral("How did I sleep\nthis week?"));
    EXPECT_EQ(turns(), 0);
    EXPECT_TRUE(send->isEnabled());

    // Return asks; the draft empties and both turns arrive.
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(settle());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(turns(), 2);
    EXPECT_TRUE(model->draft().isEmpty());
    EXPECT_TRUE(field->toPlainText().isEmpty());
    EXPECT_EQ(view->findChildren<MessageRow*>().size(), 2);
    EXPECT_NE(view->title(), QStringLiteral("New chat"));

    // While the chat waits the button is off whatever the draft says, and
    // Return is ignored by the model.
    model->setWaitingIDs({chat});
    QTest::keyClicks(field, QStringLiteral("And last week?"));
    EXPECT_FALSE(send->isEnabled());
    // isHidden() reads the widget's own hidden flag, so the check doesn't depend on whether its
    // parents are on screen.
    EXPECT_FALSE(view->findChild<kit::Spinner*>(QStringLiteral("waitingIndicator"))->isHidden());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(asked, 1);
    // The refused Return must not cost the user the text: the same draft is what the button sends
    // below.
    EXPECT_EQ(model->draft(), QStringLiteral("And last week?"));

    // Free again: the round button sends.
    model->setWaitingIDs({});
    EXPECT_TRUE(send->isEnabled());
    EXPECT_TRUE(view->findChild<kit::Spinner*>(QStringLiteral("waitingIndicator"))->isHidden());
    QTest::mouseClick(send, Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_EQ(asked, 2);
    // Two answered questions, each with its own turn and its answer's turn: 2 x 2 = 4.
    EXPECT_EQ(turns(), 4);
}

TEST_F(ConversationTest, BannerShowsOnlyInItsOwnChatAndTheModelMenuFollowsTheModel) {
    // The label sits in a row that is shown and hidden as a whole, so the parent is the widget to
    // check.
    auto* bannerRow = view->findChild<QLabel*>(QStringLiteral("chatBanner"))->parentWidget();
    model->setBanner(QStringLiteral("The model did not answer."));
    // A random ID stands for some other chat. The text is already set, so only the chat's ID
    // decides whether the row shows.
    model->setBannerChat(QUuid::createUuid());
    EXPECT_TRUE(bannerRow->isHidden());
    model->setBannerChat(chat);
    EXPECT_FALSE(bannerRow->isHidden());
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("chatBanner"))->text(),
              QStringLiteral("The model did not answer."));

    auto* menuButton = view->findChild<QToolButton*>(QStringLiteral("modelMenu"));
    ASSERT_TRUE(menuButton);
    EXPECT_EQ(menuButton->toolTip(), QStringLiteral("The model that answers"));
    QStringList titles;
    // Only checkable actions are model choices. While no Ollama models are known, a single entry
    // named Ollama stands in for them.
    for (QAction* a : menuButton->menu()->actions())
        if (!a->isSeparator() && a->isCheckable()) titles << a->text();
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Apple Intelligence"), QStringLiteral("Ollama"),
                           AdvisorModelKind::anthropic().menuTitle(), AdvisorModelKind::openai().menuTitle(),
                           AdvisorModelKind::gemini().menuTitle()}));
    auto* note = view->findChild<kit::ClampedLabel*>(QStringLiteral("modelNote"));
    // One label serves all models: it holds the Apple note now, the Ollama note once that entry is
    // picked, and is hidden for Anthropic, although both notes are still set.
    model->setAppleNote(QStringLiteral("Apple Intelligence is not available on this computer."));
    EXPECT_EQ(note->fullText(), *model->appleNote());
    // Picked, the menu is made anew and its actions deleted: found first, then triggered.
    QAction* picked = nullptr;
    for (QAction* a : menuButton->menu()->actions())
        if (a->text() == QStringLiteral("Ollama")) picked = a;
    ASSERT_TRUE(picked);
    picked->trigger();
    EXPECT_EQ(model->model(), AdvisorModelKind::ollama(QString()));
    EXPECT_EQ(menuButton->text(), QStringLiteral("Ollama"));
    model->setOllamaNote(QStringLiteral("Ollama is not running."));
    EXPECT_EQ(note->fullText(), QStringLiteral("Ollama is not running."));
    model->setModel(AdvisorModelKind::anthropic());
    EXPECT_TRUE(note->isHidden());

    // Once the served models are known, they take the place of the plain Ollama entry. The menu is
    // read afresh, since actions found earlier may be gone.
    model->setOllamaModels({QStringLiteral("llama3"), QStringLiteral("qwen")});
    titles.clear();
    for (QAction* a : menuButton->menu()->actions())
        if (a->isCheckable()) titles << a->text();
    EXPECT_TRUE(titles.contains(QStringLiteral("qwen")));
    EXPECT_FALSE(titles.contains(QStringLiteral("Ollama")));

    auto* pages = view->findChild<QToolButton*>(QStringLiteral("pagesButton"));
    EXPECT_FALSE(pages->isEnabled());
}

TEST_F(ConversationTest, EmptyChatExplainsWhatIsMissing) {
    auto* text = view->findChild<QLabel*>(QStringLiteral("emptyText"));
    ASSERT_TRUE(text);
    // Only the opening words are compared here; the ConversationText tests hold the full sentence.
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("Nothing from the iPhone yet. ")));
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("suggestions"))->isHidden());
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("emptyState"))->isHidden());
}

TEST_F(ConversationTest, AMissingKeyShowsTheKeyRowAndSavingItHidesIt) {
    // No key is stored for this model, so Return ends in a request for one instead of an answer.
    // That comes by way of the event loop, hence the wait on showKeyField().
    model->setModel(AdvisorModelKind::anthropic());
    QTest::keyClicks(field, QStringLiteral("How did I sleep?"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return model->showKeyField(); }, 5000));
    auto* keyRow = view->findChild<QWidget*>(QStringLiteral("keyRow"));
    auto* key = view->findChild<QLineEdit*>(QStringLiteral("keyField"));
    ASSERT_TRUE(keyRow && key);
    EXPECT_FALSE(keyRow->isHidden());
    EXPECT_EQ(key->placeholderText(), AdvisorModelKind::anthropic().menuTitle() + QStringLiteral(" API key"));
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(view->findChild<QLabel*>(QStringLiteral("chatBanner"))->parentWidget()->isHidden());

    QTest::keyClicks(key, QStringLiteral("sk-test"));
    EXPECT_EQ(model->keyDraft(), QStringLiteral("sk-test"));
    QTest::keyClick(key, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !model->showKeyField(); }, 5000));
    EXPECT_TRUE(keyRow->isHidden());
    // The key is stored as bytes under a pair of service and model name. The extra parentheses
    // keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ((keyring->items[{QStringLiteral("vitrel.test"), QStringLiteral("anthropic")}]),
              QByteArray("sk-test"));
    // Saving a key does not ask again: the question waits in the field.
    EXPECT_EQ(model->draft(), QStringLiteral("How did I sleep?"));
    EXPECT_EQ(asked, 0);
}

// How the wait for an answer ended is told to a reader as news, wherever the
// keyboard is (the answer's first words, or why none came), in the window
// that has the keys; never as a control's description, which would stay
// there to be heard again as the control is told anew.
TEST_F(ConversationTest, HowTheWaitEndedIsToldAsNewsWhereverTheKeyboardIs) {
    // Keyboard focus is only real in an active window, and both focusWidget() and the news depend
    // on it.
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // The words of the news told in the window since `from`.
    const auto toldSince = [this](qsizetype from) {
        QStringList out;
        const QList<QWidget*> shown = kit::newsShown(view.get());
        for (qsizetype i = from; i < shown.size(); ++i)
            if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(shown[i])) {
                EXPECT_EQ(face->role(), QAccessible::Notification);
                out << face->text(QAccessible::Name);
            }
        return out;
    };
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(field, QStringLiteral("How did I sleep?"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(settle());
    // The scripted answer holds `**7 h**`, but the news says `7 h`: the Markdown marks are dropped
    // before it is told.
    EXPECT_EQ(toldSince(0), QStringList{QStringLiteral("Answer 1 is ready: You slept 7 h.")});
    EXPECT_EQ(QApplication::focusWidget(), field) << "the keyboard stays where it was";

    answer = [](AdvisorRequest, AdvisorModelKind,
                std::optional<QString>) -> QCoro::Task<AdvisorResult<AdvisorAnswer>> {
        co_return AdvisorError(QStringLiteral("The model did not answer."));
    };
    // The next key ends what was told before it.
    QTest::keyClicks(field, QStringLiteral("And last week?"));
    EXPECT_TRUE(kit::newsShown(view.get()).isEmpty());
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(settle());
    EXPECT_EQ(toldSince(0), QStringList{QStringLiteral("The model did not answer.")});

    // The keyboard outside the conversation: told all the same.
    answer = [](AdvisorRequest, AdvisorModelKind,
                std::optional<QString>) -> QCoro::Task<AdvisorResult<AdvisorAnswer>> {
        co_return AdvisorAnswer{QStringLiteral("About the same."), QString(), QString()};
    };
    field->clearFocus();
    // News from the failed question may still be up, as no key has been pressed since. Its count
    // is the index from which the new news starts.
    const qsizetype before = kit::newsShown(view.get()).size();
    model->setDraft(QStringLiteral("Once more?"));
    // sendAsk() returns a task. Connecting an empty callback lets it run without a co_await here,
    // and settle() does the waiting.
    QCoro::connect(model->sendAsk(), view.get(), [] {});
    ASSERT_TRUE(settle());
    // The first question added 2 turns, the failed one only itself, and this one 2 more: 2 + 1 + 2
    // = 5. That is also why the news below says Answer 2 and not 3.
    ASSERT_EQ(turns(), 5);
    EXPECT_EQ(toldSince(before), QStringList{QStringLiteral("Answer 2 is ready: About the same.")});
    // No control keeps the news as its own words.
    for (QWidget* w : view->findChildren<QWidget*>())
        EXPECT_FALSE(w->accessibleDescription().contains(QLatin1String("ready")) ||
                     w->accessibleDescription().contains(QLatin1String("did not answer")))
            << w->objectName().toStdString() << ": " << w->accessibleDescription().toStdString();
}
