#pragma once

#include "health/SleepNights.h"
#include "phone/Corpus.h"
#include "phone/PhoneData.h"
#include "report/records/ReportFacts.h"

#include <QString>

#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace vitrel {

struct LabLog;

// One day of the phone's food log.
struct FoodDay {
    double kcal = 0;               // above 0 in every day the sources make
    std::optional<double> protein; // grams
    std::optional<double> fiber;   // grams

    bool operator==(const FoodDay&) const = default;
};

// One caffeine dose on the evening clock: minutes after the midnight that opens
// the day, a dose before 04:00 counted on the day before at its minute + 1440.
struct CaffeineDose {
    double minute = 0;
    double mg = 0;

    bool operator==(const CaffeineDose&) const = default;
};

// Every series a report computation reads besides the nights and the day list,
// per day key, built from the phone's records once per run. Maps hold only the
// days (or supplements) that have data. Never stored or sent.
struct ReportSources {
    std::vector<SleepNight> nights;                  // as the caller passed them
    std::vector<AdvisorDay> days;                    // as the caller passed them
    std::map<QString, double> load;                  // summed training load of the day's sessions
    std::map<QString, double> recovery;              // the morning recovery score
    std::map<QString, double> caffeineLast;          // minute of the latest caffeine, on its own calendar day
    std::map<QString, QString> stackNames;           // supplement id -> name
    std::map<QString, std::set<QString>> stackTaken; // supplement id -> days taken
    std::map<QString, QString> stackCompound;        // supplement id -> compound id
    std::vector<ReportEvent> events;                 // by day, then minute
    std::map<QString, std::vector<CaffeineDose>> caffeineDoses; // in log order
    std::map<QString, std::array<double, 5>> zones;             // minutes in zones 1-5; never all 0
    bool hasDaylight = false;               // the daily summaries carry time in daylight at all
    std::set<QString> rowDates;             // days the phone sent a day row for
    std::map<QString, double> vo2;          // mL/kg/min
    std::map<QString, double> walkingSpeed; // km/h
    std::map<QString, double> resting;      // bpm
    std::map<QString, double> weight;       // kg
    std::map<QString, FoodDay> food;
    std::map<QString, qint64> strength;                 // strength sessions
    std::map<QString, double> strengthMinutes;          // from the same source as `strength`
    std::map<QString, std::vector<double>> mealMinutes; // evening clock, as caffeine doses
    std::optional<double> kcalGoal;                     // the daily energy goal, when one is set

    // The sources of one run. `log` is the behaviour log of the same library,
    // which the app model keeps from its last rebuild.
    static ReportSources make(std::vector<SleepNight> nights, std::vector<AdvisorDay> days,
                              const PhoneData& phone, const LabLog& log);

    // Logged events and night notes, sorted by day, then minute (none counts as 0).
    // (The member `events` holds them, hence the name.)
    static std::vector<ReportEvent> eventsOf(const PhoneData& phone);

    // Body measures, food, strength training, meal times and the energy goal.
    void fillBody(const PhoneData& phone);
};

} // namespace vitrel
