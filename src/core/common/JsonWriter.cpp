#include "common/JsonWriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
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

// JSON texts hold a quote every few characters, so printable ASCII goes
// without a branch: a backslash is written first and kept only before a quote
// or a backslash. Only control characters and (in UTF-16) non-ASCII branch.
inline char* writeUnit(char* o, const char16_t*& s, const char16_t* end) {
    const char16_t u = *s++;
    if (char16_t(u - 0x20) < 0x60) {
        const int escaped = int(u == '"') | int(u == '\\');
        o[0] = '\\';
        o[escaped] = char(u);
        return o + 1 + escaped;
    }
    if (u < 0x20) return escapeAscii(o, u);
    if (u < 0x800) {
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
    return o;
}

inline char* writeByte(char* o, unsigned char c) {
    if (c >= 0x20) {
        // Bytes of non-ASCII characters go as they are, like printable ASCII.
        const int escaped = int(c == '"') | int(c == '\\');
        o[0] = '\\';
        o[escaped] = char(c);
        return o + 1 + escaped;
    }
    return escapeAscii(o, c);
}

#if defined(__x86_64__)
// Sixteen characters at a time where the processor can shuffle bytes: a
// block of printable text is stored whole, a backslash shuffled in before
// each quote or backslash. Blocks with anything else go one by one.

// For each set of the eight bytes that need a backslash: where each output
// byte comes from (0x80: none), and the backslashes to add.
struct Expansion {
    alignas(16) unsigned char from[16];
    alignas(16) unsigned char slashes[16];
    int length;
};

const Expansion* expansions() {
    static const auto table = [] {
        std::array<Expansion, 256> t{};
        for (int m = 0; m < 256; ++m) {
            int j = 0;
            for (int i = 0; i < 8; ++i) {
                if (m & (1 << i)) {
                    t[m].from[j] = 0x80;
                    t[m].slashes[j++] = '\\';
                }
                t[m].from[j++] = static_cast<unsigned char>(i);
            }
            for (; j < 16; ++j)
                t[m].from[j] = 0x80;
            t[m].length = 8 + std::popcount(unsigned(m));
        }
        return t;
    }();
    return table.data();
}

// Sixteen printable ASCII bytes. The output needs room for 32 bytes.
__attribute__((target("ssse3"))) inline char* writeBlock(char* o, __m128i v) {
    const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
    const unsigned mask = unsigned(_mm_movemask_epi8(special));
    if (mask == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
        return o + 16;
    }
    const Expansion* table = expansions();
    for (int half = 0; half < 2; ++half) {
        const Expansion& e = table[(mask >> (8 * half)) & 0xff];
        const __m128i bytes = half == 0 ? v : _mm_srli_si128(v, 8);
        const __m128i shuffled = _mm_shuffle_epi8(bytes, _mm_load_si128(reinterpret_cast<const __m128i*>(e.from)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                         _mm_or_si128(shuffled, _mm_load_si128(reinterpret_cast<const __m128i*>(e.slashes))));
        o += e.length;
    }
    return o;
}

__attribute__((target("ssse3"))) char* writeUnitsBlocks(char* o, const char16_t*& s, const char16_t* end) {
    while (end - s >= 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8));
        const __m128i low = _mm_set1_epi16(0x1f);
        const __m128i high = _mm_set1_epi16(0x80);
        const __m128i printable = _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi16(a, low), _mm_cmplt_epi16(a, high)),
                                                _mm_and_si128(_mm_cmpgt_epi16(b, low), _mm_cmplt_epi16(b, high)));
        if (_mm_movemask_epi8(printable) != 0xffff) {
            const char16_t* const blockEnd = s + 16;
            while (s < blockEnd) // a surrogate pair may end past the block
                o = writeUnit(o, s, end);
            continue;
        }
        o = writeBlock(o, _mm_packus_epi16(a, b));
        s += 16;
    }
    return o;
}

__attribute__((target("ssse3"))) char* writeBytesBlocks(char* o, const char*& s, const char* end) {
    while (end - s >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(0x1f)), _mm_set1_epi8(0x1f));
        if (_mm_movemask_epi8(control) != 0) {
            for (const char* blockEnd = s + 16; s < blockEnd; ++s)
                o = writeByte(o, static_cast<unsigned char>(*s));
            continue;
        }
        o = writeBlock(o, v);
        s += 16;
    }
    return o;
}

bool canShuffle() {
    static const bool can = __builtin_cpu_supports("ssse3");
    return can;
}
#endif

} // namespace

void appendString(QByteArray& out, QStringView text) {
    // Six bytes is the most one UTF-16 unit can become (\u00xx, or a lone
    // surrogate's \uxxxx), which leaves room for a block's stores too.
    char* o = reserveTail(out, 6 * text.size() + 2);
    *o++ = '"';
    const char16_t* s = text.utf16();
    const char16_t* const end = s + text.size();
#if defined(__x86_64__)
    if (canShuffle()) o = writeUnitsBlocks(o, s, end);
#endif
    while (s < end)
        o = writeUnit(o, s, end);
    *o++ = '"';
    finish(out, o);
}

char* writeUtf8String(char* o, std::string_view utf8) {
    *o++ = '"';
    const char* s = utf8.data();
    const char* const end = s + utf8.size();
#if defined(__x86_64__)
    if (canShuffle()) o = writeBytesBlocks(o, s, end);
#endif
    while (s != end)
        o = writeByte(o, static_cast<unsigned char>(*s++));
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

} // namespace vitrel::json
