#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <map>
#include <string_view>

// Writes JSON text directly, byte for byte as QJsonDocument's compact form
// writes the same values, without building a QJsonValue first. Each function
// appends to a buffer the caller keeps, so a large buffer is grown once and
// reused.
namespace vitrel::json {

// A text as a JSON string, quotes included: quote, backslash and control
// characters escaped (\b \f \n \r \t, else \u00xx), everything else as UTF-8,
// and a lone surrogate as \uxxxx.
void appendString(QByteArray& out, QStringView text);
// The same for text that is already valid UTF-8 (as a JSON parser hands it
// over); it gives the bytes appendString gives for that text.
void appendUtf8String(QByteArray& out, std::string_view utf8);

// A whole number as Qt writes one.
void appendInteger(QByteArray& out, qint64 n);
// A number read from JSON text, as Qt writes it back: a whole number in the
// 64-bit range as an integer, anything else in its shortest form. Finite only.
void appendNumber(QByteArray& out, double d);

// The same writers on raw memory, for a caller that keeps its own cursor:
// each writes at `o`, which must have room for the most it can write, and
// returns the end of what it wrote.
constexpr qsizetype maxStringBytes(qsizetype utf8Bytes) {
    return 6 * utf8Bytes + 2;
}
constexpr qsizetype kMaxNumberBytes = 32;
char* writeUtf8String(char* o, std::string_view utf8);
char* writeInteger(char* o, qint64 n);
char* writeNumber(char* o, double d);

// A JSON object of texts. A std::map of QString keys is already in the order
// QJsonObject keeps its keys.
void appendStringMap(QByteArray& out, const std::map<QString, QString>& map);

} // namespace vitrel::json
