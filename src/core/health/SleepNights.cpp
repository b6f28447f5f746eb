#include "health/SleepNights.h"

#include "common/Days.h"
#include "common/Json.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "health/HealthBoard.h"
#include "health/TrainingSessions.h"


#include <array>

namespace vitrel::SleepNights {

namespace {

// What each phone night gives on its own, and the mornings' recoveries: they
// follow from the phone's records alone, so a snapshot works them out once.
struct NightSources {
    std::map<QString, SleepNight> phone; // by the phone's night key, with no date
    std::map<QString, MorningRecovery> recoveries;
};

// One candidate night: its key as first seen, and the first day filed under it.
struct Candidate {
    QString key;
    const AdvisorDay* day = nullptr;
};

std::optional<QDateTime> instantOf(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    return Days::instant(*text);
}

std::optional<qint64> rounded(const std::optional<double>& v) {
    if (!v) return std::nullopt;
    return roundedInt(*v);
}

// The night as the phone alone gives it: what a day of the same key sets
// (hours and stages) is overridden when the night is built.
SleepNight phonePart(const PhoneNight& night) {
    SleepNight n;
    n.segments = night.segments;
    if (night.asleepMinutes) n.hours = *night.asleepMinutes / 60;
    n.deep = rounded(night.deep);
    n.rem = rounded(night.rem);
    n.core = rounded(night.core);
    n.awake = rounded(night.awake);
    n.score = rounded(night.score);
    n.efficiency = rounded(night.efficiency);
    n.awakenings = rounded(night.awakenings);
    n.latencyMinutes = rounded(night.latencyMinutes);
    n.inBedMinutes = night.inBedMinutes;
    n.start = instantOf(night.startIso);
    n.end = instantOf(night.endIso);
    if (night.source) n.source = QString(*night.source).replace(QChar(0x00A0), u' ');
    return n;
}

NightSources sourcesOf(const PhoneNights& derived, const PhoneRecoveries& mornings) {
    NightSources out;
    for (const auto& [key, night] : derived.nights)
        out.phone.emplace_hint(out.phone.end(), key, phonePart(night));
    out.recoveries = recoveryRecordsOf(mornings);
    return out;
}

std::optional<SleepNight> build(const Candidate& c, const SleepNight& phone,
                                const std::map<QString, MorningRecovery>& recoveries, const LocalZone& zone) {
    const AdvisorDay* day = c.day;
    // The day wins field by field over the phone's night.
    auto stage = [day](const std::optional<qint64> AdvisorDay::*field, const std::optional<qint64>& phoneValue) {
        return day && (day->*field) ? day->*field : phoneValue;
    };
    const std::optional<double> hours = day && day->sleepHours ? day->sleepHours : phone.hours;
    const auto deep = stage(&AdvisorDay::deepMinutes, phone.deep);
    const auto rem = stage(&AdvisorDay::remMinutes, phone.rem);
    const auto core = stage(&AdvisorDay::coreMinutes, phone.core);
    // Awake minutes alone do not make a night.
    if (!hours && !deep && !rem && !core && phone.segments.empty()) return std::nullopt;

    SleepNight n = phone;
    n.date = c.key;
    n.hours = hours;
    n.deep = deep;
    n.rem = rem;
    n.core = core;
    n.awake = stage(&AdvisorDay::awakeMinutes, phone.awake);
    if (day) {
        n.hrv = day->hrv;
        n.resting = day->restingHeartRate;
    }
    const auto morning = recoveries.find(textKey(Days::shift(c.key, 1, zone)));
    if (morning != recoveries.end()) n.recovery = morning->second;
    return n;
}

std::vector<SleepNight> assemble(const std::vector<AdvisorDay>& days, const NightSources& sources,
                                 const LocalZone& zone) {
    std::map<QString, Candidate, TextLess> candidates;
    for (const AdvisorDay& day : days)
        candidates.try_emplace(candidates.end(), textKey(day.date), Candidate{day.date, &day});
    for (const auto& [key, night] : sources.phone)
        candidates.try_emplace(candidates.end(), key, Candidate{key, nullptr});

    std::vector<SleepNight> nights;
    nights.reserve(candidates.size());
    static const SleepNight none;
    // Keys are unique, so walking them backwards is newest first without ties.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const auto found = sources.phone.find(it->first);
        if (auto n = build(it->second, found == sources.phone.end() ? none : found->second, sources.recoveries,
                           zone))
            nights.push_back(std::move(*n));
    }
    return nights;
}

} // namespace

std::vector<SleepNight> make(const std::vector<AdvisorDay>& days, const PhoneLibrary& library) {
    // Only the two keys of the nights are read: no whole snapshot for them.
    auto text = [&library](const QString& key) {
        const auto it = library.find(key);
        return it == library.end() ? QString() : it->second;
    };
    return make(days, PhoneNights::read(text(nightsKey)), PhoneRecoveries::read(text(recoveryKey)), LocalZone());
}

std::vector<SleepNight> make(const std::vector<AdvisorDay>& days, const PhoneData& data) {
    return make(days, data, LocalZone());
}

std::vector<SleepNight> make(const std::vector<AdvisorDay>& days, const PhoneData& data, const LocalZone& zone) {
    const NightSources& sources =
        data.derived<NightSources>([&data] { return sourcesOf(data.nights, data.recoveries); });
    return assemble(days, sources, zone);
}

std::vector<SleepNight> make(const std::vector<AdvisorDay>& days, const PhoneNights& derived,
                             const PhoneRecoveries& mornings, const LocalZone& zone) {
    return assemble(days, sourcesOf(derived, mornings), zone);
}

std::map<QString, MorningRecovery> recoveryRecordsOf(const PhoneRecoveries& mornings) {
    std::map<QString, MorningRecovery> out;
    for (const auto& [key, morning] : mornings.mornings) {
        if (morning.empty || !morning.score) continue;
        const auto score = roundedInt(*morning.score);
        if (!score) continue;
        MorningRecovery r;
        r.score = *score;
        if (morning.label) r.label = *morning.label;
        for (size_t i = 0; i < morning.components.size(); ++i)
            if (const auto& v = morning.components[i])
                r.components.push_back({QString::fromLatin1(PhoneRecovery::componentNames[i]), *v});
        out[textKey(key)] = std::move(r);
    }
    return out;
}

QString nextDay(const QString& key) {
    return Days::shift(key, 1);
}

} // namespace vitrel::SleepNights
