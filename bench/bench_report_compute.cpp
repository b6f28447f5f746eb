// The sleep week and the month review over three years of history: each runs
// on every routine run, and after a sync several routines run in a row.

#include "BenchData.h"
#include "BenchLibrary.h"
#include "health/SleepNights.h"
#include "phone/PhoneJson.h"
#include "report/ReportCompute.h"
#include "report/ReportRoutine.h"

#include <benchmark/benchmark.h>

using namespace vitrel;

namespace {

struct History {
    std::vector<AdvisorDay> days;
    std::vector<SleepNight> nights;
};

History history(int count) {
    History h;
    h.days = bench::years(QDate(2026, 12, 14), count);
    const PhoneLibrary library = bench::realisticLibrary(count);
    h.nights = SleepNights::make(h.days, PhoneJson(library));
    return h;
}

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
