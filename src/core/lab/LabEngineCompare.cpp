/*
 * Compares one metric between the two sides of a test and grades the difference. compare() orders
 * each side by day, takes the medians, scales their gap by the pooled spread and picks a verdict
 * from that size. The day order matters only for the last step, where halvesDisagree() splits each
 * side in time and can pull the verdict down to small.
 */
#include "lab/LabEngine.h"

#include "common/Text.h"

#include <algorithm>
#include <cmath>

namespace vitrel::LabEngine {

namespace {

std::vector<double> inDayOrder(std::vector<DayValue>& side) {
    std::stable_sort(side.begin(), side.end(),
                     [](const DayValue& a, const DayValue& b) { return textLess(a.first, b.first); });
    std::vector<double> values;
    values.reserve(side.size());
    for (const DayValue& p : side)
        values.push_back(p.second);
    return values;
}

// Whether the first and second halves of the test point different ways.
bool halvesDisagree(const std::vector<double>& without, const std::vector<double>& with) {
    auto halves = [](const std::vector<double>& v) {
        // With an odd count the later half gets the extra value: 7 values split into 3 and 4. A
        // single value leaves the first half empty, and the halves are then not said to disagree.
        const auto cut = v.begin() + std::ptrdiff_t(v.size() / 2);
        return std::pair{median({v.begin(), cut}), median({cut, v.end()})};
    };
    const auto [w1, w2] = halves(without);
    const auto [v1, v2] = halves(with);
    if (!w1 || !w2 || !v1 || !v2) return false;
    // Negative only when the gaps have opposite signs. Medians of 60 and 62 without against 65 and
    // 58 with give +5 and −4, so the halves disagree; a gap of zero in either half does not count.
    return (*v1 - *w1) * (*v2 - *w2) < 0;
}

} // namespace

std::optional<double> median(std::vector<double> values) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    if (n % 2 == 1) return values[n / 2];
    return (values[n / 2 - 1] + values[n / 2]) * 0.5;
}

double variance(const std::vector<double>& values) {
    const size_t n = values.size();
    if (n < 2) return 0;
    double sum = 0;
    for (double v : values)
        sum += v;
    const double mean = sum / double(n);
    double squares = 0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    return squares / double(n - 1);
}

LabMetricResult compare(LabMetric metric, std::vector<DayValue> withoutPairs,
                        std::vector<DayValue> withPairs) {
    const std::vector<double> without = inDayOrder(withoutPairs);
    const std::vector<double> with = inDayOrder(withPairs);
    LabMetricResult r;
    r.metric = metric;
    r.nWithout = qint64(without.size());
    r.nWith = qint64(with.size());
    r.medianWithout = median(without);
    r.medianWith = median(with);
    // Set before the check so that an early return still carries the counts and whatever medians
    // exist.
    r.verdict = LabVerdict::tooFew;
    if (r.nWithout < minimumPerSide || r.nWith < minimumPerSide || !r.medianWithout || !r.medianWith)
        return r;

    // Each variance weighs by its count less one: variances 4 and 1 from 11 and 6 values give (40
    // + 5) / 15 = 3.
    const double pooled =
        (variance(without) * double(r.nWithout - 1) + variance(with) * double(r.nWith - 1)) /
        double(r.nWithout + r.nWith - 2);
    const double gap = *r.medianWith - *r.medianWithout;
    if (pooled > 0) {
        // The gap in pooled standard deviations. A gap of 3 with a pooled variance of 36 gives 3 /
        // 6 = 0.5, which is moderate, as each limit belongs to the higher grade.
        const double size = std::fabs(gap) / std::sqrt(pooled);
        r.size = size;
        if (size < 0.2) {
            r.verdict = LabVerdict::none;
            return r;
        }
        r.verdict = size < 0.5 ? LabVerdict::small : size < 0.8 ? LabVerdict::moderate : LabVerdict::clear;
    } else if (gap == 0 || std::isnan(gap)) {
        r.verdict = LabVerdict::none;
        r.size = 0.0;
        return r;
    } else {
        // Neither side varies, yet the medians differ. Dividing by the spread is impossible, so a
        // fixed size is given.
        r.verdict = LabVerdict::clear;
        r.size = 1.0;
    }
    // Reached only when a difference was found, so a verdict of none is never marked mixed. The
    // size keeps its computed value even when the verdict is lowered.
    if (halvesDisagree(without, with)) {
        r.mixed = true;
        r.verdict = LabVerdict::small;
    }
    return r;
}

} // namespace vitrel::LabEngine
