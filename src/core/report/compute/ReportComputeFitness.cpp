/*
 * Computes the fitness report from VO₂max readings, zone minutes of workouts and two daily
 * measures, walking pace and resting heart rate. fitness() builds one shared context, and each
 * section that the routine asks for writes facts, series, candidates, covered days and notes
 * through its references. A section first registers what it knows about the current period, then
 * stops early if there is too little data to go on. Comparisons follow, and a candidate is added
 * only when the change reaches its threshold. After the sections have run, fitness() ranks the
 * candidates, counts the covered days and hands everything to parts::finish.
 */
#include "common/Days.h"
#include "common/Numbers.h"
#include "report/compute/ReportCompute.h"
#include "report/compute/ReportComputeBody.h"
#include "report/compute/ReportComputeParts.h"
#include "report/records/ReportFormat.h"
#include "report/rules/ReportGuides.h"
#include "report/rules/ReportThresholds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace vitrel::ReportCompute {
namespace {

const QString kFitnessSource = QStringLiteral("iPhone summaries and workouts");

// One of the two daily measures read the same way.
struct Daily {
    // Also the id looked up in routine.data and the stem of the fact ids, series id and candidate
    // key, so changing it must be matched in keyRank and in the routines.
    QString name;
    QString label;
    // A pointer to a member map, so that daily() and dailySeries() can read either measure through
    // sources.*values.
    const std::map<QString, double> ReportSources::*values;
    // Used for the candidate gate in daily() and again as the metric in change(), which keeps both
    // on the same floor.
    QString floorKey;
    QString unit;
    // In dailyDisplay, 1 shows one decimal and any other value shows a whole number.
    int precision;
    QString category;
    QString seriesSource;
    // Passed through Change to the candidate's goalRelevance.
    double goal;
};

// Built once on first use. The order here is the order in which fitness() runs the two measures;
// the final order of candidates comes from keyRank instead.
const std::array<Daily, 2>& dailyMeasures() {
    static const std::array<Daily, 2> measures{{
        {QStringLiteral("walking"), QStringLiteral("Walking pace"), &ReportSources::walkingSpeed,
         QStringLiteral("walking_pace"), QStringLiteral("km/h"), 1, QStringLiteral("mobility"),
         QStringLiteral("iPhone walking speed"), 0.7},
        {QStringLiteral("resting"), QStringLiteral("Resting heart rate"), &ReportSources::resting,
         QStringLiteral("resting"), QStringLiteral("bpm"), 0, QStringLiteral("heartVitals"),
         QStringLiteral("Apple Watch resting heart rate"), 0.65},
    }};
    return measures;
}

// The first three fields are minutes a week once week() has scaled them. Zone 2 is also part of
// moderate, so adding zone2 to moderate would count it twice.
struct Week {
    double zone2 = 0;
    double moderate = 0;
    double vigorous = 0;
    double total = 0; // unscaled, zone 1 included
};

// Minutes a week spread over every day of the list, with or without a workout.
Week week(const ReportSources& sources, const QStringList& days) {
    Week w;
    for (const QString& day : days) {
        const auto it = sources.zones.find(day);
        // A day without workouts adds nothing but still counts in the divisor below, so rest days
        // lower the weekly figure.
        if (it == sources.zones.end()) continue;
        const auto& z = it->second;
        // Index 0 is zone 1, so zone 2 sits at index 1 and zones 4 and 5 at indexes 3 and 4.
        w.zone2 += z[1];
        w.moderate += z[1] + z[2];
        w.vigorous += z[3] + z[4];
        for (double m : z)
            w.total += m;
    }
    // Scales a sum over the list to seven days: 240 minutes over 28 days become 240 × 7 ÷ 28 = 60
    // a week. An empty list divides by 1 to avoid a division by zero, and its sums are zero
    // anyway.
    const double f = 7.0 / double(days.isEmpty() ? 1 : days.size());
    w.zone2 *= f;
    w.moderate *= f;
    w.vigorous *= f;
    return w;
}

// Fills in the common source. Facts that rest on a guide or a fixed floor overwrite it afterwards
// and leave the dates empty.
ReportFact fitnessFact(QString id, QString label, QString display, std::optional<double> value, QString unit,
                qint64 precision, QString calc, std::optional<QString> from = std::nullopt,
                std::optional<QString> to = std::nullopt, std::optional<QString> category = std::nullopt) {
    return parts::fact(std::move(id), std::move(label), std::move(display), value, std::move(unit), precision,
                       kFitnessSource, std::move(calc), std::move(from), std::move(to), std::move(category));
}

QString minutes(double v) {
    return ReportFormat::number(v, 0) + QStringLiteral(" min");
}

QString dailyDisplay(const Daily& d, double x) {
    return (d.precision == 1 ? fixed(x, 1) : ReportFormat::number(x, 0)) + u' ' + d.unit;
}

// Ranks by prefix because change() appends a suffix such as .up or .back_to_usual. A key that
// matches no prefix gets 4 and sorts last.
int keyRank(const QString& key) {
    static const QStringList prefixes{QStringLiteral("fitness.vo2"), QStringLiteral("fitness.walking"),
                                      QStringLiteral("fitness.resting"), QStringLiteral("fitness.zone2")};
    for (int i = 0; i < prefixes.size(); ++i)
        if (key.startsWith(prefixes[i])) return i;
    return int(prefixes.size());
}

// What the sections share: the periods and what they add.
struct Fitness {
    // The references point at locals and arguments of fitness(), so a Fitness must not outlive
    // that call. Sections take it as const yet can still write, since const doesn't reach through
    // a reference member.
    const ReportSources& sources;
    QString today;
    // Length of the period in days, and the divisor for the confidence of zone 2 and daily
    // changes.
    qint64 n = 0;
    parts::Periods p;
    ReportInput& input;
    std::set<QString>& covered; // days of this period with any value
    QStringList& notes;

    // The order is first day compared, last day compared, then today. vo2() builds its own window
    // in the same order, because its halves don't follow the report's period.
    parts::Window window() const { return {p.compareFrom, p.compareTo, today}; }
};

const QString kMinusBefore = QStringLiteral("this period minus the one before v1");

// Fills the candidate directly instead of going through change(), as VO₂max is judged against a
// fixed floor with no personal baseline.
ReportCandidate vo2Finding(double delta, double floor, std::size_t laterCount, std::size_t earlierCount,
                           qint64 minReadings) {
    ReportCandidate c;
    c.key = delta > 0 ? QStringLiteral("fitness.vo2.up") : QStringLiteral("fitness.vo2.down");
    c.area = QStringLiteral("VO\u2082max");
    c.direction = delta > 0 ? ReportCandidate::Direction::up : ReportCandidate::Direction::down;
    c.size = std::abs(delta);
    c.threshold = floor;
    c.lastedDays = 2;
    c.neededDays = 2;
    // The thinner half decides, and five readings give full confidence: 7 and 3 readings give 3 ÷
    // 5 = 0.6.
    c.confidence = std::min(1.0, double(std::min(laterCount, earlierCount)) / 5.0);
    c.goalRelevance = 0.8;
    c.actionability = 0.6;
    // These ids must match the facts vo2() registers, and the placeholders in the summary use the
    // same names.
    c.factIDs = {QStringLiteral("fact_vo2_current"), QStringLiteral("fact_vo2_previous"),
                 QStringLiteral("fact_vo2_delta"), QStringLiteral("fact_vo2_readings")};
    c.summary = QStringLiteral("Your VO\u2082max averaged {{fact_vo2_current}} over the last 45 days, "
                               "{{fact_vo2_delta}} against the 45 days before.");
    c.rule = QStringLiteral("VO\u2082max counts when the later half of 90 days differs from the earlier "
                            "half by ") +
             fixed(floor, 2) + QStringLiteral(" mL/kg/min or more, with ") + QString::number(minReadings) +
             QStringLiteral(" readings or more in each half (Apple Watch noise).");
    return c;
}

// ---- VO2max: the later half of 90 days against the earlier half
void vo2(const Fitness& f) {
    const QString& today = f.today;
    auto& facts = f.input.registry.facts;
    // Both ends are inclusive, so the halves are equal: 89 to 45 days ago is 45 days, and 44 days
    // ago to today is 45 as well.
    const QString start = Days::shift(today, -89);
    const QString mid = Days::shift(today, -44);
    std::vector<std::pair<QString, double>> readings;
    // Days are compared as strings, which relies on their text sorting in date order.
    for (const auto& [day, value] : f.sources.vo2)
        if (day >= start && day <= today) readings.emplace_back(day, value);
    std::vector<double> later;
    std::vector<double> earlier;
    // A reading on the middle day belongs to the later half.
    for (const auto& [day, value] : readings)
        (day >= mid ? later : earlier).push_back(value);
    const double readingsFloor = ReportThresholds::floor(QStringLiteral("vo2_readings"));
    // Casting a non-finite value to an integer is undefined, so such a floor becomes 0 here.
    const qint64 minReadings = std::isfinite(readingsFloor) ? qint64(readingsFloor) : 0;

    // The series and the reading count are registered even when the halves turn out too thin for a
    // trend.
    if (!readings.empty()) {
        ReportSeries s;
        s.id = QStringLiteral("series_vo2");
        s.label = QStringLiteral("VO\u2082max readings, last 90 days");
        s.unit = QStringLiteral("mL/kg/min");
        s.format = QStringLiteral("count");
        for (const auto& [day, value] : readings)
            s.points.push_back(ReportPoint{day, value, {}, {}});
        // The split is the same as for the means: the earlier part ends the day before mid, with
        // no gap or overlap.
        s.currentFrom = mid;
        s.previousTo = Days::shift(mid, -1);
        s.category = QStringLiteral("bodyComposition");
        s.source = QStringLiteral("Apple Watch estimates via the iPhone");
        s.aggregation = QStringLiteral("each reading");
        f.input.registry.series.push_back(s);
        const auto count = qint64(readings.size());
        facts.push_back(fitnessFact(
            QStringLiteral("fact_vo2_readings"), QStringLiteral("VO\u2082max readings in the last 90 days"),
            QString::number(count) + QStringLiteral(" readings"), double(count), QStringLiteral("readings"),
            0, QStringLiteral("count v1"), start, today, QStringLiteral("bodyComposition")));
    }

    // A half below the minimum gets no mean, and one missing mean is enough to end the section
    // with a note and no comparison.
    const auto laterMean = qint64(later.size()) >= minReadings ? mean(later) : std::nullopt;
    const auto earlierMean = qint64(earlier.size()) >= minReadings ? mean(earlier) : std::nullopt;
    if (!laterMean || !earlierMean) {
        f.notes.append(QStringLiteral("VO\u2082max: ") + QString::number(earlier.size()) +
                       QStringLiteral(" and ") + QString::number(later.size()) +
                       QStringLiteral(" readings in the two halves of 90 days, fewer than ") +
                       QString::number(minReadings) + QStringLiteral(" each, so no trend."));
        return;
    }
    // Taken from the unrounded means, so the floor test below isn't affected by rounding for
    // display.
    const double delta = *laterMean - *earlierMean;
    const double floor = ReportThresholds::floor(QStringLiteral("vo2_floor"));
    const QString unit = QStringLiteral("mL/kg/min");
    ReportFact cur =
        fitnessFact(QStringLiteral("fact_vo2_current"), QStringLiteral("VO\u2082max, average of the last 45 days"),
             fixed(*laterMean, 1), *laterMean, unit, 1, QStringLiteral("mean of readings v1"), mid, today,
             QStringLiteral("bodyComposition"));
    cur.samples = qint64(later.size());
    cur.series = QStringLiteral("series_vo2");
    // The date is the first day of the half, as it is for the earlier mean, which uses start.
    cur.date = mid;
    facts.push_back(cur);
    // The shown change is formatted from both means at one decimal, while the stored value keeps
    // the unrounded delta. The two can therefore differ slightly.
    parts::WeekComparison halves = parts::weekComparison(
        cur, {start, Days::shift(mid, -1), today},
        {.id = QStringLiteral("fact_vo2_previous"),
         .label = QStringLiteral("VO\u2082max, average of the 45 days before"),
         .display = fixed(*earlierMean, 1),
         .value = *earlierMean,
         .samples = qint64(earlier.size()),
         .date = start},
        {.id = QStringLiteral("fact_vo2_delta"),
         .label = QStringLiteral("Change in VO\u2082max"),
         .display = ReportFormat::signedValue(ReportFormat::shownChange(*laterMean, *earlierMean, 1, unit), 1,
                                              QString()),
         .value = delta},
        QStringLiteral("later half minus earlier half v1"));
    ReportFact floorFact = fitnessFact(QStringLiteral("fact_vo2_floor"),
                                QStringLiteral("Smallest VO\u2082max change counted (watch noise)"),
                                fixed(floor, 2), floor, unit, 2, QStringLiteral("fixed floor v1"));
    // The floor isn't measured by the phone or watch, so the source set by fitnessFact is
    // replaced.
    floorFact.source = QStringLiteral("Sorvane research, 2026-10-13");
    parts::add(facts, f.input.registry.pairs, std::move(halves));
    facts.push_back(floorFact);
    // A change exactly equal to the floor counts. The facts above stay in the registry either way,
    // so a small change is still reported as a number.
    if (floor <= std::abs(delta))
        f.input.candidates.push_back(vo2Finding(delta, floor, later.size(), earlier.size(), minReadings));
}

// Sets no baseline, so change() takes the zone2_week floor as its threshold. That is the floor
// zoneMinutes() has already tested.
ReportCandidate zone2Change(const Fitness& f, const Week& cur, const Week& prev, qint64 zoneDays) {
    Change c;
    // Only the stem of the key; change() adds .up or .down, because this stem isn't one of its
    // weekly ones.
    c.key = QStringLiteral("fitness.zone2");
    c.area = QStringLiteral("Zone 2 minutes in recorded workouts");
    c.metric = QStringLiteral("zone2_week");
    c.current = cur.zone2;
    c.previous = prev.zone2;
    c.scale = 1;
    c.lasted = 2;
    c.needed = 2;
    // Starts at one half and reaches the cap once half the period has zone data: 7 of 28 days give
    // 0.75, 14 give 1.
    c.confidence = std::min(1.0, double(zoneDays) / double(f.n) + 0.5);
    c.goal = 0.5;
    c.action = 0.6;
    c.factIDs = {QStringLiteral("fact_zone2_week"), QStringLiteral("fact_zone2_week_previous"),
                 QStringLiteral("fact_zone2_week_delta")};
    c.summary = QStringLiteral("Zone 2 minutes in recorded workouts were {{fact_zone2_week}} a week, "
                               "{{fact_zone2_week_delta}} against the period before.");
    c.backSummary = QStringLiteral("Zone 2 minutes in recorded workouts were {{fact_zone2_week}} a "
                                   "week, back in your usual range.");
    return change(c);
}

// ---- Zone minutes: the mix a week, against the general guide and the period before
void zoneMinutes(const Fitness& f) {
    auto& facts = f.input.registry.facts;
    const QString& from = f.p.from;
    const QString& today = f.today;
    const Week cur = week(f.sources, f.p.current);
    const Week prev = week(f.sources, f.p.previous);
    qint64 zoneDays = 0;
    for (const QString& day : f.p.current)
        if (f.sources.zones.contains(day)) {
            // Marked before the floor test below, so these days count towards coverage even when
            // the section stops early. An entry counts whatever its minutes.
            f.covered.insert(day);
            ++zoneDays;
        }
    const double zoneFloor = ReportThresholds::floor(QStringLiteral("zone_minutes"));
    // Compares the unscaled minutes of the whole period, zone 1 included, not the weekly figure.
    if (cur.total < zoneFloor) {
        f.notes.append(QStringLiteral("Zone minutes: ") + ReportFormat::number(cur.total, 0) +
                       QStringLiteral(" min in recorded workouts this period, too few to read the mix."));
        return;
    }
    const double guide = ReportThresholds::floor(QStringLiteral("who_moderate"));
    // A vigorous minute counts as two moderate ones, as in the WHO guidance: 90 moderate and 30
    // vigorous minutes give 150.
    const double activity = cur.moderate + 2 * cur.vigorous;
    const QString cat = QStringLiteral("activityEnergy");
    facts.push_back(fitnessFact(QStringLiteral("fact_zone2_week"),
                         QStringLiteral("Zone 2 minutes a week, recorded workouts only"), minutes(cur.zone2),
                         cur.zone2, QStringLiteral("min"), 0,
                         QStringLiteral("zone 2 minutes \u00d7 7 \u00f7 days v1"), from, today, cat));
    // Taken right after its own push, while it is still the last fact, and copied because later
    // pushes may move the stored facts and leave a reference dangling.
    const ReportFact zone2 = facts.back();
    facts.push_back(fitnessFact(QStringLiteral("fact_moderate_week"),
                         QStringLiteral("Moderate minutes a week (zones 2\u20133)"), minutes(cur.moderate),
                         cur.moderate, QStringLiteral("min"), 0,
                         QStringLiteral("zones 2\u20133 \u00d7 7 \u00f7 days v1"), from, today, cat));
    facts.push_back(fitnessFact(QStringLiteral("fact_vigorous_week"),
                         QStringLiteral("Vigorous minutes a week (zones 4\u20135)"), minutes(cur.vigorous),
                         cur.vigorous, QStringLiteral("min"), 0,
                         QStringLiteral("zones 4\u20135 \u00d7 7 \u00f7 days v1"), from, today, cat));
    facts.push_back(
        fitnessFact(QStringLiteral("fact_activity_week"),
             QStringLiteral("Activity a week, recorded workouts only (moderate plus twice vigorous)"),
             minutes(activity), activity, QStringLiteral("min"), 0,
             QStringLiteral("moderate + 2 \u00d7 vigorous v1"), from, today, cat));
    const ReportFact activityFact = facts.back();
    // The guide is cast to an integer for display only if it is finite and below 9e18, just under
    // the 64-bit limit. Otherwise the missing marker is shown, while the fact's value stays as it
    // is.
    ReportFact guideFact = fitnessFact(
        QStringLiteral("fact_activity_guide"),
        QStringLiteral("General guide (") + ReportGuides::activity() +
            QStringLiteral("); it counts all moderate activity, brisk walking included, not only recorded "
                           "workouts"),
        (std::isfinite(guide) && std::abs(guide) < 9e18 ? QString::number(qint64(guide))
                                                        : ReportFormat::missing()) +
            QStringLiteral(" min a week"),
        guide, QStringLiteral("min"), 0, QStringLiteral("general guide v1"));
    guideFact.source = QStringLiteral("WHO guidelines on physical activity, 2020");
    facts.push_back(guideFact);

    // With too few minutes in the period before, the section ends here without a note. The facts
    // for the current period remain, but no comparison or candidate is made.
    if (prev.total < zoneFloor) return;
    // Weighted exactly like the current figure, otherwise the difference would mix two measures.
    const double prevActivity = prev.moderate + 2 * prev.vigorous;
    parts::add(facts, f.input.registry.pairs,
               parts::weekComparison(
                   activityFact, f.window(),
                   {.id = QStringLiteral("fact_activity_week_previous"),
                    .label = QStringLiteral("Activity a week, recorded workouts only, the period before"),
                    .display = minutes(prevActivity),
                    .value = prevActivity},
                   {.id = QStringLiteral("fact_activity_week_delta"),
                    .label = QStringLiteral("Change in activity, recorded workouts only"),
                    .display = ReportFormat::minutesChange(activity, prevActivity),
                    .value = activity - prevActivity},
                   kMinusBefore));
    parts::add(facts, f.input.registry.pairs,
               parts::weekComparison(zone2, f.window(),
                                     {.id = QStringLiteral("fact_zone2_week_previous"),
                                      .label = QStringLiteral("Zone 2 minutes a week, the period before"),
                                      .display = minutes(prev.zone2),
                                      .value = prev.zone2},
                                     {.id = QStringLiteral("fact_zone2_week_delta"),
                                      .label = QStringLiteral("Change in zone 2 minutes a week"),
                                      .display = ReportFormat::minutesChange(cur.zone2, prev.zone2),
                                      .value = cur.zone2 - prev.zone2},
                                     kMinusBefore));
    // The comparison facts are already registered at this point, so the ids named by the candidate
    // exist.
    if (ReportThresholds::floor(QStringLiteral("zone2_week")) <= std::abs(cur.zone2 - prev.zone2))
        f.input.candidates.push_back(zone2Change(f, cur, prev, zoneDays));
}

ReportSeries dailySeries(const Fitness& f, const Daily& d, const QString& seriesId) {
    const auto& values = f.sources.*(d.values);
    ReportSeries s;
    s.id = seriesId;
    s.label = d.label + QStringLiteral(" each day");
    s.unit = d.unit;
    s.format = QStringLiteral("count");
    // The earlier period comes first so that the points run in date order.
    for (const QStringList* list : {&f.p.previous, &f.p.current})
        for (const QString& day : *list) {
            const auto it = values.find(day);
            // A day without a value still gets a point, left empty, so a gap stays visible and
            // isn't read as zero.
            s.points.push_back(ReportPoint{day, it == values.end() ? std::nullopt : std::optional(it->second),
                                           std::nullopt, std::nullopt});
        }
    s.currentFrom = f.p.from;
    s.previousTo = f.p.compareTo;
    s.category = d.category;
    s.source = d.seriesSource;
    s.aggregation = QStringLiteral("daily value");
    return s;
}

// Takes the two period means and the day counts behind them; daily() calls it only once the change
// has reached the threshold.
ReportCandidate dailyChange(const Fitness& f, const Daily& d, double m, double before,
                            const std::optional<PersonalBaseline>& baseline, std::size_t curCount,
                            std::size_t prevCount) {
    const QString id = QStringLiteral("fact_") + d.name;
    Change c;
    c.key = QStringLiteral("fitness.") + d.name;
    c.area = d.label;
    c.metric = d.floorKey;
    c.current = m;
    c.previous = before;
    // With a baseline, change() can choose the back_to_usual key. With mean 60 and a threshold of
    // 3.5, going from 65 to 61 is such a return.
    c.baseline = baseline;
    c.scale = 1;
    c.lasted = 2;
    c.needed = 2;
    // The period with fewer days decides: 21 and 14 days with data in a 28-day period give 14 ÷ 28
    // = 0.5.
    c.confidence = std::min(1.0, double(std::min(curCount, prevCount)) / double(f.n));
    c.goal = d.goal;
    c.action = 0.5;
    // Built from the same stem as the ids in daily(), so the two must change together.
    c.factIDs = {id + QStringLiteral("_current"), id + QStringLiteral("_previous"),
                 id + QStringLiteral("_delta")};
    c.summary = d.label + QStringLiteral(" averaged {{") + id + QStringLiteral("_current}}, {{") + id +
                QStringLiteral("_delta}} against the period before.");
    c.backSummary = d.label + QStringLiteral(" averaged {{") + id +
                    QStringLiteral("_current}}, back in your usual range after {{") + id +
                    QStringLiteral("_previous}}.");
    return change(c);
}

// ---- A daily measure: this period's days against the period before
void daily(const Fitness& f, const Daily& d) {
    auto& facts = f.input.registry.facts;
    const auto& values = f.sources.*(d.values);
    std::vector<double> curValues;
    std::vector<double> prevValues;
    for (const QString& day : f.p.current)
        if (const auto it = values.find(day); it != values.end()) {
            curValues.push_back(it->second);
            // Added before the minimum is checked, so a measure with too few days for an average
            // still counts towards coverage.
            f.covered.insert(day);
        }
    for (const QString& day : f.p.previous)
        if (const auto it = values.find(day); it != values.end()) prevValues.push_back(it->second);
    // Five days are the least for an average. The test also guarantees a non-empty list, which the
    // dereferenced mean below relies on.
    if (curValues.size() < 5) {
        f.notes.append(d.label + QStringLiteral(": ") + QString::number(curValues.size()) +
                       QStringLiteral(" days with data, too few."));
        return;
    }
    const double m = *mean(curValues);
    const QString id = QStringLiteral("fact_") + d.name;
    const QString seriesId = QStringLiteral("series_") + d.name + QStringLiteral("_days");
    ReportFact cur = fitnessFact(id + QStringLiteral("_current"), d.label + QStringLiteral(", average this period"),
                          dailyDisplay(d, m), m, d.unit, d.precision, QStringLiteral("mean of days v1"),
                          f.p.from, f.today, d.category);
    cur.samples = qint64(curValues.size());
    cur.series = seriesId;
    cur.date = f.p.from;
    facts.push_back(cur);
    // Registered before the earlier period is checked, so the chart and the current average are
    // kept even when nothing can be compared.
    f.input.registry.series.push_back(dailySeries(f, d, seriesId));

    // The same minimum applies to the period before and protects its mean in the same way.
    if (prevValues.size() < 5) {
        f.notes.append(d.label + QStringLiteral(": ") + QString::number(prevValues.size()) +
                       QStringLiteral(" days with data the period before, too few to compare."));
        return;
    }
    const double before = *mean(prevValues);
    const double delta = m - before;
    parts::add(facts, f.input.registry.pairs,
               parts::weekComparison(
                   cur, f.window(),
                   {.id = id + QStringLiteral("_previous"),
                    .label = d.label + QStringLiteral(", average the period before"),
                    .display = dailyDisplay(d, before),
                    .value = before,
                    .samples = qint64(prevValues.size()),
                    .date = f.p.compareFrom},
                   {.id = id + QStringLiteral("_delta"),
                    .label = QStringLiteral("Change in ") + d.label.toLower(),
                    .display = ReportFormat::signedValue(
                        ReportFormat::shownChange(m, before, d.precision, d.unit), d.precision, d.unit),
                    .value = delta},
                   kMinusBefore));

    const auto baseline = PersonalBaseline::make(values, f.p.compareFrom, 60);
    const double floor = ReportThresholds::floor(d.floorKey);
    // Matches the rule in change() at scale 1, so the threshold reported is the one tested. With a
    // floor of 2 and a spread of 3.5, a change of 3 makes no candidate. Without a baseline the
    // floor stands alone.
    const double threshold = baseline ? std::max(floor, baseline->spread) : floor;
    if (threshold <= std::abs(delta))
        f.input.candidates.push_back(
            dailyChange(f, d, m, before, baseline, curValues.size(), prevValues.size()));
}

} // namespace

ReportInput fitness(const ReportRoutine& routine, const ReportSources& sources, const QString& today) {
    // A shorter routine is widened to 28 days, so a weekly one still reads four weeks and compares
    // them with the period before.
    const qint64 n = std::max<qint64>(routine.periodDays, 28);
    const auto wanted = [&](const char* id) { return routine.data.contains(QLatin1String(id)); };
    ReportInput input;
    std::set<QString> covered;
    QStringList notes;
    // Initialised by position, so the order must follow the fields of Fitness. The last three are
    // references, which is why those locals are declared first.
    const Fitness f{sources, today, n, parts::periods(today, n), input, covered, notes};

    if (wanted("vo2")) vo2(f);
    if (wanted("minutes")) zoneMinutes(f);
    for (const Daily& d : dailyMeasures())
        if (routine.data.contains(d.name)) daily(f, d);

    // The sections run in a different order from the ranking: zone minutes come before the daily
    // measures but rank last. Being stable, the sort keeps candidates of equal rank in the order
    // they were added.
    std::stable_sort(
        input.candidates.begin(), input.candidates.end(),
        [](const ReportCandidate& a, const ReportCandidate& b) { return keyRank(a.key) < keyRank(b.key); });

    // Read only after the sections have filled the set. A day with both a workout and a daily
    // value counts once.
    const auto have = qint64(covered.size());
    ReportFact days =
        fitnessFact(QStringLiteral("fact_days_with_data"), QStringLiteral("Days with fitness data, this period"),
             QString::number(have) + QStringLiteral(" of ") + QString::number(n), double(have),
             QStringLiteral("days"), 0, QStringLiteral("days with any value v1"), f.p.from, today);
    days.samples = have;
    input.registry.facts.push_back(days);

    // Walks the period rather than the set, so the missing days come out in the order of the
    // period.
    QStringList missing;
    for (const QString& day : f.p.current)
        if (!covered.contains(day)) missing.append(day);
    // Moves input away, and f.input refers to the same object, so neither may be read afterwards.
    // The period and the notes are separate and can still be used here.
    return parts::finish(std::move(input), routine,
                         {.coverage = parts::coverage(routine, have, n, QStringLiteral("days"), missing),
                          .from = f.p.from,
                          .to = today,
                          .compareFrom = f.p.compareFrom,
                          .compareTo = f.p.compareTo,
                          .source = kFitnessSource,
                          .notes = notes});
}

} // namespace vitrel::ReportCompute
