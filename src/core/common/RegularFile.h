#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QString>

namespace vitrel {

// Why a file the person chose could not be read.
enum class FileReadProblem {
    Unreadable, // missing, not permitted, or an I/O error
    NotAFile,   // a folder, a pipe, a device or a socket
    TooLarge,   // over the caller's limit
};

// The whole of a plain file of at most `maxBytes`. Anything else is refused
// before a byte is read: a pipe would block for ever and a device such as
// /dev/zero never ends.
Result<QByteArray, FileReadProblem> readRegularFile(const QString& path, qint64 maxBytes);

} // namespace vitrel
