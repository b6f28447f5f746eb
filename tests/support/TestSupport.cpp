/*
 * Gives tests control over what surrounds the code they run: the time zone, folders that refuse
 * writes, a port that refuses connections, a cap on file size and the event loop. The zone belongs
 * to the whole process, so guards that overlap must end in reverse order.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <ctime>

namespace vitrel::test {

ZoneGuard::ZoneGuard(const char* zone) {
    // An unset TZ and an empty one mean different things, so being set is remembered apart from
    // the value.
    m_hadPrevious = qEnvironmentVariableIsSet("TZ");
    m_previous = qgetenv("TZ");
    qputenv("TZ", zone);
    tzset();
}

ZoneGuard::~ZoneGuard() {
    if (m_hadPrevious)
        qputenv("TZ", m_previous);
    else
        qunsetenv("TZ");
    tzset();
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

bool lockFolder(const QString& path, bool locked) {
    // Root passes over permission bits, so for root the immutable flag does the locking; it must
    // be cleared before the folder can be deleted.
    if (geteuid() != 0) {
        const auto perms = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
        return QFile::setPermissions(path, locked ? perms : perms | QFileDevice::WriteOwner);
    }
    QProcess p;
    p.start(QStringLiteral("chattr"), {locked ? QStringLiteral("+i") : QStringLiteral("-i"), path});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

quint16 refusingPort() {
    static const quint16 port = [] {
        // The socket is bound but never listens, so connections to its port are refused.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t size = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return quint16(9);
        return quint16(ntohs(address.sin_port)); // the socket stays open, holding the port
    }();
    return port;
}

// The cap is set in a forked child because a lowered hard limit cannot be raised again without
// privilege. What `save` changes in memory never reaches the test; only the exit code does: 1 for
// true, 0 for false, 3 when the cap could not be set. With SIGXFSZ ignored, a write past the cap
// fails instead of killing the child.
std::optional<bool> underFileSizeLimit(qint64 limit, const std::function<bool()>& save) {
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit cap{rlim_t(limit), rlim_t(limit)};
        if (::setrlimit(RLIMIT_FSIZE, &cap) != 0) ::_exit(3);
        ::_exit(save() ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return std::nullopt;
    // A child killed by a signal, or one that left with 3, gives no answer rather than false.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return std::nullopt;
    return WEXITSTATUS(status) == 1;
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void settle(int turns) {
    for (int i = 0; i < turns; ++i)
        QCoreApplication::processEvents();
}

} // namespace vitrel::test
