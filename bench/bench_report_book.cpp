// Loading and saving reports.json. The book is saved after every run and
// every mark the person sets on a report, and loaded at start-up. Measured
// full: 26 runs for each of the eight built-in routines, each run holding the
// input computed from three years of generated phone data and its rule-made
// page, every second run also two model replies of the page's size.

#include "BenchData.h"
#include "BenchLibrary.h"
#include "common/Dates.h"
#include "common/Ids.h"
#include "health/SleepNights.h"
#include "lab/LabLog.h"
#include "phone/PhoneData.h"
#include "report/gate/NoveltyGate.h"
#include "report/runs/ReportBook.h"
#include "report/compute/ReportComputeInput.h"
#include "report/rulemade/ReportShell.h"
#include "report/compute/ReportSources.h"
#include "report/rulemade/ReportTemplates.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vitrel;

namespace {

// Builds one full report book from generated phone data and times how it is written to and read
// from a file. fullBook computes the sources once, then makes a run per routine and week, each
// with its input, gate outcome and page, and book() shares the result among the benchmarks. Those
// that change the book work on a copy or on a loaded one, and each uses a temporary directory of
// its own. The save cases differ in the state of `written` before the timed save: kept from an
// earlier save, reset on each pass, or as loading leaves it.
ReportBook fullBook(int days) {
    PhoneLibrary library = bench::realisticLibrary(days);
    const PhoneDataPtr phone = PhoneData::make(std::move(library));
    const LabLog log = LabLog::make(LabLogInput::of(*phone));
    std::vector<AdvisorDay> history = bench::years(QDate(2026, 12, 14), days);
    // The nights must be made before the next statement, which moves history into the sources and
    // leaves it unfit for reading.
    std::vector<SleepNight> nights = SleepNights::make(history, *phone);
    const ReportSources sources = ReportSources::make(std::move(nights), std::move(history), *phone, log);

    ReportBook book;
    book.routines = ReportRoutine::builtIns();
    const QDateTime last(QDate(2026, 12, 14), QTime(7, 0), Qt::UTC);
    // Counts down so that the oldest week is added first. With 26 runs kept, k starts at 25, which
    // is 175 days before the last date, or 2026-06-22, and ends at 0 on 2026-12-14.
    for (int k = ReportBook::keepPerRoutine - 1; k >= 0; --k) {
        for (const ReportRoutine& routine : ReportRoutine::builtIns()) {
            const QString today = dayKey(last.date().addDays(-7 * k));
            const ReportInput input = ReportCompute::input(routine, sources, today);
            // Nothing from the book is passed to the gate, so each run is judged without regard to
            // the runs added before it.
            const GateOutcome gate = NoveltyGate::evaluate(input.candidates, input.coverage, routine.gate, {},
                                                           today, ReportTrigger::weekly, {});
            const QList<ReportBlock> blocks = ReportTemplates::page(routine, input, gate).blocks;
            const ReportShell::Look look = ReportShell::baseline(routine.routineTemplate);
            const QString page = ReportDraft{QStringLiteral("app.vitrel.report.v1"),
                                             blocks,
                                             QStringLiteral("editorial"),
                                             QStringLiteral("calm"),
                                             look.framing,
                                             look}
                                     .json();
            // Even values of k make model runs, so with 26 weeks each routine gets 13 of them.
            // Such a run holds the page text three times, once as its page and twice as replies,
            // while a template run holds it once.
            const bool model = k % 2 == 0;
            book.add(ReportRun::make(
                newId(), 1, routine, utcStamp(last.addDays(-7 * k)), ReportTrigger::weekly,
                model ? ReportRun::Status::ready : ReportRun::Status::fromTemplate, gate, input, page,
                model ? std::optional(QStringLiteral("Claude")) : std::nullopt, model,
                model ? QStringList{page, page} : QStringList{}, {}, QStringLiteral("5 of 5"), std::nullopt));
        }
    }
    return book;
}

// Returns the shared book as const, so a benchmark that wants to alter runs or reset `written` has
// to copy it first.
const ReportBook& book() {
    return bench::generatedOnce<ReportBook>(3 * 365 + 1, fullBook);
}

// A save after a run or a mark: the other runs were written before.
void BM_ReportBookSave(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(ReportBook::fileName);
    ReportBook b = book();
    // The copy may bring `written` along from the shared book, which other benchmarks save to
    // their own directories. Clearing it makes the untimed save below write the whole book to this
    // path, so that the loop starts from a complete file.
    b.written.reset();
    if (!b.save(path, systemClock())) state.SkipWithError("could not save");
    qint64 n = 0;
    for (auto _ : state) {
        b.runs[size_t(n % 8)].seen = n % 2 == 0;
        ++n;
        const Result<void> saved = b.save(path, systemClock());
        if (!saved) state.SkipWithError(saved.error().toStdString().c_str());
    }
    // Read after the loop, so the counters describe the book and the file as the last save left
    // them.
    state.counters["runs"] = double(b.runs.size());
    state.counters["bytes"] = double(QFile(path).size());
}

// The first save after start-up: every run written out.
void BM_ReportBookSaveCold(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(ReportBook::fileName);
    ReportBook b = book();
    for (auto _ : state) {
        // Has to be inside the loop. After the first save `written` would be filled again, and
        // later passes would measure a warm save.
        b.written.reset();
        const Result<void> saved = b.save(path, systemClock());
        if (!saved) state.SkipWithError(saved.error().toStdString().c_str());
    }
}

// The first save after loading at start-up, with one new run.
void BM_ReportBookSaveAfterLoad(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(ReportBook::fileName);
    // A failure here keeps the loop from running, so no time is reported for loading a file that
    // was never written.
    if (!book().save(path, systemClock())) state.SkipWithError("could not save");
    const ReportRun added = book().runs.back();
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass loads afresh because the save at its end changes what `written` holds. The
        // load and the added run fall in the paused part, so only the save is timed. From the
        // second pass on, the file read is the one the previous pass saved.
        ReportBook b = ReportBook::load(path, systemClock()).book;
        ReportRun run = added;
        // The added run is a copy of one already in the book, so it needs its own id to count as a
        // new run.
        run.id = newId();
        b.add(run);
        state.ResumeTiming();
        const Result<void> saved = b.save(path, systemClock());
        if (!saved) state.SkipWithError(saved.error().toStdString().c_str());
    }
}

void BM_ReportBookLoad(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(ReportBook::fileName);
    if (!book().save(path, systemClock())) state.SkipWithError("could not save");
    for (auto _ : state) {
        ReportBook::Loaded loaded = ReportBook::load(path, systemClock());
        // Compares the run count on each pass, so a load that drops runs is reported as an error
        // and not as a fast result.
        if (loaded.book.runs.size() != book().runs.size()) state.SkipWithError("runs lost");
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["bytes"] = double(QFile(path).size());
}

} // namespace

BENCHMARK(BM_ReportBookSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportBookSaveCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportBookSaveAfterLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportBookLoad)->Unit(benchmark::kMillisecond);
