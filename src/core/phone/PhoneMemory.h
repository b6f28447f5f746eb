#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace vitrel {

namespace PhoneRead {
class Parser;
}

// One conversation summary the phone's assistant kept. A text member is
// absent unless it is a JSON string; a list is empty unless it is an array
// holding only strings; of duplicate members the last counts.
struct MemorySummary {
    QStringList keyTopics;
    std::optional<QString> summary;
    std::optional<QString> date;
    bool operator==(const MemorySummary&) const = default;
};

// "@ai/memory_v1": what the phone's assistant remembers of the person, texts
// as stored (untrimmed). Everything is empty when the key is missing,
// unreadable or not an object.
struct PhoneMemory {
    std::optional<QString> lastUpdated;
    // The lists of "userProfile"; all empty unless it is an object.
    QStringList goals;
    QStringList preferences;
    QStringList conditions;
    QStringList concerns;
    QStringList discoveredPatterns;
    // None unless "conversationSummaries" is an array holding only objects.
    std::vector<MemorySummary> conversationSummaries;

    static PhoneMemory read(const QString& text, PhoneRead::Parser& parser);
    static PhoneMemory read(const QString& text);
    bool operator==(const PhoneMemory&) const = default;
};

// "@insights/memory_v1": the phone's insight findings by category.
struct PhoneInsights {
    // The members of the "findings" object whose value is an array holding
    // only objects, in key order (of duplicate keys the last counts): the
    // "finding" of each entry, absent unless it is a JSON string. Empty unless
    // the key holds an object whose "findings" is an object.
    std::map<QString, std::vector<std::optional<QString>>> findings;

    static PhoneInsights read(const QString& text, PhoneRead::Parser& parser);
    static PhoneInsights read(const QString& text);
    bool operator==(const PhoneInsights&) const = default;
};

} // namespace vitrel
