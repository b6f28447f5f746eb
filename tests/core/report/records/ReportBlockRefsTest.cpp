/*
 * Checks, over a table of report blocks, which texts and which fact references a block gives out.
 * Each case builds one block, and the loop at the end compares its texts() and factRefs() with the
 * expected lists, order and repeats included. References found as {{...}} tokens inside the texts
 * come first, followed by the ids held in the block's own fact fields. The cases share no state,
 * so a new one can go anywhere in the table.
 */
#include "core/report/ReportTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vitrel {
namespace {

using test::B;
using test::qs;

TEST(ReportBlockRefs, TextsAndFactRefsOfEachKind) {
    struct Case {
        const char* name;
        ReportBlock block;
        QStringList texts;
        // Repeats are kept. In the takeaway case the text yields delta and mean, then the evidence
        // list adds delta and other, so four entries are expected with delta among them twice.
        // Dropping duplicates would break this case as well as the cover and disclosure ones.
        QStringList refs;
    };
    // Some ids held in fields stay out of the references: a chart note's anchor, a checklist's
    // action ids, and the series of a timeline or a ThenVsNow block. In the headline case {{Big}}
    // starts with a capital and {x} has single braces, so ok.1 is the one token found.
    const std::vector<Case> cases{
        {"picture", B::OnePicture{qs("sleep_daily")}, {}, {}},
        {"chart without note", B::Chart{qs("bars"), {qs("a"), qs("b")}, qs("full"), std::nullopt}, {}, {}},
        {"chart note names its token, never its anchor",
         B::Chart{qs("bars"), {qs("a")}, qs("full"), B::Annotation{qs("Peak {{peak}}"), qs("anchor")}},
         {qs("Peak {{peak}}")},
         {qs("peak")}},
        {"takeaway lists a fact twice: token first, then evidence",
         B::Takeaway{qs("Up by {{ delta }} and {{mean}}"), {qs("delta"), qs("other")}, qs("descriptive")},
         {qs("Up by {{ delta }} and {{mean}}")},
         {qs("delta"), qs("mean"), qs("delta"), qs("other")}},
        {"tiles give value then delta, tile by tile",
         B::MetricTiles{{B::Tile{qs("A"), qs("v1"), qs("d1")}, B::Tile{qs("B"), qs("v2"), std::nullopt},
                         B::Tile{qs("C"), qs("v3"), qs("d3")}}},
         {qs("A"), qs("B"), qs("C")},
         {qs("v1"), qs("d1"), qs("v2"), qs("v3"), qs("d3")}},
        {"table: columns then row labels; cells row by row after token ids",
         B::SmallTable{
             {qs("Now"), qs("{{then_label}}")},
             {B::TableRow{qs("Sleep"), {qs("a1"), qs("a2")}}, B::TableRow{qs("HRV"), {qs("b1"), qs("b2")}}}},
         {qs("Now"), qs("{{then_label}}"), qs("Sleep"), qs("HRV")},
         {qs("then_label"), qs("a1"), qs("a2"), qs("b1"), qs("b2")}},
        {"question without choices", B::FollowUp{qs("Why?"), qs("short_text"), std::nullopt}, {qs("Why?")}, {}},
        {"question with choices",
         B::FollowUp{qs("Which?"), qs("single_choice"), QStringList{qs("A"), qs("B")}},
         {qs("Which?"), qs("A"), qs("B")},
         {}},
        {"checklist labels, not action ids",
         B::Checklist{
             {B::Item{qs("act"), qs("Walk"), qs("primary")}, B::Item{qs("b"), qs("Rest"), qs("optional")}}},
         {qs("Walk"), qs("Rest")},
         {}},
        {"comparison",
         B::Comparison{qs("Then"), qs("l"), qs("r"), qs("d")},
         {qs("Then")},
         {qs("l"), qs("r"), qs("d")}},
        {"cover",
         B::Cover{qs("{{hero}} nights"), qs("sleep"), qs("hero"), std::nullopt},
         {qs("{{hero}} nights")},
         {qs("hero"), qs("hero")}},
        {"disclosure", B::Disclosure{qs("How"), {qs("f1"), qs("f1")}}, {qs("How")}, {qs("f1"), qs("f1")}},
        {"badge", B::RecordBadge{qs("Best"), qs("rec"), qs("prev")}, {qs("Best")}, {qs("rec"), qs("prev")}},
        {"ring", B::ProgressRing{qs("Goal"), qs("val"), qs("tgt")}, {qs("Goal")}, {qs("val"), qs("tgt")}},
        {"series blocks have no fact fields",
         B::WeekTimeline{qs("Week"), qs("series"), {qs("note")}},
         {qs("Week")},
         {}},
        {"then vs now", B::ThenVsNow{qs("Then {{x}}"), {qs("series")}}, {qs("Then {{x}}")}, {qs("x")}},
        {"headline with a token that is not one",
         B::Headline{qs("{{Big}} {x} {{ok.1}}"), qs("neutral")},
         {qs("{{Big}} {x} {{ok.1}}")},
         {qs("ok.1")}},
    };
    for (const Case& c : cases) {
        // The trace puts the case name into a failure message. Because EXPECT does not end the
        // test, both lists are compared and the remaining cases still run after a mismatch.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.block.texts(), c.texts);
        EXPECT_EQ(c.block.factRefs(), c.refs);
    }
}

} // namespace
} // namespace vitrel
