/*
 * Turns daily training loads and morning Recovery scores into the facts, candidates, chart series
 * and day coverage of a report, comparing the period that ends today with the one before it.
 * trainingRecovery first builds a Frame, which lays the sparse day-keyed maps out as dense arrays
 * with prefix sums. The step functions read that Frame by days back from today (0 is today) and
 * append to one shared ReportInput. Summaries cite facts by id in double braces, so facts are
 * added before the candidates that name them. parts::finish then joins the input with its coverage
 * and date ranges.
 */
#include "report/compute/ReportComputeTraining.h"

#include "common/Dates.h"
#include "common/Days.h"
#include "report/compute/ReportCompute.h"
#include "report/compute/ReportComputeMore.h"
#include "report/compute/ReportComputeParts.h"
#include "report/records/ReportFormat.h"
#include "report/rules/PersonalBaseline.h"

#include <algorithm>
#include <cmath>

namespace vitrel::ReportCompute {
namespace training {

namespace {

// A canonical day key as a date; anything else (a key the day lookups of the
// windows could never find) gives nothing.
std::optional<QDate> keyDate(const QString& key) {
    if (!isDayKey(key)) return std::nullopt;
    const QDate d = QDate::fromString(key, Qt::ISODate);
    // QDate::fromString reports failure as an invalid date, so the result is tested before it can
    // reach day arithmetic.
    return d.isValid() ? std::optional(d) : std::nullopt;
}

// Calls `place(index, value)` for every entry of `values` on a day from `first`
// to `last`, the index counting days from `first`.
template <typename Place>
void eachInRun(const std::map<QString, double>& values, const QDate& first, const QDate& last, Place place) {
    // Canonical keys sort as text in date order, so the map's own bounds cut out the run without a
    // full scan. `first` must not lie after `last`, or the loop would start beyond its end.
    const auto end = values.upper_bound(dayKey(last));
    for (auto it = values.lower_bound(dayKey(first)); it != end; ++it) {
        const auto d = keyDate(it->first);
        // Other keys can still sort between the two bounds, so each one is checked. A value that
        // is not finite is treated as absent; one NaN load would otherwise spoil the prefix sums
        // from its day onwards.
        if (!d || !std::isfinite(it->second)) continue;
        const qint64 i = first.daysTo(*d);
        if (i >= 0 && d <= last) place(i, it->second);
    }
}

} // namespace

// The date is worked out from `day`, so it may lie outside the stored run. A date that QDate
// cannot represent falls back to today's key.
QString Frame::key(qint64 back) const {
    const QDate d = day.addDays(-back);
    return d.isValid() ? dayKey(d) : today;
}

// Positive for the past: yesterday gives 1 and tomorrow gives -1, which is the `back` that the
// other methods take.
qint64 Frame::backOf(const QDate& date) const {
    return date.daysTo(day);
}

// The newest load sits at the end of the array: with 41 loads, back 0 reads index 40 and back 40
// reads index 0. A day outside the run reads as 0, the same as a day without load.
double Frame::dayLoad(qint64 back) const {
    const qint64 i = qint64(loads.size()) - 1 - back;
    return i >= 0 && i < qint64(loads.size()) ? loads[std::size_t(i)] : 0;
}

// Sum of the n loads ending on the given day, taken as the difference of two prefix sums. With n =
// 7 and last = 40, lo is 34 and prefix[41] - prefix[34] covers indexes 34 to 40. At the old end of
// the run the window is cut short.
double Frame::rolling(qint64 back) const {
    const qint64 size = qint64(loads.size());
    // A negative `back` is held at today, so a future day gets today's total.
    const qint64 last = std::min(size - 1 - back, size - 1);
    if (last < 0) return 0;
    const qint64 lo = std::max<qint64>(last - n + 1, 0);
    return prefix[std::size_t(last + 1)] - prefix[std::size_t(lo)];
}

// Counts from loads.size(), not scores.size(), because scores has one extra slot at the end: back
// -1 lands there and gives tomorrow's score.
std::optional<double> Frame::score(qint64 back) const {
    const qint64 i = qint64(loads.size()) - 1 - back;
    return i >= 0 && i < qint64(scores.size()) ? scores[std::size_t(i)] : std::nullopt;
}

// The order matters: the period length fixes how far back the run reaches, the oldest load may
// extend it, the arrays take their size from that, and the prefix sums read the finished loads.
// Gives nothing when today cannot be read as a day or the start is no valid date.
std::optional<Frame> Frame::make(const ReportRoutine& routine, const ReportSources& sources,
                                 const QString& today) {
    const auto noon = Days::date(today);
    if (!noon) return std::nullopt;
    Frame f;
    f.today = today;
    f.day = noon->date();
    // Shorter periods are raised to 5 days. The windows below are requested with this n, not with
    // routine.periodDays, so that date strings and day counts agree.
    f.n = std::max<qint64>(routine.periodDays, 5);
    auto windows = parts::periods(today, f.n);
    f.periodStart = std::move(windows.from);
    f.firstBefore = std::move(windows.compareFrom);
    f.lastBefore = std::move(windows.compareTo);
    f.periodDays = std::move(windows.current);
    f.daysBefore = std::move(windows.previous);
    // The flags choose which steps run. Both arrays are filled either way, since coverage looks at
    // loads and scores together when Recovery is not asked for.
    f.load = routine.data.contains(QStringLiteral("load"));
    f.recovery = routine.data.contains(QStringLiteral("recovery"));

    // Far enough back for the rolling loads of the period before and of the 28
    // days before it, and for the four weeks before the last seven days.
    const qint64 reach = std::max({3 * f.n - 2, 2 * f.n + 26, qint64(34)});
    // The oldest rolling load of the period before ends 2n - 1 days back and spans n days, which
    // gives 3n - 2. The oldest of the 28 days gives n + 27 + n - 1 = 2n + 26. For n = 7 the three
    // values are 19, 40 and 34, so the run holds at least 41 days.
    f.first = f.day.addDays(-reach);
    if (!f.first.isValid()) return std::nullopt;
    // The oldest load starts the history a record is measured against.
    const QString firstKey = dayKey(f.first);
    // Keys that are not canonical days are passed over. The map is sorted, so the first usable key
    // is the oldest and ends the search; a history that starts later leaves the run at its minimum
    // length.
    for (auto it = sources.load.begin(); it != sources.load.end() && it->first < firstKey; ++it)
        if (const auto d = keyDate(it->first)) {
            f.first = std::min(f.first, *d);
            break;
        }

    // Both end days belong to the run, hence the + 1.
    const auto size = std::size_t(f.first.daysTo(f.day) + 1);
    // A day without an entry counts as load 0, so sums need no gap handling, while a missing score
    // stays empty so that it cannot pull a mean down.
    f.loads.assign(size, 0);
    f.scores.assign(size + 1, std::nullopt);
    eachInRun(sources.load, f.first, f.day, [&](qint64 i, double v) { f.loads[std::size_t(i)] = v; });
    eachInRun(sources.recovery, f.first, f.day.addDays(1),
              [&](qint64 i, double v) { f.scores[std::size_t(i)] = v; });
    // prefix[i] holds the sum of the loads before index i: loads 10, 0, 30 give 0, 10, 10, 40. A
    // load changed after this point would not reach the rolling sums.
    f.prefix.assign(size + 1, 0);
    for (std::size_t i = 0; i < size; ++i)
        f.prefix[i + 1] = f.prefix[i] + f.loads[i];
    return f;
}

ReportFact fact(QString id, QString label, QString display, std::optional<double> value, QString unit,
                QString calc, std::optional<QString> from, std::optional<QString> to,
                std::optional<QString> category) {
    return parts::fact(std::move(id), std::move(label), std::move(display), value, std::move(unit), 0,
                       kSource, std::move(calc), std::move(from), std::move(to), std::move(category));
}

namespace {

QString rounded(double x) {
    return ReportFormat::number(x, 0);
}

// Lower and upper quartile in load units, handed from loadBand to the chart so that both use the
// same limits.
struct Band {
    double q1 = 0;
    double q3 = 0;
};

// The usual band of the rolling load over the 28 days before the period, and
// the candidate when the period's total lies outside it.
std::optional<Band> loadBand(const Frame& f, double total, ReportInput& input) {
    const qint64 last = f.n + 27; // the first of the 28 days before, in days back
    // With three or fewer load days out of 28, no band, fact or candidate is made. The rolling
    // sums cannot show this themselves, since one session stays in n of them.
    qint64 withLoad = 0;
    std::vector<double> rolling;
    rolling.reserve(28);
    // For n = 7 this runs from 34 down to 7 days back, so none of these windows contains a day of
    // the current period.
    for (qint64 back = last; back >= f.n; --back) {
        if (f.dayLoad(back) > 0) ++withLoad;
        rolling.push_back(f.rolling(back));
    }
    if (withLoad <= 3) return std::nullopt;
    const auto q = quartiles(rolling);
    if (!q) return std::nullopt;
    const Band band{q->first, q->second};
    const QString firstOf28 = f.key(last);

    // The fact carries no numeric value because it is a range; both ends are in the display text.
    ReportFact fb =
        fact(QStringLiteral("fact_load_band"),
             QStringLiteral("Your usual range (middle half of the 28 days before)"),
             rounded(band.q1) + QStringLiteral(" to ") + rounded(band.q3), std::nullopt,
             QStringLiteral("load"), QStringLiteral("25th\u201375th percentile of rolling load v1"),
             firstOf28, f.lastBefore, kLoadCategory);
    fb.samples = 28;
    input.registry.facts.push_back(fb);

    // Strict on both sides, so a total exactly on a quartile is inside. The band is returned even
    // then, because the chart draws it whether or not there is a candidate.
    const bool above = total - band.q3 > 0;
    const bool below = band.q1 - total > 0;
    if (!above && !below) return band;
    // Counts the days of the period whose own rolling sum was past the same edge. Windows early in
    // the period still include days before it, so a rise caused by today's session alone counts 1,
    // while an earlier one counts more.
    qint64 lasted = 0;
    for (qint64 back = 0; back < f.n; ++back) {
        const double r = f.rolling(back);
        if (above ? r > band.q3 : r < band.q1) ++lasted;
    }
    ReportCandidate c;
    c.key = above ? QStringLiteral("training.load.above_band") : QStringLiteral("training.load.below_band");
    c.area = QStringLiteral("Training load");
    c.direction = above ? ReportCandidate::Direction::up : ReportCandidate::Direction::down;
    c.size = above ? total - band.q3 : band.q1 - total;
    // A tenth of the upper quartile, but at least 10: q3 = 300 gives 30, and q3 = 50 gives 10.
    c.threshold = std::max(0.1 * band.q3, 10.0);
    c.lastedDays = lasted;
    c.neededDays = 2;
    c.record = false;
    // Grows with the load days behind the band: 6 of them give 0.5, and 12 or more give 1.
    c.confidence = std::min(double(withLoad) / 12.0, 1.0);
    c.goalRelevance = 1.0;
    c.actionability = 0.9;
    // The week and delta facts come from loadSteps, which has to add them before it calls this
    // function.
    c.factIDs = {QStringLiteral("fact_load_week"), QStringLiteral("fact_load_band"),
                 QStringLiteral("fact_load_delta")};
    c.summary =
        QStringLiteral("Training load was {{fact_load_week}} this period, outside your usual range of "
                       "{{fact_load_band}}.");
    input.candidates.push_back(c);
    return band;
}

// One point a day over the period before and the period, oldest first.
template <typename Value> std::vector<ReportPoint> pointsOver(const Frame& f, Value valueOf) {
    std::vector<ReportPoint> points;
    points.reserve(std::size_t(2 * f.n));
    for (const QStringList* days : {&f.daysBefore, &f.periodDays})
        for (const QString& d : *days) {
            // A key that cannot be read keeps its place as an empty point, so there is still one
            // point for each listed day.
            const auto date = keyDate(d);
            points.push_back(
                ReportPoint{d, date ? valueOf(f.backOf(*date)) : std::nullopt, std::nullopt, std::nullopt});
        }
    return points;
}

void rollingSeries(const Frame& f, const std::optional<Band>& band, ReportInput& input) {
    const QString n = QString::number(f.n);
    ReportSeries s;
    // Must stay equal to the id that loadSteps writes into the series field of the week fact.
    s.id = QStringLiteral("series_load_rolling");
    s.label = QStringLiteral("Training load, rolling ") + n + QStringLiteral(" days");
    s.unit = QStringLiteral("load");
    s.format = QStringLiteral("count");
    // The sum is wrapped in an optional because pointsOver puts it in one conditional with
    // nullopt.
    s.points = pointsOver(f, [&](qint64 back) { return std::optional(f.rolling(back)); });
    s.currentFrom = f.periodStart;
    s.previousTo = f.lastBefore;
    if (band) {
        s.bandLow = band->q1;
        s.bandHigh = band->q3;
        s.bandLabel = QStringLiteral("Your usual: middle half of the 28 days before");
    }
    s.category = kLoadCategory;
    s.source = kSource;
    s.aggregation = QStringLiteral("rolling ") + n + QStringLiteral("-day sum of session load");
    input.registry.series.push_back(s);
}

// The best rolling load of the history before the period, when the period beats it.
void loadRecord(const Frame& f, const ReportSources& sources, double total, ReportInput& input) {
    // Without a load before the period there is no earlier best to beat. The keys are compared as
    // text, which agrees with date order for canonical keys.
    if (sources.load.empty() || !(sources.load.begin()->first < f.periodStart)) return;
    const QString firstKey = sources.load.begin()->first;
    const auto firstNoon = Days::date(firstKey);
    if (!firstNoon) return;
    const auto startNoon = Days::date(f.periodStart);
    // At least 56 days must lie between the first load and the period start, so that a short
    // history does not turn an ordinary rise into a record.
    if (!startNoon || firstNoon->date().daysTo(startNoon->date()) <= 55) return;

    // Every day whose window lies wholly before the period; days before the
    // dense run hold no load, so their rolling load is 0.
    const QDate from = firstNoon->date().addDays(f.n - 1);
    // With n = 7 the first full window ends six days after the first load, so a partial window at
    // the start of the history is not compared with a full period.
    const auto lastNoon = Days::date(f.lastBefore);
    double best = 0;
    if (lastNoon && from <= lastNoon->date()) {
        const QDate start = std::max(from, f.first);
        // When full windows end before the dense run, their value of 0 already counts, so the
        // search keeps best at 0 and takes the maximum from there. Otherwise the first sum is
        // taken as it is.
        bool any = from < f.first;
        for (QDate d = start; d <= lastNoon->date(); d = d.addDays(1)) {
            const double r = f.rolling(f.backOf(d));
            best = any ? std::max(best, r) : r;
            any = true;
        }
    }
    // Needs an earlier best above 0 and a strict gain; equalling the old best is no record.
    if (!(best > 0) || !(best < total)) return;

    input.registry.facts.push_back(
        fact(QStringLiteral("fact_load_record_previous"), QStringLiteral("Highest load before this period"),
             rounded(best), best, QStringLiteral("load"), QStringLiteral("max of rolling load v1"), firstKey,
             f.lastBefore, kLoadCategory));
    ReportCandidate c;
    c.key = QStringLiteral("training.load.record");
    c.area = QStringLiteral("Training load");
    c.direction = ReportCandidate::Direction::up;
    c.size = total - best;
    c.threshold = 1.0;
    c.lastedDays = 1;
    c.neededDays = 1;
    c.record = true;
    c.confidence = 0.9;
    c.goalRelevance = 0.8;
    c.actionability = 0.8;
    c.factIDs = {QStringLiteral("fact_load_week"), QStringLiteral("fact_load_record_previous")};
    c.summary = QStringLiteral("Training load reached {{fact_load_week}}, above your highest before, "
                               "{{fact_load_record_previous}}.");
    c.cooldownDays = 90;
    input.candidates.push_back(c);
}

const QString kMinusBefore = QStringLiteral("this period minus the one before v1");

parts::Window windowOf(const Frame& f) {
    return {f.firstBefore, f.lastBefore, f.today};
}

// Sums the period and the one before it directly from the daily loads. The same total goes on to
// the band and record checks, so they judge the number that the week fact shows.
void loadSteps(const Frame& f, const ReportSources& sources, ReportInput& input) {
    double total = 0;
    double before = 0;
    qint64 sessions = 0;
    for (qint64 back = f.n - 1; back >= 0; --back) {
        const double v = f.dayLoad(back);
        total += v;
        // Counts days with load, not sessions: two sessions on one day add one.
        if (v > 0) ++sessions;
    }
    for (qint64 back = 2 * f.n - 1; back >= f.n; --back)
        before += f.dayLoad(back);

    auto& facts = input.registry.facts;
    ReportFact week = fact(QStringLiteral("fact_load_week"), QStringLiteral("Training load, this period"),
                           rounded(total), total, QStringLiteral("load"),
                           QStringLiteral("sum of session load v1"), f.periodStart, f.today, kLoadCategory);
    week.samples = sessions;
    week.series = QStringLiteral("series_load_rolling");
    week.date = f.today;
    facts.push_back(week);
    // week is a local copy, so it stays usable while facts grows. The delta keeps the unrounded
    // difference as its value; its display text goes through shownChange instead.
    parts::add(facts, input.registry.pairs,
               parts::weekComparison(
                   week, windowOf(f),
                   {.id = QStringLiteral("fact_load_previous"),
                    .label = QStringLiteral("Training load, the period before"),
                    .display = rounded(before),
                    .value = before},
                   {.id = QStringLiteral("fact_load_delta"),
                    .label = QStringLiteral("Change in training load"),
                    .display = ReportFormat::signedValue(
                        ReportFormat::shownChange(total, before, 0, QStringLiteral("load")), 0, QString()),
                    .value = total - before},
                   kMinusBefore));
    facts.push_back(fact(QStringLiteral("fact_session_days"), QStringLiteral("Days with a session"),
                         QString::number(sessions) + QStringLiteral(" of ") + QString::number(f.n),
                         double(sessions), QStringLiteral("days"), QStringLiteral("days with load v1"),
                         f.periodStart, f.today, kLoadCategory));

    const auto band = loadBand(f, total, input);
    rollingSeries(f, band, input);
    loadRecord(f, sources, total, input);
}

// The bounds are days back, so `newest` is the smaller number. Days without a score are left out,
// which makes the size of the result the sample count.
std::vector<double> scoresOf(const Frame& f, qint64 newest, qint64 oldest) {
    std::vector<double> out;
    for (qint64 back = oldest; back >= newest; --back)
        if (const auto s = f.score(back)) out.push_back(*s);
    return out;
}

// Next-morning Recovery after the high- and the low-load days of the 28 days
// before and the period.
void afterLoad(const Frame& f, ReportInput& input) {
    // For n = 7 this covers 35 days, from 34 days back to today.
    const qint64 oldest = f.n + 27;
    std::vector<double> positive;
    // Days without load are kept out of the quartiles. Many zeros could pull the lower quartile
    // down to 0, and then no day would lie below it.
    for (qint64 back = oldest; back >= 0; --back)
        if (f.dayLoad(back) > 0) positive.push_back(f.dayLoad(back));
    const auto q = quartiles(positive);
    if (!q) return;
    std::vector<double> high;
    std::vector<double> low;
    for (qint64 back = oldest; back >= 0; --back) {
        // The next morning is one day nearer to today. For today's load this asks for back -1,
        // tomorrow's slot, which is usually empty and then skips the day.
        const auto morning = f.score(back - 1);
        if (!morning) continue;
        const double v = f.dayLoad(back);
        // Days exactly on a quartile join neither group. A day without load lies below the lower
        // quartile of the positive loads, so it counts as low if its next morning has a score.
        if (v > q->second)
            high.push_back(*morning);
        else if (v < q->first)
            low.push_back(*morning);
    }
    // Each side needs three mornings. The check also keeps empty lists away from the means, which
    // are dereferenced without a test.
    if (high.size() < 3 || low.size() < 3) return;
    const double h = *mean(high);
    const double w = *mean(low);
    const QString from = f.key(oldest);
    auto& facts = input.registry.facts;
    ReportFact fh =
        fact(QStringLiteral("fact_recovery_after_high"), QStringLiteral("Recovery after high-load days"),
             rounded(h), h, QStringLiteral("score"), QStringLiteral("mean of next-morning Recovery v1"), from,
             f.today, kRecoveryCategory);
    fh.samples = qint64(high.size());
    facts.push_back(fh);
    ReportFact fw =
        fact(QStringLiteral("fact_recovery_after_low"), QStringLiteral("Recovery after low-load days"),
             rounded(w), w, QStringLiteral("score"), QStringLiteral("mean of next-morning Recovery v1"), from,
             f.today, kRecoveryCategory);
    fw.samples = qint64(low.size());
    facts.push_back(fw);
    facts.push_back(
        fact(QStringLiteral("fact_recovery_high_low_gap"), QStringLiteral("High minus low"),
             ReportFormat::signedValue(ReportFormat::shownChange(h, w, 0, QStringLiteral("points")), 0,
                                       QStringLiteral("points")),
             h - w, QStringLiteral("points"), QStringLiteral("difference of means v1"), from, f.today,
             kRecoveryCategory));
    ReportFact days =
        fact(QStringLiteral("fact_high_low_days"), QStringLiteral("High- and low-load days counted"),
             QString::number(high.size()) + QStringLiteral(" and ") + QString::number(low.size()),
             std::nullopt, QString(), QStringLiteral("load above the 75th or below the 25th percentile v1"),
             from, f.today, kLoadCategory);
    days.samples = qint64(high.size() + low.size());
    facts.push_back(days);
    input.registry.pairs.push_back(ReportPair{QStringLiteral("fact_recovery_after_low"),
                                              QStringLiteral("fact_recovery_after_high"),
                                              QStringLiteral("fact_recovery_high_low_gap")});
}

// One score is enough for the average, while the comparison and its candidate also need four from
// the period before. The chart is added in either case, with empty points where scores are
// missing.
void recoverySteps(const Frame& f, const ReportSources& sources, ReportInput& input) {
    const std::vector<double> now = scoresOf(f, 0, f.n - 1);
    const std::vector<double> before = scoresOf(f, f.n, 2 * f.n - 1);
    const auto c = qint64(now.size());
    const auto p = qint64(before.size());
    auto& facts = input.registry.facts;
    if (c > 0) {
        const double a = *mean(now);
        ReportFact avg =
            fact(QStringLiteral("fact_recovery_avg"), QStringLiteral("Average Recovery, this period"),
                 rounded(a), a, QStringLiteral("score"), QStringLiteral("mean of morning Recovery v1"),
                 f.periodStart, f.today, kRecoveryCategory);
        avg.samples = c;
        facts.push_back(avg);
        if (p >= 4) {
            const double b = *mean(before);
            parts::add(
                facts, input.registry.pairs,
                parts::weekComparison(avg, windowOf(f),
                                      {.id = QStringLiteral("fact_recovery_previous"),
                                       .label = QStringLiteral("Average Recovery, the period before"),
                                       .display = rounded(b),
                                       .value = b,
                                       .samples = p},
                                      {.id = QStringLiteral("fact_recovery_delta"),
                                       .label = QStringLiteral("Change in Recovery"),
                                       .display = ReportFormat::signedValue(
                                           ReportFormat::shownChange(a, b, 0, QStringLiteral("points")), 0,
                                           QStringLiteral("points")),
                                       .value = a - b,
                                       .unit = QStringLiteral("points")},
                                      kMinusBefore));
            Change ch;
            ch.key = QStringLiteral("training.recovery");
            ch.area = QStringLiteral("Recovery");
            ch.metric = QStringLiteral("recovery");
            ch.current = a;
            ch.previous = b;
            ch.baseline = PersonalBaseline::make(sources.recovery, f.firstBefore, 60);
            ch.scale = 1.0;
            // Counts the mornings on the same side of the earlier mean as the new mean. With a =
            // 70 and b = 60, a score of 65 gives 10 * 5 > 0 and counts, while 55 and exactly 60 do
            // not. Equal means give 0.
            ch.lasted = qint64(
                std::count_if(now.begin(), now.end(), [&](double s) { return (a - b) * (s - b) > 0; }));
            // Half of the scored mornings, rounded up, and at least 3: 4 scores need 3, 5 need 3
            // and 7 need 4.
            ch.needed = c <= 4 ? 3 : (c + 1) / 2;
            // The period with fewer scores sets the limit: 7 now and 5 before with n = 7 give 5 /
            // 7, about 0.71.
            ch.confidence = std::min(double(std::min(c, p)) / double(f.n), 1.0);
            ch.goal = 0.9;
            ch.action = 0.8;
            ch.factIDs = {QStringLiteral("fact_recovery_avg"), QStringLiteral("fact_recovery_previous"),
                          QStringLiteral("fact_recovery_delta")};
            ch.summary =
                QStringLiteral("Recovery averaged {{fact_recovery_avg}} this period, {{fact_recovery_delta}} "
                               "against the period before.");
            ch.backSummary =
                QStringLiteral("Recovery averaged {{fact_recovery_avg}} this period, back in your usual "
                               "range after {{fact_recovery_previous}}.");
            input.candidates.push_back(change(ch));
        }
    }
    // Pairs loads with scores, so it depends on both flags; this function itself runs only when
    // Recovery was asked for.
    if (f.load) afterLoad(f, input);

    ReportSeries s;
    s.id = QStringLiteral("series_recovery_days");
    s.label = QStringLiteral("Recovery each morning");
    s.unit = QStringLiteral("score");
    s.format = QStringLiteral("count");
    s.points = pointsOver(f, [&](qint64 back) { return f.score(back); });
    s.currentFrom = f.periodStart;
    s.previousTo = f.lastBefore;
    s.category = kRecoveryCategory;
    s.source = kSource;
    s.aggregation = QStringLiteral("morning score");
    input.registry.series.push_back(s);
}

ReportCoverage coverage(const Frame& f, const ReportRoutine& routine) {
    ReportCoverage c;
    c.unit = QStringLiteral("days");
    // Capped at the period length, since a larger minimum could not be met by the days counted
    // below.
    c.need = std::min(f.n, routine.gate.minimumDays);
    for (qint64 back = f.n - 1; back >= 0; --back) {
        const bool scored = f.score(back).has_value();
        const double load = f.dayLoad(back);
        // With Recovery asked for, a day needs a score; otherwise a score or a load will do. The
        // conditional binds more loosely than ||, so the load test belongs to the second branch
        // alone.
        if (f.recovery ? scored : scored || load > 0) ++c.have;
        // Lists missing days oldest first. A day without a load entry reads as exactly 0, so the
        // equality test is enough.
        if (!scored && (f.recovery || load == 0)) c.missing.append(f.key(back));
    }
    return c;
}

} // namespace
} // namespace training

ReportInput trainingRecovery(const ReportRoutine& routine, const ReportSources& sources,
                             const QString& today) {
    using namespace training;
    ReportInput input;
    const auto frame = Frame::make(routine, sources, today);
    if (!frame) {
        // Today comes from the clock; a key that is no day leaves an empty period.
        const qint64 days = std::max<qint64>(routine.periodDays, 5);
        // No step can run without a Frame, so the coverage reports 0 days of a period with the
        // same floor of 5 that Frame::make applies.
        return parts::finish(std::move(input), routine,
                             {.coverage = parts::coverage(routine, 0, days, QStringLiteral("days"), {}),
                              .from = today,
                              .to = today,
                              .source = kSource});
    }
    const Frame& f = *frame;
    QStringList notes;
    if (f.load) loadSteps(f, sources, input);
    if (f.recovery) recoverySteps(f, sources, input);
    // Not tied to either flag. It has to come before finish, which takes the input over by move.
    strain(f, sources, input, notes);
    return parts::finish(std::move(input), routine,
                         {.coverage = coverage(f, routine),
                          .from = f.periodStart,
                          .to = today,
                          .compareFrom = f.firstBefore,
                          .compareTo = f.lastBefore,
                          .source = kSource,
                          .notes = notes});
}

} // namespace vitrel::ReportCompute
