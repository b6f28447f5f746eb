#pragma once

#include "report/records/RecordJson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

// Small pieces shared by the JSON of the report's facts, registry, routines
// and inputs: optional fields written only when present, lists of records
// read all or nothing.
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

// An optional number: missing or null is absent; anything but a number fails `f`.
std::optional<double> optionalNumber(const QJsonObject& o, const QString& key, recordjson::Fields& f);

template <typename T> QJsonArray array(const std::vector<T>& items) {
    QJsonArray out;
    for (const auto& item : items)
        out.append(item.toJson());
    return out;
}

// A required array of records; one element that does not read fails `f`.
template <typename T> std::vector<T> list(recordjson::Fields& f, const QString& key) {
    const QJsonValue v = f.value(key);
    std::vector<T> out;
    if (!f.ok()) return out;
    if (!v.isArray()) {
        f.fail();
        return out;
    }
    const QJsonArray items = v.toArray();
    out.reserve(static_cast<size_t>(items.size()));
    for (const QJsonValue& item : items) {
        auto r = T::fromJson(item);
        if (!r) {
            f.fail();
            return {};
        }
        out.push_back(std::move(*r));
    }
    return out;
}

} // namespace vitrel::reportjson
