#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <unistd.h>
#include <ctime>

namespace vitrel::test {

ZoneGuard::ZoneGuard(const char* zone) {
    m_hadPrevious = qEnvironmentVariableIsSet("TZ");
    m_previous = qgetenv("TZ");
    qputenv("TZ", zone);
    tzset();
}

ZoneGuard::~ZoneGuard() {
    if (m_hadPrevious)
        qputenv("TZ", m_previous);
    else
        qunsetenv("TZ");
    tzset();
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

bool lockFolder(const QString& path, bool locked) {
    if (geteuid() != 0) {
        const auto perms = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
        return QFile::setPermissions(path, locked ? perms : perms | QFileDevice::WriteOwner);
    }
    QProcess p;
    p.start(QStringLiteral("chattr"), {locked ? QStringLiteral("+i") : QStringLiteral("-i"), path});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace vitrel::test
