// Reading the phone library into records once per library change, on a
// library as large as three years of real data.

#include "BenchData.h"
#include "BenchLibrary.h"
#include "common/Json.h"
#include "phone/PhoneData.h"

#include <benchmark/benchmark.h>

using namespace vitrel;

namespace {

// The library of `days` days (cut to a month in a smoke run), written by
// QJsonDocument or, with `writer` 1, as the phone writes it.
const PhoneLibrary& libraryFor(int days, int writer = 0) {
    static std::map<std::pair<int, int>, PhoneLibrary> cache;
    days = bench::benchDays(days);
    auto it = cache.find({days, writer});
    if (it == cache.end())
        it = cache.emplace(std::pair{days, writer}, bench::libraryWrittenBy(bench::Writer(writer), days)).first;
    return it->second;
}

qint64 libraryBytes(const PhoneLibrary& library) {
    qint64 bytes = 0;
    for (const auto& [key, text] : library)
        bytes += text.toUtf8().size();
    return bytes;
}

void BM_PhoneDataBuild(benchmark::State& state) {
    const PhoneLibrary& library = libraryFor(int(state.range(0)), int(state.range(1)));
    state.SetLabel(bench::writerName(bench::Writer(state.range(1))));
    for (auto _ : state)
        benchmark::DoNotOptimize(PhoneData::make(library));
    state.counters["keys"] = double(library.size());
    state.counters["MB"] = double(libraryBytes(library)) / 1e6;
    state.SetBytesProcessed(state.iterations() * libraryBytes(library));
}

// The day rows of the two day-history keys merged, on a fresh snapshot.
void BM_PhoneDataDayRows(benchmark::State& state) {
    const PhoneLibrary& library = libraryFor(int(state.range(0)));
    for (auto _ : state) {
        const auto data = PhoneData::make(library);
        benchmark::DoNotOptimize(data->dayRows());
    }
}

// The two day-history keys alone, read from their texts into day rows.
void BM_DayRowsTextPath(benchmark::State& state) {
    const PhoneLibrary& library = libraryFor(int(state.range(0)));
    const PhoneLibrary two{{PhoneDayRows::historyKey, library.at(PhoneDayRows::historyKey)},
                           {PhoneDayRows::summariesKey, library.at(PhoneDayRows::summariesKey)}};
    for (auto _ : state)
        benchmark::DoNotOptimize(PhoneDayRows::read(two));
}

// The floor the rows replaced: the two keys parsed by QJsonDocument.
void BM_DayRowsParseOnly(benchmark::State& state) {
    const PhoneLibrary& library = libraryFor(int(state.range(0)));
    const QString& history = library.at(PhoneDayRows::historyKey);
    const QString& summaries = library.at(PhoneDayRows::summariesKey);
    for (auto _ : state) {
        benchmark::DoNotOptimize(json::parse(history.toUtf8()));
        benchmark::DoNotOptimize(json::parse(summaries.toUtf8()));
    }
    state.counters["MB"] = double(history.toUtf8().size() + summaries.toUtf8().size()) / 1e6;
}

// The floor it replaces: every key parsed by QJsonDocument.
void BM_QJsonDocumentEveryKey(benchmark::State& state) {
    const PhoneLibrary& library = libraryFor(int(state.range(0)), int(state.range(1)));
    state.SetLabel(bench::writerName(bench::Writer(state.range(1))));
    for (auto _ : state)
        for (const auto& [key, text] : library)
            benchmark::DoNotOptimize(json::parse(text.toUtf8()));
    state.SetBytesProcessed(state.iterations() * libraryBytes(library));
}

} // namespace

// Days and writer: one and three years as QJsonDocument writes them, three
// and ten as the phone does.
BENCHMARK(BM_PhoneDataBuild)
    ->Args({365, 0})
    ->Args({3 * 365 + 1, 0})
    ->Args({3 * 365 + 1, 1})
    ->Args({10 * 365 + 2, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhoneDataDayRows)->Arg(365)->Arg(3 * 365 + 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayRowsTextPath)->Arg(3 * 365 + 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayRowsParseOnly)->Arg(3 * 365 + 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QJsonDocumentEveryKey)
    ->Args({3 * 365 + 1, 0})
    ->Args({3 * 365 + 1, 1})
    ->Unit(benchmark::kMillisecond);
