/*
 * Picks and writes the health data for one question. Both entry points build the data gate and get
 * the gated library, one by reading it afresh, the other from a mutex-guarded cache kept with the
 * snapshot. They meet in one dispatcher, which gates the days and takes the first road that
 * applies: a fixed span, then named measures, then plain day lines. The plain road, written out
 * here, sorts the days, selects by date or by count, and puts library findings and records below
 * the day lines.
 */
#include "advisor/ContextSelector.h"

#include "advisor/AIGate.h"
#include "advisor/CompanionLibrary.h"
#include "advisor/ContextLines.h"
#include "advisor/ContextSections.h"
#include "common/Keywords.h"
#include "common/Text.h"
#include "home/FindingsPrompt.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace vitrel::ContextSelector {

// Selecting the latest days as the tail of the list relies on this order. The list is taken by
// value, so the caller's own order stays as it was.
std::vector<AdvisorDay> sortedDays(std::vector<AdvisorDay> days) {
    std::stable_sort(days.begin(), days.end(),
                     [](const AdvisorDay& a, const AdvisorDay& b) { return textLess(a.date, b.date); });
    return days;
}

qint64 windowLength(const QString& question, bool matched) {
    const QString q = question.toLower();
    if (auto n = QuestionRouter::namedCount(q)) return *n;
    // The year test has to precede the month test: "12 months" also contains "month" and would
    // otherwise give 30.
    if (q.contains(QLatin1String("year")) || q.contains(QLatin1String("12 months"))) return 365;
    if (q.contains(QLatin1String("month"))) return 30;
    if (q.contains(QLatin1String("week")) || q.contains(QLatin1String("today"))) return 7;
    return matched ? 14 : 7;
}

namespace {

SelectedContext road(const Request& request, const AdvisorCorpus& corpus, const AIGate& gate,
                     const PhoneData& gatedLibrary, const QDateTime& clock) {
    const std::vector<AdvisorDay> gatedDays = gate.days(corpus.days);

    // A span wins before the question is routed, so a ranged question that also names measures
    // still gets day lines.
    if (request.span)
        return rangedSliceOf(request.question, corpus.profile, gatedDays, request.pack, gatedLibrary,
                             *request.span, request.receipt, request.now, clock);
    const QuestionRouter::Decision decision =
        QuestionRouter::decide(request.question, request.topic, request.now);
    if (!decision.metrics.empty())
        return metricSliceOf(request.question, corpus.profile, gatedDays, request.pack, gatedLibrary,
                             decision, request.now, request.maxChars, clock);
    return plainContextOf(request.question, corpus.profile, gatedDays, request.pack, gatedLibrary,
                          request.now, clock);
}

// The gated library of a snapshot, kept with it: the gate's output changes only
// with the switches (the snapshot's own) and the day its medication window
// ends on, so one snapshot of the gated library serves every question of a day.
struct GatedLibraries {
    struct Entry {
        std::map<QString, bool> switches;
        QString windowStart;
        PhoneDataPtr data;
    };
    struct Cache {
        std::mutex lock;
        std::vector<Entry> entries;
    };
    // A mutex can be neither copied nor moved. Holding the cache by shared pointer keeps this
    // struct copyable, and its copies work on one cache and one lock.
    std::shared_ptr<Cache> cache = std::make_shared<Cache>();
};

PhoneDataPtr gatedSnapshot(const PhoneData& data, const AIGate& gate) {
    GatedLibraries::Cache& cache = *data.derived<GatedLibraries>([] { return GatedLibraries(); }).cache;
    const QString windowStart = AIGate::windowStart(gate.today, 30);
    {
        const std::lock_guard<std::mutex> hold(cache.lock);
        for (const auto& e : cache.entries)
            if (e.switches == gate.switches && e.windowStart == windowStart) return e.data;
    }
    // The gate runs with the lock released, so other questions can read the cache meanwhile. Two
    // callers that miss together each build a snapshot and add an equal entry; later lookups
    // return the first of them.
    PhoneDataPtr gated = gate.snapshot(data);
    const std::lock_guard<std::mutex> hold(cache.lock);
    // A day's questions share one entry; the previous day's is let go.
    if (cache.entries.size() >= 2) cache.entries.erase(cache.entries.begin());
    cache.entries.push_back({gate.switches, windowStart, gated});
    return gated;
}

} // namespace

SelectedContext select(const Request& request, const AdvisorCorpus& corpus, const PhoneLibrary& library,
                       const QDateTime& clock) {
    const AIGate gate(library, clock);
    return road(request, corpus, gate, PhoneData::read(gate.library(library)), clock);
}

SelectedContext selectFromSnapshot(const Request& request, const AdvisorCorpus& corpus, const PhoneData& data,
                                   const QDateTime& clock) {
    const AIGate gate(data, clock);
    const PhoneDataPtr gated = gatedSnapshot(data, gate);
    return road(request, corpus, gate, *gated, clock);
}

SelectedContext plainContextOf(const QString& question, const QString& profile,
                               const std::vector<AdvisorDay>& days, ContextPack pack, const PhoneData& data,
                               const QDateTime& now, const QDateTime& clock) {
    const PhoneLibrary& library = data.library;
    const std::vector<FieldGroup> groups = matchCategories(question);
    const qint64 count = windowLength(question, !groups.empty());

    SelectedContext result;
    // Only sleep on its own counts in nights; sleep together with HRV is labelled in days.
    const bool nights = groups.size() == 1 && groups.front() == FieldGroup::sleep;
    const QString unit = nights ? QStringLiteral("nights") : QStringLiteral("days");
    QStringList labels;
    for (FieldGroup g : groups)
        labels << chipLabel(g);
    // The number is the length asked for, not the days found: a sleep question without a period
    // reads "Sleep · 14 nights" even when five days are stored.
    result.chip = (groups.empty() ? QStringLiteral("Overview") : labels.join(QStringLiteral(", "))) +
                  QStringLiteral(" \u00B7 ") + QString::number(count) + u' ' + unit;

    const std::vector<AdvisorDay> sorted = sortedDays(days);
    // A dated period replaces the count for choosing days. The count still goes into the chip and
    // to the record lookup.
    const std::optional<DaySpan> dated = QuestionRouter::datedSpan(normalizedQuestion(question), now);
    std::vector<AdvisorDay> selection;
    if (dated) {
        // Both end days belong to the period.
        for (const AdvisorDay& d : sorted)
            if (!textLess(d.date, dated->start) && !textLess(dated->end, d.date)) selection.push_back(d);
    } else {
        // The clamp keeps the start iterator inside the list: 14 asked with 5 stored takes 5, and
        // a negative count takes none.
        const size_t keep = size_t(std::min<qint64>(std::max<qint64>(count, 0), qint64(sorted.size())));
        selection.assign(sorted.end() - std::ptrdiff_t(keep), sorted.end());
    }
    GroupFilter filter;
    // With no group matched the filter must stay absent, which opens every group; an empty set
    // would name none.
    if (!groups.empty()) filter = std::set<FieldGroup>(groups.begin(), groups.end());

    QStringList lines;
    if (!profile.isEmpty()) lines << ContextSections::profileLine(profile) << QString();
    if (auto coverage = coverageLine(sorted, selection)) lines << *coverage << QString();
    if (selection.empty()) {
        lines << QStringLiteral("No health data synced yet.");
    } else {
        auto from = selection.begin();
        // Of 14 selected days the compact pack averages the first 11 into one line and lists the
        // last 3. Three days or fewer are listed singly, without an average.
        if (pack == ContextPack::Compact && selection.size() > 3) {
            from = selection.end() - 3;
            if (auto week = weeklyLine(std::vector<AdvisorDay>(selection.begin(), from), filter))
                lines << *week;
        }
        for (auto it = from; it != selection.end(); ++it)
            if (auto line = dayLine(*it, filter)) lines << *line;
        const bool anyData = std::any_of(lines.begin(), lines.end(), [](const QString& l) {
            return !l.isEmpty() && !l.startsWith(QLatin1String("PROFILE:"));
        });
        if (!anyData) lines << ContextSections::noMatchingDays;
    }

    // An empty library leaves out the standing text as well as the findings and records.
    if (!library.empty()) {
        const QString findings =
            Findings::block(data, question, pack == ContextPack::Compact, now);
        const QString records =
            CompanionLibrary::questionData(question, groups, count, data, true, dated, clock);
        ContextSections::append(
            lines,
            ContextSections::extra({findings, records}, CompanionLibrary::standingOf(question, data, pack)));
    }
    result.text = lines.join(u'\n');
    return result;
}

} // namespace vitrel::ContextSelector
