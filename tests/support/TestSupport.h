#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace vitrel::test {

// Pins the process time zone for the lifetime of the object (TZ plus tzset),
// restoring the previous one afterwards, so day keys do not depend on the machine.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone);
    ~ZoneGuard();
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;

private:
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

QByteArray readAll(const QString& path);
bool writeAll(const QString& path, const QByteArray& bytes);

} // namespace vitrel::test
