/*
 * Turns a routine, its input and the gated findings into a finished page, with a model choosing
 * blocks and words. compose first builds the rule-made page and checks it twice, once as the page
 * to fall back on and once as the draft for the model. It then sends the request and validates the
 * reply, with one repair round after a fatal result. A readable reply goes through complete, which
 * fills gaps from the rule-made page; the other exits go through fallback. The raw replies are
 * kept on both ways out.
 */
#include "report/writer/ReportComposer.h"

#include "common/Json.h"
#include "report/rulemade/ReportBuilders.h"
#include "report/records/ReportContract.h"
#include "report/checks/ReportDirection.h"
#include "report/writer/ReportNarrowSpec.h"
#include "report/rulemade/ReportShell.h"
#include "report/rulemade/ReportTemplates.h"
#include "report/checks/ReportValidator.h"

#include <algorithm>

namespace vitrel::ReportComposer {

namespace {

const QString kNoCheck = QStringLiteral("\u2013");

QString checksText(const ReportValidation& v) {
    return QString::number(v.passedCount()) + QStringLiteral(" of 5");
}

// Headline and Cover fill the same slot: complete wants one of them and does not add the rule-made
// one beside the model's.
bool isLead(const ReportBlock& b) {
    return b.as<ReportBlock::Headline>() || b.as<ReportBlock::Cover>();
}

// std::unique drops only equal neighbours, so the sort has to come first: bars, chart, bars
// becomes bars, chart.
QStringList sortedUnique(QStringList list) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

// What one run shows a model, with every personal name the input aliases
// replaced, whatever the model's size: the routine's own words, the findings,
// the series labels and the rule-made draft. The registry comes aliased already.
struct ModelView {
    ReportRoutine routine;
    GateOutcome outcome;
    ReportRegistry registry;
    QList<ReportBlock> draft;
};

// Changes copies, so the caller's routine and findings keep their own texts for building the final
// page. The draft starts empty and is rebuilt block by block through mapTexts.
ModelView modelView(const ReportRoutine& routine, const ReportInput& input, const GateOutcome& outcome,
                    const ReportRegistry& registry, const QList<ReportBlock>& draft) {
    const auto alias = [&](const QString& text) { return ReportRegistry::aliasedText(text, input.aliases); };
    ModelView v{routine, outcome, registry, {}};
    v.routine.question = alias(routine.question);
    v.routine.goal = alias(routine.goal);
    for (ReportCandidate& c : v.outcome.passed) {
        c.area = alias(c.area);
        c.summary = alias(c.summary);
    }
    for (ReportSeries& s : v.registry.series)
        s.label = alias(s.label);
    for (const ReportBlock& b : draft)
        v.draft.append(b.mapTexts(alias));
    return v;
}

// The scenes a narrow answer may pick: the template's, without and with the top finding.
QStringList scenes(const ReportRoutine& routine, const ReportCandidate* top) {
    return sortedUnique({ReportVisual::scene(routine.routineTemplate, nullptr),
                         ReportVisual::scene(routine.routineTemplate, top)});
}

// A narrow reply read as the short form; the made-up fatal validation when it
// does not read.
ReportValidation readNarrow(const QString& reply, const QList<ReportBlock>& draft,
                            const ReportRegistry& registry, const ReportBudget& budget,
                            const std::optional<ReportBlock>& fallbackChart) {
    std::optional<ReportNarrowSpec> spec;
    // When no JSON is found, it does not parse or its fields do not read, spec stays empty and the
    // one fatal result below is returned. Its message becomes the complaint in the repair prompt.
    if (const auto text = ReportValidator::extractJSON(reply))
        if (const auto parsed = json::parse(text->toUtf8()))
            spec = ReportNarrowSpec::fromJson(parsed.value());
    if (!spec) {
        ReportValidation failed;
        failed.fatal = true;
        failed.issues << ReportIssue{ReportIssue::Stage::parse, std::nullopt,
                                     QStringLiteral("The reply does not match the narrow spec."), QString()};
        return failed;
    }
    // The short form is expanded into full blocks and checked against the registry and budget like
    // the rule-made page, so a doubtful id or text is judged by the validator and not here.
    ReportValidation v =
        ReportValidator::check(spec->blocks(draft, registry), registry, budget, fallbackChart);
    // An unknown framing does not fail the reply; v.framing then stays as the check left it.
    if (ReportShell::framings.contains(spec->framing)) v.framing = spec->framing;
    return v;
}

// Sets the fields by position, so a change to the order of Result's members has to be made here
// too.
Result fallback(const QList<ReportBlock>& ruleBlocks, ReportRun::Status status, QStringList replies,
                QList<ReportIssue> issues, QString checks, QString note) {
    return Result{std::nullopt,      ruleBlocks,        status,         std::move(replies),
                  std::move(issues), std::move(checks), std::move(note)};
}

// An accepted page: lead block, top-up to the routine's minimum, direction
// checks and reading order; the rule-made page when only a lead is left.
Result complete(ReportValidation v, const QList<ReportBlock>& ruleBlocks, const ReportRoutine& routine,
                const ReportInput& input, const GateOutcome& outcome, bool narrow, bool repaired,
                QStringList replies) {
    QList<ReportBlock> blocks = v.blocks;
    // A page without a lead borrows the rule-made one. This comes before the top-up, so the lead
    // counts towards the minimum but not towards added.
    if (std::none_of(blocks.begin(), blocks.end(), isLead)) {
        const auto lead = std::find_if(ruleBlocks.begin(), ruleBlocks.end(), isLead);
        if (lead != ruleBlocks.end()) blocks.prepend(*lead);
    }
    qint64 added = 0;
    // Walks the rule page in order until the minimum is reached. With a minimum of 4, a model page
    // of cover and takeaway, and a rule page of cover, metric_tiles, takeaway and checklist, the
    // two types already present are skipped, the other two are appended and added ends at 2. The
    // page can stay below the minimum when the rule page has no further types to give.
    for (const ReportBlock& rule : ruleBlocks) {
        if (blocks.size() >= routine.budget.minBlocks) break;
        const bool present = std::any_of(blocks.begin(), blocks.end(), [&](const ReportBlock& b) {
            return b.type() == rule.type() || (isLead(rule) && isLead(b));
        });
        if (present) continue;
        blocks.append(rule);
        ++added;
    }
    // std::all_of is also true for an empty list, so a page with no blocks leaves here too. The
    // replies and issues are still handed on.
    if (std::all_of(blocks.begin(), blocks.end(), isLead))
        return fallback(ruleBlocks, ReportRun::Status::fromTemplate, std::move(replies), v.issues,
                        checksText(v),
                        QStringLiteral("The model's blocks did not pass, so the rules wrote this."));

    QStringList note;
    if (repaired) note << QStringLiteral("Repaired on the second try.");
    if (added > 0)
        note << QString::number(added) + (added == 1 ? QStringLiteral(" block") : QStringLiteral(" blocks")) +
                    QStringLiteral(" added by the rules to reach the routine's minimum.");
    if (narrow) note << QStringLiteral("Narrow spec for a small local model.");

    // The direction checks run after the top-up so that added blocks pass through them as well.
    // Ordering comes last because the top-up appends at the end, for instance behind a disclosure.
    ReportDirection::Applied corrected = ReportDirection::apply(blocks, routine, input, outcome);
    Result out;
    out.framing = v.framing;
    out.blocks = ReportShell::order(corrected.blocks);
    out.status = ReportRun::Status::ready;
    out.replies = std::move(replies);
    out.issues = v.issues + corrected.issues;
    out.checks = checksText(v);
    if (!note.isEmpty()) out.note = note.join(u' ');
    return out;
}

} // namespace

// Offers each picture under two names, its chart family and its block type, because
// ReportNarrowSpec::blocks accepts either when it looks the picture up. A draft with a bars chart
// and a record badge gives badge, bars, chart, record_badge. The continue keeps other blocks from
// adding their type.
QStringList evidenceOptions(const QList<ReportBlock>& draft) {
    QStringList options;
    for (const ReportBlock& b : draft) {
        if (const auto* c = b.as<ReportBlock::Chart>())
            options << c->chartKind;
        else if (b.as<ReportBlock::Comparison>())
            options << QStringLiteral("pair");
        else if (b.as<ReportBlock::ThenVsNow>())
            options << QStringLiteral("split");
        else if (b.as<ReportBlock::RecordBadge>())
            options << QStringLiteral("badge");
        else if (b.as<ReportBlock::OnePicture>())
            options << QStringLiteral("picture");
        else
            continue;
        options << b.type();
    }
    options = sortedUnique(options);
    if (options.isEmpty()) options << QStringLiteral("none");
    return options;
}

// The parameters are taken by value because the coroutine may be suspended in send after the
// caller's own objects are gone. The registry reference and the top pointer below point into these
// copies, so outcome must not be changed while top is in use.
QCoro::Task<Result> compose(ReportRoutine routine, ReportInput input, GateOutcome outcome,
                            ReportRegistry modelRegistry, ReportVisual::Profile profile, Send send) {
    const bool narrow = profile == ReportVisual::Profile::narrow;
    // The registry arrives aliased for every profile; aliasing it again could
    // replace a name inside an alias.
    const ReportRegistry& registry = modelRegistry;
    const ReportCandidate* top = outcome.passed.empty() ? nullptr : &outcome.passed.front();
    const QList<ReportBlock> rulePage = ReportTemplates::page(routine, input, outcome).blocks;
    // Checked against the input's own registry, these blocks are the fallback page and the source
    // of the top-up. The draft below is the same page checked against the model's registry, so the
    // two can differ where the registries do.
    const QList<ReportBlock> ruleBlocks =
        ReportValidator::check(rulePage, input.registry, routine.budget, std::nullopt).blocks;
    const std::optional<ReportBlock> fallbackChart = ReportTemplates::defaultChart(routine, registry, top);
    const QList<ReportBlock> draft =
        ReportValidator::check(rulePage, registry, routine.budget, std::nullopt).blocks;
    const ModelView view = modelView(routine, input, outcome, registry, draft);

    AdvisorRequest request;
    request.contextTokens = 8192;
    request.jsonSchema = ReportContract::jsonSchemaText(false, false);
    if (narrow) {
        const QStringList evidence = evidenceOptions(draft);
        request.system = narrowSystem();
        // The evidence list goes into both the prompt and the schema. It comes from the same draft
        // that readNarrow later copies blocks from, so the options other than none have a block
        // behind them.
        request.user = narrowUser(view.routine, input, view.outcome, view.registry, evidence);
        request.format = QString::fromUtf8(
            json::writeCompact(ReportNarrowSpec::schema(registry, evidence, scenes(routine, top)))
                .value_or(QByteArray("{}")));
        request.temperature = 0.0;
    } else {
        request.system = system();
        request.user =
            user(view.routine, input, view.outcome, view.registry, view.draft, std::nullopt, std::nullopt);
        // Providers with structured output are handed the strict form of the contract.
        request.strictSchema = ReportContract::jsonSchema(true);
    }
    // Kept because the loop overwrites request.user, and the repair text is built on the first
    // prompt.
    const QString firstUser = request.user;

    QStringList replies;
    bool repaired = false;
    bool mayRepair = true;
    // Runs at most twice. A fatal first reply clears mayRepair, so the second pass returns
    // whatever happens. If the second send fails, the status is generationFailed and replies holds
    // the first reply alone.
    for (;;) {
        const AdvisorResult<QString> sent = co_await send(request);
        if (!sent)
            co_return fallback(ruleBlocks, ReportRun::Status::generationFailed, std::move(replies), {},
                               kNoCheck, sent.error().description());
        const QString& reply = sent.value();
        replies << reply;
        const ReportValidation v =
            narrow ? readNarrow(reply, draft, registry, routine.budget, fallbackChart)
                   : ReportValidator::validate(reply, registry, routine.budget, fallbackChart);
        // A reply that is not fatal is final even when it has issues; they are reported in the
        // result and not sent back for repair.
        if (!v.fatal)
            co_return complete(v, ruleBlocks, routine, input, outcome, narrow, repaired, std::move(replies));
        if (!mayRepair) {
            if (narrow)
                co_return fallback(
                    ruleBlocks, ReportRun::Status::fromTemplate, std::move(replies), v.issues, kNoCheck,
                    QStringLiteral("The reply did not match the narrow spec twice, so the rules wrote "
                                   "this."));
            co_return fallback(
                ruleBlocks, ReportRun::Status::fromTemplate, std::move(replies), v.issues, checksText(v),
                QStringLiteral("The reply did not match the report format twice, so the rules wrote "
                               "this."));
        }
        // Only the user text changes; the schema, temperature and context size of the first
        // request are used again.
        request.user = repair(firstUser, reply, v.issues);
        repaired = true;
        mayRepair = false;
    }
}

} // namespace vitrel::ReportComposer
