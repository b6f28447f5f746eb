// The gated snapshot a chat question reads once per day: three years of a
// phone library filtered by the AI switches, made from the records (the day
// history written anew from one simdjson read, the event log and day rows
// filtered as records) beside the text path (every filtered key read and
// written by Qt, then the whole gated library read again into records).

#include "BenchLibrary.h"
#include "advisor/AIGate.h"

#include <benchmark/benchmark.h>

#include <QTimeZone>

using namespace vitrel;

namespace {

const QDateTime kNow(QDate(2026, 12, 14), QTime(8, 0), QTimeZone::utc());

// 0: every switch as the phone sends it; 1: sleep and nutrition off.
const PhoneData& data(int settings) {
    static const PhoneData asSent = PhoneData::read(bench::realisticLibrary(3 * 365 + 1));
    static const PhoneData someOff = [] {
        PhoneLibrary library = bench::realisticLibrary(3 * 365 + 1);
        library[QStringLiteral("@settings/aiEnabledCategories")] = QStringLiteral(R"({"sleep":false,"nutrition":false})");
        return PhoneData::read(std::move(library));
    }();
    return settings ? someOff : asSent;
}

void GatedSnapshotFromRecords(benchmark::State& state) {
    const PhoneData& d = data(int(state.range(0)));
    const AIGate gate(d, kNow);
    for (auto _ : state) {
        PhoneDataPtr gated = gate.snapshot(d);
        benchmark::DoNotOptimize(gated->dayRows());
    }
}
BENCHMARK(GatedSnapshotFromRecords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void GatedSnapshotThroughTexts(benchmark::State& state) {
    const PhoneData& d = data(int(state.range(0)));
    const AIGate gate(d.library, kNow);
    for (auto _ : state) {
        PhoneDataPtr gated = PhoneData::make(gate.library(d.library));
        benchmark::DoNotOptimize(gated->dayRows());
    }
}
BENCHMARK(GatedSnapshotThroughTexts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
