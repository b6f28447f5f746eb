#pragma once

#include "common/Text.h"
#include "health/HealthRows.h"
#include "phone/Corpus.h"
#include "phone/PhoneData.h"
#include "phone/PhoneLibrary.h"

#include <QJsonValue>
#include <QString>

#include <map>
#include <optional>
#include <span>
#include <vector>

namespace vitrel {

struct TrainingSession;

// Every daily number the home board scores, gathered for one calendar day.
// An absent field is no reading; a present 0 is a reading of zero.
struct HomeDay {
    QString date; // "yyyy-MM-dd"
    std::optional<double> sleepHours;
    std::optional<double> deep; // minutes of each sleep stage
    std::optional<double> rem;
    std::optional<double> core;
    std::optional<double> hrv;
    std::optional<double> resting;
    std::optional<double> recovery; // the morning recovery score
    std::optional<double> steps;
    std::optional<double> activeEnergy;
    std::optional<double> standHours;
    std::optional<double> distanceKm;
    std::optional<double> exercise; // minutes
    std::optional<double> kcal;     // eaten; only a positive value counts
    std::optional<double> protein;  // grams
    std::optional<double> caffeine; // milligrams
    std::optional<double> weight;   // kilograms
    std::optional<double> bmi;
    std::optional<double> bodyFat;  // percent
    std::optional<double> waist;    // centimetres
    std::optional<double> height;   // centimetres
    std::optional<double> vigorous; // minutes of high-intensity training
    std::optional<double> daylight; // minutes
    std::optional<double> mindful;  // minutes
    std::vector<double> moods;      // check-in ratings out of 10, in log order
    std::vector<double> stress;
    qint64 calmSessions = 0;

    bool operator==(const HomeDay&) const = default;
};

// Home days by day key, one record per key, each record's `date` equal to its key.
using HomeDayMap = std::map<QString, HomeDay, TextLess>;

namespace HomeDays {

inline const QString recoveryKey = QStringLiteral("@recovery/scores_v1");

// Gathers the days from the phone's day rows, the corpus days (which fill only
// what the rows left out and may add days), the sessions' high-intensity minutes,
// the morning recovery scores and the event log's check-ins and calming sessions.
// Only the rows and the corpus make days; the other sources add to them.
HomeDayMap make(const AdvisorCorpus& corpus, const PhoneLibrary& library,
                std::span<const TrainingSession> sessions);
// The same from the phone's records and its merged day rows.
HomeDayMap make(const AdvisorCorpus& corpus, const PhoneData& data, const std::vector<DayRow>& rows,
                std::span<const TrainingSession> sessions);

// The "score" of each recovery morning, by key as it stands; a morning without
// a number score is left out.
std::map<QString, double, TextLess> recoveriesOf(const PhoneRecoveries& mornings);

} // namespace HomeDays

} // namespace vitrel
