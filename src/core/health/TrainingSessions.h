#pragma once

#include "common/LocalZone.h"
#include "health/HealthRows.h"
#include "phone/Corpus.h"
#include "phone/PhoneData.h"
#include "phone/PhoneLibrary.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace vitrel {

// One workout, from a logged event (richest), a day row or a corpus day.
struct TrainingSession {
    QString id;    // identity within the list
    QString date;  // local day key
    QString clock; // local start "HH:mm", or empty
    QString name;
    qint64 minutes = 0;
    std::optional<bool> indoor;
    std::optional<QString> notes;
    std::optional<qint64> rpe;
    QStringList tags;
    std::optional<qint64> avgHr;
    std::optional<qint64> maxHr;
    std::optional<double> load;
    std::vector<qint64> zoneMinutes;
    std::optional<double> distanceKm;
    std::optional<qint64> activeKcal;
    std::vector<double> spark; // heart-rate trace values
    std::optional<qint64> recoveryDrop;
    std::vector<double> sparkMinutes; // trace times of the points that have both
    std::optional<double> highIntensityMinutes;
    bool loadEstimated = false;
    std::optional<QString> hrrReason; // "effort_low", "no_tail", "no_samples" ...
    bool fromHealth = false;          // recorded by the phone's health store

    // "yyyy-MM": the first seven characters of the date.
    QString monthKey() const;

    bool operator==(const TrainingSession&) const = default;
};

namespace TrainingSessions {

inline const QString eventsKey = QStringLiteral("@events/log_v1");
inline const QString workoutsKey = QStringLiteral("@workouts/derived_v1");

// The first source that yields a session is the whole answer: workout events
// (completed by their derived summaries), else the day rows' workouts, else the
// corpus workouts. Newest first: by date, then start clock, both descending;
// ties keep the order of making. Corpus sessions are ordered by date alone.
std::vector<TrainingSession> make(const AdvisorCorpus& corpus, const PhoneLibrary& library,
                                  const std::vector<DayRow>& rows);
// The same from the phone's records.
std::vector<TrainingSession> make(const AdvisorCorpus& corpus, const PhoneData& data,
                                  const std::vector<DayRow>& rows);
// The same with the local days and clocks read through a build's zone.
std::vector<TrainingSession> make(const AdvisorCorpus& corpus, const PhoneData& data,
                                  const std::vector<DayRow>& rows, const LocalZone& zone);

// Display names.
QString workoutName(const PhoneEvent& event);
QString workoutName(const QJsonObject& event);
QString title(const QString& type);
QString spaced(const QString& camelCase);

// Loose number lists: every number member rounded (others skipped); the "v" of
// every trace point, provided the array holds only objects.
std::vector<qint64> ints(const QJsonValue& value);
std::vector<double> sparkline(const QJsonValue& value);

} // namespace TrainingSessions

} // namespace vitrel
