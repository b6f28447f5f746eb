/*
 * Turns the texts of the phone's four meal keys into plain structs that own their values. A text
 * goes through the parser, and the resulting element through one of three walkers: savedMeals
 * serves both favourites and the meal index, reactionsOf and hungerOf first unwrap a "records"
 * array. Failure travels as an empty optional from parser to walker and ends as an empty list, so
 * callers see no error. The elements depend on the parser, which is why a walker copies out what
 * it needs before the next parse.
 */
#include "phone/PhoneMeals.h"

#include "phone/PhoneRead.h"

namespace vitrel {

namespace {

using namespace PhoneRead;

// The last member named `name`, when it is an object.
std::optional<Object> objectMember(std::optional<Object> o, std::string_view name) {
    // An absent parent gives an absent member, which lets calls be nested without a check between
    // them.
    if (!o) return std::nullopt;
    std::optional<Element> last;
    for (auto [k, v] : *o)
        if (k == name) last = v;
    Object out;
    // The type is tested only after the scan, so an object followed by a duplicate that is a
    // number gives nothing, not the earlier object.
    if (!last || last->get(out) != simdjson::SUCCESS) return std::nullopt;
    return out;
}

// The "records" of an object: an array holding only objects.
std::optional<Array> records(std::optional<Element> top) {
    Object o;
    if (!top || top->get(o) != simdjson::SUCCESS) return std::nullopt;
    std::optional<Element> last;
    for (auto [k, v] : o)
        if (k == "records") last = v;
    if (!last) return std::nullopt;
    // One element that is not an object rejects the whole array, and an earlier valid "records" is
    // not fallen back on.
    return objectArray(*last);
}

// A later "date" that is not a string resets the result to nothing, because text returns nothing
// for it.
std::optional<QString> mealDateOf(Object o) {
    std::optional<QString> date;
    for (auto [k, v] : o)
        if (k == "date") date = text(v);
    return date;
}

// The two lists differ only in the member that identifies an entry, so the caller passes its name;
// the other name is then ignored like any unknown member.
std::vector<SavedMeal> savedMeals(std::optional<Element> top, std::string_view idMember) {
    if (!top) return {};
    const auto array = objectArray(*top);
    if (!array) return {};
    std::vector<SavedMeal> out;
    out.reserve(array->size());
    for (Element e : *array) {
        SavedMeal m;
        // The conversion needs an object, which objectArray has already checked for the whole
        // array.
        for (auto [k, v] : Object(e)) {
            if (k == idMember) m.id = trimmedText(v);
            else if (k == "summary") m.summary = trimmedText(v);
            else if (k == "lastLoggedAt") m.lastLoggedAt = trimmedText(v);
            else if (k == "calories") m.calories = num(v);
            else if (k == "protein") m.protein = num(v);
            else if (k == "carbs") m.carbs = num(v);
            else if (k == "fat") m.fat = num(v);
            else if (k == "count") m.count = num(v);
            else if (k == "satFat") m.satFat = num(v);
            else if (k == "fiber") m.fiber = num(v);
            else if (k == "sugar") m.sugar = num(v);
            else if (k == "sodium") m.sodium = num(v);
        }
        // Nothing is filtered here: [{}] gives one meal with all fields absent, so positions match
        // the phone's array.
        out.push_back(std::move(m));
    }
    return out;
}

std::vector<EveningReaction> reactionsOf(std::optional<Element> top) {
    const auto array = records(top);
    if (!array) return {};
    std::vector<EveningReaction> out;
    out.reserve(array->size());
    for (Element e : *array) {
        const Object record(e);
        auto date = mealDateOf(record);
        // A record without a usable date is dropped alone; the records around it stay.
        if (!date || date->isEmpty()) continue;
        EveningReaction r;
        r.date = std::move(*date);
        // Kept in a variable because it is read twice: for its own numbers and as the parent of
        // "flags".
        const auto exposure = objectMember(record, "exposure");
        if (exposure) {
            for (auto [k, v] : *exposure) {
                if (k == "eveningKcal") r.eveningKcal = num(v);
                else if (k == "lastMealToBedMin") r.lastMealToBedMin = num(v);
            }
        }
        // Without an exposure object this lookup yields nothing and both flags stay false, so
        // false also covers "not sent".
        if (const auto flags = objectMember(exposure, "flags")) {
            for (auto [k, v] : *flags) {
                if (k == "lateCaffeine") r.lateCaffeine = flag(v);
                else if (k == "alcohol") r.alcohol = flag(v);
            }
        }
        // Missing "response" and missing "deltas" end the same way: the record is kept with its
        // four deltas absent.
        if (const auto deltas = objectMember(objectMember(record, "response"), "deltas")) {
            for (auto [k, v] : *deltas) {
                if (k == "deepSleepMin") r.deepSleepMin = num(v);
                else if (k == "hrvPct") r.hrvPct = num(v);
                else if (k == "rhrBpm") r.rhrBpm = num(v);
                else if (k == "efficiencyPct") r.efficiencyPct = num(v);
            }
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<HungerEntry> hungerOf(std::optional<Element> top) {
    const auto array = records(top);
    if (!array) return {};
    std::vector<HungerEntry> out;
    for (Element e : *array) {
        HungerEntry h;
        std::optional<QString> date;
        for (auto [k, v] : Object(e)) {
            if (k == "date") date = text(v);
            else if (k == "level") h.level = trimmedText(v);
        }
        // Only an absent date drops the entry; an empty string passes, unlike in reactionsOf.
        if (!date) continue;
        h.date = std::move(*date);
        out.push_back(std::move(h));
    }
    return out;
}

// The element returned points into the parser's document, so it must be used up before the same
// parser reads another text.
std::optional<Element> parsed(const PhoneLibrary& library, const QString& key, PhoneRead::Parser& parser) {
    const auto it = library.find(key);
    if (it == library.end()) return std::nullopt;
    return parser.parse(it->second);
}

} // namespace

std::vector<SavedMeal> PhoneMeals::readFavourites(const QString& text, PhoneRead::Parser& parser) {
    return savedMeals(parser.parse(text), "id");
}

std::vector<SavedMeal> PhoneMeals::readMealIndex(const QString& text, PhoneRead::Parser& parser) {
    return savedMeals(parser.parse(text), "key");
}

std::vector<EveningReaction> PhoneMeals::readReactions(const QString& text, PhoneRead::Parser& parser) {
    return reactionsOf(parser.parse(text));
}

std::vector<HungerEntry> PhoneMeals::readHunger(const QString& text, PhoneRead::Parser& parser) {
    return hungerOf(parser.parse(text));
}

std::vector<SavedMeal> PhoneMeals::readFavourites(const QString& text) {
    // The parser may end with this call, since the meals returned hold their own strings and
    // numbers.
    PhoneRead::Parser parser;
    return readFavourites(text, parser);
}

std::vector<SavedMeal> PhoneMeals::readMealIndex(const QString& text) {
    PhoneRead::Parser parser;
    return readMealIndex(text, parser);
}

std::vector<EveningReaction> PhoneMeals::readReactions(const QString& text) {
    PhoneRead::Parser parser;
    return readReactions(text, parser);
}

std::vector<HungerEntry> PhoneMeals::readHunger(const QString& text) {
    PhoneRead::Parser parser;
    return readHunger(text, parser);
}

PhoneMeals PhoneMeals::read(const PhoneLibrary& library, PhoneRead::Parser& parser) {
    // Each element is done with before the next key is parsed into the same buffer.
    PhoneMeals m;
    // One parser serves the four keys in turn, reusing its buffer; a key that is missing or fails
    // leaves its own list empty and does not affect the others.
    m.favourites = savedMeals(parsed(library, favoritesKey, parser), "id");
    m.mealIndex = savedMeals(parsed(library, mealIndexKey, parser), "key");
    m.reactions = reactionsOf(parsed(library, reactionsKey, parser));
    m.hunger = hungerOf(parsed(library, hungerKey, parser));
    return m;
}

PhoneMeals PhoneMeals::read(const PhoneLibrary& library) {
    PhoneRead::Parser parser;
    return read(library, parser);
}

} // namespace vitrel
