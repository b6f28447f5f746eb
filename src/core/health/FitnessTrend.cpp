#include "health/Fitness.h"

#include "common/Days.h"
#include "common/LocalZone.h"
#include "common/Numbers.h"

#include <algorithm>
#include <cmath>

namespace vitrel::Fitness {

namespace {

constexpr double kMsPerDay = 86'400'000.0;

double round1(double x) {
    return std::round(x * 10) / 10;
}

// Days from a to b (UTC milliseconds) as elapsed time: across a clock change
// a calendar day is 23 or 25 hours, so whole-day gaps need not be whole
// numbers here.
double daysBetween(qint64 a, qint64 b) {
    return double(b - a) / kMsPerDay;
}

// The reading `days` before the latest: the last reading dated at least that
// long before it, or the first reading when the series covers at least 80 % of
// the period.
std::optional<double> back(const std::vector<MetricPoint>& points, const std::vector<qint64>& at,
                           double days) {
    const double span = daysBetween(at.front(), at.back());
    const double target = span - days;
    std::optional<size_t> pick;
    double bestGap = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const double distance = daysBetween(at.front(), at[i]);
        if (!(distance <= target)) continue;
        const double gap = std::abs(target - distance);
        if (!pick || gap < bestGap) {
            pick = i;
            bestGap = gap;
        }
    }
    if (pick) return points[*pick].value;
    if (span >= 0.8 * days) return points.front().value;
    return std::nullopt;
}

QString wholeDays(double days) {
    if (const auto n = roundedInt(std::trunc(days))) return QString::number(*n);
    return fixed(std::trunc(days), 0);
}

QString sentenceFor(double d, int n, double band, double noise) {
    if (std::abs(d) < band && noise > 1.0)
        return QStringLiteral(
            "Readings are fluctuating; look at the 30-day trend rather than individual values.");
    if (d >= 0.7)
        return QStringLiteral("Your VO\u2082max is trending up: +") + fixed(d, 1) +
               QStringLiteral(" mL/kg/min over ") + QString::number(n) + QStringLiteral(" days.");
    if (d <= -1.0)
        return QStringLiteral("Your ") + QString::number(n) + QStringLiteral("-day trend is down ") +
               fixed(std::abs(d), 1) + QStringLiteral(" mL/kg/min from your baseline.");
    return QStringLiteral("Your fitness has been stable recently.");
}

} // namespace

Trend trend(const std::vector<MetricPoint>& points, const QDateTime& today) {
    Trend t;
    if (points.empty()) {
        t.sentence = QStringLiteral("No VO\u2082max readings yet.");
        return t;
    }
    // The first highest and the first lowest, in reading order.
    const MetricPoint* best = &points.front();
    const MetricPoint* low = &points.front();
    for (const MetricPoint& p : points) {
        if (p.value > best->value) best = &p;
        if (p.value < low->value) low = &p;
    }
    t.best = *best;
    t.low = *low;
    t.spread = best->value - low->value;

    // Each reading at noon of its local day, as UTC milliseconds read once:
    // the deltas and the window below compare many pairs, and a conversion
    // through the local clock costs far more than a subtraction.
    const LocalZone zone;
    const qint64 now = today.toMSecsSinceEpoch();
    std::vector<qint64> at;
    at.reserve(points.size());
    for (const MetricPoint& p : points) {
        const std::optional<QDate> day = Days::day(p.date);
        at.push_back(day ? zone.noonMSecs(*day).value_or(now) : now);
    }

    const double age = daysBetween(at.back(), now);
    if (age > 30) {
        t.stale = true;
        t.sentence = QStringLiteral("Your latest reading is ") + wholeDays(age) +
                     QStringLiteral(" days old. The trend is paused until a fresh one arrives.");
        return t;
    }
    if (points.size() < 3) {
        t.sentence = QStringLiteral("Not enough readings yet to describe a trend.");
        return t;
    }

    const double last = points.back().value;
    auto delta = [&](double days) -> std::optional<double> {
        const auto ref = back(points, at, days);
        if (!ref) return std::nullopt;
        return round1(last - *ref);
    };
    t.delta7 = delta(7);
    t.delta30 = delta(30);
    t.delta90 = delta(90);

    // In date order (as readings come) the window only needs the neighbours
    // within 15 days; it sums them in the same order as a full pass would, so
    // the means are the same to the last bit.
    const std::vector<qint64>& ms = at;
    const bool ordered = std::is_sorted(ms.begin(), ms.end());
    const auto within = [&](size_t i, size_t j) { return std::abs(double(ms[j] - ms[i]) / kMsPerDay) <= 15; };
    double noiseSum = 0;
    size_t first = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        double sum = 0;
        size_t count = 0;
        if (ordered)
            while (first < i && !within(i, first))
                ++first;
        for (size_t j = ordered ? first : 0; j < points.size(); ++j) {
            if (within(i, j)) {
                sum += points[j].value;
                ++count;
            } else if (ordered && j > i) {
                break;
            }
        }
        const double mean = count < 2 ? points[i].value : sum / double(count);
        t.smoothed.push_back({points[i].date, mean});
        noiseSum += std::abs(points[i].value - mean);
    }
    const double noise = noiseSum / double(points.size());
    t.band = round1(std::max(1.5 * noise, 0.5));

    double d = t.delta7.value_or(0);
    int n = 7;
    if (t.delta90) {
        d = *t.delta90;
        n = 90;
    } else if (t.delta30) {
        d = *t.delta30;
        n = 30;
    }
    t.sentence = sentenceFor(d, n, *t.band, noise);
    return t;
}

} // namespace vitrel::Fitness
