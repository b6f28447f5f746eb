#include "common/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace vitrel {

bool makePrivateFolder(const QString& path) {
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path)) return false;
    // A folder someone else made, even one left open to all, stays theirs:
    // what is written there they can read or replace.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid())
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
}

} // namespace vitrel
