#pragma once

#include "health/Fitness.h"
#include "health/MetricPoint.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

// The texts and geometry behind the VO2max page, without widgets.
namespace vitrel::Vo2Rules {

// ---- The hero ----

// A change over 7, 30 or 90 days: "—" when absent, "+0.4" above zero,
// "-1.2" below; a change that prints as zero carries no sign ("0.0").
QString deltaText(std::optional<double> delta);
// How a change is coloured: absent, too small to matter (under 0.3 either
// way), up, or down.
enum class DeltaTone { Missing, Flat, Up, Down };
DeltaTone deltaTone(std::optional<double> delta);
// "Latest 5 Mar".
QString latestLine(const MetricPoint& latest);

// ---- The benchmark ----

// "Women aged 41 · FRIEND reference".
QString benchmarkTitle(const Fitness::Comparison& comparison);
// The reading against the median of its peers: "+2.1", "above the median for
// your age and sex (35.2)". A gap that prints as zero reads as at the median.
struct MedianGap {
    QString figure;
    bool above = true;
    QString sentence;
    bool operator==(const MedianGap&) const = default;
};
MedianGap medianGap(const Fitness::Comparison& comparison);

// The fitness-age card's figure, the words beside it and the note under it.
struct FitnessAgeText {
    QString figure;
    QString words;
    QString note;
    bool operator==(const FitnessAgeText&) const = default;
};
FitnessAgeText fitnessAge(const Fitness::Comparison& comparison);

// "Your fitness is above average for your age group." (or below).
QString longevityLine(const Fitness::Comparison& comparison);

// ---- The tiles ----
struct Tile {
    QString title;
    QString value;
    QString detail;
    bool operator==(const Tile&) const = default;
};
// "Personal best", "Readings" and "Range".
std::array<Tile, 3> tiles(const std::vector<MetricPoint>& points, const Fitness::Trend& trend);

// ---- The percentile scale ----
namespace Scale {

inline constexpr double kHeight = 92;
inline constexpr double kBandTop = 22;
inline constexpr double kBandHeight = 14;

struct Bounds {
    double lo = 0;
    double hi = 1;
    bool operator==(const Bounds&) const = default;
};
// Three below the lower of the reading and the 5th percentile, three above
// the higher of the reading and the 95th.
Bounds bounds(const Fitness::Comparison& comparison);
// Where a value sits on a scale `width` wide (not pinned).
double x(double value, const Bounds& bounds, double width);

struct CategoryBand {
    QString label;
    double start = 0;
    double end = 0;
    double left = 0;
    double width = 0; // less a gap of 2, never negative
    double opacity = 0;
    bool showsLabel = false; // the name fits inside the band
    bool operator==(const CategoryBand&) const = default;
};
std::vector<CategoryBand> bands(const Fitness::Comparison& comparison, double width);

struct Tick {
    double value = 0;
    double centre = 0;
    QString valueText;
    QString label;
    bool operator==(const Tick&) const = default;
};
// "Median", "Top 25%" and "Elite" under the 50th, 75th and 90th percentiles.
std::vector<Tick> ticks(const Fitness::Comparison& comparison, double width);

// The left edge of the 80-wide "You 41.2" label, kept inside the scale.
double valueLabelLeft(const Fitness::Comparison& comparison, double width);

} // namespace Scale

} // namespace vitrel::Vo2Rules
