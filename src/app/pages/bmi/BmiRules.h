#pragma once

#include "health/BodyReport.h"
#include "health/MetricPoint.h"

#include <QString>

#include <optional>
#include <vector>

// The texts and numbers behind the BMI page, without widgets.
namespace vitrel::BmiRules {

using Range = BodyReport::Range;

inline constexpr qsizetype kRecentReadings = 56;
inline constexpr double kHealthyLow = 18.5;
inline constexpr double kHealthyHigh = 25;

// "27.3"; "—" without a BMI (or one that is not a number).
QString bmiText(std::optional<double> bmi);

// The change since the start of the body history: "▼ 0.8" when the BMI fell
// (or stayed), "▲ 1.3" when it rose; none without both values or when they
// are less than 0.05 apart.
struct Change {
    QString text;
    bool fell = true;
    bool operator==(const Change&) const = default;
};
std::optional<Change> change(std::optional<double> bmi, std::optional<double> start);

// "· 2.3 points over healthy · 7.8 kg"; none inside the healthy band.
std::optional<QString> distance(const BodyReport::ToHealthy& toHealthy);

// "88.5 kg"; "180 cm" (whole centimetres), none without a height.
QString weightText(double kg);
std::optional<QString> heightText(std::optional<double> metres);

// A signal's number with its decimals and unit: "24.3%", "0.48", "21.4 kg/m²".
QString signalValue(const BodyReport::Signal& signal);

// The readings the trend shows: the last 56 when `recent` and there are more.
std::vector<MetricPoint> trendPoints(const std::vector<MetricPoint>& series, bool recent);
// The trend's vertical range: the readings and the whole healthy band, with
// half a point to spare; none without a reading to draw.
std::optional<Range> trendRange(const std::vector<MetricPoint>& points);
// A small chart's range: a quarter of the spread (at least 0.5) to spare.
std::optional<Range> smallRange(const std::vector<MetricPoint>& points);
// A small card's header: the latest value with its unit ("72.5 kg", "23%").
QString smallHeader(const std::vector<MetricPoint>& points, const QString& unit);
// A small card's caption: "Down 1.1% across 9 readings"; empty under two.
QString smallCaption(const std::vector<MetricPoint>& points, const QString& unit);

} // namespace vitrel::BmiRules
