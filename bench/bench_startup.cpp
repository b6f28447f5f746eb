// From process start to the main window's first frame on screen, with three
// years of phone-written data in the stores and with none: the real app
// started under the offscreen platform, timed until it reports that its first
// paint reached the screen.
#include "BenchApp.h"

#include <benchmark/benchmark.h>

using namespace vitrel;

namespace {

void StartToFirstPaint(benchmark::State& state) {
    const bench::AppHome home(state.range(0) ? bench::benchDays(int(state.range(0))) : 0);
    for (auto _ : state) {
        bench::RunningApp app(home);
        const double ms = app.waitFor("first paint");
        if (ms < 0) {
            state.SkipWithError("the window never painted");
            return;
        }
        state.SetIterationTime(ms / 1000);
    }
}

} // namespace

int main(int argc, char** argv) {
    return bench::runAppBenchmark(argc, argv, "StartToFirstPaint", StartToFirstPaint);
}
