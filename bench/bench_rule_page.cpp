// One rule-made run on three years of days: the page after the gate, its
// look, hydration and lint. The sleep week and month review run from their
// computations over generated phone data; the other templates, whose
// computations are not here yet, from hand-built inputs whose series carry every day.

#include "../tests/core/report/RulePageFixtures.h"
#include "BenchHistory.h"
#include "report/gate/NoveltyGate.h"
#include "report/compute/ReportCompute.h"
#include "report/records/ReportHydrator.h"
#include "report/checks/ReportLinter.h"
#include "report/rulemade/ReportShell.h"
#include "report/rulemade/ReportTemplates.h"
#include "report/records/ReportVisual.h"

#include <benchmark/benchmark.h>

using namespace vitrel;

namespace {

// Starts from the template's fixture and replaces only its series' points and window bounds, so
// the routine, top candidate and coverage stay as the fixture made them.
test::Fixture threeYears(ReportRoutine::Template t) {
    test::Fixture f = test::fixture(t);
    const QDate first(2024, 1, 1);
    for (ReportSeries& s : f.input.registry.series) {
        s.points.clear();
        // 1096 points, because 2024 is a leap year: i = 0 is 2024-01-01 and i = 1095 is
        // 2026-12-31. Values cycle from 5 to 13, and x is filled only for series that have an x
        // format.
        for (int i = 0; i < 3 * 365 + 1; ++i)
            s.points.push_back(ReportPoint{first.addDays(i).toString(QStringLiteral("yyyy-MM-dd")), 5.0 + i % 9,
                                           s.xFormat ? std::optional<double>(i % 50) : std::nullopt, std::nullopt});
        // Bounds move only where the fixture set them. The current window opens on day 1089,
        // 2026-12-25, leaving seven days to the end; the previous one closes the day before,
        // 2026-12-24.
        if (s.currentFrom) s.currentFrom = first.addDays(3 * 365 - 6).toString(QStringLiteral("yyyy-MM-dd"));
        if (s.previousTo) s.previousTo = first.addDays(3 * 365 - 7).toString(QStringLiteral("yyyy-MM-dd"));
    }
    return f;
}

QList<HydratedBlock> run(const ReportRoutine& routine, const ReportInput& input, const GateOutcome& outcome) {
    const auto t = routine.routineTemplate;
    const auto page = ReportTemplates::page(routine, input, outcome);
    const auto kind = ReportShell::kind(t, outcome);
    // The framing takes a pointer into outcome, or null when no candidate passed.
    const auto framing = ReportShell::framing(kind, outcome.passed.empty() ? nullptr : &outcome.passed.front());
    const auto ordered = ReportShell::order(page.blocks);
    // The look is made from the ordered blocks and budgeted before it is applied to that same
    // list, so both steps must use `ordered`, not page.blocks.
    const auto look = ReportShell::budget(ReportShell::look(ordered, framing, kind, t), std::nullopt, kind, t);
    const auto hydrated = ReportHydrator::hydrate(ReportShell::apply(look, ordered), input.registry);
    return ReportLinter::passing(hydrated, input.registry).blocks;
}

using bench::History;
using bench::history;

// From the phone's days to shown blocks: computation, gate, page, look, hydration, lint.
void BM_RuleMadeRunFromSources(benchmark::State& state) {
    const History& h = bench::generatedOnce<History>(3 * 365 + 1, history);
    const auto t = ReportRoutine::Template(state.range(0));
    // The template's number is also the index into builtIns(), so that list must keep the enum's
    // order.
    const ReportRoutine& routine = ReportRoutine::builtIns()[size_t(t)];
    const QString today = QStringLiteral("2026-12-14");
    for (auto _ : state) {
        // Every template but sleepWeek falls to monthReview, so a new Arg below needs its own
        // branch here.
        const ReportInput input = t == ReportRoutine::Template::sleepWeek
                                      ? ReportCompute::sleepWeek(routine, h.nights, today)
                                      : ReportCompute::monthReview(routine, h.nights, h.days, today);
        // The predicate accepts every candidate.
        const GateOutcome outcome =
            NoveltyGate::evaluate(input.candidates, input.coverage, routine.gate, {}, today, ReportTrigger::onDemand,
                                  [](const ReportCandidate&) { return true; });
        benchmark::DoNotOptimize(run(routine, input, outcome));
    }
}

void BM_RuleMadeRun(benchmark::State& state) {
    const auto t = ReportRoutine::Template(state.range(0));
    const test::Fixture f = threeYears(t);
    // The outcome is built by hand once, before the loop, so neither computation nor gate is timed
    // here.
    GateOutcome outcome;
    outcome.result = GateResult::ready;
    outcome.passed = {f.top};
    outcome.coverage = f.input.coverage;
    for (auto _ : state) {
        benchmark::DoNotOptimize(run(f.routine, f.input, outcome));
    }
}

} // namespace

BENCHMARK(BM_RuleMadeRunFromSources)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);
// DenseRange includes both ends, so this runs eight templates, 0 to 7.
BENCHMARK(BM_RuleMadeRun)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
