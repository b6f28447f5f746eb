// The Home page's content is built from boards the app model already made:
// on three years of phone data that build (heading, brief, report cards, the
// week map with its panel and the opposite sides; or the day view's dial,
// side card and nights chart) must fit in one frame, 16.7 ms. The boards
// themselves are made once, before timing. The dial's minute tick and a
// paint of the dial are timed too: neither rebuilds anything.

#include "app/PageBench.h"
#include "app/model/HomeModel.h"
#include "app/pages/home/HomePage.h"
#include "app/pages/home/RhythmDial.h"

#include <QImage>

using namespace vitrel;

namespace {

using Fixture = bench::PageWorld;

Fixture& fixture() {
    return bench::threeYearWorld();
}

// Builds the page's content for one view again and again.
void buildView(benchmark::State& state, const QString& view) {
    Fixture& f = fixture();
    f.settings->setString(HomeModel::kViewKey, view);
    HomePage page(*f.model);
    page.resize(1240, 900);
    for (auto _ : state) {
        page.rebuild();
        // The old content goes with the next pass of the event loop, as on screen.
        bench::drainEvents();
    }
    state.counters["boardRebuilds"] = double(f.model->boards().rebuilds());
    f.settings->setString(HomeModel::kViewKey, QStringLiteral("map"));
}

void BM_HomeMapViewBuild(benchmark::State& state) {
    buildView(state, QStringLiteral("map"));
}
BENCHMARK(BM_HomeMapViewBuild)->Unit(benchmark::kMillisecond);

void BM_HomeDayViewBuild(benchmark::State& state) {
    buildView(state, QStringLiteral("day"));
}
BENCHMARK(BM_HomeDayViewBuild)->Unit(benchmark::kMillisecond);

void BM_HomeDialTickAndPaint(benchmark::State& state) {
    Fixture& f = fixture();
    RhythmDial dial(f.model->boards().rhythm(), f.model->feature<HomeModel>());
    dial.resize(640, 640);
    QImage canvas(640, 640, QImage::Format_ARGB32_Premultiplied);
    QDateTime now(QDate(2026, 12, 14), QTime(0, 0), QTimeZone::utc());
    for (auto _ : state) {
        now = now.addSecs(60);
        dial.setNow(now);
        dial.render(&canvas);
        bench::drainEvents();
    }
}
BENCHMARK(BM_HomeDialTickAndPaint)->Unit(benchmark::kMillisecond);

void BM_HomeSelectArea(benchmark::State& state) {
    Fixture& f = fixture();
    f.settings->setString(HomeModel::kViewKey, QStringLiteral("map"));
    HomePage page(*f.model);
    page.resize(1240, 900);
    HomeModel& home = f.model->feature<HomeModel>();
    size_t i = 0;
    for (auto _ : state) {
        home.setSelected(HomeBoard::allKinds[i++ % HomeBoard::allKinds.size()]);
        bench::drainEvents();
    }
}
BENCHMARK(BM_HomeSelectArea)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runPageBenchmarks(argc, argv);
}
