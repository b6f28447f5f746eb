#include "stores/AppSupport.h"

#include <QDir>
#include <QStandardPaths>

namespace vitrel::AppSupport {

QString directory() {
    return directory(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString directory(const QString& base) {
    const QString root = base.isEmpty() ? QDir::tempPath() : base;
    const QString folder = QDir(root).filePath(QString::fromLatin1(kFolderName));
    QDir().mkpath(folder);
    return folder;
}

} // namespace vitrel::AppSupport
