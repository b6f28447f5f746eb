// The archive read as records must give, text for text, what the archive
// gave when it worked on Qt's JSON values; the reference is that old path.
#include "support/ReferenceIngest.h"
#include "stores/Archive.h"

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

// Equal libraries, or the first differing text named.
::testing::AssertionResult same(const PhoneLibrary& ours, const PhoneLibrary& theirs) {
    if (ours == theirs) return ::testing::AssertionSuccess();
    for (const auto& [key, text] : theirs) {
        auto it = ours.find(key);
        if (it == ours.end()) return ::testing::AssertionFailure() << "missing " << key.toStdString();
        if (it->second != text)
            return ::testing::AssertionFailure() << key.toStdString() << "\nours:   " << it->second.toStdString()
                                                 << "\ntheirs: " << text.toStdString();
    }
    return ::testing::AssertionFailure() << "extra keys";
}

} // namespace

TEST(ArchiveRecords, FoldingSendsInARowGivesTheOldTextsAndFiles) {
    QRandomGenerator random(42);
    const QDate today(2026, 12, 12);
    PhoneLibrary byRecords;
    PhoneLibrary reference;
    Archive::ParsedTexts kept;
    // A first three-year send, then sends whose window moves on and shrinks.
    const std::vector<std::pair<int, int>> sends{{3 * 365, 0}, {400, 10}, {400, 10}, {90, 40}, {30, 41}, {700, 45}};
    for (size_t i = 0; i < sends.size(); ++i) {
        const PhoneLibrary send = reference::sampleLibrary(random, sends[i].first, today.addDays(sends[i].second));
        reference = reference::archive::fold(send, reference);
        byRecords = Archive::fold(send, byRecords, kept);
        ASSERT_TRUE(same(byRecords, reference)) << "send " << i;
        EXPECT_TRUE(same(Archive::fold(send, byRecords), reference::archive::fold(send, byRecords))) << "send " << i;
        EXPECT_EQ(encodeStringMap(byRecords), reference::encodeStringMap(reference)) << "send " << i;
        EXPECT_EQ(encodeStringMap(send), reference::encodeStringMap(send)) << "send " << i;
        EXPECT_EQ(Archive::oldestDay(byRecords), reference::archive::oldestDay(reference));
    }
}

TEST(ArchiveRecords, OddTextsMergeAndUniteAsBefore) {
    QRandomGenerator random(3);
    std::vector<QString> texts = oddTexts();
    const PhoneLibrary sample = reference::sampleLibrary(random, 20, QDate(2026, 1, 3));
    for (const auto& [key, text] : sample)
        texts.push_back(text);
    for (const Archive::Store& store : Archive::stores()) {
        for (const QString& sent : texts) {
            EXPECT_EQ(Archive::merge(std::nullopt, sent, store.shape),
                      reference::archive::merge(std::nullopt, sent, store.shape));
            for (const QString& old : texts) {
                ASSERT_EQ(Archive::merge(old, sent, store.shape), reference::archive::merge(old, sent, store.shape))
                    << store.key.toStdString() << "\nold: " << old.toStdString() << "\nsent: " << sent.toStdString();
                ASSERT_EQ(Archive::unite(old, sent, store.shape), reference::archive::unite(old, sent, store.shape))
                    << store.key.toStdString() << "\nours: " << old.toStdString()
                    << "\ntheirs: " << sent.toStdString();
            }
        }
    }
}

TEST(ArchiveRecords, KeptRecordsFollowOddTextsAcrossFolds) {
    PhoneLibrary byRecords;
    PhoneLibrary reference;
    Archive::ParsedTexts kept;
    for (const QString& text : oddTexts()) {
        PhoneLibrary send;
        for (const Archive::Store& store : Archive::stores())
            send[store.key] = text;
        reference = reference::archive::fold(send, reference);
        byRecords = Archive::fold(send, byRecords, kept);
        ASSERT_TRUE(same(byRecords, reference)) << text.toStdString();
        EXPECT_TRUE(same(Archive::importing(send, byRecords), reference::archive::importing(send, reference)));
    }
}
