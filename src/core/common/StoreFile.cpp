#include "common/StoreFile.h"

#include "common/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QSet>

namespace vitrel {

namespace {

// The paths whose unreadable file could not be moved aside. Kept for the
// process, not per object: a store that loads with one StoreFile and saves with
// another must still be refused.
QMutex g_blockedMutex;
QSet<QString>& blockedPaths() {
    static QSet<QString> paths;
    return paths;
}

QString key(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void setBlocked(const QString& path, bool blocked) {
    QMutexLocker lock(&g_blockedMutex);
    if (blocked)
        blockedPaths().insert(key(path));
    else
        blockedPaths().remove(key(path));
}

bool isBlocked(const QString& path) {
    QMutexLocker lock(&g_blockedMutex);
    return blockedPaths().contains(key(path));
}

} // namespace

StoreFile::StoreFile(QString path, qint64 maxBytes, Clock clock)
    : m_path(std::move(path)), m_maxBytes(maxBytes), m_clock(clock ? std::move(clock) : systemClock()) {}

QString StoreFile::fileName() const {
    return QFileInfo(m_path).fileName();
}

bool StoreFile::blocked() const {
    return isBlocked(m_path);
}

Result<void> StoreFile::fail(const QString& sentence, const QString& detail) {
    m_detail = detail;
    qCDebug(logStores) << "save failed:" << fileName() << detail;
    return Result<void>::failure(sentence);
}

StoreFile::Read StoreFile::read() {
    Read r;
    QFile f(m_path);
    if (!f.exists()) return r;
    if (!f.open(QIODevice::ReadOnly) || f.size() > m_maxBytes) {
        r.detail = f.error() != QFileDevice::NoError ? f.errorString() : QStringLiteral("File too large");
        f.close();
        r.state = ReadState::Unreadable;
        r.error = setAside();
        return r;
    }
    r.bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        r.detail = f.errorString();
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
    const QString stamp = m_clock().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString base = m_path + QStringLiteral(".unreadable-") + stamp;
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    const QString name = fileName();
    QFile file(m_path);
    if (file.rename(target)) {
        m_setAsidePath = target;
        setBlocked(m_path, false);
        qCDebug(logStores) << "set aside:" << name << "as" << QFileInfo(target).fileName();
        return QStringLiteral("Could not read ") + name + QStringLiteral("; it was kept as ") +
               QFileInfo(target).fileName() + QStringLiteral(".");
    }
    m_detail = file.errorString();
    setBlocked(m_path, true);
    qCDebug(logStores) << "could not set aside:" << name << m_detail;
    return QStringLiteral("Could not read ") + name +
           QStringLiteral(", and it could not be moved aside; it will not be overwritten.");
}

StoreFile::Staged::Staged(std::unique_ptr<QSaveFile> file, QString name)
    : m_file(std::move(file)), m_name(std::move(name)) {}
StoreFile::Staged::Staged(Staged&&) noexcept = default;
StoreFile::Staged& StoreFile::Staged::operator=(Staged&&) noexcept = default;
StoreFile::Staged::~Staged() {
    if (m_file) m_file->cancelWriting();
}

Result<void> StoreFile::Staged::commit() {
    if (!m_file) return Result<void>::failure(QStringLiteral("Could not save ") + m_name + QStringLiteral("."));
    const bool ok = m_file->commit();
    const QString reason = m_file->errorString();
    m_file.reset();
    if (!ok) {
        qCDebug(logStores) << "commit failed:" << m_name << reason;
        return Result<void>::failure(QStringLiteral("Could not save ") + m_name + QStringLiteral("."));
    }
    return {};
}

Result<StoreFile::Staged> StoreFile::stage(const QByteArray& bytes) {
    const QString name = fileName();
    const QString failed = QStringLiteral("Could not save ") + name + QStringLiteral(".");
    if (blocked()) {
        m_detail.clear();
        return Result<Staged>::failure(QStringLiteral("Could not save ") + name +
                                       QStringLiteral(": the unreadable file could not be moved aside."));
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    auto f = std::make_unique<QSaveFile>(m_path);
    if (!f->open(QIODevice::WriteOnly)) return Result<Staged>::failure(fail(failed, f->errorString()).error());
    if (f->write(bytes) != bytes.size()) {
        const QString reason = f->errorString();
        f->cancelWriting();
        return Result<Staged>::failure(fail(failed, reason).error());
    }
    return Staged(std::move(f), name);
}

Result<void> StoreFile::commitAll(std::vector<Staged>& staged) {
    for (Staged& s : staged)
        if (auto done = s.commit(); !done) return done;
    return {};
}

Result<void> StoreFile::write(const QByteArray& bytes) {
    auto staged = stage(bytes);
    if (!staged) return Result<void>::failure(staged.error());
    QSaveFile* file = staged.value().m_file.get();
    if (!file->commit()) {
        const QString reason = file->errorString();
        staged.value().m_file.reset();
        return fail(QStringLiteral("Could not save ") + fileName() + QStringLiteral("."), reason);
    }
    staged.value().m_file.reset();
    m_detail.clear();
    return {};
}

Result<void> StoreFile::remove() {
    QFile f(m_path);
    if (!f.exists()) {
        setBlocked(m_path, false);
        return {};
    }
    if (!f.remove()) {
        m_detail = f.errorString();
        qCDebug(logStores) << "delete failed:" << fileName() << m_detail;
        return Result<void>::failure(QStringLiteral("Could not delete ") + fileName() + QStringLiteral("."));
    }
    // The unreadable file is gone by the person's own command: nothing is left to protect.
    setBlocked(m_path, false);
    return {};
}

} // namespace vitrel
