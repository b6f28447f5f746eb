#include "TestSupport.h"

#include <QFile>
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

} // namespace vitrel::test
