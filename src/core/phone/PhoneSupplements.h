#pragma once

#include <QString>

#include <vector>

namespace vitrel {

namespace PhoneRead {
class Parser;
}

// A member that is missing or not of its JSON type reads as the empty text or
// false. A key that is missing, not JSON, or not an array holding only objects
// has no entries.

// One supplement of "@supplements/items_v1".
struct SupplementItem {
    QString id;
    QString name;
    QString startedAt;
    bool startedUnknown = false;
    QString compoundId;
    bool operator==(const SupplementItem&) const = default;
};

// One logged intake of "@supplements/intakes_v1".
struct SupplementIntake {
    QString id;
    QString status; // "taken", "skipped" ...
    QString itemId;
    QString date;
    bool operator==(const SupplementIntake&) const = default;
};

struct PhoneSupplements {
    std::vector<SupplementItem> items;
    std::vector<SupplementIntake> intakes;

    // Each from its key's text; a missing key is an empty text.
    static std::vector<SupplementItem> readItems(const QString& text, PhoneRead::Parser& parser);
    static std::vector<SupplementIntake> readIntakes(const QString& text, PhoneRead::Parser& parser);
    bool operator==(const PhoneSupplements&) const = default;
};

} // namespace vitrel
