/*
 * Holds the fixed table of data groups and finds the ones a question mentions. The table rows and
 * the keyword lists are both reached by the group's enum value, so their order is part of the
 * contract. Adding or moving a group means changing the enum, the rows, the keyword lists and the
 * array sizes together; the compile-time check covers the rows alone.
 */
#include "advisor/FieldGroups.h"

#include "common/Keywords.h"

#include <iterator>

namespace vitrel {

namespace {

struct Row {
    FieldGroup group;
    const char* raw;
    const char* label;
};

constexpr Row kRows[] = {
    {FieldGroup::sleep, "sleep", "Sleep"},
    {FieldGroup::heartRate, "heartRate", "Heart rate"},
    {FieldGroup::hrv, "hrv", "HRV"},
    {FieldGroup::temperature, "temperature", "Temperature"},
    {FieldGroup::body, "body", "Body"},
    {FieldGroup::activity, "activity", "Activity"},
    {FieldGroup::bloodPressure, "bloodPressure", "Blood pressure"},
    {FieldGroup::oxygen, "oxygen", "Oxygen"},
    {FieldGroup::bioAge, "bioAge", "Bio age"},
    {FieldGroup::nutrition, "nutrition", "Nutrition"},
};

// Compares each row's group with its index, so a swapped or missing row stops the build instead of
// giving a group another's label.
constexpr bool inCaseOrder() {
    for (size_t i = 0; i < std::size(kRows); ++i)
        if (static_cast<size_t>(kRows[i].group) != i) return false;
    return std::size(kRows) == 10;
}
static_assert(inCaseOrder(), "the rows follow the case order");

// One keyword list per group, in case order. Some words stand in two lists
// ("recovery", "energy", "cardio", "calories", "fat") and select both groups.
const std::array<QStringList, 10>& keywordMap() {
    // Built on the first call and reused by later questions.
    static const std::array<QStringList, 10> map{{
        {"sleep", "tired", "fatigue", "rest", "recovery", "rem", "deep sleep", "insomnia", "energy"},
        {"heart", "cardio", "bpm", "hr", "pulse"},
        {"hrv", "heart rate variability", "nervous system", "stress", "recovery"},
        {"temperature", "fever", "temp", "sick", "illness", "inflammation"},
        {"weight", "bmi", "fat", "body composition", "lean mass", "muscle", "scale"},
        {"steps", "activity", "workout", "exercise", "calories", "energy",  "vo2",
         "run",   "running",  "walk",    "train",    "gym",      "cycling", "ride",
         "swim",  "strength", "lift",    "hike",     "cardio",   "sport"},
        {"blood pressure", "bp", "hypertension", "systolic", "diastolic"},
        {"spo2", "oxygen", "saturation", "breathing", "apnea"},
        {"bio age", "biological age", "aging", "ageing", "longevity", "younger", "older than my age",
         "life expectancy"},
        {"nutrition", "food", "diet", "calories", "calorie", "protein", "carbs", "carbohydrate", "fat",
         "macro", "eating", "intake", "meal", "water", "hydration"},
    }};
    return map;
}

} // namespace

const std::array<FieldGroup, 10>& allFieldGroups() {
    // Filled from the rows, so position i here is the group that keyword list i belongs to.
    static const std::array<FieldGroup, 10> all = [] {
        std::array<FieldGroup, 10> a{};
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = kRows[i].group;
        return a;
    }();
    return all;
}

QString rawValue(FieldGroup g) {
    // Indexes without a range check, so the value must be one of the declared groups.
    return QLatin1String(kRows[static_cast<size_t>(g)].raw);
}

std::optional<FieldGroup> fieldGroup(QStringView raw) {
    // The match is exact, case included: "heartRate" is found, "heartrate" gives nothing.
    for (const Row& r : kRows)
        if (raw == QLatin1String(r.raw)) return r.group;
    return std::nullopt;
}

QString chipLabel(FieldGroup g) {
    return QLatin1String(kRows[static_cast<size_t>(g)].label);
}

namespace ContextSelector {

std::vector<FieldGroup> matchCategories(const QString& question) {
    // The keywords are all lower case, so the question is lowered first. "Stress and sleep" gives
    // sleep, then HRV: the order comes from the table, not from the wording.
    const QString text = question.toLower();
    std::vector<FieldGroup> out;
    for (size_t i = 0; i < keywordMap().size(); ++i)
        if (KeywordMatch::any(text, keywordMap()[i])) out.push_back(allFieldGroups()[i]);
    return out;
}

} // namespace ContextSelector

} // namespace vitrel
