#include "health/NutritionDay.h"

#include "common/Numbers.h"
#include "health/J.h"

#include <QJsonObject>
#include <QTextBoundaryFinder>

#include <cmath>

namespace vitrel {

namespace {

std::optional<double> positive(const QJsonValue& value) {
    const auto v = J::num(value);
    if (v && *v > 0) return v;
    return std::nullopt;
}

// True when the text's first and last user-perceived characters are each a
// lone double quote, and they are two different characters.
bool quoted(const QString& s) {
    if (s.size() < 2 || !s.startsWith(u'"') || !s.endsWith(u'"')) return false;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    if (f.toNextBoundary() != 1) return false; // a mark combines with the opening quote
    f.toEnd();
    return f.toPreviousBoundary() == s.size() - 1;
}

} // namespace

std::optional<NutritionDay> NutritionDay::from(const DayRow& row) {
    const QJsonValue date = row.value(QLatin1String("date"));
    if (!date.isString()) return std::nullopt;
    NutritionDay d;
    d.date = date.toString();
    if (d.date.isEmpty()) return std::nullopt;
    d.weight = positive(row.value(QLatin1String("weight")));
    d.basal = positive(row.value(QLatin1String("basalEnergy")));
    d.active = J::num(row.value(QLatin1String("activeEnergy")));
    const QJsonValue nutritionValue = row.value(QLatin1String("nutrition"));
    if (!nutritionValue.isObject()) return d;
    const QJsonObject n = nutritionValue.toObject();
    auto read = [&n](const char* key) { return J::num(n.value(QLatin1String(key))); };
    d.kcal = positive(n.value(QLatin1String("kcal")));
    if (d.kcal) d.protein = read("proteinG");
    d.carbs = read("carbsG");
    d.fat = read("fatG");
    d.fiber = read("fiberG");
    d.sugar = read("sugarG");
    d.sodium = read("sodiumMg");
    d.cholesterol = read("cholesterolMg");
    d.caffeine = read("caffeineMg");
    d.calcium = read("calciumMg");
    d.iron = read("ironMg");
    d.vitaminC = read("vitaminCMg");
    d.saturatedFat = read("saturatedFatG");
    if (!d.saturatedFat) d.saturatedFat = read("satFatG");
    d.alcoholDrinks = read("alcoholDrinks");
    d.water = read("waterMl");
    return d;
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
    if (quoted(t)) t = t.mid(1, t.size() - 2);
    if (t.isEmpty()) return std::nullopt;
    return t;
}

} // namespace NutritionJSON

QString mealGrams(double grams) {
    if (grams >= 10 || grams == std::trunc(grams)) return wholeNumberText(grams) + QStringLiteral(" g");
    return fixed(grams, 1) + QStringLiteral(" g");
}

QString wholeNumberText(double x) {
    if (const auto n = roundedInt(x)) return QString::number(*n);
    return fixed(x, 0);
}

} // namespace vitrel
