#include "common/RegularFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vitrel {

Result<QByteArray, FileReadProblem> readRegularFile(const QString& path, qint64 maxBytes) {
    // Opened without blocking, so a pipe with no writer cannot hold us, and
    // checked on the open file, so nothing can be swapped in after the check.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return FileReadProblem::Unreadable;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return FileReadProblem::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileReadProblem::NotAFile;
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        return FileReadProblem::TooLarge;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return FileReadProblem::Unreadable;
    }
    // A file that grows while it is read still stops at the limit.
    QByteArray bytes;
    bytes.reserve(qsizetype(st.st_size));
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = file.read(chunk, sizeof chunk);
        if (n < 0) return FileReadProblem::Unreadable;
        if (n == 0) break;
        bytes.append(chunk, qsizetype(n));
        if (bytes.size() > maxBytes) return FileReadProblem::TooLarge;
    }
    return bytes;
}

} // namespace vitrel
