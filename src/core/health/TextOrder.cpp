/*
 * Gives text keys one canonical form, an equality and an order. Pure ASCII skips normalization,
 * which would leave it unchanged.
 */
#include "health/TextOrder.h"

#include "common/Text.h"

namespace vitrel {

namespace {

bool isAscii(const QString& s) {
    for (QChar c : s)
        if (c.unicode() >= 0x80) return false;
    return true;
}

} // namespace

QString textKey(const QString& s) {
    return isAscii(s) ? s : nfc(s);
}

bool textEqual(const QString& a, const QString& b) {
    if (a == b) return true;
    // Two differing ASCII texts cannot be canonically equivalent.
    if (isAscii(a) && isAscii(b)) return false;
    return nfc(a) == nfc(b);
}

bool textLess(const QString& a, const QString& b) {
    if (isAscii(a) && isAscii(b)) return a < b;
    return scalarLess(a, b);
}

} // namespace vitrel
