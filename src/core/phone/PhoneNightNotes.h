#pragma once

#include <QString>
#include <QStringList>

#include <map>

namespace vitrel {

namespace PhoneRead {
class Parser;
}

// "@nights/notes_v1": the tags of each note, by the note's key as sent, in
// key order. A note is an object member; its tags are its last "tags" member
// when that is an array holding only strings, else none. Of duplicate keys the
// last counts (a last one that is no object drops the key). Empty when the
// text is missing, unreadable or no object.
struct PhoneNightNotes {
    static inline const QString key = QStringLiteral("@nights/notes_v1");

    std::map<QString, QStringList> tags;

    static PhoneNightNotes read(const QString& text, PhoneRead::Parser& parser);
    static PhoneNightNotes read(const QString& text);
    bool operator==(const PhoneNightNotes&) const = default;
};

} // namespace vitrel
