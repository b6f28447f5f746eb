/*
 * Sends chat questions through the model, from the draft in the composer to the stored answer,
 * with a scripted coroutine standing in for the advisor. A question passes a series of stops, and
 * one that is stopped stays in the draft without reaching the script. When just the consent is
 * missing, the send is parked in the model's single pending slot until it is confirmed, cancelled
 * or replaced. Report runs and Lab sends wait on that same slot, which is why the later tests
 * cover how they are refused or answered. The tests share the recorded calls, the settings and the
 * in-memory keyring, so a test that builds several models resets what would carry over.
 */
#include "ModelFixture.h"

#include "stores/ChatStore.h"

#include "support/Printers.h"

#include "stores/CloudConsent.h"

#include <QFile>
#include <QTest>

using namespace vitrel;
using namespace vitrel::test;

namespace {

// One call as the script received it. The key is empty when the chosen model needs none.
struct Call {
    AdvisorRequest request;
    AdvisorModelKind model;
    std::optional<QString> key;
};

class AskTest : public ModelFixture {
protected:
    std::vector<Call> calls;
    QString reply = QStringLiteral("You slept well.");
    // Read at call time, so resetting it between two asks makes the next one succeed.
    std::optional<QString> failWith;
    // When set, the model answers only once the gate opens.
    std::optional<ConsentWait<bool>> gate;

    void SetUp() override {
        onDeviceReady = true; // the scripted answers stand for a model that can answer
        // The parameters are taken by value because the coroutine may suspend at the gate and
        // still needs r afterwards. It reaches the fixture through the captured this, so both the
        // stored function and the fixture must outlive a suspended call.
        answer = [this](AdvisorRequest r, AdvisorModelKind k,
                        std::optional<QString> key) -> QCoro::Task<AdvisorResult<AdvisorAnswer>> {
            // Recorded before the gate, so a test can tell that a question has arrived while its
            // answer is still held back.
            calls.push_back({r, k, key});
            if (gate) co_await *gate;
            if (failWith) co_return AdvisorError(*failWith);
            // The reply becomes the assistant's turn, while the last text is stored in the sent
            // field of the user's turn.
            co_return AdvisorAnswer{reply, r.user, QStringLiteral("sent data")};
        };
    }

    // Writes straight into the keyring, under the same service and account pair that saveKey uses,
    // so tests can have a key without going through the key field.
    void storeKey(const QString& account, const QString& key) {
        keyring->items[{QStringLiteral("vitrel.test"), account}] = key.toUtf8();
    }
    // Writes to the settings object held at this moment, so a test that swaps the settings has to
    // call this afterwards.
    void allow(const QString& provider) { CloudConsent::allow(*settings, provider); }

    // Asks and runs the event loop until the model's answer is stored.
    void ask(AppModel& m, const QString& question) {
        // The question has to be in the draft first, since sendAsk takes no text of its own.
        m.setDraft(question);
        wait(m.sendAsk());
    }
};

// The stops of a question, in their order; every stop keeps the draft.
TEST_F(AskTest, StopOrder) {
    // The chat open before the ask: none, an empty one, or one marked as waiting. After none, a
    // count of 1 means the ask made the chat; after chat, it means the open one was used.
    enum class Screen { none, chat, busyChat };
    const struct {
        const char* name;
        QString draft;
        AdvisorModelKind model;
        bool key;
        bool consent;
        Screen screen;
        std::optional<QString> ollamaNote;
        // What comes of it.
        qsizetype chats;
        std::optional<QString> banner;
        // When true, the banner must belong to the first chat; when false, it must belong to no
        // chat, even if its text is set.
        bool bannerOnChat;
        bool keyField;
        bool pending;
        bool sent;
    } rows[] = {
        {"a blank question stops first, even with Ollama unnamed", QStringLiteral(" \n "),
         AdvisorModelKind::ollama(QString()), false, false, Screen::none, std::nullopt, 0, std::nullopt, false,
         false, false, false},
        {"Ollama without a model: its note, no chat made", QStringLiteral("Sleep?"),
         AdvisorModelKind::ollama(QString()), false, false, Screen::none,
         QStringLiteral("Ollama is running, with no models pulled."), 0,
         QStringLiteral("Ollama is running, with no models pulled."), false, false, false, false},
        {"Ollama without a model and without a note", QStringLiteral("Sleep?"), AdvisorModelKind::ollama(QString()),
         false, false, Screen::chat, std::nullopt, 1, QStringLiteral("Ollama is not running."), true, false, false,
         false},
        {"a chat already waiting", QStringLiteral("Sleep?"), AdvisorModelKind::apple(), false, false,
         Screen::busyChat, std::nullopt, 1, std::nullopt, false, false, false, false},
        {"no key: a chat is made, then the key row", QStringLiteral("Sleep?"), AdvisorModelKind::anthropic(), false,
         true, Screen::none, std::nullopt, 1, QStringLiteral("Add an API key for this provider."), true, true,
         false, false},
        {"no key and no consent: the key comes first", QStringLiteral("Sleep?"), AdvisorModelKind::openai(), false,
         false, Screen::chat, std::nullopt, 1, QStringLiteral("Add an API key for this provider."), true, true,
         false, false},
        {"a key without consent: the sheet", QStringLiteral("Sleep?"), AdvisorModelKind::gemini(), true, false,
         Screen::chat, std::nullopt, 1, std::nullopt, false, false, true, false},
        {"a key and consent: sent", QStringLiteral("Sleep?"), AdvisorModelKind::gemini(), true, true, Screen::chat,
         std::nullopt, 1, std::nullopt, false, false, false, true},
        {"the on-device model needs neither", QStringLiteral("Sleep?"), AdvisorModelKind::apple(), false, false,
         Screen::none, std::nullopt, 1, std::nullopt, false, false, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        calls.clear();
        // Settings, keyring and chat file are emptied before make, so a key, consent or chat from
        // the row before cannot carry a question past the stop being tested.
        settings = Settings::inMemory();
        keyring->items.clear();
        QFile::remove(path(QStringLiteral("chats.json")));
        AppModel& m = make();
        m.setModel(row.model);
        m.setOllamaNote(row.ollamaNote);
        // Key and consent are stored under the same account name. A model without an account skips
        // both steps.
        if (row.key && row.model.keyAccount()) storeKey(*row.model.keyAccount(), QStringLiteral("k-1"));
        if (row.consent && row.model.keyAccount()) allow(*row.model.keyAccount());
        if (row.screen != Screen::none) {
            const QUuid id = m.newChat();
            // The chat is marked as waiting by hand, with no send running, so nothing clears the
            // mark during the ask.
            if (row.screen == Screen::busyChat) m.setWaitingIDs({id});
        }
        ask(m, row.draft);

        EXPECT_EQ(m.sessions().size(), row.chats);
        EXPECT_EQ(m.banner(), row.banner);
        if (row.bannerOnChat) {
            ASSERT_FALSE(m.sessions().isEmpty());
            EXPECT_EQ(m.bannerChat(), m.sessions().front().id);
        } else {
            EXPECT_FALSE(m.bannerChat().has_value());
        }
        EXPECT_EQ(m.showKeyField(), row.keyField);
        EXPECT_EQ(m.pending().has_value(), row.pending);
        EXPECT_EQ(calls.size(), row.sent ? 1u : 0u);
        EXPECT_EQ(m.draft(), row.sent ? QString() : row.draft) << "only a sent question leaves the composer";
    }
}

TEST_F(AskTest, AnsweredQuestionIsStoredTitledAndKeepsTheSelection) {
    AppModel& m = make();
    const QUuid older = m.newChat();
    QCoreApplication::processEvents();
    // Another chat nobody asked in, above it (a second new chat would be the
    // same one again).
    const ChatSession other = chatNamed(QStringLiteral("Other"));
    QList<ChatSession> both = m.sessions();
    // Placed above the older chat, so that the older one's move to the top is a visible change.
    both.prepend(other);
    m.setSessions(both);
    const QUuid newer = other.id;
    m.navigate(Place::chat(older)); // the lock of newChat is released on the next turn
    QCoreApplication::processEvents();
    // Picked a second time after the event loop has turned, in case the first pick met a lock that
    // was still held and was ignored.
    m.navigate(Place::chat(older));
    ASSERT_EQ(m.place(), Place::chat(older));
    // The spaces and the line break test two treatments: the request trims the ends but keeps the
    // inner break, while the title turns the break into a space.
    m.setDraft(QStringLiteral("  How did I sleep\nthis week?  "));
    // The task is kept instead of awaited, so the next checks see the state at its first
    // suspension, before an answer is stored.
    auto asking = m.sendAsk();
    // The question is posted at once, and its chat moves to the top.
    ASSERT_EQ(m.sessions().front().id, older) << "the asking chat moves to the top";
    m.navigate(Place::chat(newer));
    EXPECT_EQ(m.place(), Place::chat(older)) << "a pick during the reorder is ignored";
    wait(std::move(asking));

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].model, AdvisorModelKind::apple());
    EXPECT_FALSE(calls[0].key.has_value());
    // Only the ending is compared, because the request carries other text ahead of the question.
    EXPECT_TRUE(calls[0].request.user.endsWith(QStringLiteral("Question: How did I sleep\nthis week?")));
    EXPECT_FALSE(calls[0].request.minimalSystem.isEmpty());

    // The selection lock is released on a later turn of the event loop, so the count is read after
    // one more turn.
    QCoreApplication::processEvents();
    EXPECT_EQ(m.selectionLocks(), 0);
    EXPECT_EQ(m.sessions()[1].id, newer);
    EXPECT_EQ(m.place(), Place::chat(older));
    const ChatSession& chat = m.sessions().front();
    EXPECT_EQ(chat.title, QStringLiteral("How did I sleep this week?"));
    ASSERT_EQ(chat.messages.size(), 2);
    EXPECT_EQ(chat.messages[0].role, QStringLiteral("user"));
    EXPECT_EQ(chat.messages[0].sent, QStringLiteral("sent data"));
    EXPECT_EQ(chat.messages[1].role, QStringLiteral("assistant"));
    EXPECT_EQ(chat.messages[1].content, reply);
    EXPECT_TRUE(m.waitingIDs().isEmpty());

    // Stored from its first question on; the chat nobody asked in is not.
    const QList<ChatSession> stored = ChatStore(dir.path(), systemClock()).load().chats;
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.front(), chat);
}

TEST_F(AskTest, AFailureKeepsTheQuestionAndTheNextAskClearsTheBanner) {
    AppModel& m = make();
    failWith = QStringLiteral("Ollama is not running.");
    ask(m, QStringLiteral("Sleep?"));
    const QUuid id = m.sessions().front().id;
    EXPECT_EQ(m.banner(), QStringLiteral("Ollama is not running."));
    EXPECT_EQ(m.bannerChat(), id);
    ASSERT_EQ(m.sessions().front().messages.size(), 1) << "the question stays without an answer";

    failWith.reset();
    ask(m, QStringLiteral("Sleep?"));
    EXPECT_FALSE(m.banner().has_value());
    const QList<ChatTurn>& turns = m.sessions().front().messages;
    // Both asks go to one chat: the failed question, the repeated one and its answer make 3 turns.
    ASSERT_EQ(turns.size(), 3);
    EXPECT_EQ(turns[1].sent, QStringLiteral("sent data")) << "the later of the two equal questions is updated";
    // The two questions have equal text, so a search from the front would have marked this first
    // one instead.
    EXPECT_NE(turns[0].sent, QStringLiteral("sent data"));
}

TEST_F(AskTest, AReplyThatIsOnlyAPageSpecIsKeptWhole) {
    AppModel& m = make();
    // There is no prose around the block, so dropping the block from the stored text would leave
    // an empty answer.
    reply = QStringLiteral("```vitrel\n{\"title\":\"T\",\"blocks\":[]}\n```");
    ask(m, QStringLiteral("Sleep?"));
    EXPECT_EQ(m.sessions().front().messages.back().content, reply);
}

TEST_F(AskTest, OneQuestionAtATimePerChatAndADeletedChatDropsItsAnswer) {
    AppModel& m = make();
    // A fresh gate starts closed, which holds the first answer back until resume is called.
    gate.emplace();
    m.setDraft(QStringLiteral("First?"));
    auto first = m.sendAsk();
    const QUuid id = m.sessions().front().id;
    EXPECT_TRUE(m.waitingIDs().contains(id));
    m.setDraft(QStringLiteral("Second?"));
    // This finishes although the gate is closed: the chat is already waiting, so the question
    // stops before it reaches the script.
    wait(m.sendAsk());
    EXPECT_EQ(m.draft(), QStringLiteral("Second?")) << "a question typed while waiting stays";
    // The first question's data slice is made on a worker; then it is asked, alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.empty(); }, 5000));
    EXPECT_EQ(calls.size(), 1u);

    // Deleted while its answer is held, so opening the gate delivers a reply to a chat that is
    // gone. The reply must neither bring the chat back nor leave its id in the waiting set.
    m.deleteChat(id);
    gate->resume(true);
    // The first task runs to its end before the checks, and before the fixture members it uses are
    // destroyed.
    wait(std::move(first));
    EXPECT_TRUE(m.sessions().isEmpty());
    EXPECT_TRUE(m.waitingIDs().isEmpty());
}

// Consent is given for one provider and one text: switching the model while
// the sheet is up never sends to the newly chosen provider.
TEST_F(AskTest, AConfirmedSendGoesToTheModelItWasAskedFor) {
    // Both providers have a key, so a send to the wrong one would show up as key-o instead of
    // stopping for lack of a key.
    storeKey(QStringLiteral("anthropic"), QStringLiteral("key-a"));
    storeKey(QStringLiteral("openai"), QStringLiteral("key-o"));
    AppModel& m = make();
    m.setModel(AdvisorModelKind::anthropic());
    ask(m, QStringLiteral("Sleep?"));
    ASSERT_TRUE(m.pending().has_value());
    EXPECT_EQ(m.pending()->provider, QStringLiteral("anthropic"));
    // Copied now, because confirming clears the pending send they are read from.
    const QString payload = m.pending()->payload;
    const QUuid chat = m.pending()->sessionID;
    // Leaving the chat makes the return to it after confirming something the test can observe.
    m.navigate(Place::lab());

    m.setModel(AdvisorModelKind::openai());
    m.confirmPending();
    // The waiting set is also empty before the send starts, so the recorded call has to be part of
    // the condition.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.waitingIDs().isEmpty() && !calls.empty(); }, 5000));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].model, AdvisorModelKind::anthropic());
    EXPECT_EQ(calls[0].key, QStringLiteral("key-a"));
    EXPECT_EQ(calls[0].request.user, payload) << "exactly the text the sheet showed";
    // Consent is recorded for the provider in the pending send, although the selected model is
    // another one by now.
    EXPECT_TRUE(CloudConsent::allows(*settings, QStringLiteral("anthropic")));
    EXPECT_FALSE(CloudConsent::allows(*settings, QStringLiteral("openai")));
    EXPECT_FALSE(m.pending().has_value());
    EXPECT_EQ(m.draft(), QString());
    EXPECT_EQ(m.place(), Place::chat(chat));
    EXPECT_EQ(m.activeID(), chat);
}

TEST_F(AskTest, CancelledQuestionStaysInTheComposer) {
    storeKey(QStringLiteral("gemini"), QStringLiteral("key-g"));
    AppModel& m = make();
    m.setModel(AdvisorModelKind::gemini());
    ask(m, QStringLiteral("Sleep?"));
    ASSERT_TRUE(m.pending().has_value());
    // Cancelling records no consent and leaves the text in place, so the user can edit it or send
    // it again.
    m.cancelPending();
    EXPECT_FALSE(m.pending().has_value());
    EXPECT_EQ(m.draft(), QStringLiteral("Sleep?"));
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(CloudConsent::allows(*settings, QStringLiteral("gemini")));
}

// The report flag is not set here; AWaitingReportRunIsAlwaysAnswered expects it to be true once
// waitForReportConsent has taken the send.
AppModel::PendingSend reportSend() {
    AppModel::PendingSend send;
    send.id = QUuid::createUuid();
    send.sessionID = QUuid::createUuid();
    send.question = QStringLiteral("Weekly sleep");
    send.payload = QStringLiteral("payload");
    send.provider = QStringLiteral("openai");
    send.model = AdvisorModelKind::openai();
    return send;
}

AppModel::PendingSend labSend() {
    AppModel::PendingSend send = reportSend();
    // The third text names a second consent of its own: confirming this send allows both openai
    // and lab-notes.openai.
    send.lab = AppModel::LabConsent{QStringLiteral("system"), QStringLiteral("user"),
                                    QStringLiteral("lab-notes.openai"), QStringLiteral("Does it work?")};
    return send;
}

// One consent at a time: while one send is on the sheet, a report run is told
// "no" at once, a Lab send gets nothing, and a chat question waits in its composer.
TEST_F(AskTest, ASecondRequestWhileOneWaitsIsRefusedAtOnce) {
    storeKey(QStringLiteral("gemini"), QStringLiteral("key-g"));
    AppModel& m = make();
    m.setModel(AdvisorModelKind::gemini());
    ask(m, QStringLiteral("Sleep?"));
    ASSERT_TRUE(m.pending().has_value());
    const QUuid first = m.pending()->id;

    // The wait comes back already resumed, so a refused run learns its answer without a turn of
    // the event loop.
    const ConsentWait<bool> report = m.waitForReportConsent(reportSend());
    EXPECT_TRUE(report.resumed());
    const ConsentWait<std::optional<QString>> lab = m.waitForLabConsent(labSend());
    EXPECT_TRUE(lab.resumed());

    m.newChat();
    ask(m, QStringLiteral("Training?"));
    // Compared by id, because both questions would name the same provider.
    EXPECT_EQ(m.pending()->id, first) << "the sheet keeps the first send";
    EXPECT_EQ(m.draft(), QStringLiteral("Training?"));
    // A refused request must leave no waiter behind, or closing the first sheet would try to
    // answer it.
    EXPECT_FALSE(m.hasReportContinuation());
    EXPECT_FALSE(m.hasLabContinuation());
}

// Every way the sheet goes away answers the waiting run: Cancel, the window
// clearing the sheet itself, a new send replacing it, the model going.
TEST_F(AskTest, AWaitingReportRunIsAlwaysAnswered) {
    // The wait is passed by value, so the coroutine's frame holds it while suspended. The answer
    // is written through a reference, so callers declare it before the task and it outlives the
    // task.
    const auto waitOn = [](ConsentWait<bool> wait, std::optional<bool>& out) -> QCoro::Task<> {
        out = co_await wait;
    };
    const struct {
        const char* name;
        std::function<void(AppModel&)> close;
        // Stands both for the answer the run gets and for whether consent is recorded: of these
        // rows, Send alone does either.
        bool want;
    } rows[] = {
        {"Send", [](AppModel& m) { m.confirmPending(); }, true},
        {"Cancel", [](AppModel& m) { m.cancelPending(); }, false},
        {"the window clears the sheet", [](AppModel& m) { m.setPending(std::nullopt); }, false},
        {"another send replaces it", [](AppModel& m) { m.setPending(reportSend()); }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The Send row records consent for openai, which would make the later rows fail their
        // check if the settings were shared.
        settings = Settings::inMemory();
        AppModel& m = make();
        std::optional<bool> answer;
        auto task = waitOn(m.waitForReportConsent(reportSend()), answer);
        ASSERT_TRUE(m.pending().has_value());
        EXPECT_TRUE(m.pending()->report);
        EXPECT_TRUE(m.hasReportContinuation());
        EXPECT_FALSE(answer.has_value());
        row.close(m);
        // Checked right after the close, with no event loop in between, so the answer has to
        // arrive within that call.
        EXPECT_EQ(answer, row.want);
        // This holds even after another send has taken the sheet: it was set directly, so no run
        // is waiting on it.
        EXPECT_FALSE(m.hasReportContinuation());
        EXPECT_EQ(CloudConsent::allows(*settings, QStringLiteral("openai")), row.want);
    }

    AppModel& m = make();
    std::optional<bool> answer;
    auto task = waitOn(m.waitForReportConsent(reportSend()), answer);
    // Destroying the model has to resume the wait with false; otherwise the run would stay
    // suspended with nobody left to answer it.
    model.reset();
    EXPECT_EQ(answer, false) << "the model going answers no";
}

TEST_F(AskTest, ALabSendIsAnsweredOnSendAndOnCancel) {
    AppModel& m = make();
    ConsentWait<std::optional<QString>> cancelled = m.waitForLabConsent(labSend());
    ASSERT_TRUE(m.hasLabContinuation());
    m.cancelPending();
    // Tells only that the wait was answered; the missing consent below is what separates a cancel
    // from a send.
    EXPECT_TRUE(cancelled.resumed());
    EXPECT_FALSE(CloudConsent::allows(*settings, QStringLiteral("openai")));

    // A second wait can start here because the cancel has freed the slot; otherwise it would be
    // refused at once.
    ConsentWait<std::optional<QString>> confirmed = m.waitForLabConsent(labSend());
    m.confirmPending();
    // A confirmed Lab send gets up to 5 seconds of event loop to be answered, whereas the cancel
    // above has to answer within the call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirmed.resumed(); }, 5000));
    EXPECT_FALSE(m.hasLabContinuation());
    EXPECT_TRUE(CloudConsent::allows(*settings, QStringLiteral("openai")));
    EXPECT_TRUE(CloudConsent::allows(*settings, QStringLiteral("lab-notes.openai")));
}

TEST_F(AskTest, AKeyIsSavedOrTheFailureIsShown) {
    AppModel& m = make();
    m.setModel(AdvisorModelKind::openai());
    const QUuid chat = m.newChat();
    m.setBannerChat(chat);
    m.setShowKeyField(true);
    // The blanks around the key show the difference between the two outcomes: a failed save leaves
    // the typed text untouched, while a successful one stores the trimmed sk-1.
    m.setKeyDraft(QStringLiteral("  sk-1 \n"));

    // The refusal comes first, so the second attempt works from the draft and the open key field
    // that the failure left behind.
    keyring->failWith = KeyringReply::Status::Denied;
    EXPECT_FALSE(wait(m.saveKey()));
    EXPECT_EQ(m.banner(), QStringLiteral("Could not save the key: the keyring refused access."));
    EXPECT_EQ(m.keyDraft(), QStringLiteral("  sk-1 \n")) << "never shown as saved";
    EXPECT_TRUE(m.showKeyField());

    keyring->failWith = KeyringReply::Status::Ok;
    EXPECT_TRUE(wait(m.saveKey()));
    const MemoryKeyring::Item item{QStringLiteral("vitrel.test"), QStringLiteral("openai")};
    EXPECT_EQ(keyring->items[item], QByteArray("sk-1"));
    EXPECT_EQ(m.keyDraft(), QString());
    EXPECT_FALSE(m.showKeyField());
    EXPECT_FALSE(m.banner().has_value());
    // Saving clears the banner's text but not the chat it belongs to.
    EXPECT_EQ(m.bannerChat(), chat);

    // The on-device model has no key to store, so saveKey returns false and the typed text stays.
    m.setModel(AdvisorModelKind::apple());
    m.setKeyDraft(QStringLiteral("sk-2"));
    EXPECT_FALSE(wait(m.saveKey()));
    EXPECT_EQ(m.keyDraft(), QStringLiteral("sk-2"));
}

} // namespace
