#include "core/report/ReportRunSupport.h"

#include "common/Text.h"
#include "report/writer/ReportComposer.h"
#include "report/checks/ReportDirection.h"
#include "report/rulemade/ReportHeadline.h"

#include <gtest/gtest.h>

namespace vitrel {
namespace {

using test::B;

QString s(const char* text) {
    return QString::fromUtf8(text);
}

TEST(ReportComposerPrompts, SystemTextsHaveTheirFixedShape) {
    const QString& full = ReportComposer::system();
    EXPECT_EQ(full.size(), 1682);
    EXPECT_EQ(full.count(u'\n'), 1);
    EXPECT_TRUE(full.endsWith(s(" not medical advice.\nReply with the JSON object only.")));
    EXPECT_TRUE(full.startsWith(s("You word a short wellness report for one person, as JSON")));
    EXPECT_TRUE(full.contains(s("Say \"coincided with\", \"was higher\", \"in your logged nights\".")));

    const QString& narrow = ReportComposer::narrowSystem();
    EXPECT_EQ(narrow.size(), 595);
    EXPECT_FALSE(narrow.contains(u'\n'));
    EXPECT_TRUE(
        narrow.startsWith(s("You fill ten fields of a short wellness report as JSON. The Mac worked")));
    EXPECT_TRUE(narrow.endsWith(s("up to three details. Reply with the JSON object only.")));
}

TEST(ReportComposerPrompts, FullUserPromptLineByLine) {
    test::Fixture f = test::passingFixture();
    f.routine.goal = s("7h30 a night");
    f.top.key = s("sleep.duration.back_to_usual");
    ReportCandidate second = test::candidate("sleep.timing.spread", "Timing", {"fact_midpoint_spread"},
                                             ReportCandidate::Direction::none);
    GateOutcome outcome;
    outcome.result = GateResult::ready;
    outcome.passed = {f.top, second};
    ReportRegistry reg = f.input.registry;
    reg.facts.resize(1);
    reg.series.resize(1);
    reg.actions.resize(1);
    reg.pairs.clear();
    const QList<ReportBlock> draft{B::Headline{s("Nights a/b"), s("neutral")}};
    const QStringList lines =
        ReportComposer::user(f.routine, f.input, outcome, reg, draft, std::nullopt, std::nullopt)
            .split(u'\n');
    const QStringList expected{
        s("QUESTION: ") + f.routine.question,
        s("GOAL: 7h30 a night"),
        s("PERIOD: 2026-03-08 to 2026-03-14, compared with 2026-03-01 to 2026-03-07"),
        s("BLOCKS: ") + QString::number(f.routine.budget.minBlocks) +
            s(" to 11, in this order: cover, metric_tiles, "
              "then_vs_now, week_timeline, progress_ring, "
              "small_table, takeaway, checklist, disclosure"),
        s("FINDINGS (most important first; build the report around the first):"),
        s("1. Sleep (direction back to usual, tone ") + ReportTemplates::tone(&f.top) + s("): ") +
            f.top.summary,
        s("2. Timing (direction steady, tone ") + ReportTemplates::tone(&second) + s("): ") + second.summary,
        ReportDirection::toneLine(outcome.passed),
        s("Claim a change (up, down, better, worse, stronger, grew, fell) only for an area in FINDINGS, and "
          "only in "
          "its direction."),
        s("FACTS:"),
        s("[fact_sleep_avg_current] Average sleep, this week: 7 h 12 min"),
        s("SERIES:"),
        reg.series[0].line(),
        s("ACTIONS:"),
        s("[action_collect_week] Collect one more week"),
        s("CHART KINDS: trend_line, bars, range_band, scatter (paired series only), calendar_heatmap (daily "
          "shares "
          "only). RANGES: full, current, previous."),
        s("SCENES: sleep, walk, training, caffeine, stack, hrv, month, record, fitness, strength, plate."),
        s("EVENT KINDS this week: workout 1."),
        s("RULE-MADE DRAFT (valid; rewrite the words so they answer the QUESTION, keep or change the ids, "
          "keep the "
          "shape):"),
        s(R"({"blocks":[{"text":"Nights a/b","tone":"neutral","type":"headline"}],"schema":"app.vitrel.report.v1"})"),
    };
    EXPECT_EQ(lines, expected);
}

TEST(ReportComposerPrompts, FullUserPromptLeavesOutWhatIsNotThere) {
    test::Fixture f = test::passingFixture();
    f.routine.goal.clear();
    f.input.compareTo.reset();
    ReportRegistry reg;
    reg.events = std::vector<ReportEvent>{{s("2026-03-12"), std::nullopt, s("sauna"), s("Sauna")}};
    const QString text =
        ReportComposer::user(f.routine, f.input, GateOutcome{}, reg, {}, std::nullopt, std::nullopt);
    const QStringList lines = text.split(u'\n');
    EXPECT_TRUE(lines[1].startsWith(s("PERIOD: 2026-03-08 to 2026-03-14, compared with 2026-03-01 to")));
    EXPECT_TRUE(lines[1].endsWith(s(" to ")));
    EXPECT_EQ(lines[3], s("FINDINGS (most important first; build the report around the first):"));
    EXPECT_EQ(lines[4],
              s("TONE: steady. Nothing changed past its threshold: claim no change, no gains, no falls."));
    EXPECT_FALSE(text.contains(s("GOAL:")));
    EXPECT_FALSE(text.contains(s("PAIRS")));
    EXPECT_FALSE(text.contains(s("RULE-MADE DRAFT")));
    EXPECT_TRUE(text.contains(s("FACTS:\nSERIES:\nACTIONS:\nCHART KINDS:")));
    EXPECT_TRUE(text.endsWith(s("EVENT KINDS this week: none.")));
    EXPECT_FALSE(text.endsWith(u'\n'));
}

TEST(ReportComposerPrompts, NarrowUserPrompt) {
    test::Fixture f = test::passingFixture();
    ReportRegistry reg = f.input.registry;
    reg.facts.resize(1);
    reg.actions.resize(1);
    GateOutcome outcome;
    outcome.passed = {f.top};
    const QString text = ReportComposer::narrowUser(f.routine, ReportInput{}, outcome, reg, {s("none")});
    EXPECT_EQ(
        text,
        s("QUESTION: ") + f.routine.question + s("\nFINDING: Sleep: ") + f.top.summary + u'\n' +
            ReportDirection::toneLine(outcome.passed) +
            s("\nFACTS:\n[fact_sleep_avg_current] Average sleep, this week: 7 h 12 min\nACTIONS:\n"
              "[action_collect_week] Collect one more week\nEVIDENCE options: none. DETAILS options: "
              "metric_tiles, small_table, week_timeline, progress_ring, comparison, follow_up_question."));
    outcome.passed.clear();
    EXPECT_TRUE(ReportComposer::narrowUser(f.routine, f.input, outcome, reg, {s("bars")})
                    .contains(s("\nFINDING: steady\nTONE: steady.")));
}

TEST(ReportComposerPrompts, RepairPrompt) {
    QList<ReportIssue> issues;
    for (int i = 1; i <= 11; ++i)
        issues << ReportIssue{ReportIssue::Stage::refs, i, s("problem ") + QString::number(i), s("dropped")};
    const QString longReply = QString(4999, u'x') + s("\u00e9\u0301");
    const QString text = ReportComposer::repair(s("USER"), longReply, issues);
    EXPECT_TRUE(
        text.startsWith(s("USER\n\nYour previous reply could not be used:\n- problem 1\n- problem 2\n")));
    EXPECT_TRUE(text.contains(s("- problem 8\nPrevious reply:\n")));
    EXPECT_FALSE(text.contains(s("problem 9")));
    EXPECT_TRUE(text.endsWith(QString(3000, u'x') + s("\n\nSend the corrected JSON object only.")));

    // The cut counts characters as people see them.
    const QString accented = QString(2999, u'x') + s("e\u0301") + s("yyy");
    EXPECT_TRUE(ReportComposer::repair(s("U"), accented, {})
                    .endsWith(s("xe\u0301\n\nSend the corrected JSON object only.")));

    EXPECT_EQ(ReportComposer::repair(s("U"), s("R"), {}),
              s("U\n\nYour previous reply could not be used:\n\nPrevious reply:\nR\n\nSend the corrected "
                "JSON object "
                "only."));
}

TEST(ReportComposerPrompts, LayoutPerTemplate) {
    for (const ReportRoutine& r : ReportRoutine::builtIns()) {
        const QStringList l = ReportComposer::layout(r);
        ASSERT_GE(l.size(), 7);
        EXPECT_EQ(l.mid(0, 2), (QStringList{s("cover"), s("metric_tiles")}));
        EXPECT_EQ(l.last(), s("disclosure"));
        for (const char* absent : {"headline", "comparison", "one_picture"})
            EXPECT_FALSE(l.contains(s(absent)));
    }
    ReportRoutine r = ReportRoutine::builtIns()[1];
    EXPECT_EQ(ReportComposer::layout(r).join(u','),
              s("cover,metric_tiles,then_vs_now,week_timeline,record_badge,small_table,takeaway,checklist,"
                "follow_up_question,disclosure"));
}

TEST(ReportComposerPrompts, EvidenceOptions) {
    EXPECT_EQ(ReportComposer::evidenceOptions({B::Headline{s("h"), s("neutral")}}), QStringList{s("none")});
    EXPECT_EQ(ReportComposer::evidenceOptions({B::Chart{s("trend_line"), {s("a")}, s("full"), std::nullopt},
                                               B::ThenVsNow{s("l"), {s("a")}}}),
              (QStringList{s("chart"), s("split"), s("then_vs_now"), s("trend_line")}));
    EXPECT_EQ(ReportComposer::evidenceOptions({B::Comparison{s("l"), s("a"), s("b"), s("c")},
                                               B::RecordBadge{s("l"), s("a"), s("b")}, B::OnePicture{s("a")},
                                               B::OnePicture{s("b")}}),
              (QStringList{s("badge"), s("comparison"), s("one_picture"), s("pair"), s("picture"),
                           s("record_badge")}));
}

} // namespace
} // namespace vitrel
