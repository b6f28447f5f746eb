// The three boards of a rebuild (health, home, rhythm), and the findings with
// the brief, on a library as large as three years of real phone data: from the
// texts as the text entry points take them, and from the records made once per
// library change.

#include "BenchLibrary.h"
#include "health/HealthBoard.h"
#include "health/HealthRows.h"
#include "home/Brief.h"
#include "home/BriefBaseline.h"
#include "home/Findings.h"
#include "home/HomeDay.h"
#include "home/HomeBoard.h"
#include "home/RhythmBoard.h"
#include "phone/PhoneData.h"

#include <benchmark/benchmark.h>

#include <QTimeZone>

using namespace vitrel;

namespace {

// Times the health, home and rhythm boards, the findings and the brief over one shared library at
// a fixed instant. HealthBoard is made first wherever boards are chained, because its sessions,
// vo2 and profile go into HomeBoard and its nights and sessions into RhythmBoard. The text cases
// hand the library straight to each make call, while the record cases go through a PhoneData
// snapshot. What stands before a loop is setup and is not timed, and that is how the BM_Part cases
// isolate one step from the steps that feed it.
const QDateTime kNow(QDate(2026, 12, 14), QTime(8, 0), QTimeZone::utc());

// The function-local static is filled on the first call and then shared, which matters because the
// benchmark library may call one benchmark function several times while it settles the iteration
// count. 3 * 365 + 1 is 1096 days, three years with one leap day.
const PhoneLibrary& library() {
    static const PhoneLibrary lib = bench::realisticLibrary(3 * 365 + 1);
    return lib;
}

// The library is passed to each of the three boards, so whatever reading of texts a board needs is
// paid inside the timed loop. The corpus is default-constructed and nothing is added to it.
void BM_BoardsFromTexts(benchmark::State& state) {
    const AdvisorCorpus corpus;
    library(); // generated before timing
    for (auto _ : state) {
        // Has to come before the other two boards, which take its sessions, vo2, profile and
        // nights as arguments.
        const HealthBoard health = HealthBoard::make(corpus, library(), kNow);
        benchmark::DoNotOptimize(
            HomeBoard::make(corpus, library(), health.sessions, health.vo2, health.profile));
        benchmark::DoNotOptimize(RhythmBoard::make(library(), health.nights, health.sessions));
    }
}

// The snapshot is made once before the loop, so making it is not counted, and anything it keeps
// after the first pass serves the later passes. BM_SnapshotAndFirstBoards measures the opposite
// case.
void BM_BoardsFromRecords(benchmark::State& state) {
    const AdvisorCorpus corpus;
    const auto data = PhoneData::make(library());
    for (auto _ : state) {
        // One set of rows is handed to all three boards, so they work from the same merged days
        // within a pass.
        const auto& rows = data->dayRows();
        const HealthBoard health = HealthBoard::make(corpus, *data, rows, kNow);
        benchmark::DoNotOptimize(HomeBoard::make(corpus, *data, rows, health.sessions, health.vo2, health.profile));
        benchmark::DoNotOptimize(RhythmBoard::make(*data, rows, health.nights, health.sessions));
    }
}

void BM_FindingsAndBriefFromTexts(benchmark::State& state) {
    library(); // generated before timing
    for (auto _ : state) {
        const auto findings = Findings::make(library(), kNow, QTimeZone::utc());
        // A new default baseline on each pass means no state carries over from one brief to the
        // next.
        benchmark::DoNotOptimize(Brief::make(findings, BriefBaseline()));
    }
}

void BM_FindingsAndBriefFromRecords(benchmark::State& state) {
    const auto data = PhoneData::make(library());
    for (auto _ : state) {
        // The zone is given as UTC, like kNow, so the day borders used here do not depend on the
        // machine's own zone.
        const auto findings = Findings::fromData(*data, kNow, QTimeZone::utc());
        benchmark::DoNotOptimize(Brief::make(findings, BriefBaseline()));
    }
}

// The parts of the boards from records, to see where a rebuild's time goes.
void BM_PartHealthBoard(benchmark::State& state) {
    const AdvisorCorpus corpus;
    const auto data = PhoneData::make(library());
    for (auto _ : state)
        benchmark::DoNotOptimize(HealthBoard::make(corpus, *data, data->dayRows(), kNow));
}

// The merged days and the zone are prepared outside the loop, which leaves only the making of
// nights in the measured time.
void BM_PartSleepNights(benchmark::State& state) {
    const AdvisorCorpus corpus;
    const auto data = PhoneData::make(library());
    const auto days = HealthBoard::mergedDaily(corpus, library());
    const LocalZone zone;
    for (auto _ : state)
        benchmark::DoNotOptimize(SleepNights::make(days, *data, zone));
}

// The workout sessions with their heart-rate traces, in the build's zone.
void BM_PartTrainingSessions(benchmark::State& state) {
    const AdvisorCorpus corpus;
    const auto data = PhoneData::make(library());
    for (auto _ : state) {
        // Made inside the loop, unlike in the sleep and nutrition cases, so constructing the zone
        // is part of this measurement.
        const LocalZone zone;
        benchmark::DoNotOptimize(TrainingSessions::make(corpus, *data, data->dayRows(), zone));
    }
}

// The day is passed as text and has to match the date in kNow. If kNow moves, this literal must
// move with it, or this case will measure another day than the boards do.
void BM_PartNutritionBoard(benchmark::State& state) {
    const auto data = PhoneData::make(library());
    const LocalZone zone;
    for (auto _ : state)
        benchmark::DoNotOptimize(NutritionBoard::make(*data, data->dayRows(), QStringLiteral("2026-12-14"), zone));
}

void BM_PartHomeDays(benchmark::State& state) {
    const AdvisorCorpus corpus;
    const auto data = PhoneData::make(library());
    // Needed only for its sessions. Making it here keeps the cost of the health board out of the
    // time reported for the home days.
    const HealthBoard health = HealthBoard::make(corpus, *data, data->dayRows(), kNow);
    for (auto _ : state)
        benchmark::DoNotOptimize(HomeDays::make(corpus, *data, data->dayRows(), health.sessions));
}

// Takes the finished health board from the setup, so the result is the extra cost of the home
// board once health is known.
void BM_PartHomeBoard(benchmark::State& state) {
    const AdvisorCorpus corpus;
    const auto data = PhoneData::make(library());
    const HealthBoard health = HealthBoard::make(corpus, *data, data->dayRows(), kNow);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            HomeBoard::make(corpus, *data, data->dayRows(), health.sessions, health.vo2, health.profile));
}

// Nights and sessions come from a health board made before the loop, so the time covers the rhythm
// board alone.
void BM_PartRhythmBoard(benchmark::State& state) {
    const AdvisorCorpus corpus;
    const auto data = PhoneData::make(library());
    const HealthBoard health = HealthBoard::make(corpus, *data, data->dayRows(), kNow);
    for (auto _ : state)
        benchmark::DoNotOptimize(RhythmBoard::make(*data, data->dayRows(), health.nights, health.sessions));
}

// A whole rebuild from records: the three boards, the findings and the brief.
void BM_RebuildFromRecords(benchmark::State& state) {
    const AdvisorCorpus corpus;
    const auto data = PhoneData::make(library());
    for (auto _ : state) {
        const auto& rows = data->dayRows();
        const HealthBoard health = HealthBoard::make(corpus, *data, rows, kNow);
        benchmark::DoNotOptimize(HomeBoard::make(corpus, *data, rows, health.sessions, health.vo2, health.profile));
        benchmark::DoNotOptimize(RhythmBoard::make(*data, rows, health.nights, health.sessions));
        // The findings take the snapshot, the time and the zone but nothing from the boards, so
        // their place after the boards is not a dependency.
        const auto findings = Findings::fromData(*data, kNow, QTimeZone::utc());
        benchmark::DoNotOptimize(Brief::make(findings, BriefBaseline()));
    }
}

// The first rebuild after a library change: the snapshot made from the
// library, then the three boards, which derive what they keep with it.
void BM_SnapshotAndFirstBoards(benchmark::State& state) {
    const AdvisorCorpus corpus;
    library(); // generated before timing
    for (auto _ : state) {
        // Making the snapshot inside the loop gives each pass a fresh one. Moved above the loop,
        // later passes would reuse what the first pass derived, and this would measure the same as
        // BM_BoardsFromRecords.
        const auto data = PhoneData::make(library());
        const auto& rows = data->dayRows();
        const HealthBoard health = HealthBoard::make(corpus, *data, rows, kNow);
        benchmark::DoNotOptimize(HomeBoard::make(corpus, *data, rows, health.sessions, health.vo2, health.profile));
        benchmark::DoNotOptimize(RhythmBoard::make(*data, rows, health.nights, health.sessions));
    }
}

} // namespace

// The unit only changes how times are printed. Whichever benchmark runs first also generates the
// shared library, in its untimed setup.
BENCHMARK(BM_SnapshotAndFirstBoards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardsFromTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardsFromRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindingsAndBriefFromTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindingsAndBriefFromRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartHealthBoard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartSleepNights)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartTrainingSessions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartNutritionBoard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartHomeDays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartHomeBoard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartRhythmBoard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildFromRecords)->Unit(benchmark::kMillisecond);
