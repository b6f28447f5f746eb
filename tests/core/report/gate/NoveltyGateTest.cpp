/*
 * Runs candidate findings through the gate that decides which ones reach a report, and checks the
 * outcome, the wording of its decisions and the memory kept for the next run. The gate first asks
 * for enough data, then tests candidates for size, persistence, novelty and actionability, ranks
 * what passes and applies the daily card budget. Small builders supply a baseline candidate, a
 * remembered finding and a fixed day, so a test changes only what it is about. The last tests feed
 * an outcome back through remember() and check the day arithmetic.
 */
#include "report/gate/NoveltyGate.h"
#include "support/Printers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace vitrel;
using Direction = ReportCandidate::Direction;

namespace {

// The gate and memory tests count ages back from this day: 2026-03-04 is 21 days earlier, exactly
// the routine cooldown, and 2026-03-05 is 20. Moving it breaks their expected reasons.
const QString kToday = QStringLiteral("2026-03-25");

// 30 against a floor of 15: size tier 2, high confidence.
ReportCandidate base(const char* key = "sleep.week_up") {
    // Unchanged, it passes kRoutine with an empty memory at priority 0.5 * 0.5 * 1 * (30 / 45) *
    // 0.8, about 0.133.
    ReportCandidate c;
    c.key = QString::fromUtf8(key);
    c.area = QStringLiteral("sleep");
    c.direction = Direction::up;
    c.size = 30;
    c.threshold = 15;
    c.lastedDays = 5;
    c.neededDays = 3;
    c.confidence = 0.8;
    c.goalRelevance = 0.5;
    c.actionability = 0.5;
    c.summary = QStringLiteral("Longer nights this week.");
    return c;
}

// The defaults match what base() yields, so the gate sees the same finding again; overriding
// direction, tier or confidence makes it count as changed.
ReportMemory shownOn(const QString& key, const char* lastShown, Direction d = Direction::up, qint64 tier = 2,
                     const char* confidence = "high") {
    ReportMemory m;
    m.shown.emplace(
        key, ReportMemory::Entry{QString::fromUtf8(lastShown), d, tier, QString::fromUtf8(confidence)});
    return m;
}

const ReportCoverage kEnough{7, 5, QStringLiteral("nights"), {}};
const GateSettings kRoutine{7, 1.0, 21};

// Coverage and day are fixed here, so the test for too little data calls evaluate() directly. With
// explainable left empty no candidate is refused, and an outcome that passes something has
// templateOnly false.
GateOutcome run(const std::vector<ReportCandidate>& candidates, const ReportMemory& memory = {},
                ReportTrigger trigger = ReportTrigger::weekly, const GateSettings& settings = kRoutine,
                const NoveltyGate::Explainable& explainable = {}) {
    return NoveltyGate::evaluate(candidates, kEnough, settings, memory, kToday, trigger, explainable);
}

std::vector<QString> keys(const std::vector<ReportCandidate>& list) {
    std::vector<QString> out;
    for (const auto& c : list)
        out.push_back(c.key);
    return out;
}

} // namespace

// One candidate through the four tests: where it stops, with which reason, or
// what priority it passes with.
TEST(NoveltyGate, EachTestPassesOrBlocksOneCandidate) {
    struct Case {
        const char* name;
        std::function<void(ReportCandidate&)> change;
        ReportMemory memory;
        ReportTrigger trigger;
        GateSettings settings;
        const char* gate;   // "" when it passes
        const char* reason; // the decision's reason
        double priority;    // when it passes
    };
    // Size weight of the unchanged candidate: its size over three times the threshold. It is
    // capped at 1, which size 45 reaches.
    const double sizeW = 30.0 / 45.0;
    const QString k = QStringLiteral("sleep.week_up");
    const auto none = [](ReportCandidate&) {};
    // Expected products multiply actionability, goal relevance, novelty, size weight and
    // confidence. Novelty is 1 for a finding not shown before (sometimes left out), 0.8 when
    // direction, size tier or confidence class changed, and 0.5 when the same finding returns. A
    // repeat is held back while its age is below the larger of the candidate's and the routine's
    // cooldown: 25 is under 30, and 15 is under 21 although the candidate asks for 7. The scale
    // works on the threshold: 15 * 1.5 = 22.5.
    const Case cases[] = {
        {"under the threshold",
         [](auto& c) { c.size = 10; },
         {},
         ReportTrigger::weekly,
         kRoutine,
         "size",
         "10 under 15",
         0},
        {"under the scaled threshold",
         [](auto& c) { c.size = 20; },
         {},
         ReportTrigger::weekly,
         {7, 1.5, 21},
         "size",
         "20 under 22.5",
         0},
        {"size equal to the threshold",
         [](auto& c) { c.size = 15; },
         {},
         ReportTrigger::weekly,
         kRoutine,
         "",
         "15 \u2265 15 \u00B7 not shown before",
         0.5 * 0.5 * 1 * (15.0 / 45.0) * 0.8},
        {"fractional size",
         [](auto& c) { c.size = 15.25; },
         {},
         ReportTrigger::weekly,
         kRoutine,
         "",
         "15.2 \u2265 15 \u00B7 not shown before",
         0.5 * 0.5 * 1 * (15.25 / 45.0) * 0.8},
        {"too short-lived",
         [](auto& c) { c.lastedDays = 2; },
         {},
         ReportTrigger::weekly,
         kRoutine,
         "persistence",
         "2 of 3 days",
         0},
        {"lasted exactly long enough",
         [](auto& c) { c.lastedDays = 3; },
         {},
         ReportTrigger::weekly,
         kRoutine,
         "",
         "30 \u2265 15 \u00B7 not shown before",
         0.5 * 0.5 * sizeW * 0.8},
        {"a record skips size and persistence",
         [](auto& c) {
             // Neither value would pass by itself, with 0 under 15 and 0 of 3 days. The record
             // also gets the full size weight of 1, where 0 / 45 would make its priority 0.
             c.record = true;
             c.size = 0;
             c.lastedDays = 0;
         },
         {},
         ReportTrigger::weekly,
         kRoutine,
         "",
         "0 \u2265 15 \u00B7 not shown before",
         0.5 * 0.5 * 1 * 1 * 0.8},
        {"same finding 20 days into a cooldown of 21", none, shownOn(k, "2026-03-05"), ReportTrigger::weekly,
         kRoutine, "novelty", "shown 20 days ago, same direction and size", 0},
        {"same finding after 21 days", none, shownOn(k, "2026-03-04"), ReportTrigger::weekly, kRoutine, "",
         "30 \u2265 15 \u00B7 shown 21 days ago", 0.5 * 0.5 * 0.5 * sizeW * 0.8},
        {"same finding on demand inside the cooldown", none, shownOn(k, "2026-03-05"),
         ReportTrigger::onDemand, kRoutine, "", "30 \u2265 15 \u00B7 shown 20 days ago",
         0.5 * 0.5 * 0.5 * sizeW * 0.8},
        {"other direction 3 days later", none, shownOn(k, "2026-03-22", Direction::down),
         ReportTrigger::afterSync, kRoutine, "", "30 \u2265 15 \u00B7 shown 3 days ago",
         0.5 * 0.5 * 0.8 * sizeW * 0.8},
        {"other size tier", none, shownOn(k, "2026-03-22", Direction::up, 1), ReportTrigger::weekly, kRoutine,
         "", "30 \u2265 15 \u00B7 shown 3 days ago", 0.5 * 0.5 * 0.8 * sizeW * 0.8},
        {"other confidence class", none, shownOn(k, "2026-03-22", Direction::up, 2, "medium"),
         ReportTrigger::weekly, kRoutine, "", "30 \u2265 15 \u00B7 shown 3 days ago",
         0.5 * 0.5 * 0.8 * sizeW * 0.8},
        {"candidate cooldown 30 over the routine's 21", [](auto& c) { c.cooldownDays = 30; },
         shownOn(k, "2026-02-28"), ReportTrigger::weekly, kRoutine, "novelty",
         "shown 25 days ago, same direction and size", 0},
        {"candidate cooldown 7 under the routine's 21", [](auto& c) { c.cooldownDays = 7; },
         shownOn(k, "2026-03-10"), ReportTrigger::weekly, kRoutine, "novelty",
         "shown 15 days ago, same direction and size", 0},
        {"no cooldown at all",
         none,
         shownOn(k, "2026-03-25"),
         ReportTrigger::daily,
         {7, 1.0, 0},
         "",
         "30 \u2265 15 \u00B7 shown 0 days ago",
         0.5 * 0.5 * 0.5 * sizeW * 0.8},
        {"shown after today, no cooldown",
         none,
         shownOn(k, "2026-03-26"),
         ReportTrigger::daily,
         {7, 1.0, 0},
         "novelty",
         "shown -1 days ago, same direction and size",
         0},
        {"an unreadable last-shown day never holds it back", none, shownOn(k, "someday"),
         ReportTrigger::weekly, kRoutine, "", "30 \u2265 15 \u00B7 shown 9223372036854775807 days ago",
         0.5 * 0.5 * 0.5 * sizeW * 0.8},
        {"no question or action",
         [](auto& c) {
             c.actionability = 0;
             c.goalRelevance = -1;
         },
         {},
         ReportTrigger::weekly,
         kRoutine,
         "actionability",
         "no question or action it answers",
         0},
        {"goal relevance alone is enough",
         [](auto& c) {
             // Without actionability the factor is 0.1, not 0, so a finding tied only to a goal
             // still gets a priority: 0.1 * 0.3 * 0.667 * 0.8 = 0.016.
             c.actionability = 0;
             c.goalRelevance = 0.3;
         },
         {},
         ReportTrigger::weekly,
         kRoutine,
         "",
         "30 \u2265 15 \u00B7 not shown before",
         0.1 * 0.3 * sizeW * 0.8},
        {"a size at three thresholds weighs in full",
         [](auto& c) { c.size = 45; },
         {},
         ReportTrigger::weekly,
         kRoutine,
         "",
         "45 \u2265 15 \u00B7 not shown before",
         0.5 * 0.5 * 0.8},
    };
    // Two rows mark the ends of the day arithmetic. A finding shown tomorrow is -1 days old, below
    // even a cooldown of 0, so it is held back; an unreadable day counts as the largest qint64,
    // past the cooldown, so it passes.
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        ReportCandidate c = base();
        c.rule = QStringLiteral("Counted as a change: more than 15 min.");
        tc.change(c);
        const GateOutcome out = run({c}, tc.memory, tc.trigger, tc.settings);
        ASSERT_EQ(out.decisions.size(), 1u);
        const GateDecision& d = out.decisions.front();
        EXPECT_EQ(d.key, c.key);
        EXPECT_EQ(d.gate, QString::fromUtf8(tc.gate));
        EXPECT_EQ(d.reason, QString::fromUtf8(tc.reason));
        EXPECT_EQ(d.rule, c.rule);
        EXPECT_EQ(out.coverage, kEnough);
        if (d.gate.isEmpty()) {
            EXPECT_DOUBLE_EQ(d.priority, tc.priority);
            EXPECT_EQ(out.result, GateResult::ready);
            EXPECT_EQ(out.passed, std::vector<ReportCandidate>{c});
            EXPECT_FALSE(out.templateOnly);
        } else {
            EXPECT_EQ(d.priority, 0);
            EXPECT_TRUE(out.passed.empty());
            EXPECT_TRUE(out.templateOnly);
        }
    }
}

TEST(NoveltyGate, TooLittleDataStopsBeforeAnyCandidate) {
    // A record skips size and persistence, and an on-demand run skips cooldown and budget, so this
    // input has the best chance to get through. The data check must still win.
    ReportCandidate record = base();
    record.record = true;
    const ReportCoverage fourOfFive{4, 5, QStringLiteral("nights"), {QStringLiteral("sleep")}};
    const GateOutcome out = NoveltyGate::evaluate({record, base("b")}, fourOfFive, kRoutine, {}, kToday,
                                                  ReportTrigger::onDemand, {});
    EXPECT_EQ(out.result, GateResult::insufficientData);
    EXPECT_TRUE(out.templateOnly);
    EXPECT_TRUE(out.passed.empty());
    EXPECT_EQ(out.coverage, fourOfFive);
    // Two candidates go in but one decision comes out, with an empty key because it concerns the
    // whole run.
    ASSERT_EQ(out.decisions.size(), 1u);
    EXPECT_EQ(out.decisions.front(), (GateDecision{QString(), QStringLiteral("data"),
                                                   QStringLiteral("4 of 5 nights"), 0, std::nullopt}));
    EXPECT_EQ(out.why(), "4 of 5 nights with data");

    // Exactly the needed count is enough. The need is the coverage's own 5, not the 7 in the
    // settings.
    const ReportCoverage fiveOfFive{5, 5, QStringLiteral("nights"), {}};
    EXPECT_EQ(
        NoveltyGate::evaluate({record}, fiveOfFive, kRoutine, {}, kToday, ReportTrigger::onDemand, {}).result,
        GateResult::ready);
}

TEST(NoveltyGate, KeepsTheThreeHighestPrioritiesWithTiesByKey) {
    std::vector<ReportCandidate> five;
    for (const char* key : {"e", "c", "d", "a", "b"})
        five.push_back(base(key));
    // Priorities become 0.15 for d, about 0.133 for a, b and c, and about 0.067 for e. The
    // three-way tie is settled by key, so c falls out.
    five[2].confidence = 0.9; // "d" leads
    five[0].size = 15;        // "e" comes last, with a smaller size weight
    const GateOutcome out = run(five);
    EXPECT_EQ(out.result, GateResult::ready);
    EXPECT_EQ(keys(out.passed), (std::vector<QString>{"d", "a", "b"}));
    // c and e are cut by the limit of three, not by a test, so their gates stay empty. The text
    // below can therefore begin with e, which was not kept.
    ASSERT_EQ(out.decisions.size(), 5u);
    for (const GateDecision& d : out.decisions)
        EXPECT_TRUE(d.gate.isEmpty());
    // The explanation follows the decisions, not the kept order.
    EXPECT_EQ(out.why(),
              QStringLiteral("15 \u2265 15 \u00B7 not shown before \u00B7 30 \u2265 15 \u00B7 not shown "
                             "before \u00B7 30 \u2265 15 \u00B7 not shown before"));
}

TEST(NoveltyGate, DailyBudgetSilencesScheduledRunsOnly) {
    ReportMemory memory;
    memory.daily.emplace(kToday, 2);
    // The weaker candidate comes first by key and by input, with 0.083 against 0.133. The budget
    // decision names the other one, so it must be chosen by priority.
    ReportCandidate low = base("a.low");
    low.confidence = 0.5;
    const std::vector<ReportCandidate> both{low, base("z.high")};

    const GateOutcome weekly = run(both, memory, ReportTrigger::weekly);
    EXPECT_EQ(weekly.result, GateResult::silent);
    EXPECT_TRUE(weekly.passed.empty());
    EXPECT_TRUE(weekly.templateOnly);
    // Both passing decisions stay and the budget adds a third at the end. As the only one with a
    // gate, it supplies the explanation.
    ASSERT_EQ(weekly.decisions.size(), 3u);
    EXPECT_EQ(weekly.decisions.back(),
              (GateDecision{QStringLiteral("z.high"), QStringLiteral("burden"),
                            QStringLiteral("today's 2 cards are used"), 0, std::nullopt}));
    EXPECT_EQ(weekly.why(), "today's 2 cards are used");

    EXPECT_EQ(run(both, memory, ReportTrigger::afterSync).result, GateResult::silent);
    EXPECT_EQ(run(both, memory, ReportTrigger::onDemand).result, GateResult::ready);
    memory.daily[kToday] = 1;
    EXPECT_EQ(run(both, memory, ReportTrigger::weekly).result, GateResult::ready);
    memory.daily.clear();
    memory.daily.emplace(QStringLiteral("2026-03-24"), 5); // yesterday's cards do not count today
    EXPECT_EQ(run(both, memory, ReportTrigger::weekly).result, GateResult::ready);
}

TEST(NoveltyGate, NothingPassingIsSilentOrStableByTrigger) {
    ReportCandidate small = base();
    small.size = 1;
    // After a sync or on a daily run the gate stays silent; the other triggers give a stable
    // result, whose text names the coverage.
    const std::pair<ReportTrigger, GateResult> cases[] = {
        {ReportTrigger::afterSync, GateResult::silent}, {ReportTrigger::daily, GateResult::silent},
        {ReportTrigger::onDemand, GateResult::stable},  {ReportTrigger::weekly, GateResult::stable},
        {ReportTrigger::monthly, GateResult::stable},
    };
    for (const auto& [trigger, result] : cases) {
        const GateOutcome out = run({small}, {}, trigger);
        EXPECT_EQ(out.result, result) << rawValue(trigger).toStdString();
        EXPECT_TRUE(out.templateOnly);
    }
    EXPECT_EQ(run({}, {}, ReportTrigger::weekly).why(),
              QStringLiteral("No change past its threshold \u00B7 7 nights"));
    // The fixed text is used only when no candidate was blocked; otherwise a silent outcome gives
    // the blocked one's reason.
    EXPECT_EQ(run({}, {}, ReportTrigger::afterSync).why(), "Nothing new");
    EXPECT_EQ(run({small}, {}, ReportTrigger::afterSync).why(), "1 under 15");
}

TEST(NoveltyGate, TemplateOnlyWhenAKeptCandidateCannotBeExplained) {
    ReportCandidate first = base("a");
    first.confidence = 0.9;
    const std::vector<ReportCandidate> three{first, base("b"), base("c")};
    std::vector<QString> asked;
    // Builds a callback that logs each key it is asked about and turns one down. It holds a
    // reference to asked, so the log must be cleared between runs.
    auto only = [&asked](const char* refused) {
        return [&asked, refused](const ReportCandidate& c) {
            asked.push_back(c.key);
            return c.key != QString::fromUtf8(refused);
        };
    };
    EXPECT_TRUE(run(three, {}, ReportTrigger::weekly, kRoutine, only("b")).templateOnly);
    EXPECT_EQ(asked, (std::vector<QString>{"a", "b"})); // stops at the first refusal
    asked.clear();
    EXPECT_FALSE(run(three, {}, ReportTrigger::weekly, kRoutine, only("none")).templateOnly);
    EXPECT_EQ(asked, (std::vector<QString>{"a", "b", "c"}));
}

TEST(NoveltyGate, RememberRecordsShownFindingsAndPrunesDays) {
    ReportMemory memory;
    // Seen from 2026-03-25 the first day is 15 days old and the second 14, one on each side of the
    // pruning limit.
    memory.daily = {{QStringLiteral("2026-03-10"), 1}, {QStringLiteral("2026-03-11"), 2}, {kToday, 1}};
    memory.lint.emplace(QStringLiteral("numbers"), 4);
    memory.shown.emplace(
        QStringLiteral("old"),
        ReportMemory::Entry{QStringLiteral("2026-01-01"), Direction::down, 0, QStringLiteral("low")});

    // Nothing was shown, so nothing is recorded, even though the last argument asks for counting.
    GateOutcome stable = run({});
    EXPECT_EQ(NoveltyGate::remember(stable, memory, kToday, true), memory); // not even pruned

    ReportCandidate c = base("hrv.down");
    c.direction = Direction::down;
    c.confidence = 0.6;
    const GateOutcome ready = run({c});
    ASSERT_EQ(ready.result, GateResult::ready);

    // With false the finding is remembered but today's count stays at 1. Shown entries are not
    // pruned by age: the one from January survives.
    const ReportMemory quiet = NoveltyGate::remember(ready, memory, kToday, false);
    EXPECT_EQ(quiet.shown.at(QStringLiteral("hrv.down")),
              (ReportMemory::Entry{kToday, Direction::down, 2, QStringLiteral("medium")}));
    EXPECT_EQ(quiet.shown.count(QStringLiteral("old")), 1u);
    // Today and the 14 days before it stay.
    EXPECT_EQ(quiet.daily, (std::map<QString, qint64>{{QStringLiteral("2026-03-11"), 2}, {kToday, 1}}));
    EXPECT_EQ(quiet.lint, memory.lint);

    // remember() returns a new memory and leaves its argument alone, so this starts from 1 again
    // and gives 2.
    const ReportMemory counted = NoveltyGate::remember(ready, memory, kToday, true);
    EXPECT_EQ(counted.daily.at(kToday), 2);
    const ReportMemory fresh = NoveltyGate::remember(ready, ReportMemory(), kToday, true);
    EXPECT_EQ(fresh.daily, (std::map<QString, qint64>{{kToday, 1}}));

    // The remembered finding is held back on the next scheduled run.
    EXPECT_EQ(run({c}, counted).decisions.front().gate, "novelty");
}

TEST(NoveltyGate, DaysBetweenCalendarDays) {
    // Warsaw moves its clocks forward on 2026-03-29, so only 47 hours lie between the first pair's
    // midnights; whole 24-hour spans would give 1 instead of 2.
    const test::ZoneGuard zone("Europe/Warsaw");
    EXPECT_EQ(NoveltyGate::daysBetween(QStringLiteral("2026-03-28"), QStringLiteral("2026-03-30")),
              2); // clock change
    EXPECT_EQ(NoveltyGate::daysBetween(QStringLiteral("2026-03-30"), QStringLiteral("2026-03-01")), -29);
    EXPECT_EQ(NoveltyGate::daysBetween(QStringLiteral("2024-02-28"), QStringLiteral("2024-03-01")), 2);
    // An unreadable day on either side gives the largest value instead of an error, which the gate
    // reads as shown long ago.
    EXPECT_EQ(NoveltyGate::daysBetween(QStringLiteral("x"), QStringLiteral("2026-03-01")),
              std::numeric_limits<qint64>::max());
    EXPECT_EQ(NoveltyGate::daysBetween(QStringLiteral("2026-03-01"), QString()),
              std::numeric_limits<qint64>::max());
}
