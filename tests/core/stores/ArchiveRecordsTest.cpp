// The archive read as records must give, text for text, what the archive
// gave when it worked on Qt's JSON values; the reference is that old path.
#include "support/ReferenceIngest.h"
#include "stores/Archive.h"

#include <QDate>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace vitrel;

namespace {

// Texts with escapes, non-ASCII and control characters, in the forms the
// phone or a hand may write them.
QString oddText(QRandomGenerator& random) {
    static const QStringList pieces{QStringLiteral("plain"), QStringLiteral("é"), QStringLiteral("\\\""),
                                    QStringLiteral("\\u0001"), QStringLiteral("\\n\\t"),
                                    QStringLiteral("\\/"), QStringLiteral("\\u00e9"), QStringLiteral("中"),
                                    QString::fromUtf8("\xf0\x9f\x98\x80"), QStringLiteral("\\ud83d\\ude00"),
                                    QStringLiteral("\\\\"), QStringLiteral("\x7f")};
    QString s;
    const int n = int(random.bounded(4));
    for (int i = 0; i < n; ++i)
        s += pieces.at(random.bounded(pieces.size()));
    return s;
}

QString oddNumber(QRandomGenerator& random) {
    static const QStringList numbers{QStringLiteral("1"),    QStringLiteral("1.0"),   QStringLiteral("-0"),
                                     QStringLiteral("1e18"), QStringLiteral("1e19"),  QStringLiteral("0.1"),
                                     QStringLiteral("1e-7"), QStringLiteral("-2.5"),  QStringLiteral("12.5e1"),
                                     QStringLiteral("9007199254740993"), QStringLiteral("18446744073709551615"),
                                     QStringLiteral("true"), QStringLiteral("null"), QStringLiteral("0")};
    return numbers.at(random.bounded(numbers.size()));
}

// One record's members, unsorted, now and then a member twice.
QString recordBody(QRandomGenerator& random, const QString& first) {
    QString body = QStringLiteral("{") + first;
    body += QStringLiteral(",\"z\":") + oddNumber(random);
    body += QStringLiteral(", \"note\" : \"") + oddText(random) + u'"';
    if (random.bounded(5) == 0) body += QStringLiteral(",\"note\":\"again\"");
    body += QStringLiteral(",\"a\":[") + oddNumber(random) + QStringLiteral(",{\"y\":1,\"b\":2}]");
    return body + u'}';
}

// A multi-year library of every archived key, the last day `last`.
PhoneLibrary library(QRandomGenerator& random, int days, const QDate& last) {
    QStringList summaries, hrv, events, intakes, nights, recovery, sentinel, workouts;
    for (int i = 0; i < days; ++i) {
        const QString day = last.addDays(i - days + 1).toString(Qt::ISODate);
        if (random.bounded(20) == 0) continue; // records that disappear
        const QString dated = QStringLiteral("\"date\":\"") + day + u'"';
        summaries << recordBody(random, dated);
        hrv << recordBody(random, dated);
        nights << u'"' + day + QStringLiteral("\":") + recordBody(random, QStringLiteral("\"m\":1"));
        recovery << u'"' + day + QStringLiteral("\":") + oddNumber(random);
        sentinel << u'"' + day + QStringLiteral("T08\":") + recordBody(random, QStringLiteral("\"s\":2"));
        // Ids repeat now and then, within a send and across sends.
        const QString id = QStringLiteral("e") + QString::number(random.bounded(3 * days));
        events << recordBody(random, QStringLiteral("\"id\":\"") + id + QStringLiteral("\",\"timestamp\":\"") +
                                         day + QStringLiteral("T07:00:00Z\""));
        if (i % 3 == 0)
            intakes << recordBody(random, QStringLiteral("\"id\":\"") + id + QStringLiteral("\",\"date\":\"") +
                                              day + u'"');
        if (i % 2 == 0)
            workouts << u'"' + QStringLiteral("w") + QString::number(random.bounded(days)) +
                            QStringLiteral("\":") + recordBody(random, dated);
    }
    events << QStringLiteral("{\"id\":\"undated\"}") << QStringLiteral("{\"timestamp\":\"2020-01-01\"}");
    const auto list = [](const QStringList& l) { return u'[' + l.join(u',') + u']'; };
    const auto object = [](const QStringList& l) { return u'{' + l.join(u',') + u'}'; };
    return {
        {QStringLiteral("@health/summaries_v8"), list(summaries)},
        {QStringLiteral("@hrv/nights_v1"),
         QStringLiteral("{\"version\":2, \"nights\":") + list(hrv) + QStringLiteral(",\"a\":\"é\"}")},
        {QStringLiteral("@events/log_v1"), list(events)},
        {QStringLiteral("@supplements/intakes_v1"), list(intakes)},
        {QStringLiteral("@nights/derived_v1"),
         QStringLiteral("{\"zz\":[1.0,\"\\u0000\"],\"nights\":") + object(nights) + u'}'},
        {QStringLiteral("@recovery/scores_v1"), object(recovery)},
        {QStringLiteral("@sentinel/results_v1"), object(sentinel)},
        {QStringLiteral("@workouts/derived_v1"), QStringLiteral("{\"summaries\":") + object(workouts) + u'}'},
        {QStringLiteral("@settings/other"), QStringLiteral("\"kept as sent\"")},
    };
}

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
        const PhoneLibrary send = library(random, sends[i].first, today.addDays(sends[i].second));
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
    const PhoneLibrary sample = library(random, 20, QDate(2026, 1, 3));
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
