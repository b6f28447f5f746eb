#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// Strict readers of the report records' own JSON. A required field that is
// missing, null or of another JSON type is a failure; an optional one that is
// missing or null is absent, and of another type a failure. A Bool is never a
// number and a number never a Bool.
namespace vitrel::recordjson {

// Collects the first failure, so a record reader can read every field and
// check once at the end.
class Fields {
public:
    explicit Fields(const QJsonObject& object) : m_object(object) {}

    bool ok() const { return m_ok; }

    QString text(const QString& key);
    double number(const QString& key);
    qint64 integer(const QString& key);
    bool flag(const QString& key);
    QStringList texts(const QString& key);
    // The raw JSON value of a required key (an object or array read elsewhere).
    QJsonValue value(const QString& key);

    std::optional<QString> optionalText(const QString& key);
    std::optional<qint64> optionalInteger(const QString& key);

    // Marks the record failed (a nested record or raw text did not read).
    void fail() { m_ok = false; }

private:
    bool present(const QJsonValue& v) const { return !v.isUndefined() && !v.isNull(); }

    QJsonObject m_object;
    bool m_ok = true;
};

QJsonArray textArray(const QStringList& list);

} // namespace vitrel::recordjson
