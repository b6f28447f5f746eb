#include "app/shell/LoginItem.h"

#include "common/StoreFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vitrel::LoginItem {

namespace {

const QString kFileName = QStringLiteral("vitrel-advisor.desktop");

// The value of a key in the [Desktop Entry] group, or empty.
QString entryValue(const QString& text, const QString& key) {
    bool inGroup = false;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inGroup) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || line.left(eq).trimmed() != key) continue;
        return line.mid(eq + 1).trimmed();
    }
    return QString();
}

} // namespace

QString autostartFolder() {
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString base = !config.isEmpty() && QDir::isAbsolutePath(config)
                             ? config
                             : QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/autostart"));
}

QString entryPath() {
    return autostartFolder() + QLatin1Char('/') + kFileName;
}

QString execArgument(const QString& argument) {
    // Inside double quotes a backslash, a double quote, a backquote and a
    // dollar sign are escaped with a backslash; then the whole value goes
    // through the string escapes, which double every backslash again. A
    // percent sign would be read as a field code.
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // A line break would end the key; such a path cannot be started from here.
    quoted.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    quoted.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return quoted;
}

QString entryText(const QString& program) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Vitrel Advisor\n"
                          "Comment=Keeps listening for your iPhone\n"
                          "Exec=") +
           execArgument(program) +
           QStringLiteral("\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n");
}

void set(bool on) {
    const QString path = entryPath();
    if (!on) {
        QFile::remove(path);
        return;
    }
    if (!QDir().mkpath(autostartFolder())) return;
    // Written whole or not at all: a short entry never replaces a good one.
    // The entry is only ever written here, never read back as a store.
    (void)StoreFile(path, systemClock()).write(entryText(QCoreApplication::applicationFilePath()).toUtf8());
}

bool isEnabled() {
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QString text = QString::fromUtf8(file.read(64 * 1024));
    if (entryValue(text, QStringLiteral("Hidden")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return false;
    if (entryValue(text, QStringLiteral("X-GNOME-Autostart-enabled"))
            .compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return true;
}

} // namespace vitrel::LoginItem
