/*
 * Tests the book that holds report routines and their runs, both as a file and in memory. The file
 * tests load, change and save a book in a temporary folder, then compare the bytes with a plain
 * encoding or with what was there before. The others build books by hand and check migration, the
 * limit on runs per routine, home cards, merging and the last look. Runs that go in through add()
 * end up newest first, while tests that assign the list directly choose the order themselves.
 */
#include "core/report/ReportRunSupport.h"

#include "common/Json.h"
#include "report/runs/ReportBook.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace vitrel {
namespace {

using Status = ReportRun::Status;
using T = ReportRoutine::Template;
using test::qs;

// Takes its input from the sleep-week fixture and changes only the routine's id, so a run can be
// filed under any routine, even one that is in no book. The slash in the headline feeds the
// escaping check in the round-trip test.
ReportRun runOf(const QString& routineID, const QString& id, const QString& ranAt,
                Status status = Status::ready) {
    const test::Fixture f = test::fixture(T::sleepWeek);
    ReportRoutine routine = f.routine;
    routine.id = routineID;
    return ReportRun::make(id, 1, routine, ranAt, ReportTrigger::weekly, status, GateOutcome{}, f.input,
                           test::document({test::B::Headline{qs("Nights a/b"), qs("neutral")}}), std::nullopt,
                           false, {}, {}, qs("5 of 5"), std::nullopt);
}

// Pads the day to two digits, so stamp(3) gives 2026-03-03T07:00:00Z and the texts sort in the
// same order as the times.
QString stamp(int day) {
    return QStringLiteral("2026-03-%1T07:00:00Z").arg(day, 2, 10, QLatin1Char('0'));
}

std::vector<QString> idsOf(const std::vector<ReportRun>& runs) {
    std::vector<QString> out;
    for (const ReportRun& r : runs)
        out.push_back(r.id);
    return out;
}

std::vector<QString> routineIDs(const ReportBook& book) {
    std::vector<QString> out;
    for (const ReportRoutine& r : book.routines)
        out.push_back(r.id);
    return out;
}

// GoogleTest builds a new fixture object for each test, so each starts with an empty folder, which
// QTemporaryDir removes at the end. path() names a file that does not exist until a test writes
// it.
class ReportBookFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return QDir(dir.path()).filePath(ReportBook::fileName); }
};

TEST_F(ReportBookFile, NoFileGivesTheBuiltIns) {
    const ReportBook::Loaded loaded = ReportBook::load(path(), systemClock());
    EXPECT_TRUE(loaded.error.isEmpty());
    EXPECT_EQ(loaded.book.routines, ReportRoutine::builtIns());
    EXPECT_TRUE(loaded.book.runs.empty());
}

TEST_F(ReportBookFile, RoundTripWithSortedKeysAndEscapedSlashes) {
    ReportBook book = ReportBook::load(path(), systemClock()).book;
    ReportRoutine mine = ReportRoutine::builtIns()[0].duplicate();
    book.routines.push_back(mine);
    book.add(runOf(mine.id, qs("R1"), stamp(1)));
    ReportRun marked = runOf(book.routines[0].id, qs("R2"), stamp(2));
    // The second feedback field is unset, which gives the check for null below something to catch:
    // unset values are left out of the file, not written as null.
    marked.feedback = ReportRun::Feedback{true, std::nullopt, stamp(3)};
    book.add(marked);
    ASSERT_TRUE(book.save(path(), systemClock()).ok());

    const QByteArray bytes = test::readAll(path());
    EXPECT_TRUE(bytes.startsWith("{\"routines\":["));
    EXPECT_TRUE(bytes.contains("Nights a\\/b")); // the slash inside the stored document text
    EXPECT_FALSE(bytes.contains("null"));
    EXPECT_FALSE(bytes.contains('\n'));
    const QJsonObject firstRun =
        QJsonDocument::fromJson(bytes).object().value(qs("runs")).toArray()[0].toObject();
    EXPECT_EQ(firstRun.keys().first(), qs("checks"));
    EXPECT_EQ(firstRun.keys().last(), qs("trigger"));

    const ReportBook::Loaded back = ReportBook::load(path(), systemClock());
    EXPECT_TRUE(back.error.isEmpty());
    EXPECT_EQ(back.book, book);
    // Migrations are applied once: loading and saving again changes nothing.
    ASSERT_TRUE(back.book.save(path(), systemClock()).ok());
    EXPECT_EQ(test::readAll(path()), bytes);
}

// Runs unchanged since the last save are not written out again; the bytes
// must still be those of the whole book written at once.
TEST_F(ReportBookFile, SavingAgainWritesTheSameBytesAsWritingItAllAtOnce) {
    ReportBook book = ReportBook::load(path(), systemClock()).book;
    for (int i = 0; i < 3; ++i)
        book.add(runOf(book.routines[size_t(i)].id, qs("R") + QString::number(i), stamp(i + 1)));
    // Builds the bytes from toJson() in one go, as the reference that encoded() must match.
    const auto whole = [](const ReportBook& b) {
        return json::escapeSlashes(*json::writeCompact(b.toJson()));
    };
    ASSERT_EQ(book.encoded(), whole(book));
    ASSERT_TRUE(book.save(path(), systemClock()).ok());
    // The runs are changed through their public fields, with no call that tells the book.
    // encoded() has to notice by itself that runs 1 and 2 differ from what was saved.
    book.runs[1].seen = true;
    book.runs[2].feedback = ReportRun::Feedback{false, qs("Unclear"), stamp(9)};
    EXPECT_EQ(book.encoded(), whole(book));
    ASSERT_TRUE(book.save(path(), systemClock()).ok());

    // A copy made before a change does not see the change, and the reverse.
    ReportBook copy = book;
    copy.runs[1].seen = false;
    EXPECT_EQ(copy.encoded(), whole(copy));
    EXPECT_EQ(book.encoded(), whole(book));

    // After loading, the first save writes what was read.
    ReportBook loaded = ReportBook::load(path(), systemClock()).book;
    EXPECT_EQ(loaded, book);
    EXPECT_EQ(loaded.encoded(), whole(loaded));
    loaded.runs[0].hidden = true;
    EXPECT_EQ(loaded.encoded(), whole(loaded));
    EXPECT_EQ(ReportBook{}.encoded(), QByteArray(R"({"routines":[],"runs":[]})"));
}

TEST_F(ReportBookFile, UnreadableFileIsMovedAsideNeverOverwritten) {
    ReportBook book = ReportBook::load(path(), systemClock()).book;
    book.add(runOf(book.routines[0].id, qs("R1"), stamp(1)));
    QJsonObject broken = book.toJson();
    QJsonArray runs = broken.value(qs("runs")).toArray();
    QJsonObject run = runs[0].toObject();
    // finished is not a status the book can read, so this is well-formed JSON that still fails to
    // load. One bad run makes the whole file unreadable; the rest is not loaded in part.
    run.insert(qs("status"), qs("finished"));
    runs[0] = run;
    broken.insert(qs("runs"), runs);
    const QByteArray bad = QJsonDocument(broken).toJson(QJsonDocument::Compact);
    for (const QByteArray& content : {bad, QByteArray("{")}) {
        ASSERT_TRUE(test::writeAll(path(), content));
        const ReportBook::Loaded loaded = ReportBook::load(path(), systemClock());
        EXPECT_EQ(loaded.book.routines, ReportRoutine::builtIns());
        EXPECT_TRUE(loaded.book.runs.empty());
        EXPECT_TRUE(loaded.error.startsWith(
            qs("Could not read reports.json; it was kept as reports.json.unreadable-")))
            << loaded.error.toStdString();
        // The new file name is cut out of the message, from where it starts to the end. chopped(1)
        // takes off the last character, which is not part of the name.
        const QString kept = loaded.error.mid(loaded.error.indexOf(qs("reports.json.unreadable-"))).chopped(1);
        EXPECT_EQ(test::readAll(QDir(dir.path()).filePath(kept)), content);
        EXPECT_FALSE(QFile::exists(path()));
        // path() is free after the move, so this save creates a new file and must leave the kept
        // one alone.
        ASSERT_TRUE(loaded.book.save(path(), systemClock()).ok());
        EXPECT_EQ(test::readAll(QDir(dir.path()).filePath(kept)), content);
    }
}

TEST_F(ReportBookFile, SaveFailuresAreReported) {
    ReportBook book = ReportBook::load(path(), systemClock()).book;
    ASSERT_TRUE(book.save(path(), systemClock()).ok());
    const QByteArray before = test::readAll(path());
    // A number that is not finite cannot be written as JSON; the file stays.
    ReportRun bad = runOf(book.routines[0].id, qs("R1"), stamp(1));
    bad.gate.passed.push_back(test::candidate("k", "Area", {"f"}));
    // The NaN sits in a finding deep inside the run, so the save fails in the encoding and not on
    // the disk. That has to happen before the old file is touched, or a good file would be lost.
    bad.gate.passed.back().size = std::numeric_limits<double>::quiet_NaN();
    book.add(bad);
    const Result<void> failed = book.save(path(), systemClock());
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().contains(qs("reports.json")));
    EXPECT_EQ(test::readAll(path()), before);

    ReportBook fine = ReportBook::load(path(), systemClock()).book;
    // A file where its folder should be.
    const Result<void> nowhere = fine.save(path() + qs("/reports.json"), systemClock());
    EXPECT_FALSE(nowhere.ok());
    EXPECT_FALSE(nowhere.error().isEmpty());
}

TEST(ReportBook, LoadingMigratesStoredRoutines) {
    const auto& builtIns = ReportRoutine::builtIns();
    ReportBook stored;
    for (const ReportRoutine& b : builtIns)
        if (b.routineTemplate != T::fitness) stored.routines.push_back(b);
    // The template's number serves as an index into the built-ins, so the enum and the list must
    // stay in the same order.
    ReportRoutine training = builtIns[size_t(T::trainingRecovery)].duplicate();
    training.actions = {qs("action_continue"), qs("action_harder_fits")};
    ReportRoutine sleep = builtIns[size_t(T::sleepWeek)].duplicate();
    sleep.actions = {qs("action_same_wake")};
    ReportRoutine fitness = builtIns[size_t(T::fitness)].duplicate();
    fitness.actions = {};
    ReportRoutine caffeine = builtIns[size_t(T::caffeineBedtime)].duplicate();
    caffeine.data = {qs("bedtime"), qs("sleep_length"), qs("awake")};
    caffeine.question = qs("Mine?");
    // The four copies go in front and push the built-ins back by four. The caffeine index below
    // holds only because the fitness routine, left out above, stands after caffeine in the list.
    stored.routines.insert(stored.routines.begin(), {training, sleep, fitness, caffeine});
    ReportRoutine& builtInCaffeine = stored.routines[4 + size_t(T::caffeineBedtime)];
    builtInCaffeine.data = caffeine.data;
    builtInCaffeine.question = qs("Old question");
    stored.routines[4].budget.maxBlocks = 8;  // the sleep built-in
    stored.routines[5].budget.maxBlocks = 14; // the training built-in

    const ReportBook book = ReportBook::migrated(stored);
    ASSERT_EQ(book.routines.size(), stored.routines.size() + 1);
    EXPECT_EQ(book.routines.back().id, qs("builtin.fitness_vo2"));
    EXPECT_TRUE(book.routines.back().actions.contains(qs("action_record_walks")));
    // Copies migrate too, not just built-ins: the training copy has both its action ids replaced,
    // while the sleep copy keeps its one and gains a second.
    EXPECT_EQ(book.routines[0].actions, (QStringList{qs("action_keep_plan"), qs("action_rest_day")}));
    EXPECT_EQ(book.routines[1].actions, (QStringList{qs("action_same_wake"), qs("action_daylight")}));
    EXPECT_FALSE(book.routines[2].actions.contains(qs("action_record_walks")));
    // bedtime is gone, overnight has come in, and the list is in alphabetical order. The data
    // changes in copy and built-in alike, but only the built-in gets the current question; a copy
    // keeps its own wording.
    EXPECT_EQ(book.routines[3].data, (QStringList{qs("awake"), qs("overnight"), qs("sleep_length")}));
    EXPECT_EQ(book.routines[3].question, qs("Mine?"));
    const ReportRoutine& migratedCaffeine = book.routines[4 + size_t(T::caffeineBedtime)];
    EXPECT_EQ(migratedCaffeine.data, (QStringList{qs("awake"), qs("overnight"), qs("sleep_length")}));
    EXPECT_EQ(migratedCaffeine.question,
              qs("How does the caffeine still in me at bedtime line up with my nights?"));
    // A budget of 8 is raised to 11 while 14 is kept, so migration does not cut a larger budget
    // down.
    EXPECT_EQ(book.routines[4].budget.maxBlocks, 11);
    EXPECT_EQ(book.routines[5].budget.maxBlocks, 14);
    EXPECT_EQ(ReportBook::migrated(book), book);
}

TEST(ReportBook, AddKeepsTwentySixPerRoutine) {
    ReportBook book;
    // Fills both routines to the limit, 2 * 26 = 52 runs, all with the same time. The 27th run of
    // a then pushes out a0, the first one added, and takes nothing from b, because the limit is
    // counted per routine and not over the whole book.
    for (int i = 0; i < 26; ++i) {
        book.add(runOf(qs("a"), qs("a") + QString::number(i), stamp(1)));
        book.add(runOf(qs("b"), qs("b") + QString::number(i), stamp(1)));
    }
    EXPECT_EQ(book.runs.size(), 52u);
    book.add(runOf(qs("a"), qs("a-new"), stamp(2)));
    EXPECT_EQ(book.runs.size(), 52u);
    EXPECT_EQ(book.runs.front().id, qs("a-new"));
    qint64 a = 0;
    for (const ReportRun& r : book.runs) {
        if (r.routineID == QLatin1String("a")) ++a;
        EXPECT_NE(r.id, qs("a0"));
    }
    EXPECT_EQ(a, 26);
    EXPECT_EQ(book.lastRun(qs("a"))->id, qs("a-new"));
    EXPECT_EQ(book.lastRun(qs("b"))->id, qs("b25"));
    EXPECT_FALSE(book.lastRun(qs("c")));
}

// A routine gets at most one card. Silent and hidden runs are passed over, so r1 shows r1-new, and
// a deleted routine gets no card however recent its run is. The cards are not sorted by date:
// r3-future has the latest date and stands second.
TEST(ReportBook, HomeCards) {
    ReportBook book;
    for (const char* id : {"r1", "r2", "r3", "r4", "gone"}) {
        ReportRoutine r = ReportRoutine::builtIns()[0];
        r.id = qs(id);
        r.deleted = QByteArray(id) == "gone";
        book.routines.push_back(r);
    }
    const QDateTime now = QDateTime(QDate(2026, 4, 1), QTime(12, 0), Qt::UTC);
    ReportRun hidden = runOf(qs("r1"), qs("h"), qs("2026-03-31T12:00:00Z"));
    hidden.hidden = true;
    // 3,024,000 seconds are 35 days, which is already too old for a card. r2-older is only three
    // days old but stands behind r2-old, and the search does not go on to it, so r2 gets none.
    // Place in the list decides, not the date.
    book.runs = {runOf(qs("gone"), qs("g"), qs("2026-04-01T11:00:00Z")),
                 runOf(qs("r1"), qs("silent"), qs("2026-04-01T10:00:00Z"), Status::silent),
                 hidden,
                 runOf(qs("r1"), qs("r1-new"), qs("2026-03-30T12:00:00Z")),
                 runOf(qs("r2"), qs("r2-old"), now.addSecs(-3'024'000).toString(Qt::ISODate)),
                 runOf(qs("r2"), qs("r2-older"), qs("2026-03-29T12:00:00Z")),
                 runOf(qs("r3"), qs("r3-future"), qs("2026-05-01T12:00:00Z")),
                 runOf(qs("r4"), qs("r4"), qs("2026-03-29T12:00:00Z")),
                 runOf(qs("r4"), qs("r4-bad"), qs("yesterday"))};
    EXPECT_EQ(idsOf(book.homeCards(now)), (std::vector<QString>{qs("r1-new"), qs("r3-future"), qs("r4")}));
    // Gives the run with the unreadable time a live routine of its own and moves it to the front,
    // so that r4 no longer stands ahead of it. It still gets no card.
    book.runs.back().routineID = qs("r5");
    book.routines.push_back(book.routines[0]);
    book.routines.back().id = qs("r5");
    book.runs.insert(book.runs.begin(), book.runs.back());
    book.runs.pop_back();
    EXPECT_EQ(idsOf(book.homeCards(now)), (std::vector<QString>{qs("r1-new"), qs("r3-future"), qs("r4")}));
}

TEST(ReportBook, MergeKeepsThisBooksCopyAndSortsByTime) {
    ReportBook mine;
    mine.routines = {ReportRoutine::builtIns()[0]};
    ReportRun shared = runOf(qs("x"), qs("same"), stamp(5));
    shared.seen = true;
    mine.runs = {runOf(qs("x"), qs("m1"), stamp(2)), shared};
    ReportBook theirs;
    theirs.routines = {ReportRoutine::builtIns()[0], ReportRoutine::builtIns()[1]};
    theirs.routines[0].name = qs("Renamed");
    theirs.runs = {runOf(qs("x"), qs("same"), stamp(9)), runOf(qs("x"), qs("t1"), stamp(2)),
                   runOf(qs("x"), qs("t2"), stamp(7))};
    // The run called same is in both books. This book's copy wins, with its seen mark and its day
    // 5, so it sorts behind t2 of day 7 although the other copy is dated day 9. m1 and t1 share
    // day 2, and there this book's run comes first.
    const ReportBook merged = mine.merged(theirs);
    EXPECT_EQ(routineIDs(merged),
              (std::vector<QString>{ReportRoutine::builtIns()[0].id, ReportRoutine::builtIns()[1].id}));
    EXPECT_EQ(merged.routines[0].name, ReportRoutine::builtIns()[0].name);
    EXPECT_EQ(idsOf(merged.runs), (std::vector<QString>{qs("t2"), qs("same"), qs("m1"), qs("t1")}));
    EXPECT_TRUE(merged.runs[1].seen);
    // Merging in an empty book still sorts: mine lists m1 ahead of the newer same.
    EXPECT_EQ(mine.merged(ReportBook{}).runs.front().id, qs("same"));
}

TEST(ReportBook, LastLookIsTheNewestThatHasOne) {
    ReportBook book;
    ReportRun withLook = runOf(qs("a"), qs("1"), stamp(1));
    withLook.reportJSON = ReportDraft{ReportContract::schemaID,
                                      {},
                                      std::nullopt,
                                      std::nullopt,
                                      std::nullopt,
                                      ReportShell::Look{qs("number"), qs("bars"), qs("progress"), qs("sleep")}}
                              .json();
    book.add(withLook);
    // The newer run carries no look, so the search has to go past it to the older one.
    book.add(runOf(qs("a"), qs("2"), stamp(2)));
    ASSERT_TRUE(book.lastLook(qs("a")));
    EXPECT_EQ(book.lastLook(qs("a"))->chart, qs("bars"));
    EXPECT_FALSE(book.lastLook(qs("b")));
}

} // namespace
} // namespace vitrel
