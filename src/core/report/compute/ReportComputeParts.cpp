#include "report/compute/ReportComputeParts.h"

#include "health/J.h"
#include "report/compute/ReportCompute.h"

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
    p.from = J::shift(today, 1 - n);
    p.compareFrom = J::shift(today, 1 - 2 * n);
    p.compareTo = J::shift(today, -n);
    p.current = dates(p.from, today);
    p.previous = dates(p.compareFrom, p.compareTo);
    return p;
}

qint64 whole(double x) {
    return std::isfinite(x) && std::abs(x) < 9e18 ? qint64(x) : 0;
}

} // namespace vitrel::ReportCompute::parts
