// Building the report sources of one routine run from three years of phone
// data. Every run builds them, and after a sync several routines run in a row,
// each on a build of its own. The phone records, the behaviour log, the nights
// and the merged days are what the app model already keeps from its last
// rebuild; the second case also builds the behaviour log, as a run without a
// kept one would.

#include "BenchData.h"
#include "BenchLibrary.h"
#include "health/HealthRows.h"
#include "health/SleepNights.h"
#include "lab/LabLog.h"
#include "phone/PhoneData.h"
#include "report/compute/ReportSources.h"

#include <benchmark/benchmark.h>

using namespace vitrel;

namespace {

struct Kept {
    PhoneDataPtr phone;
    LabLog log;
    std::vector<SleepNight> nights;
    std::vector<AdvisorDay> days;
};

Kept keep(int days) {
    Kept k;
    PhoneLibrary library = bench::realisticLibrary(days);
    k.phone = PhoneData::make(std::move(library));
    k.log = LabLog::make(LabLogInput::of(*k.phone));
    k.days = bench::years(QDate(2026, 12, 14), days);
    k.nights = SleepNights::make(k.days, *k.phone);
    return k;
}

void BM_ReportSourcesMake(benchmark::State& state) {
    const Kept& k = bench::generatedOnce<Kept>(int(state.range(0)), keep);
    for (auto _ : state) {
        ReportSources s = ReportSources::make(k.nights, k.days, *k.phone, k.log);
        benchmark::DoNotOptimize(s);
    }
    state.SetComplexityN(state.range(0));
}

void BM_ReportSourcesMakeWithLog(benchmark::State& state) {
    const Kept& k = bench::generatedOnce<Kept>(int(state.range(0)), keep);
    for (auto _ : state) {
        ReportSources s = ReportSources::make(k.nights, k.days, *k.phone, LabLog::make(LabLogInput::of(*k.phone)));
        benchmark::DoNotOptimize(s);
    }
}

} // namespace

BENCHMARK(BM_ReportSourcesMake)->Arg(365)->Arg(3 * 365 + 1)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ReportSourcesMakeWithLog)->Arg(3 * 365 + 1)->Unit(benchmark::kMillisecond);
