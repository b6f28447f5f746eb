/*
 * Keeps keyed values either in a QSettings file or in a map, a choice fixed at construction. Reads
 * and duplicate checks go through value() and contains(), which pick the backend, so the typed
 * accessors behave alike over both. A write that would change nothing returns early; any other is
 * stored first and then announced with changed(key), so a slot that reads the key back sees the
 * new state. With a file, its permissions are tightened at construction, before a value can be
 * written.
 */
#include "common/Settings.h"

#include "common/PrivateFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace vitrel {

Settings::Settings(QObject* parent) : Settings(std::make_unique<QSettings>(), parent) {}

Settings::Settings(std::unique_ptr<QSettings> settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)) {
    keepPrivate();
}

std::unique_ptr<Settings> Settings::inFile(const QString& path) {
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<Settings>(new Settings(std::make_unique<QSettings>(path, QSettings::IniFormat), nullptr));
}

// QSettings writes its file with the umask's mode, but keeps the mode of a
// file already there: the file is made owner-only before its first write, and
// again after every sync.
void Settings::keepPrivate() {
    const QString path = m_settings->fileName();
    if (path.isEmpty()) return;
    (void)makePrivateFolder(QFileInfo(path).absolutePath());
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        // NewOnly makes the open fail if the file appeared after the check above, so its content
        // is not truncated.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            (void)file.setPermissions(ownerOnly);
            file.close();
        }
        return;
    }
    (void)QFile::setPermissions(path, ownerOnly);
}

// m_settings stays null here, which sync() relies on.
Settings::Settings(InMemoryTag, QObject* parent) : QObject(parent), m_inMemory(true) {}

std::unique_ptr<Settings> Settings::inMemory() {
    return std::unique_ptr<Settings>(new Settings(InMemoryTag{}, nullptr));
}

Settings::~Settings() = default;

QVariant Settings::value(const QString& key) const {
    if (m_inMemory) {
        auto it = m_memory.find(key);
        // A missing key gives an invalid QVariant, whose type matches neither Bool nor QString, so
        // boolValue() and string() return their fallback.
        return it == m_memory.end() ? QVariant() : it->second;
    }
    return m_settings->value(key);
}

bool Settings::contains(const QString& key) const {
    return m_inMemory ? m_memory.count(key) > 0 : m_settings->contains(key);
}

void Settings::setValue(const QString& key, const QVariant& value) {
    // Without contains(), storing an invalid QVariant under a new key would look unchanged and be
    // dropped.
    if (contains(key) && this->value(key) == value) return;
    if (m_inMemory)
        m_memory[key] = value;
    else
        m_settings->setValue(key, value);
    Q_EMIT changed(key);
}

void Settings::remove(const QString& key) {
    if (!contains(key)) return;
    if (m_inMemory)
        m_memory.erase(key);
    else
        m_settings->remove(key);
    Q_EMIT changed(key);
}

bool Settings::boolValue(const QString& key, bool fallback) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        if (s == QStringLiteral("true")) return true;
        if (s == QStringLiteral("false")) return false;
    }
    // The match is exact: "True", "1" or a stored number 1 all end here.
    return fallback;
}

void Settings::setBool(const QString& key, bool value) {
    // Compare as a Bool: a stored "false" text equals false.
    if (contains(key)) {
        const QVariant v = this->value(key);
        const bool isBool = v.typeId() == QMetaType::Bool ||
                            (v.typeId() == QMetaType::QString && (v.toString() == QStringLiteral("true") ||
                                                                  v.toString() == QStringLiteral("false")));
        // The fallback is !value, so it can't pass for a match. Stored "true" with setBool(true)
        // returns here; stored "1" is not a Bool, so it is replaced by true and announced.
        if (isBool && boolValue(key, !value) == value) return;
    }
    if (m_inMemory)
        m_memory[key] = value;
    else
        m_settings->setValue(key, value);
    Q_EMIT changed(key);
}

QString Settings::string(const QString& key, const QString& fallback) const {
    const QVariant v = value(key);
    // No conversion is tried: a stored Bool gives the fallback, not "true".
    if (v.typeId() == QMetaType::QString) return v.toString();
    return fallback;
}

void Settings::setString(const QString& key, const QString& value) {
    setValue(key, value);
}

bool Settings::sync() {
    if (!m_settings) return true;
    m_settings->sync();
    keepPrivate();
    // status() holds the first error QSettings met, so an earlier failure also gives false.
    return m_settings->status() == QSettings::NoError;
}

} // namespace vitrel
