/*
 * Exercises how the app model creates, reuses, deletes and selects chats, and how it finds the
 * question and the data text behind an answer. Except in the test of the empty chat, chats are
 * saved to the fixture's folder before make(), because the model takes its starting sessions from
 * there. Later checks compare the model with a fresh load of the stores, so memory and disk are
 * both covered. The place on screen and the active chat id are separate pieces of state, and
 * several tests move one without the other.
 */
#include "ModelFixture.h"

#include "support/Printers.h"

#include "artifacts/ArtifactStore.h"
#include "stores/ChatStore.h"

using namespace vitrel;
using namespace vitrel::test;

namespace {

class ChatsTest : public ModelFixture {};

// The chat's id is the page's only tie to its chat, and deleting a chat removes pages by that tie.
// The creation time is fixed, so it does not depend on the real clock.
AdvisorArtifact pageOf(const QUuid& chat) {
    ArtifactSpec spec;
    spec.title = QStringLiteral("Page");
    return newArtifact(chat, spec, QDateTime(QDate(2026, 12, 1), QTime(8, 0), QTimeZone::utc()));
}

TEST_F(ChatsTest, ANewChatGoesFirstAndTheOldestFallsOffAtThirty) {
    QList<ChatSession> stored;
    for (int i = 0; i < 30; ++i) {
        stored.append(chatNamed(QString::number(i)));
        // Each stored chat gets a message because an empty one could be handed back as the new
        // chat, and then nothing would fall off.
        stored.back().messages = {turn(QStringLiteral("user"), QStringLiteral("Question %1").arg(i))};
    }
    ASSERT_TRUE(ChatStore(dir.path(), systemClock()).save(stored));
    AppModel& m = make();
    const QUuid id = m.newChat();
    ASSERT_EQ(m.sessions().size(), 30);
    EXPECT_EQ(m.sessions().front().id, id);
    EXPECT_EQ(m.sessions().front().title, QStringLiteral("New chat"));
    EXPECT_EQ(m.sessions().front().createdAt, QStringLiteral("2026-12-14T09:30:00Z"));
    // The stored chats have indexes 0 to 29. With the new one in front of a list held at 30, index
    // 29 drops out and 28 becomes the last.
    EXPECT_EQ(m.sessions().back().id, stored[28].id);
    EXPECT_EQ(m.place(), Place::chat(id));
    EXPECT_EQ(m.activeID(), id);
    // The new chat is kept once it is asked in; the oldest is gone already.
    EXPECT_EQ(ChatStore(dir.path(), systemClock()).load().chats, stored.mid(0, 29));
}

TEST_F(ChatsTest, AnEmptyChatOnScreenIsTheNewChat) {
    AppModel& m = make();
    const QUuid first = m.newChat();
    // Runs what the first call left in the event queue, so that the lock count below speaks of the
    // second press alone.
    QCoreApplication::processEvents();
    EXPECT_EQ(m.newChat(), first) << "pressed again on the empty chat";
    EXPECT_EQ(m.sessions().size(), 1);
    EXPECT_EQ(m.place(), Place::chat(first));
    EXPECT_EQ(m.selectionLocks(), 0) << "nothing moved";

    // Left for another page, it is still the new chat: no second empty row.
    m.navigate(Place::sleep());
    EXPECT_EQ(m.newChat(), first) << "asked for from another page";
    EXPECT_EQ(m.sessions().size(), 1);
    EXPECT_EQ(m.place(), Place::chat(first));
    EXPECT_EQ(m.activeID(), first);
    QCoreApplication::processEvents();

    // Once asked in, it is a chat like any other: the next new chat is new.
    QList<ChatSession> asked = m.sessions();
    asked.front().messages = {turn(QStringLiteral("user"), QStringLiteral("How did I sleep?"))};
    m.setSessions(asked);
    m.navigate(Place::sleep());
    const QUuid second = m.newChat();
    EXPECT_NE(second, first);
    EXPECT_EQ(m.sessions().size(), 2);
    EXPECT_EQ(m.place(), Place::chat(second));
    EXPECT_EQ(ChatStore(dir.path(), systemClock()).load().chats, QList<ChatSession>{asked.front()})
        << "no empty chat is stored";
}

TEST_F(ChatsTest, DeletingMovesTheWindowOnlyWhenTheChatWasShown) {
    const ChatSession a = chatNamed(QStringLiteral("a"));
    const ChatSession b = chatNamed(QStringLiteral("b"));
    ASSERT_TRUE(ChatStore(dir.path(), systemClock()).save({a, b}));
    ASSERT_TRUE(ArtifactStore(dir.path(), systemClock()).save({pageOf(a.id), pageOf(b.id)}));
    AppModel& m = make();

    // Not on screen: place and active chat stay, its pages go.
    m.navigate(Place::sleep());
    m.deleteChat(a.id);
    EXPECT_EQ(m.place(), Place::sleep());
    // The id still names the deleted chat, so a set id does not prove that the chat exists;
    // active() has to be checked for null.
    EXPECT_EQ(m.activeID(), a.id);
    EXPECT_EQ(m.active(), nullptr);
    EXPECT_FALSE(m.chatOnScreen().has_value());
    ASSERT_EQ(ArtifactStore(dir.path(), systemClock()).load().pages.size(), 1);

    // On screen with another chat left... then the last one.
    const QUuid c = m.newChat();
    QCoreApplication::processEvents();
    m.deleteChat(c);
    EXPECT_EQ(m.place(), Place::chat(b.id));
    EXPECT_EQ(m.activeID(), b.id);
    m.deleteChat(b.id);
    // With no chat left to show, the window falls back to the training page and the active id is
    // cleared, unlike after the deletion off screen above.
    EXPECT_EQ(m.place(), Place::training());
    EXPECT_FALSE(m.activeID().has_value());
    EXPECT_TRUE(ArtifactStore(dir.path(), systemClock()).load().pages.isEmpty());
    EXPECT_TRUE(ChatStore(dir.path(), systemClock()).load().chats.isEmpty());
}

TEST_F(ChatsTest, TheChatOnScreenPrefersTheShownChat) {
    const ChatSession a = chatNamed(QStringLiteral("a"));
    const ChatSession b = chatNamed(QStringLiteral("b"));
    ASSERT_TRUE(ChatStore(dir.path(), systemClock()).save({a, b}));
    AppModel& m = make();
    EXPECT_EQ(m.chatOnScreen(), a.id) << "home shown: the active chat";
    m.setPlace(Place::chat(b.id));
    EXPECT_EQ(m.chatOnScreen(), b.id);
    // A place naming an unknown chat is passed over in favour of the active one. Once the active
    // id is unknown too, there is no chat on screen.
    m.setPlace(Place::chat(QUuid::createUuid()));
    EXPECT_EQ(m.chatOnScreen(), a.id);
    m.setActiveID(QUuid::createUuid());
    EXPECT_FALSE(m.chatOnScreen().has_value());
}

TEST_F(ChatsTest, SourceAndSlice) {
    ChatSession chat = chatNamed(QStringLiteral("a"));
    ChatTurn q = turn(QStringLiteral("user"), QStringLiteral("Sleep?"));
    q.sent = QStringLiteral("2026-12-01 | Sleep 7");
    const ChatTurn a1 = turn(QStringLiteral("assistant"), QStringLiteral("Fine."));
    const ChatTurn a2 = turn(QStringLiteral("assistant"), QStringLiteral("More."));
    // Has no sent text, unlike the first question, so its slice has to be built anew and is marked
    // as rebuilt.
    ChatTurn bare = turn(QStringLiteral("user"), QStringLiteral("Steps?"));
    const ChatTurn lone = turn(QStringLiteral("assistant"), QStringLiteral("Top."));
    chat.messages = {q, a1, a2, bare};
    ChatSession other = chatNamed(QStringLiteral("b"));
    other.messages = {lone};
    ASSERT_TRUE(ChatStore(dir.path(), systemClock()).save({chat, other}));
    AppModel& m = make();

    ASSERT_TRUE(m.source(a2.id).has_value());
    EXPECT_EQ(m.source(a2.id)->question.id, q.id) << "walks back past earlier answers";
    EXPECT_FALSE(m.source(q.id).has_value()) << "a question is no answer";
    EXPECT_FALSE(m.source(lone.id).has_value()) << "not in the active chat";

    EXPECT_EQ(m.slice(q).text, *q.sent);
    EXPECT_FALSE(m.slice(q).rebuilt);
    const AppModel::Slice rebuilt = m.slice(bare);
    EXPECT_TRUE(rebuilt.rebuilt);
    EXPECT_FALSE(rebuilt.text.isEmpty());
}

} // namespace
