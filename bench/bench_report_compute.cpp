// The sleep week and the month review over three years of history: each runs
// on every routine run, and after a sync several routines run in a row.

#include "BenchHistory.h"
#include "report/ReportCompute.h"
#include "report/ReportRoutine.h"

#include <benchmark/benchmark.h>

using namespace vitrel;

namespace {

using bench::History;
using bench::history;

const ReportRoutine& routine(ReportRoutine::Template t) {
    for (const ReportRoutine& r : ReportRoutine::builtIns())
        if (r.routineTemplate == t) return r;
    return ReportRoutine::builtIns().front();
}

void BM_SleepWeek(benchmark::State& state) {
    const History& h = bench::generatedOnce<History>(int(state.range(0)), history);
    const ReportRoutine& r = routine(ReportRoutine::Template::sleepWeek);
    for (auto _ : state) {
        ReportInput in = ReportCompute::sleepWeek(r, h.nights, QStringLiteral("2026-12-14"));
        benchmark::DoNotOptimize(in);
    }
}

void BM_MonthReview(benchmark::State& state) {
    const History& h = bench::generatedOnce<History>(int(state.range(0)), history);
    const ReportRoutine& r = routine(ReportRoutine::Template::monthReview);
    for (auto _ : state) {
        ReportInput in = ReportCompute::monthReview(r, h.nights, h.days, QStringLiteral("2026-12-14"));
        benchmark::DoNotOptimize(in);
    }
}

} // namespace

BENCHMARK(BM_SleepWeek)->Arg(3 * 365 + 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthReview)->Arg(3 * 365 + 1)->Unit(benchmark::kMillisecond);
