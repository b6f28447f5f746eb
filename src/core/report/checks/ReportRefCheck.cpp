/*
 * Checks the references of one draft block against the registry and returns the first problem
 * found as a sentence. refProblem() first looks up the fact tokens inside the block's texts, then
 * typeProblem() picks the check for the block's type. Inside each check the order of the tests
 * decides which sentence is reported, and later tests rely on earlier ones having ruled out
 * unknown ids. The registry is only read, and nothing is repaired here.
 */
#include "report/checks/ReportRefCheck.h"

#include "common/Overloaded.h"
#include "report/checks/ReportCopy.h"

#include <QSet>

namespace vitrel::ReportValidator {

namespace {

using B = ReportBlock;
using Problem = std::optional<QString>;

// Stops at the first id met a second time; an empty list has no repeat.
bool hasRepeat(const QStringList& ids) {
    QSet<QString> seen;
    for (const QString& id : ids) {
        if (seen.contains(id)) return true;
        seen.insert(id);
    }
    return false;
}

// Ids, kinds and units are compared as exact texts, case and all.
Problem unknownFact(const QStringList& ids, const ReportRegistry& registry) {
    // Unknown ids are reported before repeats, so an unknown id that is listed twice is called
    // unknown.
    for (const QString& id : ids)
        if (!registry.fact(id)) return QStringLiteral("Unknown fact id ") + id + QStringLiteral(".");
    if (hasRepeat(ids)) return QStringLiteral("The same fact id twice.");
    return std::nullopt;
}

Problem unknownSeries(const QString& id) {
    return QStringLiteral("Unknown series id ") + id + QStringLiteral(".");
}

// A series whose points carry their own x: it can only be drawn as a scatter.
bool paired(const ReportSeries& s) {
    return s.xFormat.has_value();
}

// Shares are what a calendar heatmap requires and what a then-and-now block refuses.
bool share(const ReportSeries& s) {
    return s.format == QLatin1String("share");
}

Problem chartProblem(const B::Chart& b, const ReportRegistry& registry) {
    if (hasRepeat(b.seriesRefs)) return QStringLiteral("The same series twice.");
    std::vector<const ReportSeries*> series;
    // All ids are resolved before the drawing rules run, so the pointers used below are never
    // null.
    for (const QString& id : b.seriesRefs) {
        const ReportSeries* s = registry.seriesNamed(id);
        if (!s) return unknownSeries(id);
        series.push_back(s);
    }
    if (b.range == QLatin1String("previous"))
        for (const ReportSeries* s : series)
            if (!s->previousTo) return QStringLiteral("This series has no earlier period.");
    if (b.chartKind == QLatin1String("scatter"))
        for (const ReportSeries* s : series) {
            // A dot needs both a value and an x. Of four points, one without x and one without a
            // value leave two, which is below the minimum of three. Each series must reach the
            // minimum by itself.
            qsizetype drawable = 0;
            for (const ReportPoint& p : s->points)
                if (p.value && p.x) ++drawable;
            if (drawable < 3) return QStringLiteral("This series cannot be drawn as a scatter.");
        }
    // The size is tested before front() is used, so a calendar with several series is refused
    // without looking at the first one. An empty list is not judged here.
    if (b.chartKind == QLatin1String("calendar_heatmap") && !series.empty() &&
        (series.size() != 1 || !share(*series.front())))
        return QStringLiteral("A calendar needs one series of daily shares.");
    // The reverse of the scatter rule: points with their own x have no place on the other chart
    // kinds.
    if (b.chartKind != QLatin1String("scatter"))
        for (const ReportSeries* s : series)
            if (paired(*s)) return QStringLiteral("A paired series can only be drawn as a scatter.");
    // Two lines on one scale need one unit, so a pair such as "min" and "h" is refused. A
    // range_band chart is exempt because it gives each series its own panel.
    if (series.size() == 2 && series[0]->unit != series[1]->unit &&
        b.chartKind != QLatin1String("range_band"))
        return QStringLiteral("Two series in different units need separate panels (range_band).");
    if (b.annotation) {
        const QString& anchor = b.annotation->anchorRef;
        const ReportFact* fact = registry.fact(anchor);
        if (!fact)
            return QStringLiteral("Unknown fact id ") + anchor + QStringLiteral(" for the chart note.");
        // The fact must belong to a series, and that series must be on this chart; a known fact
        // from elsewhere is not enough.
        if (!fact->series || !b.seriesRefs.contains(*fact->series))
            return QStringLiteral("The chart note points at a fact that is not on this chart.");
        // A fact without a date has no day to place, so it skips the period check.
        if (fact->date)
            if (const ReportSeries* s = registry.seriesNamed(*fact->series)) {
                bool inRange = false;
                // The day must be among the points of the chosen range. A point with that date
                // counts even if it has no value.
                for (const ReportPoint& p : s->pointsIn(b.range))
                    if (p.date == *fact->date) inRange = true;
                if (!inRange) return QStringLiteral("The chart note's day is outside the chart's period.");
            }
    }
    return std::nullopt;
}

Problem checklistProblem(const B::Checklist& b, const ReportRegistry& registry) {
    QStringList ids;
    for (const B::Item& item : b.items) {
        if (!registry.action(item.actionID))
            return QStringLiteral("Unknown action id ") + item.actionID + QStringLiteral(".");
        ids << item.actionID;
    }
    if (hasRepeat(ids)) return QStringLiteral("The same action twice.");
    // At most one primary action is allowed, and a list with none passes.
    qsizetype primary = 0;
    for (const B::Item& item : b.items)
        if (item.priority == QLatin1String("primary")) ++primary;
    if (primary > 1) return QStringLiteral("More than one primary action.");
    return std::nullopt;
}

Problem thenVsNowProblem(const B::ThenVsNow& b, const ReportRegistry& registry) {
    std::vector<const ReportSeries*> series;
    for (const QString& id : b.seriesRefs) {
        const ReportSeries* s = registry.seriesNamed(id);
        if (!s) return unknownSeries(id);
        series.push_back(s);
    }
    if (hasRepeat(b.seriesRefs)) return QStringLiteral("The same series twice.");
    // Paired series have an x of their own and shares are refused as well, whether one series or
    // two were named.
    for (const ReportSeries* s : series)
        if (paired(*s) || share(*s))
            return QStringLiteral("This series cannot be split into before and now.");
    // There are two ways to fill the panels. A single series is split in two and needs both
    // currentFrom and previousTo; two series stand for themselves and need the same unit instead.
    if (series.size() == 1 && (!series[0]->currentFrom || !series[0]->previousTo))
        return QStringLiteral("This series has no earlier period to compare.");
    if (series.size() == 2 && series[0]->unit != series[1]->unit)
        return QStringLiteral("Then and now must share one unit and one scale.");
    return std::nullopt;
}

Problem timelineProblem(const B::WeekTimeline& b, const ReportRegistry& registry) {
    // The series is optional, so a timeline of events alone passes this part.
    if (b.seriesRef) {
        const ReportSeries* s = registry.seriesNamed(*b.seriesRef);
        if (!s) return unknownSeries(*b.seriesRef);
        if (paired(*s)) return QStringLiteral("A timeline needs a daily series.");
    }
    if (hasRepeat(b.eventKinds)) return QStringLiteral("The same event kind twice.");
    return std::nullopt;
}

Problem tableProblem(const B::SmallTable& b, const ReportRegistry& registry) {
    // The shape of the whole table is checked before any id, so a row with three cells under two
    // columns is reported even when an earlier row names an unknown fact.
    for (const B::TableRow& row : b.rows)
        if (row.cells.size() != b.columns.size())
            return QStringLiteral("Every row needs one fact per column.");
    // A fact may stand in several cells; of several unknown ones the first read names the fault.
    for (const B::TableRow& row : b.rows)
        for (const QString& id : row.cells)
            if (!registry.fact(id)) return QStringLiteral("Unknown fact id ") + id + QStringLiteral(".");
    return std::nullopt;
}

Problem ringProblem(const B::ProgressRing& b, const ReportRegistry& registry) {
    const ReportFact* value = registry.fact(b.valueRef);
    // The target is looked up only when the value is known; either one missing gives the same
    // sentence.
    const ReportFact* target = value ? registry.fact(b.targetRef) : nullptr;
    if (!value || !target) return QStringLiteral("Unknown fact id for the ring.");
    // Both facts need a number, because a fact may exist without one. The negated comparison
    // refuses a target of zero, a negative one and NaN. Units are not converted: 30 "min" against
    // 1 "h" is refused.
    if (!value->value || !target->value || !(*target->value > 0) || value->unit != target->unit)
        return QStringLiteral("A ring needs a value and a target in the same unit.");
    return std::nullopt;
}

// There is no catch-all lambda, so a block type added to the payload does not compile until it
// gets a check here. The lambdas must all return Problem, which is why those that return
// std::nullopt spell the type out.
Problem typeProblem(const ReportBlock& block, const ReportRegistry& registry) {
    return std::visit(
        Overloaded{
            [](const B::Headline&) -> Problem { return std::nullopt; },
            [&](const B::MetricTiles& b) -> Problem {
                // Only the main values go through the repeat test. The changes are looked up one
                // by one below, so two tiles may share the same change fact.
                QStringList values;
                for (const B::Tile& t : b.tiles)
                    values << t.valueRef;
                if (Problem p = unknownFact(values, registry)) return p;
                for (const B::Tile& t : b.tiles)
                    if (t.deltaRef && !registry.fact(*t.deltaRef))
                        return QStringLiteral("Unknown fact id ") + *t.deltaRef + QStringLiteral(".");
                return std::nullopt;
            },
            [&](const B::Chart& b) { return chartProblem(b, registry); },
            [&](const B::Comparison& b) -> Problem {
                if (Problem p = unknownFact({b.leftRef, b.rightRef, b.deltaRef}, registry)) return p;
                // Three known facts are not enough: the registry must hold exactly this left,
                // right and change together, so a draft cannot combine facts into a comparison of
                // its own.
                if (!registry.hasPair(b.leftRef, b.rightRef, b.deltaRef))
                    return QStringLiteral("This comparison was not set up by this computer.");
                return std::nullopt;
            },
            [&](const B::Takeaway& b) { return unknownFact(b.evidenceRefs, registry); },
            [&](const B::Checklist& b) { return checklistProblem(b, registry); },
            [](const B::FollowUp& b) -> Problem {
                // Missing choices and fewer than two are treated alike; other answer kinds pass
                // without choices.
                if (b.answerKind == QLatin1String("single_choice") && (!b.choices || b.choices->size() < 2))
                    return QStringLiteral("A single-choice question needs choices.");
                return std::nullopt;
            },
            [&](const B::Disclosure& b) { return unknownFact(b.factRefs, registry); },
            [&](const B::Cover& b) -> Problem {
                if (!registry.fact(b.heroRef))
                    return QStringLiteral("Unknown fact id ") + b.heroRef + QStringLiteral(" for the cover.");
                return std::nullopt;
            },
            [&](const B::ThenVsNow& b) { return thenVsNowProblem(b, registry); },
            [&](const B::WeekTimeline& b) { return timelineProblem(b, registry); },
            [&](const B::SmallTable& b) { return tableProblem(b, registry); },
            [&](const B::RecordBadge& b) -> Problem {
                // Tested first so that equal ids get this sentence and not the general one about
                // the same fact id twice.
                if (b.recordRef == b.previousRef)
                    return QStringLiteral("The record and the old best are the same fact.");
                return unknownFact({b.recordRef, b.previousRef}, registry);
            },
            [&](const B::ProgressRing& b) { return ringProblem(b, registry); },
            [&](const B::OnePicture& b) -> Problem {
                const ReportSeries* s = registry.seriesNamed(b.seriesRef);
                if (!s) return unknownSeries(b.seriesRef);
                if (paired(*s)) return QStringLiteral("A paired series can only be drawn as a scatter.");
                return std::nullopt;
            },
        },
        block.payload);
}

} // namespace

// Tokens in the texts are checked before the block's own references, so an unknown fact in the
// wording is reported first. The same fact may appear in the texts more than once; only unknown
// ids are refused there.
std::optional<QString> refProblem(const ReportBlock& block, const ReportRegistry& registry) {
    for (const QString& text : block.texts())
        for (const QString& id : ReportCopy::tokens(text))
            if (!registry.fact(id))
                return QStringLiteral("Unknown fact id ") + id + QStringLiteral(" in the text.");
    return typeProblem(block, registry);
}

} // namespace vitrel::ReportValidator
