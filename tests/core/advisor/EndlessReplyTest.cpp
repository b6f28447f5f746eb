// A model server that never stops sending: whether its body is chunked or
// gzip, fast or a trickle, the call ends with the cap's or the time-out's
// text, soon, and without holding more than the cap's worth of memory.
#include "advisor/HttpPost.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime answers this; gcc ships no header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

namespace vitrel {
namespace {

using namespace std::chrono_literals;

// The bytes the process holds on its heap now, the sanitizer's quarantine
// left out: what a reply kept in memory shows here.
qint64 heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = ::mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}

// The highest heap use seen while it lives, sampled on a thread of its own.
class HeapWatch {
public:
    HeapWatch() : m_start(heapInUse()), m_peak(m_start) {
        m_thread = std::thread([this] {
            while (!m_stop) {
                const qint64 now = heapInUse();
                qint64 peak = m_peak.load();
                while (now > peak && !m_peak.compare_exchange_weak(peak, now)) {
                }
                std::this_thread::sleep_for(2ms);
            }
        });
    }
    ~HeapWatch() { stop(); }
    // The growth over the start at its highest.
    qint64 growth() {
        stop();
        return m_peak - m_start;
    }

private:
    void stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }

    qint64 m_start;
    std::atomic<qint64> m_peak;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The process's resident memory in bytes, from /proc/self/status ("VmRSS",
// "VmHWM"); -1 when it cannot be read.
qint64 statusBytes(const char* field) {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    qint64 kib = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            kib = std::atoll(line + length + 1);
            break;
        }
    }
    std::fclose(status);
    return kib < 0 ? -1 : kib * 1024;
}

// The highest resident size seen while it lives, sampled on a thread of its own.
class ResidentWatch {
public:
    ResidentWatch() : m_peak(statusBytes("VmRSS")) {
        m_thread = std::thread([this] {
            while (!m_stop) {
                const qint64 now = statusBytes("VmRSS");
                if (now > m_peak) m_peak = now;
                std::this_thread::sleep_for(2ms);
            }
        });
    }
    ~ResidentWatch() { stop(); }
    qint64 peak() {
        stop();
        return m_peak;
    }

private:
    void stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }

    std::atomic<qint64> m_peak;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

enum class Body { Chunked, Gzip };

// An HTTP server on a thread of its own, as a real one is: it answers the
// first request with a 200 whose chunked body never ends, as fast as the
// client takes it or a little at a time, until the client goes.
class EndlessServer {
public:
    EndlessServer(Body body, std::chrono::milliseconds pause, int bytesPerChunk)
        : m_body(body), m_pause(pause), m_bytesPerChunk(bytesPerChunk) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        const bool listening = m_listener >= 0 &&
                               ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                               ::listen(m_listener, 4) == 0 &&
                               ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        EXPECT_TRUE(listening);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }

    ~EndlessServer() {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        // A client that stopped reading leaves a send waiting: it ends too.
        if (const int client = m_client; client >= 0) ::shutdown(client, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }

    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }
    qint64 sent() const { return m_sent; }
    // Whether the client closed the connection while the server was still sending.
    bool closedByClient() const { return m_closedByClient; }

private:
    void serve() {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        m_client = client;
        // The request's head is enough: its small body is left unread.
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, qsizetype(n));
        }
        QByteArray head =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n";
        if (m_body == Body::Gzip) head += "Content-Encoding: gzip\r\n";
        head += "\r\n";
        bool open = sendAll(client, head);
        // A gzip member's header, then stored deflate blocks that are never the last.
        if (open && m_body == Body::Gzip)
            open = sendChunk(client, QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10));
        const QByteArray text(m_bytesPerChunk, 'a');
        while (open && !m_stop) {
            QByteArray payload = text;
            if (m_body == Body::Gzip) {
                const quint16 size = quint16(text.size());
                const char block[5] = {0, char(size & 0xff), char(size >> 8), char(~size & 0xff),
                                       char((~size >> 8) & 0xff)};
                payload = QByteArray(block, 5) + text;
            }
            open = sendChunk(client, payload);
            if (m_pause.count() > 0) std::this_thread::sleep_for(m_pause);
        }
        if (!open && !m_stop) m_closedByClient = true;
        m_client = -1;
        ::close(client);
    }

    bool sendChunk(int client, const QByteArray& payload) {
        return sendAll(client, QByteArray::number(payload.size(), 16) + "\r\n" + payload + "\r\n");
    }

    bool sendAll(int client, const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            if (m_stop) return false;
            const ssize_t n =
                ::send(client, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += n;
            m_sent += n;
        }
        return true;
    }

    Body m_body;
    std::chrono::milliseconds m_pause;
    int m_bytesPerChunk;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_sent{0};
    std::atomic<int> m_client{-1};
    std::atomic<bool> m_closedByClient{false};
    std::thread m_thread;
};

} // namespace

TEST(EndlessReply, EndsWithTheCapOrTheTimeOutAndHoldsNoMoreThanTheCap) {
    struct Case {
        const char* name;
        Body body;
        std::chrono::milliseconds pause;
        int bytesPerChunk;
        double timeoutSeconds;
        QString text;
    };
    const QString tooLarge = QStringLiteral("The reply was too large (over 16 MB).");
    const QString timedOut = QStringLiteral("The request timed out.");
    const Case cases[] = {
        {"chunked, fast", Body::Chunked, 0ms, 60000, 30, tooLarge},
        {"gzip, fast", Body::Gzip, 0ms, 60000, 30, tooLarge},
        // Bytes keep coming, so no wait for progress ever ends the call: the
        // call's own time does.
        {"chunked, a trickle", Body::Chunked, 20ms, 200, 1.5, timedOut},
        {"gzip, a trickle", Body::Gzip, 20ms, 200, 1.5, timedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndlessServer server(c.body, c.pause, c.bytesPerChunk);
        HeapWatch heap;
        QElapsedTimer took;
        took.start();
        const AdvisorResult<QByteArray> r = QCoro::waitFor(
            Http::post(server.base(), "{\"a\":1}", {{"content-type", "application/json"}}, c.timeoutSeconds));
        const qint64 ms = took.elapsed();
        const qint64 growth = heap.growth();
        std::cout << c.name << ": " << ms << " ms, " << server.sent() / 1024 << " KiB sent, heap grew "
                  << growth / (1024 * 1024) << " MiB\n";
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().description(), c.text);
        EXPECT_LT(ms, qint64(c.timeoutSeconds * 1000) + 3000);
        EXPECT_LT(growth, qint64(100) << 20);
    }
}

// Every model call is a POST, and Qt gave a POST's reply no read limit: an
// endless chunked body was taken in as fast as it came, past every cap, while
// the reader saw none of it. The call now ends at the cap, its connection is
// closed, and the process stays small while it runs. The call runs in a
// process of its own (this test again), where the sanitizer keeps none of what
// was freed, so the resident size shows what the call holds.
TEST(EndlessReply, APostAnsweredWithEndless100kBChunksStopsAtTheCapInASmallProcess) {
    const char* const kChild = "VITREL_ENDLESS_POST_CHILD";
    if (qEnvironmentVariableIsEmpty(kChild)) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChild), QStringLiteral("1"));
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("quarantine_size_mb=0"));
        const testing::TestInfo* self = testing::UnitTest::GetInstance()->current_test_info();
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=%1.%2")
                         .arg(QLatin1String(self->test_suite_name()), QLatin1String(self->name()))});
        ASSERT_TRUE(child.waitForStarted(10000));
        if (!child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished(5000);
            FAIL() << "the call did not end";
        }
        const std::string output = child.readAll().toStdString();
        std::cout << output;
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        return;
    }

    EndlessServer server(Body::Chunked, 0ms, 100'000);
    const qint64 start = statusBytes("VmRSS");
    ResidentWatch resident;
    QElapsedTimer took;
    took.start();
    const AdvisorResult<QByteArray> r =
        QCoro::waitFor(Http::post(server.base(), "{\"a\":1}", {{"content-type", "application/json"}}, 30));
    const qint64 ms = took.elapsed();
    // The connection is closed with the call, not left open to a server still sending.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.closedByClient(); }, 5000));
    const qint64 peak = resident.peak();
    std::cout << ms << " ms, " << server.sent() / 1024 << " KiB sent; resident " << start / (1024 * 1024)
              << " MiB at the start, at most " << peak / (1024 * 1024) << " MiB\n";
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().description(), QStringLiteral("The reply was too large (over 16 MB)."));
    EXPECT_LT(ms, 10'000);
    ASSERT_GT(start, 0);
    EXPECT_LT(peak - start, qint64(100) << 20);
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizer's own shadow memory is most of a sanitized process.
    EXPECT_LT(peak, qint64(100) << 20);
#endif
}

} // namespace vitrel
