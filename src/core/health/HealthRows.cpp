#include "health/HealthRows.h"

#include "common/Json.h"

namespace vitrel::HealthRows {

namespace {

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
    return PhoneDayRows::merge(history, summaries);
}

} // namespace vitrel::HealthRows
