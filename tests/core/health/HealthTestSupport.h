#pragma once

#include "common/Json.h"
#include "phone/PhoneLibrary.h"

#include <QDateTime>
#include <QJsonArray>
#include <QString>

#include <optional>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QDate& d, std::ostream* os) {
    *os << d.toString(Qt::ISODate).toStdString();
}

inline void PrintTo(const QDateTime& t, std::ostream* os) {
    *os << t.toString(Qt::ISODateWithMs).toStdString();
}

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
