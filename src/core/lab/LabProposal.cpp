/*
 * Picks at most one test to suggest next by trying four rules in a fixed order and stopping at the
 * first that answers. The rules share one list of pointers to the experiments that are not
 * deleted, so a deleted test neither blocks a suggestion nor prompts one. The first two rules read
 * results through the callback, the last two read the catalogue. The other `make` overloads only
 * bring the phone's patterns into parsed form and forward to the one that runs the rules.
 */
#include "lab/LabProposal.h"

#include "common/Text.h"
#include "lab/LabFollowUp.h"
#include "lab/LabRepeat.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <map>
#include <set>

namespace vitrel {

LabProposal LabProposal::make(LabChange change, LabMetric metric, QString reason, LabExperiment::Mode mode,
                              std::optional<QString> since, std::vector<LabChange> exclude,
                              std::optional<QString> basedOn) {
    LabProposal p;
    // Built first, since the next line moves `change` away.
    p.sentence = LabExperiment::question(change, metric);
    p.change = std::move(change);
    p.metric = metric;
    p.reason = std::move(reason);
    p.mode = mode;
    p.since = std::move(since);
    p.exclude = std::move(exclude);
    p.basedOn = std::move(basedOn);
    return p;
}

// Mode, since, exclude and basedOn are not part of the id, so proposals that differ only there
// share it, although `==` tells them apart.
QString LabProposal::id() const {
    return change.id() + QLatin1Char(':') + rawValue(metric) + QLatin1Char(':') + reason;
}

namespace LabProposalMaker {

namespace {

using Tests = std::vector<const LabExperiment*>;

// The patterns use other names than the stored Lab ones ("rhr" for restingHeartRate). A pattern
// whose name is not listed here is passed over.
const std::map<QString, LabMetric>& metricMap() {
    static const std::map<QString, LabMetric> map{{QStringLiteral("hrv"), LabMetric::hrv},
                                                  {QStringLiteral("rhr"), LabMetric::restingHeartRate},
                                                  {QStringLiteral("sleep_duration"), LabMetric::sleep},
                                                  {QStringLiteral("steps"), LabMetric::steps}};
    return map;
}

// Most recently updated first; equal stamps keep the given order.
Tests byUpdate(const Tests& live) {
    Tests out = live;
    std::stable_sort(out.begin(), out.end(), [](const LabExperiment* a, const LabExperiment* b) {
        return scalarLess(b->updatedAt, a->updatedAt);
    });
    return out;
}

// Offers a look back with the rival's days left out. Only the front rival is tried: if it cannot
// be left out or a follow-up already excludes it, the search goes on with the next test, not the
// next rival.
std::optional<LabProposal> rivalProposal(const Tests& live, const ResultOf& result) {
    for (const LabExperiment* e : byUpdate(live)) {
        // Checked before `result` is called, so an unfinished test in another mode costs no
        // evaluation.
        if (e->mode != LabExperiment::Mode::lookBack && e->status != LabExperiment::Status::ended) continue;
        const LabResult r = result(*e);
        if (r.rivals.empty()) continue;
        const LabRival& rival = r.rivals.front();
        if (!rival.canLeaveOut()) continue;
        const bool done = std::any_of(live.begin(), live.end(), [&](const LabExperiment* t) {
            return t->basedOn == e->id &&
                   std::find(t->exclude.begin(), t->exclude.end(), rival.change) != t->exclude.end();
        });
        if (done) continue;
        std::vector<LabChange> exclude = LabFollowUp::exclusionsOf(*e);
        if (std::find(exclude.begin(), exclude.end(), rival.change) == exclude.end())
            exclude.push_back(rival.change);
        return LabProposal::make(
            e->change, e->metric, QStringLiteral("Same test, without ") + rival.change.label,
            LabExperiment::Mode::lookBack,
            e->mode == LabExperiment::Mode::lookBack ? std::optional(e->start) : r.switchDay,
            std::move(exclude), e->id);
    }
    return std::nullopt;
}

// Suggests running an ended test again. Tests with a basedOn are passed over, so follow-ups are
// not repeated.
std::optional<LabProposal> repeatProposal(const Tests& live, const ResultOf& result) {
    std::vector<LabExperiment> all;
    for (const LabExperiment* e : byUpdate(live)) {
        if (e->basedOn || e->status != LabExperiment::Status::ended) continue;
        // The copies are made once, when the first candidate turns up, and include the candidate
        // itself.
        if (all.empty())
            for (const LabExperiment* t : live)
                all.push_back(*t);
        if (!LabRepeat::wantsAnotherTry(*e, all, result(*e))) continue;
        return LabProposal::make(
            e->change, e->metric,
            QStringLiteral("Try it again: one more try shows whether it points the same way."),
            LabExperiment::Mode::fresh, std::nullopt, LabFollowUp::exclusionsOf(*e), std::nullopt);
    }
    return std::nullopt;
}

struct MaskCounts {
    qint64 with = 0;
    qint64 without = 0;
};

// A mask of 60 days with 24 set gives 24 with and 36 without.
MaskCounts counts(const LabChoice& c) {
    const qint64 with = std::count(c.recentMask.begin(), c.recentMask.end(), true);
    return {with, qint64(c.recentMask.size()) - with};
}

bool enoughBothWays(const MaskCounts& m) {
    return m.with >= LabEngine::minimumPerSide && m.without >= LabEngine::minimumPerSide;
}

bool lists(const LabCatalog& catalog, LabMetric m) {
    return std::any_of(catalog.metrics.begin(), catalog.metrics.end(),
                       [m](const LabMetricChoice& c) { return c.metric == m; });
}

// firstDay settles both mode and since, so a look back carries a start day and a fresh test
// carries none.
LabProposal fromChoice(const LabChoice& c, LabMetric metric, QString reason) {
    return LabProposal::make(c.change, metric, std::move(reason),
                             c.firstDay ? LabExperiment::Mode::lookBack : LabExperiment::Mode::fresh,
                             c.firstDay, {}, std::nullopt);
}

// Takes the first pattern, in the given order, whose metric is mapped and listed, whose change has
// enough days both ways, and whose pair is untested.
std::optional<LabProposal> patternProposal(const Tests& live, const LabCatalog& catalog,
                                           const PhoneCorrelations& correlations) {
    if (correlations.patterns.empty()) return std::nullopt;
    const std::vector<const LabChoice*> choices = catalog.changes();
    for (const PhonePattern& pattern : correlations.patterns) {
        const auto mapped = metricMap().find(pattern.metric.value_or(QString()));
        if (mapped == metricMap().end() || !lists(catalog, mapped->second)) continue;
        const QString eventType = pattern.eventType.value_or(QString());
        const auto choice = std::find_if(choices.begin(), choices.end(),
                                         [&](const LabChoice* c) { return c->change.key == eventType; });
        if (choice == choices.end() || !enoughBothWays(counts(**choice))) continue;
        // Change and metric must both match, so the same change tested on another metric does not
        // block the pattern.
        const bool tested = std::any_of(live.begin(), live.end(), [&](const LabExperiment* t) {
            return t->change == (*choice)->change && t->metric == mapped->second;
        });
        if (tested) continue;
        return fromChoice(**choice, mapped->second,
                          QStringLiteral("Your iPhone already saved this pattern."));
    }
    return std::nullopt;
}

// The catalogue's metric with the most recent days, the first of equals.
std::optional<LabMetric> busiest(const LabCatalog& catalog) {
    const LabMetricChoice* best = nullptr;
    // The strict comparison keeps the earlier entry: with 40, 52 and 52 recent days the second is
    // chosen.
    for (const LabMetricChoice& c : catalog.metrics)
        if (!best || c.recentDays > best->recentDays) best = &c;
    return best ? std::optional(best->metric) : std::nullopt;
}

// Chooses the number for a split: hrv when there are no tests, else the one watched most often.
// Either gives way to the busiest metric if the catalogue lacks it, and a catalogue without
// metrics gives nothing.
std::optional<LabMetric> watchedMetric(const Tests& live, const LabCatalog& catalog) {
    if (live.empty()) {
        if (lists(catalog, LabMetric::hrv)) return LabMetric::hrv;
        return busiest(catalog);
    }
    // Of equally watched metrics the first in metric order.
    std::map<LabMetric, qint64> watched;
    for (const LabExperiment* t : live)
        ++watched[t->metric];
    // `watched` has an entry because `live` is not empty here, so `most` can be dereferenced.
    const auto most = std::max_element(watched.begin(), watched.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    if (lists(catalog, most->first)) return most->first;
    return busiest(catalog);
}

// Stricter than patternProposal: a change used in a live test is ruled out whatever metric that
// test watches.
std::optional<LabProposal> splitProposal(const Tests& live, const LabCatalog& catalog) {
    std::set<QString> used;
    for (const LabExperiment* t : live)
        used.insert(t->change.id());
    const LabChoice* kept = nullptr;
    MaskCounts keptCounts;
    for (const LabChoice* c : catalog.changes()) {
        if (used.contains(c->id())) continue;
        const MaskCounts m = counts(*c);
        if (!enoughBothWays(m)) continue;
        // The smaller gap wins: 28 with and 32 without (gap 4) beats 20 and 40 (gap 20). On equal
        // gaps the earlier choice stays.
        if (!kept || std::abs(m.with - m.without) < std::abs(keptCounts.with - keptCounts.without)) {
            kept = c;
            keptCounts = m;
        }
    }
    if (!kept) return std::nullopt;
    const auto metric = watchedMetric(live, catalog);
    if (!metric) return std::nullopt;
    // The 60 is fixed text while the counts come from recentMask, so a mask of another length
    // needs new wording here.
    return fromChoice(*kept, *metric,
                      QString::number(keptCounts.with) + QStringLiteral(" days with it and ") +
                          QString::number(keptCounts.without) + QStringLiteral(" without, in the last 60."));
}

} // namespace

std::optional<LabProposal> make(const std::vector<LabExperiment>& experiments, const ResultOf& result,
                                const LabCatalog& catalog, const PhoneCorrelations& correlations) {
    Tests live;
    // `e` must be a reference: the stored pointers have to reach into `experiments`, not into a
    // loop copy.
    for (const LabExperiment& e : experiments)
        if (!e.deleted) live.push_back(&e);
    if (auto p = rivalProposal(live, result)) return p;
    if (auto p = repeatProposal(live, result)) return p;
    if (auto p = patternProposal(live, catalog, correlations)) return p;
    return splitProposal(live, catalog);
}

std::optional<LabProposal> make(const std::vector<LabExperiment>& experiments, const ResultOf& result,
                                const LabCatalog& catalog, const QJsonValue& correlations) {
    // Anything but an object holds no patterns.
    PhoneCorrelations read;
    // The reader takes JSON text, so the object is written out again before it is parsed.
    if (correlations.isObject())
        read = PhoneCorrelations::read(QString::fromUtf8(QJsonDocument(correlations.toObject()).toJson(QJsonDocument::Compact)));
    return make(experiments, result, catalog, read);
}

std::optional<LabProposal> make(const std::vector<LabExperiment>& experiments, const ResultOf& result,
                                const LabCatalog& catalog, const PhoneData& data, const QString&) {
    return make(experiments, result, catalog, data.correlations);
}

std::optional<LabProposal> make(const std::vector<LabExperiment>& experiments, const ResultOf& result,
                                const LabCatalog& catalog, const PhoneLibrary& library, const QString&) {
    // Only an object at the top holds patterns.
    PhoneCorrelations correlations;
    // Without the key the default record stays, as if the phone had found no patterns.
    if (const auto it = library.find(correlationsKey); it != library.end())
        correlations = PhoneCorrelations::read(it->second);
    return make(experiments, result, catalog, correlations);
}

} // namespace LabProposalMaker

} // namespace vitrel
