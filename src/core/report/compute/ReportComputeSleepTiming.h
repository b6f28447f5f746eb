#pragma once

#include "health/SleepNights.h"
#include "report/records/GateRecords.h"
#include "report/records/ReportFacts.h"

#include <QString>
#include <QStringList>

#include <vector>

// The timing half of the sleep week: how regular the sleep midpoint and the
// wake time were against the week before and the person's usual, and how far
// the midpoint moves on weekend nights. Only the sleep week calls it.
namespace vitrel::ReportCompute::SleepTiming {

struct Input {
    const std::vector<SleepNight>& nights; // every night given, in the order given
    const QStringList& week;               // this week's day keys
    const QStringList& before;             // the week before's day keys
    QString compareFrom;
    QString compareTo;
    QString from;
    QString today;
    bool measures = false; // the routine asks for sleep length or bedtime
    QString source;
    double confidence = 0;
};

// What the timing adds, appended to the sleep week's own lists in its order.
struct Output {
    std::vector<ReportFact>& facts;
    std::vector<ReportPair>& pairs;
    std::vector<ReportCandidate>& candidates;
    QStringList& notes;
};

void add(const Input& in, const Output& out);

} // namespace vitrel::ReportCompute::SleepTiming
