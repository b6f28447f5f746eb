// The Routines page reads only the report book: after three years the book
// holds the newest 26 runs of each routine, the most it keeps. Building the
// page (list and editor with its health and history) and selecting another
// routine must each fit in one frame (16.7 ms). Widgets are made offscreen.

#include "../tests/core/report/RulePageFixtures.h"
#include "PageBench.h"
#include "app/model/RoutinesModel.h"
#include "app/pages/routines/RoutineEditor.h"
#include "app/pages/routines/RoutinesPage.h"
#include "report/runs/RoutineRunner.h"

using namespace vitrel;

namespace {

// One rule-made report of each template, as the runs of a full book copy them.
std::vector<ReportRun> oneRunEach() {
    std::vector<ReportRun> runs;
    for (const ReportRoutine::Template t : ReportRoutine::allTemplates()) {
        const test::Fixture f = test::fixture(t);
        runs.push_back(
            QCoro::waitFor(RoutineRunner::run(f.routine, f.input, ReportMemory{}, ReportTrigger::weekly,
                                              QStringLiteral("2026-12-14"),
                                              QStringLiteral("2026-12-14T07:30:00Z"), PhoneLibrary{},
                                              std::nullopt, false, ReportVisual::Profile::rules, std::nullopt,
                                              std::nullopt))
                .run);
    }
    return runs;
}

// The book after three years: 26 runs of each built-in routine.
void fillBook(AppModel& model) {
    const std::vector<ReportRun> runs = oneRunEach();
    ReportBook book = model.reportBook();
    for (const ReportRoutine& routine : ReportRoutine::builtIns())
        for (int week = 0; week < 26; ++week) {
            ReportRun run = runs[size_t(&routine - ReportRoutine::builtIns().data())];
            run.id = routine.id + QStringLiteral("-") + QString::number(week);
            run.routineID = routine.id;
            run.ranAt =
                QDate(2026, 12, 14).addDays(-7 * week).toString(Qt::ISODate) + QStringLiteral("T07:00:00Z");
            run.status = ReportRun::Status(week % 6);
            if (week % 3 == 0) run.feedback = ReportRun::Feedback{week % 2 == 0, std::nullopt, run.ranAt};
            book.runs.push_back(std::move(run));
        }
    model.setReportBook(std::move(book));
}

bench::PageWorld& world() {
    // No phone data, and the system's clock.
    static bench::PageWorld w(QByteArray(), fillBook, Clock());
    return w;
}

void BM_RoutinesPage(benchmark::State& state) {
    bench::PageWorld& w = world();
    for (auto _ : state) {
        {
            RoutinesPage page(*w.model);
            page.resize(1180, 800);
            benchmark::DoNotOptimize(page.editor());
        }
        bench::drainEvents();
    }
}
BENCHMARK(BM_RoutinesPage)->Unit(benchmark::kMillisecond);

void BM_SelectRoutine(benchmark::State& state) {
    bench::PageWorld& w = world();
    RoutinesPage page(*w.model);
    page.resize(1180, 800);
    const std::vector<ReportRoutine>& builtIns = ReportRoutine::builtIns();
    size_t next = 1;
    for (auto _ : state) {
        w.model->setSelectedRoutineID(builtIns[next].id);
        next = (next + 1) % builtIns.size();
        bench::drainEvents();
    }
}
BENCHMARK(BM_SelectRoutine)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runPageBenchmarks(argc, argv);
}
