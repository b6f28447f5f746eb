#pragma once

#include "health/SleepNights.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

// The sleep analyses of one night against the nights before it. Nights come as
// the board holds them, newest first; "earlier" nights are those with a smaller
// day key.
namespace vitrel::SleepInsights {

struct Need {
    double hours = 7;
    bool floor = true; // the 7-hour floor rather than a value learned from the nights
    bool operator==(const Need&) const = default;
};

// The 75th percentile (by index) of the hours of the first 30 nights given,
// never below 7; the floor with fewer than 7 values.
Need needHours(const std::vector<SleepNight>& nights);

struct StageRange {
    double avg = 0;
    double low = 0;  // the value at a quarter
    double high = 0; // the value at three quarters
    bool operator==(const StageRange&) const = default;
};

// "Deep", "Core", "REM", "Awake" over the 14 most recent earlier nights; empty
// with fewer than 5 earlier nights, a stage left out with fewer than 5 values.
std::map<QString, StageRange> baseline(const SleepNight& night, const std::vector<SleepNight>& nights);

struct DebtNight {
    QString date;
    double hours = 0;
    double debtMinutes = 0; // never negative: a long night earns no credit
    const QString& id() const { return date; }
    bool operator==(const DebtNight&) const = default;
};

struct DebtWeek {
    std::vector<DebtNight> nights; // oldest first
    double need = 7;
    bool floor = true;
    double totalDebt = 0; // minutes
    bool operator==(const DebtWeek&) const = default;
};

// The night and up to six nights on record before it, against the need.
DebtWeek week(const SleepNight& ending, const std::vector<SleepNight>& nights);

struct Comparison {
    qint64 count = 0; // earlier nights with hours
    double avgHours = 0;
    std::optional<double> avgDeep;
    std::optional<SleepNight> best; // highest score among them and the night; earlier wins a tie
    bool operator==(const Comparison&) const = default;
};

// Against the 14 most recent earlier nights; absent with fewer than 3 of them with hours.
std::optional<Comparison> comparison(const SleepNight& night, const std::vector<SleepNight>& nights);

// Minutes from the night's start to its first deep segment, when that segment has a start.
std::optional<double> firstDeep(const SleepNight& night);

// 1 plus the wake-ups of at least 5 minutes; 0 without segments.
qint64 blocks(const SleepNight& night);

} // namespace vitrel::SleepInsights
