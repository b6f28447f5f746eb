#include "report/compute/ReportCompute.h"

#include "common/Text.h"
#include "health/J.h"
#include "health/SleepInsights.h"
#include "lab/LabReceipts.h"
#include "report/compute/ReportComputeSleepTiming.h"
#include "report/records/ReportFormat.h"
#include "report/rules/ReportRules.h"
#include "report/rules/ReportThresholds.h"
#include "report/records/ReportVisual.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace vitrel::ReportCompute {

namespace {

const QString kSleep = QStringLiteral("sleep");
const QString kNights = QStringLiteral("nights");
const QString kHours = QStringLiteral("h");
const QString kMin = QStringLiteral("min");
const QString kSeries = QStringLiteral("series_sleep_nights");

QString n(qint64 v) {
    return QString::number(v);
}

QString n(std::size_t v) {
    return QString::number(qint64(v));
}

// Minutes after 18:00 of the night's start, in [0, 1440).
std::vector<double> bedtimes(const std::vector<const SleepNight*>& nights) {
    std::vector<double> out;
    for (const SleepNight* night : nights)
        if (night->start) out.push_back(std::fmod(J::hour(*night->start) * 60 - 1080 + 1440, 1440.0));
    return out;
}

std::vector<double> lengths(const std::vector<const SleepNight*>& nights) {
    std::vector<double> out;
    out.reserve(nights.size());
    for (const SleepNight* night : nights)
        out.push_back(*night->hours);
    return out;
}

QString wholeWithUnit(double v, const QString& unit) {
    return ReportFormat::number(v, 0) + u' ' + unit;
}

} // namespace

ReportInput sleepWeek(const ReportRoutine& routine, const std::vector<SleepNight>& nights,
                      const QString& today) {
    // ---- Windows, lookup, the two weeks, the usual range
    const qint64 days = std::max<qint64>(routine.periodDays, 3);
    const QString from = J::shift(today, -(days - 1));
    const QString compareFrom = J::shift(today, -(2 * days - 1));
    const QString compareTo = J::shift(today, -days);
    const QString usualFrom = J::shift(today, -(days + 29));
    const QStringList week = dates(from, today);
    const QStringList before = dates(compareFrom, compareTo);
    const QStringList usualKeys = dates(usualFrom, compareTo);

    std::map<QString, const SleepNight*> lookup;
    for (const SleepNight& night : nights)
        lookup.emplace(night.date, &night); // the first given for a day wins
    const auto at = [&](const QString& key) -> const SleepNight* {
        const auto it = lookup.find(key);
        return it == lookup.end() ? nullptr : it->second;
    };

    std::vector<const SleepNight*> valid;
    QStringList missing;
    for (const QString& key : week) {
        const SleepNight* night = at(key);
        if (night && night->hours) valid.push_back(night);
        else missing.append(key);
    }
    std::vector<const SleepNight*> prevValid;
    for (const QString& key : before)
        if (const SleepNight* night = at(key); night && night->hours) prevValid.push_back(night);
    std::vector<double> usual;
    for (const QString& key : usualKeys)
        if (const SleepNight* night = at(key); night && night->hours) usual.push_back(*night->hours);
    std::sort(usual.begin(), usual.end());

    const qint64 validCount = qint64(valid.size());
    const qint64 prevCount = qint64(prevValid.size());
    const double confidence = std::min(1.0, double(std::min(validCount, prevCount)) / double(days));
    const QStringList data = routine.data;

    // The device that recorded most of the valid nights of both weeks.
    std::map<QString, qint64> devices;
    for (const auto* list : {&valid, &prevValid})
        for (const SleepNight* night : *list)
            if (night->source)
                if (const QString device = LabSource::device(*night->source); !device.isEmpty()) ++devices[device];
    std::optional<QString> winner;
    qint64 winnerCount = 0;
    for (const auto& [device, count] : devices)
        if (count > winnerCount || (count == winnerCount && textLess(device, *winner))) {
            winner = device;
            winnerCount = count;
        }
    const QString source = winner ? *winner + QStringLiteral(", ") + n(winnerCount) + QStringLiteral(" of ") +
                                        n(validCount + prevCount) + QStringLiteral(" nights")
                                  : QStringLiteral("iPhone sleep data");

    std::vector<ReportFact> facts;
    std::vector<ReportPair> pairs;
    std::vector<ReportCandidate> candidates;
    QStringList notes;

    // ---- Source change
    const auto changed = ReportRules::sourceChange(nights, {compareFrom, compareTo}, {from, today});
    if (changed)
        notes.append(QStringLiteral("Your source changed on ") + ReportFormat::day(changed->date) +
                     QStringLiteral(" (") + changed->before + QStringLiteral(" to ") + changed->after +
                     QStringLiteral("); deep sleep and HRV compare from then on."));

    // ---- Coverage facts
    facts.push_back({.id = QStringLiteral("fact_valid_nights"),
                     .label = QStringLiteral("Nights with data, this week"),
                     .display = n(validCount) + QStringLiteral(" of ") + n(days),
                     .value = double(validCount),
                     .unit = kNights,
                     .source = source,
                     .from = from,
                     .to = today,
                     .samples = validCount,
                     .calc = QStringLiteral("nights with a sleep length v1"),
                     .category = kSleep});
    facts.push_back({.id = QStringLiteral("fact_valid_nights_previous"),
                     .label = QStringLiteral("Nights with data, the week before"),
                     .display = n(prevCount) + QStringLiteral(" of ") + n(days),
                     .value = double(prevCount),
                     .unit = kNights,
                     .source = source,
                     .from = compareFrom,
                     .to = compareTo,
                     .samples = prevCount,
                     .calc = QStringLiteral("nights with a sleep length v1"),
                     .category = kSleep});
    if (winner)
        facts.push_back({.id = QStringLiteral("fact_source"),
                         .label = QStringLiteral("Main source"),
                         .display = *winner + QStringLiteral(" on ") + n(winnerCount) + QStringLiteral(" nights"),
                         .source = source,
                         .from = compareFrom,
                         .to = today,
                         .samples = winnerCount,
                         .calc = QStringLiteral("most common device v1"),
                         .category = kSleep});
    std::optional<std::pair<double, double>> band;
    if (usual.size() >= 10) {
        band = std::pair{usual[usual.size() / 4], usual[usual.size() * 3 / 4]};
        facts.push_back({.id = QStringLiteral("fact_usual_band"),
                         .label = QStringLiteral("Your usual range (middle half of the 30 nights before)"),
                         .display = ReportFormat::hours(band->first) + QStringLiteral(" to ") +
                                    ReportFormat::hours(band->second),
                         .unit = kHours,
                         .source = source,
                         .from = usualFrom,
                         .to = compareTo,
                         .samples = qint64(usual.size()),
                         .calc = QStringLiteral("25th\u201375th percentile v1"),
                         .category = kSleep});
    }

    // ---- Sleep length
    if (data.contains(QStringLiteral("sleep_length")) && !valid.empty()) {
        const std::vector<double> weekLengths = lengths(valid);
        const double avg = *mean(weekLengths);
        facts.push_back({.id = QStringLiteral("fact_sleep_avg_current"),
                         .label = QStringLiteral("Average sleep, this week"),
                         .display = ReportFormat::hours(avg),
                         .value = avg,
                         .unit = kHours,
                         .precision = 2,
                         .source = source,
                         .from = from,
                         .to = today,
                         .samples = validCount,
                         .calc = QStringLiteral("mean of nightly sleep v1"),
                         .category = kSleep,
                         .series = kSeries,
                         .date = valid.front()->date});
        const SleepNight* longest = valid.front();
        for (const SleepNight* night : valid)
            if (*night->hours > *longest->hours) longest = night;
        facts.push_back({.id = QStringLiteral("fact_longest_night"),
                         .label = QStringLiteral("Longest night this week (") + ReportFormat::day(longest->date) +
                                  u')',
                         .display = ReportFormat::hours(*longest->hours),
                         .value = *longest->hours,
                         .unit = kHours,
                         .source = source,
                         .from = longest->date,
                         .to = longest->date,
                         .samples = 1,
                         .calc = QStringLiteral("max of nightly sleep v1"),
                         .category = kSleep,
                         .series = kSeries,
                         .date = longest->date});
        if (prevCount < ReportThresholds::minimumPerSide) {
            notes.append(QStringLiteral("Sleep length: ") + n(prevCount) +
                         QStringLiteral(" nights with data the week before, fewer than ") +
                         n(qint64(ReportThresholds::minimumPerSide)) + QStringLiteral(", so no comparison."));
        } else {
            const double prevAvg = *mean(lengths(prevValid));
            const double delta = (avg - prevAvg) * 60;
            facts.push_back({.id = QStringLiteral("fact_sleep_avg_previous"),
                             .label = QStringLiteral("Average sleep, the week before"),
                             .display = ReportFormat::hours(prevAvg),
                             .value = prevAvg,
                             .unit = kHours,
                             .precision = 2,
                             .source = source,
                             .from = compareFrom,
                             .to = compareTo,
                             .samples = prevCount,
                             .calc = QStringLiteral("mean of nightly sleep v1"),
                             .category = kSleep,
                             .series = kSeries,
                             .date = prevValid.front()->date});
            facts.push_back({.id = QStringLiteral("fact_sleep_delta"),
                             .label = QStringLiteral("Change in average sleep"),
                             .display = ReportFormat::signedMinutes(delta),
                             .value = delta,
                             .unit = kMin,
                             .source = source,
                             .from = compareFrom,
                             .to = today,
                             .samples = validCount + prevCount,
                             .calc = QStringLiteral("this week minus the week before v1"),
                             .category = kSleep});
            pairs.push_back({QStringLiteral("fact_sleep_avg_previous"), QStringLiteral("fact_sleep_avg_current"),
                             QStringLiteral("fact_sleep_delta")});

            std::map<QString, double> history;
            for (const auto& [key, night] : lookup)
                if (night->hours) history.emplace(key, *night->hours);
            qint64 lasted = 0;
            for (double length : weekLengths)
                if (delta * (length - prevAvg) > 0) ++lasted;
            Change c;
            c.key = QStringLiteral("sleep.duration");
            c.area = QStringLiteral("Sleep length");
            c.metric = QStringLiteral("sleep_length");
            c.current = avg;
            c.previous = prevAvg;
            c.baseline = PersonalBaseline::make(history, compareFrom, ReportThresholds::baselineDays);
            c.scale = 60;
            c.lasted = lasted;
            c.needed = validCount < 5 ? 3 : (validCount + 1) / 2;
            c.confidence = confidence;
            c.goal = 1.0;
            c.action = 0.8;
            c.factIDs = {QStringLiteral("fact_sleep_avg_current"), QStringLiteral("fact_sleep_avg_previous"),
                         QStringLiteral("fact_sleep_delta"), QStringLiteral("fact_valid_nights")};
            c.summary = QStringLiteral("Average sleep was {{fact_sleep_avg_current}} this week, {{fact_sleep_delta}} "
                                       "against the week before, over {{fact_valid_nights}} nights with data.");
            c.backSummary = QStringLiteral("Average sleep was {{fact_sleep_avg_current}} this week, back in your "
                                           "usual range after {{fact_sleep_avg_previous}} the week before.");
            candidates.push_back(change(c));
        }
    }

    // ---- Bedtime
    if (data.contains(QStringLiteral("bedtime"))) {
        const std::vector<double> weekBed = bedtimes(valid);
        const std::vector<double> prevBed = bedtimes(prevValid);
        if (weekBed.size() >= 3) {
            const double weekMean = *mean(weekBed);
            const double s = *sd(weekBed);
            const auto spread = [](double v) {
                return QStringLiteral("\u00B1") + ReportFormat::number(v, 0) + QStringLiteral(" min");
            };
            facts.push_back({.id = QStringLiteral("fact_bedtime_avg"),
                             .label = QStringLiteral("Average bedtime, this week"),
                             .display = ReportFormat::clock(1080 + weekMean),
                             .value = 1080 + weekMean,
                             .unit = kMin,
                             .source = source,
                             .from = from,
                             .to = today,
                             .samples = qint64(weekBed.size()),
                             .calc = QStringLiteral("mean start of night v1"),
                             .category = kSleep});
            facts.push_back({.id = QStringLiteral("fact_bedtime_spread"),
                             .label = QStringLiteral("Bedtime spread, this week"),
                             .display = spread(s),
                             .value = s,
                             .unit = kMin,
                             .source = source,
                             .from = from,
                             .to = today,
                             .samples = qint64(weekBed.size()),
                             .calc = QStringLiteral("standard deviation of bedtime v1"),
                             .category = kSleep});
            if (prevBed.size() >= std::size_t(ReportThresholds::minimumPerSide)) {
                const double p = *sd(prevBed);
                facts.push_back({.id = QStringLiteral("fact_bedtime_spread_previous"),
                                 .label = QStringLiteral("Bedtime spread, the week before"),
                                 .display = spread(p),
                                 .value = p,
                                 .unit = kMin,
                                 .source = source,
                                 .from = compareFrom,
                                 .to = compareTo,
                                 .samples = qint64(prevBed.size()),
                                 .calc = QStringLiteral("standard deviation of bedtime v1"),
                                 .category = kSleep});
                facts.push_back({.id = QStringLiteral("fact_bedtime_spread_change"),
                                 .label = QStringLiteral("Change in bedtime spread"),
                                 .display = ReportFormat::signedMinutes(s - p),
                                 .value = s - p,
                                 .unit = kMin,
                                 .source = source,
                                 .from = compareFrom,
                                 .to = today,
                                 .calc = QStringLiteral("this week minus the week before v1"),
                                 .category = kSleep});
                pairs.push_back({QStringLiteral("fact_bedtime_spread_previous"), QStringLiteral("fact_bedtime_spread"),
                                 QStringLiteral("fact_bedtime_spread_change")});

                const double prevMean = *mean(prevBed);
                const double shift = weekMean - prevMean;
                facts.push_back({.id = QStringLiteral("fact_bedtime_shift"),
                                 .label = QStringLiteral("Change in average bedtime"),
                                 .display = ReportFormat::signedMinutes(shift),
                                 .value = shift,
                                 .unit = kMin,
                                 .source = source,
                                 .from = compareFrom,
                                 .to = today,
                                 .calc = QStringLiteral("this week minus the week before v1"),
                                 .category = kSleep});
                facts.push_back({.id = QStringLiteral("fact_bedtime_avg_previous"),
                                 .label = QStringLiteral("Average bedtime, the week before"),
                                 .display = ReportFormat::clock(1080 + prevMean),
                                 .value = 1080 + prevMean,
                                 .unit = kMin,
                                 .source = source,
                                 .from = compareFrom,
                                 .to = compareTo,
                                 .samples = qint64(prevBed.size()),
                                 .calc = QStringLiteral("mean start of night v1"),
                                 .category = kSleep});
                pairs.push_back({QStringLiteral("fact_bedtime_avg_previous"), QStringLiteral("fact_bedtime_avg"),
                                 QStringLiteral("fact_bedtime_shift")});
            }
        }
    }

    // ---- Deep sleep: a changed device measures stages differently.
    if (data.contains(QStringLiteral("deep")) && !changed) {
        std::vector<double> weekDeep;
        std::vector<double> prevDeep;
        for (const SleepNight* night : valid)
            if (night->deep) weekDeep.push_back(double(*night->deep));
        for (const SleepNight* night : prevValid)
            if (night->deep) prevDeep.push_back(double(*night->deep));
        const auto minimum = std::size_t(ReportThresholds::minimumPerSide);
        if (weekDeep.size() >= minimum && prevDeep.size() >= minimum) {
            const double w = *mean(weekDeep);
            const double p = *mean(prevDeep);
            facts.push_back({.id = QStringLiteral("fact_deep_avg"),
                             .label = QStringLiteral("Average deep sleep, this week (a wearable estimate)"),
                             .display = wholeWithUnit(w, kMin),
                             .value = w,
                             .unit = kMin,
                             .source = source,
                             .from = from,
                             .to = today,
                             .samples = qint64(weekDeep.size()),
                             .calc = QStringLiteral("mean of nightly deep minutes v1"),
                             .category = kSleep});
            facts.push_back({.id = QStringLiteral("fact_deep_avg_previous"),
                             .label = QStringLiteral("Average deep sleep, the week before"),
                             .display = wholeWithUnit(p, kMin),
                             .value = p,
                             .unit = kMin,
                             .source = source,
                             .from = compareFrom,
                             .to = compareTo,
                             .samples = qint64(prevDeep.size()),
                             .calc = QStringLiteral("mean of nightly deep minutes v1"),
                             .category = kSleep});
            facts.push_back({.id = QStringLiteral("fact_deep_delta"),
                             .label = QStringLiteral("Change in deep sleep"),
                             .display = ReportFormat::signedMinutes(w - p),
                             .value = w - p,
                             .unit = kMin,
                             .source = source,
                             .from = compareFrom,
                             .to = today,
                             .calc = QStringLiteral("this week minus the week before v1"),
                             .category = kSleep});
            pairs.push_back({QStringLiteral("fact_deep_avg_previous"), QStringLiteral("fact_deep_avg"),
                             QStringLiteral("fact_deep_delta")});
        } else {
            notes.append(QStringLiteral("Deep sleep: ") + n(weekDeep.size()) + QStringLiteral(" and ") +
                         n(prevDeep.size()) + QStringLiteral(" nights with a stage estimate, fewer than ") +
                         n(qint64(ReportThresholds::minimumPerSide)) + QStringLiteral(" a side, so no comparison."));
        }
    }

    // ---- Timing: midpoint and wake regularity, then the weekend shift
    SleepTiming::add({.nights = nights,
                      .week = week,
                      .before = before,
                      .compareFrom = compareFrom,
                      .compareTo = compareTo,
                      .from = from,
                      .today = today,
                      .measures = data.contains(QStringLiteral("bedtime")) ||
                                  data.contains(QStringLiteral("sleep_length")),
                      .source = source,
                      .confidence = confidence},
                     {facts, pairs, candidates, notes});

    // ---- Sleep need
    const auto goal = ReportVisual::goalHours(routine.goal);
    double need = 0;
    if (goal) {
        need = *goal;
    } else {
        std::vector<SleepNight> earlier;
        for (const SleepNight& night : nights)
            if (textLess(night.date, from)) earlier.push_back(night);
        std::stable_sort(earlier.begin(), earlier.end(),
                         [](const SleepNight& a, const SleepNight& b) { return textLess(b.date, a.date); });
        need = SleepInsights::needHours(earlier).hours;
    }
    qint64 underNeed = 0;
    for (const SleepNight* night : valid)
        if (*night->hours < need) ++underNeed;
    facts.push_back({.id = QStringLiteral("fact_need_hours"),
                     .label = goal ? QStringLiteral("Your goal")
                                   : QStringLiteral("Your sleep need (from your nights, never under 7 h)"),
                     .display = ReportFormat::hours(need),
                     .value = need,
                     .unit = kHours,
                     .source = source,
                     .calc = QStringLiteral("goal line, else the 75th percentile of recent nights v1"),
                     .category = kSleep});
    facts.push_back({.id = QStringLiteral("fact_nights_under_need"),
                     .label = QStringLiteral("Nights under your need or goal, this week"),
                     .display = n(underNeed) + QStringLiteral(" of ") + n(validCount) + QStringLiteral(" nights"),
                     .value = double(underNeed),
                     .unit = kNights,
                     .source = source,
                     .from = from,
                     .to = today,
                     .samples = validCount,
                     .calc = QStringLiteral("count v1"),
                     .category = kSleep});

    // ---- Overnight vitals; HRV is device-specific, so a changed source holds it back.
    struct Vital {
        std::optional<double> SleepNight::*field;
        const char* label;
        const char* unit;
        const char* part;
    };
    for (const Vital& v : {Vital{&SleepNight::hrv, "Overnight HRV", "ms", "hrv"},
                           Vital{&SleepNight::resting, "Overnight resting heart rate", "bpm", "rhr"}}) {
        if (changed && QLatin1String(v.part) == u"hrv") continue;
        std::vector<double> values;
        for (const SleepNight* night : valid)
            if (const auto& value = night->*(v.field)) values.push_back(*value);
        if (values.size() < std::size_t(ReportThresholds::minimumPerSide)) continue;
        const double m = *mean(values);
        const QString unit = QString::fromUtf8(v.unit);
        facts.push_back({.id = QStringLiteral("fact_night_") + QString::fromUtf8(v.part),
                         .label = QString::fromUtf8(v.label) + QStringLiteral(", this week"),
                         .display = wholeWithUnit(m, unit),
                         .value = m,
                         .unit = unit,
                         .source = source,
                         .from = from,
                         .to = today,
                         .samples = qint64(values.size()),
                         .calc = QStringLiteral("mean of nights v1"),
                         .category = QStringLiteral("heartVitals")});
    }

    // ---- Goal and period
    const double g = goal.value_or(7.0);
    qint64 overGoal = 0;
    for (const SleepNight* night : valid)
        if (*night->hours >= g) ++overGoal;
    facts.push_back({.id = QStringLiteral("fact_goal_hours"),
                     .label = goal ? QStringLiteral("Your goal") : QStringLiteral("Goal (none set, so the 7 h floor)"),
                     .display = ReportFormat::hours(g),
                     .value = g,
                     .unit = kHours,
                     .source = QStringLiteral("Routine goal"),
                     .calc = QStringLiteral("goal line v1")});
    facts.push_back({.id = QStringLiteral("fact_nights_over_goal"),
                     .label = QStringLiteral("Nights at or over the goal, this week"),
                     .display = n(overGoal) + QStringLiteral(" nights"),
                     .value = double(overGoal),
                     .unit = kNights,
                     .source = source,
                     .from = from,
                     .to = today,
                     .samples = validCount,
                     .calc = QStringLiteral("count v1"),
                     .category = kSleep});
    facts.push_back({.id = QStringLiteral("fact_nights_target"),
                     .label = QStringLiteral("Nights in the period"),
                     .display = n(days) + QStringLiteral(" nights"),
                     .value = double(days),
                     .unit = kNights,
                     .source = QStringLiteral("Routine period"),
                     .calc = QStringLiteral("period length v1")});

    // ---- The series: the week before, then this week
    ReportSeries series;
    series.id = kSeries;
    series.label = QStringLiteral("Sleep each night");
    series.unit = kHours;
    series.format = QStringLiteral("hours");
    for (const QStringList* keys : {&before, &week})
        for (const QString& key : *keys) {
            const SleepNight* night = at(key);
            series.points.push_back({key, night ? night->hours : std::nullopt, std::nullopt, std::nullopt});
        }
    series.currentFrom = from;
    series.previousTo = compareTo;
    if (band) {
        series.bandLow = band->first;
        series.bandHigh = band->second;
        series.bandLabel = QStringLiteral("Your usual: middle half of the 30 nights before");
    }
    series.category = kSleep;
    series.source = source;
    series.aggregation = QStringLiteral("sleep per night");

    ReportInput input;
    input.registry.facts = std::move(facts);
    input.registry.series = {std::move(series)};
    input.registry.actions = routine.allowedActions();
    input.registry.pairs = std::move(pairs);
    input.candidates = std::move(candidates);
    input.coverage = {validCount, std::min(days, routine.gate.minimumDays), kNights, missing};
    input.from = from;
    input.to = today;
    input.compareFrom = compareFrom;
    input.compareTo = compareTo;
    input.source = source;
    input.notes = notes;
    return input;
}

} // namespace vitrel::ReportCompute
