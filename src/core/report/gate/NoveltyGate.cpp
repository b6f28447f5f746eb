/*
 * Decides whether a run yields a report and which findings lead it. Thin coverage ends the run at
 * once; otherwise each candidate passes the size, persistence, novelty and actionability checks in
 * that order, and the first failure is recorded as its decision. Survivors are ranked by a product
 * of weights and cut to three, after which the daily budget can still silence a run not started on
 * demand. The outcome then goes to remember, whose returned memory feeds the novelty check and the
 * budget of later runs.
 */
#include "report/gate/NoveltyGate.h"

#include "common/Days.h"
#include "common/Numbers.h"
#include "common/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace vitrel::NoveltyGate {

namespace {

// As the largest value it is never below a cooldown, so an unreadable date cannot hold a candidate
// back.
constexpr qint64 kUnreadableDays = std::numeric_limits<qint64>::max();

// A whole value without decimals, anything else with one.
QString number(double x) {
    // Infinite and NaN values skip the whole-number path, as does a value roundedInt gives nothing
    // for.
    if (std::isfinite(x) && x == std::trunc(x))
        if (const auto n = roundedInt(x)) return QString::number(*n);
    return fixed(x, 1);
}

QString days(qint64 n) {
    return QString::number(n);
}

// A failed decision carries the name of its gate and priority 0; a passed one has an empty gate
// name.
GateDecision failed(const ReportCandidate& c, const char* gate, QString reason) {
    return GateDecision{c.key, QString::fromLatin1(gate), std::move(reason), 0, c.rule};
}

enum class Novelty { fresh, changed, same };

double weight(Novelty n) {
    switch (n) {
    case Novelty::fresh:
        return 1.0;
    case Novelty::changed:
        return 0.8;
    case Novelty::same:
        return 0.5;
    }
    return 0;
}

struct Passed {
    ReportCandidate candidate;
    double priority;
};

// The class of a candidate against what was shown, or the failing decision.
struct NoveltyCheck {
    std::optional<Novelty> novelty;
    std::optional<GateDecision> failure;
};

NoveltyCheck checkNovelty(const ReportCandidate& c, const GateSettings& settings, const ReportMemory& memory,
                          const QString& today, ReportTrigger trigger) {
    const auto it = memory.shown.find(c.key);
    if (it == memory.shown.end()) return {Novelty::fresh, std::nullopt};
    const ReportMemory::Entry& seen = it->second;
    const qint64 ago = daysBetween(seen.lastShown, today);
    // Tier and confidence class are compared, not raw numbers, so a small drift within a tier
    // still counts as the same finding.
    const bool same = seen.direction == c.direction && seen.sizeTier == c.sizeTier() &&
                      seen.confidenceClass == c.confidenceClass();
    // A candidate can lengthen the general cooldown but not shorten it: settings of 7 with a
    // candidate value of 3 stay at 7.
    const qint64 cooldown = std::max(settings.cooldownDays, c.cooldownDays.value_or(0));
    // With a cooldown of 7, an unchanged finding shown 6 days ago fails and one shown 7 days ago
    // passes as same, at half weight. A changed finding passes at any age.
    if (ago < cooldown && same && trigger != ReportTrigger::onDemand)
        return {std::nullopt, failed(c, "novelty",
                                     QStringLiteral("shown ") + days(ago) +
                                         QStringLiteral(" days ago, same direction and size"))};
    return {same ? Novelty::same : Novelty::changed, std::nullopt};
}

double sizeWeight(const ReportCandidate& c, double scaled) {
    if (c.record) return 1;
    // Full weight needs three times the scaled threshold: with 3 scaled, a size of 4.5 gives 4.5 /
    // 9 = 0.5. The floor avoids a division by zero or a negative number.
    const double d = 3 * scaled > 0.0001 ? 3 * scaled : 0.0001;
    const double r = c.size / d;
    if (r >= 1) return 1;
    if (r > 0) return r;
    return 0; // zero, negative or not a number
}

QString passReason(const ReportCandidate& c, double scaled, const ReportMemory& memory,
                   const QString& today) {
    QString reason =
        number(c.size) + QStringLiteral(" \u2265 ") + number(scaled) + QStringLiteral(" \u00B7 ");
    const auto it = memory.shown.find(c.key);
    if (it == memory.shown.end()) return reason + QStringLiteral("not shown before");
    return reason + QStringLiteral("shown ") + days(daysBetween(it->second.lastShown, today)) +
           QStringLiteral(" days ago");
}

bool byPriority(const Passed& a, const Passed& b) {
    if (a.priority != b.priority) return a.priority > b.priority;
    // The key breaks ties, so equal priorities do not depend on the order of the candidates.
    return textLess(a.candidate.key, b.candidate.key);
}

// Automatic runs after a sync or on the daily schedule end silent; other triggers get the stable
// result. The decisions gathered so far are kept.
GateOutcome nothingKept(GateOutcome out, ReportTrigger trigger) {
    const bool quiet = trigger == ReportTrigger::afterSync || trigger == ReportTrigger::daily;
    out.result = quiet ? GateResult::silent : GateResult::stable;
    out.templateOnly = true;
    return out;
}

} // namespace

qint64 daysBetween(const QString& from, const QString& to) {
    const auto a = Days::date(from);
    const auto b = Days::date(to);
    if (!a || !b) return kUnreadableDays;
    // Works on calendar dates rather than elapsed hours, so a day shortened or lengthened by a
    // clock change still counts as one.
    return a->date().daysTo(b->date());
}

GateOutcome evaluate(const std::vector<ReportCandidate>& candidates, const ReportCoverage& coverage,
                     const GateSettings& settings, const ReportMemory& memory, const QString& today,
                     ReportTrigger trigger, const Explainable& explainable) {
    GateOutcome out;
    out.coverage = coverage;
    // The one decision made here has no key, as it concerns the whole run; no candidate is looked
    // at.
    if (coverage.have < coverage.need) {
        out.result = GateResult::insufficientData;
        out.templateOnly = true;
        out.decisions.push_back(GateDecision{QString(), QStringLiteral("data"),
                                             QString::number(coverage.have) + QStringLiteral(" of ") +
                                                 QString::number(coverage.need) + u' ' + coverage.unit,
                                             0, std::nullopt});
        return out;
    }

    std::vector<Passed> passed;
    for (const ReportCandidate& c : candidates) {
        const double scaled = c.threshold * settings.sizeScale;
        // A record skips this check and the next, but still has to pass novelty and actionability.
        // A size equal to the threshold passes.
        if (!c.record && c.size < scaled) {
            out.decisions.push_back(
                failed(c, "size", number(c.size) + QStringLiteral(" under ") + number(scaled)));
            continue;
        }
        if (!c.record && c.lastedDays < c.neededDays) {
            out.decisions.push_back(failed(c, "persistence",
                                           QString::number(c.lastedDays) + QStringLiteral(" of ") +
                                               QString::number(c.neededDays) + QStringLiteral(" days")));
            continue;
        }
        const NoveltyCheck novelty = checkNovelty(c, settings, memory, today, trigger);
        if (novelty.failure) {
            out.decisions.push_back(*novelty.failure);
            continue;
        }
        // One positive value of the two is enough.
        if (c.actionability <= 0 && c.goalRelevance <= 0) {
            out.decisions.push_back(
                failed(c, "actionability", QStringLiteral("no question or action it answers")));
            continue;
        }
        // The 0.1 floors keep a candidate with one zero factor from dropping to 0. Actionability
        // 0.5, relevance 0, fresh, size weight 0.5 and confidence 0.8 give 0.5 * 0.1 * 1 * 0.5 *
        // 0.8 = 0.02.
        double priority = std::max(c.actionability, 0.1) * std::max(c.goalRelevance, 0.1) *
                          weight(*novelty.novelty) * sizeWeight(c, scaled) * c.confidence;
        // A priority that is not a number could neither be ordered nor stored with the run.
        if (!std::isfinite(priority)) priority = 0;
        out.decisions.push_back(
            GateDecision{c.key, QString(), passReason(c, scaled, memory, today), priority, c.rule});
        passed.push_back(Passed{c, priority});
    }

    std::stable_sort(passed.begin(), passed.end(), byPriority);
    // Candidates cut here keep their passing decision, but do not reach out.passed and so are not
    // remembered as shown.
    if (passed.size() > 3) passed.resize(3);
    if (passed.empty()) return nothingKept(std::move(out), trigger);

    // The budget is checked only once something has passed, so the lead candidate gets a second
    // decision, "burden", after its passing one. Returning before out.passed is filled leaves the
    // memory untouched.
    if (trigger != ReportTrigger::onDemand) {
        const auto it = memory.daily.find(today);
        if (it != memory.daily.end() && it->second >= dailyBudget) {
            out.decisions.push_back(GateDecision{passed.front().candidate.key, QStringLiteral("burden"),
                                                 QStringLiteral("today's ") + QString::number(dailyBudget) +
                                                     QStringLiteral(" cards are used"),
                                                 0, std::nullopt});
            out.result = GateResult::silent;
            out.templateOnly = true;
            return out;
        }
    }

    out.result = GateResult::ready;
    out.templateOnly = false;
    for (const Passed& p : passed) {
        out.passed.push_back(p.candidate);
        // One candidate that may not be explained makes the whole report template only, and the
        // callback is not asked again. An empty callback restricts nothing.
        if (!out.templateOnly && explainable && !explainable(p.candidate)) out.templateOnly = true;
    }
    return out;
}

ReportMemory remember(const GateOutcome& outcome, const ReportMemory& memory, const QString& today,
                      bool counts) {
    // Only a ready outcome was shown, so any other must not start a cooldown or use up the budget.
    if (outcome.result != GateResult::ready) return memory;
    ReportMemory m = memory;
    // Overwrites the earlier entry, which restarts the cooldown from today, also after a run on
    // demand.
    for (const ReportCandidate& c : outcome.passed)
        m.shown[c.key] = ReportMemory::Entry{today, c.direction, c.sizeTier(), c.confidenceClass()};
    if (counts) {
        qint64& n = m.daily[today];
        // Stops at the largest integer instead of overflowing.
        if (n < std::numeric_limits<qint64>::max()) n += 1;
    }
    // Counts from exactly 14 days ago stay and older ones go; the shown entries are not pruned.
    const QString oldest = Days::shift(today, -14);
    for (auto it = m.daily.begin(); it != m.daily.end();)
        it = textLess(it->first, oldest) ? m.daily.erase(it) : std::next(it);
    return m;
}

} // namespace vitrel::NoveltyGate
