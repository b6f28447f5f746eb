/*
 * Reads hostile hand-written JSON and generated libraries into the phone's chat, memory, insight
 * and event records. Most results go to a test::Golden under a name for their kind, with plain
 * expectations beside it where the value can be written down. Chats are reached both through
 * PhoneChats::read and through PhoneData::chats(), and the two must agree. One test shares a
 * single PhoneData between threads, and there chats() must hand out the same object to each of
 * them.
 */
#include "support/GoldenRecords.h"
// The records of the phone's own assistant (stored chats, memory, insight
// findings) and the event log's newer members, read by simdjson, must hold
// what the text path (QJsonDocument) read from the same texts.

#include "core/health/HealthTestSupport.h"
#include "phone/PhoneData.h"

#include <gtest/gtest.h>

#include "../../../bench/BenchLibrary.h"

#include <thread>

namespace vitrel {
namespace {

using test::qs;

// The opening brackets are followed by as many closing ones, so nested(3) is [[[]]]: valid JSON
// whose only difficulty is its depth.
QString nested(int depth) {
    return QString(depth, u'[') + QString(depth, u']');
}

TEST(ConversationRecords, ChatsReadAsTheTextPathOnHostileInput) {
    test::Golden golden;
    // Where a member is repeated, QJsonDocument keeps the last one, even if it is null or of the
    // wrong kind, so a reader that meets both must let the later one win. 1e400 is beyond the
    // range of a double, and 18446744073709551616 is 2^64, one more than an unsigned 64-bit
    // integer holds. The outer array and object add two levels: nested(1020) makes 1022, just
    // under the 1024 that QJsonDocument allows, and nested(3000) makes 3002, well over.
    const QString texts[] = {
        qs(""),
        qs("not json"),
        qs("{\"title\":\"x\"}"),
        qs("[]"),
        qs("[{\"title\":\"a\"},1]"),
        qs("[null]"),
        qs("[{}]"),
        qs("[{\"title\":7,\"messages\":\"x\"}]"),
        qs("[{\"title\":\" Knee \",\"messages\":[{\"role\":\"user\",\"content\":\"hi\"},3,null,[],"
           "{\"role\":1,\"content\":{},\"text\":\" t \"}]}]"),
        qs("[{\"title\":\"a\",\"title\":null,\"messages\":[{\"content\":\"x\"}],\"messages\":{}}]"),
        qs("[{\"messages\":[{\"content\":\"x\",\"content\":5,\"text\":\"y\",\"text\":\"z\",\"role\":\"u\","
           "\"role\":\"assistant\"}]}]"),
        qs("[{\"messages\":[{\"content\":\"1e-400\"}],\"n\":2.5e-300}]"),
        qs("[{\"messages\":[],\"n\":1e400}]"),
        qs("[{\"title\":\"caf\\u00e9 \\ud83d\\ude00 \\\"q\\\"\",\"messages\":[{\"content\":\"\\u0000x\"}]}]"),
        qs("[{\"title\":\"\\ud800\"}]"),
        qs("[{\"messages\":[{\"content\":\"x\",\"n\":18446744073709551616}]}]"),
        qs("[{\"messages\":") + nested(1020) + qs("}]"),
        qs("[{\"messages\":") + nested(3000) + qs("}]"),
        qs(" [ {\"title\" : \"spaced\" } ] "),
        qs("[{}] x"),
    };
    for (const QString& text : texts) {
        // The trace is cut to 60 characters because the deepest text alone has 6000 brackets.
        SCOPED_TRACE(text.left(60).toStdString());
        const PhoneChats records = PhoneChats::read(text);
        if (text.contains(QLatin1String("\\ud800"))) {
            // A lone surrogate has no UTF-8 form: it is read as U+FFFD.
            ASSERT_EQ(records.sessions.size(), 1u);
            EXPECT_EQ(records.sessions[0].title, QStringLiteral("\uFFFD"));
            continue;
        }
        EXPECT_TRUE(golden.check(QStringLiteral("chats"), records));
        // The same text stored under chatsKey must give the records of the direct read, failed
        // reads included.
        const PhoneData data = PhoneData::read({{PhoneData::chatsKey, text}});
        EXPECT_EQ(data.chats(), records);
    }
    // Without a chats entry there are simply no sessions.
    EXPECT_TRUE(PhoneData::read({}).chats().sessions.empty());
}

TEST(ConversationRecords, OnlyMessageObjects) {
    // The list [{},2] keeps both entries and fails the check, so a stray entry is counted and not
    // dropped. A messages member that is a number passes it.
    const PhoneChats chats = PhoneChats::read(
        qs("[{\"messages\":[{\"content\":\"a\"}]},{\"messages\":[{},2]},{\"messages\":5},{}]"));
    ASSERT_EQ(chats.sessions.size(), 4u);
    EXPECT_TRUE(chats.sessions[0].onlyMessageObjects());
    EXPECT_FALSE(chats.sessions[1].onlyMessageObjects());
    EXPECT_EQ(chats.sessions[1].messages.size(), 2u);
    EXPECT_TRUE(chats.sessions[2].onlyMessageObjects());
    EXPECT_TRUE(chats.sessions[3].messages.empty());
}

TEST(ConversationRecords, MemoryAndInsightsReadAsTheTextPathOnHostileInput) {
    test::Golden golden;
    // Repeated members come in both orders, the usable value first and the unusable one first, as
    // a reader could get just one of them right. Adjacent literals are joined, so the first goal
    // is the letter a with a space on either side.
    const char* memories[] = {
        "",
        "[]",
        "[{\"lastUpdated\":\"x\"}]",
        "{\"lastUpdated\":5}",
        "{\"lastUpdated\":\"2026-12-01\",\"userProfile\":{\"goals\":[\" a "
        "\",\"\",\"b\"],\"preferences\":[\"x\",1],"
        "\"conditions\":\"c\",\"concerns\":[]},\"discoveredPatterns\":[\"p\"],\"conversationSummaries\":[{"
        "\"keyTopics\":[\"k\"],\"summary\":\"s\",\"date\":\"d\"},{\"keyTopics\":[1],\"summary\":2,\"date\":"
        "null}]}",
        "{\"userProfile\":{\"goals\":[\"a\"]},\"userProfile\":3}",
        "{\"userProfile\":[],\"userProfile\":{\"goals\":[\"a\"],\"goals\":[\"b\"]}}",
        "{\"conversationSummaries\":[{\"summary\":\"s\"},2]}",
        "{\"conversationSummaries\":[{\"summary\":\"s\"}],\"conversationSummaries\":{}}",
        "{\"discoveredPatterns\":[\"a\"],\"discoveredPatterns\":[\"b\",null]}",
        "{\"lastUpdated\":\"a\",\"lastUpdated\":\"b\",\"x\":1e400}",
        "{\"lastUpdated\":\"a\",\"x\":18446744073709551616,\"y\":1e-400}",
        "{\"lastUpdated\":\"caf\\u00e9\",\"userProfile\":{\"goals\":[\"\\ud83d\\ude00\",\"\\u00e9\"]}}",
        "{\"discoveredPatterns\":[[\"nested\"]]}",
    };
    for (const char* t : memories) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(golden.check(QStringLiteral("PhoneMemory::read"), PhoneMemory::read(qs(t))));
    }
    const char* insights[] = {
        "",
        "[]",
        "{\"findings\":[]}",
        "{\"findings\":{\"sleep\":[{\"finding\":\"a\"},{\"finding\":3},{}],\"training\":[1],\"x\":{},"
        "\"y\":[]}}",
        "{\"findings\":{\"sleep\":[{\"finding\":\"a\"}],\"sleep\":5}}",
        "{\"findings\":{\"sleep\":5,\"sleep\":[{\"finding\":\"b\"}]}}",
        "{\"findings\":{\"sleep\":[{\"finding\":\"a\"}]},\"findings\":7}",
        "{\"findings\":7,\"findings\":{\"z\":[{\"finding\":\"z\",\"finding\":\"last\"}]}}",
        "{\"findings\":{\"\\u00e9\":[{\"finding\":\"1\"}],\"e\\u0301\":[{\"finding\":\"2\"}],\"Z\":[],"
        "\"\\ud83d\\ude00\":[{\"finding\":\"3\"}],\"\\ufffd\":[{\"finding\":\"4\"}]}}",
        "{\"findings\":{\"a\":[{\"finding\":\"x\"}]},\"n\":1e400}",
    };
    for (const char* t : insights) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(golden.check(QStringLiteral("PhoneInsights::read"), PhoneInsights::read(qs(t))));
    }
}

TEST(ConversationRecords, EventTemperaturesReadAsTheTextPath) {
    test::Golden golden;
    const char* logs[] = {
        "[{\"temperatureC\":85}]",
        "[{\"temperatureC\":84.5},{\"temperatureC\":\"85\"},{\"temperatureC\":true},{\"temperatureC\":null}]",
        "[{\"temperatureC\":1,\"temperatureC\":\"x\"}]",
        "[{\"temperatureC\":18446744073709551616}]",
        "[{\"temperatureC\":-0.0}]",
        "[{\"temperatureC\":1e400}]",
    };
    for (const char* t : logs) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(golden.check(QStringLiteral("PhoneEventLog::read"), PhoneEventLog::read(qs(t))));
    }
    // A fraction must survive as it is, not rounded to a whole degree.
    EXPECT_EQ(PhoneEventLog::read(qs("[{\"temperatureC\":84.5}]")).entries.at(0).temperatureC, 84.5);
}

TEST(ConversationRecords, SlowThreeGeneratedYearsGiveTheirRecords) {
    test::Golden golden;
    // The argument comes to 1096, three years with one leap day.
    const PhoneLibrary library = bench::realisticLibrary(3 * 365 + 1);
    const auto data = PhoneData::make(library);
    EXPECT_TRUE(golden.checkDigest(QStringLiteral("data"), *data));
    EXPECT_TRUE(golden.checkDigest(QStringLiteral("chats"), data->chats()));
    // These counts keep the test from passing on a library that was generated or read as empty.
    EXPECT_GT(data->chats().sessions.size(), 150u);
    EXPECT_TRUE(data->memory.lastUpdated);
    EXPECT_EQ(data->memory.conversationSummaries.size(), 20u);
    EXPECT_EQ(data->insights.findings.size(), 3u);
}

// One snapshot shared by worker threads reads its chats once.
TEST(ConversationRecords, ChatsAreReadOnceAcrossThreads) {
    const auto data = PhoneData::make(bench::realisticLibrary(60));
    // The vector has its full size before any thread starts, so no element moves, and each thread
    // writes only its own element; no lock is needed.
    std::vector<const PhoneChats*> seen(6, nullptr);
    std::vector<std::thread> threads;
    // The index is captured by copy because the loop changes it while the threads already run.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = &data->chats(); });
    // All threads must be joined before seen is read: the join makes their writes visible here,
    // and destroying a thread that is still joinable ends the program.
    for (auto& t : threads)
        t.join();
    // Addresses are compared, not contents: equal records from a second read would lie elsewhere
    // and fail here.
    for (const PhoneChats* c : seen)
        EXPECT_EQ(c, seen.front());
    EXPECT_FALSE(seen.front()->sessions.empty());
}

} // namespace
} // namespace vitrel
