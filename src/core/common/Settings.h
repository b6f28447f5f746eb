#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <map>
#include <memory>

class QSettings;

namespace vitrel {

// The one owner of the user's settings on the GUI thread. QSettings never
// notifies, so every write goes through here and emits changed(key) when the
// stored value changed. Tests use the in-memory form.
class Settings : public QObject {
    Q_OBJECT
public:
    // Backed by QSettings with the application's organisation and name. The
    // file holds the pairing code: it is readable by its owner only (0600),
    // in an owner-only folder (0700), whatever the umask or an older version left.
    explicit Settings(QObject* parent = nullptr);
    // The same over an INI file of the caller's choosing.
    static std::unique_ptr<Settings> inFile(const QString& path);
    // Backed by a map in memory, for tests.
    static std::unique_ptr<Settings> inMemory();
    ~Settings() override;

    QVariant value(const QString& key) const;
    bool contains(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    // A Bool comes back from an INI file as the text "true"/"false": both forms
    // count; anything else is not a Bool and gives the fallback.
    bool boolValue(const QString& key, bool fallback) const;
    void setBool(const QString& key, bool value);

    // A string value, or absent when missing or not text.
    QString string(const QString& key, const QString& fallback = QString()) const;
    void setString(const QString& key, const QString& value);

    // Writes what changed to the file now; false when the file could not be written.
    bool sync();

Q_SIGNALS:
    void changed(const QString& key);

private:
    struct InMemoryTag {};
    Settings(InMemoryTag, QObject* parent);
    Settings(std::unique_ptr<QSettings> settings, QObject* parent);
    void keepPrivate();

    std::unique_ptr<QSettings> m_settings;
    std::map<QString, QVariant> m_memory;
    bool m_inMemory = false;
};

} // namespace vitrel
