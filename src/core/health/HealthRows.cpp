#include "health/HealthRows.h"

#include "common/Json.h"
#include "health/TextOrder.h"

#include <QJsonArray>

#include <map>

namespace vitrel::HealthRows {

namespace {

// True when the value is an array holding only objects.
bool isObjectArray(const QJsonValue& value) {
    if (!value.isArray()) return false;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& v : array)
        if (!v.isObject()) return false;
    return true;
}

QJsonValue parsed(const PhoneLibrary& library, const QString& key) {
    const auto it = library.find(key);
    if (it == library.end()) return QJsonValue(QJsonValue::Undefined);
    auto value = json::parse(it->second.toUtf8());
    if (!value) return QJsonValue(QJsonValue::Undefined);
    return std::move(value).value();
}

} // namespace

std::vector<DayRow> daily(const PhoneLibrary& library) {
    return daily(parsed(library, historyKey), parsed(library, summariesKey));
}

std::vector<DayRow> daily(const QJsonValue& history, const QJsonValue& summaries) {
    std::map<QString, DayRow, TextLess> byDate;
    for (const QJsonValue* source : {&history, &summaries}) {
        if (!isObjectArray(*source)) continue;
        const QJsonArray array = source->toArray();
        for (const QJsonValue& v : array) {
            QJsonObject element = v.toObject();
            const QJsonValue date = element.value(QStringLiteral("date"));
            if (!date.isString()) continue;
            DayRow& row = byDate[textKey(date.toString())];
            // A row is never empty once made (it holds its "date"), so an empty
            // one is new and can share the element instead of copying it.
            if (row.isEmpty()) {
                row = std::move(element);
                continue;
            }
            for (auto it = element.constBegin(); it != element.constEnd(); ++it)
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
