// One full send from the received line to corpus.json, library.json and
// archive.json on disk, beside two floors in the same run: parsing the same
// line (with QJsonDocument, with simdjson) and writing the three files' bytes
// atomically. Then each step of a send alone, and the archive merge as it grows.
#include "BenchData.h"
#include "BenchLibrary.h"
#include "common/Json.h"
#include "common/StoreFile.h"
#include "stores/Archive.h"
#include "stores/CorpusStore.h"
#include "link/LineBuffer.h"
#include "link/SessionCodec.h"
#include "phone/PhoneData.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>

#include <simdjson.h>

#include <map>
#include <memory>

using namespace vitrel;

namespace {

// The phone library of one send over `days` days: summaries, nights, recovery,
// events and workouts, each key's JSON as text.
PhoneLibrary library(int days, const QDate& last) {
    QJsonArray summaries, events, hrv;
    QJsonObject nights, recovery, workouts;
    for (int i = 0; i < days; ++i) {
        const QString key = last.addDays(i - days + 1).toString(Qt::ISODate);
        summaries.append(QJsonObject{{QStringLiteral("date"), key},
                                     {QStringLiteral("steps"), 5000 + i % 4000},
                                     {QStringLiteral("restingHeartRate"), 55 + i % 5}});
        nights.insert(key, QJsonObject{{QStringLiteral("asleepMinutes"), 400 + i % 60}});
        recovery.insert(key, QJsonObject{{QStringLiteral("score"), 50 + i % 40}});
        hrv.append(QJsonObject{{QStringLiteral("date"), key}, {QStringLiteral("hrvMs"), 40 + i % 20}});
        for (int e = 0; e < 3; ++e)
            events.append(
                QJsonObject{{QStringLiteral("id"), QStringLiteral("e%1-%2").arg(i).arg(e)},
                            {QStringLiteral("timestamp"), key + QStringLiteral("T0%1:00:00Z").arg(e + 7)},
                            {QStringLiteral("type"), QStringLiteral("coffee")}});
        if (i % 2 == 0)
            workouts.insert(QStringLiteral("w%1").arg(i),
                            QJsonObject{{QStringLiteral("date"), key}, {QStringLiteral("minutes"), 45}});
    }
    auto text = [](const QJsonValue& v) { return QString::fromUtf8(*json::writeCompact(v)); };
    return {
        {QStringLiteral("@health/summaries_v8"), text(summaries)},
        {QStringLiteral("@history/daily_v1"), text(summaries)},
        {QStringLiteral("@nights/derived_v1"), text(QJsonObject{{QStringLiteral("nights"), nights}})},
        {QStringLiteral("@recovery/scores_v1"), text(recovery)},
        {QStringLiteral("@hrv/nights_v1"), text(QJsonObject{{QStringLiteral("nights"), hrv}})},
        {QStringLiteral("@events/log_v1"), text(events)},
        {QStringLiteral("@workouts/derived_v1"), text(QJsonObject{{QStringLiteral("summaries"), workouts}})}};
}

struct Send {
    QByteArray line; // with its line feed
    PhoneLibrary archive;
    Archive::ParsedTexts parsed; // as the listener keeps them after the previous send
    std::vector<AdvisorDay> stored;
    qsizetype writtenBytes = 0; // what the three files of one ingest hold
    std::vector<QByteArray> files; // as many bytes as each of them, for the floors

    // A send of `count` days after one of as many days a month before, the
    // line and its library written by `writer`.
    Send(bench::Writer writer, int count) {
        const QDate today(2026, 12, 12);
        QJsonArray days;
        for (const AdvisorDay& d : bench::years(today, count))
            days.append(d.toJson());
        QJsonObject entries;
        for (const auto& [k, v] : bench::libraryWrittenBy(writer, count, today))
            entries.insert(k, v);
        const QJsonObject message{{QStringLiteral("type"), QStringLiteral("corpus")},
                                  {QStringLiteral("profile"), QStringLiteral("runner")},
                                  {QStringLiteral("days"), days},
                                  {QStringLiteral("entries"), entries}};
        line = (writer == bench::Writer::Phone ? bench::phoneText(message)
                                               : QJsonDocument(message).toJson(QJsonDocument::Compact)) +
               '\n';
        archive = Archive::fold(bench::libraryWrittenBy(writer, count, today.addDays(-30)), {}, parsed);
        stored = bench::years(today.addDays(-30), count);

        AdvisorCorpus corpus;
        corpus.days = bench::years(today, count);
        PhoneLibrary phone;
        for (auto it = entries.begin(); it != entries.end(); ++it)
            phone.emplace(it.key(), it.value().toString());
        for (qsizetype size : {json::writeCompact(corpus.toJson())->size(), encodeStringMap(phone)->size(),
                               encodeStringMap(Archive::fold(phone, archive))->size()}) {
            files.emplace_back(size, 'x');
            writtenBytes += size;
        }
    }
};

// The send of a benchmark whose arguments are the writer (0 QJsonDocument,
// 1 the phone) and the days (a month in a smoke run); three years by default.
const Send& send(const benchmark::State* state = nullptr) {
    static std::map<std::pair<int, int>, std::unique_ptr<Send>> sends;
    const int writer = state && state->range(0) ? 1 : 0;
    const int days = bench::benchDays(state ? int(state->range(1)) : 3 * 365 + 1);
    auto& s = sends[{writer, days}];
    if (!s) s = std::make_unique<Send>(bench::Writer(writer), days);
    return *s;
}

// Writer and days: three years as QJsonDocument writes them, three and ten
// years as the phone does.
void sendArgs(benchmark::internal::Benchmark* b) {
    b->Args({0, 3 * 365 + 1})->Args({1, 3 * 365 + 1})->Args({1, 10 * 365 + 2});
}

void label(benchmark::State& state) {
    state.SetLabel(bench::writerName(bench::Writer(state.range(0))));
}

// What the listener does with one "corpus" line, in its order (the line read
// with simdjson, the archive kept as records, the files written directly); with
// `records`, also the phone's records made from the new library.
void ingest(benchmark::State& state, bool records) {
    const Send& s = send(&state);
    label(state);
    QTemporaryDir dir;
    CorpusStore store = CorpusStore::inFolder(dir.path(), systemClock());
    StoreFile libraryFile(dir.filePath(QStringLiteral("library.json")), systemClock());
    ArchiveStore archiveStore(dir.filePath(Archive::fileName()), systemClock());
    QByteArray libraryBytes; // kept between sends, as the listener keeps it
    for (auto _ : state) {
        state.PauseTiming();
        PhoneLibrary archive = s.archive;
        Archive::ParsedTexts parsed = s.parsed;
        PhoneLibrary phone;
        AdvisorCorpus corpus;
        corpus.days = s.stored;
        state.ResumeTiming();

        LineBuffer buffer;
        std::vector<LineEvent> events = buffer.append(s.line);
        auto decision = SessionCodec::decide(
            std::move(std::get<LineEvent::Message>(events.front().value).incoming), QString(), true);
        auto& replace = std::get<SessionCodec::Decision::Replace>(decision.value);
        corpus.profile = replace.profile;
        corpus.days = SessionCodec::merging(std::move(replace.days), {});
        corpus.updatedAt = QStringLiteral("2026-12-12T08:00:00Z");
        benchmark::DoNotOptimize(store.save(corpus).ok());
        phone = SessionCodec::keepingHistory(std::move(*replace.entries), phone);
        archive = Archive::fold(phone, archive, parsed);
        const PhoneLibrary overlaid = Archive::overlay(phone, archive);
        libraryBytes.resize(0);
        encodeStringMap(phone, libraryBytes);
        benchmark::DoNotOptimize(libraryFile.write(libraryBytes).ok());
        benchmark::DoNotOptimize(archiveStore.save(archive).ok());
        benchmark::DoNotOptimize(overlaid.size());
        if (records) benchmark::DoNotOptimize(PhoneData::make(overlaid));
    }
    state.SetBytesProcessed(state.iterations() * s.line.size());
    state.counters["written_MB"] = double(s.writtenBytes) / 1e6;
    state.counters["line_MB"] = double(s.line.size()) / 1e6;
}

void Ingest(benchmark::State& state) {
    ingest(state, false);
}
BENCHMARK(Ingest)->Apply(sendArgs)->Unit(benchmark::kMillisecond);

void IngestWithRecords(benchmark::State& state) {
    ingest(state, true);
}
BENCHMARK(IngestWithRecords)->Apply(sendArgs)->Unit(benchmark::kMillisecond);

// The steps of one ingest on their own: reading the line, folding the sent
// library into the kept archive, writing library.json's and archive.json's bytes.
void IngestReadLine(benchmark::State& state) {
    const Send& s = send(&state);
    label(state);
    const QByteArrayView line(s.line.constData(), s.line.size() - 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(SessionCodec::Incoming::decode(line));
}
BENCHMARK(IngestReadLine)->Apply(sendArgs)->Unit(benchmark::kMillisecond);

void IngestFold(benchmark::State& state) {
    const Send& s = send(&state);
    label(state);
    const PhoneLibrary phone = *SessionCodec::Incoming::decode(s.line.chopped(1))->entries;
    for (auto _ : state) {
        state.PauseTiming();
        Archive::ParsedTexts parsed = s.parsed;
        state.ResumeTiming();
        benchmark::DoNotOptimize(Archive::fold(phone, s.archive, parsed));
    }
}
BENCHMARK(IngestFold)->Apply(sendArgs)->Unit(benchmark::kMillisecond);

void IngestWriteTexts(benchmark::State& state) {
    const Send& s = send();
    const PhoneLibrary phone = *SessionCodec::Incoming::decode(s.line.chopped(1))->entries;
    const PhoneLibrary archive = Archive::fold(phone, s.archive);
    QByteArray bytes;
    for (auto _ : state) {
        bytes.resize(0);
        encodeStringMap(phone, bytes);
        encodeStringMap(archive, bytes);
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(IngestWriteTexts)->Unit(benchmark::kMillisecond);

// The three files' bytes written atomically, each to a file of its own.
void writeFloorFiles(const QTemporaryDir& dir, const Send& s) {
    for (size_t i = 0; i < s.files.size(); ++i) {
        QSaveFile f(dir.filePath(QStringLiteral("floor%1.json").arg(i)));
        f.open(QIODevice::WriteOnly);
        f.write(s.files[i]);
        benchmark::DoNotOptimize(f.commit());
    }
}

// The floor: parse the same bytes once and write as many bytes, in three
// files, atomically.
void Floor(benchmark::State& state) {
    const Send& s = send(&state);
    label(state);
    QTemporaryDir dir;
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(s.line);
        benchmark::DoNotOptimize(doc);
        writeFloorFiles(dir, s);
    }
    state.SetBytesProcessed(state.iterations() * s.line.size());
}
BENCHMARK(Floor)->Apply(sendArgs)->Unit(benchmark::kMillisecond);

// The same floor with simdjson's parse.
void SimdjsonFloor(benchmark::State& state) {
    const Send& s = send(&state);
    label(state);
    QTemporaryDir dir;
    simdjson::dom::parser parser;
    const simdjson::padded_string line(s.line.constData(), size_t(s.line.size()));
    for (auto _ : state) {
        simdjson::dom::element doc;
        benchmark::DoNotOptimize(parser.parse(line).get(doc));
        writeFloorFiles(dir, s);
    }
    state.SetBytesProcessed(state.iterations() * s.line.size());
}
BENCHMARK(SimdjsonFloor)->Apply(sendArgs)->Unit(benchmark::kMillisecond);

// Folding a send into an archive that holds 1, 3 or 10 years.
void ArchiveFold(benchmark::State& state) {
    const int years = int(state.range(0));
    const QDate today(2026, 12, 12);
    const PhoneLibrary archive = Archive::fold(library(bench::benchDays(years * 365), today.addDays(-30)), {});
    const PhoneLibrary phone = library(bench::benchDays(365), today);
    for (auto _ : state)
        benchmark::DoNotOptimize(Archive::fold(phone, archive));
    state.SetComplexityN(years * 365);
}
BENCHMARK(ArchiveFold)->Arg(1)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The same fold with the archive's parsed values kept from the fold before.
void ArchiveFoldKept(benchmark::State& state) {
    const int years = int(state.range(0));
    const QDate today(2026, 12, 12);
    Archive::ParsedTexts kept;
    const PhoneLibrary archive = Archive::fold(library(bench::benchDays(years * 365), today.addDays(-30)), {}, kept);
    const PhoneLibrary phone = library(bench::benchDays(365), today);
    for (auto _ : state) {
        Archive::ParsedTexts parsed = kept;
        benchmark::DoNotOptimize(Archive::fold(phone, archive, parsed));
    }
    state.SetComplexityN(years * 365);
}
BENCHMARK(ArchiveFoldKept)->Arg(1)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace
