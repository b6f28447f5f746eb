/*
 * Reads commitments and their weekly compliance from two separate JSON texts. Each text is parsed
 * and its top value handed to its own reader: the list keeps array order, while compliance goes
 * through a map that settles duplicates and sorts by key. The two results are independent, so one
 * missing or unreadable text leaves the other intact.
 */
#include "phone/PhoneCommitments.h"

#include "phone/PhoneRead.h"

#include <map>
#include <string>

namespace vitrel {

std::vector<PhoneCommitment> PhoneRead::commitmentList(std::optional<Element> top) {
    if (!top) return {};
    const auto array = objectArray(*top);
    if (!array) return {};
    std::vector<PhoneCommitment> out;
    out.reserve(array->size());
    for (Element v : *array) {
        PhoneCommitment c;
        // The conversion to Object relies on objectArray having accepted the array above; on
        // another type it would fail.
        for (auto [k, m] : Object(v)) {
            if (k == "id") c.id = text(m);
            else if (k == "name") c.name = text(m);
            else if (k == "isActive") c.isActive = boolean(m);
            else if (k == "isPaused") c.isPaused = boolean(m);
        }
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<PhoneCompliance> PhoneRead::commitmentCompliance(std::optional<Element> top) {
    Object o;
    if (!top || top->get(o) != simdjson::SUCCESS) return {};
    // UTF-8 bytes order as code points do; of duplicate keys the last counts.
    std::map<std::string_view, std::optional<PhoneCompliance>> byKey;
    for (auto [k, v] : o) {
        Object entry;
        if (v.get(entry) != simdjson::SUCCESS) {
            // The empty entry replaces an earlier object under the same key, so {"a":{},"a":3}
            // yields nothing for "a". Merely skipping it would let the outdated object count.
            byKey.insert_or_assign(k, std::nullopt);
            continue;
        }
        PhoneCompliance c;
        for (auto [ek, ev] : entry) {
            if (ek == "week") c.week = text(ev);
            else if (ek == "commitmentId") c.commitmentId = text(ev);
            else if (ek == "logged") c.logged = numberOrText(ev);
            else if (ek == "target") c.target = numberOrText(ev);
        }
        byKey.insert_or_assign(k, std::move(c));
    }
    std::vector<PhoneCompliance> out;
    out.reserve(byKey.size());
    for (auto& [k, c] : byKey) {
        if (!c) continue;
        // The map's keys are views into the parsed document, so the QString is made here, while
        // that document is still alive.
        c->key = key(k);
        out.push_back(std::move(*c));
    }
    return out;
}

PhoneCommitments PhoneCommitments::read(const std::optional<QString>& list,
                                        const std::optional<QString>& compliance) {
    // One parser serves both texts in turn. Its second parse invalidates the first document, which
    // is harmless because the list is already complete and owns its strings.
    PhoneRead::Parser parser;
    PhoneCommitments out;
    if (list) out.list = readList(*list, parser);
    if (compliance) out.compliance = readCompliance(*compliance, parser);
    return out;
}

std::vector<PhoneCommitment> PhoneCommitments::readList(const QString& text, PhoneRead::Parser& parser) {
    return PhoneRead::commitmentList(parser.parse(text));
}

std::vector<PhoneCompliance> PhoneCommitments::readCompliance(const QString& text, PhoneRead::Parser& parser) {
    return PhoneRead::commitmentCompliance(parser.parse(text));
}

} // namespace vitrel
