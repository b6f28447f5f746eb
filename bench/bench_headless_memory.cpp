// The memory of a headless process that loads the stores of a phone-written
// library (corpus.json, library.json, archive.json) and builds the boards, as
// the app does at start. Measured in a child process of its own, so the
// generated data of this one counts for nothing: its peak resident size, what
// it holds with the stores loaded, with the records read and with the boards
// built, and the time it took.
#include "BenchStores.h"
#include "common/Settings.h"
#include "boards/BoardCache.h"
#include "link/SessionListener.h"
#include "phone/PhoneData.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>

using namespace vitrel;

namespace {

const QDateTime kNow(QDate(2026, 12, 14), QTime(8, 0), QTimeZone::utc());

// A line of /proc/self/status in MB ("VmHWM", "VmRSS").
double statusMB(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed().split(' ').front().toDouble() / 1024;
    return -1;
}

// The child: load the folder's stores, build the boards, print what it holds.
int loadAndBuild(const QString& folder) {
    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<Settings> settings = Settings::inMemory();
    SessionListener::Environment env;
    env.settings = settings.get();
    env.dataFolder = folder;
    env.address = QHostAddress::LocalHost;
    env.clock = [] { return kNow; };
    SessionListener listener(CorpusStore::inFolder(folder, systemClock()), env);
    const double loadedMB = statusMB("VmRSS");
    BoardCache boards;
    const std::vector<MacFavorite> mac;
    PhoneDataPtr records = PhoneData::make(listener.library());
    const double recordsMB = statusMB("VmRSS");
    const BoardCache::Inputs inputs{listener.corpus(), listener.library(), listener.libraryRevision(), 0, mac,
                                    std::move(records)};
    boards.refresh(inputs, kNow, QTimeZone::utc());
    std::printf("%f %f %f %f %zu %f\n", statusMB("VmHWM"), statusMB("VmRSS"), loadedMB, double(clock.nsecsElapsed()) / 1e6,
                listener.library().size(), recordsMB);
    return 0;
}

struct Folder {
    QTemporaryDir dir;
    explicit Folder(int days) { bench::writeStores(dir.path(), days); }
};

void HeadlessStoresAndBoards(benchmark::State& state) {
    const int days = bench::benchDays(int(state.range(0)));
    const Folder folder(days);
    QStringList out;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load"), folder.dir.path()});
        child.waitForFinished(120'000);
        out = QString::fromUtf8(child.readAllStandardOutput()).split(u' ');
    }
    if (out.size() < 6) {
        state.SkipWithError("the child printed nothing");
        return;
    }
    state.counters["peak_MB"] = out[0].toDouble();
    state.counters["built_MB"] = out[1].toDouble();
    state.counters["loaded_MB"] = out[2].toDouble();
    state.counters["records_MB"] = out[5].toDouble();
    state.counters["child_ms"] = out[3].toDouble();
    state.counters["keys"] = out[4].toDouble();
}
BENCHMARK(HeadlessStoresAndBoards)->Arg(3 * 365 + 1)->Arg(10 * 365 + 2)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The child; and, for a heap profiler, the stores alone ("--write <folder> <days>").
    if (argc == 3 && QByteArray(argv[1]) == "--load") return loadAndBuild(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && QByteArray(argv[1]) == "--write") {
        bench::writeStores(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
