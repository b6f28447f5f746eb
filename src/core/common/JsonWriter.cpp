#include "common/JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vitrel::json {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Room for `more` bytes past the end; the buffer grows geometrically, so a
// buffer kept between writes stops growing once it has held the largest.
char* reserveTail(QByteArray& out, qsizetype more) {
    const qsizetype size = out.size();
    if (size + more > out.capacity()) out.reserve(std::max(size + more, 2 * out.capacity()));
    out.resize(size + more);
    return out.data() + size;
}

void finish(QByteArray& out, const char* end) {
    out.resize(end - out.constData());
}

// An ASCII character that needs escaping.
char* escapeAscii(char* o, unsigned c) {
    *o++ = '\\';
    switch (c) {
    case '"':
        *o++ = '"';
        break;
    case '\\':
        *o++ = '\\';
        break;
    case '\b':
        *o++ = 'b';
        break;
    case '\f':
        *o++ = 'f';
        break;
    case '\n':
        *o++ = 'n';
        break;
    case '\r':
        *o++ = 'r';
        break;
    case '\t':
        *o++ = 't';
        break;
    default:
        *o++ = 'u';
        *o++ = '0';
        *o++ = '0';
        *o++ = kHex[(c >> 4) & 0xf];
        *o++ = kHex[c & 0xf];
    }
    return o;
}

// What QByteArray::number(d, 'g', QLocale::FloatingPointShortest) writes,
// without its allocation: the shortest digits that read back as `d`, in
// decimal form unless the exponent form (exponent of two digits at least) is
// shorter.
char* writeShortest(char* o, double d) {
    char sci[32];
    const char* const sciEnd = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific).ptr;
    const char* p = sci;
    const bool negative = *p == '-';
    if (negative) ++p;
    char digits[24];
    int n = 0;
    for (; p != sciEnd && *p != 'e'; ++p)
        if (*p != '.') digits[n++] = *p;
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), sciEnd, exponent);
    const int decpt = exponent + 1; // digits before the decimal point

    if (negative) *o++ = '-';
    const int absExponent = exponent < 0 ? -exponent : exponent;
    const int decimalLength = decpt <= 0 ? 2 - decpt + n : decpt < n ? n + 1 : decpt;
    const int exponentLength = n + (n > 1 ? 1 : 0) + 2 + (absExponent >= 100 ? 3 : 2);
    const bool decimal = decimalLength <= exponentLength;
    if (decimal) {
        if (decpt <= 0) {
            *o++ = '0';
            *o++ = '.';
            for (int i = 0; i < -decpt; ++i)
                *o++ = '0';
            for (int i = 0; i < n; ++i)
                *o++ = digits[i];
        } else {
            for (int i = 0; i < std::max(n, decpt); ++i) {
                if (i == decpt) *o++ = '.';
                *o++ = i < n ? digits[i] : '0';
            }
        }
    } else {
        *o++ = digits[0];
        if (n > 1) {
            *o++ = '.';
            for (int i = 1; i < n; ++i)
                *o++ = digits[i];
        }
        *o++ = 'e';
        *o++ = exponent < 0 ? '-' : '+';
        if (absExponent >= 100) *o++ = char('0' + absExponent / 100);
        *o++ = char('0' + absExponent / 10 % 10);
        *o++ = char('0' + absExponent % 10);
    }
    return o;
}

} // namespace

// JSON texts hold a quote every few characters, so printable ASCII goes
// without a branch: a backslash is written first and kept only before a quote
// or a backslash. Only control characters and (in UTF-16) non-ASCII branch.
void appendString(QByteArray& out, QStringView text) {
    // Six bytes is the most one UTF-16 unit can become (\u00xx, or a lone
    // surrogate's \uxxxx).
    char* o = reserveTail(out, 6 * text.size() + 2);
    *o++ = '"';
    const char16_t* s = text.utf16();
    const char16_t* const end = s + text.size();
    while (s != end) {
        const char16_t u = *s++;
        if (char16_t(u - 0x20) < 0x60) {
            const int escaped = int(u == '"') | int(u == '\\');
            o[0] = '\\';
            o[escaped] = char(u);
            o += 1 + escaped;
        } else if (u < 0x20) {
            o = escapeAscii(o, u);
        } else if (u < 0x800) {
            *o++ = char(0xc0 | (u >> 6));
            *o++ = char(0x80 | (u & 0x3f));
        } else if (u < 0xd800 || u > 0xdfff) {
            *o++ = char(0xe0 | (u >> 12));
            *o++ = char(0x80 | ((u >> 6) & 0x3f));
            *o++ = char(0x80 | (u & 0x3f));
        } else if (u < 0xdc00 && s != end && *s >= 0xdc00 && *s <= 0xdfff) {
            const char32_t c = 0x10000 + ((char32_t(u) - 0xd800) << 10) + (char32_t(*s++) - 0xdc00);
            *o++ = char(0xf0 | (c >> 18));
            *o++ = char(0x80 | ((c >> 12) & 0x3f));
            *o++ = char(0x80 | ((c >> 6) & 0x3f));
            *o++ = char(0x80 | (c & 0x3f));
        } else {
            // A lone surrogate has no UTF-8 form: Qt writes it escaped.
            *o++ = '\\';
            *o++ = 'u';
            *o++ = kHex[(u >> 12) & 0xf];
            *o++ = kHex[(u >> 8) & 0xf];
            *o++ = kHex[(u >> 4) & 0xf];
            *o++ = kHex[u & 0xf];
        }
    }
    *o++ = '"';
    finish(out, o);
}

char* writeUtf8String(char* o, std::string_view utf8) {
    *o++ = '"';
    const char* s = utf8.data();
    const char* const end = s + utf8.size();
    while (s != end) {
        const auto c = static_cast<unsigned char>(*s++);
        if (c >= 0x20) {
            // Bytes of non-ASCII characters go as they are, like printable ASCII.
            const int escaped = int(c == '"') | int(c == '\\');
            o[0] = '\\';
            o[escaped] = char(c);
            o += 1 + escaped;
        } else {
            o = escapeAscii(o, c);
        }
    }
    *o++ = '"';
    return o;
}

void appendUtf8String(QByteArray& out, std::string_view utf8) {
    finish(out, writeUtf8String(reserveTail(out, maxStringBytes(qsizetype(utf8.size()))), utf8));
}

char* writeInteger(char* o, qint64 n) {
    char buffer[24];
    char* p = buffer + sizeof buffer;
    quint64 u = n < 0 ? 0 - quint64(n) : quint64(n);
    do {
        *--p = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (n < 0) *--p = '-';
    const size_t length = size_t(buffer + sizeof buffer - p);
    std::memcpy(o, p, length);
    return o + length;
}

char* writeNumber(char* o, double d) {
    // Qt reads a whole number that fits 64 bits as an integer, and so writes it.
    if (d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
        return writeInteger(o, qint64(d));
    return writeShortest(o, d);
}

void appendInteger(QByteArray& out, qint64 n) {
    finish(out, writeInteger(reserveTail(out, kMaxNumberBytes), n));
}

void appendNumber(QByteArray& out, double d) {
    finish(out, writeNumber(reserveTail(out, kMaxNumberBytes), d));
}

void appendStringMap(QByteArray& out, const std::map<QString, QString>& map) {
    out.append('{');
    bool first = true;
    for (const auto& [key, value] : map) {
        if (!first) out.append(',');
        first = false;
        appendString(out, key);
        out.append(':');
        appendString(out, value);
    }
    out.append('}');
}

bool keyLessUtf8(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    if (i == n) return a.size() < b.size();
    // Equal up to here means both stand at the start of a character, or both
    // inside characters of one length. Only a character beyond U+FFFF (lead
    // byte F0..F4, a surrogate pair in UTF-16) against one of U+E000..U+FFFF
    // (lead EE or EF) orders differently in UTF-16 than in UTF-8.
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x >= 0xf0 && (y == 0xee || y == 0xef)) return true;
    if (y >= 0xf0 && (x == 0xee || x == 0xef)) return false;
    return x < y;
}

} // namespace vitrel::json
