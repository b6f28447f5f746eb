/*
 * Resolves the ids in a page's blocks against the registry. hydrate() hands each block to one(),
 * which picks the code for its payload type and returns either a filled block or nothing; what
 * comes back is kept in page order. Texts that may hold tokens go through fill(), ids of facts and
 * series through registry lookups. thenVsNow() and timeline() do more than look up: they also
 * choose the days or panels to show and work out the value range for them.
 */
#include "report/records/ReportHydrator.h"

#include "common/Days.h"
#include "common/Overloaded.h"
#include "report/records/ReportContract.h"
#include "report/records/ReportFormat.h"

#include <QDate>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace vitrel::ReportHydrator {

namespace {

using B = ReportBlock;
using H = HydratedBlock;
using Out = std::optional<HydratedBlock>;

// The same en dash as ReportFormat::missing(), so an unresolved reference reads like a value that
// cannot be shown.
const QString kMissing = QStringLiteral("\u2013");

H::Side side(const ReportFact& f) {
    return H::Side{f.label, f.display, f.id};
}

// References that name no series are skipped, so the result may be shorter than refs or empty;
// order and duplicates are kept.
std::vector<ReportSeries> found(const QStringList& refs, const ReportRegistry& reg) {
    std::vector<ReportSeries> out;
    for (const QString& ref : refs)
        if (const ReportSeries* s = reg.seriesNamed(ref)) out.push_back(*s);
    return out;
}

// Skips unknown ids as found() does. A takeaway or disclosure is kept even when no fact is left.
std::vector<ReportFact> facts(const QStringList& refs, const ReportRegistry& reg) {
    std::vector<ReportFact> out;
    for (const QString& ref : refs)
        if (const ReportFact* f = reg.fact(ref)) out.push_back(*f);
    return out;
}

// A tile stands or falls with its value fact; the block itself is returned even when no tile is
// left.
Out tiles(const B::MetricTiles& b, const ReportRegistry& reg) {
    H::Tiles out;
    for (const B::Tile& t : b.tiles) {
        const ReportFact* value = reg.fact(t.valueRef);
        if (!value) continue;
        H::Tile tile{fill(t.label, reg), value->display, std::nullopt, {t.valueRef}};
        if (t.deltaRef) {
            if (const ReportFact* d = reg.fact(*t.deltaRef)) tile.delta = d->display;
            // The id is recorded even when the delta fact is unknown, so factIDs lists what the
            // tile refers to, not just what it displays.
            tile.factIDs << *t.deltaRef;
        }
        out.tiles << tile;
    }
    return out;
}

Out chart(const B::Chart& b, const ReportRegistry& reg) {
    H::Chart out{b.chartKind, found(b.seriesRefs, reg), b.range, {}, {}, {}};
    // A chart needs at least one series. An unknown annotation anchor costs only the note's date
    // and series; its text stays.
    if (out.series.empty()) return std::nullopt;
    if (b.annotation) {
        out.note = fill(b.annotation->text, reg);
        if (const ReportFact* anchor = reg.fact(b.annotation->anchorRef)) {
            out.noteDate = anchor->date;
            out.noteSeries = anchor->series;
        }
    }
    return out;
}

// Whether each point stands for a week: two or more points, each seven days
// after the one before (the then-vs-now part draws such a series in weeks too).
bool weekly(const std::vector<ReportPoint>& points) {
    if (points.size() < 2) return false;
    std::optional<QDate> before;
    for (const ReportPoint& p : points) {
        const std::optional<QDate> day = Days::day(p.date);
        // An unreadable day or any step other than seven days forward settles it: 3, 10 and 17
        // March pass, 3, 10 and 18 March do not.
        if (!day || (before && before->daysTo(*day) != 7)) return false;
        before = day;
    }
    return true;
}

// A single series is split into its "previous" and "current" points, one panel each; several
// series become one panel each, titled with their own labels.
Out thenVsNow(const B::ThenVsNow& b, const ReportRegistry& reg) {
    const std::vector<ReportSeries> series = found(b.seriesRefs, reg);
    if (series.empty()) return std::nullopt;
    H::ThenVsNow out;
    out.label = fill(b.label, reg);
    if (series.size() == 1) {
        const auto before = series[0].pointsIn(QStringLiteral("previous"));
        const auto now = series[0].pointsIn(QStringLiteral("current"));
        // Judged on the whole series, since one half may hold a single point, for which weekly()
        // is false.
        const bool weeks = weekly(series[0].points);
        out.panels << H::Panel{QStringLiteral("Before \u00B7 ") + span(before, weeks), before}
                   << H::Panel{QStringLiteral("Now \u00B7 ") + span(now, weeks), now};
    } else {
        for (const ReportSeries& s : series) out.panels << H::Panel{s.label, s.points};
    }
    out.format = series[0].format;
    // The panels share one range, so it is taken over the values of them all; points without a
    // value do not count.
    std::vector<double> values;
    for (const H::Panel& p : out.panels)
        for (const ReportPoint& pt : p.points)
            if (pt.value) values.push_back(*pt.value);
    // With no values both iterators equal end(), so each use below tests values.empty() before
    // reading through them.
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    // Clock values get 15 minutes of room on both sides and no zero baseline: 1380 to 1420 gives
    // 1365 to 1435. Other formats start at 0, or at the lowest value if that is negative, and end
    // 8 % above the highest: 50 gives 54.
    if (out.format == QLatin1String("clock")) {
        out.low = values.empty() ? -15 : *lo - 15;
        out.high = values.empty() ? 15 : *hi + 15;
    } else {
        out.low = values.empty() ? 0 : std::min(0.0, *lo);
        out.high = values.empty() ? 1.08 : *hi * 1.08;
    }
    // The range is kept at least 1 wide; a series of zeros would otherwise run from 0 to 0.
    if (out.high <= out.low + 1) out.high = out.low + 1;
    return out;
}

// Shows the seven days up to an end day taken from the series or, when that is missing or has no
// points, from the latest event of any kind.
Out timeline(const B::WeekTimeline& b, const ReportRegistry& reg) {
    const ReportSeries* series = b.seriesRef ? reg.seriesNamed(*b.seriesRef) : nullptr;
    QString end;
    if (series && !series->points.empty()) {
        // The search from the back takes the points to be in date order. The last point's own date
        // stays when none has a value.
        end = series->points.back().date;
        for (auto it = series->points.rbegin(); it != series->points.rend(); ++it)
            if (it->value) {
                end = it->date;
                break;
            }
    } else if (reg.events) {
        // Day keys are compared as texts, which orders them by date only while they share one
        // fixed-width, year-first form.
        for (const ReportEvent& e : *reg.events)
            if (end.isEmpty() || e.date > end) end = e.date;
    }
    if (end.isEmpty()) return std::nullopt;

    // emplace leaves an existing key alone, so of two points on one day the first counts even when
    // it has no value.
    std::map<QString, std::optional<double>> values;
    if (series)
        for (const ReportPoint& p : series->points) values.emplace(p.date, p.value); // first one decides

    H::Timeline out;
    out.label = fill(b.label, reg);
    if (series) out.format = series->format;
    double top = 0;
    bool any = false;
    // Runs from six days back to the end day, so the days come out oldest first.
    for (int offset = -6; offset <= 0; ++offset) {
        H::Day day;
        day.date = Days::shift(end, offset);
        if (const auto it = values.find(day.date); it != values.end()) day.value = it->second;
        if (day.value) {
            // series is not null here: values is filled from a series alone, so without one no day
            // has a value.
            day.display = ReportFormat::compact(*day.value, series->format);
            // The first value sets top outright; otherwise the initial 0 would win over a week of
            // negative values.
            top = any ? std::max(top, *day.value) : *day.value;
            any = true;
        }
        if (reg.events) {
            for (const ReportEvent& e : *reg.events)
                if (e.date == day.date && b.eventKinds.contains(e.kind)) day.events.push_back(e);
            // Events without a minute sort as midnight, and equal minutes keep their registry
            // order. Sorting must come before the cut to three, which then keeps the earliest
            // events of the day.
            std::stable_sort(day.events.begin(), day.events.end(), [](const ReportEvent& a, const ReportEvent& b) {
                return a.minute.value_or(0) < b.minute.value_or(0);
            });
            if (day.events.size() > 3) day.events.resize(3);
        }
        out.days << day;
    }
    // Leaves 5 % of headroom: a top of 40 gives 42. The floor on the next line keeps high above
    // zero when the values are zero or negative.
    out.high = any ? top * 1.05 : 1.05;
    if (out.high <= 0.0001) out.high = 0.0001;
    return out;
}

Out table(const B::SmallTable& b, const ReportRegistry& reg) {
    H::Table out{b.columns, {}};
    for (const B::TableRow& row : b.rows) {
        // The row carries the fact ids beside the displayed texts, in the same order.
        H::Row r{fill(row.label, reg), {}, row.cells};
        for (const QString& id : row.cells) {
            const ReportFact* f = reg.fact(id);
            // A dash holds the place of an unknown id, so the cells after it stay under their own
            // columns.
            r.cells << (f ? f->display : kMissing);
        }
        out.rows << r;
    }
    return out;
}

Out one(const ReportBlock& block, const ReportRegistry& reg) {
    // There is no catch-all lambda, so a payload type that none of these accepts fails to compile
    // instead of being dropped silently.
    return std::visit(
        Overloaded{
            [&](const B::Headline& b) -> Out { return H::Headline{fill(b.text, reg), b.tone}; },
            [&](const B::MetricTiles& b) -> Out { return tiles(b, reg); },
            [&](const B::Chart& b) -> Out { return chart(b, reg); },
            [&](const B::Comparison& b) -> Out {
                const ReportFact* l = reg.fact(b.leftRef);
                const ReportFact* r = reg.fact(b.rightRef);
                const ReportFact* d = reg.fact(b.deltaRef);
                // All three facts are essential: a comparison with a gap is left out, not shown
                // with a dash.
                if (!l || !r || !d) return std::nullopt;
                return H::Comparison{fill(b.label, reg), side(*l), side(*r), side(*d)};
            },
            [&](const B::Takeaway& b) -> Out {
                return H::Takeaway{fill(b.text, reg), b.confidence, facts(b.evidenceRefs, reg)};
            },
            [&](const B::Checklist& b) -> Out {
                H::Checklist out;
                for (const B::Item& i : b.items)
                    out.items << H::Item{i.actionID, fill(i.label, reg), i.priority == QLatin1String("primary")};
                return out;
            },
            [&](const B::FollowUp& b) -> Out {
                return H::FollowUp{fill(b.prompt, reg), b.answerKind, b.choices.value_or(QStringList{})};
            },
            [&](const B::Disclosure& b) -> Out { return H::Disclosure{b.label, facts(b.factRefs, reg)}; },
            [&](const B::Cover& b) -> Out {
                H::Cover out{fill(b.text, reg), b.scene, b.tone.value_or(QStringLiteral("neutral")), {}};
                // A cover survives an unknown hero fact: the text is kept and hero stays at its
                // default.
                if (const ReportFact* f = reg.fact(b.heroRef)) out.hero = *f;
                return out;
            },
            [&](const B::ThenVsNow& b) -> Out { return thenVsNow(b, reg); },
            [&](const B::WeekTimeline& b) -> Out { return timeline(b, reg); },
            [&](const B::SmallTable& b) -> Out { return table(b, reg); },
            [&](const B::RecordBadge& b) -> Out {
                const ReportFact* r = reg.fact(b.recordRef);
                const ReportFact* p = reg.fact(b.previousRef);
                if (!r || !p) return std::nullopt;
                return H::Record{fill(b.label, reg), *r, *p};
            },
            [&](const B::ProgressRing& b) -> Out {
                const ReportFact* v = reg.fact(b.valueRef);
                const ReportFact* t = reg.fact(b.targetRef);
                if (!v || !t) return std::nullopt;
                return H::Ring{fill(b.label, reg), *v, *t};
            },
            [&](const B::OnePicture& b) -> Out {
                const ReportSeries* s = reg.seriesNamed(b.seriesRef);
                if (!s) return std::nullopt;
                return H::OnePicture{*s};
            },
        },
        block.payload);
}

} // namespace

QList<HydratedBlock> hydrate(const QList<ReportBlock>& blocks, const ReportRegistry& registry) {
    QList<HydratedBlock> out;
    out.reserve(blocks.size());
    // Blocks that cannot be filled leave no gap, so positions in the result need not match those
    // in blocks.
    for (const ReportBlock& b : blocks)
        if (Out h = one(b, registry)) out.append(std::move(*h));
    return out;
}

QString fill(const QString& text, const ReportRegistry& registry) {
    if (!text.contains(QLatin1String("{{"))) return text;
    QString out;
    qsizetype last = 0;
    // last marks the end of the previous token. For "Slept {{fact_id}} well" the loop copies
    // "Slept " and the fact's display, and the tail " well" follows after it. Inserted displays
    // are not searched for further tokens.
    for (auto it = ReportContract::tokenRegex().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        const ReportFact* f = registry.fact(m.captured(1));
        out += f ? f->display : kMissing;
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

QString span(const std::vector<ReportPoint>& points, bool weekly) {
    if (points.empty()) return {};
    const QString& last = points.back().date;
    // Weekly points on 3 and 10 March give "3–16 Mar", six days past the last point.
    return ReportFormat::period(points.front().date, weekly ? Days::shift(last, 6) : last);
}

} // namespace vitrel::ReportHydrator


namespace vitrel {

// Points without a value do not count: eight days with four values make a small panel.
bool HydratedBlock::Panel::small() const {
    return std::count_if(points.begin(), points.end(), [](const ReportPoint& p) { return p.value.has_value(); }) < 5;
}

} // namespace vitrel
