/*
 * Follows an assistant's answer as it becomes a page: whether it may, who writes the words, which
 * chat gets the link, and what deletion and the page limit remove. Tests save chats to the
 * temporary folder first and then call make(), whose model loads them; makePage() takes the id of
 * the answer's turn. A scripted answer function stands for the model calls and counts them.
 * Results are read both from the app model and from newly opened stores, so what is shown and what
 * is on disk are each checked.
 */
#include "ModelFixture.h"

#include "support/Printers.h"

#include "artifacts/ArtifactStore.h"
#include "artifacts/PageBuilder.h"
#include "stores/ChatStore.h"
#include "stores/CloudConsent.h"

#include <QFileInfo>

using namespace vitrel;
using namespace vitrel::test;

namespace {

// Three days of one measure. Their mean is (4000 + 6000 + 5000) / 3 = 5000, the figure the
// fixture's reply names.
const QString kSlice = QStringLiteral("2026-12-11 | Steps 4000\n2026-12-12 | Steps 6000\n2026-12-13 | Steps 5000\n");

class PagesTest : public ModelFixture {
protected:
    // These members are templates: chat.messages holds copies of question and reply. A test that
    // changes either one must fill chat.messages again and save the chat before make(), or the
    // model sees the old text.
    ChatSession chat = chatNamed(QStringLiteral("Steps"));
    ChatTurn question = turn(QStringLiteral("user"), QStringLiteral("How are my steps?"));
    // At 34 characters, after a question without a keyword, this is below what canMakePage()
    // accepts. The tests call makePage() directly, which makes the page all the same.
    ChatTurn reply = turn(QStringLiteral("assistant"), QStringLiteral("You walked about 5000 steps a day."));
    int calls = 0;
    // While this is empty the scripted call fails as if Ollama were offline; a test sets it to
    // have the call succeed.
    std::optional<QString> modelReply;
    AdvisorRequest lastRequest;

    void SetUp() override {
        // The sent slice holds the measures a page is built on, and must be set before the
        // question is copied into the chat on the next line.
        question.sent = kSlice;
        chat.messages = {question, reply};
        ASSERT_TRUE(ChatStore(dir.path(), systemClock()).save({chat}));
        answer = [this](AdvisorRequest r, AdvisorModelKind, std::optional<QString>)
            -> QCoro::Task<AdvisorResult<AdvisorAnswer>> {
            // Counted before the outcome is decided, so a failed call counts as well.
            ++calls;
            lastRequest = r;
            if (!modelReply) co_return AdvisorError(QStringLiteral("Ollama is not running."));
            co_return AdvisorAnswer{*modelReply, r.user, QString()};
        };
    }

    // Reads the app model's list, not the disk, and finds the reply by position: the first chat's
    // second message. It fits only while the fixture's chat comes first, and the reference must
    // not be kept across a change of the sessions.
    const ChatTurn& storedReply(AppModel& m) { return m.sessions().front().messages[1]; }
};

// The rows pin the rule from both sides: without a keyword 159 characters are too few and 160 are
// enough, a keyword in the question lifts the length limit, and neither helps when the slice has
// no measure.
TEST_F(PagesTest, WhenAnAnswerMayBecomeAPage) {
    const struct {
        const char* name;
        QString question;
        QString answer;
        QString slice;
        bool want;
    } rows[] = {
        {"159 characters, no keyword", QStringLiteral("How are my steps?"), QString(159, QLatin1Char('a')), kSlice,
         false},
        {"159 characters, a keyword", QStringLiteral("What is the trend?"), QString(159, QLatin1Char('a')), kSlice,
         true},
        {"160 characters", QStringLiteral("How are my steps?"), QString(160, QLatin1Char('a')), kSlice, true},
        {"a keyword inside a word, any case", QStringLiteral("COMPARED to last week?"), QStringLiteral("Short."),
         kSlice, true},
        {"no measure in the slice", QStringLiteral("A chart please"), QStringLiteral("Short."),
         QStringLiteral("nothing"), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ChatSession c = chatNamed(QStringLiteral("x"));
        ChatTurn q = turn(QStringLiteral("user"), row.question);
        q.sent = row.slice;
        c.messages = {q, turn(QStringLiteral("assistant"), row.answer)};
        ASSERT_TRUE(ChatStore(dir.path(), systemClock()).save({c}));
        // make() replaces the fixture's model, so a reference from an earlier round must not be
        // used after this.
        AppModel& m = make();
        EXPECT_EQ(m.canMakePage(m.sessions().front().messages[1]), row.want);
        EXPECT_FALSE(m.canMakePage(m.sessions().front().messages[0])) << "a question";
    }
    ChatTurn linked = reply;
    linked.artifactID = QUuid::createUuid();
    chat.messages = {question, linked};
    ASSERT_TRUE(ChatStore(dir.path(), systemClock()).save({chat}));
    EXPECT_FALSE(make().canMakePage(linked)) << "already has a page";
}

// A page made while the person went elsewhere opens no window by itself:
// its answer links it, and "Open page" waits for them.
TEST_F(PagesTest, APageMadeWhileThePersonIsElsewhereOpensNoWindow) {
    ChatSession other = chatNamed(QStringLiteral("Other"));
    settings->setString(AppModel::kDefaultModelKey, QStringLiteral("ollama:llama3"));
    // Holds the scripted call open until the test resumes it. It is optional so that emplace() can
    // give each round a new one.
    std::optional<ConsentWait<bool>> gate;
    answer = [&](AdvisorRequest, AdvisorModelKind,
                 std::optional<QString>) -> QCoro::Task<AdvisorResult<AdvisorAnswer>> {
        co_await *gate; // the model writes while the person goes elsewhere
        co_return AdvisorError(QStringLiteral("Ollama is not running."));
    };
    for (const Place& elsewhere : {Place::home(), Place::lab(), Place::chat(other.id)}) {
        // Saving the chats again drops the link that the round before gave the reply, so each
        // round starts without a page.
        ASSERT_TRUE(ChatStore(dir.path(), systemClock()).save({chat, other}));
        gate.emplace();
        AppModel& m = make();
        m.navigate(Place::chat(chat.id));
        // Runs at once as far as the gate and then hands back the unfinished task, so the
        // navigation below happens while the call is open.
        auto making = m.makePage(reply.id);
        m.navigate(elsewhere);
        // The scripted answer ignores the value and fails after the wait; the page is made without
        // the model's words.
        gate->resume(true);
        wait(std::move(making));
        EXPECT_FALSE(m.pageToOpen().has_value()) << "a window was asked for";
        EXPECT_EQ(m.place(), elsewhere);
        ASSERT_TRUE(storedReply(m).artifactID) << "the answer does not link its page";
        EXPECT_TRUE(m.artifact(*storedReply(m).artifactID));
    }
}

// Whichever chat is active (the window may still name the one shown
// before), an answer is judged and its page made in its own chat.
TEST_F(PagesTest, AnAnswerOfAChatThatIsNotActiveMakesItsOwnChatsPage) {
    ChatSession other = chatNamed(QStringLiteral("Other"));
    // The other chat also has a question and an answer, so a page linked in the wrong chat would
    // show up here.
    other.messages = {turn(QStringLiteral("user"), QStringLiteral("Hello")),
                      turn(QStringLiteral("assistant"), QStringLiteral("Hi."))};
    // The keyword matters: the short reply passes canMakePage() only if it is judged by this
    // question, and not by the active chat's "Hello".
    question.content = QStringLiteral("Chart my steps");
    chat.messages = {question, reply};
    ASSERT_TRUE(ChatStore(dir.path(), systemClock()).save({other, chat}));
    AppModel& m = make();
    // The chat stored first is the active one after loading, which is why the other chat is saved
    // ahead of this one.
    ASSERT_EQ(m.activeID(), std::optional<QUuid>(other.id));
    EXPECT_TRUE(m.canMakePage(reply));
    wait(m.makePage(reply.id));
    EXPECT_EQ(m.activeID(), std::optional<QUuid>(other.id)) << "making a page picks no chat";
    const QList<ChatSession> stored = ChatStore(dir.path(), systemClock()).load().chats;
    ASSERT_EQ(stored.size(), 2);
    const std::optional<QUuid> page = stored[1].messages[1].artifactID;
    ASSERT_TRUE(page);
    ASSERT_TRUE(m.artifact(*page));
    EXPECT_EQ(m.artifact(*page)->sessionID, chat.id);
    EXPECT_FALSE(stored[0].messages[1].artifactID);
}

// Pages that leave the store are announced, whichever chat is on screen;
// a chat without pages removes none.
TEST_F(PagesTest, DeletingAChatWithPagesSaysPagesWereRemoved) {
    ChatSession other = chatNamed(QStringLiteral("Other"));
    ASSERT_TRUE(ChatStore(dir.path(), systemClock()).save({other, chat}));
    AppModel& m = make();
    wait(m.makePage(reply.id));
    int removals = 0;
    QObject::connect(&m, &AppModel::pagesRemoved, &m, [&] { ++removals; });
    m.deleteChat(other.id);
    EXPECT_EQ(removals, 0);
    // storedReply() works here only because the other chat, which was first, is gone. The id is
    // copied now, since deleting the chat takes the turn with it.
    const QUuid page = *storedReply(m).artifactID;
    m.deleteChat(chat.id);
    EXPECT_EQ(removals, 1);
    EXPECT_FALSE(m.artifact(page));
}

// No default model is set, so the on-device kind is in force. The link must agree in three places:
// the page to open, the chat in memory and the chat on disk.
TEST_F(PagesTest, TheOnDeviceModelMakesThePageWithoutAnyCall) {
    AppModel& m = make();
    m.navigate(Place::chat(chat.id)); // the person stays on the chat
    wait(m.makePage(reply.id));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(m.pagingTurnID().has_value());
    ASSERT_EQ(m.artifacts().size(), 1);
    EXPECT_EQ(m.pageToOpen(), m.artifacts()[0].id);
    EXPECT_EQ(storedReply(m).artifactID, m.artifacts()[0].id);
    EXPECT_EQ(ChatStore(dir.path(), systemClock()).load().chats.front().messages[1].artifactID,
              m.artifacts()[0].id);
    EXPECT_EQ(m.artifact(m.artifacts()[0].id)->sessionID, chat.id);
}

// The page's title is the one in the model's JSON reply, and the request must carry both the
// question and the answer the page is about.
TEST_F(PagesTest, AnOllamaModelWritesTheWords) {
    modelReply = QStringLiteral(R"({"title":"Steady steps","summary":"You walked about 5000 steps a day over these three days.","points":[],"next":[]})");
    settings->setString(AppModel::kDefaultModelKey, QStringLiteral("ollama:llama3"));
    AppModel& m = make();
    wait(m.makePage(reply.id));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lastRequest.system, PageBuilder::narrativePrompt);
    EXPECT_TRUE(lastRequest.minimalSystem.isEmpty());
    EXPECT_TRUE(lastRequest.user.contains(PageBuilder::narrativeQuestion(question.content, reply.content)));
    ASSERT_EQ(m.artifacts().size(), 1);
    EXPECT_EQ(m.artifacts()[0].title, QStringLiteral("Steady steps"));
}

// The three stages share one data folder and one call counter. Saving the chat again removes its
// page link but leaves the stored pages, so pages add up from stage to stage while the calls go 1,
// 1, 2.
TEST_F(PagesTest, AFailedOrForbiddenCallStillMakesThePage) {
    // Ollama offline: the call fails, the page comes without the model's words.
    settings->setString(AppModel::kDefaultModelKey, QStringLiteral("ollama:llama3"));
    AppModel& m = make();
    wait(m.makePage(reply.id));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m.artifacts().size(), 1);
    EXPECT_FALSE(m.pagingTurnID().has_value());

    // A cloud model with a key but without consent: no call, no sheet.
    ASSERT_TRUE(ChatStore(dir.path(), systemClock()).save({chat}));
    settings->setString(AppModel::kDefaultModelKey, QStringLiteral("openai"));
    // The item is found by service and account: the service must equal the keyringService given in
    // deps().
    keyring->items[{QStringLiteral("vitrel.test"), QStringLiteral("openai")}] = "sk";
    AppModel& cloud = make();
    wait(cloud.makePage(reply.id));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(cloud.pending().has_value());
    EXPECT_EQ(cloud.artifacts().size(), 2);

    // With consent the cloud model is asked.
    ASSERT_TRUE(ChatStore(dir.path(), systemClock()).save({chat}));
    CloudConsent::allow(*settings, QStringLiteral("openai"));
    AppModel& allowed = make();
    wait(allowed.makePage(reply.id));
    // The reply is still unset, so this call fails too; the count shows only that consent let it
    // through.
    EXPECT_EQ(calls, 2);
}

// The chat starts with 20 pages titled "0" to "19". The new page makes 21, so "0" is dropped and
// "1" becomes the first; with the other chat's single page the store holds 20 + 1 = 21.
TEST_F(PagesTest, AChatKeepsItsNewestTwentyPages) {
    const ChatSession other = chatNamed(QStringLiteral("other"));
    QList<AdvisorArtifact> pages;
    for (int i = 0; i < 20; ++i) {
        ArtifactSpec spec;
        spec.title = QString::number(i);
        pages.append(newArtifact(chat.id, spec, now));
    }
    // This page shows that the limit counts by chat: it must neither use up a place nor be the one
    // removed.
    pages.append(newArtifact(other.id, ArtifactSpec{}, now));
    ASSERT_TRUE(ArtifactStore(dir.path(), systemClock()).save(pages));
    AppModel& m = make();
    wait(m.makePage(reply.id));
    const QList<AdvisorArtifact> stored = ArtifactStore(dir.path(), systemClock()).load().pages;
    ASSERT_EQ(stored.size(), 21);
    // One fewer than the store holds, because the other chat's page is not in this list.
    EXPECT_EQ(m.artifacts().size(), 20);
    EXPECT_EQ(m.artifacts().front().title, QStringLiteral("1")) << "the oldest went";
    EXPECT_EQ(std::count_if(stored.begin(), stored.end(), [&](const AdvisorArtifact& a) { return a.sessionID == other.id; }), 1);
}

// A page is made of its chat's question and answer: a chat deleted while the
// model writes the words gets no page, stored or opened.
TEST_F(PagesTest, AChatDeletedWhileThePageIsMadeGetsNoPage) {
    std::optional<ConsentWait<bool>> gate{std::in_place};
    settings->setString(AppModel::kDefaultModelKey, QStringLiteral("ollama:llama3"));
    answer = [&](AdvisorRequest, AdvisorModelKind, std::optional<QString>) -> QCoro::Task<AdvisorResult<AdvisorAnswer>> {
        co_await *gate;
        co_return AdvisorError(QStringLiteral("Ollama is not running."));
    };
    AppModel& m = make();
    auto task = m.makePage(reply.id);
    EXPECT_EQ(m.pagingTurnID(), reply.id);
    // It must return without asking the model: a second call would wait at the gate, which is
    // opened only further down, and this line would never finish.
    wait(m.makePage(reply.id)); // a second request while one is made is ignored
    m.deleteChat(chat.id);
    // The deletion has to come before this, so that the chat is already gone when the page would
    // be stored.
    gate->resume(true);
    wait(std::move(task));
    EXPECT_FALSE(m.pagingTurnID().has_value());
    EXPECT_FALSE(m.pageToOpen().has_value());
    EXPECT_TRUE(ArtifactStore(dir.path(), systemClock()).load().pages.isEmpty());
}

// A tick must reach both the list of pages and the lookup by id. The file is read after one valid
// tick, so that it has content to compare with.
TEST_F(PagesTest, CheckboxTicksAreStoredThenShown) {
    AppModel& m = make();
    wait(m.makePage(reply.id));
    const QUuid id = m.artifacts()[0].id;
    m.setArtifactCheck(id, QStringLiteral("c1"), true);
    EXPECT_EQ(m.artifacts()[0].checks.value(QStringLiteral("c1")), true);
    EXPECT_EQ(m.artifact(id)->checks.value(QStringLiteral("c1")), true);

    const QByteArray before = readAll(path(QStringLiteral("artifacts.json")));
    // Two refusals, an id that names no page and a check name that is not accepted; each must
    // leave the file the same byte for byte.
    m.setArtifactCheck(QUuid::createUuid(), QStringLiteral("c1"), true);
    m.setArtifactCheck(id, QStringLiteral("<script>"), true);
    EXPECT_EQ(readAll(path(QStringLiteral("artifacts.json"))), before) << "nothing written";
}

} // namespace
