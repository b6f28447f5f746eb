#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vitrel {

// User-perceived characters (grapheme clusters); "\r\n" is one.
qsizetype graphemeCount(const QString& s);
// The first n user-perceived characters, cut only at a cluster boundary.
QString graphemePrefix(const QString& s, qsizetype n);

// Strips spaces (category Zs) and tabs at both ends; line breaks stay.
QString trimWhitespace(const QString& s);
// Strips only spaces (U+0020) and tabs at both ends.
QString trimSpacesAndTabs(const QString& s);

QString nfc(const QString& s);
// Order by Unicode scalar values of the canonical (NFC) forms.
bool scalarLess(const QString& a, const QString& b);

// First user-perceived character upper- or lower-cased, the rest kept.
QString firstUpper(const QString& s);
QString firstLower(const QString& s);

// Strict UTF-8: absent when any byte sequence is invalid or cut short.
std::optional<QString> decodeUtf8Strict(const QByteArray& bytes);

} // namespace vitrel
