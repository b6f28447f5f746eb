// The phone listener's memory while connections come from ever new addresses:
// each sends a byte that opens no TLS handshake, which the listener counts
// against its address, and closes. What the listener remembers of addresses is
// bounded, and a closed connection leaves nothing behind, so the resident size
// after 100,000 addresses is within a few MB of where it was after the first
// few thousand. Reported: the resident size before and after, its growth, and
// connections a second.
#include "common/Settings.h"
#include "link/SessionListener.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace vitrel;

namespace {

// A line of /proc/self/status in MB ("VmHWM", "VmRSS").
double statusMB(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').front().toDouble() / 1024;
    return -1;
}

// The n-th stranger's address: 127.(1...).x.y, all of which reach loopback.
in_addr_t strangerAddress(int n) {
    const int host = n % 250 + 1;
    const int block = n / 250;
    return htonl((127u << 24) | (quint32(1 + block / 256) << 16) | (quint32(block % 256) << 8) |
                 quint32(host));
}

// Opens `count` connections from new addresses, starting with the `first`-th,
// a batch at a time, each sending one byte that is no TLS record and closing;
// the listener, on this thread, takes them in between batches.
bool strangersCome(quint16 port, int first, int count) {
    constexpr int kBatch = 32;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int done = 0; done < count;) {
        std::vector<int> open;
        for (int i = 0; i < kBatch && done < count; ++i, ++done) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) return false;
            sockaddr_in from{};
            from.sin_family = AF_INET;
            from.sin_addr.s_addr = strangerAddress(first + done);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
                ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
                ::close(fd);
                return false;
            }
            (void)::send(fd, "G", 1, MSG_NOSIGNAL);
            open.push_back(fd);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        for (const int fd : open)
            ::close(fd);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

void ListenerManyAddresses(benchmark::State& state) {
    // The build's smoke run only shows that it runs, past the bound.
    const bool smoke = std::getenv("VITREL_BENCH_SMOKE") != nullptr;
    const int warm = smoke ? 1'000 : 5'000;
    const int addresses = smoke ? 6'000 : int(state.range(0));
    QTemporaryDir dir;
    const std::unique_ptr<Settings> settings = Settings::inMemory();
    SessionListener::Environment env;
    env.settings = settings.get();
    env.dataFolder = dir.path();
    env.address = QHostAddress::LocalHost;
    env.clock = systemClock();
    SessionListener listener(CorpusStore::inFolder(dir.path(), systemClock()), env);
    listener.start();
    double before = 0;
    double after = 0;
    double perSecond = 0;
    for (auto _ : state) {
        if (!strangersCome(listener.port(), 0, warm)) {
            state.SkipWithError("a connection could not be made");
            return;
        }
        before = statusMB("VmRSS");
        QElapsedTimer clock;
        clock.start();
        if (!strangersCome(listener.port(), warm, addresses)) {
            state.SkipWithError("a connection could not be made");
            return;
        }
        perSecond = addresses / (double(clock.nsecsElapsed()) / 1e9);
        QCoreApplication::processEvents();
        after = statusMB("VmRSS");
    }
    state.counters["before_MB"] = before;
    state.counters["after_MB"] = after;
    state.counters["growth_MB"] = after - before;
    state.counters["connections_per_s"] = perSecond;
}
BENCHMARK(ListenerManyAddresses)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
