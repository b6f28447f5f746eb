#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace vitrel {

namespace PhoneRead {
class Parser;
}

// One message of a stored phone chat. A member is absent unless it is a JSON
// string; of duplicate members the last counts.
struct ChatMessage {
    std::optional<QString> role;
    std::optional<QString> content;
    std::optional<QString> text; // where some phones wrote the message instead
    bool operator==(const ChatMessage&) const = default;
};

// One chat of "@chat/sessions_v1".
struct PhoneChat {
    std::optional<QString> title;
    // Every element of "messages" in order when it is an array (none for
    // anything else); absent for an element that is no object.
    std::vector<std::optional<ChatMessage>> messages;

    // Whether "messages" holds nothing but objects (or nothing, or is no array).
    bool onlyMessageObjects() const;
    bool operator==(const PhoneChat&) const = default;
};

// The phone's stored chats in stored order; none when the key is missing, is
// not JSON, or is not an array holding only objects.
struct PhoneChats {
    std::vector<PhoneChat> sessions;

    static PhoneChats read(const QString& text, PhoneRead::Parser& parser);
    static PhoneChats read(const QString& text);
    bool operator==(const PhoneChats&) const = default;
};

} // namespace vitrel
