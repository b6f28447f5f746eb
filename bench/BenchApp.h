#pragma once
// The real app started as a person starts it, for a benchmark that watches it
// from outside: a home of its own (data, settings and runtime folders) under
// the offscreen platform, and its debug lines read as they come.

#include "BenchStores.h"
#include "stores/AppSupport.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace vitrel::bench {

// With `days` of phone-written data in the stores, or none for 0.
struct AppHome {
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    explicit AppHome(int days) {
        for (const char* sub : {"data", "config", "cache", "runtime"})
            QDir(dir.path()).mkpath(QLatin1String(sub));
        QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // "first paint" (vitrel.app) and "boards built" (vitrel.app.model).
        env.insert(QStringLiteral("QT_LOGGING_RULES"),
                   QStringLiteral("vitrel.app.debug=true;vitrel.app.model.debug=true"));
        if (days == 0) return;
        // The stores where the app looks for them.
        const QString base =
            QDir(dir.filePath(QStringLiteral("data"))).filePath(QStringLiteral("Vitrel/VitrelAdvisor"));
        writeStores(*AppSupport::directory(base), days);
    }
};

// The app running in a home, killed when this goes.
class RunningApp {
public:
    explicit RunningApp(const AppHome& home) {
        m_process.setProcessEnvironment(home.env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_clock.start();
        m_process.start(QStringLiteral(VITREL_APP_PATH), {});
    }
    ~RunningApp() {
        m_process.kill();
        m_process.waitForFinished(5'000);
    }
    RunningApp(const RunningApp&) = delete;
    RunningApp& operator=(const RunningApp&) = delete;

    // Milliseconds from the start to the first output line holding `text`,
    // or -1 when the app ended or two minutes (slow, sanitized machines) passed.
    double waitFor(const QByteArray& text) {
        while (m_clock.elapsed() < 120'000 && m_process.state() != QProcess::NotRunning) {
            if (const qsizetype at = m_seen.indexOf(text, m_from); at >= 0) {
                m_from = at + text.size();
                return m_seenAt;
            }
            m_process.waitForReadyRead(50);
            const QByteArray more = m_process.readAll();
            if (!more.isEmpty()) {
                m_seen += more;
                m_seenAt = double(m_clock.nsecsElapsed()) / 1e6;
            }
        }
        return -1;
    }

    qint64 pid() const { return m_process.processId(); }
    double elapsedMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }

private:
    QProcess m_process;
    QElapsedTimer m_clock;
    QByteArray m_seen;
    qsizetype m_from = 0;
    double m_seenAt = 0;
};

// Runs `run` over a home with no data and one with three years: five starts
// each (one in a smoke run), with their median and the fastest.
inline int runAppBenchmark(int argc, char** argv, const char* name, void (*run)(benchmark::State&)) {
    QCoreApplication app(argc, argv);
    const int runs = qEnvironmentVariableIsSet("VITREL_BENCH_SMOKE") ? 1 : 5;
    benchmark::RegisterBenchmark(name, run)
        ->Arg(0)
        ->Arg(3 * 365 + 1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(runs)
        ->ComputeStatistics(
            "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace vitrel::bench
