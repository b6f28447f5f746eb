#pragma once

#include "common/Result.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

// Strict reading of the Lab's stored records: a required key that is missing,
// null or of another JSON type fails the record; an optional one is absent
// when missing or null and fails when of another type; unknown keys are
// ignored. The first failure sticks and names the key.
namespace vitrel::labjson {

class Reader {
public:
    explicit Reader(const QJsonValue& value);

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    void fail(const QString& error);

    QString text(const char* key);
    std::optional<QString> optionalText(const char* key);
    qint64 integer(const char* key);
    std::optional<qint64> optionalInteger(const char* key);
    double number(const char* key);
    std::optional<double> optionalNumber(const char* key);
    bool boolean(const char* key);
    std::optional<bool> optionalBoolean(const char* key);
    QJsonObject object(const char* key);
    // The member's value when present and not null, else undefined.
    QJsonValue present(const char* key) const;

    // A record read with `read` (a function from the value to Result<T>).
    template <typename T, typename Read> T record(const char* key, Read read) {
        const QJsonValue v = present(key);
        if (v.isUndefined()) {
            missing(key);
            return T{};
        }
        return take(key, read(v));
    }
    template <typename T, typename Read> std::optional<T> optionalRecord(const char* key, Read read) {
        const QJsonValue v = present(key);
        if (v.isUndefined()) return std::nullopt;
        return take(key, read(v));
    }
    // An array of records; `required` false reads a missing one as empty.
    template <typename T, typename Read>
    std::vector<T> list(const char* key, Read read, bool required = true) {
        const QJsonValue v = present(key);
        std::vector<T> out;
        if (v.isUndefined()) {
            if (required) missing(key);
            return out;
        }
        if (!v.isArray()) {
            wrongType(key);
            return out;
        }
        const QJsonArray a = v.toArray();
        out.reserve(size_t(a.size()));
        for (const QJsonValue& e : a) {
            out.push_back(take(key, read(e)));
            if (!ok()) return {};
        }
        return out;
    }

private:
    template <typename T> T take(const char* key, Result<T> r) {
        if (r) return std::move(r).value();
        fail(QString::fromLatin1(key) + QStringLiteral(": ") + r.error());
        return T{};
    }
    void missing(const char* key);
    void wrongType(const char* key);

    QJsonObject m_object;
    QString m_error;
};

// A JSON string as it stands.
Result<QString> text(const QJsonValue& v);
// A whole JSON number in the 64-bit range.
Result<qint64> integer(const QJsonValue& v);

// An enumeration stored as its raw value; `parse` gives nothing for an unknown one.
template <typename E, typename Parse> Result<E> enumValue(const QJsonValue& v, Parse parse) {
    if (!v.isString()) return Result<E>::failure(QStringLiteral("expected a string"));
    if (const std::optional<E> e = parse(v.toString())) return *e;
    return Result<E>::failure(QStringLiteral("unknown value \"") + v.toString() + QStringLiteral("\""));
}

// Finishes a read: the value, or the reader's first failure.
template <typename T> Result<T> finish(const Reader& r, T value) {
    if (!r.ok()) return Result<T>::failure(r.error());
    return value;
}

} // namespace vitrel::labjson
