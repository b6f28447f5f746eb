#include "common/StoreFile.h"

#include "common/PrivateFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vitrel {

StoreFile::StoreFile(QString path, qint64 maxBytes) : m_path(std::move(path)), m_maxBytes(maxBytes) {}

QString StoreFile::fileName() const {
    return QFileInfo(m_path).fileName();
}

StoreFile::Read StoreFile::read() {
    Read r;
    QFile f(m_path);
    if (!f.exists()) return r;
    if (!f.open(QIODevice::ReadOnly) || f.size() > m_maxBytes) {
        f.close();
        r.state = ReadState::Unreadable;
        r.error = setAside();
        return r;
    }
    r.bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        f.close();
        r.state = ReadState::Unreadable;
        r.bytes.clear();
        r.error = setAside();
        return r;
    }
    r.state = ReadState::Ok;
    return r;
}

QString StoreFile::setAside() {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString base = m_path + QStringLiteral(".unreadable-") + stamp;
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    const QString name = fileName();
    if (QFile::rename(m_path, target)) {
        m_setAsidePath = target;
        m_blocked = false;
        return QStringLiteral("Could not read ") + name + QStringLiteral("; it was kept as ") +
               QFileInfo(target).fileName() + QStringLiteral(".");
    }
    m_blocked = true;
    return QStringLiteral("Could not read ") + name +
           QStringLiteral(", and it could not be moved aside; it will not be overwritten.");
}

Result<void> StoreFile::write(const QByteArray& bytes) {
    const QString name = fileName();
    if (m_blocked)
        return Result<void>::failure(QStringLiteral("Could not save ") + name +
                                     QStringLiteral(": the unreadable file could not be moved aside."));
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QFileInfo(folder).isDir()) makePrivateFolder(folder);
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        return Result<void>::failure(QStringLiteral("Could not save ") + name + QStringLiteral("."));
    }
    // The temporary file is renamed over the old one, so its mode is the file's.
    if (!f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        f.cancelWriting();
        return Result<void>::failure(QStringLiteral("Could not save ") + name + QStringLiteral("."));
    }
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return Result<void>::failure(QStringLiteral("Could not save ") + name + QStringLiteral("."));
    }
    if (!f.commit())
        return Result<void>::failure(QStringLiteral("Could not save ") + name + QStringLiteral("."));
    return {};
}

Result<void> StoreFile::remove() {
    QFile f(m_path);
    if (!f.exists()) return {};
    if (!f.remove())
        return Result<void>::failure(QStringLiteral("Could not delete ") + fileName() + QStringLiteral("."));
    return {};
}

} // namespace vitrel
