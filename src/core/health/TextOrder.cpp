#include "health/TextOrder.h"

#include "common/Text.h"

#include <cstring>

namespace vitrel {

namespace {

// Four code units at a time: every comparison of day keys goes through here.
bool isAscii(const QString& s) {
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        quint64 word;
        std::memcpy(&word, p + i, sizeof word);
        if (word & 0xFF80FF80FF80FF80ull) return false;
    }
    for (; i < n; ++i)
        if (p[i] >= 0x80) return false;
    return true;
}

} // namespace

QString textKey(const QString& s) {
    return isAscii(s) ? s : nfc(s);
}

bool textEqual(const QString& a, const QString& b) {
    if (a == b) return true;
    if (isAscii(a) && isAscii(b)) return false;
    return nfc(a) == nfc(b);
}

bool textLess(const QString& a, const QString& b) {
    if (isAscii(a) && isAscii(b)) return a < b;
    return scalarLess(a, b);
}

} // namespace vitrel
