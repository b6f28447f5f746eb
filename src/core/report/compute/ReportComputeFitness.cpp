#include "common/Numbers.h"
#include "health/J.h"
#include "report/compute/ReportCompute.h"
#include "report/compute/ReportComputeParts.h"
#include "report/compute/ReportComputeBody.h"
#include "report/records/ReportFormat.h"
#include "report/rules/ReportGuides.h"
#include "report/rules/ReportThresholds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace vitrel::ReportCompute {
namespace {

const QString kSource = QStringLiteral("iPhone summaries and workouts");

// One of the two daily measures read the same way.
struct Daily {
    QString name;
    QString label;
    const std::map<QString, double> ReportSources::* values;
    QString floorKey;
    QString unit;
    int precision;
    QString category;
    QString seriesSource;
    double goal;
};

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
        if (it == sources.zones.end()) continue;
        const auto& z = it->second;
        w.zone2 += z[1];
        w.moderate += z[1] + z[2];
        w.vigorous += z[3] + z[4];
        for (double m : z) w.total += m;
    }
    const double f = 7.0 / double(days.isEmpty() ? 1 : days.size());
    w.zone2 *= f;
    w.moderate *= f;
    w.vigorous *= f;
    return w;
}

ReportFact fact(QString id, QString label, QString display, std::optional<double> value, QString unit,
                qint64 precision, QString calc, std::optional<QString> from = std::nullopt,
                std::optional<QString> to = std::nullopt, std::optional<QString> category = std::nullopt) {
    return parts::fact(std::move(id), std::move(label), std::move(display), value, std::move(unit), precision,
                       kSource, std::move(calc), std::move(from), std::move(to), std::move(category));
}

QString minutes(double v) { return ReportFormat::number(v, 0) + QStringLiteral(" min"); }

QString dailyDisplay(const Daily& d, double x) {
    return (d.precision == 1 ? fixed(x, 1) : ReportFormat::number(x, 0)) + u' ' + d.unit;
}

int keyRank(const QString& key) {
    static const QStringList prefixes{QStringLiteral("fitness.vo2"), QStringLiteral("fitness.walking"),
                                      QStringLiteral("fitness.resting"), QStringLiteral("fitness.zone2")};
    for (int i = 0; i < prefixes.size(); ++i)
        if (key.startsWith(prefixes[i])) return i;
    return int(prefixes.size());
}

} // namespace

ReportInput fitness(const ReportRoutine& routine, const ReportSources& sources, const QString& today) {
    const qint64 n = std::max<qint64>(routine.periodDays, 28);
    const auto [from, compareFrom, compareTo, current, previous] = parts::periods(today, n);
    const auto wanted = [&](const char* id) { return routine.data.contains(QLatin1String(id)); };

    ReportInput input;
    auto& facts = input.registry.facts;
    std::set<QString> covered;
    QStringList notes;

    if (wanted("vo2")) {
        const QString start = J::shift(today, -89);
        const QString mid = J::shift(today, -44);
        std::vector<std::pair<QString, double>> readings;
        for (const auto& [day, value] : sources.vo2)
            if (day >= start && day <= today) readings.emplace_back(day, value);
        std::vector<double> later;
        std::vector<double> earlier;
        for (const auto& [day, value] : readings) (day >= mid ? later : earlier).push_back(value);
        const double readingsFloor = ReportThresholds::floor(QStringLiteral("vo2_readings"));
        const qint64 minReadings = std::isfinite(readingsFloor) ? qint64(readingsFloor) : 0;

        if (!readings.empty()) {
            ReportSeries s;
            s.id = QStringLiteral("series_vo2");
            s.label = QStringLiteral("VO\u2082max readings, last 90 days");
            s.unit = QStringLiteral("mL/kg/min");
            s.format = QStringLiteral("count");
            for (const auto& [day, value] : readings) s.points.push_back(ReportPoint{day, value, {}, {}});
            s.currentFrom = mid;
            s.previousTo = J::shift(mid, -1);
            s.category = QStringLiteral("bodyComposition");
            s.source = QStringLiteral("Apple Watch estimates via the iPhone");
            s.aggregation = QStringLiteral("each reading");
            input.registry.series.push_back(s);
            const auto count = qint64(readings.size());
            facts.push_back(fact(QStringLiteral("fact_vo2_readings"),
                                 QStringLiteral("VO\u2082max readings in the last 90 days"),
                                 QString::number(count) + QStringLiteral(" readings"), double(count),
                                 QStringLiteral("readings"), 0, QStringLiteral("count v1"), start, today,
                                 QStringLiteral("bodyComposition")));
        }

        const auto laterMean = qint64(later.size()) >= minReadings ? mean(later) : std::nullopt;
        const auto earlierMean = qint64(earlier.size()) >= minReadings ? mean(earlier) : std::nullopt;
        if (laterMean && earlierMean) {
            const double delta = *laterMean - *earlierMean;
            const double floor = ReportThresholds::floor(QStringLiteral("vo2_floor"));
            const QString unit = QStringLiteral("mL/kg/min");
            const QString body = QStringLiteral("bodyComposition");
            ReportFact cur = fact(QStringLiteral("fact_vo2_current"), QStringLiteral("VO\u2082max, average of the last 45 days"),
                                  fixed(*laterMean, 1), *laterMean, unit, 1, QStringLiteral("mean of readings v1"),
                                  mid, today, body);
            cur.samples = qint64(later.size());
            cur.series = QStringLiteral("series_vo2");
            cur.date = mid;
            facts.push_back(cur);
            ReportFact prev = fact(QStringLiteral("fact_vo2_previous"),
                                   QStringLiteral("VO\u2082max, average of the 45 days before"), fixed(*earlierMean, 1),
                                   *earlierMean, unit, 1, QStringLiteral("mean of readings v1"), start,
                                   J::shift(mid, -1), body);
            prev.samples = qint64(earlier.size());
            prev.series = QStringLiteral("series_vo2");
            prev.date = start;
            facts.push_back(prev);
            facts.push_back(fact(QStringLiteral("fact_vo2_delta"), QStringLiteral("Change in VO\u2082max"),
                                 ReportFormat::signedValue(delta, 1, QString()), delta, unit, 1,
                                 QStringLiteral("later half minus earlier half v1"), start, today, body));
            ReportFact floorFact = fact(QStringLiteral("fact_vo2_floor"),
                                        QStringLiteral("Smallest VO\u2082max change counted (watch noise)"),
                                        fixed(floor, 2), floor, unit, 2, QStringLiteral("fixed floor v1"));
            floorFact.source = QStringLiteral("Sorvane research, 2026-10-13");
            facts.push_back(floorFact);
            input.registry.pairs.push_back(ReportPair{QStringLiteral("fact_vo2_previous"),
                                                      QStringLiteral("fact_vo2_current"),
                                                      QStringLiteral("fact_vo2_delta")});
            if (floor <= std::abs(delta)) {
                ReportCandidate c;
                c.key = delta > 0 ? QStringLiteral("fitness.vo2.up") : QStringLiteral("fitness.vo2.down");
                c.area = QStringLiteral("VO\u2082max");
                c.direction = delta > 0 ? ReportCandidate::Direction::up : ReportCandidate::Direction::down;
                c.size = std::abs(delta);
                c.threshold = floor;
                c.lastedDays = 2;
                c.neededDays = 2;
                c.confidence = std::min(1.0, double(std::min(later.size(), earlier.size())) / 5.0);
                c.goalRelevance = 0.8;
                c.actionability = 0.6;
                c.factIDs = {QStringLiteral("fact_vo2_current"), QStringLiteral("fact_vo2_previous"),
                             QStringLiteral("fact_vo2_delta"), QStringLiteral("fact_vo2_readings")};
                c.summary = QStringLiteral("Your VO\u2082max averaged {{fact_vo2_current}} over the last 45 days, "
                                           "{{fact_vo2_delta}} against the 45 days before.");
                c.rule = QStringLiteral("VO\u2082max counts when the later half of 90 days differs from the earlier "
                                        "half by ") +
                         fixed(floor, 2) + QStringLiteral(" mL/kg/min or more, with ") + QString::number(minReadings) +
                         QStringLiteral(" readings or more in each half (Apple Watch noise).");
                input.candidates.push_back(c);
            }
        } else {
            notes.append(QStringLiteral("VO\u2082max: ") + QString::number(earlier.size()) + QStringLiteral(" and ") +
                         QString::number(later.size()) +
                         QStringLiteral(" readings in the two halves of 90 days, fewer than ") +
                         QString::number(minReadings) + QStringLiteral(" each, so no trend."));
        }
    }

    if (wanted("minutes")) {
        const Week cur = week(sources, current);
        const Week prev = week(sources, previous);
        qint64 zoneDays = 0;
        for (const QString& day : current)
            if (sources.zones.contains(day)) {
                covered.insert(day);
                ++zoneDays;
            }
        const double zoneFloor = ReportThresholds::floor(QStringLiteral("zone_minutes"));
        if (cur.total < zoneFloor) {
            notes.append(QStringLiteral("Zone minutes: ") + ReportFormat::number(cur.total, 0) +
                         QStringLiteral(" min in recorded workouts this period, too few to read the mix."));
        } else {
            const double guide = ReportThresholds::floor(QStringLiteral("who_moderate"));
            const double activity = cur.moderate + 2 * cur.vigorous;
            const QString cat = QStringLiteral("activityEnergy");
            facts.push_back(fact(QStringLiteral("fact_zone2_week"),
                                 QStringLiteral("Zone 2 minutes a week, recorded workouts only"), minutes(cur.zone2),
                                 cur.zone2, QStringLiteral("min"), 0,
                                 QStringLiteral("zone 2 minutes \u00d7 7 \u00f7 days v1"), from, today, cat));
            facts.push_back(fact(QStringLiteral("fact_moderate_week"),
                                 QStringLiteral("Moderate minutes a week (zones 2\u20133)"), minutes(cur.moderate),
                                 cur.moderate, QStringLiteral("min"), 0,
                                 QStringLiteral("zones 2\u20133 \u00d7 7 \u00f7 days v1"), from, today, cat));
            facts.push_back(fact(QStringLiteral("fact_vigorous_week"),
                                 QStringLiteral("Vigorous minutes a week (zones 4\u20135)"), minutes(cur.vigorous),
                                 cur.vigorous, QStringLiteral("min"), 0,
                                 QStringLiteral("zones 4\u20135 \u00d7 7 \u00f7 days v1"), from, today, cat));
            facts.push_back(fact(QStringLiteral("fact_activity_week"),
                                 QStringLiteral("Activity a week, recorded workouts only (moderate plus twice vigorous)"),
                                 minutes(activity), activity, QStringLiteral("min"), 0,
                                 QStringLiteral("moderate + 2 \u00d7 vigorous v1"), from, today, cat));
            ReportFact guideFact = fact(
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

            if (prev.total >= zoneFloor) {
                const double prevActivity = prev.moderate + 2 * prev.vigorous;
                const QString minusBefore = QStringLiteral("this period minus the one before v1");
                facts.push_back(fact(QStringLiteral("fact_activity_week_previous"),
                                     QStringLiteral("Activity a week, recorded workouts only, the period before"),
                                     minutes(prevActivity), prevActivity, QStringLiteral("min"), 0,
                                     QStringLiteral("moderate + 2 \u00d7 vigorous v1"), compareFrom, compareTo, cat));
                facts.push_back(fact(QStringLiteral("fact_activity_week_delta"),
                                     QStringLiteral("Change in activity, recorded workouts only"),
                                     ReportFormat::signedMinutes(activity - prevActivity), activity - prevActivity,
                                     QStringLiteral("min"), 0, minusBefore, compareFrom, today, cat));
                input.registry.pairs.push_back(ReportPair{QStringLiteral("fact_activity_week_previous"),
                                                          QStringLiteral("fact_activity_week"),
                                                          QStringLiteral("fact_activity_week_delta")});
                facts.push_back(fact(QStringLiteral("fact_zone2_week_previous"),
                                     QStringLiteral("Zone 2 minutes a week, the period before"), minutes(prev.zone2),
                                     prev.zone2, QStringLiteral("min"), 0,
                                     QStringLiteral("zone 2 minutes \u00d7 7 \u00f7 days v1"), compareFrom, compareTo,
                                     cat));
                facts.push_back(fact(QStringLiteral("fact_zone2_week_delta"),
                                     QStringLiteral("Change in zone 2 minutes a week"),
                                     ReportFormat::signedMinutes(cur.zone2 - prev.zone2), cur.zone2 - prev.zone2,
                                     QStringLiteral("min"), 0, minusBefore, compareFrom, today, cat));
                input.registry.pairs.push_back(ReportPair{QStringLiteral("fact_zone2_week_previous"),
                                                          QStringLiteral("fact_zone2_week"),
                                                          QStringLiteral("fact_zone2_week_delta")});
                if (ReportThresholds::floor(QStringLiteral("zone2_week")) <= std::abs(cur.zone2 - prev.zone2)) {
                    Change c;
                    c.key = QStringLiteral("fitness.zone2");
                    c.area = QStringLiteral("Zone 2 minutes in recorded workouts");
                    c.metric = QStringLiteral("zone2_week");
                    c.current = cur.zone2;
                    c.previous = prev.zone2;
                    c.scale = 1;
                    c.lasted = 2;
                    c.needed = 2;
                    c.confidence = std::min(1.0, double(zoneDays) / double(n) + 0.5);
                    c.goal = 0.5;
                    c.action = 0.6;
                    c.factIDs = {QStringLiteral("fact_zone2_week"), QStringLiteral("fact_zone2_week_previous"),
                                 QStringLiteral("fact_zone2_week_delta")};
                    c.summary = QStringLiteral("Zone 2 minutes in recorded workouts were {{fact_zone2_week}} a week, "
                                               "{{fact_zone2_week_delta}} against the period before.");
                    c.backSummary = QStringLiteral("Zone 2 minutes in recorded workouts were {{fact_zone2_week}} a "
                                                   "week, back in your usual range.");
                    input.candidates.push_back(change(c));
                }
            }
        }
    }

    for (const Daily& d : dailyMeasures()) {
        if (!routine.data.contains(d.name)) continue;
        const auto& values = sources.*(d.values);
        std::vector<double> curValues;
        std::vector<double> prevValues;
        for (const QString& day : current)
            if (const auto it = values.find(day); it != values.end()) {
                curValues.push_back(it->second);
                covered.insert(day);
            }
        for (const QString& day : previous)
            if (const auto it = values.find(day); it != values.end()) prevValues.push_back(it->second);
        if (curValues.size() < 5) {
            notes.append(d.label + QStringLiteral(": ") + QString::number(curValues.size()) +
                         QStringLiteral(" days with data, too few."));
            continue;
        }
        const double m = *mean(curValues);
        const QString seriesId = QStringLiteral("series_") + d.name + QStringLiteral("_days");
        ReportFact cur = fact(QStringLiteral("fact_") + d.name + QStringLiteral("_current"),
                              d.label + QStringLiteral(", average this period"), dailyDisplay(d, m), m, d.unit,
                              d.precision, QStringLiteral("mean of days v1"), from, today, d.category);
        cur.samples = qint64(curValues.size());
        cur.series = seriesId;
        cur.date = from;
        facts.push_back(cur);

        ReportSeries s;
        s.id = seriesId;
        s.label = d.label + QStringLiteral(" each day");
        s.unit = d.unit;
        s.format = QStringLiteral("count");
        for (const QStringList* list : {&previous, &current})
            for (const QString& day : *list) {
                const auto it = values.find(day);
                s.points.push_back(ReportPoint{day, it == values.end() ? std::nullopt : std::optional(it->second),
                                               std::nullopt, std::nullopt});
            }
        s.currentFrom = from;
        s.previousTo = compareTo;
        s.category = d.category;
        s.source = d.seriesSource;
        s.aggregation = QStringLiteral("daily value");
        input.registry.series.push_back(s);

        if (prevValues.size() < 5) {
            notes.append(d.label + QStringLiteral(": ") + QString::number(prevValues.size()) +
                         QStringLiteral(" days with data the period before, too few to compare."));
            continue;
        }
        const double before = *mean(prevValues);
        const double delta = m - before;
        ReportFact prev = fact(QStringLiteral("fact_") + d.name + QStringLiteral("_previous"),
                               d.label + QStringLiteral(", average the period before"), dailyDisplay(d, before), before,
                               d.unit, d.precision, QStringLiteral("mean of days v1"), compareFrom, compareTo,
                               d.category);
        prev.samples = qint64(prevValues.size());
        prev.series = seriesId;
        prev.date = compareFrom;
        facts.push_back(prev);
        facts.push_back(fact(QStringLiteral("fact_") + d.name + QStringLiteral("_delta"),
                             QStringLiteral("Change in ") + d.label.toLower(),
                             ReportFormat::signedValue(delta, d.precision, d.unit), delta, d.unit, d.precision,
                             QStringLiteral("this period minus the one before v1"), compareFrom, today, d.category));
        input.registry.pairs.push_back(ReportPair{QStringLiteral("fact_") + d.name + QStringLiteral("_previous"),
                                                  QStringLiteral("fact_") + d.name + QStringLiteral("_current"),
                                                  QStringLiteral("fact_") + d.name + QStringLiteral("_delta")});

        const auto baseline = PersonalBaseline::make(values, compareFrom, 60);
        const double floor = ReportThresholds::floor(d.floorKey);
        const double threshold = baseline ? std::max(floor, baseline->spread) : floor;
        if (threshold <= std::abs(delta)) {
            Change c;
            c.key = QStringLiteral("fitness.") + d.name;
            c.area = d.label;
            c.metric = d.floorKey;
            c.current = m;
            c.previous = before;
            c.baseline = baseline;
            c.scale = 1;
            c.lasted = 2;
            c.needed = 2;
            c.confidence =
                std::min(1.0, double(std::min(curValues.size(), prevValues.size())) / double(n));
            c.goal = d.goal;
            c.action = 0.5;
            c.factIDs = {QStringLiteral("fact_") + d.name + QStringLiteral("_current"),
                         QStringLiteral("fact_") + d.name + QStringLiteral("_previous"),
                         QStringLiteral("fact_") + d.name + QStringLiteral("_delta")};
            c.summary = d.label + QStringLiteral(" averaged {{fact_") + d.name + QStringLiteral("_current}}, {{fact_") +
                        d.name + QStringLiteral("_delta}} against the period before.");
            c.backSummary = d.label + QStringLiteral(" averaged {{fact_") + d.name +
                            QStringLiteral("_current}}, back in your usual range after {{fact_") + d.name +
                            QStringLiteral("_previous}}.");
            input.candidates.push_back(change(c));
        }
    }

    std::stable_sort(input.candidates.begin(), input.candidates.end(),
                     [](const ReportCandidate& a, const ReportCandidate& b) { return keyRank(a.key) < keyRank(b.key); });

    const auto have = qint64(covered.size());
    ReportFact days = fact(QStringLiteral("fact_days_with_data"), QStringLiteral("Days with fitness data, this period"),
                           QString::number(have) + QStringLiteral(" of ") + QString::number(n), double(have),
                           QStringLiteral("days"), 0, QStringLiteral("days with any value v1"), from, today);
    days.samples = have;
    facts.push_back(days);

    QStringList missing;
    for (const QString& day : current)
        if (!covered.contains(day)) missing.append(day);
    input.registry.actions = routine.allowedActions();
    input.coverage = ReportCoverage{have, std::min(n, routine.gate.minimumDays), QStringLiteral("days"), missing};
    input.from = from;
    input.to = today;
    input.compareFrom = compareFrom;
    input.compareTo = compareTo;
    input.source = kSource;
    input.notes = notes;
    return input;
}

} // namespace vitrel::ReportCompute
