// The app's board cache on three years of phone data: a whole rebuild (the
// records read once, the health, home and rhythm boards, the findings and the
// Lab's day rows, log, catalogue and night sources) and the read that finds
// the data unchanged, which every page redraw pays.

#include "BenchData.h"
#include "BenchLibrary.h"
#include "boards/BoardCache.h"
#include "lab/LabReceiptRecord.h"
#include "phone/PhoneData.h"

#include <benchmark/benchmark.h>

#include <QTimeZone>

using namespace vitrel;

namespace {

const QDateTime kNow(QDate(2026, 12, 14), QTime(8, 0), QTimeZone::utc());

struct Data {
    AdvisorCorpus corpus;
    PhoneLibrary library;
    std::vector<MacFavorite> mac;
};

// The corpus and library of `days` days (a month in a smoke run), the library
// written by QJsonDocument or, with `writer` 1, as the phone writes it.
const Data& dataFor(int writer, int days) {
    static std::map<std::pair<int, int>, Data> cache;
    days = bench::benchDays(days);
    auto it = cache.find({writer, days});
    if (it != cache.end()) return it->second;
    Data out;
    out.corpus.days = bench::years(QDate(2026, 12, 14), days);
    out.corpus.updatedAt = QStringLiteral("2026-12-14T07:00:00Z");
    out.library = bench::libraryWrittenBy(bench::Writer(writer), days);
    MacFavorite oats;
    oats.id = QStringLiteral("mac-oats");
    oats.summary = QStringLiteral("Oats");
    oats.calories = 300;
    out.mac = {oats};
    return cache.emplace(std::pair{writer, days}, std::move(out)).first->second;
}

const Data& data() {
    return dataFor(0, 3 * 365 + 1);
}

// A library change until the home page can show it: the records read, then
// the health, home and rhythm boards.
void BM_LibraryChangeToBoards(benchmark::State& state) {
    const Data& d = dataFor(int(state.range(0)), int(state.range(1)));
    state.SetLabel(bench::writerName(bench::Writer(state.range(0))));
    for (auto _ : state) {
        const auto records = PhoneData::make(d.library);
        const auto& rows = records->dayRows();
        const HealthBoard health = HealthBoard::make(d.corpus, *records, rows, kNow);
        benchmark::DoNotOptimize(HomeBoard::make(d.corpus, *records, rows, health.sessions, health.vo2, health.profile));
        benchmark::DoNotOptimize(RhythmBoard::make(*records, rows, health.nights, health.sessions));
    }
}

// Each iteration is a new library (as after a phone send): everything is built.
void BM_BoardRebuild(benchmark::State& state) {
    const Data& d = dataFor(int(state.range(0)), int(state.range(1)));
    state.SetLabel(bench::writerName(bench::Writer(state.range(0))));
    BoardCache cache;
    quint64 revision = 0;
    for (auto _ : state) {
        const BoardCache::Inputs inputs{d.corpus, d.library, ++revision, 1, d.mac};
        benchmark::DoNotOptimize(cache.refresh(inputs, kNow, QTimeZone::utc()));
    }
    state.counters["rebuilds"] = double(cache.rebuilds());
}

// The main thread's part of a rebuild made on a worker: the plan taken (the
// token, the board library) and the made boards put in place; the build
// itself is left out of the time.
void BM_BoardRebuildMainThreadPart(benchmark::State& state) {
    const Data& d = dataFor(int(state.range(0)), int(state.range(1)));
    state.SetLabel(bench::writerName(bench::Writer(state.range(0))));
    BoardCache cache;
    quint64 revision = 0;
    for (auto _ : state) {
        const BoardCache::Inputs inputs{d.corpus, d.library, ++revision, 1, d.mac};
        BoardCache::Plan plan = cache.plan(inputs, cache.tokenOf(inputs), kNow, QTimeZone::utc());
        state.PauseTiming();
        BoardCache::Built built = BoardCache::build(std::move(plan), d.corpus);
        state.ResumeTiming();
        cache.adopt(std::move(built));
    }
}

// A new phone send of the same size: only the corpus stamp moves, the library
// is the same (so its lengths are not measured again), and every board is built.
void BM_BoardRebuildSameLibrary(benchmark::State& state) {
    Data d = data();
    BoardCache cache;
    int n = 0;
    for (auto _ : state) {
        d.corpus.updatedAt = QStringLiteral("2026-12-14T07:00:%1Z").arg(n++ % 60, 2, 10, QLatin1Char('0'));
        const BoardCache::Inputs inputs{d.corpus, d.library, 1, 1, d.mac};
        benchmark::DoNotOptimize(cache.refresh(inputs, kNow, QTimeZone::utc()));
    }
}

// Nothing changed: a page redraw reads the board.
void BM_BoardUnchanged(benchmark::State& state) {
    const Data& d = data();
    BoardCache cache;
    const BoardCache::Inputs inputs{d.corpus, d.library, 1, 1, d.mac};
    cache.refresh(inputs, kNow, QTimeZone::utc());
    for (auto _ : state) {
        const BoardCache::Inputs again{d.corpus, d.library, 1, 1, d.mac};
        benchmark::DoNotOptimize(cache.refresh(again, kNow, QTimeZone::utc()));
        benchmark::DoNotOptimize(&cache.health());
    }
    if (cache.rebuilds() != 1) state.SkipWithError("the unchanged read rebuilt");
}

// The stages of a rebuild, to show where its time goes. The cache's own part:
// the library copied with the favourites merged in, and its lengths measured.
void BM_StageToken(benchmark::State& state) {
    const Data& d = data();
    BoardCache cache;
    quint64 revision = 0;
    for (auto _ : state) {
        const BoardCache::Inputs inputs{d.corpus, d.library, ++revision, 1, d.mac};
        benchmark::DoNotOptimize(cache.tokenOf(inputs));
    }
}

// The records read and every lazily parsed key the builders ask for.
void BM_StageRecordsAndBuilders(benchmark::State& state) {
    const Data& d = data();
    for (auto _ : state) {
        const auto records = PhoneData::make(d.library);
        const auto& rows = records->dayRows();
        const HealthBoard health = HealthBoard::make(d.corpus, *records, rows, kNow);
        benchmark::DoNotOptimize(HomeBoard::make(d.corpus, *records, rows, health.sessions, health.vo2, health.profile));
        benchmark::DoNotOptimize(RhythmBoard::make(*records, rows, health.nights, health.sessions));
        benchmark::DoNotOptimize(Findings::fromData(*records, kNow, QTimeZone::utc()));
    }
}

void BM_StageRecords(benchmark::State& state) {
    const Data& d = data();
    for (auto _ : state)
        benchmark::DoNotOptimize(PhoneData::make(d.library));
}

void BM_StageBoardsAndFindings(benchmark::State& state) {
    const Data& d = data();
    const auto records = PhoneData::make(d.library);
    for (auto _ : state) {
        const auto& rows = records->dayRows();
        const HealthBoard health = HealthBoard::make(d.corpus, *records, rows, kNow);
        benchmark::DoNotOptimize(HomeBoard::make(d.corpus, *records, rows, health.sessions, health.vo2, health.profile));
        benchmark::DoNotOptimize(RhythmBoard::make(*records, rows, health.nights, health.sessions));
        benchmark::DoNotOptimize(Findings::fromData(*records, kNow, QTimeZone::utc()));
    }
}

void BM_StageLab(benchmark::State& state) {
    const Data& d = data();
    const auto records = PhoneData::make(d.library);
    for (auto _ : state) {
        const auto days = HealthBoard::mergedDays(d.corpus, *records);
        const LabLog log = LabLog::make(LabLogInput::of(*records));
        benchmark::DoNotOptimize(LabCatalog::make(log, days, QStringLiteral("2026-12-14")));
        benchmark::DoNotOptimize(LabSource::nightSources(*records));
    }
}

} // namespace

BENCHMARK(BM_StageToken)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageRecordsAndBuilders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageBoardsAndFindings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageLab)->Unit(benchmark::kMillisecond);
// Writer and days: three years as QJsonDocument writes them, three and ten
// as the phone does.
BENCHMARK(BM_LibraryChangeToBoards)
    ->Args({0, 3 * 365 + 1})
    ->Args({1, 3 * 365 + 1})
    ->Args({1, 10 * 365 + 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardRebuildMainThreadPart)
    ->Args({1, 3 * 365 + 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardRebuild)
    ->Args({0, 3 * 365 + 1})
    ->Args({1, 3 * 365 + 1})
    ->Args({1, 10 * 365 + 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardRebuildSameLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardUnchanged)->Unit(benchmark::kNanosecond);
