// The report page must build within one frame (16.7 ms) from a stored run
// whose series carry three years of days, and a mark (seen, feedback) must
// not build it again. Widgets are made offscreen.

#include "../tests/core/report/RulePageFixtures.h"
#include "app/PageBench.h"
#include "app/pages/reports/ReportPage.h"
#include "report/runs/RoutineRunner.h"

using namespace vitrel;

namespace {

// A sleep week whose series hold every day of three years, run by the rules.
ReportRun threeYearRun() {
    test::Fixture f = test::fixture(ReportRoutine::Template::sleepWeek);
    const QDate first(2024, 1, 1);
    for (ReportSeries& s : f.input.registry.series) {
        s.points.clear();
        for (int i = 0; i < 3 * 365 + 1; ++i)
            s.points.push_back(ReportPoint{first.addDays(i).toString(QStringLiteral("yyyy-MM-dd")),
                                           5.0 + i % 9, std::nullopt, std::nullopt});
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
                                             QStringLiteral("2026-12-14"),
                                             QStringLiteral("2026-12-14T07:30:00Z"), PhoneLibrary{},
                                             std::nullopt, false, ReportVisual::Profile::rules, std::nullopt,
                                             std::nullopt))
        .run;
}

// An app model whose report book holds that run, on the system's clock.
struct Model {
    QString runID;
    bench::PageWorld world{QByteArray(),
                           [this](AppModel& model) {
                               ReportRun run = threeYearRun();
                               runID = run.id;
                               ReportBook book = model.reportBook();
                               book.runs.insert(book.runs.begin(), std::move(run));
                               model.setReportBook(std::move(book));
                           },
                           Clock()};
    AppModel* model = world.model.get();
};

Model& shared() {
    static Model m;
    return m;
}

void BM_ReportPageBuild(benchmark::State& state) {
    Model& m = shared();
    for (auto _ : state) {
        {
            ReportPage page(m.runID, *m.model);
            page.resize(1100, 900);
            benchmark::DoNotOptimize(page.body());
        }
        bench::drainEvents();
    }
}
BENCHMARK(BM_ReportPageBuild)->Unit(benchmark::kMillisecond);

// A feedback click, its save included: the book changes, the page updates its row only.
void BM_ReportPageMark(benchmark::State& state) {
    Model& m = shared();
    ReportPage page(m.runID, *m.model);
    bool useful = false;
    for (auto _ : state) {
        useful = !useful;
        m.model->setReportFeedback(m.runID, useful, std::nullopt);
        benchmark::DoNotOptimize(page.body());
        bench::drainEvents();
    }
}
BENCHMARK(BM_ReportPageMark)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runPageBenchmarks(argc, argv);
}
