#include "common/StoreFile.h"

#include "common/Log.h"
#include "common/PrivateFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QSet>

#include <cerrno>
#include <cstring>

#include <unistd.h>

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

// One key per file, however its folder is spelled: through a symlinked
// folder or "..", the same file must still be refused.
QString key(const QString& path) {
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty()) return QDir::cleanPath(info.absoluteFilePath());
    return folder + QLatin1Char('/') + info.fileName();
}

QMutex g_faultMutex;
std::function<bool(const QString&)>& renameFault() {
    static std::function<bool(const QString&)> fault;
    return fault;
}

bool renameFails(const QString& path) {
    QMutexLocker lock(&g_faultMutex);
    return renameFault() && renameFault()(path);
}

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// While a group of files is put in place, each old file is kept under this
// second name, so a failure part way can put every one back.
QString keptName(const QString& path) {
    return path + QStringLiteral(".previous");
}

// A second name for the file at `path`: a hard link, or a copy where the file
// system has none. False when neither could be made.
bool keepPrevious(const QString& path, const QString& kept) {
    QFile::remove(kept);
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) == 0) return true;
    return QFile::copy(path, kept);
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

StoreFile::StoreFile(QString path, Clock clock, qint64 maxBytes)
    : m_path(std::move(path)), m_maxBytes(maxBytes), m_clock(std::move(clock)) {
    Q_ASSERT_X(m_clock, "StoreFile", "a store file needs the caller's clock");
}

QString StoreFile::fileName() const {
    return QFileInfo(m_path).fileName();
}

bool StoreFile::hasFolder() const {
    return QDir::isAbsolutePath(m_path);
}

bool StoreFile::blocked() const {
    return isBlocked(m_path);
}

Result<void> StoreFile::fail(const QString& sentence, const QString& detail) {
    m_detail = detail;
    qCWarning(logStores).noquote() << QStringLiteral("Could not save %1: %2").arg(fileName(), detail);
    return Result<void>::failure(sentence);
}

StoreFile::Read StoreFile::read() {
    Read r;
    m_detail.clear();
    if (!hasFolder()) return r;
    QFile f(m_path);
    if (!f.exists()) return r;
    if (!f.open(QIODevice::ReadOnly) || f.size() > m_maxBytes) {
        r.detail = f.error() != QFileDevice::NoError ? f.errorString() : QStringLiteral("File too large");
        f.close();
        r.state = ReadState::Unreadable;
        m_detail = r.detail;
        r.error = setAside();
        return r;
    }
    r.bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        r.detail = f.errorString();
        f.close();
        r.state = ReadState::Unreadable;
        r.bytes.clear();
        m_detail = r.detail;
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
    // The system's reason, when reading the file just failed.
    const QString why = m_detail.isEmpty() ? QString() : QStringLiteral(" (") + m_detail + QLatin1Char(')');
    QFile file(m_path);
    if (file.rename(target)) {
        m_setAsidePath = target;
        setBlocked(m_path, false);
        qCWarning(logStores).noquote() << QStringLiteral("Could not read %1%2; it was kept as %3")
                                              .arg(name, why, QFileInfo(target).fileName());
        return QStringLiteral("Could not read ") + name + QStringLiteral("; it was kept as ") +
               QFileInfo(target).fileName() + QStringLiteral(".");
    }
    m_detail = file.errorString();
    setBlocked(m_path, true);
    qCWarning(logStores).noquote() << QStringLiteral(
                                          "Could not read %1%2, and it could not be moved aside: %3")
                                          .arg(name, why, m_detail);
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

void StoreFile::setRenameFaultForTests(std::function<bool(const QString& path)> fails) {
    QMutexLocker lock(&g_faultMutex);
    renameFault() = std::move(fails);
}

Result<void> StoreFile::Staged::commit() {
    if (!m_file) return Result<void>::failure(QStringLiteral("Could not save ") + m_name + QStringLiteral("."));
    const bool faulted = renameFails(m_file->fileName());
    const bool ok = !faulted && m_file->commit();
    const QString reason = faulted ? QStringLiteral("the rename failed") : m_file->errorString();
    m_file.reset();
    if (!ok) {
        qCWarning(logStores).noquote() << QStringLiteral("Could not save %1: %2").arg(m_name, reason);
        return Result<void>::failure(QStringLiteral("Could not save ") + m_name + QStringLiteral("."));
    }
    return {};
}

Result<StoreFile::Staged> StoreFile::stage(const QByteArray& bytes) {
    const QString name = fileName();
    const QString failed = QStringLiteral("Could not save ") + name + QStringLiteral(".");
    if (!hasFolder())
        return Result<Staged>::failure(
            fail(failed, QStringLiteral("There is no private data folder.")).error());
    if (blocked()) {
        m_detail.clear();
        qCWarning(logStores).noquote()
            << QStringLiteral("Could not save %1: the unreadable file could not be moved aside").arg(name);
        return Result<Staged>::failure(QStringLiteral("Could not save ") + name +
                                       QStringLiteral(": the unreadable file could not be moved aside."));
    }
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QFileInfo(folder).isDir()) makePrivateFolder(folder);
    auto f = std::make_unique<QSaveFile>(m_path);
    if (!f->open(QIODevice::WriteOnly)) return Result<Staged>::failure(fail(failed, f->errorString()).error());
    // The temporary file is renamed over the old one, so its mode is the file's.
    if (!f->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const QString reason = f->errorString();
        f->cancelWriting();
        return Result<Staged>::failure(fail(failed, reason).error());
    }
    // QSaveFile::commit() does not notice a failed flush of its buffer and
    // would put a short file in place: every byte must be in the file, and on
    // the disk, before it may be committed.
    if (f->write(bytes) != bytes.size() || !f->flush()) {
        const QString reason = f->errorString();
        f->cancelWriting();
        return Result<Staged>::failure(fail(failed, reason).error());
    }
    if (::fsync(f->handle()) != 0) {
        const QString reason = systemReason(errno);
        f->cancelWriting();
        return Result<Staged>::failure(fail(failed, reason).error());
    }
    return Staged(std::move(f), name);
}

Result<void> StoreFile::commitAll(std::vector<Staged>& staged, std::size_t* failedAt) {
    if (failedAt) *failedAt = 0;
    if (staged.size() == 1) return staged.front().commit();
    // Every old file keeps a second name until each new one is in place, so a
    // rename that fails part way puts the earlier ones back: the files are
    // all old or all new.
    struct Previous {
        QString path;
        QString kept; // empty: there was no file
    };
    std::vector<Previous> previous;
    const auto dropKept = [&previous] {
        for (const Previous& p : previous)
            if (!p.kept.isEmpty()) QFile::remove(p.kept);
    };
    for (const Staged& s : staged) {
        if (!s.m_file) {
            if (failedAt) *failedAt = previous.size();
            dropKept();
            return Result<void>::failure(QStringLiteral("Could not save ") + s.m_name + QStringLiteral("."));
        }
        Previous p{s.m_file->fileName(), QString()};
        if (QFileInfo::exists(p.path)) {
            p.kept = keptName(p.path);
            if (!keepPrevious(p.path, p.kept)) {
                qCWarning(logStores).noquote()
                    << QStringLiteral("Could not save %1: the previous file could not be kept").arg(s.m_name);
                QFile::remove(p.kept);
                if (failedAt) *failedAt = previous.size();
                dropKept();
                return Result<void>::failure(QStringLiteral("Could not save ") + s.m_name + QStringLiteral("."));
            }
        }
        previous.push_back(std::move(p));
    }
    for (std::size_t i = 0; i < staged.size(); ++i) {
        if (auto done = staged[i].commit(); !done) {
            if (failedAt) *failedAt = i;
            for (std::size_t j = 0; j < i; ++j) {
                const Previous& p = previous[j];
                const bool back = p.kept.isEmpty()
                                      ? QFile::remove(p.path)
                                      : ::rename(QFile::encodeName(p.kept).constData(),
                                                 QFile::encodeName(p.path).constData()) == 0;
                if (!back)
                    qCWarning(logStores).noquote()
                        << QStringLiteral("Could not put back %1 after a failed save")
                               .arg(QFileInfo(p.path).fileName());
            }
            for (std::size_t j = i; j < staged.size(); ++j)
                if (!previous[j].kept.isEmpty()) QFile::remove(previous[j].kept);
            return done;
        }
    }
    dropKept();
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
    if (!hasFolder()) return {};
    // A copy kept while a group of files was put in place, left by a crash,
    // holds the same data and goes with it.
    QFile::remove(keptName(m_path));
    QFile f(m_path);
    if (!f.exists()) {
        setBlocked(m_path, false);
        return {};
    }
    if (!f.remove()) {
        m_detail = f.errorString();
        qCWarning(logStores).noquote() << QStringLiteral("Could not delete %1: %2").arg(fileName(), m_detail);
        return Result<void>::failure(QStringLiteral("Could not delete ") + fileName() + QStringLiteral("."));
    }
    // The unreadable file is gone by the person's own command: nothing is left to protect.
    setBlocked(m_path, false);
    return {};
}

} // namespace vitrel
