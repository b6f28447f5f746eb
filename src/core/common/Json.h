#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace vitrel::json {

// Parses UTF-8 JSON; only an object or an array may stand at the top.
// The error reads "not valid JSON (<parser's description>)".
Result<QJsonValue> parse(const QByteArray& bytes);
Result<QJsonObject> parseObject(const QByteArray& bytes);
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

} // namespace vitrel::json
