// Twenty Lab tests evaluated over three years of phone data, as the Lab home
// shows every test at once: plans, comparisons, rivals, texts and windows.
// The day rows and the behaviour log are built once, as a board rebuild does.

#include "LabBenchData.h"
#include "lab/LabEngine.h"

#include <benchmark/benchmark.h>

using namespace vitrel;

namespace {

void BM_LabEvaluateTwenty(benchmark::State& state) {
    const PhoneLibrary library = bench::labLibrary(int(state.range(0)));
    const std::vector<AdvisorDay> days = LabEngine::days(AdvisorCorpus::empty(), library);
    const LabLog log = LabLog::make(library);
    const QString today = days.back().date;
    const std::vector<LabExperiment> all = bench::labTests(today);
    for (auto _ : state)
        for (const LabExperiment& t : all)
            benchmark::DoNotOptimize(LabEngine::evaluate(t, days, log, today));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LabEvaluateTwenty)
    ->Arg(365)
    ->Arg(1096)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
