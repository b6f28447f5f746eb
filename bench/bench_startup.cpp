// From process start to the main window's first paint, with three years of
// phone-written data in the stores and with none: the real app started under
// the offscreen platform, timed until Qt reports the window's first flush to
// the screen.
#include "BenchStores.h"
#include "stores/AppSupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace vitrel;

namespace {

// A home of its own for the app: its data, settings and runtime folders.
struct Home {
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    explicit Home(int days) {
        for (const char* sub : {"data", "config", "cache", "runtime"})
            QDir(dir.path()).mkpath(QLatin1String(sub));
        QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vitrel.app.debug=true"));
        if (days == 0) return;
        // The stores where the app looks for them.
        const QString base = QDir(dir.filePath(QStringLiteral("data"))).filePath(QStringLiteral("Vitrel/VitrelAdvisor"));
        bench::writeStores(*AppSupport::directory(base), days);
    }
};

// Milliseconds from the start to the main window's first paint, or -1.
double firstPaint(const Home& home) {
    QProcess app;
    app.setProcessEnvironment(home.env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray seen;
    QElapsedTimer clock;
    clock.start();
    app.start(QStringLiteral(VITREL_APP_PATH), {});
    double ms = -1;
    while (clock.elapsed() < 120'000 && app.state() != QProcess::NotRunning) {
        app.waitForReadyRead(50);
        seen += app.readAll();
        if (seen.contains("first paint")) {
            ms = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    app.kill();
    app.waitForFinished(5'000);
    return ms;
}

void StartToFirstPaint(benchmark::State& state) {
    const Home home(bench::benchDays(int(state.range(0))) * (state.range(0) ? 1 : 0));
    for (auto _ : state) {
        const double ms = firstPaint(home);
        if (ms < 0) {
            state.SkipWithError("the window never painted");
            return;
        }
        state.SetIterationTime(ms / 1000);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Each start is a run of its own: five of them, or one in a smoke run.
    const int runs = qEnvironmentVariableIsSet("VITREL_BENCH_SMOKE") ? 1 : 5;
    benchmark::RegisterBenchmark("StartToFirstPaint", StartToFirstPaint)
        ->Arg(0)
        ->Arg(3 * 365 + 1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(runs)
        ->Repetitions(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
