/*
 * Works out the figures behind one training session as functions of their arguments alone: nothing
 * is kept between calls and no call has to come before another. The night's cost is driven by a
 * table of metrics, each judged against its own mean over earlier nights. The comparison gathers
 * sessions that share a name, and the week load sums sessions into calendar days. Optional values
 * that are missing are skipped rather than counted as zero, so a mean covers only what was
 * measured.
 */
#include "health/WorkoutInsights.h"

#include "common/Dates.h"
#include "common/Numbers.h"
#include "health/NightOrder.h"
#include "common/Text.h"

#include <cmath>
#include <limits>

namespace vitrel::WorkoutInsights {

namespace {

using NightRef = std::reference_wrapper<const SleepNight>;

// The reader returns nothing for a night without the value, and flatBand is in the metric's own
// unit.
struct Metric {
    const char* id;
    const char* label;
    std::optional<double> (*read)(const SleepNight&);
    const char* unit;
    qint64 decimals;
    bool higherIsBetter;
    double flatBand;
};

// Table order is the order of the rows in a cost, and the "hrv" id is what the verdict looks for.
const Metric kMetrics[] = {
    {"hrv", "HRV", [](const SleepNight& n) { return n.hrv; }, "ms", 0, true, 5.0},
    {"rhr", "Resting HR", [](const SleepNight& n) { return n.resting; }, "bpm", 0, false, 2.0},
    {"sleep", "Sleep", [](const SleepNight& n) { return n.hours; }, "h", 1, true, 0.4},
    {"deep", "Deep sleep",
     [](const SleepNight& n) { return n.deep ? std::optional<double>(double(*n.deep)) : std::nullopt; },
     "min", 0, true, 8.0},
};

constexpr size_t kUsualWindow = 30;

// Signed overflow is undefined in C++, so the builtin detects it. It can only happen when both
// numbers have the same sign, so the sign of b tells which limit to return.
qint64 saturatingAdd(qint64 a, qint64 b) {
    qint64 sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

} // namespace

std::optional<qint64> maxHr(const PersonProfile& profile) {
    if (!profile.age) return std::nullopt;
    // At age 40 this is 208 - 28 = 180.
    return roundedInt(208 - 0.7 * *profile.age);
}

std::array<qint64, 4> zoneFloors(qint64 maxHr) {
    // Every fraction of a 64-bit value stays within 64 bits.
    const double max = double(maxHr);
    // A maximum of 180 gives 108, 126, 144 and 162.
    return {roundedInt(max * 0.6).value_or(0), roundedInt(max * 0.7).value_or(0),
            roundedInt(max * 0.8).value_or(0), roundedInt(max * 0.9).value_or(0)};
}

std::optional<Cost> cost(const TrainingSession& session, const std::vector<SleepNight>& nights) {
    const SleepNight* after = nullptr;
    for (const SleepNight& n : nights) {
        if (textEqual(n.date, session.date)) {
            after = &n;
            break;
        }
    }
    if (!after) return std::nullopt;
    std::vector<NightRef> earlier;
    for (const SleepNight& n : nights)
        if (textLess(n.date, after->date)) earlier.push_back(n);
    // This counts nights whatever they measured; each metric has its own minimum further down.
    if (earlier.size() < 5) return std::nullopt;
    const auto window = newestFirst(earlier, kUsualWindow);

    Cost c;
    for (const Metric& m : kMetrics) {
        const auto value = m.read(*after);
        if (!value) continue;
        double sum = 0;
        size_t count = 0;
        for (const SleepNight& n : window) {
            if (const auto v = m.read(n)) {
                sum += *v;
                ++count;
            }
        }
        // A night may lack some metrics, so one with fewer than 3 values in the window gets no row
        // while the others still do.
        if (count < 3) continue;
        CostRow row;
        row.id = QString::fromLatin1(m.id);
        row.label = QString::fromLatin1(m.label);
        row.value = *value;
        row.baseline = sum / double(count);
        row.unit = QString::fromLatin1(m.unit);
        row.decimals = m.decimals;
        row.higherIsBetter = m.higherIsBetter;
        const double d = row.value - row.baseline;
        const bool better = m.higherIsBetter ? d > 0 : d < 0;
        // A difference equal to the band is no longer flat. Resting HR of 54 against 50 is 4 over,
        // outside the band of 2, and lower is better, so it is "bad".
        row.tone = std::abs(d) < m.flatBand ? QStringLiteral("flat")
                   : better                 ? QStringLiteral("good")
                                            : QStringLiteral("bad");
        c.rows.push_back(std::move(row));
    }
    if (c.rows.empty()) return std::nullopt;
    for (const CostRow& row : c.rows) {
        if (row.id == u"hrv") {
            // The limit lies beyond the flat band of 5: a drop of 5.5 ms has a "bad" tone but
            // still reads "Absorbed well".
            c.verdict = row.value - row.baseline <= -6.0 ? QStringLiteral("Expensive")
                                                         : QStringLiteral("Absorbed well");
            break;
        }
    }
    return c;
}

std::optional<Comparison> comparison(const TrainingSession& session,
                                     const std::vector<TrainingSession>& sessions) {
    std::vector<const TrainingSession*> like;
    for (const TrainingSession& s : sessions)
        if (textEqual(s.name, session.name) && !textEqual(s.id, session.id)) like.push_back(&s);
    if (like.size() < 2) return std::nullopt;

    Comparison c;
    c.count = qint64(like.size());
    double loadSum = 0, minutes = 0;
    size_t loads = 0;
    for (const TrainingSession* s : like) {
        minutes += double(s->minutes);
        if (s->load) {
            loadSum += *s->load;
            ++loads;
        }
    }
    // The divisor is the sessions with a load, while the minutes below are averaged over all like
    // sessions.
    if (loads > 0) c.avgLoad = loadSum / double(loads);
    c.avgMinutes = minutes / double(c.count);

    // Starting from the session itself and replacing only on a strictly higher load is what lets
    // it win a tie.
    const TrainingSession* hardest = session.load ? &session : nullptr;
    for (const TrainingSession* s : like)
        if (s->load && (!hardest || *s->load > *hardest->load)) hardest = s;
    if (hardest) c.hardest = *hardest;
    return c;
}

std::vector<DayLoad> weekLoad(const TrainingSession& session, const std::vector<TrainingSession>& sessions) {
    const auto noon = PersonProfile::isoDate(session.date);
    if (!noon) return {};
    const QDate day = noon->date();
    // Qt numbers Monday 1 to Sunday 7, so a Thursday (4) goes back 3 days.
    const QDate monday = day.addDays(1 - day.dayOfWeek());
    std::vector<DayLoad> week;
    for (int i = 0; i < 7; ++i) {
        const QDate d = monday.addDays(i);
        if (d.isValid()) week.push_back({dayKey(d), 0, 0});
    }
    // The session counts towards its week only if it is in this list.
    for (const TrainingSession& s : sessions) {
        for (DayLoad& row : week) {
            if (!textEqual(row.date, s.date)) continue;
            if (s.load) row.load += *s.load;
            row.minutes = saturatingAdd(row.minutes, s.minutes);
            break;
        }
    }
    return week;
}

} // namespace vitrel::WorkoutInsights
