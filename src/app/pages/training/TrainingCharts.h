#pragma once

#include "app/kit/chart/ChartTip.h"
#include "app/kit/chart/Marks.h"
#include "app/pages/training/TrainingText.h"

#include <QLocale>

#include <optional>
#include <vector>

// The two charts of the Training page as plain specs, so their marks, axes
// and tips are checked without a window: the session's heart rate over its
// minutes with the zones behind it, and the load of each day of its week.
namespace vitrel::TrainingCharts {

// The person's zones: the maximum heart rate and its floors; none without an age.
struct Zones {
    qint64 maximum = 0;
    TrainingText::Floors floors{};
    bool operator==(const Zones&) const = default;
};
std::optional<Zones> zonesFor(const PersonProfile& profile);

// Zone bands behind an area and a line from the domain's floor, "<v> min"
// marks below and a trailing value axis; needs 2 or more points.
kit::ChartSpec heartSpec(const std::vector<QPointF>& points, const std::optional<Zones>& zones);
std::vector<kit::ChartTip> heartTips(const std::vector<QPointF>& points, const std::optional<Zones>& zones);

// One bar per day that reads as a date, the session's own day in full colour;
// weekday names below in `locale`, a trailing value axis from zero.
kit::ChartSpec weekSpec(const std::vector<WorkoutInsights::DayLoad>& days, const QString& sessionDate,
                        const QLocale& locale = QLocale());
std::vector<kit::ChartTip> weekTips(const std::vector<WorkoutInsights::DayLoad>& days);

} // namespace vitrel::TrainingCharts
