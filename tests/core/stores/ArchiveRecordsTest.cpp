// The archive read as records must give, text for text, what the archive
// gave when it worked on Qt's JSON values: golden outputs made from that path.
#include "stores/Archive.h"
#include "support/Golden.h"
#include "support/SampleLibrary.h"

#include <QDate>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace vitrel;

namespace {

// Texts each reader reads its own way, or not at all.
const std::vector<QString>& oddTexts() {
    static const std::vector<QString> texts{
        QStringLiteral("not json"),
        QStringLiteral("5"),
        QStringLiteral("\"text\""),
        QStringLiteral("[]"),
        QStringLiteral("{}"),
        QStringLiteral("[1,2]"),
        QStringLiteral("{\"nights\":5}"),
        QStringLiteral("{\"summaries\":[]}"),
        QStringLiteral("[{\"date\":\"2026-01-01\",\"id\":\"x\",\"v\":1e-400}]"),
        QStringLiteral("[{\"date\":\"2026-01-01\",\"id\":\"x\",\"v\":0.0}]"),
        QStringLiteral("[{\"date\":\"2026-01-01\",\"id\":\"x\",\"v\":1.}]"),
        QStringLiteral("[{\"date\":\"2026-01-01\",\"id\":\"x\",\"v\":\"\\ud800\"}]"),
        QStringLiteral("[{\"date\":\"2026-01-01\",\"id\":\"x\",\"v\":1e400}]"),
        QStringLiteral("[{\"date\":\"2026-01-01\",\"id\":\"x\",\"v\":100000000000000000000000}]"),
        QStringLiteral("[{\"date\":\"2026-01-01\",\"id\":\"x\",\"v\":\"\t\"}]"),
        QString(QChar(0xfeff)) + QStringLiteral("[{\"date\":\"2026-01-02\",\"id\":\"y\"}]"),
        QStringLiteral("{\"2026-01-01\":1,\"2026-01-01\":2,\"nights\":{\"2026-01-03\":{},\"2026-01-03\":[]}}"),
        QStringLiteral("{\"nights\":[{\"date\":\"2026-01-05\"},{\"date\":5},{}],\"summaries\":{\"a\":1}}"),
        QStringLiteral("[{\"date\":\"2026-01-04\",\"id\":\"d\",\"id\":\"e\",\"timestamp\":\"2026-01-04\"},3]"),
        QStringLiteral("[{\"date\":\"2026-01-04\",\"id\":\"d\",\"timestamp\":\"2026-01-04\"},{\"id\":\"d\"}]"),
        QStringLiteral("{\"2026-01-02x\":{\"id\":\"\\u00e9\"},\"\\u00e9\":0,\"\xf0\x9f\x98\x80\":1,\"\\uffff\":2}"),
        // Written plainly, keys order by code point; written as escapes, by
        // UTF-16 units: the two differ for U+E000..U+FFFF against U+10000 up.
        QStringLiteral("{\"2026-01-02x\":{\"\xee\x80\x80\":1,\"\xf0\x9f\x98\x80\":2},\"\xef\xbf\xbf\":3,\"\xf0\x9f\x98\x81\":4}"),
        QStringLiteral("[{\"date\":\"2026-01-01\",\"id\":\"x\",\"\xee\x80\x80\":1,\"\xf0\x9f\x98\x80\":2}]"),
        QStringLiteral("[{\"date\":\"2026-01-01\",\"id\":\"x\",\"\\ue000\":1,\"\\ud83d\\ude00\":2}]"),
        QStringLiteral("[{\"date\":\"2026-01-01\",\"id\":\"x\",\"\\ue000\":1,\"\xf0\x9f\x98\x80\":2}]"),
    };
    return texts;
}

} // namespace

// Sends folded in a row: the archive's texts and file after each send.
void expectFoldsInARow(test::Golden& golden, const std::vector<std::pair<int, int>>& sends) {
    // The seed and the date are constants because the results are compared with stored golden
    // outputs. The generator runs on from send to send, so changing one send also changes the
    // random data of those after it.
    QRandomGenerator random(42);
    const QDate today(2026, 12, 12);
    PhoneLibrary byRecords;
    Archive::ParsedTexts kept;
    for (size_t i = 0; i < sends.size(); ++i) {
        // The first number of a pair is the size given to sampleLibrary, the second moves the
        // date: {40, 10} asks for 40 at 2026-12-22.
        const PhoneLibrary send = test::sampleLibrary(random, sends[i].first, today.addDays(sends[i].second));
        byRecords = Archive::fold(send, byRecords, kept);
        // The archive's file after the send, and after the same send again.
        EXPECT_TRUE(golden.checkDigest(QStringLiteral("archive file"), encodeStringMap(byRecords))) << "send " << i;
        // This fold goes without the kept values and so starts from the texts alone.
        EXPECT_TRUE(golden.checkDigest(QStringLiteral("folded again"), Archive::fold(send, byRecords)))
            << "send " << i;
        EXPECT_TRUE(golden.checkDigest(QStringLiteral("send file"), encodeStringMap(send))) << "send " << i;
        EXPECT_TRUE(golden.check(QStringLiteral("oldest day"), Archive::oldestDay(byRecords))) << "send " << i;
    }
}

TEST(ArchiveRecords, FoldingSendsInARowGivesTheOldTextsAndFiles) {
    test::Golden golden;
    // A first send of a quarter, then sends whose window moves on and shrinks.
    expectFoldsInARow(golden, {{90, 0}, {40, 10}, {40, 10}, {20, 40}, {10, 41}, {70, 45}});
}

// The same steps on far larger sends, starting with 3 * 365 = 1095. The last send, 700, is larger
// than the four before it, so the window grows again after shrinking.
TEST(ArchiveRecords, SlowFoldingThreeYearsInARowGivesTheirFiles) {
    test::Golden golden;
    expectFoldsInARow(golden, {{3 * 365, 0}, {400, 10}, {400, 10}, {90, 40}, {30, 41}, {700, 45}});
}

TEST(ArchiveRecords, OddTextsMergeAndUniteAsBefore) {
    test::Golden golden;
    QRandomGenerator random(3);
    // A copy, so that the sample's texts can be added without touching the shared list.
    std::vector<QString> texts = oddTexts();
    const PhoneLibrary sample = test::sampleLibrary(random, 20, QDate(2026, 1, 3));
    for (const auto& [key, text] : sample)
        texts.push_back(text);
    // Each text is tried with the shape of each store, so texts that suit one store are odd input
    // for another. For n texts a store gets n * (1 + 2n) results; the 25 odd texts alone would
    // give 25 * 51 = 1275. One digest covers them all, so a mismatch names the store but not the
    // pair, and the order of the push_back calls is part of the digest.
    for (const Archive::Store& store : Archive::stores()) {
        std::vector<std::optional<QString>> merged;
        for (const QString& sent : texts) {
            // nullopt means that nothing is archived yet for the store.
            merged.push_back(Archive::merge(std::nullopt, sent, store.shape));
            for (const QString& old : texts) {
                merged.push_back(Archive::merge(old, sent, store.shape));
                merged.push_back(Archive::unite(old, sent, store.shape));
            }
        }
        EXPECT_TRUE(golden.checkDigest(QStringLiteral("merged and united"), merged)) << store.key.toStdString();
    }
}

TEST(ArchiveRecords, KeptRecordsFollowOddTextsAcrossFolds) {
    test::Golden golden;
    PhoneLibrary byRecords;
    Archive::ParsedTexts kept;
    for (const QString& text : oddTexts()) {
        PhoneLibrary send;
        for (const Archive::Store& store : Archive::stores())
            send[store.key] = text;
        // kept is carried from text to text, so values remembered from a readable text meet an
        // unreadable one next, and the other way round. The archive is compared after each step to
        // show the text at which a difference first appears.
        byRecords = Archive::fold(send, byRecords, kept);
        EXPECT_TRUE(golden.check(QStringLiteral("archive"), byRecords)) << text.toStdString();
        EXPECT_TRUE(golden.check(QStringLiteral("importing"), Archive::importing(send, byRecords)))
            << text.toStdString();
    }
}
