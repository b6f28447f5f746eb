/*
 * Reads the stored chats from JSON text into records. The text is parsed, the top value must pass
 * objectArray, and each chat object is then walked once, with its messages read by messageOf. A
 * failure at the top gives no chats at all, while a bad member costs only itself.
 */
#include "phone/PhoneChats.h"

#include "phone/PhoneRead.h"

#include <algorithm>

namespace vitrel {

namespace {

using namespace PhoneRead;

ChatMessage messageOf(Object o) {
    ChatMessage m;
    for (auto [k, v] : o) {
        if (k == "role")
            m.role = text(v);
        else if (k == "content")
            m.content = text(v);
        else if (k == "text")
            m.text = text(v);
    }
    return m;
}

PhoneChat chatOf(Object o) {
    PhoneChat c;
    // Every occurrence of a member overwrites the one before: the last counts.
    for (auto [k, v] : o) {
        if (k == "title") {
            c.title = text(v);
        } else if (k == "messages") {
            // Cleared before the type check, so a later "messages" that is no array also discards
            // an earlier list: [{}] followed by 5 leaves none.
            c.messages.clear();
            Array a;
            if (v.get(a) != simdjson::SUCCESS) continue;
            c.messages.reserve(a.size());
            for (Element m : a) {
                Object message;
                // A non-object keeps its place as an empty entry, which is what onlyMessageObjects
                // looks for.
                if (m.get(message) == simdjson::SUCCESS)
                    c.messages.push_back(messageOf(message));
                else
                    c.messages.push_back(std::nullopt);
            }
        }
    }
    return c;
}

} // namespace

bool PhoneChat::onlyMessageObjects() const {
    return std::all_of(messages.begin(), messages.end(), [](const auto& m) { return m.has_value(); });
}

PhoneChats PhoneRead::chats(std::optional<Element> top) {
    if (!top) return {};
    const auto array = objectArray(*top);
    if (!array) return {};
    PhoneChats out;
    out.sessions.reserve(array->size());
    for (Element v : *array)
        out.sessions.push_back(chatOf(Object(v)));
    return out;
}

PhoneChats PhoneChats::read(const QString& text, PhoneRead::Parser& parser) {
    return PhoneRead::chats(parser.parse(text));
}

PhoneChats PhoneChats::read(const QString& text) {
    // A local parser is enough, as the records hold QStrings rather than views into its document.
    PhoneRead::Parser parser;
    return read(text, parser);
}

} // namespace vitrel
