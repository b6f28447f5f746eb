#pragma once

#include <QByteArrayView>
#include <QJsonValue>

#include <simdjson.h>

#include <optional>
#include <span>
#include <string_view>
#include <vector>

// simdjson's reading of a JSON text next to Qt's. simdjson refuses some texts
// Qt reads (lone surrogate escapes, "1.", a raw tab, a byte order mark,
// integers beyond 64 bits) and reads a few Qt refuses; a reader that must give
// Qt's values reads with simdjson only what `readsAsQt` passes, and leaves the
// rest to Qt.
namespace vitrel::json {

// A simdjson parser with the padded copy of its text, both kept and grown
// once, so a reader that sees one large text after another allocates nothing
// per text. An element stays valid until the next parse.
class PaddedParser {
public:
    // The text's top value; absent when simdjson refuses the text.
    std::optional<simdjson::dom::element> parse(QByteArrayView utf8);

private:
    simdjson::dom::parser m_parser;
    QByteArray m_padded;
};

// False when the value, parsed from `text`, may read otherwise in Qt: one of
// its numbers fails `numberReadsAsQt`, or it nests deeper than Qt's limit
// allows for; false for every value while a `QtPathOnly` lives. Only a text
// holding a number that reads as zero has its tokens looked at.
bool readsAsQt(simdjson::dom::element value, std::string_view text);

// The value as QJsonDocument reads the same text: of two members with one
// name the later, a whole number within 64 bits as an integer.
QJsonValue toQJsonValue(simdjson::dom::element value);

// The value written as QJsonDocument's compact form writes the value Qt reads
// from the same text (object members in the order Qt's reader gives them, of
// two with one name the later), for a value `readsAsQt` passes. False, with
// part written, for the rare value whose order cannot be told from simdjson's
// reading (an object with keys beyond U+FFFF and keys of U+E000..U+FFFF, which
// Qt orders by whether they were written with escapes): the caller writes
// that one through Qt.
bool appendAsQt(QByteArray& out, simdjson::dom::element value);
// The same for an object, with the members named in `leaveOut` left out.
bool appendObjectAsQt(QByteArray& out, simdjson::dom::object object, std::span<const std::string_view> leaveOut);

// The keys of one object as Qt orders them after reading a text: keys written
// as plain UTF-8 by code point, keys written with escapes by UTF-16 code unit.
// The two orders differ only between a character beyond U+FFFF and one of
// U+E000..U+FFFF, so an object whose keys hold both cannot be ordered from
// simdjson's reading alone: `mixed` tells a caller to leave it to Qt.
struct KeyKinds {
    bool beyondBmp = false;
    bool highBmp = false;
    void add(std::string_view key);
    bool mixed() const { return beyondBmp && highBmp; }
};

// One member of a simdjson object.
struct Member {
    std::string_view key;
    simdjson::dom::element value;
};
// An object's members as QJsonDocument reads them from text: in key order, and
// of two with one key the later; the keys in `leaveOut` are left out. False,
// the members left unordered, for an object whose key order depends on how its
// keys were written (see KeyKinds).
bool membersInOrder(simdjson::dom::object o, std::span<const std::string_view> leaveOut, std::vector<Member>& out);

} // namespace vitrel::json
