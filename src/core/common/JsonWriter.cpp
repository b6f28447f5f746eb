#include "common/JsonWriter.h"

#include <QLocale>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

inline bool plainAscii(unsigned c) {
    return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

} // namespace

void appendString(QByteArray& out, QStringView text) {
    // Six bytes is the most one UTF-16 unit can become (\u00xx, or a lone
    // surrogate's \uxxxx).
    char* o = reserveTail(out, 6 * text.size() + 2);
    *o++ = '"';
    const char16_t* s = text.utf16();
    const char16_t* const end = s + text.size();
    while (s != end) {
#if defined(__SSE2__)
        // Eight units at a time while they are plain ASCII: all eight are
        // stored narrowed, and the output moves on past the plain ones only
        // (the room reserved above covers the rest).
        while (end - s >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            const __m128i printable =
                _mm_and_si128(_mm_cmpgt_epi16(v, _mm_set1_epi16(0x1f)), _mm_cmplt_epi16(v, _mm_set1_epi16(0x80)));
            const __m128i special =
                _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('"')), _mm_cmpeq_epi16(v, _mm_set1_epi16('\\')));
            const unsigned plain = unsigned(_mm_movemask_epi8(_mm_andnot_si128(special, printable)));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(v, v));
            const int run = std::countr_one(plain) / 2;
            o += run;
            s += run;
            if (run < 8) break;
        }
        if (s == end) break;
#endif
        const char16_t u = *s++;
        if (u < 0x80) {
            if (plainAscii(u))
                *o++ = char(u);
            else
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

void appendUtf8String(QByteArray& out, std::string_view utf8) {
    char* o = reserveTail(out, 6 * qsizetype(utf8.size()) + 2);
    *o++ = '"';
    const char* s = utf8.data();
    const char* const end = s + utf8.size();
    while (s != end) {
#if defined(__SSE2__)
        // Sixteen bytes at a time, as above.
        while (end - s >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(0x1f)), _mm_set1_epi8(0x1f));
            const __m128i special =
                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
            const unsigned escaped = unsigned(_mm_movemask_epi8(_mm_or_si128(control, special)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
            const int run = std::countr_zero(escaped | 0x10000u);
            o += run;
            s += run;
            if (run < 16) break;
        }
        if (s == end) break;
#endif
        // Runs that need no escape are copied whole.
        const char* run = s;
        while (s != end) {
            const auto c = static_cast<unsigned char>(*s);
            if (c < 0x20 || c == '"' || c == '\\') break;
            ++s;
        }
        std::memcpy(o, run, size_t(s - run));
        o += s - run;
        if (s == end) break;
        o = escapeAscii(o, static_cast<unsigned char>(*s++));
    }
    *o++ = '"';
    finish(out, o);
}

void appendInteger(QByteArray& out, qint64 n) {
    char buffer[24];
    char* p = buffer + sizeof buffer;
    quint64 u = n < 0 ? 0 - quint64(n) : quint64(n);
    do {
        *--p = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (n < 0) *--p = '-';
    out.append(p, buffer + sizeof buffer - p);
}

void appendNumber(QByteArray& out, double d) {
    // Qt reads a whole number that fits 64 bits as an integer, and so writes it.
    if (d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
        appendInteger(out, qint64(d));
        return;
    }
    out.append(QByteArray::number(d, 'g', QLocale::FloatingPointShortest));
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
