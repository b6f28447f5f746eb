/*
 * Edits the routines and report runs a model holds, then compares the model's memory with the
 * files on disk. The tests begin with makeWithBook, which saves a prepared book into the fixture's
 * folder before building the model, so the model starts with routine R1 and runs A, B and C.
 * Results are read back through the model or through onDisk, which loads the book file again. To
 * see whether an edit wrote something, a test deletes the file first and checks whether it has
 * come back, so the deletion has to stand between the setup and the edit.
 */
#include "ModelFixture.h"

#include "app/model/ArchiveFile.h"
#include "common/Ids.h"
#include "report/runs/ReportBook.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <functional>

namespace vitrel::test {
namespace {

// The routine's id doubles as its name. The fields seen, hidden and feedback keep their defaults,
// so ReportMarks can watch them change.
ReportRun storedRun(const QString& id, const QString& routineID, const QString& ranAt) {
    ReportRun run;
    run.id = id;
    run.routineID = routineID;
    run.routineName = routineID;
    run.ranAt = ranAt;
    run.status = ReportRun::Status::ready;
    return run;
}

// Keeps the order of the book, because the caller compares positions and not just membership.
QStringList routineIDs(const std::vector<ReportRoutine>& routines) {
    QStringList out;
    for (const ReportRoutine& r : routines)
        out << r.id;
    return out;
}

// Order is kept here too, so a comparison with a list of ids also checks how the runs are sorted.
QStringList runIDs(const std::vector<ReportRun>& runs) {
    QStringList out;
    for (const ReportRun& r : runs)
        out << r.id;
    return out;
}

class AppModelRoutines : public ModelFixture {
protected:
    // Duplicating a built-in gives a fully filled routine that no longer counts as built in, which
    // the filter in EditsAsATable depends on. The id is then overwritten with a fixed one that
    // tests can name.
    ReportRoutine own(const QString& id) {
        ReportRoutine r = ReportRoutine::builtIns().front().duplicate();
        r.id = id;
        r.name = QStringLiteral("Mine ") + id;
        return r;
    }

    // A book with one routine of the person's own and three runs.
    AppModel& makeWithBook() {
        // The loaded book must already hold a routine, even when no file exists yet, since run B
        // below takes the id of the first one.
        ReportBook book = ReportBook::load(path(ReportBook::fileName), systemClock()).book;
        book.routines.push_back(own(QStringLiteral("R1")));
        // The runs go from newest to oldest: 13, 12 and 11 December. B belongs to another routine
        // than A and C, so deleting R1 must leave exactly B.
        book.runs = {
            storedRun(QStringLiteral("A"), QStringLiteral("R1"), QStringLiteral("2026-12-13T07:00:00Z")),
            storedRun(QStringLiteral("B"), book.routines.front().id, QStringLiteral("2026-12-12T07:00:00Z")),
            storedRun(QStringLiteral("C"), QStringLiteral("R1"), QStringLiteral("2026-12-11T07:00:00Z"))};
        // The save has to come before make, because the model gets R1 and the three runs from this
        // file.
        EXPECT_TRUE(book.save(path(ReportBook::fileName), systemClock()).ok());
        return make();
    }

    // Loads the file anew on each call, so equality with the model's book shows that the edit was
    // really written.
    ReportBook onDisk() const { return ReportBook::load(path(ReportBook::fileName), systemClock()).book; }
};

TEST_F(AppModelRoutines, EditsAsATable) {
    // This is also the selection expected of a new model in which nothing was picked. The lambdas
    // below capture it by reference, so it has to outlive the table.
    const QString firstBuiltIn = ReportRoutine::builtIns().front().id;
    struct Case {
        const char* what;
        std::function<void(AppModel&)> edit;
        QStringList routines; // the ids after the edit, built-ins left out
        QStringList runs;     // the run ids after the edit
        std::optional<QString> selected;
        // False marks an edit that is refused; such a row also checks that no memory file appears.
        bool saved;
    };
    const std::vector<Case> cases = {
        {"save a new routine appends it",
         [&](AppModel& m) { m.saveRoutine(own(QStringLiteral("R2"))); },
         {QStringLiteral("R1"), QStringLiteral("R2")},
         {"A", "B", "C"},
         firstBuiltIn,
         true},
        {"save an existing routine replaces it in place",
         [&](AppModel& m) {
             // R2 is added first so that R1 is no longer last. A save that removed R1 and appended
             // it again would give R2, R1 and fail the row.
             m.saveRoutine(own(QStringLiteral("R2")));
             ReportRoutine r = own(QStringLiteral("R1"));
             r.name = QStringLiteral("Renamed");
             m.saveRoutine(r);
         },
         {QStringLiteral("R1"), QStringLiteral("R2")},
         {"A", "B", "C"},
         firstBuiltIn,
         true},
        {"delete a routine removes its runs and selects the first routine",
         [&](AppModel& m) {
             // With R1 selected beforehand, the move to the first routine is a visible change and
             // not just the starting state.
             m.setSelectedRoutineID(QStringLiteral("R1"));
             m.deleteRoutine(QStringLiteral("R1"));
         },
         {},
         {"B"},
         firstBuiltIn,
         true},
        {"a built-in cannot be deleted",
         [&](AppModel& m) {
             // Selecting R1 shows that a refused delete leaves the selection alone; a fallback
             // would give the first built-in instead.
             m.setSelectedRoutineID(QStringLiteral("R1"));
             m.deleteRoutine(firstBuiltIn);
         },
         {QStringLiteral("R1")},
         {"A", "B", "C"},
         QStringLiteral("R1"),
         false},
        {"an unknown id changes nothing",
         [&](AppModel& m) { m.deleteRoutine(QStringLiteral("none")); },
         {QStringLiteral("R1")},
         {"A", "B", "C"},
         firstBuiltIn,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the book saved by the row before would be loaded again and R1 added to it
        // a second time.
        QFile::remove(path(ReportBook::fileName));
        AppModel& m = makeWithBook();
        // Removed after the model is built and before the edit, so a memory file found later can
        // only come from the edit itself.
        QFile::remove(path(ReportMemory::fileName));
        c.edit(m);
        QStringList mine;
        for (const ReportRoutine& r : m.reportBook().routines)
            if (!r.builtIn) mine << r.id;
        EXPECT_EQ(mine, c.routines);
        EXPECT_EQ(runIDs(m.reportBook().runs), c.runs);
        EXPECT_EQ(m.selectedRoutineID(), c.selected);
        // Every saving edit writes the book and the memory together.
        EXPECT_EQ(QFile::exists(path(ReportMemory::fileName)), c.saved);
        if (c.saved) {
            EXPECT_EQ(onDisk(), m.reportBook());
        }
        // The model is destroyed before the next row deletes the book file and builds another one.
        model.reset();
    }
}

TEST_F(AppModelRoutines, SavingReplacesInPlaceKeepingThePosition) {
    AppModel& m = makeWithBook();
    m.saveRoutine(own(QStringLiteral("R2")));
    ReportRoutine renamed = own(QStringLiteral("R1"));
    renamed.name = QStringLiteral("Renamed");
    m.saveRoutine(renamed);
    const QStringList ids = routineIDs(m.reportBook().routines);
    // The list includes the built-ins, so the test compares neighbours instead of fixed positions:
    // with n routines ahead, R1 sits at n and R2 at n + 1.
    EXPECT_EQ(ids.indexOf(QStringLiteral("R1")) + 1, ids.indexOf(QStringLiteral("R2")));
    EXPECT_EQ(m.routine(QStringLiteral("R1"))->name, QStringLiteral("Renamed"));
}

TEST_F(AppModelRoutines, DuplicateSelectsTheCopyAndDeletingTheLastLeavesNoSelection) {
    AppModel& m = makeWithBook();
    m.duplicateRoutine(QStringLiteral("R1"));
    // Copied by value because the id is still needed after the whole book has been replaced below.
    const ReportRoutine copy = m.reportBook().routines.back();
    EXPECT_EQ(copy.name, QStringLiteral("Mine R1 (copy)"));
    EXPECT_EQ(m.selectedRoutineID(), copy.id);
    // Duplicating an unknown id adds nothing, so the earlier copy is still the last routine.
    m.duplicateRoutine(QStringLiteral("none"));
    EXPECT_EQ(m.reportBook().routines.back().id, copy.id);

    // Only routines marked deleted left (built-ins flagged by hand): no selection.
    ReportBook book = m.reportBook();
    for (ReportRoutine& r : book.routines)
        r.deleted = true;
    // The copy is last in the list, so it becomes the one routine not marked deleted, and deleting
    // it leaves nothing to select.
    book.routines.back().deleted = false;
    m.setReportBook(book);
    m.deleteRoutine(copy.id);
    EXPECT_EQ(m.selectedRoutineID(), std::nullopt);
}

TEST_F(AppModelRoutines, ReportMarks) {
    AppModel& m = makeWithBook();
    m.markReportSeen(QStringLiteral("A"));
    EXPECT_TRUE(m.run(QStringLiteral("A"))->seen);
    EXPECT_TRUE(onDisk().runs.front().seen);
    // Already seen: no write at all.
    QFile::remove(path(ReportBook::fileName));
    m.markReportSeen(QStringLiteral("A"));
    EXPECT_FALSE(QFile::exists(path(ReportBook::fileName)));

    m.hideReport(QStringLiteral("B"));
    EXPECT_TRUE(m.run(QStringLiteral("B"))->hidden);
    // The file was removed above, so finding it again proves that hideReport wrote the book.
    EXPECT_TRUE(QFile::exists(path(ReportBook::fileName)));

    m.setReportFeedback(QStringLiteral("C"), true, QStringLiteral("Too long"));
    // Positive feedback drops the reason, although one was passed; the negative call below keeps
    // it. The expected time is a constant, so the model's clock has to stand at that moment.
    EXPECT_EQ(m.run(QStringLiteral("C"))->feedback,
              (ReportRun::Feedback{true, std::nullopt, QStringLiteral("2026-12-14T09:30:00Z")}));
    m.setReportFeedback(QStringLiteral("C"), false, QStringLiteral("Too long"));
    EXPECT_EQ(m.run(QStringLiteral("C"))->feedback->reason, QStringLiteral("Too long"));
    EXPECT_EQ(onDisk().runs.back().feedback, m.run(QStringLiteral("C"))->feedback);

    // One check at the end covers three calls: had one of them saved for an unknown id, the file
    // would exist again.
    QFile::remove(path(ReportBook::fileName));
    m.hideReport(QStringLiteral("none"));
    m.setReportFeedback(QStringLiteral("none"), true, std::nullopt);
    m.markReportSeen(QStringLiteral("none"));
    EXPECT_FALSE(QFile::exists(path(ReportBook::fileName)));
}

TEST_F(AppModelRoutines, ArchiveEntriesRoundTripAndACorruptEntryIsSkipped) {
    AppModel& m = makeWithBook();
    const std::map<QString, QString> entries = m.reportArchiveEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries.contains(ArchiveFile::reportBookKey));

    // Another Mac: its own run D and memory; the book entry of the file is corrupt.
    ReportMemory theirs;
    theirs.daily[QStringLiteral("2026-12-01")] = 3;
    // The two entries are handled apart. The unreadable book leaves runs A, B and C as they were,
    // while the memory in the same call still brings in the 3 for 1 December.
    m.importReportArchive({{ArchiveFile::reportBookKey, QStringLiteral("{not json")},
                           {ArchiveFile::reportMemoryKey, QString::fromUtf8(theirs.encoded())}});
    EXPECT_EQ(m.reportMemory().daily.at(QStringLiteral("2026-12-01")), 3);
    EXPECT_EQ(runIDs(m.reportBook().runs), (QStringList{"A", "B", "C"}));

    ReportBook other;
    // D ran at noon on 12 December, between A on the 13th and B at 07:00 on the 12th, so the
    // merged order is A, D, B, C. The second A carries a date from 2020 and would sort last if the
    // imported copy won.
    other.runs = {
        storedRun(QStringLiteral("D"), QStringLiteral("R1"), QStringLiteral("2026-12-12T12:00:00Z")),
        storedRun(QStringLiteral("A"), QStringLiteral("R1"), QStringLiteral("2020-01-01T00:00:00Z"))};
    m.importReportArchive({{ArchiveFile::reportBookKey, QString::fromUtf8(*other.encoded())}});
    EXPECT_EQ(runIDs(m.reportBook().runs), (QStringList{"A", "D", "B", "C"}));
    EXPECT_EQ(m.run(QStringLiteral("A"))->ranAt, QStringLiteral("2026-12-13T07:00:00Z")); // ours stays
    EXPECT_EQ(onDisk(), m.reportBook());
}

} // namespace
} // namespace vitrel::test
