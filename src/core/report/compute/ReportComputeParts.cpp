/*
 * Fills the records a report is made of, so that the computations write facts, comparisons,
 * findings and closing lines in one way. A caller builds a fact for the current period, hands it
 * to weekComparison with the two sides that differ from it, and passes the result to add, which
 * moves it into the caller's lists. finish belongs at the end, when the facts and findings are in
 * place, and completes the report input. The functions keep no state between calls.
 */
#include "report/compute/ReportComputeParts.h"

#include "common/Days.h"
#include "report/compute/ReportCompute.h"

#include <algorithm>
#include <cmath>

namespace vitrel::ReportCompute::parts {

ReportFact fact(QString id, QString label, QString display, std::optional<double> value, QString unit,
                qint64 precision, QString source, QString calc, std::optional<QString> from,
                std::optional<QString> to, std::optional<QString> category) {
    ReportFact f;
    f.id = std::move(id);
    f.label = std::move(label);
    f.display = std::move(display);
    f.value = value;
    f.unit = std::move(unit);
    f.precision = precision;
    f.source = std::move(source);
    f.calc = std::move(calc);
    f.from = std::move(from);
    f.to = std::move(to);
    f.category = std::move(category);
    return f;
}

WeekComparison weekComparison(const ReportFact& current, const Window& window, Side previous, Side change,
                              QString changeCalc) {
    WeekComparison out;
    ReportFact& p = out.previous;
    // Starts as a full copy, so a field not set again below, such as calc, source or category,
    // stays that of the current fact.
    p = current;
    p.id = std::move(previous.id);
    p.label = std::move(previous.label);
    p.display = std::move(previous.display);
    p.value = previous.value;
    p.from = window.compareFrom;
    p.to = window.compareTo;
    // Overwritten even when empty, so the current period's count never ends up on the earlier
    // fact.
    p.samples = previous.samples;
    // It sits on current's series only where it marks a day of it.
    if (!previous.date) p.series.reset();
    p.date = std::move(previous.date);
    if (previous.unit) p.unit = std::move(*previous.unit);
    if (previous.precision) p.precision = *previous.precision;

    ReportFact& c = out.change;
    c.id = std::move(change.id);
    c.label = std::move(change.label);
    c.display = std::move(change.display);
    c.value = change.value;
    c.unit = change.unit ? std::move(*change.unit) : current.unit;
    c.precision = change.precision ? *change.precision : current.precision;
    c.source = current.source;
    c.from = window.compareFrom;
    c.to = window.to;
    c.samples = change.samples;
    c.calc = std::move(changeCalc);
    c.category = current.category;
    c.date = std::move(change.date);

    // The ids are read from the finished facts because those in the two sides have been moved away
    // by now.
    out.pair = {p.id, current.id, c.id};
    return out;
}

void add(std::vector<ReportFact>& facts, std::vector<ReportPair>& pairs, WeekComparison comparison) {
    facts.push_back(std::move(comparison.previous));
    facts.push_back(std::move(comparison.change));
    pairs.push_back(std::move(comparison.pair));
}

ReportInput finish(ReportInput input, const ReportRoutine& routine, Closing closing) {
    input.registry.actions = routine.allowedActions();
    input.coverage = std::move(closing.coverage);
    input.from = std::move(closing.from);
    input.to = std::move(closing.to);
    input.compareFrom = std::move(closing.compareFrom);
    input.compareTo = std::move(closing.compareTo);
    input.source = std::move(closing.source);
    input.notes = std::move(closing.notes);
    return input;
}

ReportCoverage coverage(const ReportRoutine& routine, qint64 have, qint64 days, QString unit,
                        QStringList missing) {
    // A 7-day period with a minimum of 10 days needs 7; with a minimum of 5 it needs 5.
    return {have, std::min(days, routine.gate.minimumDays), std::move(unit), std::move(missing)};
}

ReportCandidate finding(QString key, QString area, ReportCandidate::Direction direction, double size,
                        double threshold, double confidence, double goal, double action, QStringList factIDs,
                        QString summary, std::optional<QString> rule) {
    ReportCandidate c;
    c.key = std::move(key);
    c.area = std::move(area);
    c.direction = direction;
    c.size = size;
    c.threshold = threshold;
    c.lastedDays = 1;
    c.neededDays = 1;
    c.record = false;
    c.confidence = confidence;
    c.goalRelevance = goal;
    c.actionability = action;
    c.factIDs = std::move(factIDs);
    c.summary = std::move(summary);
    c.rule = std::move(rule);
    return c;
}

Periods periods(const QString& today, qint64 n) {
    Periods p;
    // With n = 7 and today the 14th, this period runs from the 8th to the 14th and the earlier one
    // from the 1st to the 7th, with no gap and no overlap.
    p.from = Days::shift(today, 1 - n);
    p.compareFrom = Days::shift(today, 1 - 2 * n);
    p.compareTo = Days::shift(today, -n);
    p.current = dates(p.from, today);
    p.previous = dates(p.compareFrom, p.compareTo);
    return p;
}

qint64 whole(double x) {
    // The bound lies just under the largest qint64, about 9.22e18, since casting a double outside
    // that range is undefined. 7.9 gives 7 and -7.9 gives -7.
    return std::isfinite(x) && std::abs(x) < 9e18 ? qint64(x) : 0;
}

} // namespace vitrel::ReportCompute::parts
