/*
 * Measures one night's sleep against the nights before it: a learned need in hours, usual stage
 * ranges, a week of debt, averages beside a best-scored night, and two readings of the night's own
 * segments. The functions that take a night and a list first filter the list by day key, then cut
 * it to the newest few, so dates without a record take up no place. Results are built afresh, and
 * no state is kept between calls.
 */
#include "health/SleepInsights.h"

#include "health/NightOrder.h"
#include "common/Numbers.h"
#include "common/Text.h"

#include <algorithm>
#include <cmath>

namespace vitrel::SleepInsights {

namespace {

using NightRef = std::reference_wrapper<const SleepNight>;

constexpr double kFloorHours = 7.0;

// The references point into `nights`, so the result is usable only while that vector lives. The
// strict comparison also leaves out the shown night itself.
std::vector<NightRef> earlierThan(const SleepNight& night, const std::vector<SleepNight>& nights) {
    std::vector<NightRef> out;
    for (const SleepNight& n : nights)
        if (textLess(n.date, night.date)) out.push_back(n);
    return out;
}

// Values fit for sorting and averaging; phone data never holds others, but a
// comparison over NaN would not be an order.
void addFinite(std::vector<double>& values, std::optional<double> v) {
    if (v && std::isfinite(*v)) values.push_back(*v);
}

// The limit of 30 counts nights with or without hours, so gaps are not filled from older nights.
// The index 3 * n / 4 picks a value that really occurred: the sixth of 7 sorted hours, the 23rd of
// 30.
template <typename Range> Need needOf(const Range& nights) {
    std::vector<double> hours;
    size_t taken = 0;
    for (const SleepNight& n : nights) {
        if (taken++ == 30) break;
        addFinite(hours, n.hours);
    }
    if (hours.size() < 7) return {kFloorHours, true};
    std::sort(hours.begin(), hours.end());
    const double p75 = hours[3 * hours.size() / 4];
    // A percentile of exactly 7 counts as learned, so `floor` is false for it.
    if (p75 < kFloorHours) return {kFloorHours, true};
    return {p75, false};
}

std::optional<double> asDouble(const std::optional<qint64>& v) {
    if (!v) return std::nullopt;
    return double(*v);
}

} // namespace

Need needHours(const std::vector<SleepNight>& nights) {
    return needOf(nights);
}

std::map<QString, StageRange> baseline(const SleepNight& night, const std::vector<SleepNight>& nights) {
    const auto earlier = earlierThan(night, nights);
    // Counts nights before the cut to 14, whether or not they carry stage minutes; each stage has
    // its own check below.
    if (earlier.size() < 5) return {};
    const auto kept = newestFirst(earlier, 14);
    struct Stage {
        const char* name;
        std::optional<qint64> SleepNight::*field;
    };
    static const Stage stages[] = {{"Deep", &SleepNight::deep},
                                   {"Core", &SleepNight::core},
                                   {"REM", &SleepNight::rem},
                                   {"Awake", &SleepNight::awake}};
    std::map<QString, StageRange> out;
    for (const Stage& s : stages) {
        std::vector<double> values;
        for (const SleepNight& n : kept)
            addFinite(values, asDouble(n.*(s.field)));
        if (values.size() < 5) continue;
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        // With 5 values the quarters sit at indexes 1 and 3, with 14 at 3 and 10.
        out[QString::fromLatin1(s.name)] = {*mean(values), values[n / 4], values[3 * n / 4]};
    }
    return out;
}

DebtWeek week(const SleepNight& ending, const std::vector<SleepNight>& nights) {
    std::vector<NightRef> eligible;
    for (const SleepNight& n : nights)
        if (!textLess(ending.date, n.date)) eligible.push_back(n);
    DebtWeek w;
    // The need draws on up to 30 nights, so it is taken before the cut to the seven that are
    // charged.
    const Need need = needOf(eligible);
    w.need = need.hours;
    w.floor = need.floor;
    const auto kept = newestFirst(eligible, 7);
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        const SleepNight& n = *it;
        // A night without hours still uses up one of the seven places; it is not replaced by an
        // older one.
        if (!n.hours) continue;
        // A need of 7.5 hours against 6.25 slept gives 75 minutes. NaN fails the test for >= 0 and
        // counts as 0, which keeps the total a number.
        const double shortfall = (w.need - *n.hours) * 60;
        const double debt = shortfall >= 0 ? shortfall : 0;
        w.nights.push_back({n.date, *n.hours, debt});
        w.totalDebt += debt;
    }
    return w;
}

std::optional<Comparison> comparison(const SleepNight& night, const std::vector<SleepNight>& nights) {
    const auto kept = newestFirst(earlierThan(night, nights), 14);
    std::vector<double> hours, deep;
    for (const SleepNight& n : kept) {
        addFinite(hours, n.hours);
        addFinite(deep, asDouble(n.deep));
    }
    // Only the nights with hours count here, yet a night with a score and no hours can still
    // become the best one below.
    if (hours.size() < 3) return std::nullopt;
    Comparison c;
    c.count = qint64(hours.size());
    c.avgHours = *mean(hours);
    if (!deep.empty()) c.avgDeep = *mean(deep);
    const SleepNight* best = nullptr;
    auto consider = [&best](const SleepNight& n) {
        if (n.score && (!best || *n.score > *best->score)) best = &n;
    };
    // The shown night first, then the recent nights newest first: on equal
    // scores the first in that order stays, so the shown night wins a tie.
    consider(night);
    for (const SleepNight& n : kept)
        consider(n);
    if (best) c.best = *best;
    return c;
}

std::optional<double> firstDeep(const SleepNight& night) {
    // The search ends at the first deep segment even if its start is absent; a later one is not
    // used instead.
    for (const SleepSegment& s : night.segments)
        if (s.stage.toUpper() == u"DEEP") return s.start;
    return std::nullopt;
}

qint64 blocks(const SleepNight& night) {
    if (night.segments.empty()) return 0;
    qint64 n = 1;
    // Wake-ups of 4.9, 5 and 12 minutes give 3 blocks, as the limit is inclusive.
    for (const SleepSegment& s : night.segments)
        if (s.stage.toUpper() == u"AWAKE" && s.minutes >= 5.0) ++n;
    return n;
}

} // namespace vitrel::SleepInsights
