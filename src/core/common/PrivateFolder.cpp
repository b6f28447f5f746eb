#include "common/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vitrel {

bool makePrivateFolder(const QString& path) {
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path)) return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
}

} // namespace vitrel
