#include "common/Json.h"

#include "common/Numbers.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>

#include <atomic>
#include <cmath>
#include <cstring>

namespace vitrel::json {

Result<QJsonValue> parse(const QByteArray& bytes) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError)
        return Result<QJsonValue>::failure(QStringLiteral("not valid JSON (") + err.errorString() +
                                           QStringLiteral(")"));
    if (doc.isObject()) return QJsonValue(doc.object());
    if (doc.isArray()) return QJsonValue(doc.array());
    return Result<QJsonValue>::failure(QStringLiteral("not valid JSON (no object or array at the top)"));
}

namespace {

// Reads a store of texts as our writer writes it: "{", then "key":"text"
// pairs split by ",", then "}", with JSON white space between tokens. Each
// string is decoded once, straight into its QString. It gives up (nothing)
// at anything it does not know to read exactly as Qt does: a control
// character, bad UTF-8, an escaped surrogate, an unknown escape, any other
// token; the caller then lets Qt read the text.
class StringMapScan {
public:
    explicit StringMapScan(const QByteArray& bytes) : m_p(bytes.constData()), m_end(m_p + bytes.size()) {}

    std::optional<std::map<QString, QString>> read() {
        std::map<QString, QString> out;
        blank();
        if (!take('{')) return std::nullopt;
        blank();
        if (!take('}')) {
            for (;;) {
                QString key;
                QString value;
                if (!string(key)) return std::nullopt;
                blank();
                if (!take(':')) return std::nullopt;
                blank();
                if (!string(value)) return std::nullopt;
                out.insert_or_assign(std::move(key), std::move(value));
                blank();
                if (take('}')) break;
                if (!take(',')) return std::nullopt;
                blank();
            }
        }
        blank();
        if (m_p != m_end) return std::nullopt;
        return out;
    }

private:
    void blank() {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    bool take(char c) {
        if (m_p == m_end || *m_p != c) return false;
        ++m_p;
        return true;
    }

    bool string(QString& out) {
        if (!take('"')) return false;
        // Find the closing quote first: the text is then decoded into a
        // string allocated once, never longer than its bytes.
        const char* const begin = m_p;
        bool plain = true;
        const char* q = begin;
        for (;; ++q) {
            if (q == m_end) return false;
            const auto c = static_cast<unsigned char>(*q);
            if (c == '"') break;
            if (c < 0x20) return false;
            if (c == '\\') {
                plain = false;
                if (++q == m_end) return false;
            } else if (c >= 0x80) {
                plain = false;
            }
        }
        m_p = q + 1;
        if (plain) {
            out = QString::fromLatin1(begin, q - begin);
            return true;
        }
        out = QString(q - begin, Qt::Uninitialized);
        QChar* o = out.data();
        for (const char* s = begin; s != q;) {
            if (*s == '\\') {
                if (!escape(s, q, o)) return false;
                continue;
            }
            const char* run = s;
            bool ascii = true;
            while (s != q && *s != '\\') {
                ascii = ascii && static_cast<unsigned char>(*s) < 0x80;
                ++s;
            }
            if (ascii) {
                for (; run != s; ++run)
                    *o++ = QLatin1Char(*run);
            } else {
                // Escapes are ASCII, so a run never splits a character. Qt
                // drops a byte order mark in some places of a text and keeps
                // it in others: a text holding one is left to Qt.
                const QByteArrayView bytes(run, s - run);
                if (bytes.contains(QByteArrayView("\xef\xbb\xbf"))) return false;
                QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                o = utf8.appendToBuffer(o, bytes);
                if (utf8.hasError()) return false;
            }
        }
        out.truncate(o - out.constData());
        out.squeeze();
        return true;
    }

    // One escape at `s` (a backslash, with its next byte before `end`).
    static bool escape(const char*& s, const char* end, QChar*& o) {
        const char c = s[1];
        s += 2;
        switch (c) {
        case '"': *o++ = u'"'; return true;
        case '\\': *o++ = u'\\'; return true;
        case '/': *o++ = u'/'; return true;
        case 'b': *o++ = u'\b'; return true;
        case 'f': *o++ = u'\f'; return true;
        case 'n': *o++ = u'\n'; return true;
        case 'r': *o++ = u'\r'; return true;
        case 't': *o++ = u'\t'; return true;
        case 'u': break;
        default: return false;
        }
        if (end - s < 4) return false;
        char16_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = *s++;
            int digit;
            if (h >= '0' && h <= '9') digit = h - '0';
            else if (h >= 'a' && h <= 'f') digit = h - 'a' + 10;
            else if (h >= 'A' && h <= 'F') digit = h - 'A' + 10;
            else return false;
            unit = char16_t(unit * 16 + digit);
        }
        // Halves of a pair, or lone ones, are left to Qt's own rules.
        if (QChar::isSurrogate(unit)) return false;
        *o++ = QChar(unit);
        return true;
    }

    const char* m_p;
    const char* const m_end;
};

} // namespace

std::optional<std::map<QString, QString>> parseStringMap(const QByteArray& bytes) {
    if (auto scanned = StringMapScan(bytes).read()) return scanned;
    auto parsed = parse(bytes);
    if (!parsed || !parsed->isObject()) return std::nullopt;
    const QJsonObject o = parsed->toObject();
    std::map<QString, QString> out;
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!it.value().isString()) return std::nullopt;
        out.emplace(it.key(), it.value().toString());
    }
    return out;
}

Result<QJsonObject> parseObject(const QByteArray& bytes) {
    auto v = parse(bytes);
    if (!v) return Result<QJsonObject>::failure(v.error());
    if (!v->isObject()) return Result<QJsonObject>::failure(QStringLiteral("not a JSON object"));
    return v->toObject();
}

std::optional<QJsonObject> objectInReply(const QString& reply) {
    const qsizetype open = reply.indexOf(u'{');
    const qsizetype close = reply.lastIndexOf(u'}');
    if (open < 0 || close < open) return std::nullopt;
    Result<QJsonObject> object = parseObject(reply.mid(open, close - open + 1).toUtf8());
    if (!object) return std::nullopt;
    return std::move(object).value();
}

bool allFinite(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Double:
        return std::isfinite(value.toDouble());
    case QJsonValue::Array:
        for (const QJsonValue& e : value.toArray())
            if (!allFinite(e)) return false;
        return true;
    case QJsonValue::Object: {
        const QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!allFinite(it.value())) return false;
        return true;
    }
    default:
        return true;
    }
}

std::optional<QByteArray> writeCompact(const QJsonValue& value) {
    if (!allFinite(value)) return std::nullopt;
    if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A bare scalar: wrap it to let Qt write it, then take the element back out.
    QByteArray a = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return a.mid(1, a.size() - 2);
}

std::optional<QByteArray> writeCompact(const QJsonObject& value) {
    return writeCompact(QJsonValue(value));
}
std::optional<QByteArray> writeCompact(const QJsonArray& value) {
    return writeCompact(QJsonValue(value));
}

QByteArray escapeSlashes(const QByteArray& compact) {
    // One pass: QByteArray::replace with a longer text moves the tail at
    // every match, which is slow on a large store with many slashes.
    const qsizetype slashes = compact.count('/');
    if (slashes == 0) return compact;
    QByteArray out;
    out.reserve(compact.size() + slashes);
    for (const char c : compact) {
        if (c == '/') out.append('\\');
        out.append(c);
    }
    return out;
}

std::optional<QJsonObject> bracedObject(const QString& reply) {
    const QString text = reply.trimmed();
    const qsizetype first = text.indexOf(QLatin1Char('{'));
    const qsizetype last = text.lastIndexOf(QLatin1Char('}'));
    if (first < 0 || last < 0 || first >= last) return std::nullopt;
    Result<QJsonObject> object = parseObject(text.sliced(first, last - first + 1).toUtf8());
    if (!object) return std::nullopt;
    return std::move(object).value();
}

std::optional<QJsonArray> objectArray(const QJsonValue& v) {
    if (!v.isArray()) return std::nullopt;
    const QJsonArray a = v.toArray();
    // The element's type is read in place, without making a value of it.
    for (auto it = a.constBegin(), end = a.constEnd(); it != end; ++it)
        if (!it->isObject()) return std::nullopt;
    return a;
}

std::optional<double> numberOrText(const QJsonValue& v) {
    if (v.isDouble()) {
        const double d = v.toDouble();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (v.isString()) return parseDouble(v.toString());
    return std::nullopt;
}

std::optional<double> looseNumber(const QJsonValue& v) {
    if (v.isBool()) return v.toBool() ? 1.0 : 0.0;
    if (v.isDouble()) return v.toDouble();
    return std::nullopt;
}

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool numberReadsAsQt(std::string_view token) {
    size_t i = 0;
    if (i < token.size() && token[i] == '-') ++i;
    // The power of ten of the first non-zero digit, counted from the point.
    std::optional<long long> lead;
    long long place = 0; // digits before the point, then minus those after
    while (i < token.size() && isDigit(token[i])) {
        if (!lead && token[i] != '0') lead = place;
        ++place;
        ++i;
    }
    const long long whole = place;
    if (i < token.size() && token[i] == '.') {
        ++i;
        long long after = 0;
        while (i < token.size() && isDigit(token[i])) {
            ++after;
            if (!lead && token[i] != '0') lead = whole + after;
            ++i;
        }
    }
    if (!lead) return true; // zero, however written
    long long exponent = 0;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < token.size() && (token[i] == '-' || token[i] == '+')) negative = token[i++] == '-';
        while (i < token.size() && isDigit(token[i])) {
            if (exponent < 1'000'000) exponent = exponent * 10 + (token[i] - '0');
            ++i;
        }
        if (negative) exponent = -exponent;
    }
    // The first non-zero digit stands for 10^magnitude.
    const long long magnitude = (*lead < whole ? whole - 1 - *lead : whole - *lead) + exponent;
    // The smallest double is about 4.9e-324: from 1e-323 up nothing rounds to zero.
    return magnitude >= -323;
}

bool numbersReadAsQt(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char c = *p;
        if (c == '"') {
            // Past the string: its closing quote is the first one not escaped.
            ++p;
            for (;;) {
                const void* q = std::memchr(p, '"', size_t(end - p));
                if (!q) return true;
                const char* quote = static_cast<const char*>(q);
                const char* b = quote;
                while (b > p && b[-1] == '\\')
                    --b;
                p = quote + 1;
                if ((quote - b) % 2 == 0) break;
            }
        } else if (c == '-' || isDigit(c)) {
            const char* start = p;
            bool exponentOrLong = false;
            while (p < end && (isDigit(*p) || *p == '-' || *p == '+' || *p == '.' || *p == 'e' || *p == 'E')) {
                if (*p == 'e' || *p == 'E') exponentOrLong = true;
                ++p;
            }
            // Without an exponent only a very long fraction can underflow.
            if ((exponentOrLong || p - start > 300) && !numberReadsAsQt(std::string_view(start, size_t(p - start))))
                return false;
        } else {
            ++p;
        }
    }
    return true;
}

namespace {
std::atomic<int> g_qtPathOnly{0};
} // namespace

QtPathOnly::QtPathOnly() {
    g_qtPathOnly.fetch_add(1, std::memory_order_relaxed);
}

QtPathOnly::~QtPathOnly() {
    g_qtPathOnly.fetch_sub(1, std::memory_order_relaxed);
}

bool qtPathForced() {
    return g_qtPathOnly.load(std::memory_order_relaxed) != 0;
}

std::optional<qint64> strictInteger(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return std::nullopt;
    return v.toInteger();
}

} // namespace vitrel::json
