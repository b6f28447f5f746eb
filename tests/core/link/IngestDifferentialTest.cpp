// A send read and stored today must give what the Qt-only path gave: the same
// message or error for every line, and the same bytes in every store file.
#include "common/Json.h"
#include "common/Settings.h"
#include "link/SessionListener.h"
#include "stores/Archive.h"
#include "support/Golden.h"
#include "support/SampleLibrary.h"
#include "support/TestPhone.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vitrel;
using namespace std::chrono_literals;

namespace {

// Puts `depth` empty arrays inside each other under "x", so the outer object makes the line one
// level deeper: nested(1100) has 1101 levels and is 2223 bytes long.
QByteArray nested(int depth) {
    return "{\"type\":\"library\",\"x\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
}

const std::vector<QByteArray>& lines() {
    static const std::vector<QByteArray> table{
        R"({"type":"corpus","schema":1,"profile":"Runner","days":[{"date":"2026-03-01","steps":1}],"entries":{"@a":"[1]"}})",
        R"({"type":"corpus","type":"days","days":[{"date":"2026-03-01","date":"2026-03-02","hrv":0.5}]})",
        R"({"type":"days","days":[{"date":"2026-03-01","steps":1.0,"sleepHours":7.25,"weight":1e18},{"nodate":1},5,{"date":"x","steps":"12.5"}]})",
        R"({"type":"days","days":[{"date":"2026-03-01","hrv":0.0}]})",
        R"({"type":"days","days":[{"date":"2026-03-01","hrv":1e-400}]})",
        R"({"type":"days","other":1e-400})",
        R"({"type":"days","other":1e400})",
        R"({"type":"days","other":100000000000000000000000,"schema":18446744073709551615})",
        R"({"type":"days","other":1.})",
        R"({"type":"library","entries":{"@a":"x","@a":"y","é":"\u00e9\ud83d\ude00","k":"a\"b\\c\/d\n\u0001"}})",
        R"({"type":"library","entries":{"@a":"\ud800"}})",
        R"({"type":"library","entries":{"@a":"x","@b":5}})",
        R"({"type":"library","entries":[],"history":"[]","receive":true})",
        R"({"type":"library","history":5,"receive":"yes"})",
        "{\"type\":\"library\",\"entries\":{\"@a\":\"tab\there\"}}",
        "\xef\xbb\xbf{\"type\":\"library\"}",
        "{\"type\":\"library\"}\r",
        "{\"type\":\"library\"} x",
        R"({"type":"hello","schema":"1","code":"042917"})",
        R"({"type":"hello","schema":1.0,"code":42917})",
        R"({"type":"hello","schema":1e30,"code":"x"})",
        R"({"type":"hello","schema":"abc","deviceName":"Pixel \u00e9"})",
        R"({"type":"hello","schema":-1e30})",
        R"({"type":null})",
        R"({"type":5})",
        R"({"schema":1})",
        R"([{"type":"corpus"}])",
        R"("corpus")",
        "5",
        "",
        "not json",
        "{\"type\":\"corpus\",",
        "{\"type\":\"\xff\"}",
        nested(400),
        nested(600),
        nested(1100),
    };
    return table;
}


// A line's decoding: the message, or the reason it was refused.
std::pair<std::optional<SessionCodec::Incoming>, QString> decoding(const QByteArray& line) {
    const auto ours = SessionCodec::Incoming::decode(line);
    // Exactly one half of the pair tells the outcome: a refused line gives nullopt with its
    // reason, an accepted one gives the message with a null string. Both kinds can then go through
    // the same golden check.
    if (!ours) return {std::nullopt, ours.error()};
    return {*ours, QString()};
}

} // namespace

TEST(IngestDifferential, LinesDecodeAsBefore) {
    test::Golden golden;
    for (const QByteArray& line : lines()) {
        // EXPECT lets the remaining lines run after a mismatch. Cutting the line to 200 bytes
        // keeps the failure text short for the nested entries.
        EXPECT_TRUE(golden.check(QStringLiteral("decoding"), decoding(line))) << line.left(200).toStdString();
    }
    // The fixed seed and date make the same library on every run, without which a recorded digest
    // could not match.
    QRandomGenerator random(11);
    const PhoneLibrary library = test::sampleLibrary(random, 60, QDate(2026, 3, 1));
    QJsonObject entries;
    for (const auto& [k, v] : library)
        entries.insert(k, v);
    // QJsonObject writes its keys in sorted order, so "entries" stands before "type" and the
    // decoder meets the whole library before it learns what the message is.
    const QByteArray line = QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("library")},
                                                      {QStringLiteral("entries"), entries}})
                                .toJson(QJsonDocument::Compact);
    EXPECT_TRUE(golden.checkDigest(QStringLiteral("decoding"), decoding(line)));
}

// Several sends in a row through the listener: each file holds, byte for
// byte, what the Qt-only path wrote for the same sends.
void expectFilesOfSends(test::Golden& golden, const std::vector<std::pair<int, int>>& sends) {
    QTemporaryDir dir;
    // ASSERT returns from this function only, which is why it must be void; the calling test
    // carries on after it.
    ASSERT_TRUE(dir.isValid());
    auto settings = Settings::inMemory();
    SessionListener::Environment env;
    // The environment holds a plain pointer. `settings` is declared before the listener, so it is
    // destroyed after it and outlives its use.
    env.settings = settings.get();
    env.dataFolder = dir.path();
    env.address = QHostAddress::LocalHost;
    // The listener's time stands still at 08:00 UTC on 1 March 2026, so a time it takes from this
    // clock cannot differ between runs.
    env.clock = fixedClock(QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC));
    SessionListener listener(CorpusStore::inFolder(dir.path(), systemClock()), env);
    listener.start();
    test::TestPhone phone(listener.pairingCode());
    ASSERT_TRUE(phone.connectTo(listener.port()));
    phone.send("{\"type\":\"hello\",\"schema\":1,\"code\":\"" + listener.pairingCode().toUtf8() + "\"}");
    // The answer to the hello has to be taken here, or the first send below would read it in place
    // of its own "ok".
    ASSERT_FALSE(phone.readLine().isEmpty());

    QRandomGenerator random(5);
    const QDate today(2026, 3, 1);
    PhoneLibrary phoneLibrary;
    for (size_t i = 0; i < sends.size(); ++i) {
        // A send is a pair: the count handed to sampleLibrary and the days added to today. {40, 5}
        // asks for 40 with the date 2026-03-06.
        PhoneLibrary library = test::sampleLibrary(random, sends[i].first, today.addDays(sends[i].second));
        const bool withHistory = i % 2 == 0;
        if (withHistory) library[SessionCodec::kHistoryKey] = QStringLiteral("[{\"date\":\"\\u00e9\"}]");
        QJsonObject entries;
        for (const auto& [k, v] : library)
            entries.insert(k, v);
        QJsonArray days;
        // The dates run from today - 20 to today - 1, here 2026-02-09 to 2026-02-28, with hrv from
        // 40.5 to 59.5. They are the same in every send; only the entries change.
        for (int d = 0; d < 20; ++d)
            days.append(QJsonObject{{QStringLiteral("date"), today.addDays(d - 20).toString(Qt::ISODate)},
                                    {QStringLiteral("steps"), d},
                                    {QStringLiteral("bloodPressure"), QStringLiteral("120/80 \u00e9\t")},
                                    {QStringLiteral("hrv"), 40.5 + d}});
        // Compact output contains no line feed, so the send stays a single line. The quote and the
        // é in the profile have to survive escaping on the way in and out.
        phone.send(QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("corpus")},
                                             {QStringLiteral("profile"), QStringLiteral("R\u00e9\"")},
                                             {QStringLiteral("days"), days},
                                             {QStringLiteral("entries"), entries}})
                       .toJson(QJsonDocument::Compact));
        // The files are read straight after this answer, so the checks below need the listener to
        // have written them before it says "ok".
        ASSERT_EQ(phone.readLine(), QByteArray("{\"type\":\"ok\"}")) << "send " << i;

        phoneLibrary = SessionCodec::keepingHistory(library, phoneLibrary);
        EXPECT_TRUE(golden.checkDigest(QStringLiteral("library.json"),
                                       test::readAll(dir.filePath(QStringLiteral("library.json")))))
            << "send " << i;
        EXPECT_TRUE(golden.checkDigest(QStringLiteral("archive.json"),
                                       test::readAll(dir.filePath(QStringLiteral("archive.json")))))
            << "send " << i;
        // Besides its recorded digest, the archive must decode to what the listener holds in
        // memory, which ties the file to the live state.
        EXPECT_EQ(decodeStringMap(test::readAll(dir.filePath(QStringLiteral("archive.json")))), listener.archive())
            << "send " << i;
        // corpus.json is compared with the listener's own corpus written out again, not with a
        // recorded digest; its store runs on the system clock.
        EXPECT_EQ(test::readAll(dir.filePath(QStringLiteral("corpus.json"))),
                  *json::writeCompact(listener.corpus().toJson()))
            << "send " << i;
    }
}

// The two {40, 5} sends ask for the same count and date, but the first goes without a history and
// the second with one.
TEST(IngestDifferential, StoreFilesAreWrittenAsBefore) {
    test::Golden golden;
    expectFilesOfSends(golden, {{90, 0}, {40, 5}, {40, 5}, {30, 9}, {60, 12}});
}

// Takes the same path as the test above with larger counts, starting from 2 * 365 = 730.
TEST(IngestDifferential, SlowStoreFilesOfYearsAreWrittenAsBefore) {
    test::Golden golden;
    expectFilesOfSends(golden, {{2 * 365, 0}, {200, 5}, {200, 5}, {30, 9}, {500, 12}});
}
