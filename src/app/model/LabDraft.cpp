/*
 * Holds the choices for a new test while they are being edited and turns them into a LabExperiment
 * at the end. The factory functions all start from blank and copy in what a proposal, a look back,
 * an earlier test or a sentence provides. The editing methods then keep related fields in step,
 * above all since, which belongs to the chosen change and replaces startDate as the first day in
 * look-back mode. experiment() settles what is still open, such as an empty name.
 * LabMeasureBuilder keeps the metric, direction and value of a threshold change beside the draft,
 * reading them from it or from the catalog.
 */
#include "app/model/LabDraft.h"

#include "lab/LabEngine.h"

#include <QUuid>

#include <algorithm>

namespace vitrel {

namespace {

// A count of 3 becomes 7 and 90 becomes 60. Only fromLookBack uses this; again copies the day
// counts of the earlier test as they are.
qint64 clampDays(qint64 days) {
    return std::clamp<qint64>(days, 7, 60);
}

} // namespace

// Gives nothing in three cases: no change is chosen, the catalog does not list it, or its entry
// has no first day.
std::optional<QString> firstLoggedDay(const std::optional<LabChange>& change, const LabCatalog& catalog) {
    if (!change) return std::nullopt;
    const LabChoice* entry = catalog.choice(*change);
    return entry ? entry->firstDay : std::nullopt;
}

LabDraft LabDraft::blank(const QDateTime& now) {
    LabDraft d;
    d.startDate = now;
    return d;
}

LabDraft LabDraft::fromProposal(const LabProposal& proposal, const QDateTime& now) {
    LabDraft d = blank(now);
    d.change = proposal.change;
    d.metric = proposal.metric;
    d.mode = proposal.mode;
    d.since = proposal.since;
    d.exclude = proposal.exclude;
    d.basedOn = proposal.basedOn;
    // Only the last exclusion goes into the name, even when the proposal carries several. Without
    // exclusions the name is not set here, and experiment() can fill in the default.
    if (!proposal.exclude.empty())
        d.name = proposal.change.label + QStringLiteral(", without ") + proposal.exclude.back().label;
    return d;
}

LabDraft LabDraft::fromLookBack(const LabLookBack& lookBack, const LabCatalog& catalog,
                                const QDateTime& now) {
    LabDraft d = blank(now);
    d.change = lookBack.change;
    d.mode = LabExperiment::Mode::lookBack;
    d.since = lookBack.since;
    // Deep is taken whenever the catalog offers it, otherwise the first metric listed. With an
    // empty catalog the metric is not set here, and experiment() returns nothing until there is
    // one.
    const bool hasDeep = std::any_of(catalog.metrics.begin(), catalog.metrics.end(),
                                     [](const LabMetricChoice& c) { return c.metric == LabMetric::deep; });
    if (hasDeep)
        d.metric = LabMetric::deep;
    else if (!catalog.metrics.empty())
        d.metric = catalog.metrics.front().metric;
    d.without = clampDays(lookBack.daysBefore);
    d.with = clampDays(lookBack.daysSince);
    return d;
}

LabDraft LabDraft::again(const LabExperiment& test, const QDateTime& now) {
    // The mode, since and basedOn of the earlier test are not carried over; the new draft begins
    // from now.
    LabDraft d = blank(now);
    d.change = test.change;
    d.metric = test.metric;
    d.name = test.name;
    d.also = test.alsoWatch;
    d.without = test.withoutDays;
    d.with = test.withDays;
    // Only whether there was a break is kept; breakDays decides its length.
    d.gap = test.gapDays > 0;
    // An exclusion equal to the tested change itself is left behind.
    for (const LabChange& c : test.exclude)
        if (!(c == test.change)) d.exclude.push_back(c);
    return d;
}

LabDraft LabDraft::described(const LabChange& change, LabMetric metric, const QString& name,
                             const LabCatalog& catalog, const QDateTime& now) {
    LabDraft d = blank(now);
    d.change = change;
    d.metric = metric;
    d.name = name;
    // A change that the catalog has a first day for can be read from past days, so the draft
    // becomes a look back from that day. Otherwise it keeps the mode it got from blank.
    if (std::optional<QString> first = firstLoggedDay(change, catalog)) {
        d.mode = LabExperiment::Mode::lookBack;
        d.since = std::move(first);
    }
    return d;
}

LabDraft LabDraft::unmatched(const QString& sentence, const QDateTime& now) {
    LabDraft d = blank(now);
    d.name = sentence;
    return d;
}

QString LabDraft::startKey() const {
    // A look back whose first day is not known falls back to startDate, so there is always a key
    // to return.
    if (mode == LabExperiment::Mode::lookBack && since) return *since;
    return LabEngine::dayKey(startDate);
}

qint64 LabDraft::breakDays() const {
    // The gap flag itself is left alone in a look back, so the break returns when the mode goes
    // back to fresh.
    return gap && mode == LabExperiment::Mode::fresh ? 3 : 0;
}

qint64 LabDraft::totalDays() const {
    return without + breakDays() + with;
}

QString LabDraft::endKey() const {
    // The start day counts as the first day, hence the minus one: 14 + 3 + 14 is 31 days, so a
    // test from 1 March ends on 31 March.
    return LabEngine::shift(startKey(), totalDays() - 1);
}

QString LabDraft::autoName() const {
    if (!change || !metric) return {};
    return LabExperiment::defaultName(*change, *metric);
}

void LabDraft::setChange(const LabChange& next, const LabCatalog& catalog) {
    // Has to be worked out before change is overwritten. Choosing the same change again keeps the
    // present since.
    const bool replaced = !change || !(*change == next);
    change = next;
    // A look back is read from its change's first logged day: another change
    // has another one, or none.
    if (replaced && mode == LabExperiment::Mode::lookBack) since = firstLoggedDay(change, catalog);
}

void LabDraft::pickChange(const LabChange& picked, const LabCatalog& catalog) {
    setChange(picked, catalog);
    // Runs after setChange, so the name is compared with the automatic one for the new change. A
    // name equal to it is cleared, which lets the default follow later choices, as experiment()
    // names an empty draft itself.
    if (!name.isEmpty() && name == autoName()) name.clear();
}

void LabDraft::pickMetric(LabMetric picked) {
    metric = picked;
    // The main metric cannot also be watched on the side, so it leaves that list when picked.
    std::erase(also, picked);
}

bool LabDraft::alsoChipDisabled(LabMetric m) const {
    const bool on = std::find(also.begin(), also.end(), m) != also.end();
    // A chip that is on stays usable at the limit of two, or it could not be switched off again.
    return !on && also.size() >= 2;
}

void LabDraft::toggleAlso(LabMetric m) {
    if (std::find(also.begin(), also.end(), m) != also.end())
        std::erase(also, m);
    else if (!alsoChipDisabled(m))
        also.push_back(m);
}

void LabDraft::setMode(LabExperiment::Mode next, const LabCatalog& catalog) {
    // Compared before mode is overwritten. Only a real move into look back reads since again;
    // choosing it twice keeps the day. Moving to fresh leaves since in place, where startKey
    // ignores it.
    const bool entering = next == LabExperiment::Mode::lookBack && mode != next;
    mode = next;
    if (entering) since = firstLoggedDay(change, catalog);
}

void LabDraft::fillSince(const LabCatalog& catalog) {
    // Fills a missing day only, so one that came with a proposal or look back is not replaced.
    if (mode == LabExperiment::Mode::lookBack && !since) since = firstLoggedDay(change, catalog);
}

// Returns false and leaves the builder's fields untouched when the draft has no change or its
// change is not a threshold.
bool LabMeasureBuilder::load(const LabDraft& draft) {
    if (!draft.change) return false;
    const std::optional<LabChange::Threshold> threshold = draft.change->threshold();
    if (!threshold) return false;
    metric = threshold->metric;
    atLeast = threshold->atLeast;
    value = threshold->value;
    return true;
}

bool LabMeasureBuilder::sync(const LabDraft& draft, const LabCatalog& catalog) {
    // A threshold already in the draft wins over the catalog. True therefore means that a catalog
    // default was taken and the draft does not hold it yet.
    if (load(draft)) return false;
    if (catalog.measures.empty()) return false;
    const auto it = std::find_if(catalog.measures.begin(), catalog.measures.end(),
                                 [&](const LabMeasure& m) { return m.metric == metric; });
    // Stays with the current metric if the catalog measures it and otherwise moves to the first
    // entry, which exists because an empty list has returned above. atLeast is not changed.
    const LabMeasure& entry = it != catalog.measures.end() ? *it : catalog.measures.front();
    metric = entry.metric;
    value = entry.typical;
    return true;
}

void LabMeasureBuilder::resetValue(const LabCatalog& catalog) {
    const auto it = std::find_if(catalog.measures.begin(), catalog.measures.end(),
                                 [&](const LabMeasure& m) { return m.metric == metric; });
    // A metric the catalog does not list keeps its present value.
    if (it != catalog.measures.end()) value = it->typical;
}

std::optional<LabExperiment> LabDraft::experiment(LabExperiment::Status status, const QString& id,
                                                  const QString& now) const {
    // A test needs both a change and a metric; callers have to handle the empty answer.
    if (!change || !metric) return std::nullopt;
    LabExperiment t;
    t.id = id;
    // A name of spaces only counts as empty and gets the default name.
    const QString trimmed = name.trimmed();
    t.name = trimmed.isEmpty() ? LabExperiment::defaultName(*change, *metric) : trimmed;
    t.change = *change;
    t.metric = *metric;
    // Filtered again here because a factory such as again copies the watched list without going
    // through pickMetric.
    for (LabMetric m : also)
        if (m != *metric) t.alsoWatch.push_back(m);
    t.mode = mode;
    // The start and the break go through startKey and breakDays, so the mode's rules apply: a look
    // back starts at since and has a break of 0.
    t.start = startKey();
    t.withoutDays = without;
    t.withDays = with;
    t.gapDays = breakDays();
    t.status = status;
    t.exclude = exclude;
    t.basedOn = basedOn;
    t.createdAt = now;
    t.updatedAt = now;
    return t;
}

} // namespace vitrel
