#pragma once

#include "common/Numbers.h"
#include "health/SleepNights.h"
#include "phone/Corpus.h"
#include "report/records/GateRecords.h"
#include "report/rules/PersonalBaseline.h"
#include "report/records/ReportInput.h"
#include "report/records/ReportRoutine.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// The computations that turn a routine's data into one report input: facts,
// series, pairs, candidates for the novelty gate, coverage and notes. Each is a
// pure function of its arguments; thin data leaves things out and says so in a
// note, nothing fails.
namespace vitrel::ReportCompute {

// ---- Statistics every computation leans on (ReportComputeStats.cpp)

// Every day key from `first` to `last`, both included, oldest first; empty when
// `last` sorts before `first`. The walk stops where the next key would not sort
// after the current one (a key that does not read as a day), so it always ends.
QStringList dates(const QString& first, const QString& last);

// The values at positions n/4 and 3n/4 of the sorted list; nothing under 4 values.
std::optional<std::pair<double, double>> quartiles(const std::vector<double>& values);
std::optional<double> median(const std::vector<double>& values);

// Population standard deviation; nothing under 3 values.
std::optional<double> sd(const std::vector<double>& values);

// For each of the 60 days before `ref`: the spread of the values at that day and
// the 6 days before it, kept when at least 3 of them are present.
std::map<QString, double> rollingSD(const std::map<QString, double>& values, const QString& ref);

// ---- The change rule (ReportComputeChange.cpp)

struct Change {
    QString key; // "sleep.duration"
    QString area;
    QString metric; // key of the change-floor table
    double current = 0;
    double previous = 0;
    std::optional<PersonalBaseline> baseline;
    double scale = 1; // brings the values into the floor's unit
    qint64 lasted = 0;
    qint64 needed = 0;
    double confidence = 0;
    double goal = 0;
    double action = 0;
    QStringList factIDs;
    QString summary;
    QString backSummary; // when the period is back inside the usual range
};

ReportCandidate change(const Change& c);

// ---- Sleep week (ReportComputeSleepWeek.cpp, timing in ReportComputeSleepTiming.cpp)

ReportInput sleepWeek(const ReportRoutine& routine, const std::vector<SleepNight>& nights,
                      const QString& today);

// ---- Month review (ReportComputeMonthReview.cpp)

struct MonthMetric {
    QString key; // the data id, the stem of fact and series ids, the floor key
    QString label;
    QString unit;
    QString format;
    QString category;
    double floor = 0;
    std::function<std::optional<double>(const AdvisorDay&, const SleepNight*)> read;
    std::function<QString(double)> display;
    std::function<QString(double)> displayDelta;
    bool total = false; // a period's value is the sum of its days, not their mean
};

// Sleep, steps, HRV, resting heart rate, workout time: the order of everything emitted.
const std::vector<MonthMetric>& monthMetrics();

ReportInput monthReview(const ReportRoutine& routine, const std::vector<SleepNight>& nights,
                        const std::vector<AdvisorDay>& days, const QString& today);

} // namespace vitrel::ReportCompute
