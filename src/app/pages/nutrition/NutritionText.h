#pragma once

#include "health/BodyReport.h"
#include "health/MealTemplates.h"
#include "health/NutritionBoard.h"

#include <QString>

#include <optional>
#include <vector>

// The texts and decisions of the nutrition page, free of widgets. Whole
// numbers are rounded half away from zero and written in plain digits; a
// value that cannot be rounded (not finite, beyond 64 bits) shows the kit's
// missing-number dash.
namespace vitrel::NutritionText {

// "—": a number with a place of its own that the board does not have.
const QString& absent();

// x rounded, in plain digits.
QString whole(double x);
// x rounded with "+" from 1 up; 0 and negatives written plainly.
QString signedWhole(double x);

// ---- The page's frame ----

// Which cards the board fills, in page order.
struct Cards {
    bool empty = false;   // the "No logged days" state
    bool header = false;  // also the ask row, the day, week and month cards
    bool notes = false;
    bool net = false;
    bool missingBurn = false;
    bool evenings = false;
    bool operator==(const Cards&) const = default;
};
Cards cards(const NutritionBoard& board);

// ---- The status header ----

// "Tue 3 Mar"; a key that is not a date comes back unchanged.
QString weekday(const QString& key);
// "Today · Tue 3 Mar" or "Tue 3 Mar · not today"; empty without a day.
QString dateLine(const NutritionBoard& board);
// The last logged calories, or "—".
QString kcalText(const NutritionBoard& board);
QString goalLine(double goal);
QString statusText(const KcalStatus& status);
QString proteinText(const std::optional<double>& grams);
QString mapTargetLine(const NutritionBoard& board);
QString setLine(double setGrams, double mapTarget);
// The approach and the eating window joined by " · ", none when neither is set.
std::optional<QString> approachLine(const NutritionBoard& board);
QString hungerLine(const QString& hunger);

// ---- The day card ----

// True when the day has calories only: no macro, nutrient, water, caffeine or alcohol line.
bool caloriesOnly(const NutritionBoard& board);
QString caloriesOnlySentence();
// Whether the macro bar is drawn: every line has a share.
bool showsMacroBar(const std::vector<MacroLine>& macros);
// The widths of the macro bar's segments in `width`, in line order.
std::vector<double> macroBarWidths(const std::vector<MacroLine>& macros, double width);
QString macroDetail(const MacroLine& line);
QString volume(double ml, const QString& unit);
QString waterText(const WaterRead& water);
// Whether the caffeine row shows, and its text.
bool showsCaffeine(const NutritionBoard& board);
QString caffeineText(const NutritionBoard& board);

// ---- The week card ----

QString weekDetail(const NutritionBoard& board);
QString proteinWeekDetail(const NutritionBoard& board);

// ---- The month and net-energy cards ----

// The calorie points of the month card: the last seven when `recent`.
std::vector<MetricPoint> monthCalories(const std::vector<MetricPoint>& kcal, bool recent);
// The protein points on days that have a calorie point, in their order.
std::vector<MetricPoint> monthProtein(const std::vector<MetricPoint>& protein,
                                      const std::vector<MetricPoint>& calories);
// "3 Mar – 9 Mar", one day alone, or "No logged days".
QString span(const std::vector<MetricPoint>& points);
QString oneDaySentence();
QString netTitle(const NetRead& net);
QString kcal(double x);
QString tefLine(double tef);

// The band scale of the net-energy card: "Under", "In range" and "Over" the
// person's band, drawn over the band and the value padded by at least 80 kcal.
struct NetBand {
    std::vector<BodyReport::Band> bands;
    double lower = 0;
    double upper = 0;
    bool operator==(const NetBand&) const = default;
};
NetBand netBand(double value, double low, double high);

// ---- The meals and evenings cards ----

// The energy share of protein, carbs and fat (in that order) of a meal;
// empty when the three add up to no energy.
std::vector<double> macroShares(const FoodTemplate& meal);
// The shares the tile's bar draws: those above 0.004, with their macro index
// (0 protein, 1 carbs, 2 fat).
std::vector<std::pair<int, double>> keptShares(const FoodTemplate& meal);
// The widths of the kept parts in `width`, with 2 points between parts.
std::vector<double> keptWidths(const std::vector<std::pair<int, double>>& parts, double width);
std::optional<QString> footnote(const FoodTemplate& meal, bool favourite);
QString accessibilityText(const FoodTemplate& meal);
// "1" over "time", or the count over "times".
QString timesWord(qint64 count);
QString eveningDetail(const EveningRow& row);

} // namespace vitrel::NutritionText
