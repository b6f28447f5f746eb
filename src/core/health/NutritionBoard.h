#pragma once

#include "common/LocalZone.h"
#include "health/HealthRows.h"
#include "health/MealTemplates.h"
#include "health/MetricPoint.h"
#include "health/NutritionDay.h"
#include "phone/PhoneData.h"
#include "phone/PhoneLibrary.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace vitrel {

// The day's calories against the goal; `pct` is the calories as a whole percent of the goal.
struct KcalStatus {
    enum class Kind { OnTarget, Under, Over };
    Kind kind = Kind::OnTarget;
    qint64 left = 0;  // Under: kcal below the goal
    qint64 extra = 0; // Over: kcal above the goal
    qint64 pct = 0;

    static KcalStatus onTarget(qint64 pct) { return {Kind::OnTarget, 0, 0, pct}; }
    static KcalStatus under(qint64 left, qint64 pct) { return {Kind::Under, left, 0, pct}; }
    static KcalStatus over(qint64 extra, qint64 pct) { return {Kind::Over, 0, extra, pct}; }
    bool operator==(const KcalStatus&) const = default;
};

struct MacroLine {
    QString id; // "protein", "carbs", "fat"
    QString name;
    double grams = 0;
    std::optional<qint64> share;      // percent of the day's macro energy, with all three macros
    std::optional<qint64> setPercent; // the person's own split
    bool operator==(const MacroLine&) const = default;
};

struct NutrientLine {
    QString id;
    QString name;
    QString text; // amount and unit: "12 g", "12.3 g", "1450 mg"
    bool operator==(const NutrientLine&) const = default;
};

struct WaterRead {
    double ml = 0;
    double goalMl = 2500;
    QString unit = QStringLiteral("ml"); // the unit the phone shows water in: "ml" or "oz"
    bool goalIsCustom = false;
    bool operator==(const WaterRead&) const = default;
};

struct WeekColumn {
    QString date;
    std::optional<double> kcal;
    std::optional<double> protein;
    const QString& id() const { return date; }
    bool operator==(const WeekColumn&) const = default;
};

struct NetRead {
    double intake = 0;
    double basal = 0;
    double active = 0;
    double net = 0;            // intake minus both burns
    std::optional<double> tef; // thermic effect of the food, shown beside, not subtracted
    std::optional<double> bandLow;
    std::optional<double> bandHigh;
    bool soFar = false; // the day is today: burn still to come is missing
    bool hasBand() const { return bandLow && bandHigh; }
    bool operator==(const NetRead&) const = default;
};

// The nutrition page's summary: the latest day with calories against the goals,
// its week, every logged day as series, net energy, and the meals and evenings
// the phone keeps. Read loosely: bad input leaves parts absent, never fails.
struct NutritionBoard {
    std::optional<QString> headerDate; // the described day: the latest with calories
    bool isHeaderToday = false;
    std::optional<double> goalKcal;
    std::optional<KcalStatus> status;
    std::optional<double> proteinGrams;
    double mapProteinTarget = 120; // 1.6 g per kg of the latest weight
    bool mapTargetUsesWeight = false;
    std::optional<double> setProteinGrams; // from the person's macro split
    std::optional<QString> approach;
    std::optional<QString> eatingWindow; // "12:00–20:00"
    std::optional<QString> notes;
    std::vector<MacroLine> macros;
    std::vector<NutrientLine> extras;
    std::optional<WaterRead> water;
    std::optional<double> caffeineMg;
    std::optional<QString> lastCaffeine; // "HH:mm"
    std::optional<QString> alcohol;      // "2 drinks", "Logged"
    std::optional<QString> hunger;
    std::vector<WeekColumn> week; // seven days ending on the described day, oldest first
    qint64 weekKcalLogged = 0;
    std::optional<double> weekKcalAverage;
    qint64 weekProteinLogged = 0;
    std::optional<double> weekProteinAverage;
    std::vector<MetricPoint> monthKcal;
    std::vector<MetricPoint> monthProtein;
    std::optional<NetRead> net;
    std::optional<QString> missingBurnNote;
    std::vector<FoodTemplate> favourites;
    std::vector<FoodTemplate> repeated; // most logged first, at most 12
    std::vector<EveningRow> evenings;   // newest first, at most 14

    bool isEmpty() const { return !headerDate; }
    static NutritionBoard empty() { return NutritionBoard{}; }
    static QString missingBurnSentence() {
        return QStringLiteral("Net energy needs resting burn from Apple Health.");
    }

    // `today` is a day key, from the caller's clock.
    static NutritionBoard make(const PhoneLibrary& library, const QString& today);
    // The same from the library's records and its day rows.
    static NutritionBoard make(const PhoneData& data, const std::vector<DayRow>& rows, const QString& today);
    // The same with local days and clocks read through a build's zone.
    static NutritionBoard make(const PhoneData& data, const std::vector<DayRow>& rows, const QString& today,
                               const LocalZone& zone);

    // Absent only when a rounded value does not fit 64 bits; `goal` must be above 0.
    static std::optional<KcalStatus> kcalStatus(double consumed, double goal);

    static std::vector<MacroLine> macroLines(const NutritionDay& day, const NutritionBaseline& baseline);
    static std::vector<MacroLine> macroLines(const NutritionDay& day, const QJsonObject& baseline);
    static std::vector<NutrientLine> nutrientLines(const NutritionDay& day);
    static std::optional<WaterRead> waterRead(const NutritionDay& day, const PhoneSettings& settings);
    static std::optional<WaterRead> waterRead(const NutritionDay& day, const PhoneData& data);
    static std::optional<QString> alcoholText(const NutritionDay& day, bool logged);

    bool operator==(const NutritionBoard&) const = default;
};

} // namespace vitrel
