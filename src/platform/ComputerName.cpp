/*
 * Finds the name to show for this computer, preferring the machine-info entry over the host name.
 */
#include "platform/ComputerName.h"

#include <QFile>
#include <QSysInfo>

namespace vitrel {

namespace {

QString unquote(const QString& raw) {
    QString v = raw.trimmed();
    // Single quotes keep backslashes as they are, so this returns before the unescaping below.
    if (v.size() >= 2 && v.front() == u'\'' && v.back() == u'\'') return v.mid(1, v.size() - 2);
    const bool doubleQuoted = v.size() >= 2 && v.front() == u'"' && v.back() == u'"';
    if (doubleQuoted) v = v.mid(1, v.size() - 2);
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        // Drops the backslash and keeps what follows: a\"b gives a"b. A lone backslash at the end
        // stays.
        if (v.at(i) == u'\\' && i + 1 < v.size()) ++i;
        out += v.at(i);
    }
    return out;
}

} // namespace

QString prettyHostName(const QByteArray& machineInfo) {
    const QString text = QString::fromUtf8(machineInfo);
    for (const QString& line : text.split(u'\n')) {
        const QString l = line.trimmed();
        if (l.startsWith(QStringLiteral("PRETTY_HOSTNAME="))) return unquote(l.mid(16));
    }
    return QString();
}

QString computerName() {
    QFile f(QStringLiteral("/etc/machine-info"));
    if (f.open(QIODevice::ReadOnly)) {
        const QString pretty = prettyHostName(f.read(64 * 1024));
        // A missing or empty entry falls through to the host name.
        if (!pretty.isEmpty()) return pretty;
    }
    return QSysInfo::machineHostName();
}

} // namespace vitrel
