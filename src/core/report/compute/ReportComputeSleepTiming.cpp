/*
 * Judges how steady sleep timing is, working on two maps from day key to minutes: the midpoint of
 * the night and the wake time. add fills the maps from the nights, has measure compare this week's
 * spread with the week before when the routine asks for it, and ends with weekend, which sets
 * weekend midpoints against weekday ones over both weeks. Results go straight into the caller's
 * lists through the references in Output, so the order of the calls is the order of the facts. Too
 * little data ends a section early, in measure with a note and in weekend without one.
 */
#include "report/compute/ReportComputeSleepTiming.h"

#include "common/Dates.h"
#include "common/Days.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "report/compute/ReportCompute.h"
#include "report/compute/ReportComputeParts.h"
#include "report/records/ReportFormat.h"
#include "report/rules/PersonalBaseline.h"
#include "report/rules/ReportRules.h"
#include "report/rules/ReportThresholds.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace vitrel::ReportCompute::SleepTiming {

namespace {

using Map = std::map<QString, double>;

// Minutes after the origin (minutes after midnight), in [0, 1440): nights that
// cross midnight stay continuous.
double minutesAfter(const QDateTime& t, double origin) {
    // Adding 1440 keeps the dividend from going negative, as fmod would keep the minus sign. With
    // origin 1080 (18:00), 23:30 gives 1410 - 1080 + 1440 = 1770, which wraps to 330, and 01:00
    // gives 420, so the two stay 90 minutes apart.
    return std::fmod(Days::hour(t) * 60 - origin + 1440, 1440.0);
}

QString spreadText(double minutes) {
    return QStringLiteral("\u00B1") + ReportFormat::number(minutes, 0) + QStringLiteral(" min");
}

// What measure needs to know about one timing value. add fills it by position, so the order of the
// fields matters, and values is borrowed from a map that must outlive the call.
struct Measure {
    const char* name; // floor key
    const Map* values;
    // Goes into the fact ids, as in fact_wake_spread.
    const char* part;
    const char* label;
    const char* lower;
    // Stem of the finding's key, to which measure adds .down or .up.
    const char* key;
    const char* area;
    // Minutes after midnight the values are counted from, added back to turn a mean into a clock
    // time.
    double origin;
    double goal;
};

// Days without an entry are dropped, so the size of the result is the number of nights that had a
// time.
std::vector<double> valuesAt(const Map& map, const QStringList& keys) {
    std::vector<double> out;
    for (const QString& k : keys)
        if (const auto it = map.find(k); it != map.end()) out.push_back(it->second);
    return out;
}

// Gets as far as the data allows: too few nights this week leave just a note, too few the week
// before leave the average and the spread, and enough on both sides add the comparison and a
// finding.
void measure(const Input& in, const Output& out, const Measure& m) {
    const QString label = QString::fromUtf8(m.label);
    const QString lower = QString::fromUtf8(m.lower);
    const QString part = QString::fromUtf8(m.part);
    const QString id = QStringLiteral("fact_") + part;
    const std::vector<double> weekVals = valuesAt(*m.values, in.week);
    const std::vector<double> prevVals = valuesAt(*m.values, in.before);
    const auto minimum = std::size_t(ReportThresholds::minimumPerSide);
    if (weekVals.size() < minimum) {
        out.notes.append(label + QStringLiteral(": ") + QString::number(weekVals.size()) +
                         QStringLiteral(" nights with times this week, too few for a spread."));
        return;
    }
    // Dereferenced without a check here, which relies on the count test above.
    const double s = *sd(weekVals);
    const double mean = *vitrel::mean(weekVals);
    const QString spreadCalc = QStringLiteral("standard deviation of ") + lower + QStringLiteral(" v1");
    // The value isn't wrapped at midnight: a mean midpoint of 570 minutes after 18:00 is stored as
    // 1650, which stands for 03:30.
    out.facts.push_back({.id = id + QStringLiteral("_avg"),
                         .label = QStringLiteral("Usual ") + lower + QStringLiteral(", this week"),
                         .display = ReportFormat::clock(m.origin + mean),
                         .value = m.origin + mean,
                         .unit = QStringLiteral("min"),
                         .source = in.source,
                         .from = in.from,
                         .to = in.today,
                         .samples = qint64(weekVals.size()),
                         .calc = QStringLiteral("mean of nightly ") + lower + QStringLiteral(" v1"),
                         .category = QStringLiteral("sleep")});
    out.facts.push_back({.id = id + QStringLiteral("_spread"),
                         .label = label + QStringLiteral(" spread, this week"),
                         .display = spreadText(s),
                         .value = s,
                         .unit = QStringLiteral("min"),
                         .source = in.source,
                         .from = in.from,
                         .to = in.today,
                         .samples = qint64(weekVals.size()),
                         .calc = spreadCalc,
                         .category = QStringLiteral("sleep")});
    if (prevVals.size() < minimum) {
        out.notes.append(label + QStringLiteral(": ") + QString::number(prevVals.size()) +
                         QStringLiteral(" nights with times the week before, fewer than ") +
                         QString::number(ReportThresholds::minimumPerSide) +
                         QStringLiteral(", so no comparison."));
        return;
    }
    const double p = *sd(prevVals);
    const double d = s - p;
    // facts.back() must still be the spread fact pushed above, since the earlier side takes its
    // unit, source and calc from it. weekComparison has finished reading that reference before
    // parts::add grows the list.
    parts::add(
        out.facts, out.pairs,
        parts::weekComparison(out.facts.back(), {in.compareFrom, in.compareTo, in.today},
                              {.id = id + QStringLiteral("_spread_previous"),
                               .label = label + QStringLiteral(" spread, the week before"),
                               .display = spreadText(p),
                               .value = p,
                               .samples = qint64(prevVals.size())},
                              {.id = id + QStringLiteral("_spread_change"),
                               .label = QStringLiteral("Change in ") + lower + QStringLiteral(" spread"),
                               .display = ReportFormat::minutesChange(s, p),
                               .value = d},
                              QStringLiteral("this week minus the week before v1")));

    const QString name = QString::fromUtf8(m.name);
    const auto baseline = PersonalBaseline::make(rollingSD(*m.values, in.compareFrom), in.compareFrom,
                                                 ReportThresholds::baselineDays);
    const double f = ReportThresholds::floor(name);
    // The person's own usual variation can raise the threshold but not lower it: with a floor of
    // 20, a baseline spread of 25 gives 25 and one of 12 gives 20. Without a baseline the floor
    // stands alone.
    const double thr = baseline ? std::max(f, baseline->spread) : f;

    ReportCandidate c;
    // An unchanged spread, d = 0, counts as up, here and in the direction below.
    c.key = QString::fromUtf8(m.key) + (d < 0 ? QStringLiteral(".down") : QStringLiteral(".up"));
    c.area = QString::fromUtf8(m.area);
    c.direction = d < 0 ? ReportCandidate::Direction::down : ReportCandidate::Direction::up;
    c.size = std::abs(d);
    c.threshold = thr;
    c.lastedDays = 1;
    c.neededDays = 1;
    c.confidence = in.confidence;
    c.goalRelevance = m.goal;
    c.actionability = 0.9;
    // These ids, and the names in double braces in the summary, must match the facts pushed above.
    c.factIDs = {id + QStringLiteral("_spread"), id + QStringLiteral("_spread_previous"),
                 id + QStringLiteral("_spread_change")};
    c.summary = QStringLiteral("Your ") + lower + QStringLiteral(" varied by {{") + id +
                QStringLiteral("_spread}} this week, against {{") + id +
                QStringLiteral("_spread_previous}} the week before.");
    c.rule = ReportRules::text(name, thr, baseline, 1, std::nullopt);
    out.candidates.push_back(std::move(c));
}

// Pools the nights of both weeks, because one week holds two weekend nights at most.
void weekend(const Input& in, const Output& out, const Map& midpoints) {
    std::vector<double> weekendVals;
    std::vector<double> weekdayVals;
    for (const QStringList* keys : {&in.before, &in.week})
        for (const QString& key : *keys) {
            const auto it = midpoints.find(key);
            if (it == midpoints.end()) continue;
            const auto noon = Days::date(key);
            if (!noon) continue;
            // Nights keyed on a Friday or a Saturday are the weekend's.
            const int weekday = calendarWeekday(noon->date());
            (weekday == 6 || weekday == 7 ? weekendVals : weekdayVals).push_back(it->second);
        }
    if (weekendVals.size() < 2 || weekdayVals.size() < 4) return;
    const double shift = *mean(weekendVals) - *mean(weekdayVals);
    out.facts.push_back({.id = QStringLiteral("fact_weekend_shift"),
                         .label = QStringLiteral("Weekend sleep midpoint minus weekdays, two weeks"),
                         .display = ReportFormat::signedMinutes(shift),
                         .value = shift,
                         .unit = QStringLiteral("min"),
                         .source = in.source,
                         .from = in.compareFrom,
                         .to = in.today,
                         .samples = qint64(weekendVals.size() + weekdayVals.size()),
                         .calc = QStringLiteral("mean weekend midpoint minus mean weekday midpoint v1"),
                         .category = QStringLiteral("sleep")});
    const double floor = ReportThresholds::floor(QStringLiteral("weekend_shift"));
    const auto whole = roundedInt(std::trunc(floor));
    ReportCandidate c;
    c.key = QStringLiteral("sleep.weekend.shift");
    c.area = QStringLiteral("Weekend timing");
    c.direction = shift < 0 ? ReportCandidate::Direction::down : ReportCandidate::Direction::up;
    c.size = std::abs(shift);
    c.threshold = floor;
    c.lastedDays = 1;
    c.neededDays = 1;
    // Two weeks hold four weekend nights, so four give full confidence and the minimum of two
    // gives 0.5.
    c.confidence = std::min(1.0, double(weekendVals.size()) / 4.0);
    c.goalRelevance = 0.7;
    c.actionability = 0.9;
    c.factIDs = {QStringLiteral("fact_weekend_shift")};
    c.summary =
        QStringLiteral("On weekends your sleep midpoint moved by {{fact_weekend_shift}} against weekdays.");
    c.rule = QStringLiteral("Noted when weekend and weekday sleep midpoints differ by more than ") +
             (whole ? QString::number(*whole) : ReportFormat::missing()) +
             QStringLiteral(" min (general guide on social jetlag; verify).");
    out.candidates.push_back(std::move(c));
}

} // namespace

void add(const Input& in, const Output& out) {
    // Only the days the two weeks and the usual spreads look at are turned into
    // clock times: the rolling spreads reach 66 days before the week before.
    const QString first = Days::shift(in.compareFrom, -66);
    Map midpoints;
    Map wakes;
    for (const SleepNight& n : in.nights) {
        if (textLess(n.date, first) || textLess(in.today, n.date)) continue;
        // The first night with usable times wins for a day; one without them doesn't block a later
        // night of the same day. The wake time below needs just an end, so it can come from a
        // different night than the midpoint.
        if (n.start && n.end && *n.start < *n.end && !midpoints.count(n.date)) {
            // From 23:00 to 07:00 is 8 hours, so the midpoint is 03:00, stored as 540 minutes
            // after 18:00.
            const QDateTime mid = n.start->addMSecs(n.start->msecsTo(*n.end) / 2);
            midpoints.emplace(n.date, minutesAfter(mid, 1080));
        }
        if (n.end && !wakes.count(n.date)) wakes.emplace(n.date, minutesAfter(*n.end, 360));
    }
    if (in.measures) {
        // The origin passed here must be the one the map was filled with, or the average would
        // show as the wrong clock time.
        measure(in, out,
                {"regularity", &midpoints, "midpoint", "Sleep midpoint", "sleep midpoint", "sleep.regularity",
                 "Sleep timing", 1080, 0.9});
        measure(in, out,
                {"wake", &wakes, "wake", "Wake time", "wake time", "sleep.wake", "Wake time", 360, 0.8});
    }
    // Runs even when the routine asked for neither sleep length nor bedtime.
    weekend(in, out, midpoints);
}

} // namespace vitrel::ReportCompute::SleepTiming
