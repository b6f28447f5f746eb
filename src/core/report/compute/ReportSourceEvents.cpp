/*
 * Turns the phone's event log and night notes into one timeline for the report. Each log entry
 * with a time gets a local day key and a minute of that day, and is kept only if its kind and
 * subtype are recognised. Tagged night notes are appended after the log, and a single sort then
 * puts both into day and minute order.
 */
#include "report/compute/ReportSources.h"

#include "common/Days.h"
#include "common/LocalZone.h"
#include "common/Text.h"
#include "lab/LabLog.h"

#include <algorithm>

namespace vitrel {

namespace {

std::optional<ReportEvent> logEvent(const PhoneEvent& e, const QString& day, double minute) {
    const QString kind = e.kindText();
    const QString subtype = e.subtypeText();
    if (kind == QStringLiteral("workout")) {
        // A "custom" workout gets the same generic label as one without a subtype; other subtypes
        // become the label through LabLog::readable.
        const bool plain = subtype.isEmpty() || subtype == QStringLiteral("custom");
        return ReportEvent{day, minute, kind, plain ? QStringLiteral("Workout") : LabLog::readable(subtype)};
    }
    if (kind == QStringLiteral("session"))
        return ReportEvent{day, minute, kind,
                           subtype.isEmpty() ? QStringLiteral("Session") : LabLog::readable(subtype)};
    // From here the subtype is stored as the event's kind, so a caffeine entry comes out as
    // "caffeine", not "event".
    if (kind != QStringLiteral("event")) return std::nullopt;
    if (subtype == QStringLiteral("caffeine")) {
        const QString label = e.label.value_or(QString());
        return ReportEvent{day, minute, subtype, label.isEmpty() ? QStringLiteral("Caffeine") : label};
    }
    if (subtype == QStringLiteral("alcohol"))
        return ReportEvent{day, minute, subtype, QStringLiteral("Alcohol")};
    if (subtype == QStringLiteral("late_meal"))
        return ReportEvent{day, minute, subtype, QStringLiteral("Late meal")};
    // Travel drops the minute it was given, so it sorts at the start of its day.
    if (subtype == QStringLiteral("travel"))
        return ReportEvent{day, std::nullopt, subtype, QStringLiteral("Travel")};
    return std::nullopt;
}

// Night notes: one event per note with at least one tag, in key order.
void noteEvents(const PhoneNightNotes& notes, std::vector<ReportEvent>& out) {
    for (const auto& [key, tags] : notes.tags) {
        if (tags.isEmpty()) continue;
        // At most two tags reach the label; further ones are left out.
        const QString label = firstUpper(tags.mid(0, 2).join(QStringLiteral(", ")));
        out.push_back(ReportEvent{graphemePrefix(key, 10), std::nullopt, QStringLiteral("note"), label});
    }
}

} // namespace

std::vector<ReportEvent> ReportSources::eventsOf(const PhoneData& phone) {
    std::vector<ReportEvent> out;
    const LocalZone zone;
    for (const PhoneEvent& e : phone.events.entries) {
        if (!e.at) continue;
        const LocalZone::Wall wall = zone.wall(*e.at);
        // Seconds stay as a fraction: 07:30:30 gives 450.5.
        const double minute =
            (wall.time.hour() + wall.time.minute() / 60.0 + wall.time.second() / 3600.0) * 60;
        if (auto event = logEvent(e, Days::dayKey(*e.at, zone), minute)) out.push_back(std::move(*event));
    }
    noteEvents(phone.nightNotes, out);
    // Stability matters for ties: entries with equal day and minute keep log order, and a note
    // follows a logged event at minute 0 because notes were appended last.
    std::stable_sort(out.begin(), out.end(), [](const ReportEvent& a, const ReportEvent& b) {
        if (textLess(a.date, b.date)) return true;
        if (textLess(b.date, a.date)) return false;
        return a.minute.value_or(0) < b.minute.value_or(0);
    });
    return out;
}

} // namespace vitrel
