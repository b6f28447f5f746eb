#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace vitrel::test {

// A QString of UTF-8 test text.
inline QString qs(const char* utf8) {
    return QString::fromUtf8(utf8);
}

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

// Makes a folder refuse new files and renames: permissions for a normal user;
// root ignores those, so there the folder is made immutable when the file
// system allows it. False when it could not be done (the caller skips).
bool lockFolder(const QString& path, bool locked);

// A loopback port that refuses every connection for the whole run: bound but
// never listening, so no other program can take it over (a port merely closed
// again can be handed to a parallel test and then answer, or hang).
quint16 refusingPort();

// Runs `save` in a forked child whose files may not grow past `limit` bytes
// (RLIMIT_FSIZE, with SIGXFSZ ignored so a write fails with EFBIG instead of
// killing the child). What `save` returns, or nothing when the child died.
// The child does nothing but `save` and leaves at once, so no Qt thread or
// destructor runs in it.
std::optional<bool> underFileSizeLimit(qint64 limit, const std::function<bool()>& save);

// The files of a folder, sorted ("" entries and folders left out).
QStringList filesIn(const QString& folder);

// Lets the event loop run `turns` times: queued calls and timers already due.
void settle(int turns);

} // namespace vitrel::test
