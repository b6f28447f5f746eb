/*
 * Words the threshold of a change, tests for a return to the usual band, derives the HRV range and
 * detects a change of sleep recorder. The first two build on PersonalBaseline, and the wording
 * also reads the floors table. The HRV range makes its own history from rolling means of
 * logarithms. A device change is found by choosing a main device for each period, then searching
 * for the earliest night of the new one.
 */
#include "report/rules/ReportRules.h"

#include "common/Dates.h"
#include "common/Days.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "lab/LabReceiptRecord.h"
#include "report/rules/ReportThresholds.h"

#include <cmath>
#include <vector>

namespace vitrel::ReportRules {

namespace {

// From 100 up the number is rounded to a whole one, so 123.4 reads 123. Below that, 15 stays 15
// and a fraction keeps one decimal.
QString thresholdText(double threshold) {
    if (threshold >= 100)
        if (const auto n = roundedInt(threshold)) return QString::number(*n);
    if (threshold == std::trunc(threshold)) return fixed(threshold, 0);
    return fixed(threshold, 1);
}

QString floorText(double floor) {
    if (floor == std::trunc(floor))
        if (const auto n = roundedInt(floor)) return QString::number(*n);
    return fixed(floor, 1);
}

// Both ends belong to the span. The comparison is on text, which relies on day keys sorting in
// date order.
bool within(const QString& day, const QString& first, const QString& last) {
    return !textLess(day, first) && !textLess(last, day);
}

} // namespace

QString text(const QString& metric, double threshold, const std::optional<PersonalBaseline>& baseline,
             double scale, const std::optional<QString>& unit) {
    const auto& floors = ReportThresholds::floors();
    const auto row = floors.find(metric);
    // A metric without a row does not fail: its floor is 0 and its unit is empty unless the caller
    // passes one.
    const bool hasRow = row != floors.end();
    const QString unitText = unit ? *unit : hasRow ? row->second.unit : QString();
    const double floor = hasRow ? row->second.floor : 0;
    const QString opening =
        QStringLiteral("Counted as a change: more than ") + thresholdText(threshold) + u' ' + unitText;
    if (!baseline)
        return opening + QStringLiteral(" (the fixed floor; fewer than ") +
               QString::number(ReportThresholds::minimumBlocks) +
               QStringLiteral(" weeks of your own history).");
    const QString weeks = QString::number(baseline->weeks);
    // Names whichever value set the threshold. A scaled swing of 12 against a floor of 10 names
    // the swing; at exactly 10 the floor is named.
    const QString inner = scale * baseline->spread > floor
                              ? QStringLiteral("your usual week-to-week swing over ") + weeks +
                                    QStringLiteral(" weeks; floor ") + floorText(floor) + u' ' + unitText
                              : QStringLiteral("the floor; your week-to-week swing over ") + weeks +
                                    QStringLiteral(" weeks is smaller");
    return opening + QStringLiteral(" (") + inner + QStringLiteral(").");
}

bool backToUsual(double previous, double current, const std::optional<PersonalBaseline>& baseline,
                 double floor, double scale) {
    if (!baseline) return false;
    // With mean 50, scale 1 and threshold 5, going from 58 to 53 is a return, while 53 to 52 is
    // not, because the earlier value was already inside.
    return !baseline->contains(previous, floor, scale) && baseline->contains(current, floor, scale);
}

// ---- HRV range

double HRVRange::currentMs() const {
    return std::exp(current);
}
// A band that is even in logarithms is uneven in milliseconds: 3.8, 4.0 and 4.2 become about 44.7,
// 54.6 and 66.7.
double HRVRange::lowMs() const {
    return std::exp(low);
}
double HRVRange::highMs() const {
    return std::exp(high);
}

QString HRVRange::position() const {
    if (current < low) return QStringLiteral("below");
    if (current > high) return QStringLiteral("above");
    return QStringLiteral("within");
}

namespace {

// Means are taken as offsets from the first value: a steady series then gives
// its own value back exactly, so a flat HRV is never a hair below its range.
double meanAround(const std::vector<double>& values) {
    // The list must not be empty. Both callers check their minimum count first.
    const double pivot = values.front();
    double offsets = 0;
    for (double v : values)
        offsets += v - pivot;
    return pivot + offsets / double(values.size());
}

// The mean log HRV of the 7 days ending on `day`, with at least 4 usable values.
std::optional<double> rolling(const std::map<QString, double>& values, const QDate& day) {
    std::vector<double> logs;
    for (int k = 0; k < 7; ++k) {
        const QDate d = day.addDays(-k);
        if (!d.isValid()) continue;
        const auto it = values.find(dayKey(d));
        // Written as a negation so that NaN is rejected along with zero and negative values, which
        // have no usable logarithm.
        if (it == values.end() || !(it->second > 0)) continue;
        logs.push_back(std::log(it->second));
    }
    if (logs.size() < 4) return std::nullopt;
    return meanAround(logs);
}

} // namespace

std::optional<HRVRange> hrvRange(const std::map<QString, double>& hrvMs, const QString& today) {
    // An unreadable day cannot be walked back from.
    const auto noon = Days::date(today);
    if (!noon) return std::nullopt;
    const QDate day = noon->date();
    const auto current = rolling(hrvMs, day);
    if (!current) return std::nullopt;

    std::vector<double> history;
    // Gives up to 60 rolling values. The nearest window ends 7 days back, so it shares no day with
    // the current one, which reaches 6 days back.
    for (int back = 7; back <= 66; ++back)
        if (const auto v = rolling(hrvMs, day.addDays(-back))) history.push_back(*v);
    if (history.size() < 30) return std::nullopt;

    const double n = double(history.size());
    const double mean = meanAround(history);
    double squares = 0;
    for (double v : history)
        squares += (v - mean) * (v - mean);
    const double band = ReportThresholds::hrvBandK * std::sqrt(squares / (n - 1));
    return HRVRange{*current, mean - band, mean + band};
}

// ---- Recording device

std::optional<QString> mainDevice(const std::vector<SleepNight>& nights, const QString& first,
                                  const QString& last) {
    std::map<QString, qint64> counts;
    for (const SleepNight& night : nights) {
        if (!night.source || !within(night.date, first, last)) continue;
        const QString device = LabSource::device(*night.source);
        if (!device.isEmpty()) ++counts[device];
    }
    std::optional<QString> best;
    qint64 most = 0;
    for (const auto& [device, n] : counts)
        if (n > most || (n == most && textLess(device, *best))) {
            best = device;
            most = n;
        }
    return best;
}

std::optional<SourceChange> sourceChange(const std::vector<SleepNight>& nights,
                                         const std::pair<QString, QString>& previous,
                                         const std::pair<QString, QString>& current) {
    const auto before = mainDevice(nights, previous.first, previous.second);
    const auto after = mainDevice(nights, current.first, current.second);
    if (!before || !after || *before == *after) return std::nullopt;
    std::optional<QString> date;
    for (const SleepNight& night : nights) {
        // The search covers both periods because the new device may have recorded a few nights
        // before it became the main one. The nights need not be sorted, as the earliest date is
        // kept.
        if (!within(night.date, previous.first, current.second)) continue;
        if (LabSource::device(night.source.value_or(QString())) != *after) continue;
        if (!date || textLess(night.date, *date)) date = night.date;
    }
    return SourceChange{date.value_or(current.first), *before, *after};
}

} // namespace vitrel::ReportRules
