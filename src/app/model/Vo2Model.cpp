/*
 * Places the latest VO2max reading among the person's peers and measures how far it has come
 * towards the next category. The board's readings and profile are copied and handed to the static
 * make(), which works only from its arguments, so any series and time can be tried.
 */
#include "app/model/Vo2Model.h"

#include "app/model/AppModel.h"

#include <algorithm>
#include <cmath>

namespace vitrel {

std::optional<MetricPoint> Vo2Model::Reading::latest() const {
    if (points.empty()) return std::nullopt;
    return points.back();
}

Vo2Model::Reading Vo2Model::reading() {
    const HealthBoard& board = app().boards().health();
    return make(board.vo2, board.profile, app().clock()());
}

Vo2Model::Reading Vo2Model::make(std::vector<MetricPoint> points, PersonProfile profile,
                                 const QDateTime& now) {
    Reading r;
    r.points = std::move(points);
    r.profile = std::move(profile);
    // Reads r.points, since the parameter has been moved from by now.
    if (!r.points.empty()) r.comparison = Fitness::compare(r.points.back().value, r.profile);
    r.trend = Fitness::trend(r.points, now);
    return r;
}

double Vo2Model::milestoneProgress(const Fitness::Comparison& comparison) {
    if (!comparison.next) return 1;
    double floorPercentile = 0;
    for (const Fitness::Category& c : Fitness::categories)
        if (comparison.category == QLatin1String(c.label)) {
            floorPercentile = c.minPercentile;
            break;
        }
    std::vector<double> row;
    row.reserve(comparison.curve.size());
    for (const Fitness::CurvePoint& p : comparison.curve)
        row.push_back(p.vo2);
    const double floor = Fitness::value(floorPercentile, row);
    const double needed = comparison.next->needed;
    // The negated test also catches a NaN on either side. With floor 40, needed 44 and a reading
    // of 41 the progress is 0.25.
    if (!(floor < needed)) return 1;
    const double progress = (comparison.vo2 - floor) / (needed - floor);
    if (std::isnan(progress)) return 0;
    return std::clamp(progress, 0.0, 1.0);
}

} // namespace vitrel
