/*
 * Sorts a supplement into sleep, recovery or neither by searching its compound and name for fixed
 * words, and gives each tag its text form.
 */
#include "report/compute/StackPairs.h"

#include <array>

namespace vitrel::StackPairs {

namespace {

// The words must be lower case, since they are compared with lowered text.
constexpr std::array<const char*, 9> kSleep{"magnesium", "glycine",     "theanine", "melatonin", "apigenin",
                                            "gaba",      "tart cherry", "valerian", "lavender"};
constexpr std::array<const char*, 4> kRecovery{"ashwagandha", "rhodiola", "electrolyte", "taurine"};

template <std::size_t N> bool holdsAny(const QString& text, const std::array<const char*, N>& words) {
    // Matches inside longer words too, so "electrolytes" is found by "electrolyte".
    for (const char* w : words)
        if (text.contains(QLatin1String(w))) return true;
    return false;
}

} // namespace

QString rawValue(Tag tag) {
    switch (tag) {
    case Tag::sleep:
        return QStringLiteral("sleep");
    case Tag::recovery:
        return QStringLiteral("recovery");
    case Tag::none:
        return QStringLiteral("none");
    }
    return {};
}

Tag tag(const QString& name, const std::optional<QString>& compound) {
    // The space keeps a word from forming across the join. "Taurine" with the compound "magnesium"
    // becomes "magnesium taurine" and is tagged sleep.
    const QString text = (compound.value_or(QString()) + u' ' + name).toLower();
    if (holdsAny(text, kSleep)) return Tag::sleep;
    if (holdsAny(text, kRecovery)) return Tag::recovery;
    return Tag::none;
}

} // namespace vitrel::StackPairs
