#include "phone/PhoneSwitches.h"

#include "common/Json.h"
#include "common/JsonSimd.h"

namespace vitrel::PhoneSwitches {

namespace {

std::map<QString, bool> textPath(const QString& text) {
    std::map<QString, bool> out;
    const auto settings = json::parse(text.toUtf8());
    if (!settings || !settings->isObject()) return out;
    const QJsonObject o = settings->toObject();
    for (auto e = o.begin(); e != o.end(); ++e)
        if (e.value().isBool()) out[e.key()] = e.value().toBool();
    return out;
}

} // namespace

std::map<QString, bool> read(const QString& text) {
    thread_local json::PaddedParser parser;
    const QByteArray utf8 = text.toUtf8();
    const auto top = parser.parse(utf8);
    // The text is tiny: what simdjson refuses or may read otherwise (a lone
    // surrogate escape in a name, an underflowing number) goes to Qt.
    if (!top || !json::readsAsQt(*top, std::string_view(utf8.constData(), size_t(utf8.size())))) return textPath(text);
    simdjson::dom::object o;
    if (top->get(o) != simdjson::SUCCESS) return {};
    std::map<QString, bool> out;
    for (auto [k, v] : o) {
        const QString name = QString::fromUtf8(k.data(), qsizetype(k.size()));
        bool b = false;
        if (v.get(b) == simdjson::SUCCESS) out.insert_or_assign(name, b);
        else out.erase(name);
    }
    return out;
}

} // namespace vitrel::PhoneSwitches
