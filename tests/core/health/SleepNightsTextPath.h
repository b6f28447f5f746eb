/*
 * Builds nights straight from parsed JSON, so that another way of building them can be compared
 * with it. The nights function parses both keys, collects the dates found in the days or in the
 * nights entry, and walks them from newest to oldest. For each date, night merges the day with its
 * JSON object and attaches the next morning's recovery, or returns nothing if there is no sleep
 * data.
 */
#pragma once
// The nights as the text path made them, from the parsed JSON of the nights
// and recovery keys: the reference the records path must match.

#include "common/Days.h"
#include "common/Json.h"
#include "common/Text.h"
#include "health/HealthBoard.h"
#include "health/SleepNights.h"
#include "health/TrainingSessions.h"

#include <QJsonObject>

namespace vitrel::test::textpath {

struct NightCandidate {
    QString key;
    // Borrowed from the caller's vector of days, which must outlive the candidate; null when the
    // date occurs only in the nights entry.
    const AdvisorDay* day = nullptr;
};

inline std::optional<SleepNight> night(const NightCandidate& c, const QJsonObject& night,
                                       const std::map<QString, MorningRecovery>& recoveries,
                                       const LocalZone& zone) {
    const AdvisorDay* day = c.day;
    const QJsonValue totalsValue = night.value(QLatin1String("totals"));
    const QJsonObject totals = totalsValue.isObject() ? totalsValue.toObject() : QJsonObject();
    SleepNight n;
    n.date = c.key;
    n.segments = SleepNights::segments(night.value(QLatin1String("segments")));
    if (day && day->sleepHours) {
        n.hours = day->sleepHours;
    } else if (const auto asleep = HealthBoard::num(night.value(QLatin1String("asleepMinutes")))) {
        // Minutes to hours: 450 gives 7.5.
        n.hours = *asleep / 60;
    }
    // The day's value wins whenever it is present, even if it is 0; the entry's total is only the
    // fallback.
    auto stage = [&](const std::optional<qint64> AdvisorDay::*field, const char* key) -> std::optional<qint64> {
        if (day && (day->*field)) return day->*field;
        return HealthBoard::integer(totals.value(QLatin1String(key)));
    };
    n.deep = stage(&AdvisorDay::deepMinutes, "DEEP");
    n.rem = stage(&AdvisorDay::remMinutes, "REM");
    n.core = stage(&AdvisorDay::coreMinutes, "CORE");
    n.awake = stage(&AdvisorDay::awakeMinutes, "AWAKE");
    // Awake minutes are left out of this test, so a date with nothing but awake time makes no
    // night.
    if (!n.hours && !n.deep && !n.rem && !n.core && n.segments.empty()) return std::nullopt;
    if (day) {
        // Both measures come from the day alone; a value of the same name in the entry is not
        // read.
        n.hrv = day->hrv;
        n.resting = day->restingHeartRate;
    }
    n.score = HealthBoard::integer(night.value(QLatin1String("score")));
    n.efficiency = HealthBoard::integer(night.value(QLatin1String("efficiency")));
    n.awakenings = HealthBoard::integer(night.value(QLatin1String("awakenings")));
    n.latencyMinutes = HealthBoard::integer(night.value(QLatin1String("latencyMinutes")));
    n.inBedMinutes = HealthBoard::num(night.value(QLatin1String("inBedMinutes")));
    n.start = Days::instant(night.value(QLatin1String("startIso")));
    n.end = Days::instant(night.value(QLatin1String("endIso")));
    const QJsonValue source = night.value(QLatin1String("source"));
    if (source.isString()) n.source = source.toString().replace(QChar(0x00A0), u' ');
    const auto morning = recoveries.find(textKey(Days::shift(c.key, 1, zone)));
    if (morning != recoveries.end()) n.recovery = morning->second;
    return n;
}

// A missing key and text that does not parse both give Undefined, so callers have one case to
// handle.
inline QJsonValue parsedKey(const PhoneLibrary& library, const QString& key) {
    const auto it = library.find(key);
    if (it == library.end()) return QJsonValue(QJsonValue::Undefined);
    auto v = json::parse(it->second.toUtf8());
    return v ? *v : QJsonValue(QJsonValue::Undefined);
}

inline std::vector<SleepNight> nights(const std::vector<AdvisorDay>& days, const PhoneLibrary& library,
                                      const LocalZone& zone) {
    const auto derived = TrainingSessions::derivedSummariesOf(parsedKey(library, SleepNights::nightsKey),
                                                              QStringLiteral("nights"));
    const auto recoveries = SleepNights::recoveryRecordsOf(parsedKey(library, SleepNights::recoveryKey));
    std::map<QString, NightCandidate, TextLess> candidates;
    // Days go in before the entry's keys, and try_emplace never replaces. The first day of a date
    // therefore wins over later ones, and a date in both sources keeps its day pointer.
    for (const AdvisorDay& day : days)
        candidates.try_emplace(candidates.end(), textKey(day.date), NightCandidate{day.date, &day});
    for (const auto& [key, n] : derived)
        candidates.try_emplace(candidates.end(), key, NightCandidate{key, nullptr});
    std::vector<SleepNight> out;
    // Stands in for the entry of a date known only from the days; every lookup in it is undefined.
    // It lives outside the loop because night takes its object by reference.
    const QJsonObject none;
    // The map is in ascending order, so walking it backwards gives the newest night first.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const auto found = derived.find(it->first);
        if (auto n = night(it->second, found == derived.end() ? none : found->second, recoveries, zone))
            out.push_back(std::move(*n));
    }
    return out;
}

} // namespace vitrel::test::textpath
