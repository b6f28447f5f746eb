#pragma once

#include "common/Clock.h"
#include "common/Json.h"
#include "common/JsonRecord.h"
#include "common/StoreFile.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace vitrel {

// What a store found in its file.
template <typename T> struct Loaded {
    T value;       // the store's empty value when the file is missing or did not read
    QString error; // set when the file did not read: it names the copy moved aside
};

// A store kept in one file: read whole, decoded by the store's own rules, and
// moved aside when it does not decode, so that the next save can never replace
// what the person had (see StoreFile). A missing file is no error.
template <typename T> class JsonFileStore {
public:
    // From the file's bytes to the stored value; nothing when they do not decode.
    using Decode = std::function<std::optional<T>(const QByteArray& bytes)>;

    JsonFileStore(QString path, Clock clock, Decode decode, qint64 maxBytes = StoreFile::defaultMaxBytes)
        : m_file(std::move(path), std::move(clock), maxBytes), m_decode(std::move(decode)) {}

    // The stored value, or `empty` with no error when the file is missing, or
    // `empty` with the owner's error text when it could not be read or decoded.
    Loaded<T> load(T empty = T{}) {
        StoreFile::Read read = m_file.read();
        switch (read.state) {
        case StoreFile::ReadState::Missing:
            return {std::move(empty), {}};
        case StoreFile::ReadState::Unreadable:
            return {std::move(empty), read.error};
        case StoreFile::ReadState::Ok:
            break;
        }
        if (std::optional<T> value = m_decode(read.bytes)) return {std::move(*value), {}};
        return {std::move(empty), m_file.setAside()};
    }

    StoreFile& file() { return m_file; }
    const StoreFile& file() const { return m_file; }
    const QString& path() const { return m_file.path(); }
    QString fileName() const { return m_file.fileName(); }

private:
    StoreFile m_file;
    Decode m_decode;
};

namespace json {

// The one JSON value of a file, read with `read` (a function from the value
// to a std::optional or a Result); nothing when the text is not JSON or the
// value does not read.
template <typename T, typename Read> std::optional<T> decodeDocument(const QByteArray& bytes, Read read) {
    const auto parsed = parse(bytes);
    if (!parsed) return std::nullopt;
    auto value = read(parsed.value());
    if (!value) return std::nullopt;
    return T(std::move(*value));
}

// A file holding a JSON array of records, each read with `read`: all of them,
// in file order, or nothing when the text is not such an array or one record
// does not read.
template <typename List, typename Read>
std::optional<List> decodeRecords(const QByteArray& bytes, Read read) {
    const auto parsed = parse(bytes);
    if (!parsed) return std::nullopt;
    return jsonrecord::listOf<List>(parsed.value(), read);
}

} // namespace json

} // namespace vitrel
