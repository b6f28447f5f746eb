/*
 * Strips NaN and infinity out of a report input: a fact, series point or candidate holding one is
 * removed whole, while a series' band or trend number or an event's minute is only made absent.
 */
#include "report/records/ReportFinite.h"

#include <cmath>
#include <vector>

namespace vitrel::ReportFinite {

namespace {

bool finite(const std::optional<double>& x) {
    // An absent number counts as finite, so points that are mere gaps are kept.
    return !x || std::isfinite(*x);
}

void clear(std::optional<double>& x) {
    if (!finite(x)) x.reset();
}

bool finite(const ReportCandidate& c) {
    return std::isfinite(c.size) && std::isfinite(c.threshold) && std::isfinite(c.confidence) &&
           std::isfinite(c.goalRelevance) && std::isfinite(c.actionability);
}

template <typename T, typename Keep> void keep(std::vector<T>& items, Keep keepIt) {
    std::erase_if(items, [&](const T& item) { return !keepIt(item); });
}

} // namespace

ReportInput input(ReportInput in) {
    ReportRegistry& r = in.registry;
    keep(r.facts, [](const ReportFact& f) { return finite(f.value); });
    for (ReportSeries& s : r.series) {
        keep(s.points, [](const ReportPoint& p) { return finite(p.value) && finite(p.x); });
        clear(s.bandLow);
        clear(s.bandHigh);
        clear(s.trendSlope);
        clear(s.trendIntercept);
    }
    // Clearing a minute also changes the event's id, which then carries -1.0.
    if (r.events)
        for (ReportEvent& e : *r.events)
            clear(e.minute);
    keep(in.candidates, [](const ReportCandidate& c) { return finite(c); });
    return in;
}

} // namespace vitrel::ReportFinite
