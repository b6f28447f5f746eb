#include "stores/AppSupport.h"

#include "common/PrivateFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace vitrel::AppSupport {

Result<QString> directory() {
    return directory(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

Result<QString> directory(const QString& base) {
    if (base.isEmpty())
        return Result<QString>::failure(
            QStringLiteral("This computer names no folder for application data, so Vitrel Advisor "
                           "cannot keep the phone's data."));
    const QString folder = QDir(base).filePath(QString::fromLatin1(kFolderName));
    makePrivateFolder(folder);
    return folder;
}

} // namespace vitrel::AppSupport
