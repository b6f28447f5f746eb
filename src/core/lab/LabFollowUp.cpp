/*
 * Makes a new test from an earlier one with something more left out. One leavingOut takes a rival,
 * the other a set of dates, and both return nothing when the request cannot be met. What remains
 * goes to followUp, which copies the setup and links the new test to its source.
 */
#include "lab/LabFollowUp.h"

#include "common/Ids.h"
#include "common/Text.h"
#include "lab/LabText.h"

#include <algorithm>
#include <set>

namespace vitrel::LabFollowUp {

namespace {

LabExperiment followUp(const LabExperiment& source, const QString& leftOut,
                       const std::optional<QString>& switchDay, std::vector<LabChange> exclude,
                       QStringList excludeDates, const QString& now) {
    const bool lookBack = source.mode == LabExperiment::Mode::lookBack;
    LabExperiment t;
    t.id = newId();
    t.name = source.name + QStringLiteral(", without ") + leftOut;
    t.change = source.change;
    t.metric = source.metric;
    t.alsoWatch = source.alsoWatch;
    t.mode = LabExperiment::Mode::lookBack;
    // A look back counts without days before its start and with days from it on. A fresh test that
    // began on 1 March and switched on 10 March therefore gets 10 March as its new start, while a
    // look back keeps its own.
    t.start = !lookBack && switchDay ? *switchDay : source.start;
    t.withoutDays = source.withoutDays;
    t.withDays = source.withDays;
    t.gapDays = 0;
    // A fresh source that has not ended gives a running test, even if it was paused or a draft.
    const bool ended = lookBack || source.status == LabExperiment::Status::ended;
    t.status = ended ? LabExperiment::Status::ended : LabExperiment::Status::running;
    t.exclude = std::move(exclude);
    t.excludeDates = std::move(excludeDates);
    t.basedOn = source.id;
    t.createdAt = now;
    t.updatedAt = now;
    if (ended) t.endedAt = now;
    return t;
}

} // namespace

std::vector<LabChange> exclusionsOf(const LabExperiment& source) {
    std::vector<LabChange> out;
    for (const LabChange& c : source.exclude)
        if (!(c == source.change)) out.push_back(c);
    return out;
}

std::optional<LabExperiment> leavingOut(const LabRival& rival, const LabExperiment& source,
                                        const std::optional<QString>& switchDay, const QString& now) {
    if (!rival.canLeaveOut()) return std::nullopt;
    std::vector<LabChange> exclude = exclusionsOf(source);
    // Avoids a double entry when the rival is already left out; the new test is made all the same.
    if (!(rival.change == source.change) &&
        std::find(exclude.begin(), exclude.end(), rival.change) == exclude.end())
        exclude.push_back(rival.change);
    return followUp(source, rival.change.label, switchDay, std::move(exclude), source.excludeDates, now);
}

std::optional<LabExperiment> leavingOut(const QStringList& dates, const QString& label,
                                        const LabExperiment& source, const LabResult& result,
                                        const QString& now) {
    // Only counted days matter here, since leaving out any other day would not change the result.
    std::set<QString> counted;
    for (const LabDay& d : result.days)
        if (d.state.state == LabDayState::Case::counted) counted.insert(d.date);
    std::set<QString> hit;
    for (const QString& d : dates)
        if (counted.contains(d)) hit.insert(d);
    if (hit.empty()) return std::nullopt;

    // Counts what would remain: 8 without and 6 with days, two of the latter hit, leaves 8 and 4,
    // and both must still reach minimumPerSide.
    qint64 without = 0, with = 0;
    for (const LabDay& d : result.days) {
        if (d.state.state != LabDayState::Case::counted || hit.contains(d.date)) continue;
        if (d.part == LabPart::without) ++without;
        if (d.part == LabPart::with) ++with;
    }
    if (without < LabEngine::minimumPerSide || with < LabEngine::minimumPerSide) return std::nullopt;

    std::vector<QString> added(hit.begin(), hit.end());
    std::sort(added.begin(), added.end(), scalarLess);
    QStringList excludeDates;
    std::set<QString> seen;
    // Dates from the source keep their place, new ones follow, and repeats are dropped.
    for (const QString& d : source.excludeDates + QStringList(added.begin(), added.end()))
        if (seen.insert(d).second) excludeDates.append(d);
    return followUp(source, lowercasedFirst(label), result.switchDay, exclusionsOf(source),
                    std::move(excludeDates), now);
}

} // namespace vitrel::LabFollowUp
