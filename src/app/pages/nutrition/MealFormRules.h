#pragma once

#include "stores/MacFavorites.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What the new-meal form works out from its texts on every change: the hint
// that relates the calories to the macros, whether a number is unreadable,
// and the favourite the texts would save.
namespace vitrel::MealFormRules {

struct MacroHint {
    QString text;
    std::optional<qint64> use; // the estimate the hint's button puts into Calories
    bool operator==(const MacroHint&) const = default;
};

// The largest estimate shown: beyond it a double no longer holds every whole number.
constexpr double kLargestEstimate = 9007199254740992.0; // 2^53

// 4 × protein + 4 × carbs + 9 × fat rounded, when protein, carbs and fat read
// and add up to more than 0; none when the estimate is not finite or beyond ±2^53.
std::optional<qint64> estimate(const MacMealDraft& draft);
std::optional<MacroHint> macroLine(const MacMealDraft& draft);
bool hasInvalidNumber(const MacMealDraft& draft);
std::optional<MacFavorite> draftMeal(const MacMealDraft& draft, const QDateTime& now);

QString invalidSentence();

} // namespace vitrel::MealFormRules
