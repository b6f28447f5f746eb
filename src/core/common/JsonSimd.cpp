#include "common/JsonSimd.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace vitrel::json {

std::optional<simdjson::dom::element> PaddedParser::parse(QByteArrayView utf8) {
    // simdjson reads past the end of the text.
    m_padded.resize(0);
    m_padded.reserve(std::max(m_padded.capacity(), utf8.size() + qsizetype(simdjson::SIMDJSON_PADDING)));
    m_padded.append(utf8);
    simdjson::dom::element root;
    if (m_parser.parse(m_padded.constData(), size_t(m_padded.size()), false).get(root)) return std::nullopt;
    return root;
}

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Well inside Qt's nesting limit, so a text Qt finds too deep is never read here.
constexpr int kDepthLimit = 500;

bool readsAsQt(element e, int depth) {
    if (depth > kDepthLimit) return false;
    switch (e.type()) {
    case element_type::DOUBLE:
        return e.get_double().value_unsafe() != 0.0;
    case element_type::ARRAY: {
        const simdjson::dom::array a = e.get_array().value_unsafe();
        for (element child : a)
            if (!readsAsQt(child, depth + 1)) return false;
        return true;
    }
    case element_type::OBJECT: {
        const simdjson::dom::object o = e.get_object().value_unsafe();
        for (auto m : o)
            if (!readsAsQt(m.value, depth + 1)) return false;
        return true;
    }
    default:
        return true;
    }
}

QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace

bool readsAsQt(element value) {
    return readsAsQt(value, 0);
}

QJsonValue toQJsonValue(element e) {
    switch (e.type()) {
    case element_type::NULL_VALUE:
        return QJsonValue(QJsonValue::Null);
    case element_type::BOOL:
        return QJsonValue(e.get_bool().value_unsafe());
    case element_type::INT64:
        return QJsonValue(qint64(e.get_int64().value_unsafe()));
    case element_type::UINT64:
        return QJsonValue(double(e.get_uint64().value_unsafe()));
    case element_type::DOUBLE: {
        const double d = e.get_double().value_unsafe();
        if (d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return QJsonValue(qint64(d));
        return QJsonValue(d);
    }
    case element_type::STRING:
        return QJsonValue(text(e.get_string().value_unsafe()));
    case element_type::ARRAY: {
        QJsonArray out;
        const simdjson::dom::array a = e.get_array().value_unsafe();
        for (element child : a)
            out.append(toQJsonValue(child));
        return out;
    }
    case element_type::OBJECT: {
        QJsonObject out;
        const simdjson::dom::object o = e.get_object().value_unsafe();
        for (auto m : o)
            out.insert(text(m.key), toQJsonValue(m.value));
        return out;
    }
    }
    return QJsonValue();
}

} // namespace vitrel::json
