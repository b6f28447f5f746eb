#include "ModelFixture.h"

#include "core/lab/LabFixtures.h"
#include "home/BriefBaseline.h"
#include "phone/PhoneData.h"
#include "stores/CorpusStore.h"
#include "support/Printers.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace vitrel;
using namespace vitrel::test;

namespace {

class BoardTest : public ModelFixture {
protected:
    // The phone's last send: a recovery score far under 40 today (a "watch"
    // finding) and one day of body signals.
    void SetUp() override {
        PhoneLibrary phone;
        phone[QStringLiteral("@recovery/scores_v1")] = QStringLiteral(R"({"2026-12-14":{"score":31}})");
        phone[QStringLiteral("@sentinel/results_v1")] = QStringLiteral(R"({"2026-12-09":{"state":"clear"}})");
        ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), libraryFile(phone)));
    }
};

TEST_F(BoardTest, ReadsWithoutNewDataBuildNothing) {
    AppModel& m = make();
    m.boards();
    EXPECT_EQ(m.boards().rebuilds(), 1u);
    EXPECT_FALSE(m.boardToken().isEmpty());
    m.boards();
    m.suggestedQuestions();
    EXPECT_EQ(m.boards().rebuilds(), 1u);
}

TEST_F(BoardTest, FindingsAdvanceAndSaveTheBriefBaselineOnlyWhenTheyChange) {
    AppModel& m = make();
    m.boards();
    ASSERT_FALSE(m.boards().findings().empty());
    EXPECT_EQ(m.boards().findings().front().id, QStringLiteral("recovery"));
    EXPECT_EQ(m.briefBaseline().current.count(QStringLiteral("recovery")), 1u);
    const QString file = path(QStringLiteral("brief-baseline.json"));
    ASSERT_TRUE(QFileInfo::exists(file));

    // The same findings after a rebuild leave the file alone.
    QFile::remove(file);
    m.bumpMealsRevision();
    m.boards();
    EXPECT_EQ(m.boards().rebuilds(), 2u);
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(BoardTest, SuggestedQuestionsPutTheWatchFindingFirst) {
    AppModel& m = make();
    const QStringList questions = m.suggestedQuestions();
    ASSERT_EQ(questions.size(), 4);
    EXPECT_EQ(questions[0], m.boards().findings().front().question);
    EXPECT_EQ(questions.mid(1), AppModel::kFixedQuestions.mid(0, 3));
}

TEST_F(BoardTest, SuggestionsTable) {
    const auto finding = [](const char* id, Finding::Severity severity, const QString& question) {
        Finding f;
        f.id = QString::fromLatin1(id);
        f.severity = severity;
        f.question = question;
        return f;
    };
    const QStringList& fixed = AppModel::kFixedQuestions;
    const struct {
        const char* name;
        std::vector<Finding> findings;
        QStringList want;
    } cases[] = {
        {"none", {}, fixed},
        {"watch before notice",
         {finding("hrv", Finding::Severity::notice, QStringLiteral("N?")),
          finding("sentinel", Finding::Severity::watch, QStringLiteral("W?"))},
         {QStringLiteral("W?"), QStringLiteral("N?"), fixed[0], fixed[1]}},
        {"info kept only for night and recovery",
         {finding("patterns", Finding::Severity::info, QStringLiteral("P?")),
          finding("night", Finding::Severity::info, QStringLiteral("Night?"))},
         {QStringLiteral("Night?"), fixed[0], fixed[1], fixed[2]}},
        {"equal severities keep their order",
         {finding("a", Finding::Severity::notice, QStringLiteral("A?")),
          finding("b", Finding::Severity::notice, QStringLiteral("B?"))},
         {QStringLiteral("A?"), QStringLiteral("B?"), fixed[0], fixed[1]}},
        {"a repeat of a fixed question is listed once, in the finding's place",
         {finding("night", Finding::Severity::notice, fixed[2])},
         {fixed[2], fixed[0], fixed[1], fixed[3]}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppModel::suggestionsFrom(c.findings), c.want) << c.name;
}

TEST_F(BoardTest, AMacFavouriteRebuildsWithTheMergedList) {
    AppModel& m = make();
    m.boards();
    QSignalSpy inputs(&m, &AppModel::boardInputsChanged);
    MacFavorite oats;
    oats.id = QStringLiteral("mac-oats");
    oats.summary = QStringLiteral("Oats");
    oats.createdAt = QStringLiteral("2026-12-14T08:00:00Z");
    m.addMacFavorite(oats);
    EXPECT_GE(inputs.count(), 1);
    EXPECT_EQ(m.mealsRevision(), 1);
    m.boards();
    EXPECT_EQ(m.boards().rebuilds(), 2u);
    const PhoneLibrary library = m.libraryForBoard();
    ASSERT_EQ(library.count(QStringLiteral("@nutrition/favorites")), 1u);
    EXPECT_TRUE(library.at(QStringLiteral("@nutrition/favorites")).contains(QStringLiteral("mac-oats")));
    EXPECT_EQ(m.listener().library().count(QStringLiteral("@nutrition/favorites")), 0u);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("mac-favorites.json"))));
}

// A favourite that cannot be written stays in memory and says so; the next
// good save clears that message but leaves another store's alone.
TEST_F(BoardTest, AFailedFavouriteSaveSetsTheSaveMessageUntilOneGoesThrough) {
    AppModel& m = make();
    MacFavorite oats;
    oats.id = QStringLiteral("mac-oats");
    oats.summary = QStringLiteral("Oats");
    oats.calories = 300;
    if (!lockFolder(dir.path(), true)) GTEST_SKIP() << "the folder cannot be locked here";
    m.addMacFavorite(oats);
    lockFolder(dir.path(), false);
    ASSERT_TRUE(m.saveMessage());
    EXPECT_TRUE(m.saveMessage()->startsWith(QStringLiteral("Your meal favourites could not be saved: ")));
    EXPECT_EQ(m.macFavorites().size(), 1u);

    oats.id = QStringLiteral("mac-oats-2");
    m.addMacFavorite(oats);
    EXPECT_FALSE(m.saveMessage());
    EXPECT_EQ(m.macFavorites().size(), 2u);

    m.setSaveMessage(QStringLiteral("Your reports could not be saved: disk full"));
    oats.id = QStringLiteral("mac-oats-3");
    m.addMacFavorite(oats);
    EXPECT_EQ(m.saveMessage(), QStringLiteral("Your reports could not be saved: disk full"));
}

// The boards, a question and a Lab evaluation read one snapshot of the
// library, made once per library change.
TEST_F(BoardTest, OneSnapshotPerLibraryChangeServesBoardsQuestionsAndTheLab) {
    AppModel& m = make();
    m.setModel(AdvisorModelKind::apple());
    const LabExperiment lab = labTest(QStringLiteral("E1"));
    const auto readEverything = [&](const QString& question) {
        m.boards();
        m.setDraft(question);
        wait(m.sendAsk());
        (void)m.labResult(lab, now);
        m.boards();
    };

    const quint64 before = PhoneData::makes();
    readEverything(QStringLiteral("How did I sleep?"));
    EXPECT_EQ(PhoneData::makes() - before, 1u);
    const PhoneDataPtr first = m.boards().data();
    ASSERT_NE(first, nullptr);

    // An archive import changes the library: one more snapshot, read by all.
    QJsonObject archive{{QStringLiteral("@sentinel/results_v1"),
                         QStringLiteral(R"({"2026-12-10":{"state":"clear"}})")}};
    ASSERT_TRUE(m.listener().importArchive(QJsonDocument(archive).toJson()));
    readEverything(QStringLiteral("And my recovery?"));
    EXPECT_EQ(PhoneData::makes() - before, 2u);
    EXPECT_NE(m.boards().data(), first);
    EXPECT_EQ(m.boards().data()->text(QStringLiteral("@sentinel/results_v1")),
              m.listener().library().at(QStringLiteral("@sentinel/results_v1")));

    // Nothing new: nothing is read again.
    readEverything(QStringLiteral("And today?"));
    EXPECT_EQ(PhoneData::makes() - before, 2u);
}

// An archive import that adds a record to a key outside the token's seven
// keeps every count and length, yet the boards must not stay stale: the
// library revision moves the token.
TEST_F(BoardTest, AnArchiveImportRebuildsEvenWhenNoLengthChanges) {
    AppModel& m = make();
    m.boards();
    const BoardCache::Token before = *m.boards().token();
    QJsonObject archive{{QStringLiteral("@sentinel/results_v1"),
                         QStringLiteral(R"({"2026-12-10":{"state":"clear"}})")}};
    ASSERT_TRUE(m.listener().importArchive(QJsonDocument(archive).toJson()));
    m.boards();
    const BoardCache::Token after = *m.boards().token();
    EXPECT_EQ(m.boards().rebuilds(), 2u);
    EXPECT_EQ(before.keys, after.keys);
    EXPECT_EQ(before.lengths, after.lengths);
    EXPECT_NE(before.libraryRevision, after.libraryRevision);
}

TEST_F(BoardTest, AnImportedCorpusFileRebuilds) {
    AppModel& m = make();
    m.boards();
    QSignalSpy inputs(&m, &AppModel::boardInputsChanged);
    const QByteArray file = R"({"type":"corpus","schema":1,"profile":"","days":[{"date":"2026-12-13","steps":9000}]})";
    ASSERT_TRUE(m.listener().importFile(file)) << m.listener().lastError().toStdString();
    EXPECT_GE(inputs.count(), 1);
    m.boards();
    EXPECT_EQ(m.boards().rebuilds(), 2u);
    EXPECT_EQ(m.boards().token()->days, 1);
}

// The window's start reads the stores after its first paint, and its boards
// come from a worker: until both are done nothing is built or frozen from the
// empty library. The first boards are the stored ones, the brief baseline
// moves on from what it held, and a finished Lab test is frozen from them.
TEST_F(BoardTest, BeforeTheStoredBoardsNothingIsBuiltOrFrozen) {
    AdvisorCorpus corpus;
    corpus.schema = 1;
    corpus.updatedAt = QStringLiteral("2026-12-14T07:00:00Z");
    ASSERT_TRUE(CorpusStore::inFolder(dir.path(), systemClock()).save(corpus));
    BriefBaseline held;
    held.current = {{QStringLiteral("sleep"), QStringLiteral("short")}};
    ASSERT_TRUE(BriefBaselineStore(dir.path(), systemClock()).save(held));

    AppModel::Dependencies d = deps();
    d.listener.loadLater = true;
    model = std::make_unique<AppModel>(std::move(d));
    AppModel& m = *model;
    m.saveLab(labTest(QStringLiteral("E1"), LabExperiment::Status::ended));
    const auto ended = [&] { return m.labExperiments().front(); };
    EXPECT_FALSE(m.storesLoaded());
    EXPECT_FALSE(m.boards().token().has_value()) << "built at once, from no data";
    m.setBoardsInBackground(true);
    EXPECT_FALSE(m.boards().token().has_value());
    (void)m.labResult(ended(), now);

    // Read, with their boards still on the worker: still nothing frozen.
    m.finishLoading();
    (void)m.labResult(ended(), now);
    const auto stored = [&] {
        const auto& token = m.boards().token();
        return token && token->libraryRevision == m.listener().libraryRevision();
    };
    ASSERT_TRUE(QTest::qWaitFor(stored, 20'000));
    EXPECT_TRUE(ended().receipts.empty()) << "frozen from the boards of the start";
    EXPECT_EQ(m.boards().rebuilds(), 1u);
    EXPECT_EQ(m.boards().findings().front().id, QStringLiteral("recovery"));
    EXPECT_EQ(m.briefBaseline().previous, held.current);

    const LabResult result = m.labResult(ended(), now);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ended().receipts.empty(); }, 20'000));
    ASSERT_EQ(ended().receipts.size(), 1u);
    EXPECT_EQ(ended().receipts.front().result, result);
    EXPECT_EQ(ended().receipts.front().dataUpTo, QStringLiteral("2026-12-14T07:00:00Z"));
}

// No read order to keep: the first read after new data already sees it.
TEST_F(BoardTest, EveryReadIsOfTheCurrentData) {
    AppModel& m = make();
    EXPECT_EQ(m.boards().rebuilds(), 1u);
    EXPECT_EQ(m.boards().findings().front().id, QStringLiteral("recovery"));
    const QByteArray file = R"({"type":"corpus","schema":1,"profile":"","days":[{"date":"2026-12-13","steps":9000}]})";
    ASSERT_TRUE(m.listener().importFile(file)) << m.listener().lastError().toStdString();
    EXPECT_EQ(m.boards().token()->days, 1);
    EXPECT_EQ(m.boards().rebuilds(), 2u);
}

} // namespace
