// The nutrition page builds its content from the boards the app model
// already made: on three years of phone data that build (status, day, week
// charts, month trends, net energy, every meal tile and evening) must fit in
// one frame, 16.7 ms. Switching the month range rebuilds its card alone.
// Under CTest's smoke run (--benchmark_min_time=0.001) it reads a month.

#include "PageBench.h"
#include "app/model/NutritionModel.h"
#include "app/pages/nutrition/NutritionPage.h"

using namespace vitrel;

namespace {

void BM_NutritionPageBuild(benchmark::State& state) {
    bench::PageWorld& f = bench::threeYearWorld();
    NutritionPage page(*f.model);
    page.resize(1100, 900);
    page.setRecent(state.range(0) != 0);
    for (auto _ : state) {
        page.rebuild();
        // The old content goes with the next pass of the event loop, as on screen.
        bench::drainEvents();
    }
    const NutritionBoard& board = f.model->feature<NutritionModel>().board();
    state.counters["loggedDays"] = double(board.monthKcal.size());
    state.counters["tiles"] = double(board.favourites.size() + board.repeated.size());
    state.counters["boardRebuilds"] = double(f.model->boards().rebuilds());
}
BENCHMARK(BM_NutritionPageBuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_NutritionMonthRange(benchmark::State& state) {
    bench::PageWorld& f = bench::threeYearWorld();
    NutritionPage page(*f.model);
    page.resize(1100, 900);
    bool recent = true;
    for (auto _ : state) {
        recent = !recent;
        page.setRecent(recent);
        bench::drainEvents();
    }
}
BENCHMARK(BM_NutritionMonthRange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runPageBenchmarks(argc, argv);
}
