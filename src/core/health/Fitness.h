#pragma once

#include "health/MetricPoint.h"
#include "health/PersonProfile.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <map>
#include <optional>
#include <vector>

// VO2max (mL/kg/min) among the person's peers, from the FRIEND registry's
// treadmill reference standards, and the trend of the person's readings.
namespace vitrel::Fitness {

// One ten-year age band: its middle age and the VO2max at each of `percentiles`.
struct NormRow {
    double age = 0;
    std::array<double, 7> row{};
};

// "male" and "female" to their rows, ascending by age (24.5 ... 74.5).
const std::map<QString, std::vector<NormRow>>& table();

inline constexpr std::array<double, 7> percentiles{5, 10, 25, 50, 75, 90, 95};

struct Category {
    const char* label;
    double minPercentile;
};
// Ascending: "Very poor" from 0, "Poor" 10, "Fair" 25, "Good" 50, "Excellent" 75, "Superior" 90.
inline constexpr std::array<Category, 6> categories{
    {{"Very poor", 0}, {"Poor", 10}, {"Fair", 25}, {"Good", 50}, {"Excellent", 75}, {"Superior", 90}}};

// The literature reference of the norms, for the note on method.
QString citation();

struct NextCategory {
    QString label;
    double needed = 0; // VO2max at the category's lower percentile
    double gap = 0;    // how far the reading is below it, never negative
    bool operator==(const NextCategory&) const = default;
};

struct CurvePoint {
    double percentile = 0;
    double vo2 = 0;
    bool operator==(const CurvePoint&) const = default;
};

// One reading placed among the norms. The other fields follow from vo2, age
// and sex, so equality looks at those three only.
struct Comparison {
    double vo2 = 0;
    double age = 0;
    QString sex;
    double percentile = 50; // 5 ... 95
    bool precise = true;    // false at or beyond an end of the peers' row
    QString category;
    std::vector<CurvePoint> curve;
    double median = 0;
    std::optional<NextCategory> next; // absent for "Superior"
    double fitnessAge = 0;
    bool fitnessAgeSaturated = false;

    // "Top 32% of men your age", "Bottom 5% of women your age".
    QString peerPhrase() const;

    bool operator==(const Comparison& o) const { return vo2 == o.vo2 && age == o.age && sex == o.sex; }
};

// Needs both age and sex; absent for a sex outside the table.
std::optional<Comparison> compare(double vo2, const PersonProfile& profile);

// The peers' seven values at `age` (clamped to the table), interpolated between
// bands; empty for a sex outside the table.
std::vector<double> row(const QString& sex, double age);

struct Rank {
    double percentile = 50;
    bool precise = true;
    bool operator==(const Rank&) const = default;
};
// Percentile of a reading on a row of seven values.
Rank rank(double vo2, const std::vector<double>& row);

// The VO2max at a percentile (clamped to 5 ... 95) on a row of seven values.
double value(double percentile, const std::vector<double>& row);

QString categoryLabel(double percentile);

struct FitnessAge {
    double age = 0;
    bool saturated = false;
    bool operator==(const FitnessAge&) const = default;
};
// The age whose median VO2max equals the reading; pinned at the table's ends.
FitnessAge fitnessAge(double vo2, const QString& sex);

struct Trend {
    std::optional<double> delta7, delta30, delta90; // latest minus the reference, one decimal
    std::vector<MetricPoint> smoothed;
    std::optional<double> band; // half-width of the noise band
    std::optional<MetricPoint> best, low;
    QString sentence;
    bool stale = false; // the latest reading is more than 30 days old
    std::optional<double> spread;
    bool operator==(const Trend&) const = default;
};

// Readings ascending by date; `today` is the current instant. A date that does
// not read counts as `today`.
Trend trend(const std::vector<MetricPoint>& points, const QDateTime& today);

} // namespace vitrel::Fitness
