// The Lab's behaviour log from years of phone data, as the app builds it on
// every board rebuild and every report run: supplement intakes, tags, late
// caffeine, sessions, workouts, check-ins, training sessions and recovery.
// The work should grow linearly with the number of days.

#include "LabBenchData.h"
#include "lab/LabLog.h"
#include "phone/PhoneData.h"

#include <benchmark/benchmark.h>

using namespace vitrel;

namespace {

using bench::labLibrary;

// The log made from records already read, as a board rebuild shares them.
void BM_LabLogMake(benchmark::State& state) {
    const PhoneLibrary library = labLibrary(int(state.range(0)));
    const PhoneData data = PhoneData::read(library);
    const LabLogInput input = LabLogInput::of(data);
    for (auto _ : state)
        benchmark::DoNotOptimize(LabLog::make(input));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LabLogMake)
    ->Arg(365)
    ->Arg(730)
    ->Arg(1096)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The records read as well: the sessions and recovery scores from the snapshot.
void BM_LabLogInput(benchmark::State& state) {
    const PhoneLibrary library = labLibrary(int(state.range(0)));
    const PhoneData data = PhoneData::read(library);
    for (auto _ : state)
        benchmark::DoNotOptimize(LabLog::make(LabLogInput::of(data)));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LabLogInput)->Arg(365)->Arg(1096)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// From the library texts alone, every key parsed as well.
void BM_LabLogFromLibrary(benchmark::State& state) {
    const PhoneLibrary library = labLibrary(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(LabLog::make(library));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LabLogFromLibrary)
    ->Arg(365)
    ->Arg(1096)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
