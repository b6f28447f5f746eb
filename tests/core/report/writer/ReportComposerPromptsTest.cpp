/*
 * Pins down the prompts that ReportComposer sends: the fixed system texts, the full and narrow
 * user prompts, and the repair prompt that follows an unusable reply. The user prompts are
 * assembled from a routine, its gate outcome and a registry of facts, series and actions. The
 * tests trim that registry to keep the expected text short. The last two tests cover the block
 * order and the evidence options, which are also part of those prompts.
 */
#include "core/report/ReportRunSupport.h"

#include "common/Text.h"
#include "report/writer/ReportComposer.h"
#include "report/checks/ReportDirection.h"
#include "report/rulemade/ReportHeadline.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vitrel {
namespace {

using test::B;
using test::qs;

TEST(ReportComposerPrompts, SystemTextsHaveTheirFixedShape) {
    const QString& full = ReportComposer::system();
    // The exact length makes any edit of the text fail here unless it keeps the size, so an
    // intended rewording has to update this number too. The narrow text below is guarded in the
    // same way.
    EXPECT_EQ(full.size(), 1682);
    // The one line break stands before the closing sentence that asks for JSON only.
    EXPECT_EQ(full.count(u'\n'), 1);
    EXPECT_TRUE(full.endsWith(qs(" not medical advice.\nReply with the JSON object only.")));
    EXPECT_TRUE(full.startsWith(qs("You word a short wellness report for one person, as JSON")));
    EXPECT_TRUE(full.contains(qs("Say \"coincided with\", \"was higher\", \"in your logged nights\".")));

    const QString& narrow = ReportComposer::narrowSystem();
    EXPECT_EQ(narrow.size(), 595);
    EXPECT_FALSE(narrow.contains(u'\n'));
    EXPECT_TRUE(
        narrow.startsWith(qs("You fill ten fields of a short wellness report as JSON. The Mac worked")));
    EXPECT_TRUE(narrow.endsWith(qs("up to three details. Reply with the JSON object only.")));
}

TEST(ReportComposerPrompts, FullUserPromptLineByLine) {
    test::Fixture f = test::passingFixture();
    f.routine.goal = qs("7h30 a night");
    // This key goes with the "direction back to usual" expected in the first finding; the second
    // candidate has Direction::none and reads "steady".
    f.top.key = qs("sleep.duration.back_to_usual");
    ReportCandidate second = test::candidate("sleep.timing.spread", "Timing", {"fact_midpoint_spread"},
                                             ReportCandidate::Direction::none);
    GateOutcome outcome;
    outcome.result = GateResult::ready;
    // The order of this list is the order of importance in the prompt: f.top becomes finding 1 and
    // second becomes finding 2.
    outcome.passed = {f.top, second};
    ReportRegistry reg = f.input.registry;
    // One fact, one series and one action leave a single line under each heading. Clearing the
    // pairs removes their section altogether.
    reg.facts.resize(1);
    reg.series.resize(1);
    reg.actions.resize(1);
    reg.pairs.clear();
    const QList<ReportBlock> draft{B::Headline{qs("Nights a/b"), qs("neutral")}};
    const QStringList lines =
        ReportComposer::user(f.routine, f.input, outcome, reg, draft, std::nullopt, std::nullopt)
            .split(u'\n');
    // The whole list is compared, so a missing, extra or moved line fails. Question, summaries,
    // tones and the series line are taken from the same objects and helpers that the composer is
    // given; for these the test checks placement, while the headings and rules are checked word
    // for word.
    const QStringList expected{
        qs("QUESTION: ") + f.routine.question,
        qs("GOAL: 7h30 a night"),
        qs("PERIOD: 2026-03-08 to 2026-03-14, compared with 2026-03-01 to 2026-03-07"),
        qs("BLOCKS: ") + QString::number(f.routine.budget.minBlocks) +
            qs(" to 11, in this order: cover, metric_tiles, "
              "then_vs_now, week_timeline, progress_ring, "
              "small_table, takeaway, checklist, disclosure"),
        qs("FINDINGS (most important first; build the report around the first):"),
        qs("1. Sleep (direction back to usual, tone ") + ReportTemplates::tone(&f.top) + qs("): ") +
            f.top.summary,
        qs("2. Timing (direction steady, tone ") + ReportTemplates::tone(&second) + qs("): ") + second.summary,
        ReportDirection::toneLine(outcome.passed),
        qs("Claim a change (up, down, better, worse, stronger, grew, fell) only for an area in FINDINGS, and "
          "only in "
          "its direction."),
        qs("FACTS:"),
        qs("[fact_sleep_avg_current] Average sleep, this week: 7 h 12 min"),
        qs("SERIES:"),
        reg.series[0].line(),
        qs("ACTIONS:"),
        qs("[action_collect_week] Collect one more week"),
        qs("CHART KINDS: trend_line, bars, range_band, scatter (paired series only), calendar_heatmap (daily "
          "shares "
          "only). RANGES: full, current, previous."),
        qs("SCENES: sleep, walk, training, caffeine, stack, hrv, month, record, fitness, strength, plate."),
        qs("EVENT KINDS this week: workout 1."),
        qs("RULE-MADE DRAFT (valid; rewrite the words so they answer the QUESTION, keep or change the ids, "
          "keep the "
          "shape):"),
        qs(R"({"blocks":[{"text":"Nights a/b","tone":"neutral","type":"headline"}],"schema":"app.vitrel.report.v1"})"),
    };
    EXPECT_EQ(lines, expected);
}

TEST(ReportComposerPrompts, FullUserPromptLeavesOutWhatIsNotThere) {
    test::Fixture f = test::passingFixture();
    f.routine.goal.clear();
    f.input.compareTo.reset();
    // An empty registry keeps the FACTS, SERIES and ACTIONS headings with nothing under them,
    // whereas the PAIRS and draft sections disappear.
    ReportRegistry reg;
    // The sauna event is dated 12 March, inside the period, yet the last line is expected to say
    // "none".
    reg.events = std::vector<ReportEvent>{{qs("2026-03-12"), std::nullopt, qs("sauna"), qs("Sauna")}};
    const QString text =
        ReportComposer::user(f.routine, f.input, GateOutcome{}, reg, {}, std::nullopt, std::nullopt);
    // Without a GOAL line the others move up by one: QUESTION is 0, PERIOD 1, BLOCKS 2 and
    // FINDINGS 3. With no findings the tone line follows directly at 4.
    const QStringList lines = text.split(u'\n');
    EXPECT_TRUE(lines[1].startsWith(qs("PERIOD: 2026-03-08 to 2026-03-14, compared with 2026-03-01 to")));
    EXPECT_TRUE(lines[1].endsWith(qs(" to ")));
    EXPECT_EQ(lines[3], qs("FINDINGS (most important first; build the report around the first):"));
    EXPECT_EQ(lines[4],
              qs("TONE: steady. Nothing changed past its threshold: claim no change, no gains, no falls."));
    EXPECT_FALSE(text.contains(qs("GOAL:")));
    EXPECT_FALSE(text.contains(qs("PAIRS")));
    EXPECT_FALSE(text.contains(qs("RULE-MADE DRAFT")));
    EXPECT_TRUE(text.contains(qs("FACTS:\nSERIES:\nACTIONS:\nCHART KINDS:")));
    EXPECT_TRUE(text.endsWith(qs("EVENT KINDS this week: none.")));
    EXPECT_FALSE(text.endsWith(u'\n'));
}

TEST(ReportComposerPrompts, NarrowUserPrompt) {
    test::Fixture f = test::passingFixture();
    ReportRegistry reg = f.input.registry;
    reg.facts.resize(1);
    reg.actions.resize(1);
    GateOutcome outcome;
    outcome.passed = {f.top};
    // The input is left at its defaults, so everything expected below has to come from the
    // routine, the outcome, the registry and the evidence options.
    const QString text = ReportComposer::narrowUser(f.routine, ReportInput{}, outcome, reg, {qs("none")});
    EXPECT_EQ(
        text,
        qs("QUESTION: ") + f.routine.question + qs("\nFINDING: Sleep: ") + f.top.summary + u'\n' +
            ReportDirection::toneLine(outcome.passed) +
            qs("\nFACTS:\n[fact_sleep_avg_current] Average sleep, this week: 7 h 12 min\nACTIONS:\n"
              "[action_collect_week] Collect one more week\nEVIDENCE options: none. DETAILS options: "
              "metric_tiles, small_table, week_timeline, progress_ring, comparison, follow_up_question."));
    // With nothing passed, the word "steady" takes the place of the finding, and the tone line
    // agrees with it.
    outcome.passed.clear();
    EXPECT_TRUE(ReportComposer::narrowUser(f.routine, f.input, outcome, reg, {qs("bars")})
                    .contains(qs("\nFINDING: steady\nTONE: steady.")));
}

TEST(ReportComposerPrompts, RepairPrompt) {
    QList<ReportIssue> issues;
    // Eleven issues are given but only the first eight are listed, which keeps the repair prompt
    // short.
    for (int i = 1; i <= 11; ++i)
        issues << ReportIssue{ReportIssue::Stage::refs, i, qs("problem ") + QString::number(i), qs("dropped")};
    // At 4999 letters plus an accented one, this reply is over the limit of 3000 characters, so
    // the accent at the end must not appear.
    const QString longReply = QString(4999, u'x') + qs("\u00e9\u0301");
    const QString text = ReportComposer::repair(qs("USER"), longReply, issues);
    EXPECT_TRUE(
        text.startsWith(qs("USER\n\nYour previous reply could not be used:\n- problem 1\n- problem 2\n")));
    EXPECT_TRUE(text.contains(qs("- problem 8\nPrevious reply:\n")));
    EXPECT_FALSE(text.contains(qs("problem 9")));
    EXPECT_TRUE(text.endsWith(QString(3000, u'x') + qs("\n\nSend the corrected JSON object only.")));

    // The cut counts characters as people see them.
    const QString accented = QString(2999, u'x') + qs("e\u0301") + qs("yyy");
    EXPECT_TRUE(ReportComposer::repair(qs("U"), accented, {})
                    .endsWith(qs("xe\u0301\n\nSend the corrected JSON object only.")));

    // With no issues the list between its two line breaks is empty, which leaves a blank line
    // after the heading. A short reply is quoted in full.
    EXPECT_EQ(ReportComposer::repair(qs("U"), qs("R"), {}),
              qs("U\n\nYour previous reply could not be used:\n\nPrevious reply:\nR\n\nSend the corrected "
                "JSON object "
                "only."));
}

TEST(ReportComposerPrompts, LayoutPerTemplate) {
    for (const ReportRoutine& r : ReportRoutine::builtIns()) {
        const QStringList l = ReportComposer::layout(r);
        // Stops the test before mid and last are used on a list that is too short.
        ASSERT_GE(l.size(), 7);
        EXPECT_EQ(l.mid(0, 2), (QStringList{qs("cover"), qs("metric_tiles")}));
        EXPECT_EQ(l.last(), qs("disclosure"));
        // These block types must not appear in the order suggested for any built-in routine.
        for (const char* absent : {"headline", "comparison", "one_picture"})
            EXPECT_FALSE(l.contains(qs(absent)));
    }
    // Picks the routine by position, so reordering the built-in list changes what this expects.
    ReportRoutine r = ReportRoutine::builtIns()[1];
    EXPECT_EQ(ReportComposer::layout(r).join(u','),
              qs("cover,metric_tiles,then_vs_now,week_timeline,record_badge,small_table,takeaway,checklist,"
                "follow_up_question,disclosure"));
}

TEST(ReportComposerPrompts, EvidenceOptions) {
    // A draft without evidence blocks gives "none" and not an empty list, so the prompt line still
    // has something to show.
    EXPECT_EQ(ReportComposer::evidenceOptions({B::Headline{qs("h"), qs("neutral")}}), QStringList{qs("none")});
    // Two blocks give four options, because a block can add more than one name. The chart brings
    // in its own kind, trend_line, next to the general "chart".
    EXPECT_EQ(ReportComposer::evidenceOptions({B::Chart{qs("trend_line"), {qs("a")}, qs("full"), std::nullopt},
                                               B::ThenVsNow{qs("l"), {qs("a")}}}),
              (QStringList{qs("chart"), qs("split"), qs("then_vs_now"), qs("trend_line")}));
    // The two OnePicture blocks add their names only once, so four blocks give six options. The
    // result is in alphabetical order and does not follow the draft.
    EXPECT_EQ(ReportComposer::evidenceOptions({B::Comparison{qs("l"), qs("a"), qs("b"), qs("c")},
                                               B::RecordBadge{qs("l"), qs("a"), qs("b")}, B::OnePicture{qs("a")},
                                               B::OnePicture{qs("b")}}),
              (QStringList{qs("badge"), qs("comparison"), qs("one_picture"), qs("pair"), qs("picture"),
                           qs("record_badge")}));
}

} // namespace
} // namespace vitrel
