#pragma once

#include "common/JsonFileStore.h"
#include "common/Result.h"
#include "phone/PhoneLibrary.h"
#include "stores/ArchiveRecords.h"

#include <QJsonValue>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace vitrel {

// The Mac's own long memory of the phone's records: for eight storage keys it
// keeps every record ever received, so history outlives the phone's window.
// Works on the keys' JSON texts, record by record (see ArchiveRecords.h); all
// functions are pure.
namespace Archive {

struct Shape {
    enum class Kind { DateMap, DateList, IdList, IdMap };
    Kind kind = Kind::DateMap;
    QString nested;    // empty: the records stand at the top level
    QString field;     // DateList: the member holding the record's date
    QString idField;   // IdList
    QString dateField; // IdList
    bool operator==(const Shape&) const = default;
};

struct Store {
    QString key;
    Shape shape;
};

// The archived keys and how each holds its records.
const std::vector<Store>& stores();
// The archived keys in ascending order.
const std::vector<QString>& keys();
std::optional<Shape> shapeOf(const QString& key);
inline QString fileName() {
    return QStringLiteral("archive.json");
}

PhoneLibrary fold(const PhoneLibrary& library, const PhoneLibrary& into);

// The records of an archived key's text, beside the text they were read from.
struct ParsedText {
    QString text;
    std::vector<Record> records;
};
using ParsedTexts = std::map<QString, ParsedText>;

// The same fold, giving the same texts, for a caller that keeps the archive
// between sends: an archived text is read from `parsed` while the entry there
// still holds that very text, and `parsed` is left holding the records of the
// texts returned, so the next fold reads only what was sent.
PhoneLibrary fold(const PhoneLibrary& library, const PhoneLibrary& into, ParsedTexts& parsed);
PhoneLibrary overlay(const PhoneLibrary& library, const PhoneLibrary& archive);
PhoneLibrary importing(const PhoneLibrary& file, const PhoneLibrary& into);
std::optional<QString> oldestDay(const PhoneLibrary& archive);

std::optional<QString> merge(const std::optional<QString>& old, const QString& incoming, const Shape& shape);
std::optional<QString> unite(const QString& ours, const QString& theirs, const Shape& shape);

// The first ten characters when the fifth and eighth are dashes.
std::optional<QString> dayPrefix(const QString& text);

} // namespace Archive

// archive.json beside corpus.json. An unreadable file is moved aside, never
// overwritten; `loadError` then says so.
class ArchiveStore {
public:
    ArchiveStore(QString fileUrl, Clock clock);

    const QString& fileUrl() const { return m_file.path(); }
    // The archive, or absent when missing or unreadable.
    std::optional<PhoneLibrary> load();
    Result<void> save(const PhoneLibrary& archive);
    // The same bytes, written beside the file but not yet in place.
    Result<StoreFile::Staged> stage(const PhoneLibrary& archive);
    qint64 sizeOnDisk() const;
    const QString& loadError() const { return m_loadError; }

private:
    // Absent when the file is missing or does not read.
    JsonFileStore<std::optional<PhoneLibrary>> m_file;
    QString m_loadError;
    // The file's bytes, kept between saves so a large archive is not
    // allocated afresh each time.
    QByteArray m_buffer;
};

// Reads a JSON object of strings (the form of library.json, archive.json and
// an exported archive file); absent when the bytes are anything else.
std::optional<PhoneLibrary> decodeStringMap(const QByteArray& bytes);
std::optional<QByteArray> encodeStringMap(const PhoneLibrary& map);
// The same bytes, appended to a buffer the caller keeps between writes.
void encodeStringMap(const PhoneLibrary& map, QByteArray& out);

} // namespace vitrel
