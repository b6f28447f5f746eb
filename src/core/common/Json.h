#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <map>
#include <optional>
#include <string_view>

namespace vitrel::json {

// Parses UTF-8 JSON; only an object or an array may stand at the top.
// The error reads "not valid JSON (<parser's description>)".
Result<QJsonValue> parse(const QByteArray& bytes);
Result<QJsonObject> parseObject(const QByteArray& bytes);
// A JSON object all of whose members are strings (a store of texts), read as
// `parse` reads it: of two members with one name the later; absent when the
// text is not such an object. Our own writer's form is read straight into the
// strings, with nothing held on the side; any other text is read through Qt.
std::optional<std::map<QString, QString>> parseStringMap(const QByteArray& bytes);
// The object a model wrote somewhere in its reply: the text from the first "{"
// to the last "}", parsed; absent when there is none or it does not parse.
std::optional<QJsonObject> objectInReply(const QString& reply);

// Compact UTF-8 with keys sorted; fails (absent) when any number is not finite,
// since JSON cannot hold it and Qt would quietly write null.
std::optional<QByteArray> writeCompact(const QJsonValue& value);
std::optional<QByteArray> writeCompact(const QJsonObject& value);
std::optional<QByteArray> writeCompact(const QJsonArray& value);
bool allFinite(const QJsonValue& value);

// Every "/" written as "\/" (only strings can hold one in compact output).
QByteArray escapeSlashes(const QByteArray& compact);

// A model's reply read leniently: the text from its first "{" to its last "}"
// parsed as an object, so prose or a code fence around it does no harm.
// Absent when either brace is missing, they come in the wrong order, or the
// text between them is no JSON object.
std::optional<QJsonObject> bracedObject(const QString& reply);

// An array all of whose elements are objects; absent for anything else.
std::optional<QJsonArray> objectArray(const QJsonValue& v);

// A finite JSON number (never a Bool), or a text that is wholly a finite number.
std::optional<double> numberOrText(const QJsonValue& v);

// Loose reading of phone data: a number, or true/false as 1/0; never a string.
std::optional<double> looseNumber(const QJsonValue& v);

// Strict reading of our own records: integer from a whole, finite JSON number in
// the int64 range (never from a Bool); absent for anything else.
std::optional<qint64> strictInteger(const QJsonValue& v);

// Whether Qt reads one JSON number token (as simdjson accepted it) to the
// same value. The one number that reads otherwise is one that underflows: a
// non-zero digit in its mantissa, yet too small for a double ("1e-400"), which
// simdjson reads as zero and Qt refuses. A zero written any way ("0.0",
// "-0.0", "0e5") reads the same in both; so does every other number simdjson
// accepts (it refuses what lies beyond the double range or 64-bit integers,
// which then go to Qt whole). A number at the very edge of the smallest double
// is left to Qt too, as its rounding decides.
bool numberReadsAsQt(std::string_view token);

// Whether every number token of a JSON text reads as Qt reads it, by
// `numberReadsAsQt`; the texts of strings are skipped, whatever they hold.
// For a text simdjson accepted.
bool numbersReadAsQt(std::string_view text);

// While one lives, every reader that may read a text with simdjson reads it
// with Qt instead, on any thread: for checks that the two paths give the same
// records and the same bytes. Nests.
class QtPathOnly {
public:
    QtPathOnly();
    ~QtPathOnly();
    QtPathOnly(const QtPathOnly&) = delete;
    QtPathOnly& operator=(const QtPathOnly&) = delete;
};
// Whether a `QtPathOnly` lives.
bool qtPathForced();

} // namespace vitrel::json
