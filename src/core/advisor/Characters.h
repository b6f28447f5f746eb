#pragma once

#include <QString>
#include <QStringList>

// User-perceived characters one by one, for the few places that test what kind
// of character stands where (a day text's digits, an ordered list's number).
namespace vitrel::Characters {

// The grapheme clusters of the text, in order.
QStringList split(const QString& text);

// Whether a character is a number by its first code point after canonical
// composition: any script's digits, fractions and other numerals.
bool isNumeric(const QString& character);

} // namespace vitrel::Characters
