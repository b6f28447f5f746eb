/*
 * Turns the system's application data location, or a given base, into the path of the
 * application's own folder, and makes that folder private before the path is returned; otherwise
 * the caller gets a failure sentence.
 */
#include "stores/AppSupport.h"

#include "common/PrivateFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace vitrel::AppSupport {

Result<QString> privateFolderMissing(const QString& folder) {
    return Result<QString>::failure(QStringLiteral("Vitrel Advisor could not make a private data folder at ") +
                                    QDir::toNativeSeparators(folder) +
                                    QStringLiteral(", so it keeps none of the phone's data."));
}

Result<QString> directory() {
    return directory(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

Result<QString> directory(const QString& base) {
    // An empty base would make the path relative, and the folder would land in the process's
    // current directory.
    if (base.isEmpty())
        return Result<QString>::failure(
            QStringLiteral("This computer names no folder for application data, so Vitrel Advisor "
                           "cannot keep the phone's data."));
    const QString folder = QDir(base).filePath(QString::fromLatin1(kFolderName));
    if (!makePrivateFolder(folder)) return privateFolderMissing(folder);
    return folder;
}

} // namespace vitrel::AppSupport
