// The Training page draws from the boards the app model already made: on
// three years of phone data, listing every session by month and building the
// newest session's page (hero, effort with its curve and zones, cost,
// recovery, comparison, week load) must each fit in one frame (16.7 ms).
// The smoke run (a tiny minimum time) reads a month of data only.

#include "PageBench.h"
#include "app/model/TrainingModel.h"
#include "app/pages/training/TrainingList.h"
#include "app/pages/training/TrainingPage.h"

using namespace vitrel;

namespace {

bench::PageWorld& world() {
    bench::PageWorld& w = bench::threeYearWorld();
    w.model->feature<TrainingModel>().keepSelection();
    return w;
}

// The whole page as the window first makes it: the list and the selected session.
void BM_TrainingPage(benchmark::State& state) {
    bench::PageWorld& w = world();
    state.counters["sessions"] = double(w.model->boards().health().sessions.size());
    { TrainingPage warm(*w.model); } // fonts, icons and styles loaded once, as the first draw does
    for (auto _ : state) {
        {
            TrainingPage page(*w.model);
            benchmark::DoNotOptimize(page.column());
        }
        bench::drainEvents();
    }
}
BENCHMARK(BM_TrainingPage)->Unit(benchmark::kMillisecond);

// A new selection: the session's page again.
void BM_TrainingSession(benchmark::State& state) {
    bench::PageWorld& w = world();
    TrainingPage page(*w.model);
    for (auto _ : state) {
        page.rebuild();
        bench::drainEvents();
    }
}
BENCHMARK(BM_TrainingSession)->Unit(benchmark::kMillisecond);

// A new filter: the list again.
void BM_TrainingList(benchmark::State& state) {
    bench::PageWorld& w = world();
    TrainingPage page(*w.model);
    for (auto _ : state) {
        page.list()->rebuild();
        bench::drainEvents();
    }
}
BENCHMARK(BM_TrainingList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runPageBenchmarks(argc, argv);
}
