// The Lab page draws its screens from the boards the app model already made:
// on three years of phone data, building the home (with its proposal, its
// look back and twenty tests with their results), each wizard step and a
// test's own page must fit in one frame (16.7 ms).

#include "PageBench.h"
#include "app/model/LabDetailModel.h"
#include "app/model/LabPageModel.h"
#include "app/pages/lab/LabDetail.h"
#include "app/pages/lab/LabPage.h"
#include "app/pages/lab/LabWizard.h"
#include "support/LabHistory.h"

using namespace vitrel;

namespace {

const QDateTime kNow = bench::kPageNow;

// Twenty tests of every kind and state.
void addTests(AppModel& model) {
    for (int i = 0; i < 20; ++i) {
        LabExperiment t;
        t.id = QStringLiteral("T%1").arg(i);
        t.name = QStringLiteral("Test %1").arg(i);
        t.change = model.boards().labCatalog().stack.front().change;
        t.metric = i % 2 ? LabMetric::hrv : LabMetric::deep;
        t.mode = i % 3 ? LabExperiment::Mode::fresh : LabExperiment::Mode::lookBack;
        t.start = QDate(2026, 12, 14).addDays(-20 * i - 30).toString(Qt::ISODate);
        t.withoutDays = 14;
        t.withDays = 14;
        t.status = LabExperiment::Status(i % 4);
        t.createdAt = QStringLiteral("2026-01-01T08:00:00Z");
        model.saveLab(t);
    }
}

bench::PageWorld& world() {
    static bench::PageWorld w(test::archiveFile(test::labHistory(kNow.date(), 3 * 365 + 1)), addTests);
    return w;
}

void BM_LabHome(benchmark::State& state) {
    bench::PageWorld& w = world();
    LabPage warm(*w.model); // results worked out once, as the first draw does
    for (auto _ : state) {
        {
            LabPage page(*w.model);
            benchmark::DoNotOptimize(page.screenWidget());
        }
        bench::drainEvents();
    }
}
BENCHMARK(BM_LabHome)->Unit(benchmark::kMillisecond);

void BM_LabWizardStep(benchmark::State& state) {
    bench::PageWorld& w = world();
    LabPage page(*w.model);
    page.state().openDescribed(w.model->boards().labCatalog().stack.front().change, LabMetric::deep, QString());
    page.state().go(int(state.range(0)));
    auto* wizard = qobject_cast<LabWizard*>(page.screenWidget());
    for (auto _ : state) {
        wizard->rebuild();
        bench::drainEvents();
    }
}
BENCHMARK(BM_LabWizardStep)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

// A test's own page (an ended look back: every section) made from scratch,
// and drawn again as a change of the Lab tests does.
void BM_LabDetail(benchmark::State& state) {
    bench::PageWorld& w = world();
    LabPage page(*w.model, makeLabDetail);
    page.state().setScreen(LabScreen::detail(QStringLiteral("T3")));
    auto* detail = qobject_cast<LabDetail*>(page.screenWidget());
    const LabExperiment test = *detail->model().test();
    for (auto _ : state) {
        if (state.range(0) == 0) {
            LabDetail made(page.state(), test, nullptr);
            benchmark::DoNotOptimize(made.builds());
        } else {
            detail->refresh();
        }
        bench::drainEvents();
    }
}
BENCHMARK(BM_LabDetail)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runPageBenchmarks(argc, argv);
}
