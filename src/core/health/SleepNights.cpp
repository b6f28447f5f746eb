#include "health/SleepNights.h"

#include "common/Json.h"
#include "common/Numbers.h"
#include "health/HealthBoard.h"
#include "health/J.h"
#include "health/TextOrder.h"
#include "health/TrainingSessions.h"

#include <QJsonArray>
#include <QJsonObject>

#include <array>

namespace vitrel::SleepNights {

namespace {

std::optional<QString> libraryText(const PhoneLibrary& library, const QString& key) {
    const auto it = library.find(key);
    if (it == library.end()) return std::nullopt;
    return it->second;
}

// One candidate night: its key as first seen, and the first day filed under it.
struct Candidate {
    QString key;
    const AdvisorDay* day = nullptr;
};

std::optional<SleepNight> build(const Candidate& c, const QJsonObject& night,
                                const std::map<QString, MorningRecovery>& recoveries) {
    const AdvisorDay* day = c.day;
    const QJsonValue totalsValue = night.value(QStringLiteral("totals"));
    const QJsonObject totals = totalsValue.isObject() ? totalsValue.toObject() : QJsonObject();

    SleepNight n;
    n.date = c.key;
    n.segments = segments(night.value(QStringLiteral("segments")));
    if (day && day->sleepHours) {
        n.hours = day->sleepHours;
    } else if (const auto asleep = HealthBoard::num(night.value(QStringLiteral("asleepMinutes")))) {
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
    n.score = HealthBoard::integer(night.value(QStringLiteral("score")));
    n.efficiency = HealthBoard::integer(night.value(QStringLiteral("efficiency")));
    n.awakenings = HealthBoard::integer(night.value(QStringLiteral("awakenings")));
    n.latencyMinutes = HealthBoard::integer(night.value(QStringLiteral("latencyMinutes")));
    n.inBedMinutes = HealthBoard::num(night.value(QStringLiteral("inBedMinutes")));
    n.start = J::instant(night.value(QStringLiteral("startIso")));
    n.end = J::instant(night.value(QStringLiteral("endIso")));
    const QJsonValue source = night.value(QStringLiteral("source"));
    if (source.isString()) n.source = source.toString().replace(QChar(0x00A0), u' ');
    const auto morning = recoveries.find(textKey(nextDay(c.key)));
    if (morning != recoveries.end()) n.recovery = morning->second;
    return n;
}

} // namespace

std::vector<SleepNight> make(const std::vector<AdvisorDay>& days, const PhoneLibrary& library) {
    const auto derived =
        TrainingSessions::derivedSummaries(libraryText(library, nightsKey), QStringLiteral("nights"));
    const auto recoveries = recoveryRecords(libraryText(library, recoveryKey));

    std::map<QString, Candidate, TextLess> candidates;
    for (const AdvisorDay& day : days)
        candidates.try_emplace(textKey(day.date), Candidate{day.date, &day});
    for (const auto& [key, night] : derived)
        candidates.try_emplace(key, Candidate{key, nullptr});

    std::vector<SleepNight> nights;
    nights.reserve(candidates.size());
    const QJsonObject none;
    // Keys are unique, so walking them backwards is newest first without ties.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const auto found = derived.find(it->first);
        if (auto n = build(it->second, found == derived.end() ? none : found->second, recoveries))
            nights.push_back(std::move(*n));
    }
    return nights;
}

std::map<QString, MorningRecovery> recoveryRecords(const std::optional<QString>& text) {
    if (!text) return {};
    const auto top = json::parse(text->toUtf8());
    if (!top || !top->isObject()) return {};
    static const std::array<const char*, 6> names{"sleep", "sleepQuality", "hrv", "rhr", "hrvTrend", "spo2"};
    std::map<QString, MorningRecovery> out;
    const QJsonObject o = top->toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!it.value().isObject()) continue;
        const QJsonObject value = it.value().toObject();
        if (value.isEmpty()) continue;
        const auto raw = HealthBoard::num(value.value(QStringLiteral("score")));
        if (!raw) continue;
        const auto score = roundedInt(*raw);
        if (!score) continue;
        MorningRecovery r;
        r.score = *score;
        const QJsonValue label = value.value(QStringLiteral("label"));
        if (label.isString()) r.label = label.toString();
        const QJsonValue parts = value.value(QStringLiteral("components"));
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
    for (const QJsonValue& e : array)
        if (!e.isObject()) return {};
    std::vector<SleepSegment> out;
    qint64 i = 0;
    for (const QJsonValue& e : array) {
        const QJsonObject o = e.toObject();
        const double minutes = HealthBoard::num(o.value(QStringLiteral("minutes"))).value_or(0);
        const QJsonValue stage = o.value(QStringLiteral("stage"));
        const QString name = stage.isString() ? stage.toString() : QString();
        if (minutes > 0 && !name.isEmpty())
            out.push_back({i, name, minutes, HealthBoard::num(o.value(QStringLiteral("t0")))});
        ++i;
    }
    return out;
}

QString nextDay(const QString& key) {
    return J::shift(key, 1);
}

} // namespace vitrel::SleepNights
