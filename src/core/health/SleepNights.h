#pragma once

#include "common/LocalZone.h"
#include "phone/Corpus.h"
#include "phone/PhoneData.h"
#include "phone/PhoneLibrary.h"
#include "phone/PhoneNights.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace vitrel {

struct RecoveryComponent {
    QString name; // "sleep", "sleepQuality", "hrv", "rhr", "hrvTrend" or "spo2"
    double value = 0;
    bool operator==(const RecoveryComponent&) const = default;
};

// The phone's recovery score of one morning. Equal when score and label are;
// the components are not compared.
struct MorningRecovery {
    qint64 score = 0;
    QString label;                             // empty when the phone sent none
    std::vector<RecoveryComponent> components; // in the fixed order above, only those sent

    bool operator==(const MorningRecovery& o) const { return score == o.score && label == o.label; }
};

// One night, filed under the evening on which it began.
struct SleepNight {
    QString date;
    std::optional<double> hours;
    std::optional<qint64> deep;
    std::optional<qint64> rem;
    std::optional<qint64> core;
    std::optional<qint64> awake;
    std::optional<double> hrv;     // only from the corpus day of the same date
    std::optional<double> resting; // only from the corpus day of the same date
    std::optional<qint64> score;
    std::optional<qint64> efficiency; // whole percent
    std::optional<qint64> awakenings;
    std::vector<SleepSegment> segments;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    std::optional<double> inBedMinutes;
    std::optional<qint64> latencyMinutes;
    std::optional<QString> source;           // recording device, no-break spaces made plain
    std::optional<MorningRecovery> recovery; // the following morning's

    const QString& id() const { return date; }
    bool operator==(const SleepNight&) const = default;
};

namespace SleepNights {

inline const QString nightsKey = QStringLiteral("@nights/derived_v1");
inline const QString recoveryKey = QStringLiteral("@recovery/scores_v1");

// The days' sleep merged night by night with the phone's derived nights (the
// day wins field by field), each with the next morning's recovery; newest first.
std::vector<SleepNight> make(const std::vector<AdvisorDay>& days, const PhoneLibrary& library);
// The same from the phone's records.
std::vector<SleepNight> make(const std::vector<AdvisorDay>& days, const PhoneData& data);
// The same with the mornings' keys read through a build's zone.
std::vector<SleepNight> make(const std::vector<AdvisorDay>& days, const PhoneData& data, const LocalZone& zone);
std::vector<SleepNight> make(const std::vector<AdvisorDay>& days, const PhoneNights& derived,
                             const PhoneRecoveries& mornings, const LocalZone& zone);

// Morning day key (canonical form) to its recovery; records without a number
// "score" are skipped.
std::map<QString, MorningRecovery> recoveryRecordsOf(const PhoneRecoveries& mornings);

// The day key after `key`, or `key` itself when it does not read as a day.
QString nextDay(const QString& key);

} // namespace SleepNights

} // namespace vitrel
