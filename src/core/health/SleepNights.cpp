#include "health/SleepNights.h"

#include "common/Json.h"
#include "common/Numbers.h"
#include "health/HealthBoard.h"
#include "health/J.h"
#include "common/Text.h"
#include "health/TrainingSessions.h"

#include <QJsonArray>
#include <QJsonObject>

#include <array>

namespace vitrel::SleepNights {

namespace {

// One candidate night: its key as first seen, and the first day filed under it.
struct Candidate {
    QString key;
    const AdvisorDay* day = nullptr;
};

std::optional<SleepNight> build(const Candidate& c, const QJsonObject& night,
                                const std::map<QString, MorningRecovery>& recoveries, const LocalZone& zone) {
    const AdvisorDay* day = c.day;
    const QJsonValue totalsValue = night.value(QLatin1String("totals"));
    const QJsonObject totals = totalsValue.isObject() ? totalsValue.toObject() : QJsonObject();

    SleepNight n;
    n.date = c.key;
    n.segments = segments(night.value(QLatin1String("segments")));
    if (day && day->sleepHours) {
        n.hours = day->sleepHours;
    } else if (const auto asleep = HealthBoard::num(night.value(QLatin1String("asleepMinutes")))) {
        n.hours = *asleep / 60;
    }
    auto stage = [&](const std::optional<qint64> AdvisorDay::*field,
                     const char* key) -> std::optional<qint64> {
        if (day && (day->*field)) return day->*field;
        return HealthBoard::integer(totals.value(QLatin1String(key)));
    };
    n.deep = stage(&AdvisorDay::deepMinutes, "DEEP");
    n.rem = stage(&AdvisorDay::remMinutes, "REM");
    n.core = stage(&AdvisorDay::coreMinutes, "CORE");
    n.awake = stage(&AdvisorDay::awakeMinutes, "AWAKE");
    // Awake minutes alone do not make a night.
    if (!n.hours && !n.deep && !n.rem && !n.core && n.segments.empty()) return std::nullopt;

    if (day) {
        n.hrv = day->hrv;
        n.resting = day->restingHeartRate;
    }
    n.score = HealthBoard::integer(night.value(QLatin1String("score")));
    n.efficiency = HealthBoard::integer(night.value(QLatin1String("efficiency")));
    n.awakenings = HealthBoard::integer(night.value(QLatin1String("awakenings")));
    n.latencyMinutes = HealthBoard::integer(night.value(QLatin1String("latencyMinutes")));
    n.inBedMinutes = HealthBoard::num(night.value(QLatin1String("inBedMinutes")));
    n.start = J::instant(night.value(QLatin1String("startIso")));
    n.end = J::instant(night.value(QLatin1String("endIso")));
    const QJsonValue source = night.value(QLatin1String("source"));
    if (source.isString()) n.source = source.toString().replace(QChar(0x00A0), u' ');
    const auto morning = recoveries.find(textKey(J::shift(c.key, 1, zone)));
    if (morning != recoveries.end()) n.recovery = morning->second;
    return n;
}

} // namespace

std::vector<SleepNight> make(const std::vector<AdvisorDay>& days, const PhoneLibrary& library) {
    return make(days, PhoneJson(library));
}

std::vector<SleepNight> make(const std::vector<AdvisorDay>& days, const PhoneJson& library) {
    return make(days, library, LocalZone());
}

std::vector<SleepNight> make(const std::vector<AdvisorDay>& days, const PhoneJson& library,
                             const LocalZone& zone) {
    const auto derived =
        TrainingSessions::derivedSummariesOf(library.value(nightsKey), QStringLiteral("nights"));
    const auto recoveries = recoveryRecordsOf(library.value(recoveryKey));

    std::map<QString, Candidate, TextLess> candidates;
    for (const AdvisorDay& day : days)
        candidates.try_emplace(candidates.end(), textKey(day.date), Candidate{day.date, &day});
    for (const auto& [key, night] : derived)
        candidates.try_emplace(candidates.end(), key, Candidate{key, nullptr});

    std::vector<SleepNight> nights;
    nights.reserve(candidates.size());
    const QJsonObject none;
    // Keys are unique, so walking them backwards is newest first without ties.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const auto found = derived.find(it->first);
        if (auto n = build(it->second, found == derived.end() ? none : found->second, recoveries, zone))
            nights.push_back(std::move(*n));
    }
    return nights;
}

std::map<QString, MorningRecovery> recoveryRecords(const std::optional<QString>& text) {
    if (!text) return {};
    const auto top = json::parse(text->toUtf8());
    if (!top) return {};
    return recoveryRecordsOf(*top);
}

std::map<QString, MorningRecovery> recoveryRecordsOf(const QJsonValue& top) {
    if (!top.isObject()) return {};
    static const std::array<const char*, 6> names{"sleep", "sleepQuality", "hrv", "rhr", "hrvTrend", "spo2"};
    std::map<QString, MorningRecovery> out;
    const QJsonObject o = top.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!it.value().isObject()) continue;
        const QJsonObject value = it.value().toObject();
        if (value.isEmpty()) continue;
        const auto raw = HealthBoard::num(value.value(QLatin1String("score")));
        if (!raw) continue;
        const auto score = roundedInt(*raw);
        if (!score) continue;
        MorningRecovery r;
        r.score = *score;
        const QJsonValue label = value.value(QLatin1String("label"));
        if (label.isString()) r.label = label.toString();
        const QJsonValue parts = value.value(QLatin1String("components"));
        const QJsonObject components = parts.isObject() ? parts.toObject() : QJsonObject();
        for (const char* name : names) {
            if (const auto v = HealthBoard::num(components.value(QLatin1String(name))))
                r.components.push_back({QString::fromLatin1(name), *v});
        }
        out[textKey(it.key())] = std::move(r);
    }
    return out;
}

std::vector<SleepSegment> segments(const QJsonValue& value) {
    if (!value.isArray()) return {};
    const QJsonArray array = value.toArray();
    std::vector<SleepSegment> out;
    out.reserve(size_t(array.size()));
    for (qsizetype i = 0, n = array.size(); i < n; ++i) {
        const QJsonValue e = array.at(i);
        if (!e.isObject()) return {}; // read all or nothing
        const QJsonObject o = e.toObject();
        const double minutes = HealthBoard::num(o.value(QLatin1String("minutes"))).value_or(0);
        if (!(minutes > 0)) continue;
        const QJsonValue stage = o.value(QLatin1String("stage"));
        if (!stage.isString()) continue;
        QString name = stage.toString();
        if (name.isEmpty()) continue;
        out.push_back({qint64(i), std::move(name), minutes, HealthBoard::num(o.value(QLatin1String("t0")))});
    }
    return out;
}

QString nextDay(const QString& key) {
    return J::shift(key, 1);
}

} // namespace vitrel::SleepNights
