// The nutrition page builds its content from the boards the app model
// already made: on three years of phone data that build (status, day, week
// charts, month trends, net energy, every meal tile and evening) must fit in
// one frame, 16.7 ms. Switching the month range rebuilds its card alone.
// Under CTest's smoke run (--benchmark_min_time=0.001) it reads a month.

#include "../BenchData.h"
#include "../BenchLibrary.h"
#include "app/model/AppModel.h"
#include "app/model/NutritionModel.h"
#include "app/pages/nutrition/NutritionPage.h"
#include "common/Settings.h"
#include "support/MemoryKeyring.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstring>

using namespace vitrel;

namespace {

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<Settings> settings = Settings::inMemory();
    std::unique_ptr<AppModel> model;

    Fixture() {
        QJsonObject library;
        for (const auto& [k, v] : bench::realisticLibrary(bench::benchDays(3 * 365 + 1)))
            library.insert(k, v);
        QFile file(dir.filePath(QStringLiteral("library.json")));
        if (file.open(QIODevice::WriteOnly)) file.write(QJsonDocument(library).toJson(QJsonDocument::Compact));
        file.close();
        AppModel::Dependencies d;
        d.dataFolder = dir.path();
        d.settings = settings.get();
        d.keyring = std::make_shared<test::MemoryKeyring>();
        d.keyringService = QStringLiteral("vitrel.bench");
        d.clock = [] { return QDateTime(QDate(2026, 12, 14), QTime(9, 30), QTimeZone::utc()); };
        d.listener.address = QHostAddress::LocalHost;
        model = std::make_unique<AppModel>(std::move(d));
        (void)model->boards();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_NutritionPageBuild(benchmark::State& state) {
    Fixture& f = fixture();
    NutritionPage page(*f.model);
    page.resize(1100, 900);
    page.setRecent(state.range(0) != 0);
    for (auto _ : state) {
        page.rebuild();
        // The old content goes with the next pass of the event loop, as on screen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const NutritionBoard& board = f.model->feature<NutritionModel>().board();
    state.counters["loggedDays"] = double(board.monthKcal.size());
    state.counters["tiles"] = double(board.favourites.size() + board.repeated.size());
    state.counters["boardRebuilds"] = double(f.model->boards().rebuilds());
}
BENCHMARK(BM_NutritionPageBuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_NutritionMonthRange(benchmark::State& state) {
    Fixture& f = fixture();
    NutritionPage page(*f.model);
    page.resize(1100, 900);
    bool recent = true;
    for (auto _ : state) {
        recent = !recent;
        page.setRecent(recent);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_NutritionMonthRange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // CTest's smoke run only checks that the benchmark still runs: a month of data.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--benchmark_min_time=0.001") == 0) qputenv("VITREL_BENCH_SMOKE", "1");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
