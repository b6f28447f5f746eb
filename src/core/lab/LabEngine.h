#pragma once

#include "lab/LabExperiment.h"
#include "lab/LabLog.h"
#include "lab/LabResult.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

// The Lab's computations: plans of days, comparisons, rivals, texts and the
// evaluation of a test. Pure functions over values.
namespace vitrel::LabEngine {

// One value of a side: the counted day's key and the number read for it.
using DayValue = std::pair<QString, double>;

// The median, or nothing for no values.
std::optional<double> median(std::vector<double> values);
// The sample variance; 0 below two values.
double variance(const std::vector<double>& values);
// Without against with: medians, a standardised size and a verdict, capped at
// small when the halves of the test point different ways. Input order does not
// matter: each side is put in day order first.
LabMetricResult compare(LabMetric metric, std::vector<DayValue> without, std::vector<DayValue> with);

// Day key -> reason for the days a test leaves out: excluded tags, days a
// measure cannot be told, the test's left-out changes and dates. The first
// reason given to a day stands.
using Exclusions = std::map<QString, QString, TextLess>;
Exclusions exclusions(const LabExperiment& test, const LabLog& log, const LabLog::Evidence& evidence,
                      const LabDayRows& rows);

// The days of a fresh test from its start: without, gap, with; days after
// today are still to come. Ends after at most 2 × (all planned days) + 14 steps.
std::vector<LabDay> freshPlan(const LabExperiment& test, const LabDaySet& changeDays,
                              const Exclusions& excluded, const QString& today);
// The days of a look-back test: before the start, walked back (never past
// `oldest`, at most 365 steps), then the start up to today.
std::vector<LabDay> lookBackPlan(const LabExperiment& test, const LabDaySet& changeDays,
                                 const Exclusions& excluded, const QString& today,
                                 const std::optional<QString>& oldest);

// Other logged changes whose share of days differs by 0.15 or more between the
// counted sides; at most five, strongest first, equal scores by label.
std::vector<LabRival> rivals(const LabExperiment& test, const LabLog& log,
                             const std::vector<QString>& without, const std::vector<QString>& with);

struct Words {
    QString headline;
    QString detail;
    bool operator==(const Words&) const = default;
};
// The one-line finding and the caveats under it.
Words words(const LabExperiment& test, const LabMetricResult& primary, const std::vector<LabRival>& rivals);
// Where the numbers came from.
QString dataUsed(const LabExperiment& test, const LabMetricResult& primary, qint64 countedDays);

// The result of a test over the day rows (oldest first; of two rows of one
// date the later is read) and the behaviour log, as of today.
LabResult evaluate(const LabExperiment& test, const std::vector<AdvisorDay>& days, const LabLog& log,
                   const QString& today);
LabResult evaluate(const LabExperiment& test, const std::vector<AdvisorDay>& days,
                   const PhoneLibrary& library, const QString& today);

// The corpus days completed with the phone's day rows, oldest first.
std::vector<AdvisorDay> days(const AdvisorCorpus& corpus, const PhoneLibrary& library);
// The day key of an instant in local time.
QString dayKey(const QDateTime& date);
// The key moved by whole calendar days; a key that is no day comes back unchanged.
QString shift(const QString& key, qint64 by);
// Whole calendar days from one key to another; nothing when either is no day.
std::optional<qint64> daysBetween(const QString& from, const QString& to);

struct RecentCounts {
    qint64 with = 0;
    qint64 without = 0;
    bool operator==(const RecentCounts&) const = default;
};
// On how many of the 60 days up to today the change is logged, and on how many
// day rows of those days it is known not to be.
RecentCounts recentCounts(const LabChange& change, const std::vector<AdvisorDay>& days, const LabLog& log,
                          const QString& today);
RecentCounts recentCounts(const LabChange& change, const std::vector<AdvisorDay>& days,
                          const PhoneLibrary& library, const QString& today);

} // namespace vitrel::LabEngine
