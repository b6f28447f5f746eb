/*
 * Filters the text of a JSON array and writes it back compact straight from simdjson's elements.
 * Both public functions go the same way: parse, check that Qt would read the text alike, require
 * an array of objects, then append what stays to a byte buffer. The parser and the buffer belong
 * to the thread, so no result may refer to them after the call.
 */
#include "phone/PhoneRewrite.h"

#include "common/JsonSimd.h"
#include "phone/PhoneRead.h"

#include <string>

namespace vitrel::PhoneRewrite {

namespace {

// The text's top value when simdjson reads it as Qt would. Each thread keeps
// its parser and its output buffer, grown once to the largest text.
std::optional<PhoneRead::Element> readAsQt(json::PaddedParser& parser, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const auto top = parser.parse(utf8);
    if (!top || !json::readsAsQt(*top, std::string_view(utf8.constData(), size_t(utf8.size())))) return std::nullopt;
    // The element lives in the parser's document and ends with that parser's next parse.
    return top;
}

QString written(const QByteArray& utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

std::optional<QString> withoutMembers(const QString& text, const QStringList& members) {
    thread_local json::PaddedParser parser;
    thread_local QByteArray out;
    const auto top = readAsQt(parser, text);
    if (!top) return std::nullopt;
    const auto array = PhoneRead::objectArray(*top);
    if (!array) return text;
    std::vector<std::string> names;
    for (const QString& m : members)
        names.push_back(m.toStdString());
    // These views point into the strings of `names`, so they are made once that vector has stopped
    // growing.
    const std::vector<std::string_view> leaveOut(names.begin(), names.end());
    out.clear();
    out += '[';
    bool first = true;
    for (PhoneRead::Element e : *array) {
        if (!first) out += ',';
        first = false;
        // Leaving here abandons a half-written buffer; the next call clears it.
        if (!json::appendObjectAsQt(out, PhoneRead::Object(e), leaveOut)) return std::nullopt;
    }
    out += ']';
    return written(out);
}

std::optional<QString> keepOnly(const QString& text, const std::vector<bool>& keep) {
    thread_local json::PaddedParser parser;
    thread_local QByteArray out;
    const auto top = readAsQt(parser, text);
    if (!top) return std::nullopt;
    const auto array = PhoneRead::objectArray(*top);
    if (!array) return text;
    // Entries pair with elements by position, so another length would read past the end of `keep`
    // or leave entries unused.
    if (array->size() != keep.size()) return std::nullopt;
    out.clear();
    out += '[';
    bool first = true;
    size_t i = 0;
    for (PhoneRead::Element e : *array) {
        if (!keep[i++]) continue;
        if (!first) out += ',';
        first = false;
        if (!json::appendAsQt(out, e)) return std::nullopt;
    }
    out += ']';
    return written(out);
}

} // namespace vitrel::PhoneRewrite
