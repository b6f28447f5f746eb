#pragma once

// The person's commitments and their weekly progress. Numbers are read as a
// finite number or a text that is wholly one (never a boolean); a member of
// another type is absent. Of duplicate keys the last counts.

#include <QString>

#include <optional>
#include <vector>

namespace vitrel {

namespace PhoneRead {
class Parser;
}

// One commitment of "@commitments/list_v1".
struct PhoneCommitment {
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<bool> isActive;
    std::optional<bool> isPaused;
    bool operator==(const PhoneCommitment&) const = default;
};

// One object member of "@commitments/compliance_v1": a commitment's logged and
// target counts for one week.
struct PhoneCompliance {
    QString key;
    std::optional<QString> week;
    std::optional<QString> commitmentId;
    std::optional<double> logged;
    std::optional<double> target;
    bool operator==(const PhoneCompliance&) const = default;
};

struct PhoneCommitments {
    // In the phone's order; none unless the top is an array holding only objects.
    std::vector<PhoneCommitment> list;
    // The object members of the top object in the order of their keys by code
    // point, the order the text path walks keys written unescaped in (the
    // weekly sums depend on it); members that are no objects are left out.
    std::vector<PhoneCompliance> compliance;

    // From the two keys' texts (absent: the key is missing).
    static PhoneCommitments read(const std::optional<QString>& list, const std::optional<QString>& compliance);
    static std::vector<PhoneCommitment> readList(const QString& text, PhoneRead::Parser& parser);
    static std::vector<PhoneCompliance> readCompliance(const QString& text, PhoneRead::Parser& parser);
    bool operator==(const PhoneCommitments&) const = default;
};

} // namespace vitrel
