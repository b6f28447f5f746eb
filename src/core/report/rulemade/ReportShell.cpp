/*
 * Decides how a page is presented, apart from its wording. The gate's outcome gives a kind, the
 * kind and top finding give a framing, and look reads the rest from the blocks. budget then pulls
 * that look back towards the last run's, and apply writes the resulting illustration into the
 * covers, so it belongs after budget. order is independent of the look, though look uses it to
 * find the leading picture.
 */
#include "report/rulemade/ReportShell.h"

#include "report/records/ReportVisual.h"
#include "report/rules/ReportPolarity.h"

#include <algorithm>

namespace vitrel::ReportShell {

namespace {

// The block types that compete for the single picture place. Rings, tables and timelines are not
// among them, so order files those with the rest.
bool isChartFamily(const ReportBlock& b) {
    return b.as<ReportBlock::Chart>() || b.as<ReportBlock::Comparison>() || b.as<ReportBlock::ThenVsNow>() ||
           b.as<ReportBlock::RecordBadge>() || b.as<ReportBlock::OnePicture>();
}

} // namespace

QString rawValue(Kind k) {
    switch (k) {
    case Kind::record: return QStringLiteral("record");
    case Kind::drift: return QStringLiteral("drift");
    case Kind::link: return QStringLiteral("link");
    case Kind::steady: return QStringLiteral("steady");
    case Kind::month: return QStringLiteral("month");
    case Kind::labDone: return QStringLiteral("lab_done");
    }
    return QStringLiteral("steady");
}

// The tests run from strongest to weakest: a record on a month page is still a record, and a link
// found on a month page is still a month. ".link." needs both dots, so stack.link.x.awake counts
// and a key ending in .link does not.
Kind kind(ReportRoutine::Template t, const GateOutcome& outcome) {
    if (outcome.result != GateResult::ready || outcome.passed.empty()) return Kind::steady;
    const ReportCandidate& top = outcome.passed.front();
    if (top.record) return Kind::record;
    if (t == ReportRoutine::Template::monthReview) return Kind::month;
    if (top.key.startsWith(QLatin1String("caffeine.")) || top.key.contains(QLatin1String(".link.")))
        return Kind::link;
    return Kind::drift;
}

// Only drift depends on the finding. A return to usual is tested before direction, and recovery
// matches anywhere in the key, so training.load_recovery.mismatch counts as well. A finding that
// is not up is an exception; for one that is up, the first change fact decides through its
// polarity whether rising is good.
QString framing(Kind k, const ReportCandidate* top) {
    switch (k) {
    case Kind::record:
    case Kind::month: return QStringLiteral("progress");
    case Kind::link:
    case Kind::labDone: return QStringLiteral("contrast");
    case Kind::steady: return QStringLiteral("consistency");
    case Kind::drift: break;
    }
    if (!top) return QStringLiteral("exception");
    if (top->key.endsWith(QLatin1String(".back_to_usual"))) return QStringLiteral("consistency");
    if (top->key.contains(QLatin1String("recovery"))) return QStringLiteral("recovery");
    if (top->direction != ReportCandidate::Direction::up) return QStringLiteral("exception");
    QString change;
    for (const QString& id : top->factIDs)
        if (id.endsWith(QLatin1String("_delta")) || id.endsWith(QLatin1String("_change")) ||
            id.endsWith(QLatin1String("_gap")) || id.endsWith(QLatin1String("_shift"))) {
            change = id;
            break;
        }
    return ReportPolarity::polarity(change) == ReportPolarity::Polarity::lowerIsBetter ? QStringLiteral("exception")
                                                                                      : QStringLiteral("progress");
}

QString hero(Kind k) {
    if (k == Kind::record) return QStringLiteral("badge");
    if (k == Kind::steady) return QStringLiteral("quiet");
    return QStringLiteral("number");
}

QString defaultChartFamily(ReportRoutine::Template t) {
    if (t == ReportRoutine::Template::caffeineBedtime) return QStringLiteral("scatter");
    if (t == ReportRoutine::Template::stackCheck) return QStringLiteral("calendar_heatmap");
    return QStringLiteral("picture");
}

Look look(const QList<ReportBlock>& blocks, const QString& framing, Kind k, ReportRoutine::Template t) {
    const QList<ReportBlock> ordered = order(blocks);
    Look out;
    out.chart = defaultChartFamily(t);
    // Starts at 1 because order puts the lead, a headline or cover, at index 0. A picture without
    // a family of its own keeps the template's default.
    for (qsizetype i = 1; i < ordered.size(); ++i)
        if (isChartFamily(ordered[i])) {
            out.chart = chartFamily(ordered[i]).value_or(out.chart);
            break;
        }
    out.illustration = ReportVisual::scene(t, nullptr);
    // With several covers the scene of the last one wins; without a cover the template's scene
    // stays.
    for (const ReportBlock& b : blocks)
        if (const auto* c = b.as<ReportBlock::Cover>()) out.illustration = c->scene;
    out.hero = hero(k);
    out.framing = framing;
    return out;
}

// The values go in the order hero, chart, framing, illustration. They match what hero and framing
// give for a steady page.
Look baseline(ReportRoutine::Template t) {
    return Look{QStringLiteral("quiet"), defaultChartFamily(t), QStringLiteral("consistency"),
                ReportVisual::scene(t, nullptr)};
}

// A steady page ignores both looks and takes the baseline. Otherwise framing is given up first and
// illustration second, while hero and chart stay fresh: with all four different the count goes
// from 4 to 3 to 2. If framing was already equal, the first step changes nothing and the second
// still brings 3 down to 2.
Look budget(const Look& fresh, const std::optional<Look>& last, Kind k, ReportRoutine::Template t) {
    if (k == Kind::steady) return baseline(t);
    if (!last) return fresh;
    Look out = fresh;
    if (out.changes(*last) > 2) out.framing = last->framing;
    if (out.changes(*last) > 2) out.illustration = last->illustration;
    return out;
}

// Works on a copy, so the caller's blocks keep their scenes.
QList<ReportBlock> apply(const Look& look, const QList<ReportBlock>& blocks) {
    QList<ReportBlock> out = blocks;
    for (ReportBlock& b : out)
        if (auto* c = b.as<ReportBlock::Cover>()) c->scene = look.illustration;
    return out;
}

// Only the first picture in input order gets rank 1; later ones join the rest at 4. Chart,
// disclosure, headline, second chart, takeaway comes out as headline, chart, takeaway, second
// chart, disclosure.
QList<ReportBlock> order(const QList<ReportBlock>& blocks) {
    QList<std::pair<int, qsizetype>> ranks;
    bool pictured = false;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const ReportBlock& b = blocks[i];
        int rank = 4;
        if (b.as<ReportBlock::Headline>() || b.as<ReportBlock::Cover>()) rank = 0;
        else if (isChartFamily(b)) {
            rank = pictured ? 4 : 1;
            pictured = true;
        }
        else if (b.as<ReportBlock::Takeaway>()) rank = 2;
        else if (b.as<ReportBlock::Checklist>()) rank = 3;
        else if (b.as<ReportBlock::Disclosure>()) rank = 5;
        ranks.append({rank, i});
    }
    // Compares ranks alone, so the stable sort is what keeps blocks of equal rank in input order.
    std::stable_sort(ranks.begin(), ranks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<ReportBlock> out;
    out.reserve(blocks.size());
    for (const auto& [rank, i] : ranks) out.append(blocks[i]);
    return out;
}

// An unset personality equals neither word, so it gets the same result as calm or an unknown one;
// mood works alike.
QString style(const std::optional<QString>& personality) {
    if (personality == QLatin1String("analytical")) return QStringLiteral("dashboard");
    if (personality == QLatin1String("playful")) return QStringLiteral("poster");
    return QStringLiteral("editorial");
}

QString mood(const std::optional<QString>& personality) {
    if (personality == QLatin1String("analytical")) return QStringLiteral("focused");
    if (personality == QLatin1String("playful")) return QStringLiteral("bright");
    return QStringLiteral("calm");
}

} // namespace vitrel::ReportShell
