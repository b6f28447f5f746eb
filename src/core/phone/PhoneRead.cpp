#include "phone/PhoneRead.h"

#include "common/Json.h"
#include "common/JsonSimd.h"
#include "common/JsonWriter.h"
#include "common/Numbers.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vitrel::PhoneRead {

namespace {

void writeText(const QString& s, QByteArray& out) {
    // A lone surrogate half has no UTF-8 form and simdjson refuses its
    // escape: it goes over as U+FFFD. The copy is made only when one is changed.
    QString text = s;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            text[i] = QChar(0xFFFD);
        }
    }
    json::appendString(out, text);
}

// The text path's value written so that simdjson reads the same values: every
// number as a double with an exponent (simdjson refuses integers beyond 64
// bits), every string as UTF-8.
void writeValue(const QJsonValue& v, QByteArray& out) {
    switch (v.type()) {
    case QJsonValue::Bool:
        out += v.toBool() ? "true" : "false";
        return;
    case QJsonValue::Double: {
        char buffer[64];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, v.toDouble(), std::chars_format::scientific);
        out.append(buffer, end.ptr - buffer);
        return;
    }
    case QJsonValue::String:
        writeText(v.toString(), out);
        return;
    case QJsonValue::Array: {
        out += '[';
        bool first = true;
        for (const QJsonValue& e : v.toArray()) {
            if (!first) out += ',';
            first = false;
            writeValue(e, out);
        }
        out += ']';
        return;
    }
    case QJsonValue::Object: {
        out += '{';
        bool first = true;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (!first) out += ',';
            first = false;
            writeText(it.key(), out);
            out += ':';
            writeValue(it.value(), out);
        }
        out += '}';
        return;
    }
    default:
        out += "null";
    }
}

} // namespace

Parser& Parser::ofThisThread() {
    thread_local Parser parser;
    return parser;
}

std::optional<Element> Parser::parse(const QString& text) {
    return parse(text.toUtf8());
}

std::optional<Element> Parser::parse(const QByteArray& utf8) {
    const size_t size = size_t(utf8.size());
    if (m_buffer.capacity() < qsizetype(size + simdjson::SIMDJSON_PADDING))
        m_buffer.reserve(qsizetype(size + simdjson::SIMDJSON_PADDING));
    m_buffer.resize(qsizetype(size));
    if (size) std::memcpy(m_buffer.data(), utf8.constData(), size);
    if (auto e = parsePadded(m_parser, m_buffer.constData(), size)) {
        if (json::readsAsQt(*e, std::string_view(m_buffer.constData(), size))) return e;
    }
    // simdjson refuses what the text path may still read (integers beyond 64
    // bits, lone surrogate escapes), and reads a few texts otherwise (an
    // underflowing number, which the text path refuses): read it there and
    // hand simdjson its values.
    const auto value = json::parse(utf8);
    if (!value) return std::nullopt;
    QByteArray written_;
    writeValue(*value, written_);
    const QByteArray* written = &written_;
    const size_t n = size_t(written->size());
    if (m_buffer.capacity() < qsizetype(n + simdjson::SIMDJSON_PADDING))
        m_buffer.reserve(qsizetype(n + simdjson::SIMDJSON_PADDING));
    m_buffer.resize(qsizetype(n));
    std::memcpy(m_buffer.data(), written->constData(), n);
    // The text path read it, so it is no deeper than that path allows.
    if (!m_deep) {
        m_deep = std::make_unique<simdjson::dom::parser>();
        if (m_deep->allocate(std::max<size_t>(n, 64), 4096) != simdjson::SUCCESS) {
            m_deep.reset();
            return std::nullopt;
        }
    }
    return parsePadded(*m_deep, m_buffer.constData(), n);
}

std::optional<Element> Parser::parsePadded(simdjson::dom::parser& parser, const char* data, size_t size) {
    Element e;
    if (parser.parse(data, size, false).get(e) != simdjson::SUCCESS) return std::nullopt;
    if (!e.is_object() && !e.is_array()) return std::nullopt;
    return e;
}

std::optional<double> num(Element e) {
    switch (e.type()) {
    case simdjson::dom::element_type::BOOL:
        return bool(e) ? 1.0 : 0.0;
    case simdjson::dom::element_type::INT64:
        return double(int64_t(e));
    case simdjson::dom::element_type::UINT64:
        return double(uint64_t(e));
    case simdjson::dom::element_type::DOUBLE: {
        const double d = double(e);
        if (!std::isfinite(d)) return std::nullopt;
        // The text path reads "-0.0" as the whole number 0.
        if (d == 0) return 0.0;
        return d;
    }
    default:
        return std::nullopt;
    }
}

std::optional<qint64> integer(Element e) {
    const auto d = num(e);
    if (!d) return std::nullopt;
    return roundedInt(*d);
}

std::optional<double> numberOrText(Element e) {
    if (e.is_bool()) return std::nullopt;
    if (e.is_string()) {
        const std::string_view s = e.get_string().value_unsafe();
        return parseDouble(QString::fromUtf8(s.data(), qsizetype(s.size())));
    }
    return num(e);
}

std::optional<QString> text(Element e) {
    std::string_view s;
    if (e.get(s) != simdjson::SUCCESS) return std::nullopt;
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::optional<QString> trimmedText(Element v) {
    const auto t = text(v);
    if (!t) return std::nullopt;
    QString s = t->trimmed();
    if (s.isEmpty()) return std::nullopt;
    return s;
}

bool flag(Element v) {
    const auto n = num(v);
    return n && *n != 0;
}

std::optional<bool> boolean(Element e) {
    bool b = false;
    if (e.get(b) != simdjson::SUCCESS) return std::nullopt;
    return b;
}

std::optional<Array> objectArray(Element e) {
    Array a;
    if (e.get(a) != simdjson::SUCCESS) return std::nullopt;
    for (Element v : a)
        if (!v.is_object()) return std::nullopt;
    return a;
}

QStringList textList(Element e) {
    Array a;
    if (e.get(a) != simdjson::SUCCESS) return {};
    QStringList out;
    for (Element v : a) {
        std::string_view s;
        if (v.get(s) != simdjson::SUCCESS) return {};
        out << QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    return out;
}

} // namespace vitrel::PhoneRead
