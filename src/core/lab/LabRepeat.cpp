/*
 * Gathers the tries that asked the same question and puts one label on how they turned out
 * together. group drops drafts and deleted tests, follows basedOn links to the head of each chain,
 * keeps the heads that match the given test's head, and measures how far each two tries share
 * days. decide then picks the label from the tries and pairs, in a fixed order of checks where the
 * first that fits wins. wantsAnotherTry uses the same comparison of questions to tell whether a
 * finished test still stands alone.
 */
#include "lab/LabRepeat.h"

#include "common/Text.h"
#include "lab/LabEngine.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace vitrel::LabRepeat {

namespace {

struct Row {
    Label label;
    const char* raw;
    const char* title;
    const char* rule;
};

// repeatRow indexes this table by the enum's value, so the rows must keep the order of Label. The
// figures in the rule texts are plain words: a change to overlapLimit or to the day minimum has to
// be made here too.
constexpr Row repeatRows[] = {
    {Label::pointedSameWay, "pointedSameWay", "Pointed the same way",
     "Pointed the same way: at least 2 tries, each Small or more, the same direction, none mixed, and under "
     "30% "
     "shared days."},
    {Label::didNotRepeat, "didNotRepeat", "Did not repeat",
     "Did not repeat: at least one try showed a gap and at least one showed No clear link."},
    {Label::mixedAcrossTries, "mixedAcrossTries", "Mixed across tries",
     "Mixed across tries: the tries pointed different ways, or a try's two halves did."},
    {Label::tooMuchOverlap, "tooMuchOverlap", "Too much day overlap",
     "Too much day overlap: two tries share 30% or more of their counted days, so they are not separate "
     "looks."},
    {Label::noLinkInAny, "noLinkInAny", "No clear link in any try",
     "No clear link in any try: every try with enough days showed No clear link."},
    {Label::notYet, "notYet", "Not enough days yet",
     "A label needs at least 2 tries with 5 or more days with a number on each side."},
};

const Row& repeatRow(Label l) {
    return repeatRows[size_t(l)];
}

bool pointsAtAll(LabVerdict v) {
    return v == LabVerdict::small || v == LabVerdict::moderate || v == LabVerdict::clear;
}

// A set, so sameQuestion ignores the order and repeats of the excluded changes.
std::set<QString> exclusionIds(const LabExperiment& t) {
    std::set<QString> ids;
    for (const LabChange& c : t.exclude)
        ids.insert(c.id());
    return ids;
}

QString n(qint64 v) {
    return QString::number(v);
}

// The pointer is into `list` and holds only while that vector is unchanged; null means the id is
// not in it.
const LabExperiment* byId(const std::vector<LabExperiment>& list, const QString& id) {
    for (const LabExperiment& t : list)
        if (t.id == id) return &t;
    return nullptr;
}

} // namespace

QString rawValue(Label l) {
    return QString::fromLatin1(repeatRow(l).raw);
}

std::optional<Label> label(QStringView raw) {
    for (const Row& r : repeatRows)
        if (raw == QLatin1String(r.raw)) return r.label;
    return std::nullopt;
}

QString title(Label l) {
    return QString::fromLatin1(repeatRow(l).title);
}

QString rule(Label l) {
    return QString::fromLatin1(repeatRow(l).rule);
}

// The sign says higher or lower, not better or worse. Medians of 81 with and 70 without give 1
// under a small verdict, but 0 when the verdict shows no gap; equal or missing medians give 0 too.
int Try::direction() const {
    if (!pointsAtAll(metric.verdict) || !metric.medianWith || !metric.medianWithout) return 0;
    if (*metric.medianWith > *metric.medianWithout) return 1;
    if (*metric.medianWith < *metric.medianWithout) return -1;
    return 0;
}

// Climbs basedOn until a test has no parent in `among`. The visited ids end a loop: if A and B are
// based on each other, starting at A returns B. The result refers to `test` or to an element of
// `among`, so both must outlive it.
const LabExperiment& root(const LabExperiment& test, const std::vector<LabExperiment>& among) {
    std::set<QString> visited{test.id};
    const LabExperiment* current = &test;
    while (true) {
        if (!current->basedOn) return *current;
        const LabExperiment* parent = byId(among, *current->basedOn);
        if (!parent || visited.contains(parent->id)) return *current;
        visited.insert(parent->id);
        current = parent;
    }
}

bool sameQuestion(const LabExperiment& a, const LabExperiment& b) {
    if (a.metric != b.metric || exclusionIds(a) != exclusionIds(b)) return false;
    const auto ta = a.change.threshold();
    const auto tb = b.change.threshold();
    // Two thresholds match up to one step apart, the limit included: with a step of 30, 420
    // matches 450 but not 480. So the relation does not chain, and group compares each candidate
    // with one head instead of with its neighbours.
    if (ta && tb)
        return ta->metric == tb->metric && ta->atLeast == tb->atLeast &&
               std::abs(ta->value - tb->value) <= stepSize(ta->metric);
    // Also reached when just one of the changes has a threshold; kind and key then decide.
    return a.change.kind == b.change.kind && a.change.key == b.change.key;
}

std::optional<Group> group(const LabExperiment& test, const std::vector<LabExperiment>& all,
                           const ResultOf& result, const DeviceOf& device) {
    std::vector<LabExperiment> live;
    // Filtering comes before the chains are followed, so a follow-up whose parent was deleted or
    // is a draft becomes a head of its own.
    for (const LabExperiment& t : all)
        if (!t.deleted && t.status != LabExperiment::Status::draft) live.push_back(t);
    // `test` itself need not be live. A draft without a parent is its own head here, and then sets
    // the question without being listed as a try.
    const LabExperiment head = root(test, live);

    std::vector<QString> heads; // chain head of each live test, in list order
    heads.reserve(live.size());
    for (const LabExperiment& t : live)
        heads.push_back(root(t, live).id);

    Group g;
    for (size_t i = 0; i < live.size(); ++i) {
        const LabExperiment& h = live[i];
        // A follow-up looks at its parent's days again and is no separate try; it is listed below
        // under its head's versions.
        if (h.basedOn && heads[i] != h.id) continue;
        if (!sameQuestion(h, head)) continue;
        const LabResult r = result(h);
        Try t{h.id, h.name, r.firstDay, r.lastDay, {}, r.primary, {}, device(h, r)};
        std::vector<QString> counted;
        for (const LabDay& d : r.days)
            if (d.state.state == LabDayState::Case::counted) counted.push_back(d.date);
        t.counted = LabDaySet::of(std::move(counted));
        for (size_t j = 0; j < live.size(); ++j)
            if (j != i && heads[j] == h.id) t.versions.append(live[j].id);
        g.tries.push_back(std::move(t));
    }
    if (g.tries.size() < 2) return std::nullopt;

    // Sorting by first day, then id, makes the outcome independent of the list's order and puts
    // the earlier start first in each pair.
    std::stable_sort(g.tries.begin(), g.tries.end(), [](const Try& a, const Try& b) {
        if (a.firstDay != b.firstDay) return scalarLess(a.firstDay, b.firstDay);
        return scalarLess(a.id, b.id);
    });
    for (size_t i = 0; i < g.tries.size(); ++i) {
        for (size_t j = i + 1; j < g.tries.size(); ++j) {
            const Try& a = g.tries[i];
            const Try& b = g.tries[j];
            qint64 shared = 0;
            for (const QString& day : a.counted)
                if (b.counted.contains(day)) ++shared;
            // The free days between the two tries: a start 3 days after the other's last day
            // leaves 2. Overlapping tries and dates that cannot be read end at 0. The overlap
            // itself is set against the smaller day count, so a short try within a long one is not
            // hidden by the long one's size.
            const qint64 gap = LabEngine::daysBetween(a.lastDay, b.firstDay).value_or(0) - 1;
            g.pairs.push_back(
                {a.id, b.id, shared, std::min(a.counted.size(), b.counted.size()), std::max<qint64>(gap, 0)});
        }
    }
    const Decision d = decide(g.tries, g.pairs);
    g.label = d.label;
    g.line = d.line;
    return g;
}

Decision decide(const std::vector<Try>& tries, const std::vector<Pair>& pairs) {
    const Pair* overlap = nullptr;
    // The p.of test must come first, as a try without counted days leaves nothing to divide by.
    // The largest share is reported; among equal ones the earliest pair stays.
    for (const Pair& p : pairs)
        if (p.of > 0 && p.share() >= overlapLimit && (!overlap || p.share() > overlap->share())) overlap = &p;
    if (overlap)
        return {Label::tooMuchOverlap, QStringLiteral("These two tries share ") + n(overlap->shared) +
                                           QStringLiteral(" of ") + n(overlap->of) +
                                           QStringLiteral(" days, so they are not separate looks.")};

    std::vector<const Try*> enough, pointing;
    // Tries with too few days leave the verdict from here on, though their overlap was already
    // weighed above.
    for (const Try& t : tries)
        if (t.metric.verdict != LabVerdict::tooFew) enough.push_back(&t);
    const qint64 enoughCount = qint64(enough.size());
    if (enoughCount < 2)
        return {Label::notYet, n(enoughCount) + QStringLiteral(" of ") + n(qint64(tries.size())) +
                                   QStringLiteral(" tries have enough days to compare.")};
    qint64 up = 0, down = 0;
    for (const Try* t : enough) {
        if (t->direction() == 0) continue;
        pointing.push_back(t);
        ++(t->direction() > 0 ? up : down);
    }
    // Opposite directions are checked before the halves within a try, so the line names the
    // disagreement between tries when both occur.
    if (up > 0 && down > 0)
        return {Label::mixedAcrossTries, QStringLiteral("Mixed across tries: ") + n(up) +
                                             QStringLiteral(" pointed higher and ") + n(down) +
                                             QStringLiteral(" lower.")};
    if (pointing.empty())
        return {Label::noLinkInAny,
                QStringLiteral("No clear link in any of ") + n(enoughCount) + QStringLiteral(" tries.")};
    if (std::any_of(pointing.begin(), pointing.end(), [](const Try* t) { return t->metric.mixed; }))
        return {Label::mixedAcrossTries,
                QStringLiteral("Mixed across tries: the two halves of a try pointed different ways.")};
    const qint64 pointingCount = qint64(pointing.size());
    // With 3 tries that have enough days and 2 of them pointing, the line reads "1 of 3 tries
    // showed no clear link".
    if (pointingCount < enoughCount)
        return {Label::didNotRepeat, QStringLiteral("Did not repeat: ") + n(enoughCount - pointingCount) +
                                         QStringLiteral(" of ") + n(enoughCount) +
                                         QStringLiteral(" tries showed no clear link.")};
    // By now each try with enough days points in one shared direction, so both numbers are the
    // same count. Of 4 tries with one too short, the line says 3 of 3.
    return {Label::pointedSameWay, QStringLiteral("Pointed the same way in ") + n(enoughCount) +
                                       QStringLiteral(" of ") + n(enoughCount) + QStringLiteral(" tries.")};
}

bool wantsAnotherTry(const LabExperiment& test, const std::vector<LabExperiment>& among,
                     const LabResult& result) {
    if (test.basedOn || test.deleted) return false;
    // A look-back test counts as finished once its result is complete, even if its status is not
    // ended.
    const bool finished = test.status == LabExperiment::Status::ended ||
                          (test.mode == LabExperiment::Mode::lookBack && result.isComplete);
    if (!finished || !pointsAtAll(result.primary.verdict)) return false;
    // Unlike in group, a draft counts here: a repeat that is only planned already makes the answer
    // false.
    return std::none_of(among.begin(), among.end(), [&](const LabExperiment& other) {
        return other.id != test.id && !other.deleted && !other.basedOn && sameQuestion(test, other);
    });
}

} // namespace vitrel::LabRepeat
