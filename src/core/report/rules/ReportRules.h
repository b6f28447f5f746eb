#pragma once

#include "health/SleepNights.h"
#include "report/rules/PersonalBaseline.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

// The wording and small tests every report shares, so that each decides and
// explains its thresholds the same way.
namespace vitrel::ReportRules {

// The sentence that says what counted as a change (stored as a candidate's rule).
QString text(const QString& metric, double threshold, const std::optional<PersonalBaseline>& baseline,
             double scale, const std::optional<QString>& unit);

// The previous value lay outside the usual band and the current one inside it;
// false without a baseline.
bool backToUsual(double previous, double current, const std::optional<PersonalBaseline>& baseline,
                 double floor, double scale);

// The person's usual HRV range, in natural logarithms of milliseconds.
struct HRVRange {
    double current = 0; // the 7-day rolling value at today
    double low = 0;
    double high = 0;

    double currentMs() const;
    double lowMs() const;
    double highMs() const;
    // "below", "above" or "within" (the edges are within).
    QString position() const;

    bool operator==(const HRVRange&) const = default;
};

// Today's rolling log mean against the mean of the rolling values 7 to 66 days
// back, 0.75 standard deviations either side. Nothing without a rolling value
// today or with fewer than 30 days of history.
std::optional<HRVRange> hrvRange(const std::map<QString, double>& hrvMs, const QString& today);

// The device that recorded most of the nights from `first` to `last` (day keys,
// inclusive), names normalised as the Lab normalises them; of equal counts the name
// first in text order. Nothing when no night of the span names a device.
std::optional<QString> mainDevice(const std::vector<SleepNight>& nights, const QString& first,
                                  const QString& last);

struct SourceChange {
    QString date;   // first night of the new device in the two periods
    QString before; // main device of the previous period
    QString after;  // main device of the current period

    bool operator==(const SourceChange&) const = default;
};

// A change of the device that records sleep between two periods, each given
// as (first day key, last day key).
std::optional<SourceChange> sourceChange(const std::vector<SleepNight>& nights,
                                         const std::pair<QString, QString>& previous,
                                         const std::pair<QString, QString>& current);

} // namespace vitrel::ReportRules
