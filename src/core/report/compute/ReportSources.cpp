/*
 * Builds the per-day series of a report run from the behaviour log and the phone's records.
 * Training load, recovery, zones and supplement days come from the log; caffeine, events, the
 * daylight flag and compound ids come from the phone. The helpers each fill their own members of
 * one ReportSources, and fillBody adds the body, food and strength series last.
 */
#include "report/compute/ReportSources.h"

#include "common/Days.h"
#include "common/LocalZone.h"
#include "health/HealthRows.h"
#include "lab/LabLog.h"

#include <algorithm>

namespace vitrel {

namespace {

// Milligrams of a caffeine entry that does not say.
constexpr double kDefaultCaffeineMg = 95;

// The position here is the index in the stored zone array, so zone1 lands at 0.
const std::array<QString, 5> kZoneKeys{QStringLiteral("zone1"), QStringLiteral("zone2"),
                                       QStringLiteral("zone3"), QStringLiteral("zone4"),
                                       QStringLiteral("zone5")};

bool isCaffeine(const PhoneEvent& e) {
    return e.kind == QStringLiteral("event") && e.subtype == QStringLiteral("caffeine") && e.at;
}

// A day without a value gets no entry at all, so a reader can tell a missing load from a load of
// 0.
void fromLabLog(ReportSources& s, const LabLog& log) {
    for (const auto& [day, values] : log.daily) {
        if (const auto it = values.find(QStringLiteral("trainingLoad")); it != values.end())
            s.load[day] = it->second;
        if (const auto it = values.find(QStringLiteral("recovery")); it != values.end())
            s.recovery[day] = it->second;
        std::array<double, 5> zones{};
        double sum = 0;
        for (std::size_t z = 0; z < kZoneKeys.size(); ++z) {
            const auto it = values.find(kZoneKeys[z]);
            // A missing zone counts as 0, but the day is stored only if the sum is positive: 0,
            // 12, 0, 0, 0 is kept, five zeros are not.
            zones[z] = it == values.end() ? 0 : it->second;
            sum += zones[z];
        }
        if (sum > 0) s.zones[day] = zones;
    }
    for (const auto& [id, name] : log.stackNames)
        s.stackNames[id] = name;
    // The set drops repeated days and allows a lookup by day.
    for (const auto& [id, days] : log.stack)
        s.stackTaken[id] = std::set<QString>(days.begin(), days.end());
}

// The latest caffeine minute of each calendar day, and every dose on the
// evening clock, in log order.
void caffeine(ReportSources& s, const PhoneData& phone) {
    const LocalZone zone;
    for (const PhoneEvent& e : phone.events.entries) {
        if (!isCaffeine(e)) continue;
        const LocalZone::Wall wall = zone.wall(*e.at);
        const double hour = wall.time.hour() + wall.time.minute() / 60.0 + wall.time.second() / 3600.0;
        const QString day = Days::dayKey(*e.at, zone);
        // A new entry starts at 0, which no minute is below, so the maximum works from the first
        // dose on.
        double& last = s.caffeineLast[day];
        last = std::max(last, hour * 60);
        const double mg = e.quantity.value_or(kDefaultCaffeineMg);
        // A dose at 01:30 on the 5th is minute 90 of the 5th in caffeineLast, but minute 1530 of
        // the 4th here.
        if (hour >= 4.0)
            s.caffeineDoses[day].push_back(CaffeineDose{hour * 60, mg});
        else
            s.caffeineDoses[Days::shift(day, -1, zone)].push_back(CaffeineDose{hour * 60 + 1440, mg});
    }
}

void stackCompounds(ReportSources& s, const PhoneData& phone) {
    for (const SupplementItem& item : phone.supplements.items) {
        // Without both ids there is nothing to link; a later item with the same id replaces the
        // earlier one.
        if (item.id.isEmpty() || item.compoundId.isEmpty()) continue;
        s.stackCompound[item.id] = item.compoundId;
    }
}

} // namespace

ReportSources ReportSources::make(std::vector<SleepNight> nights, std::vector<AdvisorDay> days,
                                  const PhoneData& phone, const LabLog& log) {
    ReportSources s;
    s.nights = std::move(nights);
    s.days = std::move(days);
    fromLabLog(s, log);
    caffeine(s, phone);
    s.events = eventsOf(phone);
    const auto summaries = phone.text(HealthRows::summariesKey);
    // A plain text search for the field name, without parsing: it tells that the field occurs
    // somewhere, not on which days.
    s.hasDaylight = summaries && summaries->contains(QLatin1String("timeInDaylight"));
    stackCompounds(s, phone);
    s.fillBody(phone);
    return s;
}

} // namespace vitrel
