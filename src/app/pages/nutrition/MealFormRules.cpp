/*
 * Turns the form's raw texts into what it shows, keeping no state between calls. estimate() feeds
 * macroLine(), which decides between no hint, a plain sentence and a sentence with a number to
 * apply; the other checks read the same draft for the warning and the favourite.
 */
#include "app/pages/nutrition/MealFormRules.h"

#include <array>
#include <cmath>

namespace vitrel::MealFormRules {

std::optional<qint64> estimate(const MacMealDraft& draft) {
    double grams[3] = {0, 0, 0};
    const std::array<const QString*, 3> texts = {&draft.protein, &draft.carbs, &draft.fat};
    for (size_t i = 0; i < texts.size(); ++i) {
        const Amount a = MacFavorites::amount(*texts[i]);
        if (a.kind == Amount::Kind::Invalid) return std::nullopt;
        grams[i] = a.value; // blank reads as 0
    }
    // Written as "not greater than 0" so that a NaN sum is turned away too. One macro is enough:
    // 10 g of fat alone gives 90.
    if (!(grams[0] + grams[1] + grams[2] > 0)) return std::nullopt;
    const double e = std::round(MacFavorites::calories(grams[0], grams[1], grams[2]));
    // Has to come before the cast, which is undefined for a double outside the range of qint64.
    if (!std::isfinite(e) || std::fabs(e) > kLargestEstimate) return std::nullopt;
    return static_cast<qint64>(e);
}

// With an estimate of 370, blank calories give the sentence alone, a typed 370 gives no hint, and
// 400 or an unreadable text offers 370.
std::optional<MacroHint> macroLine(const MacMealDraft& draft) {
    const auto e = estimate(draft);
    if (!e) return std::nullopt;
    const QString digits = QString::number(*e);
    if (draft.calories.trimmed().isEmpty()) return MacroHint{QStringLiteral("Calories will be ") + digits + u'.', {}};
    const Amount typed = MacFavorites::amount(draft.calories);
    if (typed.kind == Amount::Kind::Value && typed.value == double(*e)) return std::nullopt;
    return MacroHint{QStringLiteral("From protein, carbs, and fat: ") + digits + QStringLiteral(" kcal."), *e};
}

bool hasInvalidNumber(const MacMealDraft& draft) {
    const std::array<const QString*, 8> texts = {&draft.calories, &draft.protein, &draft.carbs, &draft.fat,
                                                 &draft.satFat,   &draft.fiber,   &draft.sugar, &draft.sodium};
    for (const QString* t : texts)
        if (MacFavorites::amount(*t).kind == Amount::Kind::Invalid) return true;
    return false;
}

std::optional<MacFavorite> draftMeal(const MacMealDraft& draft, const QDateTime& now) {
    return MacFavorites::favorite(draft, now);
}

QString invalidSentence() {
    return QStringLiteral("Use a number, zero or more.");
}

} // namespace vitrel::MealFormRules
