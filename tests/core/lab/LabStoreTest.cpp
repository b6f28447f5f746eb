/*
 * Checks how Lab experiments are kept in lab.json: the exact bytes written, the defaults used on
 * reading, and what happens to a file that cannot be read or a value that cannot be written. Each
 * test works in its own temporary folder, and loads usually go through a new LabStore on the same
 * path, so they show what is on disk. A failed load keeps the old bytes under another name, and a
 * failed save leaves the current file as it was.
 */
#include "lab/LabStore.h"

#include "LabFixtures.h"
#include "support/Printers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <limits>

using namespace vitrel;
using namespace vitrel::test;

namespace {

// Fills the optional fields and lists so that a round trip has something to lose in each. The
// slash in the name and the accented letter in the note exercise the text encoding.
LabExperiment fullTest() {
    LabExperiment t = labTest(QStringLiteral("E2"));
    t.name = QStringLiteral("Coffee/tea and sleep");
    t.change = {LabChange::Kind::tag, QStringLiteral("caffeine_late"),
                QStringLiteral("Caffeine after 14:00")};
    t.alsoWatch = {LabMetric::deep, LabMetric::rem};
    t.mode = LabExperiment::Mode::lookBack;
    t.gapDays = 2;
    t.status = LabExperiment::Status::ended;
    t.notes = {{QStringLiteral("N1"), QStringLiteral("2026-03-02"), QStringLiteral("Late dinner \u00e9")}};
    t.exclude = {{LabChange::Kind::tag, QStringLiteral("travel"), QStringLiteral("Travel")}};
    t.excludeDates = {QStringLiteral("2026-03-05")};
    t.basedOn = QStringLiteral("E1");
    t.receipts = {fullReceipt()};
    t.replies = {reply(LabReply::Kind::explain)};
    t.updatedAt = QStringLiteral("2026-03-07T08:01:00Z");
    t.baseUpdatedAt = QStringLiteral("2026-03-06T08:01:00Z");
    t.endedAt = QStringLiteral("2026-03-07T08:00:00Z");
    t.expectedWindow = 2;
    return t;
}

QString path(const QTemporaryDir& dir) {
    return QDir(dir.path()).filePath(LabStore::fileName);
}

// The end of the name varies, so the copies are found by pattern.
QStringList asideFiles(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList({QStringLiteral("lab.json.unreadable-*")}, QDir::Files);
}

} // namespace

TEST(LabExperiment, QuestionAndDefaultName) {
    const LabChange late{LabChange::Kind::tag, QStringLiteral("caffeine_late"),
                         QStringLiteral("Caffeine after 14:00")};
    LabExperiment t = labTest(QStringLiteral("E"));
    t.change = late;
    t.metric = LabMetric::deep;
    // The label starts in lower case inside a sentence, while REM keeps its capitals. In a default
    // name the label comes first and stays as written.
    EXPECT_EQ(t.question(), QStringLiteral("Does caffeine after 14:00 go with a different deep sleep?"));
    t.metric = LabMetric::rem;
    EXPECT_EQ(t.question(), QStringLiteral("Does caffeine after 14:00 go with a different REM sleep?"));
    EXPECT_EQ(LabExperiment::defaultName(late, LabMetric::hrv),
              QStringLiteral("Caffeine after 14:00 and HRV"));
    EXPECT_EQ(LabExperiment::defaultName(late, LabMetric::sleep),
              QStringLiteral("Caffeine after 14:00 and sleep length"));
}

TEST(LabStore, RoundTripsByteForByteWithEscapedSlashes) {
    QTemporaryDir dir;
    LabStore store(path(dir), systemClock());
    EXPECT_EQ(QFileInfo(store.filePath()).fileName(), QStringLiteral("lab.json"));

    // A deleted experiment is still written to the file, but load leaves it out.
    LabExperiment gone = labTest(QStringLiteral("E3"));
    gone.deleted = true;
    const std::vector<LabExperiment> tests{labTest(QStringLiteral("E1")), fullTest(), gone};
    ASSERT_TRUE(store.save(tests));
    const QByteArray bytes = readAll(store.filePath());

    // Compact, sorted, every slash escaped, the day state in its one-key form.
    EXPECT_FALSE(bytes.contains('\n'));
    // No space stands before a quote, which shows the compact form. This holds as long as no
    // fixture text has a space right before a quote.
    EXPECT_FALSE(bytes.contains(" \""));
    EXPECT_TRUE(bytes.contains(R"("name":"Coffee\/tea and sleep")"));
    EXPECT_TRUE(bytes.contains(R"("label":"a\/b")"));
    EXPECT_FALSE(bytes.contains("a/b"));
    EXPECT_TRUE(bytes.contains(R"("state":{"notCounted":{"_0":"Left out"}})"));
    // The list order is kept, with E1 first, and its unset optional fields leave no keys behind.
    EXPECT_TRUE(
        bytes.startsWith(R"([{"alsoWatch":[],"change":{"key":"mg","kind":"stack","label":"Magnesium"},)"
                         R"("createdAt":"2026-02-28T20:00:00Z","deleted":false,"exclude":[],)"
                         R"("excludeDates":[],"gapDays":0,"id":"E1","metric":"hrv","mode":"fresh",)"
                         R"("name":"Magnesium and HRV","notes":[],"receipts":[],"replies":[],)"
                         R"("start":"2026-03-01","status":"running","updatedAt":"2026-02-28T20:00:00Z",)"
                         R"("withDays":14,"withoutDays":14},)"));

    const auto loaded = LabStore(path(dir), systemClock()).load();
    EXPECT_TRUE(loaded.error.isEmpty());
    ASSERT_EQ(loaded.tests.size(), 2u); // the tombstone is dropped
    EXPECT_EQ(loaded.tests[0], tests[0]);
    EXPECT_EQ(loaded.tests[1], tests[1]);

    // Saved again, the same list gives the same bytes.
    ASSERT_TRUE(store.save({tests[0], tests[1], gone}));
    EXPECT_EQ(readAll(store.filePath()), bytes);
}

TEST(LabStore, MissingKeysTakeTheirDefaults) {
    QTemporaryDir dir;
    // A null for gapDays or basedOn is treated like a missing key, and an unknown key does not
    // fail the read.
    ASSERT_TRUE(writeAll(path(dir),
                         R"([{"id":"E","name":"N","change":{"kind":"workout","key":"any","label":"Any"},)"
                         R"("metric":"steps","mode":"lookBack","start":"2026-01-01","withoutDays":7,)"
                         R"("withDays":7,"status":"draft","createdAt":"2026-01-01T00:00:00Z",)"
                         R"("gapDays":null,"basedOn":null,"unknownKey":[1]}])"));
    const auto loaded = LabStore(path(dir), systemClock()).load();
    ASSERT_EQ(loaded.tests.size(), 1u);
    const LabExperiment& t = loaded.tests[0];
    EXPECT_EQ(t.gapDays, 0);
    EXPECT_TRUE(t.alsoWatch.empty() && t.notes.empty() && t.exclude.empty() && t.excludeDates.empty() &&
                t.receipts.empty() && t.replies.empty());
    EXPECT_FALSE(t.deleted);
    // With no updatedAt in the file, the creation time takes its place.
    EXPECT_EQ(t.updatedAt, t.createdAt);
    EXPECT_FALSE(t.basedOn || t.baseUpdatedAt || t.endedAt || t.expectedWindow);

    // Without a key that has no default, nothing optional gets written.
    const QJsonObject o = t.toJson();
    for (const char* key : {"basedOn", "baseUpdatedAt", "endedAt", "expectedWindow"})
        EXPECT_FALSE(o.contains(QLatin1String(key))) << key;
}

TEST(LabStore, EmptyOrMissingFilesReadAsNoTests) {
    QTemporaryDir dir;
    // A first start has no file yet, so this is no error and nothing is put aside. An empty list
    // in the file is treated the same way.
    EXPECT_TRUE(LabStore(path(dir), systemClock()).load().tests.empty());
    EXPECT_TRUE(LabStore(path(dir), systemClock()).load().error.isEmpty());
    ASSERT_TRUE(writeAll(path(dir), "[]"));
    const auto loaded = LabStore(path(dir), systemClock()).load();
    EXPECT_TRUE(loaded.tests.empty());
    EXPECT_TRUE(loaded.error.isEmpty());
    EXPECT_TRUE(asideFiles(dir).isEmpty());
}

// The file would otherwise read as empty, and the next save would drop every test.
TEST(LabStore, UnreadableFileIsKeptAsideAndNamed) {
    // createdAt has no default, so one record without it makes the whole file unreadable. Skipping
    // just that record would lose it at the next save.
    const QByteArray withoutCreatedAt =
        R"([{"id":"E","name":"N","change":{"kind":"tag","key":"x","label":"X"},"metric":"hrv","mode":"fresh",)"
        R"("start":"2026-01-01","withoutDays":7,"withDays":7,"status":"draft"}])";
    // Starts from a valid file and gives a gap day two case keys, so the fault sits deep inside a
    // receipt. It relies on the fixture holding a gap day; without one the text would stay valid
    // and the case would fail.
    const QByteArray badState =
        LabStore::encode({fullTest()})->replace(R"({"gap":{}})", R"({"gap":{},"toCome":{}})");
    const QByteArray cases[] = {"{", R"({"tests":[]})", withoutCreatedAt, badState, R"([{"id":null}])"};
    for (const QByteArray& bytes : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(writeAll(path(dir), bytes));
        LabStore store(path(dir), systemClock());
        const auto loaded = store.load();
        EXPECT_TRUE(loaded.tests.empty()) << bytes.constData();
        const QStringList aside = asideFiles(dir);
        ASSERT_EQ(aside.size(), 1) << bytes.constData();
        // The copy must hold the original bytes exactly, since they are all that remains of the
        // user's experiments.
        EXPECT_EQ(readAll(QDir(dir.path()).filePath(aside[0])), bytes);
        EXPECT_EQ(loaded.error, QStringLiteral("Could not read lab.json; it was kept as ") + aside[0] +
                                    QStringLiteral("."));

        // After the bad file is put aside the same store can save again. That save must not touch
        // the copy, and the new file must load normally.
        ASSERT_TRUE(store.save({labTest(QStringLiteral("E9"))}));
        EXPECT_EQ(readAll(QDir(dir.path()).filePath(aside[0])), bytes);
        EXPECT_EQ(LabStore(path(dir), systemClock()).load().tests.size(), 1u);
    }
}

TEST(LabStore, NonFiniteNumberFailsTheSaveAndKeepsTheOldFile) {
    QTemporaryDir dir;
    LabStore store(path(dir), systemClock());
    ASSERT_TRUE(store.save({fullTest()}));
    // A good file has to exist first, or an unchanged file after the failed save would prove
    // nothing.
    const QByteArray before = readAll(store.filePath());

    // JSON has no form for NaN or infinity, so the save is refused as a whole and the error names
    // the file.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        LabExperiment t = fullTest();
        t.receipts[0].result.days[0].value = bad;
        const auto saved = store.save({t});
        EXPECT_FALSE(saved);
        EXPECT_TRUE(saved.error().contains(QStringLiteral("lab.json")));
        EXPECT_EQ(readAll(store.filePath()), before);
    }
    LabExperiment t = fullTest();
    // A second place, inside the timing windows and with a negative sign, shows that the check is
    // not limited to day values.
    t.receipts[0].result.timing->at(1).result.size = -std::numeric_limits<double>::infinity();
    EXPECT_FALSE(store.save({t}));
    EXPECT_EQ(readAll(store.filePath()), before);
}
