// Reading the phone library into records once per library change, on a
// library as large as three years of real data.

#include "BenchLibrary.h"
#include "common/Json.h"
#include "phone/PhoneData.h"

#include <benchmark/benchmark.h>

using namespace vitrel;

namespace {

const PhoneLibrary& libraryFor(int days) {
    static std::map<int, PhoneLibrary> cache;
    auto it = cache.find(days);
    if (it == cache.end()) it = cache.emplace(days, bench::realisticLibrary(days)).first;
    return it->second;
}

qint64 libraryBytes(const PhoneLibrary& library) {
    qint64 bytes = 0;
    for (const auto& [key, text] : library)
        bytes += text.toUtf8().size();
    return bytes;
}

void BM_PhoneDataBuild(benchmark::State& state) {
    const PhoneLibrary& library = libraryFor(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PhoneData::make(library));
    state.counters["keys"] = double(library.size());
    state.counters["MB"] = double(libraryBytes(library)) / 1e6;
    state.SetBytesProcessed(state.iterations() * libraryBytes(library));
}

// The floor it replaces: every key parsed by QJsonDocument.
void BM_QJsonDocumentEveryKey(benchmark::State& state) {
    const PhoneLibrary& library = libraryFor(int(state.range(0)));
    for (auto _ : state)
        for (const auto& [key, text] : library)
            benchmark::DoNotOptimize(json::parse(text.toUtf8()));
    state.SetBytesProcessed(state.iterations() * libraryBytes(library));
}

} // namespace

BENCHMARK(BM_PhoneDataBuild)->Arg(365)->Arg(3 * 365 + 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QJsonDocumentEveryKey)->Arg(365)->Arg(3 * 365 + 1)->Unit(benchmark::kMillisecond);
