#pragma once

#include "app/kit/chart/ChartTip.h"
#include "app/kit/chart/Marks.h"
#include "health/SleepInsights.h"
#include "health/SleepNights.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The pure rules of the sleep page: every text, number, colour role and chart
// it shows, worked out from the nights without a widget. The cards only lay
// these out.
namespace vitrel::SleepRules {

// "—": a value with a place of its own that the night does not have.
const QString& absent();
// "−" (U+2212), the sign of a negative difference.
const QString& minus();

// Colours named by their role, resolved against the palette when drawn.
enum class Ink { Secondary, Accent, Orange, Red, Deep, Core, Rem, Awake };
QColor color(Ink ink, const QPalette& palette);
// The same for text: the deep blue is lifted on a dark palette.
QColor textColor(Ink ink, const QPalette& palette);

// Whole minutes of a span held in minutes or in hours, rounded to the nearest
// minute (halves away from zero); none when not finite or too large.
std::optional<qint64> wholeMinutes(double minutes);
std::optional<qint64> minutesOfHours(double hours);
// `HealthFormat::duration` of those minutes, or the kit's missing text.
QString duration(double minutes);
QString hoursDuration(double hours);

// "23:40": the local clock time of an instant, 24-hour.
QString clock(const QDateTime& instant);

// ---- Hero and night list ----
struct Asleep {
    qint64 hours = 0;
    qint64 minutes = 0;
    QString minutesText; // two digits
    bool operator==(const Asleep&) const = default;
};
// Time asleep, rounded to the minute before it is cut into hours and minutes
// (so the hero agrees with the list); a missing time is 0h 00m.
Asleep asleep(const SleepNight& night);
// "Night of 5 Mar · Apple Watch".
QString heroTitle(const SleepNight& night);
// "23:10 – 06:55 · 7h 45m in bed"; none without both ends of the night.
std::optional<QString> span(const SleepNight& night);
struct Fact {
    QString label;
    std::optional<QString> value;
    bool operator==(const Fact&) const = default;
};
// Efficiency, Fell asleep, Wake-ups, HRV, Resting HR.
std::vector<Fact> facts(const SleepNight& night);
QString question(const SleepNight& night);
// "7h 32m · score 85", the present parts only.
QString detailLine(const SleepNight& night);

// ---- Stage card ----
struct StageRow {
    QString name;
    double minutes = 0;
    std::optional<double> share;
    Ink ink = Ink::Deep;
    std::optional<SleepInsights::StageRange> usual;
    double maximum = 10;
    bool operator==(const StageRow&) const = default;
};
// One row per stage with minutes, Deep, Core, REM, Awake.
std::vector<StageRow> stageRows(const SleepNight& night,
                                const std::map<QString, SleepInsights::StageRange>& usual);
// "22 stage blocks"; none without segments.
std::optional<QString> stagesDetail(const SleepNight& night);
inline const QString kBandNote =
    QStringLiteral("Bar: tonight \u00B7 band: your usual (middle half of 14 nights)");
struct Chip {
    QString text;
    Ink ink = Ink::Secondary;
    bool operator==(const Chip&) const = default;
};
std::vector<Chip> landmarkChips(const SleepNight& night);

// ---- Restorative card ----
struct Restorative {
    qint64 deep = 0;
    qint64 rem = 0;
    QString total;                // duration of deep + REM
    std::optional<QString> share; // "23% of sleep"
    double deepFraction = 0;      // of the split bar
    bool operator==(const Restorative&) const = default;
};
bool hasRestorative(const SleepNight& night);
Restorative restorative(const SleepNight& night);
inline const QString kRestorativeNote =
    QStringLiteral("Deep sleep restores the body; REM consolidates memory. Together they are usually "
                   "35\u201350% of a night.");

// ---- Vitals and morning ----
// The nights before this one (by day key), newest first, at most 14.
std::vector<const SleepNight*> earlier(const SleepNight& night, const std::vector<SleepNight>& nights);
struct Difference {
    QString text;
    Ink ink = Ink::Secondary; // Secondary, Accent or Orange
    bool operator==(const Difference&) const = default;
};
struct VitalRow {
    QString name;
    QString value; // "48 ms" or "—"
    std::optional<Difference> difference;
    bool operator==(const VitalRow&) const = default;
};
// "+6", "−3" or "0" against the usual, coloured by whether it is better.
Difference difference(double tonight, double usual, bool higherIsBetter);
VitalRow vitalRow(const QString& name, std::optional<double> tonight, std::optional<double> usual,
                  const QString& unit, bool higherIsBetter);
// HRV, resting heart rate and efficiency against the mean of the earlier
// nights that have them (at least 3).
std::vector<VitalRow> vitals(const SleepNight& night, const std::vector<SleepNight>& nights);
QString componentName(const QString& name);
// Accent from 67, orange from 34, red below.
Ink scoreInk(double value);
double barFraction(double value);
// The component's value rounded to a whole number.
QString componentValue(double value);

// ---- Need and debt ----
QString needLine(const SleepInsights::DebtWeek& week);
QString needLabel(const SleepInsights::DebtWeek& week);
// The week chart's value scale reaches at least this far over the need, so
// the need's label stands whole above its line.
constexpr double kNeedLabelRoom = 1.2;
qsizetype shortCount(const SleepInsights::DebtWeek& week);
// The bar's opacity: full for the shown night, else 0.6 when it met the need.
double barOpacity(const SleepInsights::DebtNight& row, const QString& shownDate);
std::vector<kit::ChartTip> weekTips(const SleepInsights::DebtWeek& week, const QPalette& palette);
kit::ChartSpec weekChart(const SleepInsights::DebtWeek& week, const QString& shownDate,
                         const QPalette& palette);
std::vector<Chip> weekChips(const SleepInsights::DebtWeek& week);

// ---- Comparison and history ----
struct CompareRow {
    QString label;
    QString asleep;
    QString deep;
    bool operator==(const CompareRow&) const = default;
};
// This night, the recent average and, with a scored night, the best one.
std::vector<CompareRow> compareRows(const SleepNight& night, const SleepInsights::Comparison& comparison);

struct StageMinutes {
    QString key;
    QDate date;
    QString stage;
    double minutes = 0;
    QString id() const { return key + stage; }
    bool operator==(const StageMinutes&) const = default;
};
// For every night whose key reads as a day, a row per stage of at least a minute.
std::vector<StageMinutes> historyRows(const std::vector<SleepNight>& nights);
std::optional<double> averageHours(const std::vector<SleepNight>& nights);
QString historyTitle(const std::vector<SleepNight>& nights);
std::optional<QString> historyDetail(const std::vector<SleepNight>& nights);
std::vector<kit::ChartTip> historyTips(const std::vector<SleepNight>& nights, const QPalette& palette);
kit::ChartSpec historyChart(const std::vector<SleepNight>& nights, const QString& shownDate,
                            const QPalette& palette);
// The night a picked tip opens, when one has that date.
std::optional<QString> pickedNight(const std::vector<SleepNight>& nights, const QString& tipId);

} // namespace vitrel::SleepRules
