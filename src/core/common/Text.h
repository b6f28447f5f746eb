#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace vitrel {

// User-perceived characters (grapheme clusters); "\r\n" is one.
qsizetype graphemeCount(const QString& s);
// The clusters of the text one by one, in order, for the few places that test
// what kind of character stands where (a day text's digits, a list's number).
QStringList graphemes(const QString& s);
// Whether a user-perceived character is a number by its first code point after
// canonical composition: any script's digits, fractions and other numerals.
bool isNumericCharacter(const QString& character);
// The first n user-perceived characters, cut only at a cluster boundary.
QString graphemePrefix(const QString& s, qsizetype n);

// Strips spaces (category Zs) and tabs at both ends; line breaks stay.
QString trimWhitespace(const QString& s);
// Strips only spaces (U+0020) and tabs at both ends.
QString trimSpacesAndTabs(const QString& s);

QString nfc(const QString& s);
// Order by Unicode scalar values of the canonical (NFC) forms.
bool scalarLess(const QString& a, const QString& b);

// Phone texts used as keys (day keys, workout ids) compare as the phone does:
// canonically equivalent texts are equal, and order is by Unicode scalar values
// of the canonical form. Day keys are ASCII, which takes the fast path.
// The canonical form of a text for equality and map keys.
QString textKey(const QString& s);
bool textEqual(const QString& a, const QString& b);
bool textLess(const QString& a, const QString& b);

struct TextLess {
    bool operator()(const QString& a, const QString& b) const { return textLess(a, b); }
};

// First user-perceived character upper- or lower-cased, the rest kept.
QString firstUpper(const QString& s);
QString firstLower(const QString& s);
// `s` between straight double quotes, as a message quotes a word.
QString inQuotes(const QString& s);

// Strict UTF-8: absent when any byte sequence is invalid or cut short.
std::optional<QString> decodeUtf8Strict(const QByteArray& bytes);

} // namespace vitrel
