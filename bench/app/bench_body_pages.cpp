// The BMI and VO2max pages build their content from the boards the app model
// already made: on three years of phone data (a reading a day), a whole
// build of either page must fit in one frame (16.7 ms).

#include "../BenchLibrary.h"
#include "app/model/AppModel.h"
#include "app/pages/bmi/BmiPage.h"
#include "app/pages/vo2/Vo2Page.h"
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

// Three years, or a few weeks for the cheap smoke run.
int days() {
    return qEnvironmentVariableIsSet("VITREL_BENCH_SMOKE") ? 40 : 3 * 365 + 1;
}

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
        PhoneLibrary lib = bench::realisticLibrary(days(), kNow.date());
        QJsonObject o;
        for (const auto& [k, v] : lib)
            o.insert(k, v);
        QFile library(QDir(dir.path()).filePath(QStringLiteral("library.json")));
        if (library.open(QIODevice::WriteOnly))
            library.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
        library.close();
        model = std::make_unique<AppModel>(std::move(d));
        model->boards();
    }
};

World& world() {
    static World w;
    return w;
}

template <class Page> void buildPage(benchmark::State& state) {
    World& w = world();
    Page page(*w.model);
    page.resize(1100, 900);
    for (auto _ : state) {
        page.rebuild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
