#pragma once

#include "support/TestSupport.h"
#include "common/Json.h"
#include "health/MealTemplates.h"
#include "phone/PhoneLibrary.h"
#include "support/Printers.h"

#include <QDateTime>
#include <QJsonArray>
#include <QString>

#include <optional>
#include <ostream>

namespace vitrel::test {

// One JSON value written as text, e.g. "72", "\"72\"", "null", "{\"a\":1}".
inline QJsonValue jv(const char* text) {
    const auto parsed = json::parse(QByteArray("[") + text + "]");
    return parsed && parsed->isArray() ? parsed->toArray().at(0) : QJsonValue(QJsonValue::Undefined);
}

inline QJsonObject jo(const char* text) {
    return jv(text).toObject();
}

// The ids of meal templates, in order.
inline QStringList ids(const std::vector<FoodTemplate>& meals) {
    QStringList out;
    for (const FoodTemplate& m : meals)
        out << m.id;
    return out;
}

} // namespace vitrel::test
