/*
 * Turns a gate outcome into the blocks of a report, either as a plain list or as a full page with
 * style and mood. Both forms first reduce the outcome to one of three shapes: too little data,
 * steady, or a finding. The first shape is built by the same function for both forms; for the
 * other two, the full page has its own builders, which finish in ReportShell::order. Optional
 * parts go through one helper that drops empty ones, so a fact the registry lacks removes a block
 * instead of leaving a hole. No state is kept between calls.
 */
#include "report/rulemade/ReportTemplates.h"

#include "report/rulemade/ReportShell.h"
#include "report/records/ReportVisual.h"

namespace vitrel::ReportTemplates {

namespace {

using T = ReportRoutine::Template;
using B = ReportBlock;

enum class Shape { finding, steady, short_ };

// A silent gate is split by its coverage: 3 of 4 needed days gives the short page, 4 of 4 the
// steady one. Only a ready gate leaves the switch and becomes a finding.
Shape shapeOf(const GateOutcome& outcome) {
    switch (outcome.result) {
    case GateResult::insufficientData: return Shape::short_;
    case GateResult::silent: return outcome.coverage.have < outcome.coverage.need ? Shape::short_ : Shape::steady;
    case GateResult::stable: return Shape::steady;
    case GateResult::ready: break;
    }
    return Shape::finding;
}

// The summary must rest on at least one fact the registry knows. Ids it lacks are skipped, and the
// first four known ones are kept in the candidate's own order.
std::optional<ReportBlock> takeaway(const ReportCandidate* top, const ReportRegistry& reg) {
    if (!top || top->summary.isEmpty()) return std::nullopt;
    QStringList refs;
    for (const QString& id : top->factIDs)
        if (reg.fact(id) && refs.size() < 4) refs << id;
    if (refs.isEmpty()) return std::nullopt;
    // Caffeine and Stack link findings stay uncertain however high their confidence is. For other
    // keys the limit decides: 0.74 is uncertain, 0.75 is descriptive.
    const bool uncertain = top->key.startsWith(QLatin1String("caffeine.")) ||
                           top->key.startsWith(QLatin1String("stack.link.")) || top->confidence < 0.75;
    return B::Takeaway{top->summary, refs, uncertain ? QStringLiteral("uncertain") : QStringLiteral("descriptive")};
}

std::optional<ReportBlock> checklist(const ReportCandidate* top, const ReportRegistry& reg) {
    const auto a = action(top, reg);
    if (!a) return std::nullopt;
    return B::Checklist{{B::Item{a->id, a->label, QStringLiteral("primary")}}};
}

std::optional<ReportBlock> question(T t) {
    if (t == T::trainingRecovery)
        return B::FollowUp{QStringLiteral("Does this match how you feel?"), QStringLiteral("yes_no"), std::nullopt};
    if (t == T::caffeineBedtime)
        return B::FollowUp{
            QStringLiteral("Were any of the late caffeine days unusual, such as travel or a late event?"),
            QStringLiteral("yes_no"), std::nullopt};
    return std::nullopt;
}

void add(QList<ReportBlock>& out, std::optional<ReportBlock> b) {
    if (b) out << std::move(*b);
}

QList<ReportBlock> coverageShort(const ReportRoutine& routine, const ReportInput& input) {
    const ReportRegistry& reg = input.registry;
    QList<ReportBlock> out;
    // The headline names this fact inside its sentence, so the branch needs it in the registry. A
    // nutrition week without it falls through to the general wording below.
    if (routine.routineTemplate == T::nutritionWeek && reg.fact(QStringLiteral("fact_full_days_logged"))) {
        out << B::Headline{QStringLiteral("Logged {{fact_full_days_logged}}, not enough for a week view."),
                           QStringLiteral("neutral")};
        B::MetricTiles tiles{{B::Tile{QStringLiteral("Fully logged days"), QStringLiteral("fact_full_days_logged"),
                                      std::nullopt}}};
        if (reg.fact(QStringLiteral("fact_full_day_line")))
            tiles.tiles << B::Tile{QStringLiteral("A full day is at least"), QStringLiteral("fact_full_day_line"),
                                   std::nullopt};
        out << tiles;
        if (const ReportAction* a = reg.action(QStringLiteral("action_log_four")))
            out << B::Checklist{{B::Item{a->id, a->label, QStringLiteral("primary")}}};
        return out;
    }
    out << B::Headline{QStringLiteral("Not enough ") + input.coverage.unit +
                           QStringLiteral(" with data yet for this report."),
                       QStringLiteral("neutral")};
    // The order of these ids is a priority: the first one in the registry gives the only tile,
    // then the loop ends. With both fact_valid_nights and fact_any_days present, the nights are
    // shown.
    for (const char* id : {"fact_valid_nights", "fact_days_with_data", "fact_paired_days", "fact_any_days",
                           "fact_session_days"}) {
        if (!reg.fact(QString::fromLatin1(id))) continue;
        // The label follows the coverage unit, not the id that was found.
        const QString label = input.coverage.unit == QLatin1String("nights") ? QStringLiteral("Nights with data")
                                                                            : QStringLiteral("Days with data");
        out << B::MetricTiles{{B::Tile{label, QString::fromLatin1(id), std::nullopt}}};
        break;
    }
    // The first matching action in registry order wins, so the page has at most one checklist.
    for (const ReportAction& a : reg.actions)
        if (a.id.startsWith(QLatin1String("action_collect")) || a.id == QLatin1String("action_pause_check")) {
            out << B::Checklist{{B::Item{a.id, a.label, QStringLiteral("primary")}}};
            break;
        }
    return out;
}

QList<ReportBlock> steadyPage(const ReportRoutine& routine, const ReportRegistry& reg) {
    QList<ReportBlock> out;
    const QString sentence = stableHeadline(routine);
    // The cover needs a hero fact. Without one, a plain headline carries the same sentence, so the
    // page still opens with its message.
    if (const auto hero = heroFact(routine, reg, nullptr))
        out << B::Cover{sentence, ReportVisual::scene(routine.routineTemplate, nullptr), *hero,
                        QStringLiteral("neutral")};
    else
        out << B::Headline{sentence, QStringLiteral("neutral")};
    std::optional<ReportBlock> main;
    // A strength week prefers the ring. The picture is tried when the ring is empty and for the
    // other templates.
    if (routine.routineTemplate == T::strengthWeek) main = ring(routine, reg);
    if (!main) main = picture(routine, reg);
    add(out, main);
    if (routine.routineTemplate == T::fitness) {
        // Of the fitness tiles only the last block is considered, and it is added whole when one
        // tile bears the exact label. The match is on display text, so this label must stay equal
        // to the one the tiles builder writes.
        const QList<ReportBlock> rows = tiles(routine, reg, nullptr);
        if (!rows.isEmpty())
            if (const auto* t = rows.back().as<B::MetricTiles>())
                for (const B::Tile& tile : t->tiles)
                    if (tile.label == QLatin1String("Recorded workouts only")) {
                        out << rows.back();
                        // Leaving the loop keeps the block from being added again when a second
                        // tile has the same label.
                        break;
                    }
    }
    add(out, table(reg));
    out << disclosure(reg);
    return ReportShell::order(out);
}

// The candidate may be null when the gate is ready but nothing passed. Takeaway then returns
// nothing, and the other helpers receive the null as it is.
QList<ReportBlock> findingPage(const ReportRoutine& routine, const ReportRegistry& reg, const ReportCandidate* top,
                               ReportShell::Kind kind) {
    QList<ReportBlock> out;
    const QString text = headline(top, routine);
    const QString mood = tone(top);
    if (const auto hero = heroFact(routine, reg, top))
        out << B::Cover{text, ReportVisual::scene(routine.routineTemplate, top), *hero, mood};
    else
        out << B::Headline{text, mood};
    add(out, evidence(kind, routine, reg, top));
    add(out, takeaway(top, reg));
    add(out, checklist(top, reg));
    out << tiles(routine, reg, top);
    add(out, timeline(routine, reg));
    add(out, ring(routine, reg));
    add(out, table(reg));
    // This check has to follow the evidence step, which may already have added a comparison. Only
    // a link page without one gets it here, so the same comparison is not shown twice.
    if (kind == ReportShell::Kind::link) {
        const bool hasComparison =
            std::any_of(out.begin(), out.end(), [](const ReportBlock& b) { return b.as<B::Comparison>(); });
        if (!hasComparison) add(out, comparison(routine, reg, top));
    }
    add(out, question(routine.routineTemplate));
    out << disclosure(reg);
    return ReportShell::order(out);
}

} // namespace

QList<ReportBlock> blocks(const ReportRoutine& routine, const ReportInput& input, const GateOutcome& outcome) {
    const ReportRegistry& reg = input.registry;
    const T t = routine.routineTemplate;
    QList<ReportBlock> out;
    switch (shapeOf(outcome)) {
    case Shape::short_: return coverageShort(routine, input);
    case Shape::steady:
        out << B::Headline{stableHeadline(routine), QStringLiteral("neutral")};
        out << tiles(routine, reg, nullptr);
        add(out, defaultChart(routine, reg, nullptr));
        out << disclosure(reg);
        return out;
    case Shape::finding: break;
    }
    // The first passed candidate leads the report, so the order of that list matters. The pointer
    // refers into the outcome and is used only during this call.
    const ReportCandidate* top = outcome.passed.empty() ? nullptr : &outcome.passed.front();
    out << B::Headline{headline(top, routine), tone(top)};
    out << tiles(routine, reg, top);
    add(out, defaultChart(routine, reg, top));
    add(out, comparison(routine, reg, top));
    add(out, takeaway(top, reg));
    add(out, checklist(top, reg));
    add(out, question(t));
    out << disclosure(reg);
    return out;
}

Page page(const ReportRoutine& routine, const ReportInput& input, const GateOutcome& outcome) {
    Page out{{}, ReportShell::style(routine.personality), ReportShell::mood(routine.personality)};
    const ReportShell::Kind kind = ReportShell::kind(routine.routineTemplate, outcome);
    switch (shapeOf(outcome)) {
    // The shape is worked out again inside blocks and comes out the same, so this leads to
    // coverageShort. That page keeps the order in which it was built and does not pass through
    // ReportShell::order.
    case Shape::short_: out.blocks = blocks(routine, input, outcome); break;
    case Shape::steady: out.blocks = steadyPage(routine, input.registry); break;
    case Shape::finding:
        out.blocks = findingPage(routine, input.registry, outcome.passed.empty() ? nullptr : &outcome.passed.front(),
                                 kind);
        break;
    }
    return out;
}

} // namespace vitrel::ReportTemplates
