/*
 * Compares the newest stretch of days with an equally long stretch before it, for sleep, steps,
 * HRV, resting heart rate and workout time, and turns the result into facts, day series, pairs,
 * findings and notes. monthReview builds one Month, an index of days and nights by date, then runs
 * metric over the table of metrics in order. Each run reads through that index and appends to one
 * shared Found, whose day marks and steadiness entries add up across metrics. The steadiest area
 * and the count of days with data therefore come after the loop, before parts::finish takes the
 * result.
 */
#include "report/compute/ReportCompute.h"

#include "common/Days.h"
#include "common/Text.h"
#include "report/compute/ReportComputeParts.h"
#include "report/records/ReportFormat.h"
#include "report/rules/ReportRules.h"
#include "report/rules/ReportThresholds.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

namespace vitrel::ReportCompute {

namespace {

const QString kMonthReviewSource = QStringLiteral("iPhone summaries and nights");

QString wholeWith(double v, const char* unit) {
    return ReportFormat::number(v, 0) + u' ' + QString::fromUtf8(unit);
}

// One date's day and night, as read from the first of each given for it.
struct DayPair {
    // Both pointers look into the vectors handed to monthReview and own nothing, so those vectors
    // must stay unchanged while a Month is in use. Either may be null, since a date can have a day
    // without a night or the reverse.
    const AdvisorDay* day = nullptr;
    const SleepNight* night = nullptr;
};

} // namespace

// The table that drives the review: a new row is a new metric, used when the routine's data names
// its key. Row order is the order in which metrics add their facts, and it settles ties for the
// steadiest area. The number in a row is its floor, the smallest threshold a change is held to, in
// the unit the change is told in: 15 minutes of sleep, although sleep is read in hours, and 120
// minutes of workouts for the whole month, not per day.
const std::vector<MonthMetric>& monthMetrics() {
    // Built once, on the first call, so the returned reference outlives the call.
    static const std::vector<MonthMetric> metrics{
        {QStringLiteral("sleep"), QStringLiteral("Sleep"), QStringLiteral("h"), QStringLiteral("hours"),
         QStringLiteral("sleep"), 15,
         [](const AdvisorDay& day, const SleepNight* night) -> std::optional<double> {
             // The night's own hours win; the day's figure fills in when the night is absent or
             // has no hours.
             if (night && night->hours) return night->hours;
             return day.sleepHours;
         },
         [](double v) { return ReportFormat::hours(v); },
         [](double v) { return ReportFormat::signedMinutes(v); }, false},
        {QStringLiteral("steps"), QStringLiteral("Steps"), QStringLiteral("steps"), QStringLiteral("count"),
         QStringLiteral("activityEnergy"), 1000,
         [](const AdvisorDay& day, const SleepNight*) -> std::optional<double> {
             // A day without a step count is a gap, not a zero, so it stays out of the mean.
             if (!day.steps) return std::nullopt;
             return double(*day.steps);
         },
         [](double v) { return wholeWith(v, "steps"); },
         [](double v) { return ReportFormat::signedValue(v, 0, QStringLiteral("steps")); }, false},
        {QStringLiteral("hrv"), QStringLiteral("HRV"), QStringLiteral("ms"), QStringLiteral("ms"),
         QStringLiteral("heartVitals"), 3, [](const AdvisorDay& day, const SleepNight*) { return day.hrv; },
         [](double v) { return wholeWith(v, "ms"); },
         [](double v) { return ReportFormat::signedValue(v, 0, QStringLiteral("ms")); }, false},
        {QStringLiteral("resting"), QStringLiteral("Resting heart rate"), QStringLiteral("bpm"),
         QStringLiteral("bpm"), QStringLiteral("heartVitals"), 2,
         [](const AdvisorDay& day, const SleepNight*) { return day.restingHeartRate; },
         [](double v) { return wholeWith(v, "bpm"); },
         [](double v) { return ReportFormat::signedValue(v, 0, QStringLiteral("bpm")); }, false},
        {QStringLiteral("workouts"), QStringLiteral("Workout time"), QStringLiteral("min"),
         QStringLiteral("minutes"), QStringLiteral("activityEnergy"), 120,
         [](const AdvisorDay& day, const SleepNight*) -> std::optional<double> {
             // A missing list means no data, while a list that is present but empty gives 0
             // minutes and counts as a day with data. Two workouts of 30 and 45 minutes give 75.
             if (!day.workouts) return std::nullopt;
             double sum = 0;
             for (const AdvisorWorkout& w : *day.workouts)
                 sum += double(w.minutes);
             return sum;
         },
         [](double v) { return wholeWith(v, "min"); },
         [](double v) { return ReportFormat::signedMinutes(v); }, true},
    };
    return metrics;
}

namespace {

// The month, the month before and every date either table holds.
struct Month {
    // Length in days of each of the two stretches, at least 7.
    qint64 P = 0;
    QString today;
    QString from;
    QString compareFrom;
    QString compareTo;
    QStringList reviewDays; // both months, oldest first
    // Also holds dates outside the two months, because the metrics' histories reach further back.
    std::map<QString, DayPair> table;
    // Runs parallel to reviewDays, with null where a date has no entry. The pointers lead into
    // table, whose nodes stay put when a Month is moved; a copied Month would still point into the
    // original's table.
    std::vector<const DayPair*> reviewPairs; // the review days' entries, looked up once
    std::optional<ReportRules::SourceChange> changed;

    // Reads a metric for a date whose day may be missing. The reader then gets a blank day
    // carrying just the date, so sleep hours can still come from a night that stands alone.
    std::optional<double> read(const MonthMetric& m, const QString& date, const DayPair* p) const {
        if (p && p->day) return m.read(*p->day, p->night);
        AdvisorDay empty;
        empty.date = date;
        return m.read(empty, p ? p->night : nullptr);
    }
};

// What the metrics add, in their order.
struct Found {
    std::vector<ReportFact> facts;
    std::vector<ReportSeries> series;
    std::vector<ReportPair> pairs;
    std::vector<ReportCandidate> candidates;
    QStringList notes;
    // Holds one entry per metric that could be compared; 1 means the change equals its threshold.
    std::vector<std::pair<QString, double>> steadiness; // label, change against its threshold
    // A day is marked as soon as one metric has a value for it. Entries of the earlier month stay
    // false.
    std::vector<bool> dataDay;                          // by review day
};

Month monthOf(const ReportRoutine& routine, const std::vector<SleepNight>& nights,
              const std::vector<AdvisorDay>& days, const QString& today) {
    Month mo;
    mo.P = std::max<qint64>(routine.periodDays, 7);
    mo.today = today;
    // The two stretches touch without overlapping. With P = 30, this month runs from today - 29 to
    // today and the month before from today - 59 to today - 30, 30 days each.
    mo.from = Days::shift(today, 1 - mo.P);
    mo.compareFrom = Days::shift(today, 1 - 2 * mo.P);
    mo.compareTo = Days::shift(today, -mo.P);
    mo.reviewDays = dates(mo.compareFrom, today);

    // Every date either table holds, each with the first day and night given
    // for it: the review days and the metrics' histories read from here once.
    for (const AdvisorDay& day : days) {
        DayPair& p = mo.table[day.date];
        if (!p.day) p.day = &day;
    }
    for (const SleepNight& night : nights) {
        // Completes the entry a day has made, or opens a new one for a date that has just a night.
        DayPair& p = mo.table[night.date];
        if (!p.night) p.night = &night;
    }
    mo.reviewPairs.reserve(std::size_t(mo.reviewDays.size()));
    // Has to follow both loops: a date added to the table afterwards would stay null here.
    for (const QString& d : mo.reviewDays) {
        const auto it = mo.table.find(d);
        mo.reviewPairs.push_back(it == mo.table.end() ? nullptr : &it->second);
    }
    mo.changed = ReportRules::sourceChange(nights, {mo.compareFrom, mo.compareTo}, {mo.from, today});
    return mo;
}

// One metric's values over the review days.
struct Values {
    // One point per review day, empty where there is no value, so the series keeps its gaps. The
    // two lists below hold just the values found, in date order, and can be shorter than a month.
    std::vector<ReportPoint> points;
    std::vector<double> current;
    std::vector<double> previous;
};

// ---- Day values
Values dayValues(const Month& mo, const MonthMetric& m, std::vector<bool>& dataDay) {
    Values v;
    for (qsizetype i = 0; i < mo.reviewDays.size(); ++i) {
        const QString& d = mo.reviewDays[i];
        const std::optional<double> x = mo.read(m, d, mo.reviewPairs[std::size_t(i)]);
        v.points.push_back({d, x, std::nullopt, std::nullopt});
        if (!x) continue;
        // Keys in yyyy-MM-dd form sort as text in date order, so from itself and the days after it
        // belong to this month.
        if (!textLess(d, mo.from)) {
            v.current.push_back(*x);
            // Marked before metric checks for enough values, so a day counts as having data even
            // when this metric turns out too sparse to report.
            dataDay[std::size_t(i)] = true;
        } else {
            v.previous.push_back(*x);
        }
    }
    return v;
}

ReportSeries daySeries(const Month& mo, const MonthMetric& m, std::vector<ReportPoint> points) {
    ReportSeries s;
    // Must equal the id monthFacts writes into the current value's series field, or that fact
    // would name a series that does not exist.
    s.id = QStringLiteral("series_") + m.key + QStringLiteral("_days");
    s.label = m.label + QStringLiteral(" each day");
    s.unit = m.unit;
    s.format = m.format;
    s.points = std::move(points);
    // Both months share one run of points; these two dates tell where this month starts and the
    // one before ends.
    s.currentFrom = mo.from;
    s.previousTo = mo.compareTo;
    s.category = m.category;
    s.source = kMonthReviewSource;
    s.aggregation = m.total ? QStringLiteral("daily total") : QStringLiteral("daily value");
    return s;
}

// Gives 0 for an empty list, but metric calls it with at least five values.
double sum(const std::vector<double>& v) {
    double t = 0;
    for (double x : v)
        t += x;
    return t;
}

// The words one metric's facts and findings are written with.
struct Words {
    QString word;   // "sleep", "HRV"
    QString prefix; // "Average ", "Total "
    QString id;     // "fact_sleep"
};

// The label is lower-cased for use inside a sentence, which would spoil an abbreviation, so HRV is
// a case of its own. The id is a stem to which endings such as _current, _previous and _delta are
// added.
Words wordsOf(const MonthMetric& m) {
    return {m.key == u"hrv" ? QStringLiteral("HRV") : m.label.toLower(),
            m.total ? QStringLiteral("Total ") : QStringLiteral("Average "), QStringLiteral("fact_") + m.key};
}

// ---- HRV against its normal range; false when there is no range to say it against.
bool hrvRange(const Month& mo, const std::map<QString, double>& history, qint64 nCur, Found& out) {
    // The range and the weekly average are on the log scale. The comparisons below stay in logs,
    // and exp brings the figures back to milliseconds for display: a log mean of 3.912 shows as 50
    // ms.
    const auto range = ReportRules::hrvRange(history, mo.today);
    if (!range) return false;
    const QString& today = mo.today;
    const double week = std::exp(range->current);
    out.facts.push_back({.id = QStringLiteral("fact_hrv_week"),
                         .label = QStringLiteral("HRV, average of the last 7 days"),
                         .display = wholeWith(week, "ms"),
                         .value = week,
                         .unit = QStringLiteral("ms"),
                         .source = kMonthReviewSource,
                         .from = Days::shift(today, -6),
                         .to = today,
                         .calc = QStringLiteral("mean of ln HRV over 7 days v1"),
                         .category = QStringLiteral("heartVitals")});
    // A span has no single number, so value stays unset. The dates today - 66 to today - 7 make 60
    // days and end just before the 7 days of the weekly average, which start at today - 6.
    out.facts.push_back({.id = QStringLiteral("fact_hrv_range"),
                         .label = QStringLiteral("Your normal range (60 days of 7-day averages, log scale)"),
                         .display = ReportFormat::number(std::exp(range->low), 0) + QStringLiteral(" to ") +
                                    wholeWith(std::exp(range->high), "ms"),
                         .unit = QStringLiteral("ms"),
                         .source = kMonthReviewSource,
                         .from = Days::shift(today, -66),
                         .to = Days::shift(today, -7),
                         .calc = QStringLiteral("mean \u00B1 0.75 SD of ln HRV v1"),
                         .category = QStringLiteral("heartVitals")});
    // Both comparisons are strict, so an average exactly on an edge is within the range.
    const bool below = range->current < range->low;
    const bool above = range->current > range->high;
    // Within the range the two facts stay and no finding is added. Returning true still tells
    // metric that HRV is settled, so it skips the finding against the month before.
    if (!below && !above) return true;
    ReportCandidate c;
    c.key = below ? QStringLiteral("month.hrv.below_range") : QStringLiteral("month.hrv.above_range");
    c.area = QStringLiteral("HRV");
    c.direction = below ? ReportCandidate::Direction::down : ReportCandidate::Direction::up;
    // Leaving the range is the whole test, so size equals threshold, and one day out of one needed
    // counts as lasting.
    c.size = 1;
    c.threshold = 1;
    c.lastedDays = 1;
    c.neededDays = 1;
    // Share of this month's days with an HRV value: 24 of 30 gives 0.8.
    c.confidence = std::min(1.0, double(nCur) / double(mo.P));
    c.goalRelevance = 0.7;
    c.actionability = 0.6;
    // fact_hrv_current comes from monthFacts, which metric calls before this, so the three ids are
    // already among the facts.
    c.factIDs = {QStringLiteral("fact_hrv_week"), QStringLiteral("fact_hrv_range"),
                 QStringLiteral("fact_hrv_current")};
    // The copy check refuses digits no fact holds: the span is a word.
    c.summary = QStringLiteral("Your seven-day HRV was {{fact_hrv_week}}, ") +
                (below ? QStringLiteral("below") : QStringLiteral("above")) +
                QStringLiteral(" your normal range of {{fact_hrv_range}}.");
    c.rule = QStringLiteral("HRV counts when the 7-day average (log scale) leaves your normal range: "
                            "mean \u00B1 0.75 SD of the same average over the 60 days before.");
    out.candidates.push_back(std::move(c));
    return true;
}

// ---- This month's value and its days with data; returns the value's fact.
ReportFact monthFacts(const Month& mo, const MonthMetric& m, double cur, qint64 nCur,
                      std::vector<ReportFact>& facts) {
    const QString& from = mo.from;
    const QString& today = mo.today;
    const auto [word, prefix, id] = wordsOf(m);
    const QString calc = m.total ? QStringLiteral("sum of days v1") : QStringLiteral("mean of days v1");
    facts.push_back({.id = id + QStringLiteral("_current"),
                     .label = prefix + word + QStringLiteral(", this month"),
                     .display = m.display(cur),
                     .value = cur,
                     .unit = m.unit,
                     .source = kMonthReviewSource,
                     .from = from,
                     .to = today,
                     .samples = nCur,
                     .calc = calc,
                     .category = m.category,
                     .series = QStringLiteral("series_") + m.key + QStringLiteral("_days"),
                     .date = from});
    // Copied before the next push_back, which may move the vector's storage and leave a reference
    // dangling. metric needs this fact again for the comparison.
    const ReportFact current = facts.back();
    // Reads like "24 of 30" and counts days with a value for this metric alone, unlike
    // fact_days_with_data at the end.
    facts.push_back({.id = id + QStringLiteral("_days"),
                     .label = m.label + QStringLiteral(": days with data"),
                     .display = QString::number(nCur) + QStringLiteral(" of ") + QString::number(mo.P),
                     .value = double(nCur),
                     .unit = QStringLiteral("days"),
                     .source = kMonthReviewSource,
                     .from = from,
                     .to = today,
                     .samples = nCur,
                     .calc = QStringLiteral("days with a value v1"),
                     .category = m.category});
    return current;
}

// The finding on one metric against the month before, judged on its history.
ReportCandidate monthChange(const Month& mo, const MonthMetric& m, const Values& v, double cur, double prev,
                            const std::optional<PersonalBaseline>& baseline, double scale) {
    const auto [word, prefix, id] = wordsOf(m);
    // A total lasts by itself; a mean when the later half of the month still points the same way.
    bool lasting = m.total;
    if (!m.total) {
        // Takes the last half of the values found, rounded down: 25 values give the last 12. It
        // counts values, not calendar days, so gaps shift the split.
        const std::size_t h = v.current.size() / 2;
        const std::vector<double> later(v.current.end() - std::ptrdiff_t(h), v.current.end());
        const auto laterMean = mean(later);
        // The product is positive when both differences have the same sign. From 48 to 52, a later
        // mean of 49 gives 4 times 1 and lasts, while 47 gives 4 times -1 and does not. If the two
        // months are equal the product is 0, which does not last either.
        lasting = laterMean && (cur - prev) * (*laterMean - prev) > 0;
    }

    Change c;
    c.key = QStringLiteral("month.") + m.key;
    c.area = m.label;
    c.metric = m.key;
    // The baseline is built from single days, so a month's total is brought down to a daily share:
    // 600 minutes over 30 days become 20. The divisor is P, not the number of days with data, and
    // scale, here 30, leads back to the month.
    c.current = m.total ? cur / double(mo.P) : cur;
    c.previous = m.total ? prev / double(mo.P) : prev;
    c.baseline = baseline;
    c.scale = scale;
    // Stands for yes or no, as 2 or 1 against a need of 2, and is not a count of days.
    c.lasted = lasting ? 2 : 1;
    c.needed = 2;
    // The sparser month decides: 20 and 27 values over 30 days give 0.67.
    c.confidence = std::min(1.0, double(std::min(v.current.size(), v.previous.size())) / double(mo.P));
    c.goal = 0.7;
    c.action = 0.6;
    // metric adds these three facts before it calls this. The summaries name them in double braces
    // instead of writing numbers out.
    c.factIDs = {id + QStringLiteral("_current"), id + QStringLiteral("_previous"),
                 id + QStringLiteral("_delta")};
    c.summary = prefix + word + QStringLiteral(" was {{") + id + QStringLiteral("_current}} this month, {{") +
                id + QStringLiteral("_delta}} against the month before.");
    c.backSummary = prefix + word + QStringLiteral(" was {{") + id +
                    QStringLiteral("_current}} this month, back in your usual range after {{") + id +
                    QStringLiteral("_previous}} the month before.");
    return change(c);
}

// ---- One metric: this month against the month before, its history and its finding
void metric(const Month& mo, const ReportRoutine& routine, const MonthMetric& m, Found& out) {
    // A metric the routine leaves out adds nothing, not even day marks.
    if (!routine.data.contains(m.key)) return;
    Values v = dayValues(mo, m, out.dataDay);
    // With fewer than five values there is no series and no fact, though dayValues has already
    // marked the days. The later dereferences of mean rely on this check and on the same one for
    // the month before.
    if (v.current.size() < 5) return;
    // Only the points are moved out; the two value lists in v are still needed below.
    out.series.push_back(daySeries(mo, m, std::move(v.points)));

    const double cur = m.total ? sum(v.current) : *mean(v.current);
    const auto [word, prefix, id] = wordsOf(m);
    const qint64 nCur = qint64(v.current.size());
    const ReportFact current = monthFacts(mo, m, cur, nCur, out.facts);
    // This month's facts and series stay. The comparison, the steadiness entry and the finding are
    // dropped.
    if (v.previous.size() < 5) {
        out.notes.append(m.label + QStringLiteral(": ") + QString::number(v.previous.size()) +
                         QStringLiteral(" days with data the month before, too few to compare."));
        return;
    }
    const double prev = m.total ? sum(v.previous) : *mean(v.previous);
    const bool sleep = m.key == u"sleep";
    // Sleep is held in hours, but its change is told and measured against the floor in minutes:
    // 7.5 h after 7.0 h gives 30.
    const double delta = sleep ? (cur - prev) * 60 : cur - prev;
    // Told as the two shown values differ: sleep shows whole minutes, the rest whole units.
    const QString deltaUnit = sleep ? QStringLiteral("min") : m.unit;
    // The text uses the rounded values while the fact's value keeps the exact difference. HRV of
    // 50.4 after 47.6 shows as 50 and 48, so the change reads as 2, and delta holds 2.8.
    const double shownDelta = sleep ? ReportFormat::shownChange(cur * 60, prev * 60, 0, deltaUnit)
                                    : ReportFormat::shownChange(cur, prev, 0, deltaUnit);
    parts::add(out.facts, out.pairs,
               parts::weekComparison(current, {mo.compareFrom, mo.compareTo, mo.today},
                                     {.id = id + QStringLiteral("_previous"),
                                      .label = prefix + word + QStringLiteral(", the month before"),
                                      .display = m.display(prev),
                                      .value = prev,
                                      .samples = qint64(v.previous.size()),
                                      .date = mo.compareFrom},
                                     {.id = id + QStringLiteral("_delta"),
                                      .label = QStringLiteral("Change in ") + word,
                                      .display = m.displayDelta(shownDelta),
                                      .value = delta,
                                      .unit = deltaUnit},
                                     QStringLiteral("this month minus the month before v1")));

    // ---- History and baseline, over every date either table holds
    std::map<QString, double> history;
    // The table is walked in date order, so each new key belongs at the end and the hint spares a
    // search.
    for (const auto& [date, p] : mo.table)
        if (const auto x = mo.read(m, date, &p)) history.emplace_hint(history.end(), date, *x);
    const auto baseline = PersonalBaseline::make(history, mo.compareFrom, ReportThresholds::baselineDays);
    // Brings the baseline's daily spread into the unit of delta: hours to minutes for sleep, one
    // day to the whole month for totals, unchanged for the rest.
    const double scale = sleep ? 60.0 : m.total ? double(mo.P) : 1.0;

    double threshold = m.floor;
    // The larger of floor and usual spread is used. A sleep spread of 0.5 h is 30 minutes, above
    // the floor of 15, so a change of 20 minutes scores 20 / 30 = 0.67. Without a baseline the
    // floor alone applies and the same change scores 1.33.
    if (baseline && scale * baseline->spread > m.floor) threshold = scale * baseline->spread;
    // Recorded ahead of the HRV branch, so HRV can be the steadiest area even when its finding is
    // held back.
    out.steadiness.emplace_back(m.label, std::abs(delta) / threshold);

    if (m.key == u"hrv") {
        // The note takes the place of an HRV finding; the facts and the comparison added above
        // stay.
        if (mo.changed) {
            out.notes.append(QStringLiteral("HRV held back: your source changed on ") +
                             ReportFormat::day(mo.changed->date) + QStringLiteral(" (") + mo.changed->before +
                             QStringLiteral(" to ") + mo.changed->after + QStringLiteral(")."));
            return;
        }
        // Without a normal range, HRV falls through to the ordinary finding against the month
        // before.
        if (hrvRange(mo, history, nCur, out)) return;
    }

    out.candidates.push_back(monthChange(mo, m, v, cur, prev, baseline, scale));
}

// ---- Steadiest area: the smallest change against its threshold, earlier on ties
void steadiest(const Month& mo, Found& out) {
    // Empty when no chosen metric had five values in both months.
    if (out.steadiness.empty()) return;
    const auto best = std::min_element(out.steadiness.begin(), out.steadiness.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    // At 1 or more, even the calmest metric moved by its whole threshold, so no area is named.
    if (best->second >= 1) return;
    out.facts.push_back({.id = QStringLiteral("fact_steadiest"),
                         .label = QStringLiteral("Steadiest area"),
                         .display = best->first,
                         .source = kMonthReviewSource,
                         .from = mo.compareFrom,
                         .to = mo.today,
                         .calc = QStringLiteral("smallest change against its threshold v1")});
}

} // namespace

ReportInput monthReview(const ReportRoutine& routine, const std::vector<SleepNight>& nights,
                        const std::vector<AdvisorDay>& days, const QString& today) {
    const Month mo = monthOf(routine, nights, days, today);
    Found out;
    // Sized before the loop because dayValues writes by index and does not grow the vector.
    out.dataDay.assign(std::size_t(mo.reviewDays.size()), false);
    for (const MonthMetric& m : monthMetrics())
        metric(mo, routine, m, out);
    steadiest(mo, out);

    QStringList missing;
    qint64 have = 0;
    for (qsizetype i = 0; i < mo.reviewDays.size(); ++i) {
        // The earlier month's entries are never marked and would otherwise be listed as missing.
        if (textLess(mo.reviewDays[i], mo.from)) continue;
        if (out.dataDay[std::size_t(i)])
            ++have;
        else
            missing.append(mo.reviewDays[i]);
    }
    // Added even when have is 0. A day counts once, however many metrics have a value for it.
    out.facts.push_back({.id = QStringLiteral("fact_days_with_data"),
                         .label = QStringLiteral("Days with any data, this month"),
                         .display = QString::number(have) + QStringLiteral(" of ") + QString::number(mo.P),
                         .value = double(have),
                         .unit = QStringLiteral("days"),
                         .source = kMonthReviewSource,
                         .from = mo.from,
                         .to = today,
                         .samples = have,
                         .calc = QStringLiteral("days with any value v1")});

    ReportInput input;
    // Empties Found from here on, so the loop, steadiest and the fact above have to come first.
    input.registry.facts = std::move(out.facts);
    input.registry.series = std::move(out.series);
    input.registry.pairs = std::move(out.pairs);
    input.candidates = std::move(out.candidates);
    return parts::finish(std::move(input), routine,
                         {.coverage = parts::coverage(routine, have, mo.P, QStringLiteral("days"), missing),
                          .from = mo.from,
                          .to = today,
                          .compareFrom = mo.compareFrom,
                          .compareTo = mo.compareTo,
                          .source = kMonthReviewSource,
                          .notes = out.notes});
}

} // namespace vitrel::ReportCompute
