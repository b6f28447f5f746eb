#pragma once

#include <QString>

namespace vitrel {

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

} // namespace vitrel
