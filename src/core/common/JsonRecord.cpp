/*
 * Reads typed members out of a JSON object and keeps the first failure instead of stopping, so a
 * caller can read a whole record and ask once at the end. Most required reads go through
 * `required`, which reports an absent key and leaves the type check to the optional form. A failed
 * required read still returns a value, such as 0 or an empty string, so ask `ok`, `finish` or
 * `finished` before using any of them.
 */
#include "common/JsonRecord.h"

#include "common/Ids.h"
#include "common/Json.h"

namespace vitrel::jsonrecord {

// A value that is no object leaves `m_object` empty, so later required reads fail too; their
// errors are dropped because this one came first.
Reader::Reader(const QJsonValue& value) {
    if (value.isObject())
        m_object = value.toObject();
    else
        m_error = QStringLiteral("expected an object");
}

void Reader::fail(const QString& error) {
    if (m_error.isEmpty()) m_error = error;
}

void Reader::missing(const char* key) {
    fail(QStringLiteral("missing \"") + QString::fromLatin1(key) + QStringLiteral("\""));
}

void Reader::wrongType(const char* key) {
    fail(QStringLiteral("wrong type at \"") + QString::fromLatin1(key) + QStringLiteral("\""));
}

// The presence test comes first because the optional form answers nothing both for an absent key
// and for a wrong type. At the return a wrong type is already recorded, and the default only fills
// the result.
template <typename T> T Reader::required(const char* key, std::optional<T> (Reader::*optional)(const char*)) {
    if (present(key).isUndefined()) {
        missing(key);
        return T{};
    }
    return (this->*optional)(key).value_or(T{});
}

QJsonValue Reader::present(const char* key) const {
    // Qt gives undefined for an absent key; folding null into it leaves the callers one state to
    // test.
    const QJsonValue v = m_object.value(QLatin1String(key));
    return v.isNull() ? QJsonValue(QJsonValue::Undefined) : v;
}

QString Reader::text(const char* key) {
    return required(key, &Reader::optionalText);
}

std::optional<QString> Reader::optionalText(const char* key) {
    const QJsonValue v = present(key);
    if (v.isUndefined()) return std::nullopt;
    if (!v.isString()) {
        wrongType(key);
        return std::nullopt;
    }
    return v.toString();
}

qint64 Reader::integer(const char* key) {
    return required(key, &Reader::optionalInteger);
}

std::optional<qint64> Reader::optionalInteger(const char* key) {
    const QJsonValue v = present(key);
    if (v.isUndefined()) return std::nullopt;
    // Both 2.5 and true end here as a wrong type, not as a missing key.
    const auto n = json::strictInteger(v);
    if (!n) wrongType(key);
    return n;
}

double Reader::number(const char* key) {
    return required(key, &Reader::optionalNumber);
}

std::optional<double> Reader::optionalNumber(const char* key) {
    const QJsonValue v = present(key);
    if (v.isUndefined()) return std::nullopt;
    // Whole numbers pass too, but beyond 2^53 they may be rounded: 9007199254740993 comes back as
    // 9007199254740992.
    if (!v.isDouble()) {
        wrongType(key);
        return std::nullopt;
    }
    return v.toDouble();
}

bool Reader::boolean(const char* key) {
    return required(key, &Reader::optionalBoolean);
}

std::optional<bool> Reader::optionalBoolean(const char* key) {
    const QJsonValue v = present(key);
    if (v.isUndefined()) return std::nullopt;
    if (!v.isBool()) {
        wrongType(key);
        return std::nullopt;
    }
    return v.toBool();
}

QUuid Reader::id(const char* key) {
    return required(key, &Reader::optionalId);
}

std::optional<QUuid> Reader::optionalId(const char* key) {
    const QJsonValue v = present(key);
    if (v.isUndefined()) return std::nullopt;
    const std::optional<QUuid> id = v.isString() ? parseId(v.toString()) : std::nullopt;
    if (!id) wrongType(key);
    return id;
}

QStringList Reader::texts(const char* key) {
    return required(key, &Reader::optionalTexts);
}

std::optional<QStringList> Reader::optionalTexts(const char* key) {
    const QJsonValue v = present(key);
    if (v.isUndefined()) return std::nullopt;
    std::optional<QStringList> list = jsonrecord::texts(v);
    if (!list) wrongType(key);
    return list;
}

QJsonValue Reader::value(const char* key) {
    const QJsonValue v = present(key);
    if (v.isUndefined()) missing(key);
    return v;
}

QJsonObject Reader::object(const char* key) {
    const QJsonValue v = present(key);
    if (v.isUndefined())
        missing(key);
    else if (!v.isObject())
        wrongType(key);
    // Qt gives an empty object for a value of another type, so both failures return one.
    return v.toObject();
}

Result<QString> text(const QJsonValue& v) {
    if (!v.isString()) return Result<QString>::failure(QStringLiteral("expected a string"));
    return v.toString();
}

Result<qint64> integer(const QJsonValue& v) {
    const auto n = json::strictInteger(v);
    // The text names no key; `Reader::record` and `Reader::list` put theirs in front, as in "n:
    // expected a whole number".
    if (!n) return Result<qint64>::failure(QStringLiteral("expected a whole number"));
    return *n;
}

std::optional<QStringList> texts(const QJsonValue& v) {
    // The first element that is no string ends the read: ["a", 1] gives nothing, while [] gives an
    // empty list.
    return listOf<QStringList>(v, [](const QJsonValue& e) -> std::optional<QString> {
        if (!e.isString()) return std::nullopt;
        return e.toString();
    });
}

QJsonArray textArray(const QStringList& list) {
    return QJsonArray::fromStringList(list);
}

} // namespace vitrel::jsonrecord
