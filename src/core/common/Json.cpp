#include "common/Json.h"

#include "common/Numbers.h"

#include <QJsonDocument>
#include <QJsonParseError>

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
