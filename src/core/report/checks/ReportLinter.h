#pragma once

#include "report/records/HydratedBlock.h"
#include "report/records/ReportRegistry.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The last check on a page before it is stored or shown: every number on
// screen must be the registry's, written one way, with its band or target
// named and a spoken text for every picture. Also the small helpers the report
// page uses to put numbers into words.
namespace vitrel::ReportLinter {

struct Finding {
    QString rule; // "reconcile", "provenance", "coverage" or "accessibility"
    qint64 part = 0;
    QString message;
    bool hard = false; // the part must not be shown
    bool operator==(const Finding&) const = default;
};

enum class Tone { good, bad, neutral };
QString rawValue(Tone t);

struct Delta {
    QString arrow;
    QString words;
    Tone tone = Tone::neutral;
    QString text() const { return arrow + QLatin1Char(' ') + words; }
    bool operator==(const Delta&) const = default;
};

struct Passing {
    QList<HydratedBlock> blocks;
    std::vector<Finding> findings;
};

struct Shown {
    QString id;
    QString text;
    bool operator==(const Shown&) const = default;
};

struct DayValue {
    QString day;
    QString value;
    bool operator==(const DayValue&) const = default;
};

std::vector<Finding> lint(const QList<HydratedBlock>& blocks, const ReportRegistry& registry);
Passing passing(const QList<HydratedBlock>& blocks, const ReportRegistry& registry);
std::vector<Shown> shown(const HydratedBlock& block);
QString accessibleText(const HydratedBlock& block);
QString magnitude(const ReportFact& fact);
Delta delta(const ReportFact& fact);
bool isDelta(const ReportFact& fact);
QString coverage(const ReportSeries& series, const QString& range);
QString summary(const ReportSeries& series, const QString& range);
std::vector<DayValue> values(const ReportSeries& series, const QString& range);
std::vector<std::vector<ReportPoint>> segments(const std::vector<ReportPoint>& points);
std::optional<std::pair<double, double>> lineDomain(const std::vector<ReportSeries>& series);
std::optional<QString> axisNote(const ReportSeries& series, double low, double high);

} // namespace vitrel::ReportLinter
