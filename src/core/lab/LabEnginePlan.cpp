/*
 * Lays out the days of a test and says for each why it does or does not count. The exclusions map
 * is built first, and both planners ask it before they look at the days of the change. A fresh
 * plan walks forward from the start through without, gap and with days, while a look back walks
 * backwards for the without side and forwards for the with side. Day keys are compared as text, so
 * they must sort in date order.
 */
#include "lab/LabEngine.h"

#include "common/Days.h"
#include "common/LocalZone.h"
#include "lab/LabText.h"

#include <algorithm>

namespace vitrel::LabEngine {

namespace {

// Caps the walk back when few days count and no oldest day is given to stop it.
constexpr qint64 lookBackSteps = 365;

// The next key of a walk, or nothing when it does not move the walk on: a key
// that does not read as a day comes back unchanged from the calendar, and one
// malformed key must not hold the walk in place.
std::optional<QString> step(const QString& key, qint64 by, const LocalZone& zone) {
    QString next = Days::shift(key, by, zone);
    const bool moved = by > 0 ? textLess(key, next) : textLess(next, key);
    if (!moved) return std::nullopt;
    return next;
}

const QString* reasonFor(const Exclusions& excluded, const QString& day) {
    const auto it = excluded.find(day);
    return it == excluded.end() ? nullptr : &it->second;
}

// A day keeps the first reason it was given, so the order of the calls in exclusions decides which
// reason is shown.
void addAll(Exclusions& map, const LabDaySet& days, const QString& reason) {
    for (const QString& day : days)
        map.try_emplace(day, reason);
}

} // namespace

Exclusions exclusions(const LabExperiment& test, const LabLog& log, const LabLog::Evidence& evidence,
                      const LabDayRows& rows) {
    Exclusions map = log.excluded(test.change);
    addAll(map, evidence.unknown,
           QStringLiteral("no ") + lowercasedFirst(test.change.label) + QStringLiteral(" number"));
    for (const LabChange& other : test.exclude) {
        // If the tested change were left out too, each day it was logged on would be lost to the
        // with side.
        if (other == test.change) continue;
        addAll(map, log.evidence(other, rows).with, QStringLiteral("Left out: ") + other.label);
    }
    for (const QString& day : test.excludeDates)
        map.try_emplace(day, QStringLiteral("Left out"));
    return map;
}

std::vector<LabDay> freshPlan(const LabExperiment& test, const LabDaySet& changeDays,
                              const Exclusions& excluded, const QString& today) {
    // Days that do not count make a plan longer, and this is how far it may stretch: 7 without, 2
    // gap and 7 with days allow 2 * 16 + 14 = 46 days.
    const qint64 bound = 2 * (test.withoutDays + test.gapDays + test.withDays) + 14;
    std::vector<LabDay> plan;
    if (bound < 1) return plan;
    const LocalZone zone;
    const QString notLogged = test.change.label + QStringLiteral(" was not logged");
    const QString loggedOnWithout = test.change.label + QStringLiteral(" was logged on a without day");
    qint64 withoutCount = 0, withCount = 0, gapLeft = test.gapDays;
    LabPart part = LabPart::without;
    QString day = test.start;
    for (qint64 i = 0; i < bound; ++i) {
        // These checks run in this order so that one pass can move through several parts. With no
        // gap days, the day after the last without day is already a with day, and with no with
        // days the plan ends there.
        if (part == LabPart::without && withoutCount >= test.withoutDays)
            part = gapLeft > 0 ? LabPart::gap : LabPart::with;
        if (part == LabPart::gap && gapLeft <= 0) part = LabPart::with;
        if (part == LabPart::with && withCount >= test.withDays) break;

        LabDayState state;
        const bool future = textLess(today, day);
        const QString* reason = reasonFor(excluded, day);
        if (part == LabPart::gap) {
            state = LabDayState::gap();
            --gapLeft;
        } else if (future) {
            // A future day is taken as one that will count, so the plan shows its full expected
            // length. This is tested before the reason, so a left out date still ahead also shows
            // as to come.
            state = LabDayState::toCome();
            ++(part == LabPart::with ? withCount : withoutCount);
        } else if (reason) {
            // Neither counter moves, so the part grows by a day: with 2 without days wanted and
            // the second day left out, the third day is the second counted one.
            state = LabDayState::notCounted(*reason);
        } else if (part == LabPart::with) {
            if (changeDays.contains(day)) {
                state = LabDayState::counted();
                ++withCount;
            } else {
                state = LabDayState::notCounted(notLogged);
            }
        } else if (!changeDays.contains(day)) {
            state = LabDayState::counted();
            ++withoutCount;
        } else {
            state = LabDayState::notCounted(loggedOnWithout);
        }
        plan.push_back({day, part, state, std::nullopt});

        const auto next = step(day, 1, zone);
        if (!next) break;
        day = *next;
    }
    return plan;
}

std::vector<LabDay> lookBackPlan(const LabExperiment& test, const LabDaySet& changeDays,
                                 const Exclusions& excluded, const QString& today,
                                 const std::optional<QString>& oldest) {
    const LocalZone zone;
    std::vector<LabDay> before;
    if (test.withoutDays >= 1) {
        const QString logged = test.change.label + QStringLiteral(" was logged");
        // The start day itself belongs to the with side.
        std::optional<QString> cursor = step(test.start, -1, zone);
        qint64 counted = 0;
        for (qint64 i = 0; cursor && i < lookBackSteps && counted < test.withoutDays; ++i) {
            const QString& day = *cursor;
            if (oldest && textLess(day, *oldest)) break;
            if (const QString* reason = reasonFor(excluded, day)) {
                before.push_back({day, LabPart::without, LabDayState::notCounted(*reason), std::nullopt});
            } else if (changeDays.contains(day)) {
                before.push_back({day, LabPart::without, LabDayState::notCounted(logged), std::nullopt});
            } else {
                before.push_back({day, LabPart::without, LabDayState::counted(), std::nullopt});
                ++counted;
            }
            cursor = step(day, -1, zone);
        }
        // The walk collected the newest day first, but the plan has to run oldest first.
        std::reverse(before.begin(), before.end());
    }
    std::vector<LabDay> plan = std::move(before);
    if (test.withDays >= 1) {
        const QString notLogged = test.change.label + QStringLiteral(" was not logged");
        std::optional<QString> cursor = test.start;
        qint64 counted = 0;
        while (cursor && counted < test.withDays) {
            const QString& day = *cursor;
            // Today is still included. A start after today therefore gives no with days at all.
            if (textLess(today, day)) break;
            if (const QString* reason = reasonFor(excluded, day)) {
                plan.push_back({day, LabPart::with, LabDayState::notCounted(*reason), std::nullopt});
            } else if (changeDays.contains(day)) {
                plan.push_back({day, LabPart::with, LabDayState::counted(), std::nullopt});
                ++counted;
            } else {
                plan.push_back({day, LabPart::with, LabDayState::notCounted(notLogged), std::nullopt});
            }
            cursor = step(day, 1, zone);
        }
    }
    return plan;
}

} // namespace vitrel::LabEngine
