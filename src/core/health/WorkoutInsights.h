#pragma once

#include "health/PersonProfile.h"
#include "health/SleepNights.h"
#include "health/TrainingSessions.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

// The analyses behind one training session: heart-rate zones, what the night
// after cost, how it compares with like sessions, and its week's load. A
// missing load is never estimated: it adds nothing and cannot be the hardest.
namespace vitrel::WorkoutInsights {

// 208 - 0.7 x age, rounded; absent without an age.
std::optional<qint64> maxHr(const PersonProfile& profile);

// The lower bounds of zones 2 to 5: 60, 70, 80 and 90 % of the maximum, rounded.
std::array<qint64, 4> zoneFloors(qint64 maxHr);

struct CostRow {
    QString id; // "hrv", "rhr", "sleep" or "deep"
    QString label;
    double value = 0;    // the night after the session
    double baseline = 0; // mean over the usual window
    QString unit;
    qint64 decimals = 0;
    bool higherIsBetter = true;
    QString tone; // "flat", "good" or "bad"
    const QString& rowId() const { return id; }
    bool operator==(const CostRow&) const = default;
};

struct Cost {
    std::vector<CostRow> rows;      // never empty
    std::optional<QString> verdict; // "Expensive" or "Absorbed well", with an HRV row only
    bool operator==(const Cost&) const = default;
};

// The night filed under the session's date against up to 30 earlier nights;
// absent with no such night, fewer than 5 earlier nights, or no row.
std::optional<Cost> cost(const TrainingSession& session, const std::vector<SleepNight>& nights);

struct Comparison {
    qint64 count = 0; // like sessions, the session itself not counted
    std::optional<double> avgLoad;
    double avgMinutes = 0;
    std::optional<TrainingSession> hardest; // highest load; the session itself wins a tie
    bool operator==(const Comparison&) const = default;
};

// Against the sessions of the same name (other ids); absent with fewer than 2.
std::optional<Comparison> comparison(const TrainingSession& session,
                                     const std::vector<TrainingSession>& sessions);

struct DayLoad {
    QString date;
    double load = 0;
    qint64 minutes = 0;
    bool operator==(const DayLoad&) const = default;
};

// Monday to Sunday of the session's week, days without sessions at 0; empty
// when the session's date is no day key.
std::vector<DayLoad> weekLoad(const TrainingSession& session, const std::vector<TrainingSession>& sessions);

} // namespace vitrel::WorkoutInsights
