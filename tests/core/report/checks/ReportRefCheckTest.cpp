/*
 * Checks that a block refers only to facts, series and actions the registry holds, and combines
 * them in ways that can be drawn or compared. refProblem() takes one block and the registry and
 * returns the first problem as a sentence, or nothing when the references hold. One table drives
 * it through the block types, with chart() and note() shortening the chart rows, and a second test
 * covers near-miss spellings. The registry is built once per test and shared by its rows, so no
 * row depends on an earlier one.
 */
#include "report/checks/ReportRefCheck.h"
#include "core/report/ReportCheckSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vitrel {
namespace {

using test::B;
using test::qs;

// The block goes to refProblem() as built here, with no parsing or schema check before it. Rows
// can therefore hold shapes such as an empty checklist or a table row with too few facts.
struct ReportRefCheckCase {
    const char* name;
    ReportBlock block;
    const char* problem; // nullptr: the block's references hold
};

// Most chart rows differ only in kind and series, so range and note have defaults. Among the rules
// they show: a calendar takes exactly one series of daily shares, a scatter of two points is
// refused and one of three accepted, a paired series is refused as bars, and a trend line refuses
// two units where a range band accepts them.
ReportBlock chart(const char* kind, QStringList series, const char* range = "full",
                  std::optional<B::Annotation> note = std::nullopt) {
    // Both arguments arrive by value, so moving them into the block leaves the caller's copies
    // alone.
    return B::Chart{qs(kind), std::move(series), qs(range), std::move(note)};
}

// The text is fixed because these rows judge only the anchor. It must be a known fact, belong to a
// series on the chart and, if it has a day, fall inside the chart's range: fact_early passes with
// "full" and fails with "current", while fact_sleep_avg has no day and passes with "current".
B::Annotation note(const char* anchor) {
    return B::Annotation{qs("Note"), qs(anchor)};
}

// Rows with two faults pin the order of the checks, which differs by block type. The list
// {series_x, series_x} is "The same series twice." for a chart but "Unknown series id series_x."
// for a then-and-now block. Tiles report a repeated value before an unknown delta, a takeaway
// reports the unknown id before the repeat, and a badge compares its two ids before looking either
// up. Unknown tokens in the text come ahead of all of these.
TEST(ReportRefCheck, EachBlockTypeAgainstTheRegistry) {
    // The rows depend on what this registry holds, including which facts form a comparison:
    // average, previous and delta pass in that order, while swapping the first two is refused
    // although all three ids are known.
    const ReportRegistry registry = test::checkRegistry();
    // This series has an earlier period. series_nosplit has none and is refused alone in a
    // then-and-now block, but passes beside this one, so a single series with an earlier period is
    // enough.
    const QString sleep = qs("series_sleep");
    // Its unit differs from that of sleep, which the two-unit rows rely on. A then-and-now block
    // refuses the pair, while the row that adds a third series passes.
    const QString hrv = qs("series_hrv");
    // Limits shown by the remaining rows: a single-choice question needs at least two choices, a
    // checklist may be empty but holds at most one primary action, and a table row needs as many
    // facts as there are columns, so one fact under two columns fails. Table facts may repeat. A
    // ring gives one shared message for a fact without a value, a zero target or two units, and a
    // separate one for an unknown id.
    const std::vector<ReportRefCheckCase> cases{
        // Tokens in texts come first, whatever the block type.
        {"unknown token", B::Headline{qs("Sleep {{fact_sleep_mean}} this week"), qs("neutral")},
         "Unknown fact id fact_sleep_mean in the text."},
        {"token with blanks", B::Headline{qs("Sleep {{ fact_sleep_avg }} this week"), qs("neutral")}, nullptr},
        {"token before fields", B::Takeaway{qs("{{fact_nope}}"), {qs("fact_gone")}, qs("descriptive")},
         "Unknown fact id fact_nope in the text."},

        {"tiles fine",
         B::MetricTiles{{B::Tile{qs("A"), qs("fact_sleep_avg"), qs("fact_sleep_delta")},
                         B::Tile{qs("B"), qs("fact_hrv_avg"), std::nullopt}}},
         nullptr},
        {"tiles unknown delta",
         B::MetricTiles{{B::Tile{qs("A"), qs("fact_sleep_avg"), std::nullopt},
                         B::Tile{qs("B"), qs("fact_hrv_avg"), qs("fact_hrv_delta")}}},
         "Unknown fact id fact_hrv_delta."},
        {"tiles same value twice",
         B::MetricTiles{{B::Tile{qs("A"), qs("fact_sleep_avg"), std::nullopt},
                         B::Tile{qs("B"), qs("fact_sleep_avg"), qs("fact_missing")}}},
         "The same fact id twice."},

        {"takeaway repeat", B::Takeaway{qs("t"), {qs("fact_sleep_avg"), qs("fact_sleep_avg")}, qs("descriptive")},
         "The same fact id twice."},
        {"takeaway unknown first", B::Takeaway{qs("t"), {qs("fact_x"), qs("fact_x")}, qs("descriptive")},
         "Unknown fact id fact_x."},

        {"comparison set up",
         B::Comparison{qs("c"), qs("fact_sleep_avg"), qs("fact_sleep_prev"), qs("fact_sleep_delta")}, nullptr},
        {"comparison swapped",
         B::Comparison{qs("c"), qs("fact_sleep_prev"), qs("fact_sleep_avg"), qs("fact_sleep_delta")},
         "This comparison was not set up by this computer."},
        {"comparison unknown",
         B::Comparison{qs("c"), qs("fact_sleep_avg"), qs("fact_y"), qs("fact_sleep_delta")},
         "Unknown fact id fact_y."},

        {"chart fine", chart("trend_line", {sleep}, "current", note("fact_peak")), nullptr},
        {"chart repeat before unknown", chart("bars", {qs("series_x"), qs("series_x")}),
         "The same series twice."},
        {"chart unknown", chart("bars", {qs("series_x")}), "Unknown series id series_x."},
        {"chart previous without split", chart("bars", {qs("series_nosplit")}, "previous"),
         "This series has no earlier period."},
        {"scatter of two points", chart("scatter", {qs("series_scatter_thin")}),
         "This series cannot be drawn as a scatter."},
        {"scatter of three points", chart("scatter", {qs("series_scatter")}), nullptr},
        {"calendar of two shares", chart("calendar_heatmap", {qs("series_share"), qs("series_share_two")}),
         "A calendar needs one series of daily shares."},
        {"calendar of hours", chart("calendar_heatmap", {sleep}),
         "A calendar needs one series of daily shares."},
        {"calendar of one share", chart("calendar_heatmap", {qs("series_share")}), nullptr},
        {"bars of a paired series", chart("bars", {qs("series_scatter")}),
         "A paired series can only be drawn as a scatter."},
        {"two units on a trend line", chart("trend_line", {sleep, hrv}),
         "Two series in different units need separate panels (range_band)."},
        {"two units on a range band", chart("range_band", {sleep, hrv}), nullptr},
        {"note on unknown fact", chart("bars", {sleep}, "full", note("fact_z")),
         "Unknown fact id fact_z for the chart note."},
        {"note on another series", chart("bars", {sleep}, "full", note("fact_hrv_avg")),
         "The chart note points at a fact that is not on this chart."},
        {"note without a series", chart("bars", {sleep}, "full", note("fact_sleep_prev")),
         "The chart note points at a fact that is not on this chart."},
        {"note on an empty chart", chart("bars", {}, "full", note("fact_peak")),
         "The chart note points at a fact that is not on this chart."},
        {"note's day before the current week", chart("bars", {sleep}, "current", note("fact_early")),
         "The chart note's day is outside the chart's period."},
        {"note's day within the full range", chart("bars", {sleep}, "full", note("fact_early")), nullptr},
        {"note without a day", chart("bars", {sleep}, "current", note("fact_sleep_avg")), nullptr},

        {"checklist fine",
         B::Checklist{{B::Item{qs("action_wind_down"), qs("a"), qs("primary")},
                       B::Item{qs("action_daylight"), qs("b"), qs("optional")}}},
         nullptr},
        {"checklist empty", B::Checklist{{}}, nullptr},
        {"checklist unknown", B::Checklist{{B::Item{qs("action_run"), qs("a"), qs("primary")}}},
         "Unknown action id action_run."},
        {"checklist repeat",
         B::Checklist{{B::Item{qs("action_daylight"), qs("a"), qs("optional")},
                       B::Item{qs("action_daylight"), qs("b"), qs("optional")}}},
         "The same action twice."},
        {"checklist two primaries",
         B::Checklist{{B::Item{qs("action_wind_down"), qs("a"), qs("primary")},
                       B::Item{qs("action_daylight"), qs("b"), qs("primary")}}},
         "More than one primary action."},

        {"single choice with one", B::FollowUp{qs("q"), qs("single_choice"), QStringList{qs("a")}},
         "A single-choice question needs choices."},
        {"single choice without", B::FollowUp{qs("q"), qs("single_choice"), std::nullopt},
         "A single-choice question needs choices."},
        {"single choice with two", B::FollowUp{qs("q"), qs("single_choice"), QStringList{qs("a"), qs("b")}},
         nullptr},
        {"yes-no needs none", B::FollowUp{qs("q"), qs("yes_no"), std::nullopt}, nullptr},

        {"disclosure repeat", B::Disclosure{qs("d"), {qs("fact_peak"), qs("fact_peak")}},
         "The same fact id twice."},
        {"cover unknown hero", B::Cover{qs("c"), qs("sleep"), qs("fact_hero"), std::nullopt},
         "Unknown fact id fact_hero for the cover."},

        {"split unknown before repeat", B::ThenVsNow{qs("t"), {qs("series_x"), qs("series_x")}},
         "Unknown series id series_x."},
        {"split repeat", B::ThenVsNow{qs("t"), {sleep, sleep}}, "The same series twice."},
        {"split of shares", B::ThenVsNow{qs("t"), {qs("series_share")}},
         "This series cannot be split into before and now."},
        {"split of a paired series", B::ThenVsNow{qs("t"), {qs("series_scatter")}},
         "This series cannot be split into before and now."},
        {"split without periods", B::ThenVsNow{qs("t"), {qs("series_nosplit")}},
         "This series has no earlier period to compare."},
        {"split of two units", B::ThenVsNow{qs("t"), {sleep, hrv}},
         "Then and now must share one unit and one scale."},
        {"split of two in one unit", B::ThenVsNow{qs("t"), {sleep, qs("series_nosplit")}}, nullptr},
        {"split of three", B::ThenVsNow{qs("t"), {sleep, hrv, qs("series_nosplit")}}, nullptr},
        {"split of none", B::ThenVsNow{qs("t"), {}}, nullptr},

        {"timeline unknown", B::WeekTimeline{qs("w"), qs("series_x"), {qs("workout")}},
         "Unknown series id series_x."},
        {"timeline paired", B::WeekTimeline{qs("w"), qs("series_scatter"), {qs("workout")}},
         "A timeline needs a daily series."},
        {"timeline kinds twice", B::WeekTimeline{qs("w"), std::nullopt, {qs("note"), qs("note")}},
         "The same event kind twice."},

        {"table short row",
         B::SmallTable{{qs("Now"), qs("Before")}, {B::TableRow{qs("Sleep"), {qs("fact_sleep_avg")}}}},
         "Every row needs one fact per column."},
        {"table repeats and unknowns",
         B::SmallTable{{qs("Now"), qs("Before")},
                       {B::TableRow{qs("Sleep"), {qs("fact_sleep_avg"), qs("fact_sleep_avg")}},
                        B::TableRow{qs("HRV"), {qs("fact_u1"), qs("fact_u2")}}}},
         "Unknown fact id fact_u1."},
        {"table repeats only",
         B::SmallTable{{qs("Now")},
                       {B::TableRow{qs("a"), {qs("fact_peak")}}, B::TableRow{qs("b"), {qs("fact_peak")}}}},
         nullptr},

        {"badge same unknown fact", B::RecordBadge{qs("r"), qs("fact_q"), qs("fact_q")},
         "The record and the old best are the same fact."},
        {"badge unknown", B::RecordBadge{qs("r"), qs("fact_best_ever"), qs("fact_q")},
         "Unknown fact id fact_q."},
        {"badge fine", B::RecordBadge{qs("r"), qs("fact_best_ever"), qs("fact_peak")}, nullptr},

        {"ring fine", B::ProgressRing{qs("r"), qs("fact_goal_nights"), qs("fact_goal_target")}, nullptr},
        {"ring unknown target", B::ProgressRing{qs("r"), qs("fact_goal_nights"), qs("fact_q")},
         "Unknown fact id for the ring."},
        {"ring zero target", B::ProgressRing{qs("r"), qs("fact_goal_nights"), qs("fact_zero_target")},
         "A ring needs a value and a target in the same unit."},
        {"ring valueless", B::ProgressRing{qs("r"), qs("fact_band"), qs("fact_goal_target")},
         "A ring needs a value and a target in the same unit."},
        {"ring two units", B::ProgressRing{qs("r"), qs("fact_sleep_avg"), qs("fact_goal_target")},
         "A ring needs a value and a target in the same unit."},

        {"picture unknown", B::OnePicture{qs("series_x")}, "Unknown series id series_x."},
        {"picture paired", B::OnePicture{qs("series_scatter")},
         "A paired series can only be drawn as a scatter."},
        {"picture fine", B::OnePicture{sleep}, nullptr},
    };
    for (const ReportRefCheckCase& c : cases) {
        // The messages recur across rows, so the row's name is what tells a failure's origin.
        SCOPED_TRACE(c.name);
        const std::optional<QString> problem = ReportValidator::refProblem(c.block, registry);
        // The whole sentence is compared, so rewording a message means changing it here too. A
        // good block must give an empty optional, not an empty string.
        if (c.problem)
            EXPECT_EQ(problem, qs(c.problem));
        else
            EXPECT_EQ(problem, std::nullopt);
    }
}

// Ids match neither across letter case nor across stray blanks, and the message repeats the id
// exactly as it was given.
TEST(ReportRefCheck, IdsAreExact) {
    const ReportRegistry registry = test::checkRegistry();
    // One capital letter is enough to make the id unknown; fact_peak itself is accepted in the
    // table above.
    EXPECT_EQ(ReportValidator::refProblem(B::Disclosure{qs("d"), {qs("Fact_peak")}}, registry),
              qs("Unknown fact id Fact_peak."));
    // The trailing blank counts as part of the id, hence the gap before the full stop. Tokens in a
    // text are treated more loosely: "{{ fact_sleep_avg }}" passes above.
    EXPECT_EQ(ReportValidator::refProblem(B::OnePicture{qs("series_sleep ")}, registry),
              qs("Unknown series id series_sleep ."));
}

} // namespace
} // namespace vitrel
