#include "core/report/ReportTestSupport.h"

#include <gtest/gtest.h>

namespace vitrel {
namespace {

using test::B;

QString s(const char* text) {
    return QString::fromUtf8(text);
}

TEST(ReportBlockRefs, TextsAndFactRefsOfEachKind) {
    struct Case {
        const char* name;
        ReportBlock block;
        QStringList texts;
        QStringList refs;
    };
    const std::vector<Case> cases{
        {"picture", B::OnePicture{s("sleep_daily")}, {}, {}},
        {"chart without note", B::Chart{s("bars"), {s("a"), s("b")}, s("full"), std::nullopt}, {}, {}},
        {"chart note names its token, never its anchor",
         B::Chart{s("bars"), {s("a")}, s("full"), B::Annotation{s("Peak {{peak}}"), s("anchor")}},
         {s("Peak {{peak}}")},
         {s("peak")}},
        {"takeaway lists a fact twice: token first, then evidence",
         B::Takeaway{s("Up by {{ delta }} and {{mean}}"), {s("delta"), s("other")}, s("descriptive")},
         {s("Up by {{ delta }} and {{mean}}")},
         {s("delta"), s("mean"), s("delta"), s("other")}},
        {"tiles give value then delta, tile by tile",
         B::MetricTiles{{B::Tile{s("A"), s("v1"), s("d1")}, B::Tile{s("B"), s("v2"), std::nullopt},
                         B::Tile{s("C"), s("v3"), s("d3")}}},
         {s("A"), s("B"), s("C")},
         {s("v1"), s("d1"), s("v2"), s("v3"), s("d3")}},
        {"table: columns then row labels; cells row by row after token ids",
         B::SmallTable{
             {s("Now"), s("{{then_label}}")},
             {B::TableRow{s("Sleep"), {s("a1"), s("a2")}}, B::TableRow{s("HRV"), {s("b1"), s("b2")}}}},
         {s("Now"), s("{{then_label}}"), s("Sleep"), s("HRV")},
         {s("then_label"), s("a1"), s("a2"), s("b1"), s("b2")}},
        {"question without choices", B::FollowUp{s("Why?"), s("short_text"), std::nullopt}, {s("Why?")}, {}},
        {"question with choices",
         B::FollowUp{s("Which?"), s("single_choice"), QStringList{s("A"), s("B")}},
         {s("Which?"), s("A"), s("B")},
         {}},
        {"checklist labels, not action ids",
         B::Checklist{
             {B::Item{s("act"), s("Walk"), s("primary")}, B::Item{s("b"), s("Rest"), s("optional")}}},
         {s("Walk"), s("Rest")},
         {}},
        {"comparison",
         B::Comparison{s("Then"), s("l"), s("r"), s("d")},
         {s("Then")},
         {s("l"), s("r"), s("d")}},
        {"cover",
         B::Cover{s("{{hero}} nights"), s("sleep"), s("hero"), std::nullopt},
         {s("{{hero}} nights")},
         {s("hero"), s("hero")}},
        {"disclosure", B::Disclosure{s("How"), {s("f1"), s("f1")}}, {s("How")}, {s("f1"), s("f1")}},
        {"badge", B::RecordBadge{s("Best"), s("rec"), s("prev")}, {s("Best")}, {s("rec"), s("prev")}},
        {"ring", B::ProgressRing{s("Goal"), s("val"), s("tgt")}, {s("Goal")}, {s("val"), s("tgt")}},
        {"series blocks have no fact fields",
         B::WeekTimeline{s("Week"), s("series"), {s("note")}},
         {s("Week")},
         {}},
        {"then vs now", B::ThenVsNow{s("Then {{x}}"), {s("series")}}, {s("Then {{x}}")}, {s("x")}},
        {"headline with a token that is not one",
         B::Headline{s("{{Big}} {x} {{ok.1}}"), s("neutral")},
         {s("{{Big}} {x} {{ok.1}}")},
         {s("ok.1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.block.texts(), c.texts);
        EXPECT_EQ(c.block.factRefs(), c.refs);
    }
}

} // namespace
} // namespace vitrel
