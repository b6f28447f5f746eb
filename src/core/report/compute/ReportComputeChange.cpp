/*
 * Turns one measured change into a report candidate, choosing its threshold, direction, key and
 * rule text. It doesn't test whether the change reaches the threshold; the fitness computation
 * does that before calling.
 */
#include "report/compute/ReportCompute.h"

#include "report/rules/ReportRules.h"
#include "report/rules/ReportThresholds.h"

#include <cmath>

namespace vitrel::ReportCompute {

namespace {

// The weekly computations name their direction as a week's.
bool weekly(const QString& key) {
    return key.startsWith(u"sleep.duration") || key.startsWith(u"sleep.deep") ||
           key.startsWith(u"training.recovery");
}

} // namespace

ReportCandidate change(const Change& c) {
    const double floor = ReportThresholds::floor(c.metric);
    double threshold = floor;
    // The threshold is the larger of the fixed floor and the scaled personal spread: floor 10,
    // scale 2 and spread 8 give 16.
    if (c.baseline && c.scale * c.baseline->spread >= floor) threshold = c.scale * c.baseline->spread;
    const double x = (c.current - c.previous) * c.scale;
    const bool up = x > 0;
    const QString rule = ReportRules::text(c.metric, threshold, c.baseline, c.scale, std::nullopt);

    ReportCandidate out;
    // Needs the previous value outside the threshold around the mean and the current one inside or
    // exactly on it. This replaces the up or down key, while direction below still follows the
    // sign of the change.
    const bool back = c.baseline && c.scale * std::abs(c.previous - c.baseline->mean) > threshold &&
                      c.scale * std::abs(c.current - c.baseline->mean) <= threshold;
    if (back) {
        out.key = c.key + QStringLiteral(".back_to_usual");
        out.summary = c.backSummary;
        out.rule = rule + QStringLiteral(" The week before was outside your usual range; this one is back inside.");
    } else {
        const QString suffix = weekly(c.key) ? (up ? QStringLiteral("week_up") : QStringLiteral("week_down"))
                                             : (up ? QStringLiteral("up") : QStringLiteral("down"));
        out.key = c.key + u'.' + suffix;
        out.summary = c.summary;
        out.rule = rule;
    }
    out.area = c.area;
    // A change of exactly zero is marked down.
    out.direction = up ? ReportCandidate::Direction::up : ReportCandidate::Direction::down;
    out.size = std::abs(x);
    out.threshold = threshold;
    out.lastedDays = c.lasted;
    out.neededDays = c.needed;
    out.record = false;
    out.confidence = c.confidence;
    out.goalRelevance = c.goal;
    out.actionability = c.action;
    out.factIDs = c.factIDs;
    out.cooldownDays = std::nullopt;
    return out;
}

} // namespace vitrel::ReportCompute
