/*
 * Condenses daily values into the mean and spread of block means, then judges a value against that
 * band. The factory walks back block by block from the day before the period and keeps each mean
 * that has enough values behind it. The two tests need only the stored mean and spread.
 */
#include "report/rules/PersonalBaseline.h"

#include "common/Dates.h"
#include "common/Days.h"
#include "common/Text.h"
#include "report/rules/ReportThresholds.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vitrel {

namespace {

// The mean of the block's values when it has enough of them.
std::optional<double> blockMean(const std::map<QString, double>& values, const QString& end) {
    const auto noon = Days::date(end);
    if (!noon) return std::nullopt;
    const QDate last = noon->date();
    double sum = 0;
    int n = 0;
    for (int k = 0; k < ReportThresholds::blockDays; ++k) {
        // A day without a value is skipped, not counted as zero: four values that sum to 28 give a
        // mean of 7.
        const QDate day = last.addDays(-k);
        if (!day.isValid()) continue;
        const auto it = values.find(dayKey(day));
        if (it == values.end()) continue;
        sum += it->second;
        ++n;
    }
    if (n < ReportThresholds::minimumPerBlock) return std::nullopt;
    return sum / n;
}

} // namespace

std::optional<PersonalBaseline> PersonalBaseline::make(const std::map<QString, double>& values,
                                                       const QString& before, qint64 days) {
    const QString to = Days::shift(before, -1);
    const QString from = Days::shift(before, -days);
    std::vector<double> means;
    QString end = to;
    // With days = 28 the blocks end 1, 8, 15 and 22 days before the period, which is just enough
    // for a baseline if all four count.
    while (!textLess(end, from)) {
        if (const auto mean = blockMean(values, end)) means.push_back(*mean);
        const QString next = Days::shift(end, -ReportThresholds::blockDays);
        // A key that does not read as a day does not move: the walk would never end.
        if (next == end) break;
        end = next;
    }
    if (means.size() < std::size_t(ReportThresholds::minimumBlocks)) return std::nullopt;

    const double n = double(means.size());
    double sum = 0;
    for (double m : means)
        sum += m;
    const double mean = sum / n;
    double squares = 0;
    for (double m : means)
        squares += (m - mean) * (m - mean);
    // The minimum checked above keeps n - 1 above zero.
    return PersonalBaseline{mean, std::sqrt(squares / (n - 1)), qint64(means.size()), from, to};
}

double PersonalBaseline::threshold(double floor, double scale) const {
    return std::max(floor, scale * spread);
}

bool PersonalBaseline::contains(double value, double floor, double scale) const {
    // The floor is in the scaled unit, so the distance is scaled too. With scale 60, spread 0.5
    // and floor 15 the threshold is 30, and a distance of 0.4 counts as 24, inside.
    return scale * std::abs(value - mean) <= threshold(floor, scale);
}

} // namespace vitrel
