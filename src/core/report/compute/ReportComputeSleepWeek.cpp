/*
 * Builds the sleep week report: this week's nights against the week before, with a longer range
 * for what is usual. sleepWeek first has weekOf sort the nights into one Week, which the later
 * steps read and don't change. The sections then append facts, pairs, findings and notes to one
 * Found, so the order of the calls is the order in the lists. A section that lacks data adds less
 * or nothing, while the coverage, need and goal facts are written even for an empty week. At the
 * end the lists move into the report input, together with a series of both weeks, and
 * parts::finish fills in the rest.
 */
#include "report/compute/ReportCompute.h"

#include "common/Days.h"
#include "common/Text.h"
#include "health/SleepInsights.h"
#include "lab/LabReceiptRecord.h"
#include "report/compute/ReportComputeParts.h"
#include "report/compute/ReportComputeSleepTiming.h"
#include "report/records/ReportFormat.h"
#include "report/records/ReportVisual.h"
#include "report/rules/ReportRules.h"
#include "report/rules/ReportThresholds.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace vitrel::ReportCompute {

namespace {

const QString kSleep = QStringLiteral("sleep");
const QString kNights = QStringLiteral("nights");
const QString kHours = QStringLiteral("h");
const QString kMin = QStringLiteral("min");
// Facts that mark a night carry this id and nightSeries gives it to the series, so the two must
// stay the same.
const QString kSeries = QStringLiteral("series_sleep_nights");

// With this overload and the one for std::size_t, a plain int would be ambiguous, which is why
// callers cast thresholds to qint64 first.
QString n(qint64 v) {
    return QString::number(v);
}

QString n(std::size_t v) {
    return QString::number(qint64(v));
}

// Minutes after 18:00 of the night's start, in [0, 1440).
std::vector<double> bedtimes(const std::vector<const SleepNight*>& nights) {
    // Nights without a start are left out, so the result can be shorter than the input. 23:30
    // gives 330 and 00:15 gives 375, so bedtimes on both sides of midnight average correctly.
    std::vector<double> out;
    for (const SleepNight* night : nights)
        if (night->start) out.push_back(std::fmod(Days::hour(*night->start) * 60 - 1080 + 1440, 1440.0));
    return out;
}

// Takes just nights that have a length, since hours is dereferenced unchecked; the valid and
// prevValid lists of Week meet this.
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

namespace {

// The two weeks, the 30 nights before them and the nights that count in each.
struct Week {
    // Length of one period; weekOf keeps it at 3 or more.
    qint64 days = 0;
    QString today;
    QString from;
    QString compareFrom;
    QString compareTo;
    // Start of the usual range, the 30 days that end at compareTo. The week before is therefore
    // part of what counts as usual.
    QString usualFrom;
    QStringList week;
    QStringList before;
    // Points into the caller's nights, as valid and prevValid do, so a Week must not outlive that
    // vector.
    std::map<QString, const SleepNight*> lookup; // the first night given for a day
    std::vector<const SleepNight*> valid;        // this week's nights with a length
    QStringList missing;                         // this week's days without one
    std::vector<const SleepNight*> prevValid;
    std::vector<double> usual; // sorted lengths of the usual range's nights
    // The sizes of valid and prevValid, as signed numbers for the facts and the arithmetic.
    qint64 validCount = 0;
    qint64 prevCount = 0;
    // From 0 to 1, set by the week with fewer valid nights.
    double confidence = 0;
    std::optional<QString> winner; // the device that recorded most valid nights
    // Counts nights of both weeks, so it can be larger than validCount.
    qint64 winnerCount = 0;
    QString source;
    // Set when the source changed between the two weeks; deep sleep and overnight HRV are then
    // left out.
    std::optional<ReportRules::SourceChange> changed;

    // Gives null for a day without a night, so callers test the pointer before they read it.
    const SleepNight* at(const QString& key) const {
        const auto it = lookup.find(key);
        return it == lookup.end() ? nullptr : it->second;
    }
    parts::Window window() const { return {compareFrom, compareTo, today}; }
};

// What the sections add, in the order they add it.
struct Found {
    std::vector<ReportFact> facts;
    std::vector<ReportPair> pairs;
    std::vector<ReportCandidate> candidates;
    QStringList notes;
};

const QString kMinusBefore = QStringLiteral("this week minus the week before v1");

// ---- Windows, lookup, the two weeks, the usual range
Week weekOf(const ReportRoutine& routine, const std::vector<SleepNight>& nights, const QString& today) {
    Week w;
    // A routine with a shorter period, zero or a negative one included, is treated as 3 days.
    w.days = std::max<qint64>(routine.periodDays, 3);
    w.today = today;
    // With 7 days and today the 30th, this week is the 24th to the 30th and the week before the
    // 17th to the 23rd. The usual range starts 36 days before today and also ends on the 23rd.
    w.from = Days::shift(today, -(w.days - 1));
    w.compareFrom = Days::shift(today, -(2 * w.days - 1));
    w.compareTo = Days::shift(today, -w.days);
    w.usualFrom = Days::shift(today, -(w.days + 29));
    w.week = dates(w.from, today);
    w.before = dates(w.compareFrom, w.compareTo);

    for (const SleepNight& night : nights)
        w.lookup.emplace(night.date, &night); // the first given for a day wins
    for (const QString& key : w.week) {
        const SleepNight* night = w.at(key);
        // A night without a length counts as missing, just like a day with no night. As lookup
        // keeps one night for a day, a second one that does have a length isn't considered.
        if (night && night->hours)
            w.valid.push_back(night);
        else
            w.missing.append(key);
    }
    for (const QString& key : w.before)
        if (const SleepNight* night = w.at(key); night && night->hours) w.prevValid.push_back(night);
    for (const QString& key : dates(w.usualFrom, w.compareTo))
        if (const SleepNight* night = w.at(key); night && night->hours) w.usual.push_back(*night->hours);
    // coverageFacts reads the quarters of this list by position, so it has to be sorted.
    std::sort(w.usual.begin(), w.usual.end());

    w.validCount = qint64(w.valid.size());
    w.prevCount = qint64(w.prevValid.size());
    // With 6 valid nights this week and 4 the week before, 7 days give 4 / 7, about 0.57. A week
    // without valid nights brings it to 0.
    w.confidence = std::min(1.0, double(std::min(w.validCount, w.prevCount)) / double(w.days));

    // The device that recorded most of the valid nights of both weeks.
    std::map<QString, qint64> devices;
    // Nights without a source, or whose source names no device, are not counted, so the winner's
    // share is still told against the total of valid nights.
    for (const auto* list : {&w.valid, &w.prevValid})
        for (const SleepNight* night : *list)
            if (night->source)
                if (const QString device = LabSource::device(*night->source); !device.isEmpty())
                    ++devices[device];
    // Equal counts go to the device that textLess puts first. Counts here are at least 1 and
    // winnerCount starts at 0, so the first device always sets winner before the tie test can
    // dereference it.
    for (const auto& [device, count] : devices)
        if (count > w.winnerCount || (count == w.winnerCount && textLess(device, *w.winner))) {
            w.winner = device;
            w.winnerCount = count;
        }
    w.source = w.winner ? *w.winner + QStringLiteral(", ") + n(w.winnerCount) + QStringLiteral(" of ") +
                              n(w.validCount + w.prevCount) + QStringLiteral(" nights")
                        : QStringLiteral("iPhone sleep data");
    w.changed = ReportRules::sourceChange(nights, {w.compareFrom, w.compareTo}, {w.from, today});
    return w;
}

// A fact of this week's nights.
ReportFact weekFact(const Week& w, QString id, QString label, QString display, double value, QString unit,
                    qint64 samples, QString calc, QString category = kSleep) {
    // Precision, series and date keep their defaults; a fact that needs them is written out in
    // full instead.
    return {.id = std::move(id),
            .label = std::move(label),
            .display = std::move(display),
            .value = value,
            .unit = std::move(unit),
            .source = w.source,
            .from = w.from,
            .to = w.today,
            .samples = samples,
            .calc = std::move(calc),
            .category = std::move(category)};
}

// ---- Source change
void sourceChange(const Week& w, Found& out) {
    // Writes the note and nothing else. Leaving out the affected values is up to sleepWeek for
    // deep sleep and to overnightVitals for HRV.
    if (!w.changed) return;
    out.notes.append(QStringLiteral("Your source changed on ") + ReportFormat::day(w.changed->date) +
                     QStringLiteral(" (") + w.changed->before + QStringLiteral(" to ") + w.changed->after +
                     QStringLiteral("); deep sleep and HRV compare from then on."));
}

// ---- Coverage facts; the usual band when 10 nights or more hold one.
std::optional<std::pair<double, double>> coverageFacts(const Week& w, Found& out) {
    // Written even when no night has data, as 0 of 7 for example, so a reader can tell an empty
    // week from one left out.
    out.facts.push_back(weekFact(w, QStringLiteral("fact_valid_nights"),
                                 QStringLiteral("Nights with data, this week"),
                                 n(w.validCount) + QStringLiteral(" of ") + n(w.days), double(w.validCount),
                                 kNights, w.validCount, QStringLiteral("nights with a sleep length v1")));
    // Copied before the next push, then given the earlier week's id, texts, count and dates; unit,
    // source and calc stay the same.
    ReportFact previous = out.facts.back();
    previous.id = QStringLiteral("fact_valid_nights_previous");
    previous.label = QStringLiteral("Nights with data, the week before");
    previous.display = n(w.prevCount) + QStringLiteral(" of ") + n(w.days);
    previous.value = double(w.prevCount);
    previous.from = w.compareFrom;
    previous.to = w.compareTo;
    previous.samples = w.prevCount;
    out.facts.push_back(std::move(previous));
    // Without a known device there is no such fact. Its dates cover both weeks because winnerCount
    // does.
    if (w.winner)
        out.facts.push_back(
            {.id = QStringLiteral("fact_source"),
             .label = QStringLiteral("Main source"),
             .display = *w.winner + QStringLiteral(" on ") + n(w.winnerCount) + QStringLiteral(" nights"),
             .source = w.source,
             .from = w.compareFrom,
             .to = w.today,
             .samples = w.winnerCount,
             .calc = QStringLiteral("most common device v1"),
             .category = kSleep});
    if (w.usual.size() < 10) return std::nullopt;
    const auto& usual = w.usual;
    // Picks actual nights and doesn't interpolate: 30 sorted lengths give positions 7 and 22
    // counted from 0, and the minimum of 10 gives 2 and 7.
    const std::pair band{usual[usual.size() / 4], usual[usual.size() * 3 / 4]};
    // Has no value, since a range isn't one number; nightSeries gets the two ends from the
    // returned pair.
    out.facts.push_back({.id = QStringLiteral("fact_usual_band"),
                         .label = QStringLiteral("Your usual range (middle half of the 30 nights before)"),
                         .display = ReportFormat::hours(band.first) + QStringLiteral(" to ") +
                                    ReportFormat::hours(band.second),
                         .unit = kHours,
                         .source = w.source,
                         .from = w.usualFrom,
                         .to = w.compareTo,
                         .samples = qint64(usual.size()),
                         .calc = QStringLiteral("25th\u201375th percentile v1"),
                         .category = kSleep});
    return band;
}

// The finding on average sleep against the week before, judged on the nights' history.
ReportCandidate lengthChange(const Week& w, double avg, double prevAvg, double delta,
                             const std::vector<double>& weekLengths) {
    // Takes the nights with a length from the whole lookup, not just the two weeks, so that the
    // baseline has older nights to work with.
    std::map<QString, double> history;
    for (const auto& [key, night] : w.lookup)
        if (night->hours) history.emplace(key, *night->hours);
    qint64 lasted = 0;
    // The product is positive when a night lies on the same side of the earlier average as the
    // change. With an average of 7.0 h and a drop, nights of 6.5, 6.8 and 7.4 h give 2. An
    // unchanged average gives 0.
    for (double length : weekLengths)
        if (delta * (length - prevAvg) > 0) ++lasted;
    Change c;
    c.key = QStringLiteral("sleep.duration");
    c.area = QStringLiteral("Sleep length");
    c.metric = QStringLiteral("sleep_length");
    c.current = avg;
    c.previous = prevAvg;
    c.baseline = PersonalBaseline::make(history, w.compareFrom, ReportThresholds::baselineDays);
    // Both averages are handed over in hours; 60 is the factor sleepLength also uses to turn their
    // difference into minutes.
    c.scale = 60;
    c.lasted = lasted;
    // Half of the valid nights, rounded up, but never below 3: 4 nights need 3, 6 need 3 and 7
    // need 4.
    c.needed = w.validCount < 5 ? 3 : (w.validCount + 1) / 2;
    c.confidence = w.confidence;
    c.goal = 1.0;
    c.action = 0.8;
    // sleepLength must have pushed these facts, the comparison included, before the finding refers
    // to them.
    c.factIDs = {QStringLiteral("fact_sleep_avg_current"), QStringLiteral("fact_sleep_avg_previous"),
                 QStringLiteral("fact_sleep_delta"), QStringLiteral("fact_valid_nights")};
    c.summary = QStringLiteral("Average sleep was {{fact_sleep_avg_current}} this week, {{fact_sleep_delta}} "
                               "against the week before, over {{fact_valid_nights}} nights with data.");
    c.backSummary = QStringLiteral("Average sleep was {{fact_sleep_avg_current}} this week, back in your "
                                   "usual range after {{fact_sleep_avg_previous}} the week before.");
    return change(c);
}

// ---- Sleep length
void sleepLength(const Week& w, Found& out) {
    // Needs at least one valid night, which sleepWeek checks before the call; the mean and front()
    // below depend on it.
    const std::vector<double> weekLengths = lengths(w.valid);
    const double avg = *mean(weekLengths);
    // Sits on the nightly series and marks the first valid night of the week as its date.
    out.facts.push_back({.id = QStringLiteral("fact_sleep_avg_current"),
                         .label = QStringLiteral("Average sleep, this week"),
                         .display = ReportFormat::hours(avg),
                         .value = avg,
                         .unit = kHours,
                         .precision = 2,
                         .source = w.source,
                         .from = w.from,
                         .to = w.today,
                         .samples = w.validCount,
                         .calc = QStringLiteral("mean of nightly sleep v1"),
                         .category = kSleep,
                         .series = kSeries,
                         .date = w.valid.front()->date});
    // A copy, not a reference: the longest night is pushed next, which can move the list's memory
    // and makes back() a different fact.
    const ReportFact current = out.facts.back();
    const SleepNight* longest = w.valid.front();
    // The comparison is strict, so of two equally long nights the earlier one is kept.
    for (const SleepNight* night : w.valid)
        if (*night->hours > *longest->hours) longest = night;
    out.facts.push_back(
        {.id = QStringLiteral("fact_longest_night"),
         .label = QStringLiteral("Longest night this week (") + ReportFormat::day(longest->date) + u')',
         .display = ReportFormat::hours(*longest->hours),
         .value = *longest->hours,
         .unit = kHours,
         .source = w.source,
         .from = longest->date,
         .to = longest->date,
         .samples = 1,
         .calc = QStringLiteral("max of nightly sleep v1"),
         .category = kSleep,
         .series = kSeries,
         .date = longest->date});
    // The average and the longest night are already in the list at this point; what is dropped is
    // the comparison and the finding.
    if (w.prevCount < ReportThresholds::minimumPerSide) {
        out.notes.append(QStringLiteral("Sleep length: ") + n(w.prevCount) +
                         QStringLiteral(" nights with data the week before, fewer than ") +
                         n(qint64(ReportThresholds::minimumPerSide)) + QStringLiteral(", so no comparison."));
        return;
    }
    const double prevAvg = *mean(lengths(w.prevValid));
    // In minutes, though the averages are in hours: 7.2 h against 6.9 h gives 18.
    const double delta = (avg - prevAvg) * 60;
    // The earlier side has a date, so it stays on the nightly series. The change sets its own unit
    // and precision, as it would otherwise take hours and 2 decimals from the current fact.
    parts::add(out.facts, out.pairs,
               parts::weekComparison(current, w.window(),
                                     {.id = QStringLiteral("fact_sleep_avg_previous"),
                                      .label = QStringLiteral("Average sleep, the week before"),
                                      .display = ReportFormat::hours(prevAvg),
                                      .value = prevAvg,
                                      .samples = w.prevCount,
                                      .date = w.prevValid.front()->date},
                                     {.id = QStringLiteral("fact_sleep_delta"),
                                      .label = QStringLiteral("Change in average sleep"),
                                      .display = ReportFormat::minutesChange(avg * 60, prevAvg * 60),
                                      .value = delta,
                                      .samples = w.validCount + w.prevCount,
                                      .unit = kMin,
                                      .precision = 0},
                                     kMinusBefore));
    // Findings from this section stand beside those that SleepTiming::add appends to the same list
    // later.
    out.candidates.push_back(lengthChange(w, avg, prevAvg, delta, weekLengths));
}

// ---- Bedtime
void bedtime(const Week& w, Found& out) {
    const std::vector<double> weekBed = bedtimes(w.valid);
    const std::vector<double> prevBed = bedtimes(w.prevValid);
    // Starts can be missing on valid nights, so this count can be lower than validCount. Under
    // three, the section ends without a note.
    if (weekBed.size() < 3) return;
    const double weekMean = *mean(weekBed);
    const double s = *sd(weekBed);
    const auto spread = [](double v) {
        return QStringLiteral("\u00B1") + ReportFormat::number(v, 0) + QStringLiteral(" min");
    };
    // weekMean counts from 18:00, so 1080 is added to get minutes after midnight: 330 becomes
    // 1410, or 23:30. A mean past midnight gives a value above 1440.
    out.facts.push_back(weekFact(w, QStringLiteral("fact_bedtime_avg"),
                                 QStringLiteral("Average bedtime, this week"),
                                 ReportFormat::clock(1080 + weekMean), 1080 + weekMean, kMin,
                                 qint64(weekBed.size()), QStringLiteral("mean start of night v1")));
    // Kept as a copy because the spread is pushed next, while the comparison of averages further
    // down still needs this fact.
    const ReportFact average = out.facts.back();
    out.facts.push_back(weekFact(w, QStringLiteral("fact_bedtime_spread"),
                                 QStringLiteral("Bedtime spread, this week"), spread(s), s, kMin,
                                 qint64(weekBed.size()), QStringLiteral("standard deviation of bedtime v1")));
    // The average and the spread of this week stay in the report without a comparison, and no note
    // says so.
    if (prevBed.size() < std::size_t(ReportThresholds::minimumPerSide)) return;
    const double p = *sd(prevBed);
    // Must follow the push of the spread directly, as back() is taken as the current fact. Unit
    // and precision are not given, so both sides take those of the spread.
    parts::add(out.facts, out.pairs,
               parts::weekComparison(out.facts.back(), w.window(),
                                     {.id = QStringLiteral("fact_bedtime_spread_previous"),
                                      .label = QStringLiteral("Bedtime spread, the week before"),
                                      .display = spread(p),
                                      .value = p,
                                      .samples = qint64(prevBed.size())},
                                     {.id = QStringLiteral("fact_bedtime_spread_change"),
                                      .label = QStringLiteral("Change in bedtime spread"),
                                      .display = ReportFormat::minutesChange(s, p),
                                      .value = s - p},
                                     kMinusBefore));

    const double prevMean = *mean(prevBed);
    // Positive means later: 330 this week against 300 the week before, 23:30 against 23:00, gives
    // 30.
    const double shift = weekMean - prevMean;
    // The shift is told before the week before's bedtime.
    parts::WeekComparison moved =
        parts::weekComparison(average, w.window(),
                              {.id = QStringLiteral("fact_bedtime_avg_previous"),
                               .label = QStringLiteral("Average bedtime, the week before"),
                               .display = ReportFormat::clock(1080 + prevMean),
                               .value = 1080 + prevMean,
                               .samples = qint64(prevBed.size())},
                              {.id = QStringLiteral("fact_bedtime_shift"),
                               .label = QStringLiteral("Change in average bedtime"),
                               .display = ReportFormat::minutesChange(1080 + weekMean, 1080 + prevMean),
                               .value = shift},
                              kMinusBefore);
    // parts::add would append the earlier fact first, so the three parts are moved in by hand.
    out.facts.push_back(std::move(moved.change));
    out.facts.push_back(std::move(moved.previous));
    out.pairs.push_back(std::move(moved.pair));
}

// ---- Deep sleep: a changed device measures stages differently.
void deepSleep(const Week& w, Found& out) {
    // sleepWeek calls this just when the source did not change. Valid nights without a deep sleep
    // value are skipped, so both counts can be lower than those of the weeks.
    std::vector<double> weekDeep;
    std::vector<double> prevDeep;
    for (const SleepNight* night : w.valid)
        if (night->deep) weekDeep.push_back(double(*night->deep));
    for (const SleepNight* night : w.prevValid)
        if (night->deep) prevDeep.push_back(double(*night->deep));
    const auto minimum = std::size_t(ReportThresholds::minimumPerSide);
    // Both weeks must reach the minimum. If one falls short, even this week's average is left out
    // and the note gives the two counts.
    if (weekDeep.size() < minimum || prevDeep.size() < minimum) {
        out.notes.append(QStringLiteral("Deep sleep: ") + n(weekDeep.size()) + QStringLiteral(" and ") +
                         n(prevDeep.size()) + QStringLiteral(" nights with a stage estimate, fewer than ") +
                         n(qint64(ReportThresholds::minimumPerSide)) +
                         QStringLiteral(" a side, so no comparison."));
        return;
    }
    const double cur = *mean(weekDeep);
    const double p = *mean(prevDeep);
    // Pushed right before the comparison, which reads it through back().
    out.facts.push_back(weekFact(w, QStringLiteral("fact_deep_avg"),
                                 QStringLiteral("Average deep sleep, this week (a wearable estimate)"),
                                 wholeWithUnit(cur, kMin), cur, kMin, qint64(weekDeep.size()),
                                 QStringLiteral("mean of nightly deep minutes v1")));
    parts::add(out.facts, out.pairs,
               parts::weekComparison(out.facts.back(), w.window(),
                                     {.id = QStringLiteral("fact_deep_avg_previous"),
                                      .label = QStringLiteral("Average deep sleep, the week before"),
                                      .display = wholeWithUnit(p, kMin),
                                      .value = p,
                                      .samples = qint64(prevDeep.size())},
                                     {.id = QStringLiteral("fact_deep_delta"),
                                      .label = QStringLiteral("Change in deep sleep"),
                                      .display = ReportFormat::minutesChange(cur, p),
                                      .value = cur - p},
                                     kMinusBefore));
}

// ---- Sleep need: the goal, else what the nights before this week say.
void sleepNeed(const Week& w, const std::optional<double>& goal, const std::vector<SleepNight>& nights,
               Found& out) {
    // In hours. The need also applies when the week has no valid nights; the count below is then 0
    // of 0.
    double need = 0;
    if (goal) {
        need = *goal;
    } else {
        // Just nights before this week are used, so the week isn't measured against a need it
        // helped to set. They are copied because the caller's list must keep its order.
        std::vector<SleepNight> earlier;
        for (const SleepNight& night : nights)
            if (textLess(night.date, w.from)) earlier.push_back(night);
        // Newest first; the stable sort leaves nights of the same day in the order given.
        std::stable_sort(earlier.begin(), earlier.end(),
                         [](const SleepNight& a, const SleepNight& b) { return textLess(b.date, a.date); });
        need = SleepInsights::needHours(earlier).hours;
    }
    // A night of exactly the needed length isn't under it. With a goal set, this count and the one
    // in goalAndPeriod add up to the valid nights, as one tests below the same number and the
    // other at or above it.
    qint64 underNeed = 0;
    for (const SleepNight* night : w.valid)
        if (*night->hours < need) ++underNeed;
    // Has no dates, because a need or a goal isn't measured over the period.
    out.facts.push_back({.id = QStringLiteral("fact_need_hours"),
                         .label = goal
                                      ? QStringLiteral("Your goal")
                                      : QStringLiteral("Your sleep need (from your nights, never under 7 h)"),
                         .display = ReportFormat::hours(need),
                         .value = need,
                         .unit = kHours,
                         .source = w.source,
                         .calc = QStringLiteral("goal line, else the 75th percentile of recent nights v1"),
                         .category = kSleep});
    out.facts.push_back(
        weekFact(w, QStringLiteral("fact_nights_under_need"),
                 QStringLiteral("Nights under your need or goal, this week"),
                 n(underNeed) + QStringLiteral(" of ") + n(w.validCount) + QStringLiteral(" nights"),
                 double(underNeed), kNights, w.validCount, QStringLiteral("count v1")));
}

// ---- Overnight vitals; HRV is device-specific, so a changed source holds it back.
void overnightVitals(const Week& w, Found& out) {
    // The pointer to member names the field to read, so one loop handles both values. Another
    // vital needs just one more row, provided its field is an optional double.
    struct Vital {
        std::optional<double> SleepNight::*field;
        const char* label;
        const char* unit;
        const char* part;
    };
    for (const Vital& v : {Vital{&SleepNight::hrv, "Overnight HRV", "ms", "hrv"},
                           Vital{&SleepNight::resting, "Overnight resting heart rate", "bpm", "rhr"}}) {
        // Resting heart rate is still reported after a source change.
        if (w.changed && QLatin1String(v.part) == u"hrv") continue;
        std::vector<double> values;
        for (const SleepNight* night : w.valid)
            if (const auto& value = night->*(v.field)) values.push_back(*value);
        // Too few nights with this value skip it without a note, and the loop goes on to the next
        // vital.
        if (values.size() < std::size_t(ReportThresholds::minimumPerSide)) continue;
        const double m = *mean(values);
        const QString unit = QString::fromUtf8(v.unit);
        // The category differs from the default of weekFact, so these facts are filed under heart
        // vitals and not under sleep.
        out.facts.push_back(weekFact(w, QStringLiteral("fact_night_") + QString::fromUtf8(v.part),
                                     QString::fromUtf8(v.label) + QStringLiteral(", this week"),
                                     wholeWithUnit(m, unit), m, unit, qint64(values.size()),
                                     QStringLiteral("mean of nights v1"), QStringLiteral("heartVitals")));
    }
}

// ---- Goal and period
void goalAndPeriod(const Week& w, const std::optional<double>& goal, Found& out) {
    // Without a goal this falls back to a fixed 7 hours, while sleepNeed works one out from
    // earlier nights. The two sections can then use different limits for the same week.
    const double g = goal.value_or(7.0);
    qint64 overGoal = 0;
    // A night of exactly the goal's length counts as reaching it.
    for (const SleepNight* night : w.valid)
        if (*night->hours >= g) ++overGoal;
    out.facts.push_back(
        {.id = QStringLiteral("fact_goal_hours"),
         .label = goal ? QStringLiteral("Your goal") : QStringLiteral("Goal (none set, so the 7 h floor)"),
         .display = ReportFormat::hours(g),
         .value = g,
         .unit = kHours,
         .source = QStringLiteral("Routine goal"),
         .calc = QStringLiteral("goal line v1")});
    out.facts.push_back(weekFact(w, QStringLiteral("fact_nights_over_goal"),
                                 QStringLiteral("Nights at or over the goal, this week"),
                                 n(overGoal) + QStringLiteral(" nights"), double(overGoal), kNights,
                                 w.validCount, QStringLiteral("count v1")));
    // Takes the period after weekOf has raised it to at least 3, so it fits the days the counts
    // were made over.
    out.facts.push_back({.id = QStringLiteral("fact_nights_target"),
                         .label = QStringLiteral("Nights in the period"),
                         .display = n(w.days) + QStringLiteral(" nights"),
                         .value = double(w.days),
                         .unit = kNights,
                         .source = QStringLiteral("Routine period"),
                         .calc = QStringLiteral("period length v1")});
}

// ---- The series: the week before, then this week
ReportSeries nightSeries(const Week& w, const std::optional<std::pair<double, double>>& band) {
    ReportSeries series;
    series.id = kSeries;
    series.label = QStringLiteral("Sleep each night");
    series.unit = kHours;
    series.format = QStringLiteral("hours");
    // Gives one point for each day of both weeks, oldest first, 14 for a 7-day period. A day
    // without a night or a length keeps its point with an empty value, so the days stay evenly
    // spaced.
    for (const QStringList* keys : {&w.before, &w.week})
        for (const QString& key : *keys) {
            const SleepNight* night = w.at(key);
            series.points.push_back({key, night ? night->hours : std::nullopt, std::nullopt, std::nullopt});
        }
    // Marks where the two weeks meet in the one list of points.
    series.currentFrom = w.from;
    series.previousTo = w.compareTo;
    // With fewer than 10 usual nights there is no band, and its fields keep their defaults.
    if (band) {
        series.bandLow = band->first;
        series.bandHigh = band->second;
        series.bandLabel = QStringLiteral("Your usual: middle half of the 30 nights before");
    }
    series.category = kSleep;
    series.source = w.source;
    series.aggregation = QStringLiteral("sleep per night");
    return series;
}

} // namespace

ReportInput sleepWeek(const ReportRoutine& routine, const std::vector<SleepNight>& nights,
                      const QString& today) {
    // Holds pointers into nights and lives just for this call, so the caller's vector stays valid
    // throughout.
    const Week w = weekOf(routine, nights, today);
    const QStringList& data = routine.data;
    // The ids in the routine's data list switch sections on; coverage, need, vitals and goal run
    // regardless of it.
    const auto wanted = [&](const char* id) { return data.contains(QLatin1String(id)); };
    Found out;

    sourceChange(w, out);
    // Kept for the series at the end, so the band drawn there and the fact show the same two
    // numbers.
    const auto band = coverageFacts(w, out);
    // The check for an empty week belongs here because sleepLength reads the first valid night at
    // once; bedtime does its own counting.
    if (wanted("sleep_length") && !w.valid.empty()) sleepLength(w, out);
    if (wanted("bedtime")) bedtime(w, out);
    if (wanted("deep") && !w.changed) deepSleep(w, out);
    // ---- Timing: midpoint and wake regularity, then the weekend shift
    SleepTiming::add({.nights = nights,
                      .week = w.week,
                      .before = w.before,
                      .compareFrom = w.compareFrom,
                      .compareTo = w.compareTo,
                      .from = w.from,
                      .today = today,
                      .measures = wanted("bedtime") || wanted("sleep_length"),
                      .source = w.source,
                      .confidence = w.confidence},
                     {out.facts, out.pairs, out.candidates, out.notes});
    // Read once and passed to both sections, so that they go by the same goal or both see none.
    const auto goal = ReportVisual::goalHours(routine.goal);
    sleepNeed(w, goal, nights, out);
    overnightVitals(w, out);
    goalAndPeriod(w, goal, out);

    ReportInput input;
    // Moved out just now, after the last section has written; SleepTiming::add held references to
    // these same lists during its call.
    input.registry.facts = std::move(out.facts);
    input.registry.series = {nightSeries(w, band)};
    input.registry.pairs = std::move(out.pairs);
    input.candidates = std::move(out.candidates);
    // Comes last, as it takes the input over and adds the actions, coverage, dates, source and
    // notes to the facts and findings already in it.
    return parts::finish(std::move(input), routine,
                         {.coverage = parts::coverage(routine, w.validCount, w.days, kNights, w.missing),
                          .from = w.from,
                          .to = today,
                          .compareFrom = w.compareFrom,
                          .compareTo = w.compareTo,
                          .source = w.source,
                          .notes = out.notes});
}

} // namespace vitrel::ReportCompute
