// The sleep page draws a night from the boards the app model already made: on
// three years of phone data, building the column of cards for a night (the
// history chart and its tips over every night included) and opening another
// night from the list must fit in one frame (16.7 ms). The smoke run reads a
// month.

#include "PageBench.h"
#include "app/model/SleepModel.h"
#include "app/pages/sleep/SleepPage.h"

using namespace vitrel;

namespace {

void BM_SleepColumn(benchmark::State& state) {
    bench::PageWorld& w = bench::threeYearWorld();
    SleepPage page(*w.model);
    page.resize(1240, 900);
    for (auto _ : state) {
        page.rebuildColumn();
        bench::drainEvents();
    }
    state.counters["nights"] = double(w.model->feature<SleepModel>().nights().size());
}
BENCHMARK(BM_SleepColumn)->Unit(benchmark::kMillisecond);

void BM_SleepPickNight(benchmark::State& state) {
    bench::PageWorld& w = bench::threeYearWorld();
    SleepPage page(*w.model);
    page.resize(1240, 900);
    SleepModel& sleep = w.model->feature<SleepModel>();
    const auto& nights = sleep.nights();
    size_t i = 0;
    for (auto _ : state) {
        sleep.setSelectedDate(nights[++i % nights.size()].date);
        page.rebuildColumn();
        bench::drainEvents();
    }
}
BENCHMARK(BM_SleepPickNight)->Unit(benchmark::kMillisecond);

void BM_SleepPage(benchmark::State& state) {
    bench::PageWorld& w = bench::threeYearWorld();
    for (auto _ : state) {
        {
            SleepPage page(*w.model);
            benchmark::DoNotOptimize(page.builds());
        }
        bench::drainEvents();
    }
}
BENCHMARK(BM_SleepPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runPageBenchmarks(argc, argv);
}
