// The sleep week, the month review and training and recovery over three years
// of history: each runs on every routine run, and after a sync several
// routines run in a row. A person may ask training and recovery about a whole
// year, so its case runs a routine of 365 days.

#include "BenchHistory.h"
#include "lab/LabLog.h"
#include "phone/PhoneData.h"
#include "report/compute/ReportCompute.h"
#include "report/compute/ReportComputeMore.h"
#include "report/records/ReportRoutine.h"
#include "report/compute/ReportSources.h"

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

ReportSources sourcesOf(int count) {
    PhoneLibrary library = bench::realisticLibrary(count);
    const PhoneDataPtr phone = PhoneData::make(std::move(library));
    const LabLog log = LabLog::make(LabLogInput::of(*phone));
    std::vector<AdvisorDay> days = bench::years(QDate(2026, 12, 14), count);
    std::vector<SleepNight> nights = SleepNights::make(days, *phone);
    return ReportSources::make(std::move(nights), std::move(days), *phone, log);
}

void BM_TrainingRecoveryYear(benchmark::State& state) {
    const ReportSources& s = bench::generatedOnce<ReportSources>(int(state.range(0)), sourcesOf);
    ReportRoutine r = routine(ReportRoutine::Template::trainingRecovery);
    r.periodDays = 365;
    std::size_t facts = 0;
    for (auto _ : state) {
        ReportInput in = ReportCompute::trainingRecovery(r, s, QStringLiteral("2026-12-14"));
        facts = in.registry.facts.size();
        benchmark::DoNotOptimize(in);
    }
    // Shows that the generated history reaches every step.
    state.counters["facts"] = double(facts);
    state.counters["loadDays"] = double(s.load.size());
}

} // namespace

BENCHMARK(BM_SleepWeek)->Arg(3 * 365 + 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthReview)->Arg(3 * 365 + 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrainingRecoveryYear)->Arg(3 * 365 + 1)->Unit(benchmark::kMillisecond);
