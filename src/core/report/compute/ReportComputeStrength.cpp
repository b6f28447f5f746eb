/*
 * Builds the strength report: how many days a week had a strength session, and how protein on
 * those days compares with other days. One tally of the period and of the four weeks before it is
 * made first, and the later steps take their dates and counts from it, so facts, chart and
 * coverage speak of the same days. The routine's data list decides which of the two parts run.
 * Each part adds facts to the registry, and the strength-day part then adds candidates that cite
 * those facts by id, so the ids must agree. At the end the input is handed to parts::finish with
 * the dates, coverage and notes.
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
#include <cmath>

namespace vitrel::ReportCompute {
namespace {

const QString kStrengthSource = QStringLiteral("iPhone workouts and log");
const QString kStrengthFood = QStringLiteral("iPhone food log");

// The finite check is needed because infinity equals its own floor and would otherwise pass as a
// whole number.
bool isWhole(double x) {
    return std::isfinite(x) && x == std::floor(x);
}

// "1 day", "3 days", "1.5 days".
QString daysText(double x) {
    // Whole values drop the decimal and take the singular at exactly 1. If roundedInt yields no
    // number, the missing mark takes its place.
    if (isWhole(x)) {
        const auto n = roundedInt(x);
        if (!n) return ReportFormat::missing() + QStringLiteral(" days");
        return QString::number(*n) + (*n == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
    }
    return fixed(x, 1) + QStringLiteral(" days");
}

// A day that is not in the map counts as zero sessions.
qint64 sessionsOn(const ReportSources& s, const QString& day) {
    const auto it = s.strength.find(day);
    return it == s.strength.end() ? 0 : it->second;
}

// Two sessions on one day still make one strength day, which is why days and sessions are tallied
// apart.
bool strengthDay(const ReportSources& s, const QString& day) {
    return sessionsOn(s, day) >= 1;
}

using parts::fact;

// ---- The period: its strength days and sessions, and the four weeks before it
struct Tally {
    // Length of the period in days, at least 7, so it can be divided by.
    qint64 n = 0;
    QString today;
    QString from;
    // The usual span is the 28 days that end the day before the period starts, so the two never
    // share a day.
    QString usualFrom;
    QString usualTo;
    qint64 strengthDays = 0;
    qint64 sessions = 0;
    double minutes = 0;
    qint64 covered = 0; // days with any row or session
    // Days of the period with neither a row nor a strength entry, passed on for the coverage.
    QStringList missing;
    // Strength days out of the 28 usual days, not yet per week; sessions divides them by 4.
    qint64 usualDays = 0;
    // Covered days as a share of the period, from 0 to 1. It scales the candidates' confidence, so
    // gaps in the data weaken a finding instead of hiding it.
    double coverageConfidence = 0;
};

Tally tallyOf(const ReportRoutine& routine, const ReportSources& sources, const QString& today) {
    Tally t;
    // A shorter period is widened to a full week. Otherwise one strength day in a two-day period
    // would read as 3.5 days a week.
    t.n = std::max<qint64>(routine.periodDays, 7);
    t.today = today;
    // Today belongs to the period, hence 1 - n. For n = 7 the period runs from 6 days back to
    // today, and the usual span from 34 to 7 days back.
    t.from = Days::shift(today, 1 - t.n);
    t.usualFrom = Days::shift(t.from, -28);
    t.usualTo = Days::shift(t.from, -1);
    for (const QString& day : dates(t.from, today)) {
        if (strengthDay(sources, day)) ++t.strengthDays;
        t.sessions += sessionsOn(sources, day);
        if (const auto it = sources.strengthMinutes.find(day); it != sources.strengthMinutes.end())
            t.minutes += it->second;
        // An entry in the strength map covers the day even when no other row exists for it, so a
        // session logged alone is not reported as missing data.
        if (sources.rowDates.contains(day) || sources.strength.contains(day))
            ++t.covered;
        else
            t.missing.append(day);
    }
    for (const QString& day : dates(t.usualFrom, t.usualTo))
        if (strengthDay(sources, day)) ++t.usualDays;
    t.coverageConfidence = std::min(1.0, double(t.covered) / double(t.n));
    return t;
}

const QString kNow = QStringLiteral("activityEnergy");

// The strength days of each week, counted back from today, against the
// general guide: the weeks of the usual four, then those of the period. Its
// "before" part is the usual the facts compare with and its "now" part the
// period, so a chart of it names the same days as the report's receipt.
ReportSeries weeksSeries(const ReportSources& sources, const Tally& t, double guide) {
    const QString& today = t.today;
    ReportSeries weeks;
    weeks.id = QStringLiteral("series_strength_weeks");
    weeks.label = QStringLiteral("Strength days each week");
    weeks.unit = QStringLiteral("days");
    weeks.format = QStringLiteral("count");
    // Rounds the 28 usual days plus the period up to whole weeks. A period of 7 gives 41 / 7 = 5
    // weeks; one of 10 gives 44 / 7 = 6 weeks, so the oldest week then starts a few days before
    // the usual span.
    const qint64 count = (28 + t.n + 6) / 7;
    // Runs from the oldest week to the newest, so the points are in date order. Each week ends a
    // multiple of 7 days before today, which makes the last point a full week ending today.
    for (qint64 k = count - 1; k >= 0; --k) {
        const QString end = Days::shift(today, -7 * k);
        const QString start = Days::shift(end, -6);
        qint64 count = 0;
        for (const QString& day : dates(start, end))
            if (strengthDay(sources, day)) ++count;
        weeks.points.push_back(ReportPoint{start, double(count), std::nullopt, std::nullopt});
    }
    // These two dates split the chart into its earlier and current part and come from the tally,
    // so they follow the facts and not the week edges.
    weeks.currentFrom = t.from;
    weeks.previousTo = t.usualTo;
    // The band reaches from the guide to 7, the most strength days a week can have.
    weeks.bandLow = guide;
    weeks.bandHigh = 7.0;
    weeks.category = kNow;
    weeks.source = kStrengthSource;
    weeks.aggregation = QStringLiteral("days with a strength session, per week");
    weeks.bandLabel = QStringLiteral("A general guide: two days a week or more (WHO 2020)");
    return weeks;
}

// The days a week against the general guide, then against the usual four weeks.
void sessionFindings(const Tally& t, double perWeek, double usual, double guide,
                     std::vector<ReportCandidate>& out) {
    // Adds at most one candidate about the guide and, independently, one about the change, so the
    // same week can yield both.
    const double change = perWeek - usual;
    const double changeFloor = ReportThresholds::floor(QStringLiteral("strength_change"));
    const QStringList guideFacts{QStringLiteral("fact_strength_days"), QStringLiteral("fact_strength_guide"),
                                 QStringLiteral("fact_strength_usual")};
    const QString guideRule = QStringLiteral(
        "Read against the WHO general guide: muscle-strengthening on two or more days a week.");
    // Fixes the title and the output list that the findings share. The texts are taken by value
    // and moved on, as each call builds them afresh.
    auto candidate = [&](QString key, ReportCandidate::Direction direction, double size, double threshold,
                         double confidence, double goal, double action, QStringList facts, QString summary,
                         QString rule) {
        out.push_back(parts::finding(std::move(key), QStringLiteral("Strength days"), direction, size,
                                     threshold, confidence, goal, action, std::move(facts),
                                     std::move(summary), std::move(rule)));
    };
    // Below the guide the size is the missing days: 1 day a week against a guide of 2 gives 1,
    // over the threshold of 0.5.
    if (perWeek < guide) {
        candidate(QStringLiteral("strength.days.below_guide"), ReportCandidate::Direction::down,
                  guide - perWeek, 0.5, t.coverageConfidence, 0.8, 0.9, guideFacts,
                  QStringLiteral("You trained strength on {{fact_strength_days}}, against a general guide of "
                                 "{{fact_strength_guide}}."),
                  guideRule);
    } else if (usual < guide) {
        // Reached when the period meets the guide but the usual weeks did not, so the change is a
        // rise: from a usual 1.25 to 2 it is 0.75. When both meet the guide there is no news and
        // no candidate.
        candidate(QStringLiteral("strength.days.on_guide"), ReportCandidate::Direction::up, change, 0.5,
                  t.coverageConfidence, 0.8, 0.6, guideFacts,
                  QStringLiteral("You trained strength on {{fact_strength_days}}, up to the general guide of "
                                 "{{fact_strength_guide}} from a usual {{fact_strength_usual}}."),
                  guideRule);
    }
    // A change exactly at the floor counts, in either direction. The size is its absolute value,
    // and the sign picks the key and the direction.
    if (changeFloor <= std::abs(change)) {
        const bool up = change > 0;
        // Cuts the floor to a whole number for the rule text alone; the comparison above uses it
        // in full. Converting a non-finite double to an integer is undefined in C++, hence the
        // check.
        const auto floorDays = std::isfinite(changeFloor) ? qint64(changeFloor) : 0;
        candidate(
            up ? QStringLiteral("strength.days.up") : QStringLiteral("strength.days.down"),
            up ? ReportCandidate::Direction::up : ReportCandidate::Direction::down, std::abs(change),
            changeFloor, 0.9 * t.coverageConfidence, 0.7, 0.7,
            {QStringLiteral("fact_strength_days"), QStringLiteral("fact_strength_usual"),
             QStringLiteral("fact_strength_change")},
            QStringLiteral("Strength days were {{fact_strength_days}}, {{fact_strength_change}} against "
                           "your usual {{fact_strength_usual}}."),
            QStringLiteral("Counted when strength days a week differ from your four-week usual by ") +
                QString::number(floorDays) + QStringLiteral(" day or more."));
    }
}

// ---- Sessions: days a week against the general guide and the usual four weeks
void sessions(const Tally& t, const ReportRoutine& routine, const ReportSources& sources,
              ReportInput& input) {
    auto& facts = input.registry.facts;
    // Scales the count to a week, so periods of different length compare: 3 strength days in 14
    // days give 1.5. With n = 7 it is the plain count.
    const double perWeek = double(t.strengthDays) / (double(t.n) / 7.0);
    // Four weeks, so a quarter of the count: 5 strength days give a usual of 1.25.
    const double usual = double(t.usualDays) * 0.25;
    const double change = perWeek - usual;
    const double guide = ReportThresholds::floor(QStringLiteral("who_strength"));

    ReportFact days =
        fact(QStringLiteral("fact_strength_days"),
             routine.periodDays < 8 ? QStringLiteral("Strength days, this week")
                                    : QStringLiteral("Strength days a week, this period"),
             daysText(perWeek), perWeek, QStringLiteral("days"), isWhole(perWeek) ? 0 : 1, kStrengthSource,
             QStringLiteral("days with a strength session \u00f7 weeks v1"), t.from, t.today, kNow);
    // Must match the id that weeksSeries sets, as this name is what ties the fact to its chart.
    days.series = QStringLiteral("series_strength_weeks");
    facts.push_back(days);
    facts.push_back(
        fact(QStringLiteral("fact_strength_sessions"), QStringLiteral("Strength sessions, this period"),
             QString::number(t.sessions) + QStringLiteral(" sessions"), double(t.sessions),
             QStringLiteral("sessions"), 0, kStrengthSource, QStringLiteral("count v1"), t.from, t.today, kNow));
    // Sessions may come without a duration, so a sum of zero is left out and not shown as 0
    // minutes.
    if (t.minutes > 0)
        facts.push_back(
            fact(QStringLiteral("fact_strength_minutes"), QStringLiteral("Strength minutes, this period"),
                 ReportFormat::number(t.minutes, 0) + QStringLiteral(" min"), t.minutes,
                 QStringLiteral("min"), 0, kStrengthSource, QStringLiteral("sum v1"), t.from, t.today, kNow));
    // The text is fixed while the value comes from the thresholds, so a change to the guide has to
    // be made in both places.
    facts.push_back(fact(QStringLiteral("fact_strength_guide"),
                         QStringLiteral("General guide (") + ReportGuides::strength() + u')',
                         QStringLiteral("2 days a week"), guide, QStringLiteral("days"), 0,
                         QStringLiteral("WHO guidelines on physical activity, 2020"),
                         QStringLiteral("general guide v1")));
    // Against the usual four weeks, not the period before: a triple of its own.
    facts.push_back(fact(QStringLiteral("fact_strength_usual"),
                         QStringLiteral("Strength days a week, your usual four weeks"), daysText(usual),
                         usual, QStringLiteral("days"), isWhole(usual) ? 0 : 1, kStrengthSource,
                         QStringLiteral("days with a session \u00f7 4 v1"), t.usualFrom, t.usualTo, kNow));
    facts.push_back(fact(QStringLiteral("fact_strength_change"), QStringLiteral("Change against your usual"),
                         ReportFormat::signedValue(change, isWhole(change) ? 0 : 1, QStringLiteral("days")),
                         change, QStringLiteral("days"), 0, kStrengthSource,
                         QStringLiteral("this period minus usual v1"), std::nullopt, std::nullopt, kNow));
    // The order is before, now, change: the third fact is the second minus the first.
    input.registry.pairs.push_back(ReportPair{QStringLiteral("fact_strength_usual"),
                                              QStringLiteral("fact_strength_days"),
                                              QStringLiteral("fact_strength_change")});
    input.registry.series.push_back(weeksSeries(sources, t, guide));
    // Runs after the facts are in place, because the candidates name them by id.
    sessionFindings(t, perWeek, usual, guide, input.candidates);
}

// ---- Protein on strength days against other days, over the last 28 days
void proteinOnStrengthDays(const Tally& t, const ReportSources& sources, ReportInput& input,
                           QStringList& notes) {
    const QString& today = t.today;
    auto& facts = input.registry.facts;
    // 27 days back plus today makes the 28 days that the labels speak of.
    const QString proteinFrom = Days::shift(today, -27);
    // Half the calorie goal helps decide whether a day was fully logged. Without a goal it is 0
    // and the general limit alone applies; with a goal of 2400 the line is at least 1200.
    const double goalHalf = sources.kcalGoal ? *sources.kcalGoal / 2.0 : 0.0;
    const double line = std::max(ReportThresholds::floor(QStringLiteral("full_day_kcal")), goalHalf);
    std::vector<double> trainValues;
    std::vector<double> otherValues;
    for (const QString& day : dates(proteinFrom, today)) {
        const auto it = sources.food.find(day);
        // Leaves out days without food, under the line or without a protein value, since a
        // half-logged day would pull the mean down. The negated comparison also drops a NaN.
        if (it == sources.food.end() || !(it->second.kcal >= line) || !it->second.protein) continue;
        (strengthDay(sources, day) ? trainValues : otherValues).push_back(*it->second.protein);
    }
    // Each group needs three days of its own, or a single meal plan could pass for a habit. If
    // either falls short, the note gives both counts and no protein fact is made.
    const auto train = trainValues.size() >= 3 ? mean(trainValues) : std::nullopt;
    const auto other = otherValues.size() >= 3 ? mean(otherValues) : std::nullopt;
    if (!train || !other) {
        notes.append(QStringLiteral("Protein on strength days: ") + QString::number(trainValues.size()) +
                     QStringLiteral(" strength days and ") + QString::number(otherValues.size()) +
                     QStringLiteral(" other days fully logged in 28 days, fewer than 3 each."));
        return;
    }
    const double gap = *train - *other;
    const QString nutrition = QStringLiteral("nutrition");
    const auto meanFact = [&](const char* id, const char* label, double value, std::size_t samples) {
        ReportFact f =
            fact(QString::fromLatin1(id), QString::fromLatin1(label),
                 ReportFormat::number(value, 0) + QStringLiteral(" g"), value, QStringLiteral("g"), 0, kStrengthFood,
                 QStringLiteral("mean of fully logged days v1"), proteinFrom, today, nutrition);
        // Records how many days stand behind the mean, as the two groups are often of unequal
        // size.
        f.samples = qint64(samples);
        facts.push_back(std::move(f));
    };
    meanFact("fact_protein_train", "Protein on strength days (last 28 days)", *train, trainValues.size());
    meanFact("fact_protein_other", "Protein on other days (last 28 days)", *other, otherValues.size());
    // The shown text goes through shownChange with the same 0 decimals as the two means, while the
    // value keeps the unrounded gap.
    facts.push_back(
        fact(QStringLiteral("fact_protein_train_gap"), QStringLiteral("Strength days minus other days"),
             ReportFormat::signedValue(ReportFormat::shownChange(*train, *other, 0, QStringLiteral("g")), 0,
                                       QStringLiteral("g")),
             gap, QStringLiteral("g"), 0, kStrengthFood, QStringLiteral("difference v1"), std::nullopt,
             std::nullopt, nutrition));
    input.registry.pairs.push_back(ReportPair{QStringLiteral("fact_protein_other"),
                                              QStringLiteral("fact_protein_train"),
                                              QStringLiteral("fact_protein_train_gap")});

    // Looks back further than the food window, so someone who rarely steps on the scale still gets
    // a figure per kg.
    const QString weightFrom = Days::shift(today, -60);
    std::optional<double> w;
    for (const auto& [day, kg] : sources.weight)
        if (day >= weightFrom && day <= today) w = kg; // the map is ordered: the last one is the latest
    // The means and their gap stay in the report. What is left out is the per kg figure and the
    // guide, which is given per kg and has nothing to stand beside without it.
    if (!w) return;
    // Uses the mean of strength days and the latest weight: 150 g at 75 kg gives 2.0 g/kg.
    const double perKg = *train / *w;
    facts.push_back(fact(QStringLiteral("fact_protein_train_per_kg"),
                         QStringLiteral("Protein on strength days, per kg of body weight"),
                         fixed(perKg, 1) + QStringLiteral(" g/kg"), perKg, QStringLiteral("g/kg"), 1,
                         QStringLiteral("iPhone food log and weight"),
                         QStringLiteral("mean \u00f7 latest weight v1"), std::nullopt, std::nullopt,
                         QStringLiteral("nutrition,bodyComposition")));
    facts.push_back(
        fact(QStringLiteral("fact_protein_build_guide"),
             QStringLiteral("General guide when building muscle (") + ReportGuides::protein() + u')',
             QStringLiteral("1.6\u20132.2 g/kg"), std::nullopt, QString(), 0,
             QStringLiteral("International Society of Sports Nutrition position stand, 2017"),
             QStringLiteral("general guide v1")));
}

} // namespace

// Makes the tally before looking at the routine's data list, because the coverage and the dates at
// the end need it even when neither part runs.
ReportInput strength(const ReportRoutine& routine, const ReportSources& sources, const QString& today) {
    const Tally t = tallyOf(routine, sources, today);
    ReportInput input;
    // Notes start with this sentence, so it is there whichever parts run; the protein step may add
    // its own.
    QStringList notes{QStringLiteral(
        "Sets are not sent to this computer yet, so muscle groups and progression are left out.")};
    if (routine.data.contains(QStringLiteral("sessions"))) sessions(t, routine, sources, input);
    if (routine.data.contains(QStringLiteral("protein"))) proteinOnStrengthDays(t, sources, input, notes);
    // Takes the input by move, so nothing may be added to it after this call. Coverage is counted
    // in days, covered out of n, with the missing days listed.
    return parts::finish(
        std::move(input), routine,
        {.coverage = parts::coverage(routine, t.covered, t.n, QStringLiteral("days"), t.missing),
         .from = t.from,
         .to = today,
         .compareFrom = t.usualFrom,
         .compareTo = t.usualTo,
         .source = kStrengthSource,
         .notes = notes});
}

} // namespace vitrel::ReportCompute
