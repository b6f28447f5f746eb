#include "report/compute/ReportCompute.h"

#include "common/Text.h"
#include "health/J.h"
#include "report/records/ReportFormat.h"
#include "report/rules/ReportRules.h"
#include "report/rules/ReportThresholds.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

namespace vitrel::ReportCompute {

namespace {

const QString kSource = QStringLiteral("iPhone summaries and nights");

QString wholeWith(double v, const char* unit) {
    return ReportFormat::number(v, 0) + u' ' + QString::fromUtf8(unit);
}

// One date's day and night, as read from the first of each given for it.
struct DayPair {
    const AdvisorDay* day = nullptr;
    const SleepNight* night = nullptr;
};

} // namespace

const std::vector<MonthMetric>& monthMetrics() {
    static const std::vector<MonthMetric> metrics{
        {QStringLiteral("sleep"), QStringLiteral("Sleep"), QStringLiteral("h"), QStringLiteral("hours"),
         QStringLiteral("sleep"), 15,
         [](const AdvisorDay& day, const SleepNight* night) -> std::optional<double> {
             if (night && night->hours) return night->hours;
             return day.sleepHours;
         },
         [](double v) { return ReportFormat::hours(v); }, [](double v) { return ReportFormat::signedMinutes(v); },
         false},
        {QStringLiteral("steps"), QStringLiteral("Steps"), QStringLiteral("steps"), QStringLiteral("count"),
         QStringLiteral("activityEnergy"), 1000,
         [](const AdvisorDay& day, const SleepNight*) -> std::optional<double> {
             if (!day.steps) return std::nullopt;
             return double(*day.steps);
         },
         [](double v) { return wholeWith(v, "steps"); },
         [](double v) { return ReportFormat::signedValue(v, 0, QStringLiteral("steps")); }, false},
        {QStringLiteral("hrv"), QStringLiteral("HRV"), QStringLiteral("ms"), QStringLiteral("ms"),
         QStringLiteral("heartVitals"), 3,
         [](const AdvisorDay& day, const SleepNight*) { return day.hrv; }, [](double v) { return wholeWith(v, "ms"); },
         [](double v) { return ReportFormat::signedValue(v, 0, QStringLiteral("ms")); }, false},
        {QStringLiteral("resting"), QStringLiteral("Resting heart rate"), QStringLiteral("bpm"),
         QStringLiteral("bpm"), QStringLiteral("heartVitals"), 2,
         [](const AdvisorDay& day, const SleepNight*) { return day.restingHeartRate; },
         [](double v) { return wholeWith(v, "bpm"); },
         [](double v) { return ReportFormat::signedValue(v, 0, QStringLiteral("bpm")); }, false},
        {QStringLiteral("workouts"), QStringLiteral("Workout time"), QStringLiteral("min"), QStringLiteral("minutes"),
         QStringLiteral("activityEnergy"), 120,
         [](const AdvisorDay& day, const SleepNight*) -> std::optional<double> {
             if (!day.workouts) return std::nullopt;
             double sum = 0;
             for (const AdvisorWorkout& w : *day.workouts)
                 sum += double(w.minutes);
             return sum;
         },
         [](double v) { return wholeWith(v, "min"); }, [](double v) { return ReportFormat::signedMinutes(v); },
         true},
    };
    return metrics;
}

ReportInput monthReview(const ReportRoutine& routine, const std::vector<SleepNight>& nights,
                        const std::vector<AdvisorDay>& days, const QString& today) {
    const qint64 P = std::max<qint64>(routine.periodDays, 7);
    const QString from = J::shift(today, 1 - P);
    const QString compareFrom = J::shift(today, 1 - 2 * P);
    const QString compareTo = J::shift(today, -P);
    const QStringList reviewDays = dates(compareFrom, today);

    // Every date either table holds, each with the first day and night given
    // for it: the review days and the metrics' histories read from here once.
    std::map<QString, DayPair> table;
    for (const AdvisorDay& day : days) {
        DayPair& p = table[day.date];
        if (!p.day) p.day = &day;
    }
    for (const SleepNight& night : nights) {
        DayPair& p = table[night.date];
        if (!p.night) p.night = &night;
    }
    const auto read = [&](const MonthMetric& m, const QString& date, const DayPair* p) {
        if (p && p->day) return m.read(*p->day, p->night);
        AdvisorDay empty;
        empty.date = date;
        return m.read(empty, p ? p->night : nullptr);
    };
    // The review days' entries, looked up once.
    std::vector<const DayPair*> reviewPairs;
    reviewPairs.reserve(std::size_t(reviewDays.size()));
    for (const QString& d : reviewDays) {
        const auto it = table.find(d);
        reviewPairs.push_back(it == table.end() ? nullptr : &it->second);
    }

    const auto changed = ReportRules::sourceChange(nights, {compareFrom, compareTo}, {from, today});

    std::vector<ReportFact> facts;
    std::vector<ReportSeries> series;
    std::vector<ReportPair> pairs;
    std::vector<ReportCandidate> candidates;
    QStringList notes;
    std::vector<std::pair<QString, double>> steadiness;
    std::vector<bool> dataDay(std::size_t(reviewDays.size()), false);

    for (const MonthMetric& m : monthMetrics()) {
        if (!routine.data.contains(m.key)) continue;

        // ---- Day values
        std::vector<ReportPoint> points;
        std::vector<double> current;
        std::vector<double> previous;
        for (qsizetype i = 0; i < reviewDays.size(); ++i) {
            const QString& d = reviewDays[i];
            const std::optional<double> v = read(m, d, reviewPairs[std::size_t(i)]);
            points.push_back({d, v, std::nullopt, std::nullopt});
            if (!v) continue;
            if (!textLess(d, from)) {
                current.push_back(*v);
                dataDay[std::size_t(i)] = true;
            } else {
                previous.push_back(*v);
            }
        }
        if (current.size() < 5) continue;

        const QString seriesId = QStringLiteral("series_") + m.key + QStringLiteral("_days");
        ReportSeries s;
        s.id = seriesId;
        s.label = m.label + QStringLiteral(" each day");
        s.unit = m.unit;
        s.format = m.format;
        s.points = std::move(points);
        s.currentFrom = from;
        s.previousTo = compareTo;
        s.category = m.category;
        s.source = kSource;
        s.aggregation = m.total ? QStringLiteral("daily total") : QStringLiteral("daily value");
        series.push_back(std::move(s));

        const auto sum = [](const std::vector<double>& v) {
            double t = 0;
            for (double x : v)
                t += x;
            return t;
        };
        const double cur = m.total ? sum(current) : *mean(current);
        const bool hrv = m.key == u"hrv";
        const QString word = hrv ? QStringLiteral("HRV") : m.label.toLower();
        const QString prefix = m.total ? QStringLiteral("Total ") : QStringLiteral("Average ");
        const QString calc = m.total ? QStringLiteral("sum of days v1") : QStringLiteral("mean of days v1");
        const QString id = QStringLiteral("fact_") + m.key;
        const qint64 nCur = qint64(current.size());
        facts.push_back({.id = id + QStringLiteral("_current"),
                         .label = prefix + word + QStringLiteral(", this month"),
                         .display = m.display(cur),
                         .value = cur,
                         .unit = m.unit,
                         .source = kSource,
                         .from = from,
                         .to = today,
                         .samples = nCur,
                         .calc = calc,
                         .category = m.category,
                         .series = seriesId,
                         .date = from});
        facts.push_back({.id = id + QStringLiteral("_days"),
                         .label = m.label + QStringLiteral(": days with data"),
                         .display = QString::number(nCur) + QStringLiteral(" of ") + QString::number(P),
                         .value = double(nCur),
                         .unit = QStringLiteral("days"),
                         .source = kSource,
                         .from = from,
                         .to = today,
                         .samples = nCur,
                         .calc = QStringLiteral("days with a value v1"),
                         .category = m.category});
        if (previous.size() < 5) {
            notes.append(m.label + QStringLiteral(": ") + QString::number(previous.size()) +
                         QStringLiteral(" days with data the month before, too few to compare."));
            continue;
        }
        const double prev = m.total ? sum(previous) : *mean(previous);
        const bool sleep = m.key == u"sleep";
        const double delta = sleep ? (cur - prev) * 60 : cur - prev;
        facts.push_back({.id = id + QStringLiteral("_previous"),
                         .label = prefix + word + QStringLiteral(", the month before"),
                         .display = m.display(prev),
                         .value = prev,
                         .unit = m.unit,
                         .source = kSource,
                         .from = compareFrom,
                         .to = compareTo,
                         .samples = qint64(previous.size()),
                         .calc = calc,
                         .category = m.category,
                         .series = seriesId,
                         .date = compareFrom});
        facts.push_back({.id = id + QStringLiteral("_delta"),
                         .label = QStringLiteral("Change in ") + word,
                         .display = m.displayDelta(delta),
                         .value = delta,
                         .unit = sleep ? QStringLiteral("min") : m.unit,
                         .source = kSource,
                         .from = compareFrom,
                         .to = today,
                         .calc = QStringLiteral("this month minus the month before v1"),
                         .category = m.category});
        pairs.push_back({id + QStringLiteral("_previous"), id + QStringLiteral("_current"), id + QStringLiteral("_delta")});

        // ---- History and baseline, over every date either table holds
        std::map<QString, double> history;
        for (const auto& [date, p] : table)
            if (const auto v = read(m, date, &p)) history.emplace_hint(history.end(), date, *v);
        const auto baseline = PersonalBaseline::make(history, compareFrom, ReportThresholds::baselineDays);
        const double scale = sleep ? 60.0 : m.total ? double(P) : 1.0;

        double threshold = m.floor;
        if (baseline && scale * baseline->spread > m.floor) threshold = scale * baseline->spread;
        steadiness.emplace_back(m.label, std::abs(delta) / threshold);

        bool lasting = m.total;
        if (!m.total) {
            const std::size_t h = current.size() / 2;
            const std::vector<double> later(current.end() - std::ptrdiff_t(h), current.end());
            const auto laterMean = mean(later);
            lasting = laterMean && (cur - prev) * (*laterMean - prev) > 0;
        }

        if (hrv) {
            if (changed) {
                notes.append(QStringLiteral("HRV held back: your source changed on ") +
                             ReportFormat::day(changed->date) + QStringLiteral(" (") + changed->before +
                             QStringLiteral(" to ") + changed->after + QStringLiteral(")."));
                continue;
            }
            if (const auto range = ReportRules::hrvRange(history, today)) {
                const double week = std::exp(range->current);
                facts.push_back({.id = QStringLiteral("fact_hrv_week"),
                                 .label = QStringLiteral("HRV, average of the last 7 days"),
                                 .display = wholeWith(week, "ms"),
                                 .value = week,
                                 .unit = QStringLiteral("ms"),
                                 .source = kSource,
                                 .from = J::shift(today, -6),
                                 .to = today,
                                 .calc = QStringLiteral("mean of ln HRV over 7 days v1"),
                                 .category = QStringLiteral("heartVitals")});
                facts.push_back({.id = QStringLiteral("fact_hrv_range"),
                                 .label = QStringLiteral("Your normal range (60 days of 7-day averages, log scale)"),
                                 .display = ReportFormat::number(std::exp(range->low), 0) + QStringLiteral(" to ") +
                                            wholeWith(std::exp(range->high), "ms"),
                                 .unit = QStringLiteral("ms"),
                                 .source = kSource,
                                 .from = J::shift(today, -66),
                                 .to = J::shift(today, -7),
                                 .calc = QStringLiteral("mean \u00B1 0.75 SD of ln HRV v1"),
                                 .category = QStringLiteral("heartVitals")});
                const bool below = range->current < range->low;
                const bool above = range->current > range->high;
                if (below || above) {
                    ReportCandidate c;
                    c.key = below ? QStringLiteral("month.hrv.below_range") : QStringLiteral("month.hrv.above_range");
                    c.area = QStringLiteral("HRV");
                    c.direction = below ? ReportCandidate::Direction::down : ReportCandidate::Direction::up;
                    c.size = 1;
                    c.threshold = 1;
                    c.lastedDays = 1;
                    c.neededDays = 1;
                    c.confidence = std::min(1.0, double(nCur) / double(P));
                    c.goalRelevance = 0.7;
                    c.actionability = 0.6;
                    c.factIDs = {QStringLiteral("fact_hrv_week"), QStringLiteral("fact_hrv_range"),
                                 QStringLiteral("fact_hrv_current")};
                    // The copy check refuses digits no fact holds: the span is a word.
                    c.summary = QStringLiteral("Your seven-day HRV was {{fact_hrv_week}}, ") +
                                (below ? QStringLiteral("below") : QStringLiteral("above")) +
                                QStringLiteral(" your normal range of {{fact_hrv_range}}.");
                    c.rule = QStringLiteral("HRV counts when the 7-day average (log scale) leaves your normal range: "
                                            "mean \u00B1 0.75 SD of the same average over the 60 days before.");
                    candidates.push_back(std::move(c));
                }
                continue;
            }
        }

        Change c;
        c.key = QStringLiteral("month.") + m.key;
        c.area = m.label;
        c.metric = m.key;
        c.current = m.total ? cur / double(P) : cur;
        c.previous = m.total ? prev / double(P) : prev;
        c.baseline = baseline;
        c.scale = scale;
        c.lasted = lasting ? 2 : 1;
        c.needed = 2;
        c.confidence = std::min(1.0, double(std::min(current.size(), previous.size())) / double(P));
        c.goal = 0.7;
        c.action = 0.6;
        c.factIDs = {id + QStringLiteral("_current"), id + QStringLiteral("_previous"), id + QStringLiteral("_delta")};
        c.summary = prefix + word + QStringLiteral(" was {{") + id + QStringLiteral("_current}} this month, {{") + id +
                    QStringLiteral("_delta}} against the month before.");
        c.backSummary = prefix + word + QStringLiteral(" was {{") + id +
                        QStringLiteral("_current}} this month, back in your usual range after {{") + id +
                        QStringLiteral("_previous}} the month before.");
        candidates.push_back(change(c));
    }

    // ---- Steadiest area: the smallest change against its threshold, earlier on ties
    if (!steadiness.empty()) {
        const auto best = std::min_element(steadiness.begin(), steadiness.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        if (best->second < 1)
            facts.push_back({.id = QStringLiteral("fact_steadiest"),
                             .label = QStringLiteral("Steadiest area"),
                             .display = best->first,
                             .source = kSource,
                             .from = compareFrom,
                             .to = today,
                             .calc = QStringLiteral("smallest change against its threshold v1")});
    }

    QStringList missing;
    qint64 have = 0;
    for (qsizetype i = 0; i < reviewDays.size(); ++i) {
        if (textLess(reviewDays[i], from)) continue;
        if (dataDay[std::size_t(i)]) ++have;
        else missing.append(reviewDays[i]);
    }
    facts.push_back({.id = QStringLiteral("fact_days_with_data"),
                     .label = QStringLiteral("Days with any data, this month"),
                     .display = QString::number(have) + QStringLiteral(" of ") + QString::number(P),
                     .value = double(have),
                     .unit = QStringLiteral("days"),
                     .source = kSource,
                     .from = from,
                     .to = today,
                     .samples = have,
                     .calc = QStringLiteral("days with any value v1")});

    ReportInput input;
    input.registry.facts = std::move(facts);
    input.registry.series = std::move(series);
    input.registry.actions = routine.allowedActions();
    input.registry.pairs = std::move(pairs);
    input.candidates = std::move(candidates);
    input.coverage = {have, std::min(P, routine.gate.minimumDays), QStringLiteral("days"), missing};
    input.from = from;
    input.to = today;
    input.compareFrom = compareFrom;
    input.compareTo = compareTo;
    input.source = kSource;
    input.notes = notes;
    return input;
}

} // namespace vitrel::ReportCompute
