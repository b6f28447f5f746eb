// The Training page draws from the boards the app model already made: on
// three years of phone data, listing every session by month and building the
// newest session's page (hero, effort with its curve and zones, cost,
// recovery, comparison, week load) must each fit in one frame (16.7 ms).
// The smoke run (a tiny minimum time) reads a month of data only.

#include "../BenchLibrary.h"
#include "app/model/AppModel.h"
#include "app/model/TrainingModel.h"
#include "app/pages/training/TrainingList.h"
#include "app/pages/training/TrainingPage.h"
#include "common/Settings.h"
#include "phone/PhoneSettings.h"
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
int g_days = 3 * 365 + 1;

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
        PhoneLibrary lib = bench::realisticLibrary(g_days, kNow.date());
        lib[PhoneSettings::birthDateKey] = QStringLiteral("\"1988-06-15\"");
        QJsonObject o;
        for (const auto& [k, v] : lib)
            o.insert(k, v);
        QFile library(QDir(dir.path()).filePath(QStringLiteral("library.json")));
        if (library.open(QIODevice::WriteOnly))
            library.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
        library.close();
        model = std::make_unique<AppModel>(std::move(d));
        model->boards();
        model->feature<TrainingModel>().keepSelection();
    }
};

World& world() {
    static World w;
    return w;
}

// The whole page as the window first makes it: the list and the selected session.
void BM_TrainingPage(benchmark::State& state) {
    World& w = world();
    state.counters["sessions"] = double(w.model->boards().health().sessions.size());
    { TrainingPage warm(*w.model); } // fonts, icons and styles loaded once, as the first draw does
    for (auto _ : state) {
        TrainingPage page(*w.model);
        benchmark::DoNotOptimize(page.detail()->column());
    }
}
BENCHMARK(BM_TrainingPage)->Unit(benchmark::kMillisecond);

// A new selection: the session's page again.
void BM_TrainingSession(benchmark::State& state) {
    World& w = world();
    TrainingPage page(*w.model);
    for (auto _ : state) {
        page.detail()->rebuild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_TrainingSession)->Unit(benchmark::kMillisecond);

// A new filter: the list again.
void BM_TrainingList(benchmark::State& state) {
    World& w = world();
    TrainingPage page(*w.model);
    for (auto _ : state)
        page.list()->rebuild();
}
BENCHMARK(BM_TrainingList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--benchmark_min_time=0.0")) g_days = 31;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
