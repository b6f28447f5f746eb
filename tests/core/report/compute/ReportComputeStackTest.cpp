/*
 * Checks the report on which items of a stack were taken, how steadily, and whether nights after
 * taking one differ from the rest. The helpers fill one sources record with the days on which each
 * item was taken and with nights, placed by days back from a fixed today. The report turns that
 * into a calendar series, facts, candidates and aliases for item names. Two data switches on the
 * routine add the consistency part and the next-night link part, and most tests turn on just the
 * one they look at.
 */
#include "report/compute/ReportComputeMore.h"
#include "support/Printers.h"
#include "core/report/ReportComputeFixture.h"

#include <gtest/gtest.h>

using namespace vitrel;
using namespace vitrel::test;

namespace {

const auto kStack = ReportRoutine::Template::stackCheck;
// "taking" adds the item and consistency facts with their candidates; "sleep_link" adds the
// comparison of nights with and without an item.
const QStringList kBoth{"taking", "sleep_link"};

ReportRoutine stackRoutine(QStringList data, qint64 periodDays = 14) {
    return routineOf(kStack, std::move(data), periodDays, 10);
}

// Taken every day from `first` days back to `last` days back.
void take(ReportSources& s, const QString& id, const char* name, qint64 first, qint64 last) {
    // Passing a null name records days for an id that has no entry among the names.
    if (name) s.stackNames[id] = QString::fromUtf8(name);
    auto& taken = s.stackTaken[id];
    // Both ends are included, and `first` is the larger number: 13 and 0 give 14 days, while
    // swapped arguments give none. Repeated calls for one id add to its days, which lets a test
    // build a history with gaps.
    for (qint64 i = last; i <= first; ++i) taken.insert(ago(i));
}

// A value that is left out stays unset instead of 0, so such a night does not count on either side
// of a comparison.
void addNight(ReportSources& s, qint64 back, std::optional<qint64> awake, std::optional<double> hrv = std::nullopt) {
    SleepNight n;
    n.date = ago(back);
    n.awake = awake;
    n.hrv = hrv;
    s.nights.push_back(n);
}

} // namespace

TEST(ReportComputeStack, EmptyStack) {
    ReportSources s;
    take(s, "old", "Old", 40, 30); // last taken before the period before
    // The period asked for is 7 days, but 14 are used: the report starts 13 days back and compares
    // with the 14 days before that. The item last taken 30 days back is outside both periods, so
    // it is no longer part of the stack.
    const auto in = ReportCompute::stackCheck(stackRoutine(kBoth, 7), s, kToday);
    EXPECT_TRUE(in.registry.facts.empty());
    EXPECT_TRUE(in.registry.series.empty());
    EXPECT_TRUE(in.candidates.empty());
    // Aliases and notes are set but empty here, which is not the same as being absent.
    EXPECT_EQ(in.aliases, (std::map<QString, QString>{}));
    EXPECT_EQ(in.notes, QStringList{});
    EXPECT_EQ(in.coverage.have, 0);
    EXPECT_EQ(in.coverage.missing.size(), 14);
    EXPECT_EQ(in.from, ago(13));
    EXPECT_EQ(in.compareFrom, ago(27));
}

TEST(ReportComputeStack, SharesConsistencyAndFacts) {
    ReportSources s;
    take(s, "a", "Alpha", 13, 0);
    take(s, "b", "Beta", 13, 0);
    take(s, "c", "Gamma", 13, 1); // not today
    take(s, "d", nullptr, 20, 20); // only the period before, no name
    auto in = ReportCompute::stackCheck(stackRoutine({"taking"}), s, kToday);
    EXPECT_EQ(display(in, QStringLiteral("fact_stack_items")), "4 items");
    EXPECT_EQ(display(in, QStringLiteral("fact_any_days")), "14 of 14");
    EXPECT_EQ(display(in, QStringLiteral("fact_full_days")), "0 of 14");
    EXPECT_EQ(display(in, QStringLiteral("fact_period_days")), "14 days");
    EXPECT_EQ(factOf(in, QStringLiteral("fact_period_days"))->source, "Routine period");
    const auto& points = in.registry.series.at(0).points;
    // Today two of four items were taken, so 0.5. On the other days it is three of four, because
    // the item seen just in the period before still counts in the whole.
    EXPECT_EQ(points.back().value, 0.5);
    EXPECT_EQ(points.front().value, 0.75);
    // Name order: Alpha, Beta, Gamma, then the unnamed "d".
    EXPECT_EQ(factOf(in, QStringLiteral("fact_item_3"))->label, "Gamma, days taken");
    EXPECT_EQ(display(in, QStringLiteral("fact_item_3")), "13 of 14");
    EXPECT_EQ(factOf(in, QStringLiteral("fact_item_4")), nullptr);
    EXPECT_EQ(display(in, QStringLiteral("fact_consistency")), "73 %"); // (13 × 0.75 + 0.5) / 14
    // One item of four on one day of 14 is 0.25 / 14, or 1.8 %, which is rounded to 2.
    EXPECT_EQ(display(in, QStringLiteral("fact_consistency_previous")), "2 %");
    ASSERT_EQ(candidateKeys(in), QStringList{"stack.consistency.up"});
    EXPECT_EQ(in.candidates[0].threshold, 15);
    // The item without a name gets no alias, as there is no name to replace.
    EXPECT_EQ(in.aliases, (std::map<QString, QString>{
                              {"Alpha", "Stack item one"}, {"Beta", "Stack item two"}, {"Gamma", "Stack item three"}}));

    // Every item every day, nothing before: the full-period record and no consistency candidate.
    ReportSources full;
    take(full, "a", "Alpha", 13, 0);
    in = ReportCompute::stackCheck(stackRoutine({"taking"}), full, kToday);
    // One item on all 14 days is a full record. With nothing taken in the period before, the
    // previous share is left out, not reported as 0 %, so there is no change to judge.
    EXPECT_EQ(candidateKeys(in), QStringList{"stack.month.full"});
    EXPECT_EQ(in.candidates[0].cooldownDays, 90);
    EXPECT_TRUE(in.candidates[0].record);
    EXPECT_EQ(factOf(in, QStringLiteral("fact_consistency_previous")), nullptr);

    // Without "taking": the five facts and the calendar only.
    in = ReportCompute::stackCheck(stackRoutine({}), full, kToday);
    EXPECT_EQ(factIds(in), (QStringList{"fact_stack_items", "fact_any_days", "fact_full_days",
                                        "fact_full_days_count", "fact_period_days"}));
    EXPECT_TRUE(in.candidates.empty());
    EXPECT_EQ(in.registry.series.size(), 1u);

    // The same share both periods: a change of 0 reads down.
    take(full, "a", "Alpha", 27, 0);
    in = ReportCompute::stackCheck(stackRoutine({"taking"}), full, kToday);
    // The added days overlap those already recorded and reach back through the period before, so
    // both shares are 100 %.
    EXPECT_EQ(candidateKeys(in), (QStringList{"stack.consistency.down", "stack.month.full"}));
    EXPECT_EQ(display(in, QStringLiteral("fact_consistency_change")), "\u00b10 points");
}

TEST(ReportComputeStack, LinkPairs) {
    struct Row {
        int with;
        double withAwake;
        bool before; // the same gap in the period before
        QString key;
        double confidence;
    };
    // With 4 nights a side is too small and nothing is compared. With 5, there are 7 without: 32
    // against 20 minutes awake is 12 more, so worse, and 15 against 20 is better. The last gap of
    // 5 is below the rule's 10 minutes and still gives a candidate. When the period before shows
    // the same direction, the key loses "_once" and confidence rises from 0.3 to 0.5.
    const Row rows[] = {
        {4, 32, false, {}, 0},
        {5, 32, false, "stack.link.mg.awake_worse_once", 0.3},
        {5, 32, true, "stack.link.mg.awake_worse", 0.5},
        {5, 15, false, "stack.link.mg.awake_better_once", 0.3},
    };
    for (const Row& row : rows) {
        ReportSources s;
        s.stackNames["mg"] = "Magnesium";
        s.stackNames["zn"] = "Zinc";
        s.stackNames["fe"] = "Iron";
        // These two need a day within the period, or they would not be part of the stack and could
        // not be named in the note.
        s.stackTaken["zn"] = {ago(0)};
        s.stackTaken["fe"] = {ago(1)};
        for (int i = 0; i < 12; ++i) {
            if (i < row.with) s.stackTaken["mg"].insert(ago(i));
            // A night is matched to the day it is keyed on: an item taken on day i belongs to the
            // night of day i.
            addNight(s, i, i < row.with ? qint64(row.withAwake) : 20);
            if (row.before) {
                if (i < 6) s.stackTaken["mg"].insert(ago(14 + i));
                addNight(s, 14 + i, i < 6 ? qint64(row.withAwake) : 20);
            }
        }
        const auto in = ReportCompute::stackCheck(stackRoutine({"sleep_link"}), s, kToday);
        SCOPED_TRACE(row.key.toStdString());
        // The note is the same in all rows. An item with a plausible link but too few nights is
        // not mentioned in it.
        EXPECT_EQ(*in.notes, QStringList{"Not compared, no expected next-night link: Iron, Zinc."});
        if (row.key.isEmpty()) {
            EXPECT_TRUE(in.candidates.empty());
            continue;
        }
        ASSERT_EQ(candidateKeys(in), QStringList{row.key});
        EXPECT_DOUBLE_EQ(in.candidates[0].confidence, row.confidence);
        EXPECT_EQ(in.candidates[0].area, "Stack and time awake after falling asleep");
        EXPECT_EQ(display(in, QStringLiteral("fact_link_item")), "Magnesium");
        EXPECT_EQ(display(in, QStringLiteral("fact_link_counts")), "5 and 7");
        EXPECT_EQ(in.candidates[0].rule,
                  "Only plausible item\u2013outcome pairs are compared (sleep items \u2192 time awake, recovery "
                  "items \u2192 overnight HRV), at least 5 nights a side, a gap over 10 min; it leads only if the "
                  "same direction held in the period before (verify).");
    }
}

TEST(ReportComputeStack, ThirteenNamedItemsGetAliases) {
    ReportSources s;
    for (int i = 0; i < 13; ++i) {
        // Zero padding to two digits makes text order match number order, so "Item 02" sorts
        // before "Item 10" and the aliases can be foretold.
        const QString id = QStringLiteral("i%1").arg(i, 2, 10, QChar('0'));
        s.stackNames[id] = QStringLiteral("Item %1").arg(i, 2, 10, QChar('0'));
        s.stackTaken[id] = {ago(0)};
    }
    const auto in = ReportCompute::stackCheck(stackRoutine(kBoth), s, kToday);
    ASSERT_EQ(in.aliases->size(), 13u);
    EXPECT_EQ(in.aliases->at("Item 00"), "Stack item one");
    EXPECT_EQ(in.aliases->at("Item 11"), "Stack item twelve");
    // The numbered aliases run to twelve; the thirteenth item gets the general wording.
    EXPECT_EQ(in.aliases->at("Item 12"), "Stack item more");
}

TEST(ReportComputeStack, RecoveryItemLinkFacts) {
    ReportSources s;
    s.stackNames["ash"] = "Ashwagandha";
    for (int i = 0; i < 12; ++i) {
        if (i < 6) s.stackTaken["ash"].insert(ago(i));
        // No time awake is given, so HRV is the one outcome these nights can be compared on.
        addNight(s, i, std::nullopt, i < 6 ? 40.0 : 50.0);
    }
    const auto in = ReportCompute::stackCheck(stackRoutine({"sleep_link"}), s, kToday);
    // Less HRV is worse, whereas for time awake more is worse: 40 against 50 ms gives a downward
    // direction and a "worse" key.
    ASSERT_EQ(candidateKeys(in), QStringList{"stack.link.ash.hrv_worse_once"});
    EXPECT_EQ(in.candidates[0].area, "Stack and overnight hrv");
    EXPECT_EQ(in.candidates[0].threshold, 3);
    EXPECT_EQ(in.candidates[0].direction, ReportCandidate::Direction::down);
    // The consistency and item facts are absent because "taking" was not asked for, while the five
    // general facts come first in either case.
    EXPECT_EQ(factIds(in),
              (QStringList{"fact_stack_items", "fact_any_days", "fact_full_days", "fact_full_days_count",
                           "fact_period_days", "fact_link_item", "fact_link_with", "fact_link_without",
                           "fact_link_gap", "fact_link_counts"}));
    EXPECT_EQ(display(in, QStringLiteral("fact_link_with")), "40 ms");
    EXPECT_EQ(factOf(in, QStringLiteral("fact_link_with"))->label, "Overnight HRV, nights with Ashwagandha");
    EXPECT_EQ(factOf(in, QStringLiteral("fact_link_with"))->samples, 6);
    EXPECT_EQ(factOf(in, QStringLiteral("fact_link_with"))->category, "sleep");
    EXPECT_EQ(display(in, QStringLiteral("fact_link_without")), "50 ms");
    EXPECT_EQ(display(in, QStringLiteral("fact_link_gap")), "\u221210 ms");
    EXPECT_EQ(display(in, QStringLiteral("fact_link_counts")), "6 and 6");
    // With a single item in the stack, any day it was taken is a full day, hence 6.
    EXPECT_EQ(display(in, QStringLiteral("fact_full_days_count")), "6 days");
    // The nights without the item stand in the place of the earlier value, so the gap is with less
    // without: 40 - 50 = -10.
    EXPECT_EQ(in.registry.pairs,
              (std::vector<ReportPair>{{"fact_link_without", "fact_link_with", "fact_link_gap"}}));
    EXPECT_EQ(in.registry.series.at(0).id, "series_stack_calendar");
    EXPECT_EQ(in.aliases, (std::map<QString, QString>{{"Ashwagandha", "Stack item one"}}));
}

TEST(ReportComputeStack, ConsistencyBackToUsual) {
    ReportSources s;
    // From 87 to 28 days back is 60 days, ending right before the period before begins, so the low
    // days that follow do not colour what is usual.
    take(s, "a", "Alpha", 87, 28); // the usual: every day
    take(s, "a", "Alpha", 16, 14); // three days of the period before
    take(s, "a", "Alpha", 13, 0);  // back to every day
    const auto in = ReportCompute::stackCheck(stackRoutine({"taking"}), s, kToday);
    // The back-to-usual key takes the place of the plain upward one, and the full-period record is
    // still listed after it.
    ASSERT_EQ(candidateKeys(in), (QStringList{"stack.consistency.back_to_usual", "stack.month.full"}));
    const ReportCandidate& c = in.candidates[0];
    // The summary carries the id of the fact in braces, not the figure itself.
    EXPECT_EQ(c.summary,
              "You logged {{fact_consistency}} of your Stack this period, back in your usual range.");
    EXPECT_TRUE(c.rule->endsWith(" The week before was outside your usual range; this one is back inside."));
    EXPECT_EQ(c.threshold, 15);
    EXPECT_EQ(c.direction, ReportCandidate::Direction::up);
    EXPECT_EQ(display(in, QStringLiteral("fact_consistency")), "100 %");
    // Three days of 14 are 21.4 %, far from the usual 100 %, while this period is back at it.
    EXPECT_EQ(display(in, QStringLiteral("fact_consistency_previous")), "21 %");
}
