#pragma once

#include "advisor/MetricID.h"
#include "health/PersonProfile.h"
#include "phone/Corpus.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The compact number lines sent for a question about one to three measures: a
// fact line per measure, the VO2max peer line and dated point lines that fold
// older days into weeks until they fit a character budget.
namespace vitrel::MetricSlice {

// One measure's value on one day.
struct Reading {
    QString date;
    double value = 0;
    bool operator==(const Reading&) const = default;
};

// What a fact line reports.
struct Summary {
    Reading best;
    Reading highest;
    Reading lowest;
    std::optional<double> delta30;
    std::optional<double> delta90;
    bool operator==(const Summary&) const = default;
};

// "HRV facts | latest 52 (15 Mar) | best 78 (2 Feb) | lowest 31 (9 Jan) | ..."
// Nothing when no day has a value for the measure. Days in any order.
std::optional<QString> factLine(MetricID metric, const std::vector<AdvisorDay>& days, const QDateTime& today);

// "VO2MAX peers | Top 32% of men your age | fitness age 38 | next milestone ..."
std::optional<QString> peerLine(const std::vector<AdvisorDay>& days, const PersonProfile& profile);

// One line per day with data, newest first; the oldest days fold into week lines,
// then whole lines drop, oldest first, until the text fits `budget` characters.
// The newest day line always stays.
QStringList pointLines(const std::vector<MetricID>& metrics, const std::vector<AdvisorDay>& days,
                       qint64 budget);

// The measure's readings, oldest first.
std::vector<Reading> readings(MetricID metric, const std::vector<AdvisorDay>& days);
Summary summarize(MetricID metric, const std::vector<Reading>& points, const QDateTime& today);
// Latest value minus the one about `daysBack` days before it, to one decimal.
std::optional<double> change(const std::vector<Reading>& points, double daysBack);

// "Sleep 7.5h", "Active 451kcal" ...; nothing when the day lacks the measure.
std::optional<QString> part(MetricID metric, const AdvisorDay& day);
// VO2max always with one decimal; other measures whole without decimals.
QString number(MetricID metric, double value);

} // namespace vitrel::MetricSlice
