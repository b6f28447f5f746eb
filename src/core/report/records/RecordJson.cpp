/*
 * Reads typed fields out of one JSON object and remembers whether any read failed. A failed read
 * returns an empty or zero value and clears the shared m_ok flag, which no method sets back, so
 * the caller may read everything first but must check ok() before using the results.
 */
#include "report/records/RecordJson.h"

#include "common/Json.h"

#include <cmath>

namespace vitrel::recordjson {

QString Fields::text(const QString& key) {
    const QJsonValue v = m_object.value(key);
    if (!v.isString()) {
        m_ok = false;
        return {};
    }
    return v.toString();
}

double Fields::number(const QString& key) {
    const QJsonValue v = m_object.value(key);
    // The finite test keeps infinity and NaN out of the records.
    if (!v.isDouble() || !std::isfinite(v.toDouble())) {
        m_ok = false;
        return 0;
    }
    return v.toDouble();
}

qint64 Fields::integer(const QString& key) {
    const auto n = json::strictInteger(m_object.value(key));
    if (!n) {
        m_ok = false;
        return 0;
    }
    return *n;
}

bool Fields::flag(const QString& key) {
    const QJsonValue v = m_object.value(key);
    if (!v.isBool()) {
        m_ok = false;
        return false;
    }
    return v.toBool();
}

QStringList Fields::texts(const QString& key) {
    const QJsonValue v = m_object.value(key);
    if (!v.isArray()) {
        m_ok = false;
        return {};
    }
    QStringList out;
    for (const QJsonValue& item : v.toArray()) {
        if (!item.isString()) {
            m_ok = false;
            // One item of another type discards the texts gathered so far, so no partial list is
            // returned.
            return {};
        }
        out.append(item.toString());
    }
    return out;
}

QJsonValue Fields::value(const QString& key) {
    const QJsonValue v = m_object.value(key);
    // Only presence is checked; the type is left to the caller.
    if (!present(v)) m_ok = false;
    return v;
}

std::optional<QString> Fields::optionalText(const QString& key) {
    const QJsonValue v = m_object.value(key);
    if (!present(v)) return std::nullopt;
    if (!v.isString()) {
        m_ok = false;
        return std::nullopt;
    }
    return v.toString();
}

std::optional<qint64> Fields::optionalInteger(const QString& key) {
    const QJsonValue v = m_object.value(key);
    if (!present(v)) return std::nullopt;
    const auto n = json::strictInteger(v);
    // Absent and malformed both return nothing; only ok() tells them apart.
    if (!n) m_ok = false;
    return n;
}

QJsonArray textArray(const QStringList& list) {
    QJsonArray out;
    for (const QString& s : list)
        out.append(s);
    return out;
}

} // namespace vitrel::recordjson
