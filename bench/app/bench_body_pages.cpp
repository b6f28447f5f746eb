// The BMI and VO2max pages build their content from the boards the app model
// already made: on three years of phone data (a reading a day), a whole
// build of either page must fit in one frame (16.7 ms).

#include "PageBench.h"
#include "app/pages/bmi/BmiPage.h"
#include "app/pages/vo2/Vo2Page.h"

using namespace vitrel;

namespace {

template <class Page> void buildPage(benchmark::State& state) {
    bench::PageWorld& w = bench::threeYearWorld();
    Page page(*w.model);
    page.resize(1100, 900);
    for (auto _ : state) {
        page.rebuild();
        bench::drainEvents();
    }
    state.counters["builds"] = double(page.builds());
}

void BM_BmiPageBuild(benchmark::State& state) {
    buildPage<BmiPage>(state);
}
BENCHMARK(BM_BmiPageBuild)->Unit(benchmark::kMillisecond);

void BM_Vo2PageBuild(benchmark::State& state) {
    buildPage<Vo2Page>(state);
}
BENCHMARK(BM_Vo2PageBuild)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runPageBenchmarks(argc, argv);
}
