/*
 * Reads JSON with simdjson and turns the result into the values or the compact bytes Qt would
 * give. A text goes through `PaddedParser`, then `readsAsQt` decides whether its value may be
 * used; only after that should it be written or converted, all while the parser still holds it.
 * Writing recurses between `appendValue` and `appendObject`, which gets its members sorted and
 * without duplicates from `membersInOrder`. A false result travels up through every level, so the
 * caller must drop the bytes added so far and turn to Qt.
 */
#include "common/JsonSimd.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonObject>

#include "common/Json.h"
#include "common/JsonWriter.h"

#include <cmath>
#include <deque>
#include <vector>

namespace vitrel::json {

std::optional<simdjson::dom::element> PaddedParser::parse(QByteArrayView utf8) {
    // simdjson reads past the end of the text.
    m_padded.resize(0);
    // The padding is spare capacity past the size, reserved before the append so that the text is
    // not moved again. Asking for at least the present capacity keeps a large buffer when a short
    // text follows.
    m_padded.reserve(std::max(m_padded.capacity(), utf8.size() + qsizetype(simdjson::SIMDJSON_PADDING)));
    m_padded.append(utf8);
    simdjson::dom::element root;
    // The false tells simdjson not to make its own padded copy, so it relies on the spare room
    // reserved above.
    if (m_parser.parse(m_padded.constData(), size_t(m_padded.size()), false).get(root)) return std::nullopt;
    return root;
}

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Well inside Qt's nesting limit, so a text Qt finds too deep is never read here.
constexpr int kDepthLimit = 500;

// True when the value nests no deeper than the limit; `zero` is set when one
// of its numbers reads as zero from a fraction or an exponent, the only kind
// of value an underflowing token can give.
bool withinDepth(element e, int depth, bool& zero) {
    // The top value has depth 0, so 501 arrays inside one another pass if the innermost is empty;
    // a number in it would stand at depth 501 and fail.
    if (depth > kDepthLimit) return false;
    switch (e.type()) {
    case element_type::DOUBLE:
        // This also holds for -0.0. A plain 0 arrives as an integer and sets nothing.
        if (e.get_double().value_unsafe() == 0.0) zero = true;
        return true;
    case element_type::ARRAY: {
        const simdjson::dom::array a = e.get_array().value_unsafe();
        for (element child : a)
            if (!withinDepth(child, depth + 1, zero)) return false;
        return true;
    }
    case element_type::OBJECT: {
        const simdjson::dom::object o = e.get_object().value_unsafe();
        for (auto m : o)
            if (!withinDepth(m.value, depth + 1, zero)) return false;
        return true;
    }
    default:
        return true;
    }
}

QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// One scratch list per nesting level, reused from object to object.
std::vector<Member>& membersAt(int depth) {
    // Each thread has its own lists, so writers on two threads cannot disturb each other. A list
    // still holds the members of an earlier object until `membersInOrder` clears it.
    thread_local std::deque<std::vector<Member>> lists; // grows without moving a list
    if (size_t(depth) >= lists.size()) lists.resize(size_t(depth) + 1);
    return lists[size_t(depth)];
}

bool appendValue(QByteArray& out, element e, int depth);

bool appendObject(QByteArray& out, simdjson::dom::object o, std::span<const std::string_view> leaveOut,
                  int depth) {
    std::vector<Member>& members = membersAt(depth);
    // Duplicates are gone and keys sorted after this: {"b":1,"a":2,"b":3} is written as
    // {"a":2,"b":3}.
    if (!membersInOrder(o, leaveOut, members)) return false;
    out += '{';
    // `members` may be reused by a deeper level only, never this one.
    for (size_t i = 0; i < members.size(); ++i) {
        if (i) out += ',';
        appendUtf8String(out, members[i].key);
        out += ':';
        if (!appendValue(out, members[i].value, depth + 1)) return false;
    }
    out += '}';
    return true;
}

bool appendValue(QByteArray& out, element e, int depth) {
    switch (e.type()) {
    case element_type::NULL_VALUE:
        out += "null";
        return true;
    case element_type::BOOL:
        out += e.get_bool().value_unsafe() ? "true" : "false";
        return true;
    case element_type::INT64:
        appendInteger(out, e.get_int64().value_unsafe());
        return true;
    // The double may lose digits: 9223372036854775808 is written as 9223372036854776000.
    case element_type::UINT64:
        // Beyond 64-bit integers Qt holds a double.
        appendNumber(out, double(e.get_uint64().value_unsafe()));
        return true;
    case element_type::DOUBLE:
        appendNumber(out, e.get_double().value_unsafe());
        return true;
    case element_type::STRING:
        appendUtf8String(out, e.get_string().value_unsafe());
        return true;
    case element_type::ARRAY: {
        out += '[';
        bool first = true;
        const simdjson::dom::array a = e.get_array().value_unsafe();
        for (element child : a) {
            if (!first) out += ',';
            first = false;
            if (!appendValue(out, child, depth + 1)) return false;
        }
        out += ']';
        return true;
    }
    case element_type::OBJECT:
        // The empty list means that names left out of the outer object are still written in nested
        // ones.
        return appendObject(out, e.get_object().value_unsafe(), {}, depth);
    }
    return false;
}

} // namespace

bool appendAsQt(QByteArray& out, element value) {
    return appendValue(out, value, 0);
}

bool appendObjectAsQt(QByteArray& out, simdjson::dom::object object, std::span<const std::string_view> leaveOut) {
    return appendObject(out, object, leaveOut, 0);
}

bool readsAsQt(element value, std::string_view text) {
    if (qtPathForced()) return false;
    bool zero = false;
    if (!withinDepth(value, 0, zero)) return false;
    // The token scan runs only when a zero was seen: [1,2] passes at once, 0.0 passes after the
    // scan, and 1e-400 fails it.
    return !zero || numbersReadAsQt(text);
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
        // The range is tested before the cast, since casting a double outside it is undefined. The
        // upper bound is exclusive because 2^63 itself does not fit. So 1e2 becomes the integer
        // 100, while 0.5 stays a double.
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
        // Members come in text order and an insert replaces an equal key, so the later one wins.
        for (auto m : o)
            out.insert(text(m.key), toQJsonValue(m.value));
        return out;
    }
    }
    return QJsonValue();
}

void KeyKinds::add(std::string_view key) {
    for (const char c : key) {
        // Where char is signed, these bytes would be negative and no comparison below would match.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0xf0) beyondBmp = true; // the lead byte of a character beyond U+FFFF
        else if (u == 0xee || u == 0xef) highBmp = true; // of U+E000..U+FFFF
    }
}

bool membersInOrder(simdjson::dom::object o, std::span<const std::string_view> leaveOut, std::vector<Member>& out) {
    out.clear();
    for (auto m : o) {
        if (std::find(leaveOut.begin(), leaveOut.end(), m.key) != leaveOut.end()) continue;
        out.push_back({m.key, m.value});
    }
    // Keys are judged after the filter, so a member left out cannot make the object mixed.
    KeyKinds kinds;
    for (const Member& m : out)
        kinds.add(m.key);
    if (kinds.mixed()) return false;
    // Views compare as unsigned bytes, which for UTF-8 is code point order.
    const auto less = [](const Member& a, const Member& b) { return a.key < b.key; };
    // The sort must be stable: equal keys have to stay in text order for the next loop to find the
    // later one last.
    if (!std::is_sorted(out.begin(), out.end(), less)) std::stable_sort(out.begin(), out.end(), less);
    size_t kept = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        // Only the last of a run of equal keys is kept: a=1, b=2, a=3 sorts to a=1, a=3, b=2 and
        // leaves a=3, b=2. `kept` never passes `i`, so writing in place overwrites nothing still
        // to be read.
        if (i + 1 < out.size() && out[i + 1].key == out[i].key) continue;
        out[kept++] = out[i];
    }
    out.resize(kept);
    return true;
}

} // namespace vitrel::json
