#pragma once

#include "phone/PhoneData.h"
#include "phone/PhoneLibrary.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>
#include <utility>
#include <vector>

namespace vitrel {

// One conclusion taken from the phone's own results. It is written twice: `line`
// for model prompts and `text` for the home brief; `signature` changes whenever
// the content does.
struct Finding {
    // Ordered by raw value: a higher severity asks for more attention.
    enum class Severity : int { info = 0, notice = 1, watch = 2 };

    // "recovery", "hrv", "night", "sentinel", "patterns", "anomaly.<metric>",
    // "commitment.<id>".
    QString id;
    QString area;
    QString line;
    QString text;
    Severity severity = Severity::info;
    QString question;
    QString signature;

    bool operator==(const Finding&) const = default;
};

// A severity from its raw value; none for anything but 0, 1 and 2.
std::optional<Finding::Severity> severityFromRaw(qint64 raw);

// Builders over the phone library, one per phone result. Each takes the JSON text
// of one library key (absent when the key is missing) and today's day key;
// unreadable input gives nothing, and entries dated after today, or under a key
// that names no real day, are ignored.
// A finding that would have to write a number beyond a 64-bit whole number (or a
// non-finite one) is left out rather than written wrongly.
namespace Findings {

// "%04d-%02d-%02d" of the date in the given time zone.
QString day(const QDateTime& date, const QTimeZone& calendar);

// A label fit for the middle of a sentence: "Resting heart rate" becomes
// "resting heart rate"; words with capitals after the first letter ("HRV",
// "VO2max") stay as they are.
QString inSentence(const QString& label);

// "@recovery/scores_v1": the latest score against the usual of the 30 days before.
std::optional<Finding> recovery(const std::optional<QString>& json, const QString& today);
// "@hrv/nights_v1": the 7-night mean against the 60 days before it.
std::optional<Finding> hrvStatus(const std::optional<QString>& json, const QString& today);
// "@nights/derived_v1": last night's sleep against the person's need.
std::optional<Finding> lastNight(const std::optional<QString>& json, const QString& today);

// "@sentinel/results_v1": the phone's check of its body signals.
std::optional<Finding> sentinel(const std::optional<QString>& json, const QString& today);
// "@anomaly/history_v1": one finding per metric flagged on the given days, today first.
std::vector<Finding> anomalies(const std::optional<QString>& json, const QStringList& days);
// "@health/correlations_v1": the patterns, the first three unless `all`.
std::optional<Finding> patterns(const std::optional<QString>& json, bool all);
// "@commitments/list_v1" and "@commitments/compliance_v1": one finding per
// active commitment still short of this ISO week's target (local time zone).
std::vector<Finding> commitments(const std::optional<QString>& list, const std::optional<QString>& compliance,
                                 const QDateTime& now);

// Every builder in its fixed order: recovery, body signals, anomalies (today and
// yesterday), HRV, last night, patterns, commitments.
std::vector<Finding> make(const PhoneLibrary& library, const QDateTime& now,
                          const QTimeZone& calendar = QTimeZone::systemTimeZone());
// The same from a snapshot's records, read once per library change.
std::vector<Finding> fromData(const PhoneData& data, const QDateTime& now,
                              const QTimeZone& calendar = QTimeZone::systemTimeZone());

// Each builder above from the snapshot's records of its key.
std::optional<Finding> recoveryOf(const PhoneRecoveries& mornings, const QString& today);
std::optional<Finding> sentinelOf(const PhoneSentinel& results, const QString& today);
std::vector<Finding> anomaliesOf(const PhoneAnomalies& history, const QStringList& days);
std::optional<Finding> hrvStatusOf(const PhoneHrvNights& nights, const QString& today);
// The nights with a positive asleep time, as (key, hours), in key order: what
// the finding reads of the derived nights whatever day it is.
struct SleptNights {
    std::vector<std::pair<QString, double>> hours;
};
SleptNights sleptNightsOf(const PhoneNights& nights);
std::optional<Finding> lastNightOf(const SleptNights& nights, const QString& today);
std::optional<Finding> patternsOf(const PhoneCorrelations& correlations, bool all);
std::vector<Finding> commitmentsOf(const PhoneCommitments& commitments, const QDateTime& now);

// The same from a key's parsed JSON (none: missing or unreadable), read into
// its records first.
std::optional<Finding> recoveryOf(const std::optional<QJsonValue>& top, const QString& today);
std::optional<Finding> hrvStatusOf(const std::optional<QJsonValue>& top, const QString& today);
std::optional<Finding> lastNightOf(const std::optional<QJsonValue>& top, const QString& today);
SleptNights sleptNightsOf(const std::optional<QJsonValue>& top);
std::optional<Finding> sentinelOf(const std::optional<QJsonValue>& top, const QString& today);
std::vector<Finding> anomaliesOf(const std::optional<QJsonValue>& top, const QStringList& days);
std::optional<Finding> patternsOf(const std::optional<QJsonValue>& top, bool all);
std::vector<Finding> commitmentsOf(const std::optional<QJsonValue>& listTop,
                                   const std::optional<QJsonValue>& complianceTop, const QDateTime& now);

} // namespace Findings

} // namespace vitrel
