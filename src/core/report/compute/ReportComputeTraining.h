#pragma once

#include "report/records/ReportInput.h"
#include "report/records/ReportRoutine.h"
#include "report/compute/ReportSources.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the steps of one training-and-recovery run share: the windows of the
// period and every day's load and Recovery score on one dense run of days
// ending today, so that a window of any length is one subtraction of prefix
// sums rather than a day-key walk per day.
namespace vitrel::ReportCompute::training {

inline const QString kSource = QStringLiteral("iPhone sessions and Recovery scores");
inline const QString kLoadCategory = QStringLiteral("activityEnergy");
inline const QString kRecoveryCategory = QStringLiteral("sleep,heartVitals");
inline const QString kHeartCategory = QStringLiteral("heartVitals");

struct Frame {
    QString today;
    QDate day; // today as a date
    qint64 n = 5;
    QString periodStart;
    QString firstBefore; // of the period before
    QString lastBefore;
    QStringList periodDays;
    QStringList daysBefore;
    bool load = false;     // the routine asks for the load steps
    bool recovery = false; // ... and for the Recovery steps

    // The dense days run from `first` to today; `back` counts days before today.
    QDate first;
    std::vector<double> loads;                 // day load, 0 without an entry
    std::vector<double> prefix;                // prefix[i] = loads[0] + ... + loads[i - 1]
    std::vector<std::optional<double>> scores; // one longer: tomorrow's morning last

    // Today `back` days earlier (later for a negative `back`) as a key.
    QString key(qint64 back) const;
    // The day load `back` days before today; 0 outside the run.
    double dayLoad(qint64 back) const;
    // The sum of the day loads of the `n` days ending `back` days before today.
    double rolling(qint64 back) const;
    // The Recovery score `back` days before today (-1: tomorrow).
    std::optional<double> score(qint64 back) const;
    // How many days before today a date lies.
    qint64 backOf(const QDate& date) const;

    // The windows of the routine, and the dense days from the oldest day the
    // windows reach, or the oldest day with a load if that is earlier, to
    // today. Nothing when today is not a day key.
    static std::optional<Frame> make(const ReportRoutine& routine, const ReportSources& sources,
                                     const QString& today);
};

// The fact fields every step fills the same way: source, precision 0.
ReportFact fact(QString id, QString label, QString display, std::optional<double> value, QString unit,
                QString calc, std::optional<QString> from, std::optional<QString> to,
                std::optional<QString> category);

// The strain and body-signal steps, after the load and Recovery comparisons:
// ramp, monotony, intensity mix, HRV, resting heart rate and their mismatch.
void strain(const Frame& frame, const ReportSources& sources, ReportInput& input, QStringList& notes);

} // namespace vitrel::ReportCompute::training
