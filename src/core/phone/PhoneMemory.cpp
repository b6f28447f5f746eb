/*
 * Builds the assistant's memory and the insight findings from their JSON texts. The read methods
 * parse a text and pass the element to memory or insights, which walk the root object once and
 * fill a struct that owns its strings. A root that is absent or not an object gives an empty
 * struct, while a bad member empties only its own part.
 */
#include "phone/PhoneMemory.h"

#include "phone/PhoneRead.h"

namespace vitrel {

namespace {

using namespace PhoneRead;

// A member of the wrong type overwrites too: a string "date" followed by a numeric one ends
// absent.
MemorySummary summaryOf(Object o) {
    MemorySummary s;
    for (auto [k, v] : o) {
        if (k == "keyTopics")
            s.keyTopics = textList(v);
        else if (k == "summary")
            s.summary = text(v);
        else if (k == "date")
            s.date = text(v);
    }
    return s;
}

void readProfile(Element v, PhoneMemory& m) {
    // Cleared before the type check so that a repeated "userProfile" replaces the earlier one
    // whole. With goals in the first and only concerns in the second, goals end empty.
    m.goals.clear();
    m.preferences.clear();
    m.conditions.clear();
    m.concerns.clear();
    Object profile;
    if (v.get(profile) != simdjson::SUCCESS) return;
    for (auto [k, e] : profile) {
        if (k == "goals")
            m.goals = textList(e);
        else if (k == "preferences")
            m.preferences = textList(e);
        else if (k == "conditions")
            m.conditions = textList(e);
        else if (k == "concerns")
            m.concerns = textList(e);
    }
}

} // namespace

PhoneMemory PhoneRead::memory(std::optional<Element> top) {
    Object root;
    if (!top || top->get(root) != simdjson::SUCCESS) return {};
    PhoneMemory m;
    // Every occurrence of a member overwrites the one before: the last counts.
    for (auto [k, v] : root) {
        if (k == "lastUpdated") {
            m.lastUpdated = text(v);
        } else if (k == "userProfile") {
            readProfile(v, m);
        } else if (k == "discoveredPatterns") {
            m.discoveredPatterns = textList(v);
        } else if (k == "conversationSummaries") {
            // Must come before the check below, or a later value that is no object array would
            // leave the earlier summaries in place.
            m.conversationSummaries.clear();
            const auto list = objectArray(v);
            if (!list) continue;
            m.conversationSummaries.reserve(list->size());
            for (Element s : *list)
                m.conversationSummaries.push_back(summaryOf(Object(s)));
        }
    }
    return m;
}

PhoneInsights PhoneRead::insights(std::optional<Element> top) {
    Object root;
    if (!top || top->get(root) != simdjson::SUCCESS) return {};
    PhoneInsights out;
    for (auto [k, v] : root) {
        if (k != "findings") continue;
        // A repeated "findings" starts afresh instead of merging its categories with the earlier
        // ones.
        out.findings.clear();
        Object categories;
        if (v.get(categories) != simdjson::SUCCESS) continue;
        for (auto [name, value] : categories) {
            const auto list = objectArray(value);
            if (!list) {
                // A category sent first as a list and then as a number is removed, not kept with
                // its old list.
                out.findings.erase(key(name));
                continue;
            }
            std::vector<std::optional<QString>> found;
            found.reserve(list->size());
            for (Element entry : *list) {
                std::optional<QString> finding;
                for (auto [field, f] : Object(entry))
                    if (field == "finding") finding = text(f);
                // Entries without a text are kept as absent: [{"finding":"x"},{}] gives two items,
                // the second empty.
                found.push_back(std::move(finding));
            }
            out.findings.insert_or_assign(key(name), std::move(found));
        }
    }
    return out;
}

PhoneMemory PhoneMemory::read(const QString& text, PhoneRead::Parser& parser) {
    return PhoneRead::memory(parser.parse(text));
}

PhoneMemory PhoneMemory::read(const QString& text) {
    PhoneRead::Parser parser;
    return read(text, parser);
}

PhoneInsights PhoneInsights::read(const QString& text, PhoneRead::Parser& parser) {
    return PhoneRead::insights(parser.parse(text));
}

PhoneInsights PhoneInsights::read(const QString& text) {
    PhoneRead::Parser parser;
    return read(text, parser);
}

} // namespace vitrel
