// One rule-made run on three years of days: the page after the gate, its
// look, hydration and lint, for each template. The computations' outputs are
// stood in for by hand-built inputs whose series carry every day.

#include "../tests/core/report/RulePageFixtures.h"
#include "report/ReportHydrator.h"
#include "report/ReportLinter.h"
#include "report/ReportShell.h"
#include "report/ReportTemplates.h"
#include "report/ReportVisual.h"

#include <benchmark/benchmark.h>

using namespace vitrel;

namespace {

test::Fixture threeYears(ReportRoutine::Template t) {
    test::Fixture f = test::fixture(t);
    const QDate first(2024, 1, 1);
    for (ReportSeries& s : f.input.registry.series) {
        s.points.clear();
        for (int i = 0; i < 3 * 365 + 1; ++i)
            s.points.push_back(ReportPoint{first.addDays(i).toString(QStringLiteral("yyyy-MM-dd")), 5.0 + i % 9,
                                           s.xFormat ? std::optional<double>(i % 50) : std::nullopt, std::nullopt});
        if (s.currentFrom) s.currentFrom = first.addDays(3 * 365 - 6).toString(QStringLiteral("yyyy-MM-dd"));
        if (s.previousTo) s.previousTo = first.addDays(3 * 365 - 7).toString(QStringLiteral("yyyy-MM-dd"));
    }
    return f;
}

void BM_RuleMadeRun(benchmark::State& state) {
    const auto t = ReportRoutine::Template(state.range(0));
    const test::Fixture f = threeYears(t);
    GateOutcome outcome;
    outcome.result = GateResult::ready;
    outcome.passed = {f.top};
    outcome.coverage = f.input.coverage;
    for (auto _ : state) {
        const auto page = ReportTemplates::page(f.routine, f.input, outcome);
        const auto kind = ReportShell::kind(t, outcome);
        const auto framing = ReportShell::framing(kind, &outcome.passed.front());
        const auto ordered = ReportShell::order(page.blocks);
        const auto look = ReportShell::budget(ReportShell::look(ordered, framing, kind, t), std::nullopt, kind, t);
        const auto blocks = ReportShell::apply(look, ordered);
        const auto hydrated = ReportHydrator::hydrate(blocks, f.input.registry);
        const auto passing = ReportLinter::passing(hydrated, f.input.registry);
        benchmark::DoNotOptimize(passing);
    }
}

} // namespace

BENCHMARK(BM_RuleMadeRun)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
