// Decoding a phone's "corpus" line of three years of days with every measure,
// and merging its days into three years of stored days, beside a plain
// QJsonDocument parse of the same bytes. Throughput in bytes per second.
#include "BenchData.h"
#include "link/LineBuffer.h"
#include "link/SessionCodec.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace vitrel;

namespace {

using bench::years;

struct Fixture {
    QByteArray line;                // the "corpus" message, without its line feed
    std::vector<AdvisorDay> stored; // three years, a month older than the sent ones

    Fixture() {
        const QDate today(2026, 12, 12);
        QJsonArray days;
        for (const AdvisorDay& d : years(today))
            days.append(d.toJson());
        const QJsonObject message{{QStringLiteral("type"), QStringLiteral("corpus")},
                                  {QStringLiteral("schema"), 1},
                                  {QStringLiteral("profile"), QStringLiteral("42, runner, sleeps late")},
                                  {QStringLiteral("days"), days}};
        line = QJsonDocument(message).toJson(QJsonDocument::Compact);
        stored = years(today.addDays(-30));
    }
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

void PlainParse(benchmark::State& state) {
    const QByteArray& line = fixture().line;
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(line);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(state.iterations() * line.size());
}
BENCHMARK(PlainParse)->Unit(benchmark::kMillisecond);

// The listener keeps its days and merges each send into them: the stored days
// go in by move and come back merged, as the next send finds them.
void DecodeAndMerge(benchmark::State& state) {
    const Fixture& f = fixture();
    std::vector<AdvisorDay> stored = f.stored;
    for (auto _ : state) {
        auto in = SessionCodec::Incoming::decode(f.line);
        stored = SessionCodec::merging(std::move(*in.value().days), std::move(stored));
        benchmark::DoNotOptimize(stored.data());
    }
    state.SetBytesProcessed(state.iterations() * f.line.size());
}
BENCHMARK(DecodeAndMerge)->Unit(benchmark::kMillisecond);

// The same line as it arrives: in 1 MiB receives through the line buffer.
void FrameDecodeAndMerge(benchmark::State& state) {
    const Fixture& f = fixture();
    const QByteArray stream = f.line + '\n';
    std::vector<AdvisorDay> stored = f.stored;
    for (auto _ : state) {
        LineBuffer buffer;
        std::vector<LineEvent> events;
        for (qsizetype at = 0; at < stream.size(); at += 1 << 20)
            events = buffer.append(
                QByteArrayView(stream).sliced(at, std::min<qsizetype>(1 << 20, stream.size() - at)));
        auto& in = std::get<LineEvent::Message>(events.front().value).incoming;
        stored = SessionCodec::merging(std::move(*in.days), std::move(stored));
        benchmark::DoNotOptimize(stored.data());
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(FrameDecodeAndMerge)->Unit(benchmark::kMillisecond);

} // namespace
