/*
 * Runs the chat store against real files in temporary folders and checks the JSON it writes, the
 * input it accepts, the length of the list it keeps and the titles it derives. A load can come
 * back empty in two ways: without an error when there is no file, or with one when the file was
 * unusable and has been renamed. The helpers give each turn and session a random id, so a test has
 * to hold on to the value it saved to compare it later. Every test that touches the disk makes its
 * own folder, and none depends on another having run.
 */
#include "stores/ChatStore.h"

#include "common/Ids.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace vitrel;

namespace {

// Leaves all optional members unset, so a test switches on just the ones it needs. The timestamp
// is fixed but the id is new on each call, so two turns with the same text still differ.
ChatTurn turn(const QString& role, const QString& content) {
    return {
        QUuid::createUuid(), role,         content,     std::nullopt, QStringLiteral("2026-03-05T07:30:00Z"),
        std::nullopt,        std::nullopt, std::nullopt};
}

// The number goes only into the title; the id is random and the session always holds one user
// turn.
ChatSession chat(int n) {
    return {QUuid::createUuid(),
            QStringLiteral("Chat %1").arg(n),
            {turn(QStringLiteral("user"), QStringLiteral("q"))},
            QStringLiteral("2026-03-05T07:30:00Z"),
            QStringLiteral("2026-03-05T07:31:00Z")};
}

// Titles follow the position: chats(31) runs from "Chat 0" to "Chat 30". A count of 0 gives an
// empty list.
QList<ChatSession> chats(int count) {
    QList<ChatSession> out;
    for (int i = 0; i < count; ++i)
        out.append(chat(i));
    return out;
}

} // namespace

TEST(ChatStore, RoundTripsEveryFieldAndWritesOptionalMembersOnlyWhenPresent) {
    QTemporaryDir dir;
    ChatStore store(dir.path(), systemClock());
    EXPECT_EQ(store.filePath(), QDir(dir.path()).filePath(QStringLiteral("chats.json")));

    // The accented letter, the slash and the quotes all have to come through JSON encoding and
    // escaping unchanged.
    ChatTurn full = turn(QStringLiteral("user"), QStringLiteral("How did I sleep? \u00e9 / \"x\""));
    full.chip = QStringLiteral("Sleep \u00b7 7 days");
    full.artifactID = QUuid::createUuid();
    full.sent = QStringLiteral("Health data:\nsleep 7.1 h");
    full.topic = QStringList{QStringLiteral("sleep"), QStringLiteral("hrv")};
    ChatTurn bare = turn(QStringLiteral("assistant"), QStringLiteral("Well."));
    ChatSession s = chat(1);
    s.messages = {full, bare};
    // A session without turns must come back as a session with an empty list, not be dropped or
    // rejected.
    ChatSession empty = chat(2);
    empty.messages.clear();

    ASSERT_TRUE(store.save({s, empty}));
    // A second store on the same folder does the reading, so the result has to come from the file
    // and not from anything the first one holds in memory.
    const auto loaded = ChatStore(dir.path(), systemClock()).load();
    EXPECT_TRUE(loaded.error.isEmpty());
    ASSERT_EQ(loaded.chats.size(), 2);
    EXPECT_EQ(loaded.chats[0], s);
    EXPECT_EQ(loaded.chats[1], empty);

    // Compact, ids upper-case, the bare turn without any optional member, never null.
    const QByteArray bytes = test::readAll(store.filePath());
    // The line break in full.sent must be written as an escape, so a raw newline byte could only
    // come from indentation. The search for "null" is just as plain because no text saved here
    // contains that word.
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_FALSE(bytes.contains("null"));
    const QJsonArray file = QJsonDocument::fromJson(bytes).array();
    const QJsonObject first = file[0].toObject();
    // QUuid prints lower-case hex digits, hence the toUpper() before comparing with the text in
    // the file.
    EXPECT_EQ(first[QStringLiteral("id")].toString(), s.id.toString(QUuid::WithoutBraces).toUpper());
    const QJsonObject fullJson = first[QStringLiteral("messages")][0].toObject();
    EXPECT_EQ(fullJson[QStringLiteral("artifactID")].toString(),
              full.artifactID->toString(QUuid::WithoutBraces).toUpper());
    const QJsonObject bareJson = first[QStringLiteral("messages")][1].toObject();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical whatever order the
    // file uses. An exact match also catches an optional member written by mistake.
    EXPECT_EQ(bareJson.keys(), (QStringList{QStringLiteral("content"), QStringLiteral("createdAt"),
                                            QStringLiteral("id"), QStringLiteral("role")}));
}

TEST(ChatStore, ReadsLowerCaseIdsNullOptionalsAndUnknownMembers) {
    QTemporaryDir dir;
    ChatStore store(dir.path(), systemClock());
    // Written by hand because save() would not produce this form: a lower-case chat id, explicit
    // nulls for the four optional members, and the unknown members "extra" and "more" at both
    // levels.
    ASSERT_TRUE(test::writeAll(
        store.filePath(),
        R"([{"id":"7bc2014a-e971-4305-84fb-8b5a8720cab9","title":"T","createdAt":"a","updatedAt":"b","extra":1,)"
        R"("messages":[{"id":"7BC2014A-E971-4305-84FB-8B5A8720CAB8","role":"robot","content":"c","createdAt":"d",)"
        R"("chip":null,"artifactID":null,"sent":null,"topic":null,"more":[1]}]}])"));
    const auto loaded = store.load();
    ASSERT_EQ(loaded.chats.size(), 1);
    EXPECT_TRUE(loaded.error.isEmpty());
    const ChatSession& c = loaded.chats[0];
    // Ids are compared as parsed values, so the lower-case spelling in the file equals the
    // upper-case one here.
    EXPECT_EQ(c.id, *parseId(QStringLiteral("7BC2014A-E971-4305-84FB-8B5A8720CAB9")));
    ASSERT_EQ(c.messages.size(), 1);
    EXPECT_EQ(c.messages[0].role, QStringLiteral("robot")); // roles are not checked
    EXPECT_FALSE(c.messages[0].chip);
    EXPECT_FALSE(c.messages[0].artifactID);
    EXPECT_FALSE(c.messages[0].sent);
    EXPECT_FALSE(c.messages[0].topic);
}

TEST(ChatStore, KeepsTheFirstThirtyChats) {
    QTemporaryDir dir;
    ChatStore store(dir.path(), systemClock());
    const QList<ChatSession> list = chats(31);

    // Exactly 30 is the boundary and loses nothing; 31 loses the entry at index 30.
    EXPECT_EQ(ChatStore::capped(chats(30)).size(), 30);
    const QList<ChatSession> cut = ChatStore::capped(list);
    ASSERT_EQ(cut.size(), 30);
    EXPECT_EQ(cut.front(), list.front());
    EXPECT_EQ(cut.back(), list[29]); // the last, least recently used chat goes

    // The full list of 31 is passed in without calling capped() first, which shows that the limit
    // also holds for a caller who forgets it.
    ASSERT_TRUE(store.save(list));
    const auto loaded = store.load();
    EXPECT_EQ(loaded.chats, list.mid(0, 30));
}

TEST(ChatStore, MissingFileIsAnEmptyListWithoutError) {
    QTemporaryDir dir;
    const auto loaded = ChatStore(dir.path(), systemClock()).load();
    EXPECT_TRUE(loaded.chats.isEmpty());
    EXPECT_TRUE(loaded.error.isEmpty());
}

// One bad member anywhere makes the whole file unreadable: load() returns no chats at all instead
// of the ones it could still parse. That is why the file has to be kept, since the next save would
// otherwise replace everything in it.
TEST(ChatStore, UnreadableFileIsMovedAsideAndNeverOverwritten) {
    // The closing brace is left off on purpose so that withTurn can add members to the turn before
    // closing it.
    const QByteArray goodTurn =
        R"({"id":"7BC2014A-E971-4305-84FB-8B5A8720CAB8","role":"user","content":"c","createdAt":"d")";
    // The extra text must be empty or start with a comma, as in ,"chip":3. The tail then closes
    // the turn, the message list, the chat and the outer list, in that order.
    auto withTurn = [&](const QByteArray& extra) {
        return R"([{"id":"7BC2014A-E971-4305-84FB-8B5A8720CAB9","title":"T","createdAt":"a","updatedAt":"b","messages":[)" +
               goodTurn + extra + "}]}]";
    };
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"not JSON", "[{"},
        {"an object at the top", "{}"},
        {"a chat that is not an object", "[1]"},
        {"topic holding a number", withTurn(R"(,"topic":["a",1])")},
        {"topic not a list", withTurn(R"(,"topic":"sleep")")},
        {"artifactID not a UUID", withTurn(R"(,"artifactID":"page-1")")},
        {"artifactID in braces", withTurn(R"(,"artifactID":"{7BC2014A-E971-4305-84FB-8B5A8720CAB8}")")},
        {"chip a number", withTurn(R"(,"chip":3)")},
        {"sent a Bool", withTurn(R"(,"sent":true)")},
        {"role a number",
         R"([{"id":"7BC2014A-E971-4305-84FB-8B5A8720CAB9","title":"T","createdAt":"a","updatedAt":"b",)"
         R"("messages":[{"id":"7BC2014A-E971-4305-84FB-8B5A8720CAB8","role":1,"content":"c","createdAt":"d"}]}])"},
        {"a turn without content",
         R"([{"id":"7BC2014A-E971-4305-84FB-8B5A8720CAB9","title":"T","createdAt":"a","updatedAt":"b",)"
         R"("messages":[{"id":"7BC2014A-E971-4305-84FB-8B5A8720CAB8","role":"user","createdAt":"d"}]}])"},
        {"a chat without updatedAt",
         R"([{"id":"7BC2014A-E971-4305-84FB-8B5A8720CAB9","title":"T","createdAt":"a","messages":[]}])"},
        {"a null title",
         R"([{"id":"7BC2014A-E971-4305-84FB-8B5A8720CAB9","title":null,"createdAt":"a","updatedAt":"b","messages":[]}])"},
    };
    // The control case reads, so the failures above come from the one bad member.
    {
        QTemporaryDir dir;
        ChatStore store(dir.path(), systemClock());
        // With nothing added, the template is a complete and valid file.
        ASSERT_TRUE(test::writeAll(store.filePath(), withTurn("")));
        ASSERT_EQ(store.load().chats.size(), 1);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps the count of set-aside files at exactly one.
        QTemporaryDir dir;
        ChatStore store(dir.path(), systemClock());
        ASSERT_TRUE(test::writeAll(store.filePath(), c.bytes));
        const auto loaded = store.load();
        EXPECT_TRUE(loaded.chats.isEmpty());
        // The end of the name is not known in advance, so the file is found by pattern and its
        // real name is then used to build the expected message.
        const QStringList aside =
            QDir(dir.path()).entryList({QStringLiteral("chats.json.unreadable-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(loaded.error, QStringLiteral("Could not read chats.json; it was kept as ") + aside[0] +
                                    QStringLiteral("."));
        EXPECT_EQ(test::readAll(QDir(dir.path()).filePath(aside[0])), c.bytes);
        // The file was moved, not copied. With the original path free, the save below can go ahead
        // without touching the old bytes.
        EXPECT_FALSE(QFile::exists(store.filePath()));

        // The next save writes a new file and leaves the unreadable one alone.
        ASSERT_TRUE(store.save(chats(1)));
        EXPECT_EQ(store.load().chats.size(), 1);
        EXPECT_EQ(test::readAll(QDir(dir.path()).filePath(aside[0])), c.bytes);
    }
}

TEST(ChatStore, FailedSaveReportsAndKeepsTheOldFile) {
    QTemporaryDir dir;
    // A plain file stands where the store expects its folder, so nothing can be created beneath
    // it. Unlike a permission bit, this also stops a save run as root.
    ASSERT_TRUE(test::writeAll(dir.filePath(QStringLiteral("folder")), "not a folder"));
    ChatStore store(dir.filePath(QStringLiteral("folder")), systemClock());
    const auto saved = store.save(chats(2));
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.error(), QStringLiteral("Could not save chats.json."));
    EXPECT_EQ(test::readAll(dir.filePath(QStringLiteral("folder"))), QByteArray("not a folder"));
}

TEST(ChatStore, TitleComesFromTheFirstQuestion) {
    const QString fifty = QString(50, QChar(u'a'));
    // Three emoji of two UTF-16 units each plus two joiners of one unit make the 8. Counting units
    // or code points instead of visible characters would cut the titles below too early.
    const QString family =
        QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // one character, 8 code units
    // Up to 50 characters stay whole; from 51 on, the first 47 are kept and an ellipsis added, 48
    // in all. Fifty family emoji are 400 code units but still 50 characters, so they are not cut.
    // Each inner line break turns into one space and runs are not collapsed, which is why
    // "sleep\n\nthis" ends up with two spaces.
    const struct {
        const char* name;
        QList<ChatTurn> turns;
        QString title;
    } cases[] = {
        {"no turns", {}, QStringLiteral("Conversation")},
        {"answers only",
         {turn(QStringLiteral("assistant"), QStringLiteral("Hi"))},
         QStringLiteral("Conversation")},
        {"role must match exactly",
         {turn(QStringLiteral("User"), QStringLiteral("Hi"))},
         QStringLiteral("Conversation")},
        {"blank question",
         {turn(QStringLiteral("user"), QStringLiteral(" \n\t\u00a0\n "))},
         QStringLiteral("Conversation")},
        {"first question wins",
         {turn(QStringLiteral("assistant"), QStringLiteral("Hello")),
          turn(QStringLiteral("user"), QStringLiteral("One")),
          turn(QStringLiteral("user"), QStringLiteral("Two"))},
         QStringLiteral("One")},
        {"trimmed, inner line breaks become spaces",
         {turn(QStringLiteral("user"), QStringLiteral("  How did I\nsleep\n\nthis week?\n "))},
         QStringLiteral("How did I sleep  this week?")},
        {"50 characters stay whole", {turn(QStringLiteral("user"), fifty)}, fifty},
        {"51 characters are cut to 47 and an ellipsis",
         {turn(QStringLiteral("user"), fifty + QStringLiteral("b"))},
         QString(47, QChar(u'a')) + QStringLiteral("\u2026")},
        {"an emoji of several code points is one character",
         {turn(QStringLiteral("user"), family.repeated(50))},
         family.repeated(50)},
        {"a cut never splits an emoji",
         {turn(QStringLiteral("user"), family.repeated(51))},
         family.repeated(47) + QStringLiteral("\u2026")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChatStore::title(c.turns), c.title);
    }
}
