#pragma once

#include "common/Result.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// Strict reading of our own records (the stores, the report's documents,
// model replies read as records): a required key that is missing, null or of
// another JSON type fails the record; an optional one is absent when missing
// or null and fails when of another type; unknown keys are ignored. A Bool is
// never read from a number nor a number from a Bool, and whole numbers must be
// whole and in the 64-bit range. The first failure sticks and names the key.
namespace vitrel::jsonrecord {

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
    // An id written as its 36-character text.
    QUuid id(const char* key);
    std::optional<QUuid> optionalId(const char* key);
    // A list of texts, all texts or none.
    QStringList texts(const char* key);
    std::optional<QStringList> optionalTexts(const char* key);
    QJsonObject object(const char* key);
    // The value of a required key, read further by the caller.
    QJsonValue value(const char* key);
    // The member's value when present and not null, else undefined.
    QJsonValue present(const char* key) const;

    // A record read with `read` (a function from the value to a Result or a
    // std::optional).
    template <typename T, typename Read> T record(const char* key, Read read) {
        const QJsonValue v = present(key);
        if (v.isUndefined()) {
            missing(key);
            return T{};
        }
        return take<T>(key, read(v));
    }
    template <typename T, typename Read> std::optional<T> optionalRecord(const char* key, Read read) {
        const QJsonValue v = present(key);
        if (v.isUndefined()) return std::nullopt;
        T r = take<T>(key, read(v));
        if (!ok()) return std::nullopt;
        return r;
    }
    // An array of records, all or none; `required` false reads a missing one
    // as empty.
    template <typename T, typename List = std::vector<T>, typename Read>
    List list(const char* key, Read read, bool required = true) {
        const QJsonValue v = present(key);
        List out;
        if (v.isUndefined()) {
            if (required) missing(key);
            return out;
        }
        if (!v.isArray()) {
            wrongType(key);
            return out;
        }
        const QJsonArray a = v.toArray();
        out.reserve(a.size());
        for (const QJsonValue& e : a) {
            out.push_back(take<T>(key, read(e)));
            if (!ok()) return {};
        }
        return out;
    }

private:
    template <typename T, typename R> T take(const char* key, R r) {
        if (r) return T(std::move(*r));
        if constexpr (requires { r.error(); })
            fail(QString::fromLatin1(key) + QStringLiteral(": ") + r.error());
        else
            wrongType(key);
        return T{};
    }
    // A required member, read by its optional form.
    template <typename T> T required(const char* key, std::optional<T> (Reader::*optional)(const char*));
    void missing(const char* key);
    void wrongType(const char* key);

    QJsonObject m_object;
    QString m_error;
};

// A JSON string as it stands.
Result<QString> text(const QJsonValue& v);
// A whole JSON number in the 64-bit range.
Result<qint64> integer(const QJsonValue& v);
// A list of JSON strings, all or none.
std::optional<QStringList> texts(const QJsonValue& v);
// A JSON array whose every element reads with `read`; nothing when one does not.
template <typename List, typename Read> std::optional<List> listOf(const QJsonValue& v, Read read) {
    if (!v.isArray()) return std::nullopt;
    const QJsonArray a = v.toArray();
    List out;
    out.reserve(a.size());
    for (const QJsonValue& e : a) {
        auto item = read(e);
        if (!item) return std::nullopt;
        out.push_back(std::move(*item));
    }
    return out;
}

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

// The same for readers whose callers only ask whether the record read.
template <typename T> std::optional<T> finished(const Reader& r, T value) {
    if (!r.ok()) return std::nullopt;
    return value;
}

// Writes a list of texts.
QJsonArray textArray(const QStringList& list);

} // namespace vitrel::jsonrecord
