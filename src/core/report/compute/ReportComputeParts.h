#pragma once

#include "report/records/GateRecords.h"
#include "report/records/ReportFacts.h"
#include "report/records/ReportInput.h"
#include "report/records/ReportRoutine.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The small builders every report computation writes its facts and findings
// with, so that each field is filled the same way everywhere.
namespace vitrel::ReportCompute::parts {

// A fact with the fields every fact has; samples, series and date are left
// for the caller to add.
ReportFact fact(QString id, QString label, QString display, std::optional<double> value, QString unit,
                qint64 precision, QString source, QString calc, std::optional<QString> from = std::nullopt,
                std::optional<QString> to = std::nullopt, std::optional<QString> category = std::nullopt);

// One side of a comparison beside a fact of this period: what differs from it.
struct Side {
    QString id;
    QString label;
    QString display;
    std::optional<double> value;
    std::optional<qint64> samples = std::nullopt;
    std::optional<QString> date = std::nullopt;     // the day of the series it marks
    std::optional<QString> unit = std::nullopt;     // when not the current fact's
    std::optional<qint64> precision = std::nullopt; // when not the current fact's
};

// The days the two periods of a comparison cover: the earlier one is
// compareFrom to compareTo, the change spans compareFrom to `to`.
struct Window {
    QString compareFrom;
    QString compareTo;
    QString to;
};

// The earlier period and the change beside `current`, this period's fact, and
// the pair tying the three together. Both take current's unit, precision,
// source and category; the earlier fact also its calc, and its series when it
// marks a day of it. The change is on no series and is worked out by
// `changeCalc`.
struct WeekComparison {
    ReportFact previous;
    ReportFact change;
    ReportPair pair;
};
WeekComparison weekComparison(const ReportFact& current, const Window& window, Side previous, Side change,
                              QString changeCalc);

// Appends the earlier fact, then the change, and the pair.
void add(std::vector<ReportFact>& facts, std::vector<ReportPair>& pairs, WeekComparison comparison);

// A finding that needs one period only: it lasted one day of the one it needs,
// is no record and has no cool-down of its own.
ReportCandidate finding(QString key, QString area, ReportCandidate::Direction direction, double size,
                        double threshold, double confidence, double goal, double action, QStringList factIDs,
                        QString summary, std::optional<QString> rule);

// A period of n days ending today and the n days before it, as day keys.
struct Periods {
    QString from;
    QString compareFrom;
    QString compareTo;
    QStringList current;  // from to today, oldest first
    QStringList previous; // compareFrom to compareTo
};
Periods periods(const QString& today, qint64 n);

// The closing lines every computation ends with: the routine's actions, the
// coverage, the period and the one it is compared with, the phrase naming the
// data and the notes.
struct Closing {
    ReportCoverage coverage;
    QString from;
    QString to;
    std::optional<QString> compareFrom;
    std::optional<QString> compareTo;
    QString source;
    QStringList notes;
};
ReportInput finish(ReportInput input, const ReportRoutine& routine, Closing closing);

// The coverage of a period of `days` days with `have` of them holding data:
// the routine's minimum days are needed, never more than the period.
ReportCoverage coverage(const ReportRoutine& routine, qint64 have, qint64 days, QString unit,
                        QStringList missing);

// A floor (or any count) cut to a whole number towards zero; a value that is
// not a sane number counts as 0.
qint64 whole(double x);

} // namespace vitrel::ReportCompute::parts
