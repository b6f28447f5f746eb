/*
 * Checks the edits that LabEdits makes to stored tests: building keys and messages, saving a
 * page's copy, attaching receipts, merging lists and finding a saved reply. Records come from the
 * shared labTest, labRecord and labReply builders with fixed ids and times, so each result can be
 * compared as a list of ids in order. No state passes between the cases; each builds its own list,
 * and the edits change that list in place or return a new value.
 */
#include "app/model/LabEdits.h"

#include "OpsFixtures.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

namespace vitrel {
namespace {

using test::labRecord;
using test::labReply;
using test::labTest;

// Keeps the list's order, so comparing the result checks position as well as membership.
QStringList ids(const std::vector<LabExperiment>& tests) {
    QStringList out;
    for (const LabExperiment& t : tests)
        out << t.id;
    return out;
}

template <typename T> QStringList idsOf(const std::vector<T>& items) {
    QStringList out;
    for (const T& i : items)
        out << i.id;
    return out;
}

TEST(LabEdits, PreviewKeyNamesDayKindAndKey) {
    EXPECT_EQ(
        LabEdits::previewKey(QStringLiteral("2026-03-05"),
                             {LabChange::Kind::workout, QStringLiteral("late"), QStringLiteral("Late")}),
        QStringLiteral("2026-03-05#workout:late"));
    // A measure's key holds metric, comparison and threshold, the last with one decimal: 8000
    // becomes 8000.0.
    EXPECT_EQ(
        LabEdits::previewKey(QStringLiteral("2026-03-05"), LabChange::measure(LabMetric::steps, true, 8000)),
        QStringLiteral("2026-03-05#measure:steps|ge|8000.0"));
}

// A save joins the two copies by id instead of overwriting. The stored test has R1, R2 and P1, the
// page has an edited R1 and P2, and the result must hold all four, or whatever arrived while the
// page was open would be lost.
TEST(LabEdits, SavingAnOlderCopyKeepsWhatArrivedMeanwhile) {
    LabExperiment stored = labTest(QStringLiteral("E1"));
    stored.receipts = {labRecord(stored, QStringLiteral("R1"), QStringLiteral("2026-03-20T08:00:00Z")),
                       labRecord(stored, QStringLiteral("R2"), QStringLiteral("2026-03-22T08:00:00Z"))};
    stored.replies = {labReply(QStringLiteral("P1"), LabReply::Kind::explain, QStringLiteral("a"), true,
                               QStringLiteral("2026-03-21T08:00:00Z"))};
    // The page's copy was taken before R2 and P1 came, and adds a note and a reply.
    LabExperiment page = labTest(QStringLiteral("E1"));
    page.receipts = {stored.receipts[0]};
    page.receipts[0].rule = QStringLiteral("edited on the page");
    // P2 is dated March 19, before the stored P1 of March 21, so appending one list to the other
    // in the wrong order would show.
    page.replies = {labReply(QStringLiteral("P2"), LabReply::Kind::days, QStringLiteral("b"), true,
                             QStringLiteral("2026-03-19T08:00:00Z"))};
    page.notes = {{QStringLiteral("N1"), QStringLiteral("2026-03-02"), QStringLiteral("Slept badly")}};

    const LabExperiment out = LabEdits::saved(page, &stored, QStringLiteral("2026-03-23T09:00:00Z"));
    EXPECT_EQ(idsOf(out.receipts), (QStringList{QStringLiteral("R1"), QStringLiteral("R2")}));
    EXPECT_EQ(out.receipts[0].rule, QStringLiteral("edited on the page")); // the given copy wins on an id
    EXPECT_EQ(idsOf(out.replies), (QStringList{QStringLiteral("P2"), QStringLiteral("P1")})); // by time
    EXPECT_EQ(out.notes, page.notes);
    EXPECT_EQ(out.updatedAt, QStringLiteral("2026-03-23T09:00:00Z"));

    // A new test is stored as given, stamped.
    const LabExperiment fresh = LabEdits::saved(page, nullptr, QStringLiteral("2026-03-23T09:00:00Z"));
    // With a null stored copy there is nothing to join, so R2 doesn't appear.
    EXPECT_EQ(idsOf(fresh.receipts), QStringList{QStringLiteral("R1")});
    EXPECT_EQ(fresh.updatedAt, QStringLiteral("2026-03-23T09:00:00Z"));

    // The old E1 sits in the middle, so putFirst has to replace it as well as move it; E0 and E2
    // keep their order.
    std::vector<LabExperiment> list = {labTest(QStringLiteral("E0")), stored, labTest(QStringLiteral("E2"))};
    LabEdits::putFirst(list, out);
    EXPECT_EQ(ids(list), (QStringList{QStringLiteral("E1"), QStringLiteral("E0"), QStringLiteral("E2")}));
}

TEST(LabEdits, AttachFollowsThePlanAndTheRerunFlag) {
    const LabExperiment base = labTest(QStringLiteral("E1"), LabExperiment::Status::ended);
    const LabReceiptRecord first =
        labRecord(base, QStringLiteral("R1"), QStringLiteral("2026-03-20T08:00:00Z"));
    const LabReceiptRecord second =
        labRecord(base, QStringLiteral("R2"), QStringLiteral("2026-03-21T08:00:00Z"));

    struct Case {
        const char* what;
        // Puts R1 in the test before R2 is attached. The ids differ, so a refusal comes from the
        // freeze rule and not from a repeated id.
        bool alreadyFrozen;
        bool planEdited;
        bool rerun;
        bool attached;
    };
    const Case cases[] = {
        {"first record", false, false, false, true},
        {"a second freeze is dropped", true, false, false, false},
        {"a rerun always adds", true, false, true, true},
        {"plan edited before the attach", false, true, false, false},
        {"plan edited before a rerun's attach", true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LabExperiment t = base;
        if (c.alreadyFrozen) t.receipts = {first};
        // Both records were built from base, so changing the days here makes the test's plan
        // differ from the one they were made under. That refuses even a rerun.
        if (c.planEdited) t.withDays = 21;
        std::vector<LabExperiment> list = {t};
        EXPECT_EQ(LabEdits::attach(list, second, QStringLiteral("E1"), c.rerun), c.attached);
        // t is still the copy from before the attach: a rerun goes from one receipt to two, a
        // dropped freeze stays at one.
        EXPECT_EQ(list[0].receipts.size(), t.receipts.size() + (c.attached ? 1 : 0));
    }
    // An id that isn't in the list gives false, even with the rerun flag set.
    std::vector<LabExperiment> none;
    EXPECT_FALSE(LabEdits::attach(none, first, QStringLiteral("E1"), true));
}

TEST(LabEdits, MergeAddsOnlyNewLiveTests) {
    LabExperiment mine = labTest(QStringLiteral("E1"));
    mine.name = QStringLiteral("Mine");
    LabExperiment theirs = labTest(QStringLiteral("E1"));
    theirs.name = QStringLiteral("Theirs");
    LabExperiment gone = labTest(QStringLiteral("E3"));
    gone.deleted = true;
    std::vector<LabExperiment> list = {mine};
    // E1 is already present and keeps the local name, E3 is marked deleted and is skipped, and E2
    // and E4 are added at the end in the order they came.
    LabEdits::merge(list, {theirs, labTest(QStringLiteral("E2")), gone, labTest(QStringLiteral("E4"))});
    EXPECT_EQ(ids(list), (QStringList{QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E4")}));
    EXPECT_EQ(list[0].name, QStringLiteral("Mine"));
}

TEST(LabEdits, SavedReplyIsTheLastShownOneForThisReceipt) {
    const QString receipt = QStringLiteral("LAB RESULT\n[m.with] HRV with: 47 ms");
    const QString hash = LabFreeze::hash(receipt);
    LabExperiment t = labTest(QStringLiteral("E1"));
    // Each reply differs from P2 in one respect: P1 is earlier, P3 has its flag off, P4 has
    // another receipt's hash, and P5 is of another kind.
    t.replies = {labReply(QStringLiteral("P1"), LabReply::Kind::explain, hash, true, QStringLiteral("1")),
                 labReply(QStringLiteral("P2"), LabReply::Kind::explain, hash, true, QStringLiteral("2")),
                 labReply(QStringLiteral("P3"), LabReply::Kind::explain, hash, false, QStringLiteral("3")),
                 labReply(QStringLiteral("P4"), LabReply::Kind::explain, QStringLiteral("old"), true,
                          QStringLiteral("4")),
                 labReply(QStringLiteral("P5"), LabReply::Kind::days, hash, true, QStringLiteral("5"))};
    EXPECT_EQ(LabEdits::savedReply(t, LabReply::Kind::explain, receipt)->id, QStringLiteral("P2"));
    EXPECT_EQ(LabEdits::savedReply(t, LabReply::Kind::days, receipt)->id, QStringLiteral("P5"));
    EXPECT_FALSE(LabEdits::savedReply(t, LabReply::Kind::compare, receipt));
    // The match is on the hash of the whole text, so one trailing space is enough to find nothing.
    EXPECT_FALSE(LabEdits::savedReply(t, LabReply::Kind::explain, receipt + QLatin1Char(' ')));
}

TEST(LabEdits, UserMessageCarriesTheQuestion) {
    EXPECT_EQ(LabEdits::userMessage(QStringLiteral("[m.with] HRV: 47"), QStringLiteral("Why?")),
              QStringLiteral("Health data:\n[m.with] HRV: 47\n\nQuestion: Why?"));
}

} // namespace
} // namespace vitrel
