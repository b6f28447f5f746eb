#pragma once

#include "phone/PhoneLibrary.h"

#include <QString>

#include <optional>
#include <vector>

namespace vitrel {

namespace PhoneRead {
class Parser;
}

// Numbers here are loose (finite numbers, booleans as 1/0); texts are JSON
// strings trimmed of white space, absent when empty, unless a field says
// otherwise; of duplicate members the last counts.

// One element of "@nutrition/favorites" or "@nutrition/mealIndex".
struct SavedMeal {
    std::optional<QString> id; // a favourite's "id", a meal index entry's "key"
    std::optional<QString> summary;
    std::optional<QString> lastLoggedAt;
    std::optional<double> calories;
    std::optional<double> protein;
    std::optional<double> carbs;
    std::optional<double> fat;
    std::optional<double> count;
    std::optional<double> satFat;
    std::optional<double> fiber;
    std::optional<double> sugar;
    std::optional<double> sodium;
    bool operator==(const SavedMeal&) const = default;
};

// One record of "@nutrition/reactions_v1": an evening and the night after.
// The nested objects ("exposure", its "flags", "response" and its "deltas")
// count only when they are objects: otherwise their members are absent.
struct EveningReaction {
    QString date; // a JSON string, never empty
    std::optional<double> eveningKcal;
    std::optional<double> lastMealToBedMin;
    bool lateCaffeine = false; // a boolean, or a number other than 0
    bool alcohol = false;
    std::optional<double> deepSleepMin;
    std::optional<double> hrvPct;
    std::optional<double> rhrBpm;
    std::optional<double> efficiencyPct;
    bool operator==(const EveningReaction&) const = default;
};

// One record of "@nutrition/hunger_v1".
struct HungerEntry {
    QString date; // a JSON string, as sent (may be empty)
    std::optional<QString> level;
    bool operator==(const HungerEntry&) const = default;
};

// The meals and evenings the phone keeps. A list key is read whole or not at
// all: a missing or unreadable key, or one with a wrong element, has no
// entries. Favourites and the meal index are arrays holding only objects, in
// their order; reactions and hunger are the "records" of an object, such an
// array too, each kept in order when its "date" is a string (a reaction's
// also not empty).
struct PhoneMeals {
    static inline const QString favoritesKey = QStringLiteral("@nutrition/favorites");
    static inline const QString mealIndexKey = QStringLiteral("@nutrition/mealIndex");
    static inline const QString reactionsKey = QStringLiteral("@nutrition/reactions_v1");
    static inline const QString hungerKey = QStringLiteral("@nutrition/hunger_v1");

    std::vector<SavedMeal> favourites;
    std::vector<SavedMeal> mealIndex;
    std::vector<EveningReaction> reactions;
    std::vector<HungerEntry> hunger;

    // Each from its key's text; a missing key is an empty text.
    static std::vector<SavedMeal> readFavourites(const QString& text, PhoneRead::Parser& parser);
    static std::vector<SavedMeal> readMealIndex(const QString& text, PhoneRead::Parser& parser);
    static std::vector<EveningReaction> readReactions(const QString& text, PhoneRead::Parser& parser);
    static std::vector<HungerEntry> readHunger(const QString& text, PhoneRead::Parser& parser);
    // The same with a parser of their own, for a single read.
    static std::vector<SavedMeal> readFavourites(const QString& text);
    static std::vector<SavedMeal> readMealIndex(const QString& text);
    static std::vector<EveningReaction> readReactions(const QString& text);
    static std::vector<HungerEntry> readHunger(const QString& text);
    static PhoneMeals read(const PhoneLibrary& library, PhoneRead::Parser& parser);
    static PhoneMeals read(const PhoneLibrary& library);
    bool operator==(const PhoneMeals&) const = default;
};

} // namespace vitrel
