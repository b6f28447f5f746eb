#include "common/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <limits>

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
    // At most one byte past the limit is read: a file that keeps growing
    // while it is read (a download in progress) is refused once that byte
    // came, and the buffer is grown by hand so it never passes it either.
    const qint64 most = maxBytes < std::numeric_limits<qint64>::max() ? maxBytes + 1 : maxBytes;
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min(most, qint64(st.st_size) + 1)));
    char chunk[64 * 1024];
    while (bytes.size() < most) {
        const qint64 wanted = std::min(qint64(sizeof chunk), most - bytes.size());
        const ssize_t n = ::read(fd, chunk, size_t(wanted));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return FileReadProblem::Unreadable;
        }
        if (n == 0) break;
        if (bytes.size() + n > bytes.capacity())
            bytes.reserve(
                qsizetype(std::min(most, std::max(qint64(bytes.size()) * 2, qint64(bytes.size()) + n))));
        bytes.append(chunk, qsizetype(n));
    }
    ::close(fd);
    if (bytes.size() > maxBytes) return FileReadProblem::TooLarge;
    return bytes;
}

} // namespace vitrel
