/*
 * Carries one run from its input to a stored record and an updated memory. The novelty gate judges
 * the candidates first; then either the rules settle the page at once or the composer is awaited
 * for a model's page. Both ways fill the same Page, which is afterwards ordered, given its look,
 * linted and put in the record. Lint comes after the other changes to the blocks, so the record
 * holds just the blocks that survived it.
 */
#include "report/runs/RoutineRunner.h"

#include "common/Dates.h"
#include "common/Ids.h"
#include "report/records/HydratedBlock.h"
#include "report/gate/NoveltyGate.h"
#include "report/records/ReportContract.h"
#include "report/records/ReportFinite.h"
#include "report/records/ReportHydrator.h"
#include "report/checks/ReportLinter.h"
#include "report/rulemade/ReportShell.h"
#include "report/rulemade/ReportTemplates.h"
#include "report/checks/ReportValidator.h"

#include <QDate>
#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <set>

namespace vitrel::RoutineRunner {

namespace {

using Status = ReportRun::Status;

// Stands for "no validation text yet"; recheck() compares against it to know whether it should
// fill one in.
const QString kNoCheck = QStringLiteral("\u2013");

// Who writes the page when the rules decide before any model is asked.
struct RulesDecision {
    Status status;
    std::optional<QString> note;
    bool emptyPage = false;
};

// The order of the tests decides which reason is stored. The gate's own result comes first, so a
// stable or silent run says nothing about models; no value means that a model writes the page.
std::optional<RulesDecision> rulesDecision(const GateOutcome& gate, const std::optional<QString>& modelName,
                                           ReportVisual::Profile profile, bool canSend) {
    switch (gate.result) {
    case GateResult::stable:
        return RulesDecision{Status::stable, std::nullopt};
    case GateResult::insufficientData:
        return RulesDecision{Status::insufficientData, std::nullopt};
    case GateResult::silent:
        return RulesDecision{Status::silent, std::nullopt, true};
    case GateResult::ready:
        break;
    }
    // Tested before canSend, so a run held back by a data switch counts as written from the
    // template even when no model can be called.
    if (gate.templateOnly)
        return RulesDecision{
            Status::fromTemplate,
            QStringLiteral("Some facts are behind an AI data switch, so the rules wrote this.")};
    // A failed status still carries the rules' blocks, because emptyPage stays false; only a
    // silent run has no page.
    if (!canSend)
        return RulesDecision{Status::generationFailed, modelName
                                                           ? *modelName + QStringLiteral(" is not available.")
                                                           : QStringLiteral("No model is available.")};
    if (profile == ReportVisual::Profile::rules)
        return RulesDecision{Status::fromTemplate,
                             modelName.value_or(QStringLiteral("This model")) +
                                 QStringLiteral(" is small for a composed page, so the rules laid it out.")};
    return std::nullopt;
}

struct Page {
    Status status = Status::silent;
    std::optional<QString> note;
    QList<ReportBlock> blocks;
    QString checks;
    QString framing;
    std::optional<QString> model;
    bool cloud = false;
    QStringList replies;
    QList<ReportIssue> issues;
};

// The blocks checked again by the runner against the full registry; the
// checks text of the validation when none came with them.
void recheck(Page& page, const ReportRegistry& registry, const ReportBudget& budget) {
    // The validator's blocks replace the page's, so whatever it removed is gone from here on.
    // Checks text from the composer is kept; otherwise four passes read "4 of 5".
    const ReportValidation v = ReportValidator::check(page.blocks, registry, budget, std::nullopt);
    page.blocks = v.blocks;
    if (page.checks == kNoCheck) page.checks = QString::number(v.passedCount()) + QStringLiteral(" of 5");
}

// Hard lint findings take their blocks out when every block could be filled
// in (the positions then match); every finding is recorded and counted.
void lint(Page& page, const ReportRegistry& registry, std::map<QString, qint64>& counts) {
    if (page.blocks.isEmpty()) return;
    const QList<HydratedBlock> hydrated = ReportHydrator::hydrate(page.blocks, registry);
    const std::vector<ReportLinter::Finding> findings = ReportLinter::lint(hydrated, registry);
    if (!findings.empty() && hydrated.size() == page.blocks.size()) {
        // A finding's part is an index into the hydrated list. If five blocks went in and four
        // came back, part 3 could mean a different block, so the size test above has to hold
        // before anything is removed by position.
        std::set<qint64> dropped;
        for (const auto& f : findings)
            if (f.hard) dropped.insert(f.part);
        QList<ReportBlock> kept;
        for (qsizetype i = 0; i < page.blocks.size(); ++i)
            if (!dropped.count(i)) kept.append(page.blocks[i]);
        page.blocks = kept;
    }
    for (const auto& f : findings) {
        page.issues << ReportIssue{ReportIssue::Stage::lint, f.part,
                                   f.rule + QStringLiteral(": ") + f.message,
                                   f.hard ? QStringLiteral("dropped") : QStringLiteral("noted")};
        counts[f.rule] += 1;
    }
}

} // namespace

QCoro::Task<Outcome> run(ReportRoutine routine, ReportInput input, ReportMemory memory, ReportTrigger trigger,
                         QString today, QString now, PhoneLibrary library, std::optional<QString> modelName,
                         bool cloud, ReportVisual::Profile profile, std::optional<ReportShell::Look> lastLook,
                         std::optional<ReportComposer::Send> send) {
    // A number that is not finite could never be stored with the run.
    input = ReportFinite::input(std::move(input));
    // The caller's clock gives both; an instant it wrote wrong falls back to
    // the start of the run's day, so a run never reads the wall clock.
    const QDateTime at = parseInstant(now, Fraction::Allowed)
                             .value_or(QDateTime(QDate::fromString(today, Qt::ISODate), QTime(0, 0), Qt::UTC));
    // Holds what the model may see under the data switches at this instant. The full
    // input.registry is still used for rechecking and lint, where the rules' own blocks may cite
    // facts kept from the model.
    const ReportRegistry modelRegistry = input.registryForModel(library, at);
    QSet<QString> visible;
    for (const ReportFact& f : modelRegistry.facts)
        visible.insert(f.id);
    // One hidden fact is enough to make a candidate unexplainable, while a candidate that names no
    // facts passes.
    const auto explainable = [&](const ReportCandidate& c) {
        return std::all_of(c.factIDs.begin(), c.factIDs.end(),
                           [&](const QString& id) { return visible.contains(id); });
    };
    const GateOutcome gate = NoveltyGate::evaluate(input.candidates, input.coverage, routine.gate, memory,
                                                   today, trigger, explainable);
    const QList<ReportBlock> ruleBlocks = ReportTemplates::page(routine, input, gate).blocks;
    const ReportShell::Kind kind = ReportShell::kind(routine.routineTemplate, gate);
    // Points into gate, which is const and lives until the run ends, so it is not left dangling.
    const ReportCandidate* top = gate.passed.empty() ? nullptr : &gate.passed.front();
    const QString ruleFraming = ReportShell::framing(kind, top);

    Page page;
    page.framing = ruleFraming;
    if (const auto decided = rulesDecision(gate, modelName, profile, send.has_value())) {
        page.status = decided->status;
        page.note = decided->note;
        if (!decided->emptyPage) page.blocks = ruleBlocks;
        page.checks = kNoCheck;
        if (!page.blocks.isEmpty()) recheck(page, input.registry, routine.budget);
    } else {
        // Dereferencing send is sound here because rulesDecision() settles every run without one.
        // The arguments of run() are taken by value, so they outlive this wait.
        ReportComposer::Result composed =
            co_await ReportComposer::compose(routine, input, gate, modelRegistry, profile, *send);
        page.status = composed.status;
        page.replies = composed.replies;
        page.note = composed.note;
        page.issues = composed.issues;
        page.framing = composed.framing.value_or(ruleFraming);
        // Only a ready page names the model; for other statuses the model stays empty and cloud
        // false, even though a model was asked.
        if (page.status == Status::ready) {
            page.model = modelName;
            page.cloud = modelName ? cloud : false;
        }
        page.blocks = composed.blocks;
        page.checks = composed.checks;
        // A ready page keeps the composer's blocks and checks as they came. Other pages with
        // blocks are checked again against the full registry.
        if (page.status != Status::ready && !page.blocks.isEmpty())
            recheck(page, input.registry, routine.budget);
    }

    page.blocks = ReportShell::order(page.blocks);
    // The look is worked out from the blocks in final order, then set against the last report's
    // look, which is absent for a first report. The adjusted look is both applied and stored, so
    // the next run compares with what this one used.
    const ReportShell::Look fresh =
        ReportShell::look(page.blocks, page.framing, kind, routine.routineTemplate);
    const ReportShell::Look look = ReportShell::budget(fresh, lastLook, kind, routine.routineTemplate);
    page.blocks = ReportShell::apply(look, page.blocks);

    // Starts from the totals in memory. Direction issues are counted before lint() runs, because
    // lint() appends its own issues to the same list and counts those itself.
    std::map<QString, qint64> counts = memory.lint;
    for (const ReportIssue& issue : page.issues)
        if (issue.message.startsWith(QLatin1String("direction:"))) counts[QStringLiteral("direction")] += 1;
    lint(page, input.registry, counts);

    // The framing comes from the adjusted look and not from page.framing, which was only the
    // proposal.
    const ReportDraft draft{ReportContract::schemaID,
                            page.blocks,
                            ReportShell::style(routine.personality),
                            ReportShell::mood(routine.personality),
                            look.framing,
                            look};
    ReportRun record = ReportRun::make(newId(), ReportRun::currentSchema, routine, now, trigger, page.status,
                                       gate, input, draft.json(), page.model, page.cloud, page.replies,
                                       page.issues, page.checks, page.note);

    // The gate judged the run with the memory as it came in; the new lint counts go in only now,
    // for the next run. The last argument is false for an on-demand run, which lets remember()
    // tell it from the others.
    ReportMemory before = memory;
    before.lint = std::move(counts);
    ReportMemory after = NoveltyGate::remember(gate, before, today, trigger != ReportTrigger::onDemand);
    co_return Outcome{std::move(record), std::move(after)};
}

} // namespace vitrel::RoutineRunner
