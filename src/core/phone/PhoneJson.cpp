/*
 * Serves stored texts and their JSON by key, parsing a text when its value is first asked for and
 * keeping the result, failures included. Results from an earlier object can seed this cache; a
 * snapshot, when given, supplies the values instead.
 */
#include "phone/PhoneJson.h"

#include "common/Json.h"

namespace vitrel {

PhoneJson::PhoneJson(PhoneLibrary library, const PhoneJson& previous) : m_library(std::move(library)) {
    for (const auto& [key, parsed] : previous.m_parsed) {
        const auto now = m_library.find(key);
        const auto before = previous.m_library.find(key);
        const bool bothMissing = now == m_library.end() && before == previous.m_library.end();
        const bool same =
            now != m_library.end() && before != previous.m_library.end() && now->second == before->second;
        // A key missing from both libraries keeps its Undefined value, so it is not looked up
        // again.
        if (bothMissing || same) m_parsed.emplace(key, parsed);
    }
}

std::optional<QString> PhoneJson::text(const QString& key) const {
    const auto it = m_library.find(key);
    if (it == m_library.end()) return std::nullopt;
    return it->second;
}

const QJsonValue& PhoneJson::value(const QString& key) const {
    if (m_data) return m_data->value(key);
    const auto cached = m_parsed.find(key);
    if (cached != m_parsed.end()) return cached->second;
    QJsonValue parsed(QJsonValue::Undefined);
    const auto it = m_library.find(key);
    if (it != m_library.end()) {
        if (auto v = json::parse(it->second.toUtf8())) parsed = std::move(v).value();
    }
    // Map nodes do not move, so references returned earlier survive this insertion.
    return m_parsed.emplace(key, std::move(parsed)).first->second;
}

} // namespace vitrel
