#include "health/HealthRows.h"

#include "common/Json.h"
#include "health/TextOrder.h"

#include <QJsonArray>

#include <map>
#include <optional>

namespace vitrel::HealthRows {

namespace {

// The array under `key` when it holds only objects; otherwise nothing.
std::optional<QJsonArray> objectArray(const PhoneLibrary& library, const QString& key) {
    const auto it = library.find(key);
    if (it == library.end()) return std::nullopt;
    const auto parsed = json::parse(it->second.toUtf8());
    if (!parsed || !parsed->isArray()) return std::nullopt;
    QJsonArray array = parsed->toArray();
    for (const QJsonValue& v : array)
        if (!v.isObject()) return std::nullopt;
    return array;
}

} // namespace

std::vector<DayRow> daily(const PhoneLibrary& library) {
    std::map<QString, DayRow, TextLess> byDate;
    for (const QString* key : {&historyKey, &summariesKey}) {
        const auto array = objectArray(library, *key);
        if (!array) continue;
        for (const QJsonValue& v : *array) {
            const QJsonObject element = v.toObject();
            const QJsonValue date = element.value(QStringLiteral("date"));
            if (!date.isString()) continue;
            DayRow& row = byDate[textKey(date.toString())];
            for (auto it = element.begin(); it != element.end(); ++it)
                row.insert(it.key(), it.value());
        }
    }
    std::vector<DayRow> rows;
    rows.reserve(byDate.size());
    for (auto& [date, row] : byDate)
        rows.push_back(std::move(row));
    return rows;
}

} // namespace vitrel::HealthRows
