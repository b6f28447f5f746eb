// The app's settled memory, with three years of phone-written data in the
// stores and with none: the real app started under the offscreen platform as
// the start-up benchmark starts it, left until its first boards are built and
// it has stopped working, then its resident size (VmRSS) and its peak (VmHWM)
// read from /proc. Counters, in MB; the time is the wait itself.
#include "BenchApp.h"

#include <benchmark/benchmark.h>

#include <QThread>

using namespace vitrel;

namespace {

QByteArray procFile(qint64 pid, const char* name) {
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A field of /proc/<pid>/status in MB ("VmRSS", "VmHWM"), or -1.
double statusMB(qint64 pid, const char* field) {
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : procFile(pid, "status").split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').front().toDouble() / 1024;
    return -1;
}

// The CPU time the process has used, in clock ticks (user + system), or -1.
qint64 cpuTicks(qint64 pid) {
    const QByteArray stat = procFile(pid, "stat");
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th of them.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    return fields[11].toLongLong() + fields[12].toLongLong();
}

// Waits until the process used no CPU for a whole second; false when it never did in a minute.
bool waitUntilIdle(qint64 pid) {
    qint64 last = cpuTicks(pid);
    int quiet = 0;
    for (int i = 0; i < 600 && quiet < 4; ++i) {
        QThread::msleep(250);
        const qint64 now = cpuTicks(pid);
        if (now < 0) return false;
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
    return quiet >= 4;
}

void SettledAppMemory(benchmark::State& state) {
    const bench::AppHome home(state.range(0) ? bench::benchDays(int(state.range(0))) : 0);
    for (auto _ : state) {
        bench::RunningApp app(home);
        if (app.waitFor("first paint") < 0 || (state.range(0) && app.waitFor("boards built") < 0) ||
            !waitUntilIdle(app.pid())) {
            state.SkipWithError("the app never settled");
            return;
        }
        state.SetIterationTime(app.elapsedMs() / 1000);
        state.counters["settled_MB"] = statusMB(app.pid(), "VmRSS");
        state.counters["peak_MB"] = statusMB(app.pid(), "VmHWM");
    }
}

} // namespace

int main(int argc, char** argv) {
    return bench::runAppBenchmark(argc, argv, "SettledAppMemory", SettledAppMemory);
}
