#pragma once

#include "common/Json.h"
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

inline QString qs(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace vitrel::test
