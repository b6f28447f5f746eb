/*
 * Checks how a Lab result is frozen into a receipt. LabFreeze::planKey turns the plan into a text,
 * LabFreeze::record stores a result under that text, and LabFreeze::current finds the record again
 * by building the key afresh and comparing. LabFreeze::shouldFreeze decides when a record is due,
 * and LabFreeze::rule words the reason for a verdict. Since the key ties these together, a change
 * to its format would leave records stored earlier without a matching plan.
 */
#include "lab/LabFreeze.h"

#include "LabReceiptFixture.h"
#include "common/Ids.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace vitrel;

namespace {

// Sets just the two fields that the lookup tests compare; the rest stays at its defaults.
LabReceiptRecord recordWithKey(const QString& key, const QString& id) {
    LabReceiptRecord r;
    r.id = id;
    r.planKey = key;
    return r;
}

} // namespace

TEST(LabFreeze, HashVectors) {
    // The hash is written in lowercase hex without leading zeros, so its length varies: the last
    // one has 15 digits, not 16.
    const std::vector<std::pair<QString, QString>> vectors{
        {QString(), "cbf29ce484222325"},
        {"a", "af63dc4c8601ec8c"},
        {"foobar", "85944171f73967e8"},
        {QStringLiteral("\u00B7"), "ac58107b71b07f6"}, // bytes C2 B7; the top four bits are zero
    };
    for (const auto& [text, hash] : vectors)
        EXPECT_EQ(LabFreeze::hash(text), hash) << text.toStdString();
    // Canonically equal texts are different bytes, so different receipts.
    EXPECT_NE(LabFreeze::hash(QStringLiteral("caf\u00E9")), LabFreeze::hash(QStringLiteral("cafe\u0301")));
}

TEST(LabFreeze, PlanKeyNamesThePlanOnly) {
    LabExperiment t;
    t.change = {LabChange::Kind::tag, QStringLiteral("k"), QStringLiteral("Label")};
    t.metric = LabMetric::hrv;
    t.start = QStringLiteral("s");
    t.withoutDays = 14;
    t.withDays = 14;
    // The empty places stay in the key: no watched metrics between the third and fourth bar, no
    // exclusions or dates at the end. Each part therefore keeps its position.
    EXPECT_EQ(LabFreeze::planKey(t), QStringLiteral("tag|k|hrv||fresh|s|14|14|0||"));

    t.alsoWatch = {LabMetric::steps, LabMetric::restingHeartRate};
    t.mode = LabExperiment::Mode::lookBack;
    t.gapDays = 2;
    t.exclude = {{LabChange::Kind::tag, QStringLiteral("travel"), QStringLiteral("Travel")},
                 {LabChange::Kind::stack, QStringLiteral("zinc"), QStringLiteral("Zinc")}};
    t.excludeDates = {QStringLiteral("2026-03-09"), QStringLiteral("2026-03-02")};
    const QString key = LabFreeze::planKey(t);
    // Exclusions and dates come out sorted, although both were given the other way round. The
    // watched metrics keep the order they were given in.
    EXPECT_EQ(key, QStringLiteral("tag|k|hrv|steps,restingHeartRate|lookBack|s|14|14|2|stack:zinc,tag:travel|"
                                  "2026-03-02,2026-03-09"));

    LabExperiment same = t;
    std::swap(same.exclude[0], same.exclude[1]);
    std::swap(same.excludeDates[0], same.excludeDates[1]);
    same.name = QStringLiteral("Other name");
    same.notes = {{QStringLiteral("n"), QStringLiteral("2026-03-02"), QStringLiteral("x")}};
    same.status = LabExperiment::Status::ended;
    same.change.label = QStringLiteral("Another label");
    same.receipts = {recordWithKey(key, QStringLiteral("R"))};
    // Order of exclusions, name, notes, status, label and receipts are not part of the plan, so
    // editing them keeps an existing receipt current.
    EXPECT_EQ(LabFreeze::planKey(same), key);

    LabExperiment reordered = t;
    std::swap(reordered.alsoWatch[0], reordered.alsoWatch[1]);
    // The order of the watched metrics does count, so swapping them makes another plan.
    EXPECT_NE(LabFreeze::planKey(reordered), key);
}

TEST(LabFreeze, CurrentIsTheLastRecordOfThePresentPlan) {
    LabExperiment t = test::receiptTest();
    EXPECT_FALSE(LabFreeze::current(t));
    const QString key = LabFreeze::planKey(t);
    // The last record in the list is passed over, because its key belongs to another plan; of the
    // two that match, the later one is taken.
    t.receipts = {recordWithKey(key, "first"), recordWithKey(key, "rerun"), recordWithKey("other", "later")};
    ASSERT_TRUE(LabFreeze::current(t));
    EXPECT_EQ(LabFreeze::current(t)->id, QStringLiteral("rerun"));

    t.name = QStringLiteral("Renamed");
    t.notes.clear();
    EXPECT_EQ(LabFreeze::current(t)->id, QStringLiteral("rerun"));
    t.gapDays = 1;
    // The record is still in the list, but the plan's key now has another gap, so nothing matches
    // it.
    EXPECT_FALSE(LabFreeze::current(t));
    t.gapDays = 0; // back to the earlier plan: its record is current again
    EXPECT_EQ(LabFreeze::current(t)->id, QStringLiteral("rerun"));
}

// The table adds up to one rule: a test that is neither a draft nor deleted, and has no record for
// its present plan, freezes once it is ended or its result is complete. An ended test freezes even
// when incomplete, while a running or paused one waits.
TEST(LabFreeze, ShouldFreeze) {
    using S = LabExperiment::Status;
    struct Case {
        S status;
        bool deleted;
        bool complete;
        bool hasRecord;
        bool freeze;
    };
    const std::vector<Case> cases{
        {S::draft, false, true, false, false},    {S::running, true, true, false, false},
        {S::ended, true, true, false, false},     {S::ended, false, false, false, true},
        {S::running, false, false, false, false}, {S::running, false, true, false, true},
        {S::paused, false, false, false, false},  {S::paused, false, true, false, true},
        {S::ended, false, true, true, false},     {S::running, false, true, true, false},
    };
    for (const Case& c : cases) {
        LabExperiment t = test::receiptTest();
        t.status = c.status;
        t.deleted = c.deleted;
        // Stored under the key of this very plan, as LabFreeze::current would not see it
        // otherwise.
        if (c.hasRecord) t.receipts = {recordWithKey(LabFreeze::planKey(t), "R")};
        LabResult r = test::receiptResult();
        r.isComplete = c.complete;
        EXPECT_EQ(LabFreeze::shouldFreeze(t, r), c.freeze)
            << rawValue(c.status).toStdString() << c.deleted << c.complete << c.hasRecord;
    }
}

TEST(LabFreeze, RecordKeepsTheResultUnderThePlanKey) {
    const LabExperiment t = test::receiptTest();
    const LabResult r = test::receiptResult();
    // The two times are neighbouring texts and easy to swap: first how far the data reached, then
    // when the result was computed.
    const LabReceiptRecord rec =
        LabFreeze::record(t, r, test::receiptSource(), QStringLiteral("2026-09-28T06:00:00Z"),
                          QStringLiteral("2026-09-28T08:00:00Z"));
    EXPECT_TRUE(parseId(rec.id));
    EXPECT_EQ(rec.id, rec.id.toUpper());
    EXPECT_EQ(rec.schema, 2);
    EXPECT_EQ(rec.computedAt, QStringLiteral("2026-09-28T08:00:00Z"));
    EXPECT_EQ(rec.dataUpTo, QStringLiteral("2026-09-28T06:00:00Z"));
    EXPECT_EQ(rec.planKey, LabFreeze::planKey(t));
    EXPECT_EQ(rec.result, r);
    EXPECT_EQ(rec.source, test::receiptSource());
    EXPECT_EQ(rec.rule, LabFreeze::rule(r.primary));
    // A missing source and a missing data time are accepted, and the second record gets an id of
    // its own.
    EXPECT_NE(LabFreeze::record(t, r, std::nullopt, std::nullopt, QString()).id, rec.id);
}

TEST(LabFreeze, RuleText) {
    const QString gap = QStringLiteral("Gap in middle values against the spread of the days: ");
    const QString mixed = QStringLiteral(
        " The first and second half pointed different ways, so it is mixed and at most Small.");
    const QString rough = QStringLiteral(" Under 10 days on a side, so a rough look.");
    const QString fewer = QStringLiteral("Fewer than 5 days with a number on a side, so no size is given.");
    struct Case {
        LabVerdict verdict;
        std::optional<double> size;
        bool mixed;
        qint64 nWithout, nWith;
        QString expected;
    };
    // The band follows the exact size and not the printed one: 0.199 prints as 0.20 yet is under
    // 0.2, while 0.2 itself is Small. 0.625 is a true tie in binary and prints as 0.62, so ties go
    // to the even digit.
    const std::vector<Case> cases{
        {LabVerdict::none, 0.199, false, 10, 10, gap + "0.20; under 0.2 is No clear link."},
        {LabVerdict::small, 0.2, false, 10, 10, gap + "0.20; 0.2 to 0.5 is Small."},
        {LabVerdict::moderate, 0.5, false, 10, 10, gap + "0.50; 0.5 to 0.8 is Moderate."},
        {LabVerdict::clear, 0.8, false, 10, 10, gap + "0.80; 0.8 or more is Clear."},
        {LabVerdict::small, 0.625, true, 10, 9, gap + "0.62; 0.5 to 0.8 is Moderate." + mixed + rough},
        {LabVerdict::small, 1.234, false, 9, 12, gap + "1.23; 0.8 or more is Clear." + rough},
        {LabVerdict::tooFew, 0.9, false, 4, 20, fewer},
        {LabVerdict::none, std::nullopt, false, 10, 10, fewer},
    };
    // The band named in the text comes from the size, so it can differ from the verdict: 1.234
    // reads as Clear although the verdict is small. The rough note needs just one side under 10. A
    // tooFew verdict gives the short text even with a size, and so does a missing size.
    for (const Case& c : cases) {
        LabMetricResult m;
        m.verdict = c.verdict;
        m.size = c.size;
        m.mixed = c.mixed;
        m.nWithout = c.nWithout;
        m.nWith = c.nWith;
        EXPECT_EQ(LabFreeze::rule(m), c.expected);
    }
}
