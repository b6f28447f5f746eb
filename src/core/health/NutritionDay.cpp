/*
 * Turns one phone day row into the nutrition values the board reads, and holds the small readers
 * and formatters for settings text and amounts. A JSON row is first parsed into a `DayRow`, so
 * both forms follow the same rules.
 */
#include "health/NutritionDay.h"

#include "common/Numbers.h"

#include <QJsonObject>
#include <QTextBoundaryFinder>

#include <cmath>

namespace vitrel {

namespace {

std::optional<double> positive(const std::optional<double>& v) {
    if (v && *v > 0) return v;
    return std::nullopt;
}

// True when the text's first and last user-perceived characters are each a
// lone double quote, and they are two different characters.
bool quoted(const QString& s) {
    // The length check rejects a lone quote, which would both start and end the text.
    if (s.size() < 2 || !s.startsWith(u'"') || !s.endsWith(u'"')) return false;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    if (f.toNextBoundary() != 1) return false; // a mark combines with the opening quote
    f.toEnd();
    return f.toPreviousBoundary() == s.size() - 1;
}

} // namespace

std::optional<NutritionDay> NutritionDay::from(const DayRow& row) {
    if (row.date.isEmpty()) return std::nullopt;
    NutritionDay d;
    d.date = row.date;
    d.weight = positive(row.weight.loose);
    d.basal = positive(row.basalEnergy);
    // Unlike resting burn, active burn may be 0 and still counts as present.
    d.active = row.activeEnergy;
    const DayNutrition& n = row.nutrition;
    d.kcal = positive(n.kcal);
    // Protein is kept only on a day with calories above 0; carbs and fat are kept regardless.
    if (d.kcal) d.protein = n.proteinG;
    d.carbs = n.carbsG;
    d.fat = n.fatG;
    d.fiber = n.fiberG;
    d.sugar = n.sugarG;
    d.sodium = n.sodiumMg;
    d.cholesterol = n.cholesterolMg;
    d.caffeine = n.caffeineMg;
    d.calcium = n.calciumMg;
    d.iron = n.ironMg;
    d.vitaminC = n.vitaminCMg;
    // The row may carry saturated fat in either of two fields; `saturatedFatG` wins when both are
    // set.
    d.saturatedFat = n.saturatedFatG ? n.saturatedFatG : n.satFatG;
    d.alcoholDrinks = n.alcoholDrinks;
    d.water = n.waterMl;
    return d;
}

std::optional<NutritionDay> NutritionDay::from(const QJsonObject& row) {
    return from(PhoneDayRows::row(row));
}

namespace NutritionJSON {

std::optional<QString> text(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    QString t = value.toString().trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

bool flag(const QJsonValue& value) {
    if (value.isBool()) return value.toBool();
    if (value.isDouble()) return value.toDouble() != 0;
    return false;
}

std::optional<QString> plain(const std::optional<QString>& setting) {
    if (!setting) return std::nullopt;
    QString t = setting->trimmed();
    if (t.isEmpty()) return std::nullopt;
    // Removes one pair of quotes at most. Text that was only a pair of quotes becomes empty and
    // counts as unset.
    if (quoted(t)) t = t.mid(1, t.size() - 2);
    if (t.isEmpty()) return std::nullopt;
    return t;
}

} // namespace NutritionJSON

QString mealGrams(double grams) {
    // 12.6 gives "13 g", 9.5 gives "9.5 g" and 9 gives "9 g".
    if (grams >= 10 || grams == std::trunc(grams)) return wholeNumberText(grams) + QStringLiteral(" g");
    return fixed(grams, 1) + QStringLiteral(" g");
}

QString wholeNumberText(double x) {
    // A value `roundedInt` cannot give as an integer is still written, without decimals.
    if (const auto n = roundedInt(x)) return QString::number(*n);
    return fixed(x, 0);
}

} // namespace vitrel
