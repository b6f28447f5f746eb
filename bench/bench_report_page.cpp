// The report page must build within one frame (16.7 ms) from a stored run
// whose series carry three years of days, and a mark (seen, feedback) must
// not build it again. Widgets are made offscreen.

#include "../tests/core/report/RulePageFixtures.h"
#include "../tests/support/MemoryKeyring.h"
#include "app/model/AppModel.h"
#include "app/pages/reports/ReportPage.h"
#include "common/Settings.h"
#include "report/runs/RoutineRunner.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

using namespace vitrel;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_report_page";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: Qt's own statics go first at exit.
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// A sleep week whose series hold every day of three years, run by the rules.
ReportRun threeYearRun() {
    test::Fixture f = test::fixture(ReportRoutine::Template::sleepWeek);
    const QDate first(2024, 1, 1);
    for (ReportSeries& s : f.input.registry.series) {
        s.points.clear();
        for (int i = 0; i < 3 * 365 + 1; ++i)
            s.points.push_back(ReportPoint{first.addDays(i).toString(QStringLiteral("yyyy-MM-dd")), 5.0 + i % 9,
                                           std::nullopt, std::nullopt});
        s.currentFrom = first.addDays(3 * 365 - 6).toString(QStringLiteral("yyyy-MM-dd"));
        s.previousTo = first.addDays(3 * 365 - 7).toString(QStringLiteral("yyyy-MM-dd"));
    }
    for (ReportCandidate* c : {&f.top, &f.input.candidates.front()}) {
        c->size = 30;
        c->threshold = 10;
        c->lastedDays = 7;
        c->neededDays = 3;
        c->actionability = 0.6;
        c->goalRelevance = 0.6;
    }
    return QCoro::waitFor(RoutineRunner::run(f.routine, f.input, ReportMemory{}, ReportTrigger::weekly,
                                             QStringLiteral("2026-12-14"), QStringLiteral("2026-12-14T07:30:00Z"),
                                             PhoneLibrary{}, std::nullopt, false, ReportVisual::Profile::rules,
                                             std::nullopt, std::nullopt))
        .run;
}

struct Model {
    QTemporaryDir dir;
    std::unique_ptr<Settings> settings = Settings::inMemory();
    std::unique_ptr<AppModel> model;
    QString runID;

    Model() {
        AppModel::Dependencies d;
        d.dataFolder = dir.path();
        d.settings = settings.get();
        d.keyring = std::make_shared<test::MemoryKeyring>();
        d.keyringService = QStringLiteral("vitrel.bench");
        d.listener.address = QHostAddress::LocalHost;
        model = std::make_unique<AppModel>(d);
        ReportRun run = threeYearRun();
        runID = run.id;
        ReportBook book = model->reportBook();
        book.runs.insert(book.runs.begin(), std::move(run));
        model->setReportBook(std::move(book));
    }
};

void BM_ReportPageBuild(benchmark::State& state) {
    app();
    Model m;
    for (auto _ : state) {
        ReportPage page(m.runID, *m.model);
        page.resize(1100, 900);
        benchmark::DoNotOptimize(page.body());
    }
}
BENCHMARK(BM_ReportPageBuild)->Unit(benchmark::kMillisecond);

// A feedback click, its save included: the book changes, the page updates its row only.
void BM_ReportPageMark(benchmark::State& state) {
    app();
    Model m;
    ReportPage page(m.runID, *m.model);
    bool useful = false;
    for (auto _ : state) {
        useful = !useful;
        m.model->setReportFeedback(m.runID, useful, std::nullopt);
        benchmark::DoNotOptimize(page.body());
    }
}
BENCHMARK(BM_ReportPageMark)->Unit(benchmark::kMillisecond);

} // namespace
