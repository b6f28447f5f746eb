#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

// Small pieces shared by the JSON writers of the report's facts, registry,
// routines and inputs: optional fields written only when present, lists of
// records written in order.
namespace vitrel::reportjson {

inline void put(QJsonObject& o, const QString& key, const std::optional<QString>& v) {
    if (v) o.insert(key, *v);
}
inline void put(QJsonObject& o, const QString& key, const std::optional<double>& v) {
    if (v) o.insert(key, *v);
}
inline void put(QJsonObject& o, const QString& key, const std::optional<qint64>& v) {
    if (v) o.insert(key, *v);
}

template <typename T> QJsonArray array(const std::vector<T>& items) {
    QJsonArray out;
    for (const auto& item : items)
        out.append(item.toJson());
    return out;
}

} // namespace vitrel::reportjson
