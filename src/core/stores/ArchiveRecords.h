#pragma once

#include "phone/PhoneLibrary.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace vitrel::Archive {

struct Shape;

// One record of an archived key: its key (a date or an id), the day it
// belongs to when it has one, and its JSON text as QJsonDocument writes it.
struct Record {
    QString key;
    std::optional<QString> day;
    QByteArray json;
    bool operator==(const Record&) const = default;
};

// An archived key's text read as records. Absent (from `read`) when the text
// is not JSON; a text of another shape holds no records.
struct Records {
    std::vector<Record> records;
    // The members of the text's top-level object, in key order, each as the
    // JSON Qt writes; absent when the top is no object. A key whose records
    // stand in one member gets the other members back from here.
    std::optional<std::vector<std::pair<QString, QByteArray>>> members;
};

// Reads a key's UTF-8 text as `shape` holds records; `withMembers` also keeps
// the top-level members (a sent text needs them, an archived one does not).
std::optional<Records> read(QByteArrayView utf8, const Shape& shape, bool withMembers);

// The sent records merged into the archived ones: a sent record replaces the
// archived one of its key; an archived record is kept when it is dated before
// the send's first day (of an id map, always). `archived` is consumed.
std::vector<Record> merged(const Records& sent, std::vector<Record> archived, const Shape& shape);
// The records of `ours` and those of `theirs` whose key ours lacks.
std::vector<Record> united(const Records& ours, std::vector<Record> theirs);

// The key's text for `records`, written in the shape's order (by day and id,
// or by date), the members of `like` around them where the shape nests them.
// `records` is left as the text holds them, as `read` would give them back.
QByteArray write(std::vector<Record>& records, const Records& like, const Shape& shape);

} // namespace vitrel::Archive
