#include "report/checks/ReportRefCheck.h"
#include "core/report/ReportCheckSupport.h"

#include <gtest/gtest.h>

namespace vitrel {
namespace {

using test::B;

QString s(const char* text) {
    return QString::fromUtf8(text);
}

struct Case {
    const char* name;
    ReportBlock block;
    const char* problem; // nullptr: the block's references hold
};

ReportBlock chart(const char* kind, QStringList series, const char* range = "full",
                  std::optional<B::Annotation> note = std::nullopt) {
    return B::Chart{s(kind), std::move(series), s(range), std::move(note)};
}

B::Annotation note(const char* anchor) {
    return B::Annotation{s("Note"), s(anchor)};
}

TEST(ReportRefCheck, EachBlockTypeAgainstTheRegistry) {
    const ReportRegistry registry = test::checkRegistry();
    const QString sleep = s("series_sleep");
    const QString hrv = s("series_hrv");
    const std::vector<Case> cases{
        // Tokens in texts come first, whatever the block type.
        {"unknown token", B::Headline{s("Sleep {{fact_sleep_mean}} this week"), s("neutral")},
         "Unknown fact id fact_sleep_mean in the text."},
        {"token with blanks", B::Headline{s("Sleep {{ fact_sleep_avg }} this week"), s("neutral")}, nullptr},
        {"token before fields", B::Takeaway{s("{{fact_nope}}"), {s("fact_gone")}, s("descriptive")},
         "Unknown fact id fact_nope in the text."},

        {"tiles fine",
         B::MetricTiles{{B::Tile{s("A"), s("fact_sleep_avg"), s("fact_sleep_delta")},
                         B::Tile{s("B"), s("fact_hrv_avg"), std::nullopt}}},
         nullptr},
        {"tiles unknown delta",
         B::MetricTiles{{B::Tile{s("A"), s("fact_sleep_avg"), std::nullopt},
                         B::Tile{s("B"), s("fact_hrv_avg"), s("fact_hrv_delta")}}},
         "Unknown fact id fact_hrv_delta."},
        {"tiles same value twice",
         B::MetricTiles{{B::Tile{s("A"), s("fact_sleep_avg"), std::nullopt},
                         B::Tile{s("B"), s("fact_sleep_avg"), s("fact_missing")}}},
         "The same fact id twice."},

        {"takeaway repeat", B::Takeaway{s("t"), {s("fact_sleep_avg"), s("fact_sleep_avg")}, s("descriptive")},
         "The same fact id twice."},
        {"takeaway unknown first", B::Takeaway{s("t"), {s("fact_x"), s("fact_x")}, s("descriptive")},
         "Unknown fact id fact_x."},

        {"comparison set up",
         B::Comparison{s("c"), s("fact_sleep_avg"), s("fact_sleep_prev"), s("fact_sleep_delta")}, nullptr},
        {"comparison swapped",
         B::Comparison{s("c"), s("fact_sleep_prev"), s("fact_sleep_avg"), s("fact_sleep_delta")},
         "This comparison was not set up by the Mac."},
        {"comparison unknown", B::Comparison{s("c"), s("fact_sleep_avg"), s("fact_y"), s("fact_sleep_delta")},
         "Unknown fact id fact_y."},

        {"chart fine", chart("trend_line", {sleep}, "current", note("fact_peak")), nullptr},
        {"chart repeat before unknown", chart("bars", {s("series_x"), s("series_x")}),
         "The same series twice."},
        {"chart unknown", chart("bars", {s("series_x")}), "Unknown series id series_x."},
        {"chart previous without split", chart("bars", {s("series_nosplit")}, "previous"),
         "This series has no earlier period."},
        {"scatter of two points", chart("scatter", {s("series_scatter_thin")}),
         "This series cannot be drawn as a scatter."},
        {"scatter of three points", chart("scatter", {s("series_scatter")}), nullptr},
        {"calendar of two shares", chart("calendar_heatmap", {s("series_share"), s("series_share_two")}),
         "A calendar needs one series of daily shares."},
        {"calendar of hours", chart("calendar_heatmap", {sleep}),
         "A calendar needs one series of daily shares."},
        {"calendar of one share", chart("calendar_heatmap", {s("series_share")}), nullptr},
        {"bars of a paired series", chart("bars", {s("series_scatter")}),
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
         B::Checklist{{B::Item{s("action_wind_down"), s("a"), s("primary")},
                       B::Item{s("action_daylight"), s("b"), s("optional")}}},
         nullptr},
        {"checklist empty", B::Checklist{{}}, nullptr},
        {"checklist unknown", B::Checklist{{B::Item{s("action_run"), s("a"), s("primary")}}},
         "Unknown action id action_run."},
        {"checklist repeat",
         B::Checklist{{B::Item{s("action_daylight"), s("a"), s("optional")},
                       B::Item{s("action_daylight"), s("b"), s("optional")}}},
         "The same action twice."},
        {"checklist two primaries",
         B::Checklist{{B::Item{s("action_wind_down"), s("a"), s("primary")},
                       B::Item{s("action_daylight"), s("b"), s("primary")}}},
         "More than one primary action."},

        {"single choice with one", B::FollowUp{s("q"), s("single_choice"), QStringList{s("a")}},
         "A single-choice question needs choices."},
        {"single choice without", B::FollowUp{s("q"), s("single_choice"), std::nullopt},
         "A single-choice question needs choices."},
        {"single choice with two", B::FollowUp{s("q"), s("single_choice"), QStringList{s("a"), s("b")}},
         nullptr},
        {"yes-no needs none", B::FollowUp{s("q"), s("yes_no"), std::nullopt}, nullptr},

        {"disclosure repeat", B::Disclosure{s("d"), {s("fact_peak"), s("fact_peak")}},
         "The same fact id twice."},
        {"cover unknown hero", B::Cover{s("c"), s("sleep"), s("fact_hero"), std::nullopt},
         "Unknown fact id fact_hero for the cover."},

        {"split unknown before repeat", B::ThenVsNow{s("t"), {s("series_x"), s("series_x")}},
         "Unknown series id series_x."},
        {"split repeat", B::ThenVsNow{s("t"), {sleep, sleep}}, "The same series twice."},
        {"split of shares", B::ThenVsNow{s("t"), {s("series_share")}},
         "This series cannot be split into before and now."},
        {"split of a paired series", B::ThenVsNow{s("t"), {s("series_scatter")}},
         "This series cannot be split into before and now."},
        {"split without periods", B::ThenVsNow{s("t"), {s("series_nosplit")}},
         "This series has no earlier period to compare."},
        {"split of two units", B::ThenVsNow{s("t"), {sleep, hrv}},
         "Then and now must share one unit and one scale."},
        {"split of two in one unit", B::ThenVsNow{s("t"), {sleep, s("series_nosplit")}}, nullptr},
        {"split of three", B::ThenVsNow{s("t"), {sleep, hrv, s("series_nosplit")}}, nullptr},
        {"split of none", B::ThenVsNow{s("t"), {}}, nullptr},

        {"timeline unknown", B::WeekTimeline{s("w"), s("series_x"), {s("workout")}},
         "Unknown series id series_x."},
        {"timeline paired", B::WeekTimeline{s("w"), s("series_scatter"), {s("workout")}},
         "A timeline needs a daily series."},
        {"timeline kinds twice", B::WeekTimeline{s("w"), std::nullopt, {s("note"), s("note")}},
         "The same event kind twice."},

        {"table short row",
         B::SmallTable{{s("Now"), s("Before")}, {B::TableRow{s("Sleep"), {s("fact_sleep_avg")}}}},
         "Every row needs one fact per column."},
        {"table repeats and unknowns",
         B::SmallTable{{s("Now"), s("Before")},
                       {B::TableRow{s("Sleep"), {s("fact_sleep_avg"), s("fact_sleep_avg")}},
                        B::TableRow{s("HRV"), {s("fact_u1"), s("fact_u2")}}}},
         "Unknown fact id fact_u1."},
        {"table repeats only",
         B::SmallTable{{s("Now")},
                       {B::TableRow{s("a"), {s("fact_peak")}}, B::TableRow{s("b"), {s("fact_peak")}}}},
         nullptr},

        {"badge same unknown fact", B::RecordBadge{s("r"), s("fact_q"), s("fact_q")},
         "The record and the old best are the same fact."},
        {"badge unknown", B::RecordBadge{s("r"), s("fact_best_ever"), s("fact_q")},
         "Unknown fact id fact_q."},
        {"badge fine", B::RecordBadge{s("r"), s("fact_best_ever"), s("fact_peak")}, nullptr},

        {"ring fine", B::ProgressRing{s("r"), s("fact_goal_nights"), s("fact_goal_target")}, nullptr},
        {"ring unknown target", B::ProgressRing{s("r"), s("fact_goal_nights"), s("fact_q")},
         "Unknown fact id for the ring."},
        {"ring zero target", B::ProgressRing{s("r"), s("fact_goal_nights"), s("fact_zero_target")},
         "A ring needs a value and a target in the same unit."},
        {"ring valueless", B::ProgressRing{s("r"), s("fact_band"), s("fact_goal_target")},
         "A ring needs a value and a target in the same unit."},
        {"ring two units", B::ProgressRing{s("r"), s("fact_sleep_avg"), s("fact_goal_target")},
         "A ring needs a value and a target in the same unit."},

        {"picture unknown", B::OnePicture{s("series_x")}, "Unknown series id series_x."},
        {"picture paired", B::OnePicture{s("series_scatter")},
         "A paired series can only be drawn as a scatter."},
        {"picture fine", B::OnePicture{sleep}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> problem = ReportValidator::refProblem(c.block, registry);
        if (c.problem)
            EXPECT_EQ(problem, s(c.problem));
        else
            EXPECT_EQ(problem, std::nullopt);
    }
}

TEST(ReportRefCheck, IdsAreExact) {
    const ReportRegistry registry = test::checkRegistry();
    EXPECT_EQ(ReportValidator::refProblem(B::Disclosure{s("d"), {s("Fact_peak")}}, registry),
              s("Unknown fact id Fact_peak."));
    EXPECT_EQ(ReportValidator::refProblem(B::OnePicture{s("series_sleep ")}, registry),
              s("Unknown series id series_sleep ."));
}

} // namespace
} // namespace vitrel
