#pragma once

#include "report/records/GateRecords.h"
#include "report/records/ReportFacts.h"

#include <QString>
#include <QStringList>

#include <optional>

// The small builders every report computation writes its facts and findings
// with, so that each field is filled the same way everywhere.
namespace vitrel::ReportCompute::parts {

// A fact with the fields every fact has; samples, series and date are left
// for the caller to add.
ReportFact fact(QString id, QString label, QString display, std::optional<double> value, QString unit,
                qint64 precision, QString source, QString calc, std::optional<QString> from = std::nullopt,
                std::optional<QString> to = std::nullopt, std::optional<QString> category = std::nullopt);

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

// A floor (or any count) cut to a whole number towards zero; a value that is
// not a sane number counts as 0.
qint64 whole(double x);

} // namespace vitrel::ReportCompute::parts
