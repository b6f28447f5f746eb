/*
 * Makes the meal, night-note and settings records of a library with Qt's JSON classes and the
 * loose readers of the app. qtMeals, qtNightNotes and qtSettings are the entry points; they fetch
 * a key's parsed value through qtParsed and hand it to a reader that returns an empty result when
 * the top-level shape is wrong. Below the top level, wrong types mostly leave a field absent
 * instead of dropping the record. Some settings skip JSON altogether: the hydration, birth date,
 * sex and height values are taken from the raw text.
 */
#pragma once
// The meal, note and settings records read the way the text path reads them
// (QJsonDocument, the nutrition board's loose readers and the profile's
// setting texts): the reference the simdjson readers must match.

#include "common/Days.h"
#include "common/Json.h"
#include "common/Numbers.h"
#include "health/NutritionDay.h"
#include "phone/PhoneData.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vitrel::test {

// A missing key and a text that can't be parsed both give nullopt, so the readers below treat them
// alike.
inline std::optional<QJsonValue> qtParsed(const PhoneLibrary& library, const QString& key) {
    const auto it = library.find(key);
    if (it == library.end()) return std::nullopt;
    auto v = json::parse(it->second.toUtf8());
    if (!v) return std::nullopt;
    return std::move(v).value();
}

inline QJsonValue qtMember(const QJsonObject& o, const char* k) {
    return o.value(QLatin1String(k));
}

// An empty object stands in for a missing or wrong member, which lets callers chain lookups
// through several levels without testing each one.
inline QJsonObject qtObjectOf(const QJsonObject& o, const char* k) {
    const QJsonValue v = qtMember(o, k);
    return v.isObject() ? v.toObject() : QJsonObject();
}

// The two lists share a layout except for the name of their identifier, which the caller gives:
// "id" for favourites, "key" for the meal index.
inline std::vector<SavedMeal> qtSavedMeals(const std::optional<QJsonValue>& top, const char* idMember) {
    if (!top) return {};
    const auto array = json::objectArray(*top);
    if (!array) return {};
    std::vector<SavedMeal> out;
    // No object is skipped, not even {}, so the result has the length and order of the list.
    for (const QJsonValue& v : *array) {
        const QJsonObject o = v.toObject();
        SavedMeal m;
        m.id = NutritionJSON::text(qtMember(o, idMember));
        m.summary = NutritionJSON::text(qtMember(o, "summary"));
        m.lastLoggedAt = NutritionJSON::text(qtMember(o, "lastLoggedAt"));
        m.calories = Days::num(qtMember(o, "calories"));
        m.protein = Days::num(qtMember(o, "protein"));
        m.carbs = Days::num(qtMember(o, "carbs"));
        m.fat = Days::num(qtMember(o, "fat"));
        m.count = Days::num(qtMember(o, "count"));
        m.satFat = Days::num(qtMember(o, "satFat"));
        m.fiber = Days::num(qtMember(o, "fiber"));
        m.sugar = Days::num(qtMember(o, "sugar"));
        m.sodium = Days::num(qtMember(o, "sodium"));
        out.push_back(std::move(m));
    }
    return out;
}

// The records sit in a list under "records" in a top-level object. A bare list at the top gives
// nullopt, as does a "records" that isn't a list of objects.
inline std::optional<QJsonArray> qtRecords(const std::optional<QJsonValue>& top) {
    if (!top || !top->isObject()) return std::nullopt;
    return json::objectArray(top->toObject().value(QLatin1String("records")));
}

inline std::vector<EveningReaction> qtReactions(const std::optional<QJsonValue>& top) {
    const auto records = qtRecords(top);
    if (!records) return {};
    std::vector<EveningReaction> out;
    for (const QJsonValue& v : *records) {
        const QJsonObject record = v.toObject();
        const QJsonValue date = qtMember(record, "date");
        // An evening without a usable date is dropped, and here an empty text isn't usable, unlike
        // in qtHunger.
        if (!date.isString() || date.toString().isEmpty()) continue;
        const QJsonObject exposure = qtObjectOf(record, "exposure");
        const QJsonObject flags = qtObjectOf(exposure, "flags");
        // The deltas lie two levels down, under "response". If either level is missing, the
        // numbers are read from an empty object, and the record is still kept with its date.
        const QJsonObject deltas = qtObjectOf(qtObjectOf(record, "response"), "deltas");
        EveningReaction r;
        r.date = date.toString();
        r.eveningKcal = Days::num(qtMember(exposure, "eveningKcal"));
        r.lastMealToBedMin = Days::num(qtMember(exposure, "lastMealToBedMin"));
        r.lateCaffeine = NutritionJSON::flag(qtMember(flags, "lateCaffeine"));
        r.alcohol = NutritionJSON::flag(qtMember(flags, "alcohol"));
        r.deepSleepMin = Days::num(qtMember(deltas, "deepSleepMin"));
        r.hrvPct = Days::num(qtMember(deltas, "hrvPct"));
        r.rhrBpm = Days::num(qtMember(deltas, "rhrBpm"));
        r.efficiencyPct = Days::num(qtMember(deltas, "efficiencyPct"));
        out.push_back(std::move(r));
    }
    return out;
}

inline std::vector<HungerEntry> qtHunger(const std::optional<QJsonValue>& top) {
    const auto records = qtRecords(top);
    if (!records) return {};
    std::vector<HungerEntry> out;
    for (const QJsonValue& v : *records) {
        const QJsonObject record = v.toObject();
        const QJsonValue date = qtMember(record, "date");
        // Accepts an empty date, since just the type is tested. Entries whose level is missing are
        // kept as well.
        if (!date.isString()) continue;
        out.push_back(HungerEntry{date.toString(), NutritionJSON::text(qtMember(record, "level"))});
    }
    return out;
}

inline PhoneMeals qtMeals(const PhoneLibrary& library) {
    PhoneMeals m;
    m.favourites = qtSavedMeals(qtParsed(library, PhoneMeals::favoritesKey), "id");
    m.mealIndex = qtSavedMeals(qtParsed(library, PhoneMeals::mealIndexKey), "key");
    m.reactions = qtReactions(qtParsed(library, PhoneMeals::reactionsKey));
    m.hunger = qtHunger(qtParsed(library, PhoneMeals::hungerKey));
    return m;
}

inline PhoneNightNotes qtNightNotes(const PhoneLibrary& library) {
    const auto top = qtParsed(library, PhoneNightNotes::key);
    if (!top || !top->isObject()) return {};
    PhoneNightNotes out;
    const QJsonObject o = top->toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        // A note that isn't an object gets no entry at all, whereas an object without a tags list
        // gets one with no texts.
        if (!it.value().isObject()) continue;
        const QJsonValue tags = it.value().toObject().value(QLatin1String("tags"));
        QStringList texts;
        if (tags.isArray()) {
            for (const QJsonValue& t : tags.toArray()) {
                if (!t.isString()) {
                    // One entry that isn't a string voids the whole list: ["a",5,"b"] gives no
                    // tags. The break after this is needed, or "b" would be added to the list just
                    // emptied.
                    texts.clear();
                    break;
                }
                texts.append(t.toString());
            }
        }
        // Stored even when empty, so the key shows that there was a note for it.
        out.tags[it.key()] = texts;
    }
    return out;
}

// The profile's setting text: quotes, spaces and line feeds stripped at both ends.
inline QString qtSettingText(const PhoneLibrary& library, const QString& key) {
    const auto it = library.find(key);
    if (it == library.end()) return {};
    const QString& s = it->second;
    auto strip = [](QChar c) { return c == u'"' || c == u' ' || c == u'\n'; };
    qsizetype b = 0, e = s.size();
    // The bounds test comes first so that s.at is never asked for a position past the end. A text
    // made up of strippable characters alone stops with b equal to e and gives an empty result.
    while (b < e && strip(s.at(b)))
        ++b;
    // Stops at b, so the two ends can't cross. For a quoted " 180 " followed by a line feed, 180
    // is left; quotes and spaces inside the remaining text stay, and so do tabs at its ends.
    while (e > b && strip(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

// Returns the text as stored, without parsing, and keeps a missing key (nullopt) apart from an
// empty text.
inline std::optional<QString> qtKeyText(const PhoneLibrary& library, const QString& key) {
    const auto it = library.find(key);
    if (it == library.end()) return std::nullopt;
    return it->second;
}

inline PhoneSettings qtSettings(const PhoneLibrary& library) {
    PhoneSettings s;
    // The baseline is set whenever the top level is an object, so {} gives one whose members were
    // all missing. With a list, a scalar or a broken text, the setting keeps its default.
    if (const auto top = qtParsed(library, PhoneSettings::nutritionBaselineKey); top && top->isObject()) {
        const QJsonObject o = top->toObject();
        NutritionBaseline b;
        b.dailyKcal = Days::num(qtMember(o, "dailyKcal"));
        b.proteinPct = Days::num(qtMember(o, "proteinPct"));
        b.carbsPct = Days::num(qtMember(o, "carbsPct"));
        b.fatPct = Days::num(qtMember(o, "fatPct"));
        b.netEnergyBandLow = Days::num(qtMember(o, "netEnergyBandLow"));
        b.netEnergyBandHigh = Days::num(qtMember(o, "netEnergyBandHigh"));
        b.netEnergyHidden = NutritionJSON::flag(qtMember(o, "netEnergyHidden"));
        b.approach = NutritionJSON::text(qtMember(o, "approach"));
        b.notes = NutritionJSON::text(qtMember(o, "notes"));
        b.ifWindowStart = NutritionJSON::text(qtMember(o, "ifWindowStart"));
        b.ifWindowEnd = NutritionJSON::text(qtMember(o, "ifWindowEnd"));
        s.nutritionBaseline = b;
    }
    // The goal is converted only when plain() returns a text; otherwise it keeps its default.
    if (const auto goal = NutritionJSON::plain(qtKeyText(library, PhoneSettings::hydrationGoalKey)))
        s.hydrationGoalMl = parseDouble(*goal);
    const auto unit = NutritionJSON::plain(qtKeyText(library, PhoneSettings::hydrationUnitKey));
    // Anything but "oz" gives false, including a missing key, so ounces have to be asked for
    // explicitly.
    s.hydrationInOunces = unit && *unit == u"oz";
    s.birthDate = qtSettingText(library, PhoneSettings::birthDateKey);
    // Lower-cased before the comparison, so a quoted "Male" is stored as male. Other texts leave
    // the field at its default.
    const QString sex = qtSettingText(library, PhoneSettings::genderKey).toLower();
    if (sex == u"male" || sex == u"female") s.sex = sex;
    // The quotes have to go before the conversion, as the height may be stored as a quoted text.
    s.heightCm = parseDouble(qtSettingText(library, PhoneSettings::heightKey));
    return s;
}

} // namespace vitrel::test
