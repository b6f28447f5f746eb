// The sleep page draws a night from the boards the app model already made: on
// three years of phone data, building the column of cards for a night (the
// history chart and its tips over every night included) and opening another
// night from the list must fit in one frame (16.7 ms). The smoke run reads a
// month.

#include "../BenchData.h"
#include "../BenchLibrary.h"
#include "app/model/AppModel.h"
#include "app/model/SleepModel.h"
#include "app/pages/sleep/SleepPage.h"
#include "common/Settings.h"
#include "support/MemoryKeyring.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace vitrel;

namespace {

const QDateTime kNow(QDate(2026, 12, 14), QTime(9, 30), QTimeZone::utc());

struct World {
    QTemporaryDir dir;
    std::unique_ptr<Settings> settings = Settings::inMemory();
    std::unique_ptr<AppModel> model;

    World() {
        AppModel::Dependencies d;
        d.dataFolder = dir.path();
        d.settings = settings.get();
        d.keyring = std::make_shared<test::MemoryKeyring>();
        d.keyringService = QStringLiteral("vitrel.bench");
        d.clock = [] { return kNow; };
        d.listener.address = QHostAddress::LocalHost;
        QJsonObject library;
        for (const auto& [key, text] : bench::realisticLibrary(bench::benchDays(3 * 365 + 1)))
            library.insert(key, text);
        QFile file(QDir(dir.path()).filePath(QStringLiteral("library.json")));
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(library).toJson(QJsonDocument::Compact));
        file.close();
        model = std::make_unique<AppModel>(std::move(d));
        model->boards();
    }
};

World& world() {
    static World w;
    return w;
}

void BM_SleepColumn(benchmark::State& state) {
    World& w = world();
    SleepPage page(*w.model);
    page.resize(1240, 900);
    for (auto _ : state) {
        page.rebuildColumn();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["nights"] = double(w.model->feature<SleepModel>().nights().size());
}
BENCHMARK(BM_SleepColumn)->Unit(benchmark::kMillisecond);

void BM_SleepPickNight(benchmark::State& state) {
    World& w = world();
    SleepPage page(*w.model);
    page.resize(1240, 900);
    SleepModel& sleep = w.model->feature<SleepModel>();
    const auto& nights = sleep.nights();
    size_t i = 0;
    for (auto _ : state) {
        sleep.setSelectedDate(nights[++i % nights.size()].date);
        page.rebuildColumn();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_SleepPickNight)->Unit(benchmark::kMillisecond);

void BM_SleepPage(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        SleepPage page(*w.model);
        benchmark::DoNotOptimize(page.builds());
    }
}
BENCHMARK(BM_SleepPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
