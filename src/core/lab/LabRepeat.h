#pragma once

#include "lab/LabExperiment.h"
#include "lab/LabLog.h"
#include "lab/LabResult.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Separate tries of one question, how much their counted days overlap, and
// whether they point the same way.
namespace vitrel::LabRepeat {

// Two tries sharing this share of the smaller one's counted days are not separate looks.
inline constexpr double overlapLimit = 0.3;

enum class Label { pointedSameWay, didNotRepeat, mixedAcrossTries, tooMuchOverlap, noLinkInAny, notYet };
QString rawValue(Label l);
std::optional<Label> label(QStringView raw);
QString title(Label l);
QString rule(Label l);

struct Try {
    QString id;
    QString name;
    QString firstDay;
    QString lastDay;
    LabDaySet counted;
    LabMetricResult metric;
    QStringList versions; // follow-ups folded into this try
    std::optional<QString> device;

    // +1 or −1 when the verdict is small or more and the medians differ; else 0.
    int direction() const;
    bool operator==(const Try&) const = default;
};

struct Pair {
    QString a; // the earlier try
    QString b;
    qint64 shared = 0;
    qint64 of = 0;
    qint64 between = 0;

    double share() const { return of < 1 ? 0.0 : double(shared) / double(of); }
    bool operator==(const Pair&) const = default;
};

struct Decision {
    Label label = Label::notYet;
    QString line;
    bool operator==(const Decision&) const = default;
};

struct Group {
    std::vector<Try> tries;
    std::vector<Pair> pairs;
    Label label = Label::notYet;
    QString line;
    bool operator==(const Group&) const = default;
};

using ResultOf = std::function<LabResult(const LabExperiment&)>;
using DeviceOf = std::function<std::optional<QString>(const LabExperiment&, const LabResult&)>;

// The tries of the test's question among all tests; nothing below two tries.
std::optional<Group> group(const LabExperiment& test, const std::vector<LabExperiment>& all,
                           const ResultOf& result, const DeviceOf& device);
// The head of the test's follow-up chain; a loop ends at its last test before it closes.
const LabExperiment& root(const LabExperiment& test, const std::vector<LabExperiment>& among);
bool sameQuestion(const LabExperiment& a, const LabExperiment& b);
Decision decide(const std::vector<Try>& tries, const std::vector<Pair>& pairs);
// A finished test with a link that no other try of its question has repeated yet.
bool wantsAnotherTry(const LabExperiment& test, const std::vector<LabExperiment>& among,
                     const LabResult& result);

} // namespace vitrel::LabRepeat
