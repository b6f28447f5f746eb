/*
 * Condenses corpus days into short text lines about chosen measures. The fact and peer lines start
 * from readings, which puts the days in date order and drops those without a value; summarize then
 * finds the extremes and the changes over time, leaving VO2max to the fitness code. The point
 * lines work on the days directly, writing values through part and replacing old days by weekLine
 * summaries while the text is over budget. A fixed wording table supplies labels, units and
 * rounding, and nothing is kept between calls.
 */
#include "advisor/MetricSlices.h"

#include "common/Dates.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "health/Fitness.h"

#include <algorithm>
#include <cmath>

namespace vitrel::MetricSlice {

namespace {

const QString kSep = QStringLiteral(" | ");
const QString kEnDash = QStringLiteral("\u2013");

enum class Second { best, highest };
enum class Shown { number, rounded };

// How one measure is worded. The texts are read as Latin-1, so a label or suffix must not hold
// characters outside it.
struct Wording {
    const char* label;  // point and week lines
    Shown shown;        // how a point writes the value
    const char* suffix; // unit after a point's value
    Second second;      // the fact line's second word
    bool bestIsLowest;  // resting heart rate: lower is better
};

// The enum value is the index, so the rows must stand in MetricID order. The assertion checks only
// their number; two swapped rows would still compile and mislabel both measures.
const Wording& wording(MetricID m) {
    static const Wording rows[] = {
        {"VO2", Shown::number, "", Second::best, false},            // vo2max
        {"HRV", Shown::number, "", Second::best, false},            // hrv
        {"RHR", Shown::number, "", Second::best, true},             // restingHeartRate
        {"HR", Shown::number, "", Second::highest, false},          // heartRate
        {"Sleep", Shown::number, "h", Second::best, false},         // sleep
        {"Deep", Shown::rounded, "m", Second::best, false},         // deep
        {"REM", Shown::rounded, "m", Second::best, false},          // rem
        {"Steps", Shown::rounded, "", Second::best, false},         // steps
        {"Active", Shown::rounded, "kcal", Second::highest, false}, // activeEnergy
        {"Weight", Shown::number, "", Second::highest, false},      // weight
        {"BMI", Shown::number, "", Second::highest, false},         // bmi
        {"Fat", Shown::number, "%", Second::highest, false},        // bodyFat
        {"SpO2", Shown::number, "", Second::highest, false},        // spo2
        {"Temp", Shown::number, "", Second::highest, false},        // temperature
        {"Food", Shown::rounded, "kcal", Second::highest, false},   // foodKcal
        {"Protein", Shown::rounded, "g", Second::highest, false},   // protein
    };
    static_assert(std::size(rows) == 16);
    return rows[static_cast<size_t>(m)];
}

QString head(MetricID m) {
    // The chip name holds a subscript two, which upper-casing leaves in place, so this heading is
    // spelled out with a plain digit.
    if (m == MetricID::vo2max) return QStringLiteral("VO2MAX facts");
    return chipName(m).toUpper() + QStringLiteral(" facts");
}

// Half away from zero; beyond the integer range the value keeps one decimal.
QString rounded(double value) {
    if (auto n = roundedInt(value)) return QString::number(*n);
    return fixed(value, 1);
}

// Only a rise needs a sign added, since a fall brings its own minus: 1.5 reads "+1.5".
QString signedChange(double change) {
    return (change > 0 ? QStringLiteral("+") : QString()) + fixed(change, 1);
}

QString dated(MetricID m, const Reading& r) {
    return number(m, r.value) + QStringLiteral(" (") + shortDay(r.date) + QStringLiteral(")");
}

// Days between two instants as elapsed time, fraction kept.
double daysBetween(const QDateTime& a, const QDateTime& b) {
    return double(a.secsTo(b)) / 86400.0;
}

// Sums up the given days per measure. The mean divides by the days that have a value, not by
// seven: sleep of 7 and 8 hours in an otherwise empty week gives mean 7.5. A measure without
// values in the week is left out.
QString weekLine(const std::vector<MetricID>& metrics, const std::vector<AdvisorDay>& days,
                 const QString& oldest, const QString& newest) {
    QStringList items;
    for (MetricID m : metrics) {
        double sum = 0, low = 0, high = 0;
        qint64 count = 0;
        for (const AdvisorDay& d : days) {
            const std::optional<double> v = value(m, d);
            if (!v) continue;
            sum += *v;
            // The first value seeds both extremes; comparing it with the initial 0 would make
            // every positive series start from a low of 0.
            low = count == 0 ? *v : std::min(low, *v);
            high = count == 0 ? *v : std::max(high, *v);
            ++count;
        }
        if (count == 0) continue;
        items << QLatin1String(wording(m).label) + QStringLiteral(" mean ") + number(m, sum / double(count)) +
                     QStringLiteral(" low ") + number(m, low) + QStringLiteral(" high ") + number(m, high);
    }
    return QStringLiteral("week ") + shortDay(oldest) + kEnDash + shortDay(newest) + kSep + items.join(kSep);
}

} // namespace

QString number(MetricID metric, double value) {
    // Whole values lose their decimals, so a weight of 70 reads "70" and 70.5 stays "70.5". VO2max
    // skips this branch, and so does a value too large for an integer.
    if (metric != MetricID::vo2max && value == std::round(value)) {
        if (auto n = roundedInt(value)) return QString::number(*n);
    }
    return fixed(value, 1);
}

std::optional<QString> part(MetricID metric, const AdvisorDay& day) {
    const std::optional<double> v = value(metric, day);
    if (!v) return std::nullopt;
    const Wording& w = wording(metric);
    // Measures marked as rounded drop their fraction here, so 450.6 of active energy becomes
    // "Active 451kcal". The week lines use number instead and can show a decimal for the same
    // measure.
    const QString shown = w.shown == Shown::rounded ? rounded(*v) : number(metric, *v);
    return QLatin1String(w.label) + QLatin1Char(' ') + shown + QLatin1String(w.suffix);
}

// Sorts pointers so that whole days are not copied; they point into the caller's list and are not
// kept. The sort is stable: of two days with the same date, the later one in the input stays later
// and can become the latest reading.
std::vector<Reading> readings(MetricID metric, const std::vector<AdvisorDay>& days) {
    std::vector<const AdvisorDay*> sorted;
    sorted.reserve(days.size());
    for (const AdvisorDay& d : days)
        sorted.push_back(&d);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const AdvisorDay* a, const AdvisorDay* b) { return textLess(a->date, b->date); });
    std::vector<Reading> out;
    for (const AdvisorDay* d : sorted)
        if (auto v = value(metric, *d)) out.push_back({d->date, *v});
    return out;
}

// Expects the points oldest first, and counts back from the last reading, not from today. With
// readings on days 0, 20, 50 and 60 and 30 days back, the target is day 30, and day 20 is the
// reference.
std::optional<double> change(const std::vector<Reading>& points, double daysBack) {
    if (points.size() < 2) return std::nullopt;
    const std::optional<QDateTime> first = PersonProfile::isoDate(points.front().date);
    const std::optional<QDateTime> last = PersonProfile::isoDate(points.back().date);
    if (!first || !last) return std::nullopt;
    const double span = daysBetween(*first, *last);
    const double target = span - daysBack;

    const Reading* reference = nullptr;
    double bestGap = 0;
    for (const Reading& p : points) {
        const std::optional<QDateTime> at = PersonProfile::isoDate(p.date);
        if (!at) continue;
        const double offset = daysBetween(*first, *at);
        // A reading after the target is passed over even when it is nearer, so the change covers
        // at least the requested period whenever a reference is found here.
        if (!(offset <= target)) continue;
        const double gap = std::abs(offset - target);
        if (!reference || gap < bestGap) {
            reference = &p;
            bestGap = gap;
        }
    }
    // Happens when the whole series is shorter than the period, as the target then lies before the
    // first reading. For 30 days, a series of 25 days passes the 24-day limit and uses its first
    // reading; one of 20 days gives nothing.
    if (!reference) {
        // No reading lies that far back; a series covering most of the period
        // still compares with its first reading.
        if (span < 0.8 * daysBack) return std::nullopt;
        reference = &points.front();
    }
    return std::round((points.back().value - reference->value) * 10) / 10;
}

// The points must not be empty, because the first one seeds both extremes; factLine checks this
// beforehand. The comparisons are strict, so among equal values the earliest reading is kept.
Summary summarize(MetricID metric, const std::vector<Reading>& points, const QDateTime& today) {
    Summary s;
    s.highest = points.front();
    s.lowest = points.front();
    for (const Reading& p : points) {
        if (p.value > s.highest.value) s.highest = p;
        if (p.value < s.lowest.value) s.lowest = p;
    }
    // For VO2max the trend's extremes replace the scanned ones where it has them, and its changes
    // are taken as they are. This is the only use of today.
    if (metric == MetricID::vo2max) {
        std::vector<MetricPoint> series;
        series.reserve(points.size());
        for (const Reading& p : points)
            series.push_back({p.date, p.value});
        const Fitness::Trend trend = Fitness::trend(series, today);
        if (trend.best) s.highest = {trend.best->date, trend.best->value};
        if (trend.low) s.lowest = {trend.low->date, trend.low->value};
        s.best = s.highest;
        s.delta30 = trend.delta30;
        s.delta90 = trend.delta90;
        return s;
    }
    // Must follow the scan, as it picks one of the finished extremes. For resting heart rate that
    // is the lowest, so its fact line shows the same reading as best and as lowest.
    s.best = wording(metric).bestIsLowest ? s.lowest : s.highest;
    s.delta30 = change(points, 30);
    s.delta90 = change(points, 90);
    return s;
}

std::optional<QString> factLine(MetricID metric, const std::vector<AdvisorDay>& days,
                                const QDateTime& today) {
    const std::vector<Reading> points = readings(metric, days);
    if (points.empty()) return std::nullopt;
    const Reading& latest = points.back();
    const Summary s = summarize(metric, points, today);
    const bool best = wording(metric).second == Second::best;

    QStringList items{head(metric), QStringLiteral("latest ") + dated(metric, latest),
                      (best ? QStringLiteral("best ") : QStringLiteral("highest ")) +
                          dated(metric, best ? s.best : s.highest),
                      QStringLiteral("lowest ") + dated(metric, s.lowest)};
    // A change that could not be worked out is left off the line, so it is never mistaken for a
    // change of zero.
    if (s.delta30) items << QStringLiteral("30-day change ") + signedChange(*s.delta30);
    if (s.delta90) items << QStringLiteral("90-day change ") + signedChange(*s.delta90);
    items << QString::number(points.size()) +
                 (points.size() == 1 ? QStringLiteral(" reading, ") : QStringLiteral(" readings, ")) +
                 shortDay(points.front().date) + kEnDash + shortDay(latest.date);
    return items.join(kSep);
}

std::optional<QString> peerLine(const std::vector<AdvisorDay>& days, const PersonProfile& profile) {
    const std::vector<Reading> points = readings(MetricID::vo2max, days);
    if (points.empty()) return std::nullopt;
    // The newest reading is what gets compared, whatever its age. Without a comparison for this
    // profile the whole line is dropped.
    const std::optional<Fitness::Comparison> c = Fitness::compare(points.back().value, profile);
    if (!c) return std::nullopt;
    QString age;
    // A saturated age has reached an end of the scale, so it is worded as a bound; the value only
    // tells which end.
    if (c->fitnessAgeSaturated)
        age = c->fitnessAge <= 25 ? QStringLiteral("25 or younger") : QStringLiteral("75 or older");
    else
        age = rounded(c->fitnessAge);
    QStringList items{QStringLiteral("VO2MAX peers"), c->peerPhrase(), QStringLiteral("fitness age ") + age};
    if (c->next)
        items << QStringLiteral("next milestone ") + c->next->label + QLatin1Char(' ') +
                     fixed(c->next->needed, 1);
    return items.join(kSep);
}

// Shortens in three stages, each tried only while the text is over budget: folding days into
// weeks, dropping weeks, then dropping days. The result can still exceed the budget when the
// newest line alone is too long.
QStringList pointLines(const std::vector<MetricID>& metrics, const std::vector<AdvisorDay>& days,
                       qint64 budget) {
    struct Line {
        QString date;
        QString text;
        qsizetype length = 0;
    };
    std::vector<const AdvisorDay*> sorted;
    sorted.reserve(days.size());
    for (const AdvisorDay& d : days)
        sorted.push_back(&d);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const AdvisorDay* a, const AdvisorDay* b) { return textLess(b->date, a->date); });

    std::vector<Line> dayLines; // newest first
    for (const AdvisorDay* d : sorted) {
        QStringList parts;
        for (MetricID m : metrics)
            if (auto p = part(m, *d)) parts << *p;
        // Days without any of the measures get no line and do not count towards a fold, so a
        // "week" is seven lines with data and may span more than seven calendar days.
        if (parts.isEmpty()) continue;
        const QString text = d->date + kSep + parts.join(kSep);
        dayLines.push_back({d->date, text, graphemeCount(text)});
    }
    std::vector<Line> weekLines; // newest week first

    // Lines are joined with line feeds, and a line feed never joins a cluster
    // with its neighbours, so the text's length is the sum of its lines'.
    auto rendered = [&] {
        qint64 n = 0;
        for (const Line& l : dayLines)
            n += l.length;
        for (const Line& l : weekLines)
            n += l.length;
        // One line feed stands between neighbours: three lines of 20 characters come to 62.
        const size_t count = dayLines.size() + weekLines.size();
        return count == 0 ? n : n + qint64(count) - 1;
    };

    // Eight lines are the least that leaves one after a fold. Twenty day lines can shrink to 13
    // and then to 6, where folding stops.
    while (rendered() > budget && dayLines.size() >= 8) {
        // The list runs newest first, so the seventh line from the end is the newest of the seven
        // to fold. Both dates are copied before the resize destroys their lines.
        const QString newest = dayLines[dayLines.size() - 7].date;
        const QString oldest = dayLines.back().date;
        dayLines.resize(dayLines.size() - 7);
        std::vector<AdvisorDay> inWeek;
        // Gathers the days again from the input, both end dates included, because the lines hold
        // only text and the means need the values.
        for (const AdvisorDay& d : days)
            if (!textLess(d.date, oldest) && !textLess(newest, d.date)) inWeek.push_back(d);
        const QString text = weekLine(metrics, inWeek, oldest, newest);
        // The days left are newer than every week folded so far, so the new
        // week goes in front.
        weekLines.insert(weekLines.begin(), {oldest, text, graphemeCount(text)});
    }
    // Weeks go first because they are older than the remaining day lines; the oldest sits at the
    // back.
    while (rendered() > budget && !weekLines.empty())
        weekLines.pop_back();
    // Stops at one line, which keeps the newest day whatever the budget.
    while (rendered() > budget && dayLines.size() >= 2)
        dayLines.pop_back();

    QStringList out;
    for (const Line& l : dayLines)
        out << l.text;
    for (const Line& l : weekLines)
        out << l.text;
    return out;
}

} // namespace vitrel::MetricSlice
