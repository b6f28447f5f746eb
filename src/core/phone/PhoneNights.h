#pragma once

#include <QString>

#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace vitrel {

namespace PhoneRead {
class Parser;
}

// One stretch of one sleep stage.
struct SleepSegment {
    qint64 id = 0;      // position in the phone's array, dropped entries counted
    QString stage;      // as sent ("DEEP", "CORE", "REM", "ASLEEP", "AWAKE" ...); compare upper-cased
    double minutes = 0; // always > 0
    std::optional<double> start; // minutes from the night's start
    bool operator==(const SleepSegment&) const = default;
};

// One night of the "nights" object of "@nights/derived_v1", with the members
// the sleep pages read. Numbers are loose (finite numbers, booleans as 1/0);
// a member of another type is absent.
struct PhoneNight {
    std::optional<double> asleepMinutes;
    // The "totals" object's "DEEP", "REM", "CORE" and "AWAKE"; absent unless
    // "totals" is an object.
    std::optional<double> deep;
    std::optional<double> rem;
    std::optional<double> core;
    std::optional<double> awake;
    // Stretches with a text stage and more than 0 minutes; none unless
    // "segments" is an array holding only objects.
    std::vector<SleepSegment> segments;
    std::optional<double> score;
    std::optional<double> efficiency;
    std::optional<double> awakenings;
    std::optional<double> latencyMinutes;
    std::optional<double> inBedMinutes;
    std::optional<QString> startIso;
    std::optional<QString> endIso;
    std::optional<QString> source;
    bool operator==(const PhoneNight&) const = default;
};

// What the readers that keep every key as sent take of a night: the findings
// read the asleep time as a finite number or a text that is wholly one (never
// a boolean), the Lab the source.
struct PhoneNightAsSent {
    std::optional<double> asleepMinutes;
    std::optional<QString> source;
    bool operator==(const PhoneNightAsSent&) const = default;
};

// The object members of "nights" keyed by the canonical form of their keys (of
// canonically equal keys the last in key order counts); empty when the text or
// its shape does not read.
struct PhoneNights {
    std::map<QString, PhoneNight> nights;
    // The same members by their keys as sent, canonically equal keys apart.
    std::map<QString, PhoneNightAsSent> asSent;

    static PhoneNights read(const QString& text, PhoneRead::Parser& parser);
    static PhoneNights read(const QString& text);
    bool operator==(const PhoneNights&) const = default;
};

// One morning of "@recovery/scores_v1": an object member, with what the
// readers take of it.
struct PhoneRecovery {
    static constexpr std::array<const char*, 6> componentNames{"sleep", "sleepQuality", "hrv",
                                                               "rhr",   "hrvTrend",     "spo2"};
    bool empty = false; // the object has no members
    std::optional<double> score;
    std::optional<QString> label;
    // The "components" object's loose numbers, in the order of the names
    // above; all absent unless "components" is an object.
    std::array<std::optional<double>, 6> components;
    // The findings' reading of the same numbers: a finite number or a text
    // that is wholly one, never a boolean.
    std::optional<double> scoreOrText;
    std::array<std::optional<double>, 6> componentsOrText;
    bool operator==(const PhoneRecovery&) const = default;
};

// The mornings by key as sent, in key order; members that are no objects are left out.
struct PhoneRecoveries {
    std::map<QString, PhoneRecovery> mornings;
    // The keys of the members that are no objects: the findings still count
    // them among the days.
    std::set<QString> others;

    static PhoneRecoveries read(const QString& text, PhoneRead::Parser& parser);
    static PhoneRecoveries read(const QString& text);
    bool operator==(const PhoneRecoveries&) const = default;
};

} // namespace vitrel
