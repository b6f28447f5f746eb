#include "common/RegularFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vitrel;

namespace {

bool writeFile(const QString& path, qint64 bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(QByteArray(bytes, 'x')) == bytes;
}

// The bytes this process has asked read() and its kin for so far.
qint64 bytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    qint64 value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

// Appends to a file from a thread of its own as soon as someone reads it, as
// a download in progress does, until stopped.
class Appender {
public:
    explicit Appender(const QString& path) : m_path(QFile::encodeName(path).toStdString()) {
        m_watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        EXPECT_GE(::inotify_add_watch(m_watch, m_path.c_str(), IN_ACCESS), 0);
        m_thread = std::thread([this] { run(); });
    }
    ~Appender() {
        m_stop = true;
        m_thread.join();
        ::close(m_watch);
    }

private:
    void run() {
        pollfd read{m_watch, POLLIN, 0};
        while (!m_stop && ::poll(&read, 1, 10) <= 0) {
        }
        std::ofstream out(m_path, std::ios::binary | std::ios::app);
        const std::string block(1 << 20, 'y');
        for (int i = 0; i < 16 && !m_stop && out.write(block.data(), std::streamsize(block.size())); ++i)
            out.flush();
    }

    std::string m_path;
    int m_watch = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

TEST(RegularFile, ReadsPlainFilesUpToTheLimitAndRefusesTheRest) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString atLimit = dir.filePath(QStringLiteral("at-limit"));
    const QString overLimit = dir.filePath(QStringLiteral("over-limit"));
    const QString empty = dir.filePath(QStringLiteral("empty"));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_TRUE(writeFile(atLimit, 1000));
    ASSERT_TRUE(writeFile(overLimit, 1001));
    ASSERT_TRUE(writeFile(empty, 0));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const auto at = readRegularFile(atLimit, 1000);
    ASSERT_TRUE(at.ok());
    EXPECT_EQ(at.value(), QByteArray(1000, 'x'));
    const auto none = readRegularFile(empty, 0);
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.value().isEmpty());

    struct Case {
        const char* name;
        QString path;
        qint64 limit;
        FileReadProblem problem;
    };
    const Case cases[] = {
        {"one byte over", overLimit, 1000, FileReadProblem::TooLarge},
        // It says it holds nothing, and holds more than the limit.
        {"a file larger than it says", QStringLiteral("/proc/self/status"), 100, FileReadProblem::TooLarge},
        {"a folder", dir.path(), 1000, FileReadProblem::NotAFile},
        {"a pipe with no writer", fifo, 1000, FileReadProblem::NotAFile},
        {"missing", dir.filePath(QStringLiteral("missing")), 1000, FileReadProblem::Unreadable},
    };
    for (const Case& c : cases) {
        const auto r = readRegularFile(c.path, c.limit);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error(), c.problem) << c.name;
    }
}

// A file that keeps growing while it is read is refused once it passes the
// limit, and no more than one byte past the limit is ever read.
TEST(RegularFile, AFileGrowingWhileItIsReadStopsOneBytePastTheLimit) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("download"));
    constexpr qint64 kLimit = qint64(32) << 20;
    // The appender must get going before the reader reaches the end: rarely
    // it does not, and the read is tried again.
    bool grewWhileRead = false;
    for (int attempt = 0; attempt < 5 && !grewWhileRead; ++attempt) {
        ASSERT_TRUE(writeFile(path, kLimit - 1));
        Appender appender(path);
        const qint64 before = bytesRead();
        const auto r = readRegularFile(path, kLimit);
        const qint64 read = bytesRead() - before;
        if (r.ok()) continue;
        EXPECT_EQ(r.error(), FileReadProblem::TooLarge);
        grewWhileRead = true;
        EXPECT_GE(read, kLimit + 1);
        // The appender's own reads of its events are a few bytes.
        EXPECT_LE(read, kLimit + 1 + 4096);
    }
    EXPECT_TRUE(grewWhileRead);
}
