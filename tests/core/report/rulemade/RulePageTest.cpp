/*
 * Runs the rule-made page builder for eight templates, each under three gate outcomes, and holds
 * the result against a table. A row of kPages names the template, the outcome, the expected block
 * types and the opening sentence; outcome() turns it into the gate result the builder needs. The
 * one parameterised test then follows the page through hydration and linting, so a block that
 * refers to a fact missing from the fixture's registry fails here too.
 */
#include "support/Printers.h"
#include "core/report/RulePageFixtures.h"
#include "report/records/ReportHydrator.h"
#include "report/checks/ReportLinter.h"
#include "report/rulemade/ReportTemplates.h"

#include <gtest/gtest.h>

namespace vitrel {
namespace {

using T = ReportRoutine::Template;
using test::fixture;

// A ready or stable outcome carries the fixture's top candidate; an insufficient one carries none
// and has its coverage lowered. The coverage is copied first because have is overwritten
// afterwards.
GateOutcome outcome(GateResult result, const test::Fixture& f) {
    GateOutcome o;
    o.result = result;
    o.coverage = f.input.coverage;
    if (result == GateResult::ready || result == GateResult::stable) o.passed = {f.top};
    if (result == GateResult::insufficientData) o.coverage.have = 2;
    return o;
}

// Joined with single spaces, the form used by the types column of the table.
QString typesOf(const QList<ReportBlock>& blocks) {
    QStringList out;
    for (const ReportBlock& b : blocks) out << b.type();
    return out.join(QLatin1Char(' '));
}

// Takes the sentence from the first block, so the list must not be empty. A first block that is
// neither headline nor cover gives an empty string, which matches no row.
QString leadText(const QList<HydratedBlock>& blocks) {
    if (const auto* h = blocks.front().as<HydratedBlock::Headline>()) return h->text;
    if (const auto* c = blocks.front().as<HydratedBlock::Cover>()) return c->text;
    return {};
}

// types is plain ASCII and read as Latin-1, while lead is read as UTF-8 because one sentence
// contains a subscript two.
struct PageCase {
    T t;
    GateResult result;
    const char* types;
    const char* lead;
};

class RulePage : public ::testing::TestWithParam<PageCase> {};

// Every template and gate outcome makes a whole page that hydrates with every
// block kept, lints with no hard finding and fills every token.
TEST_P(RulePage, IsCompleteHydratedAndLinted) {
    const PageCase& c = GetParam();
    const test::Fixture f = fixture(c.t);
    const auto page = ReportTemplates::page(f.routine, f.input, outcome(c.result, f));
    EXPECT_EQ(typesOf(page.blocks), QString::fromLatin1(c.types));
    const QList<HydratedBlock> hydrated = ReportHydrator::hydrate(page.blocks, f.input.registry);
    // Fatal, since hydration leaves out a block it cannot resolve and leadText() needs a first
    // block.
    ASSERT_EQ(hydrated.size(), page.blocks.size());
    EXPECT_EQ(leadText(hydrated), QString::fromUtf8(c.lead));
    // A hard finding is what makes ReportLinter::passing() drop a block; soft ones may occur here.
    for (const ReportLinter::Finding& finding : ReportLinter::lint(hydrated, f.input.registry))
        EXPECT_FALSE(finding.hard) << finding.part << ' ' << finding.message.toStdString();
    // fill() puts an en dash where a fact is unknown and leaves a malformed token in its braces,
    // so either sign means an unfilled token. It follows that page texts and the fact values in
    // them cannot use an en dash of their own.
    for (const ReportBlock& b : page.blocks)
        for (const QString& text : b.mapTexts([&](const QString& s) { return ReportHydrator::fill(s, f.input.registry); }).texts())
            EXPECT_FALSE(text.contains(QStringLiteral("\u2013")) || text.contains(QStringLiteral("{{"))) << text.toStdString();
    EXPECT_EQ(page.style, QStringLiteral("editorial"));
}

// Ready and stable rows start with a cover and end with a disclosure. Insufficient rows start with
// a headline and have no disclosure. Block order is part of the expectation, so moving a block in
// a builder means changing the row.
const PageCase kPages[] = {
    {T::sleepWeek, GateResult::ready, "cover then_vs_now takeaway checklist metric_tiles metric_tiles week_timeline progress_ring small_table disclosure",
     "You slept longer this week."},
    {T::sleepWeek, GateResult::stable, "cover one_picture small_table disclosure",
     "Sleep was steady this week."},
    {T::sleepWeek, GateResult::insufficientData, "headline metric_tiles checklist",
     "Not enough nights with data yet for this report."},
    {T::trainingRecovery, GateResult::ready, "cover then_vs_now takeaway checklist metric_tiles metric_tiles week_timeline follow_up_question disclosure",
     "Training load rose fast this week."},
    {T::trainingRecovery, GateResult::stable, "cover one_picture disclosure",
     "Training and recovery were steady this week."},
    {T::trainingRecovery, GateResult::insufficientData, "headline checklist",
     "Not enough days with data yet for this report."},
    {T::caffeineBedtime, GateResult::ready, "cover chart takeaway checklist metric_tiles comparison follow_up_question disclosure",
     "More caffeine at bedtime came with more time awake."},
    {T::caffeineBedtime, GateResult::stable, "cover chart disclosure",
     "No clear link between caffeine at bedtime and your nights."},
    {T::caffeineBedtime, GateResult::insufficientData, "headline metric_tiles checklist",
     "Not enough days with data yet for this report."},
    {T::stackCheck, GateResult::ready, "cover chart takeaway checklist metric_tiles progress_ring disclosure",
     "You logged your Stack more often."},
    {T::stackCheck, GateResult::stable, "cover chart disclosure",
     "Your Stack routine was steady."},
    {T::stackCheck, GateResult::insufficientData, "headline metric_tiles checklist",
     "Not enough days with data yet for this report."},
    {T::monthReview, GateResult::ready, "cover then_vs_now takeaway checklist metric_tiles metric_tiles disclosure",
     "Your seven-day HRV sat below your normal range."},
    {T::monthReview, GateResult::stable, "cover one_picture disclosure",
     "This month was steady."},
    {T::monthReview, GateResult::insufficientData, "headline metric_tiles checklist",
     "Not enough days with data yet for this report."},
    {T::fitness, GateResult::ready, "cover chart takeaway checklist metric_tiles metric_tiles disclosure",
     "Your VO₂max trended up over three months."},
    {T::fitness, GateResult::stable, "cover one_picture metric_tiles disclosure",
     "Your fitness signals were steady."},
    {T::fitness, GateResult::insufficientData, "headline metric_tiles checklist",
     "Not enough days with data yet for this report."},
    {T::strengthWeek, GateResult::ready, "cover then_vs_now takeaway checklist metric_tiles progress_ring disclosure",
     "More strength days than usual."},
    {T::strengthWeek, GateResult::stable, "cover progress_ring disclosure",
     "Your strength week was steady."},
    {T::strengthWeek, GateResult::insufficientData, "headline checklist",
     "Not enough days with data yet for this report."},
    {T::nutritionWeek, GateResult::ready, "cover then_vs_now takeaway checklist metric_tiles disclosure",
     "Protein was under the general guide."},
    {T::nutritionWeek, GateResult::stable, "cover one_picture disclosure",
     "Your eating was close to the general guides."},
    {T::nutritionWeek, GateResult::insufficientData, "headline metric_tiles",
     "Logged 3 days, not enough for a week view."},
};

// Each row becomes a test of its own, numbered by its position, so inserting a row shifts the
// numbers of those after it.
INSTANTIATE_TEST_SUITE_P(EveryTemplateAndOutcome, RulePage, ::testing::ValuesIn(kPages));

} // namespace
} // namespace vitrel
