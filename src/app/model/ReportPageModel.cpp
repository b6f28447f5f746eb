/*
 * Turns a report run and its optional stored draft into the texts, block order and receipt rows of
 * the report page. The path starts in `blocks`, whose raw list goes on to `receiptFacts` and whose
 * shown list goes through `kind` and `isWide` into `rows`. The footer and the cover both take
 * their look from `layoutWord`, so they agree on the layout. Nothing is kept between calls: each
 * result depends on the arguments alone, and an absent draft or field falls back to a fixed word
 * or to no value.
 */
#include "app/model/ReportPageModel.h"

#include "app/model/ReportTime.h"
#include "report/records/ReportFormat.h"
#include "report/records/ReportHydrator.h"
#include "report/checks/ReportLinter.h"
#include "report/rulemade/ReportTemplates.h"
#include "report/records/ReportVisual.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace vitrel::ReportPageModel {

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

} // namespace

// ---- The page ----

QString triggerWords(ReportTrigger trigger) {
    // The switch has no default, so a compiler that warns about unhandled enum values can point at
    // a trigger added later. The empty string below is reached only by a value outside the listed
    // cases.
    switch (trigger) {
    case ReportTrigger::onDemand:
        return QStringLiteral("on demand");
    case ReportTrigger::afterSync:
        return QStringLiteral("after a sync");
    case ReportTrigger::daily:
        return QStringLiteral("daily");
    case ReportTrigger::weekly:
        return QStringLiteral("weekly");
    case ReportTrigger::monthly:
        return QStringLiteral("monthly");
    }
    return {};
}

QString runLine(const ReportRun& run) {
    // The parts are joined with + and not with arg(), so a question that holds "%1" is shown as
    // written.
    return QStringLiteral("Ran ") + ReportTime::ran(run.ranAt) + kDot + triggerWords(run.trigger) + kDot +
           QChar(0x201C) + run.question + QChar(0x201D);
}

QString periodPill(const ReportRun& run) {
    return ReportFormat::period(run.from, run.to).toUpper();
}

QString title(const ReportRun* run) {
    return run ? run->routineName : QStringLiteral("Report");
}

// A draft without blocks counts as no draft here, so the routine's template is used for it too.
// When the lookup is empty or finds no routine, the raw list stays empty.
Blocks blocks(const ReportRun& run, const std::optional<ReportDraft>& draft, const RoutineLookup& routine) {
    Blocks out;
    if (draft && !draft->blocks.isEmpty()) {
        out.raw = draft->blocks;
    } else if (routine) {
        // Only a run that stored no page asks for its routine.
        if (const std::optional<ReportRoutine> found = routine(run.routineID))
            out.raw = ReportTemplates::blocks(*found, run.input, run.gate);
    }
    const ReportRegistry& registry = run.input.registry;
    // Blocks are hydrated before the lint because it judges the filled blocks. Only the shown list
    // is filtered: raw keeps a block that the lint refused, so the two lists may differ in length
    // and their indexes must not be mixed.
    out.shown = ReportLinter::passing(ReportHydrator::hydrate(out.raw, registry), registry).blocks;
    return out;
}

// ---- The body ----

Kind kind(const HydratedBlock& block) {
    // The cast relies on `Kind` listing its cases in the same order as the payload's alternatives.
    // Adding or moving one on a single side would give blocks the wrong label and width without a
    // compile error.
    return Kind(block.payload.index());
}

QString partName(Kind kind) {
    switch (kind) {
    case Kind::headline:
        return QStringLiteral("HEADLINE");
    case Kind::tiles:
        return QStringLiteral("METRIC TILES");
    case Kind::chart:
        return QStringLiteral("ANNOTATED CHART");
    case Kind::comparison:
        return QStringLiteral("COMPARISON");
    case Kind::takeaway:
        return QStringLiteral("TAKEAWAY");
    case Kind::checklist:
        return QStringLiteral("ONE ACTION");
    case Kind::followUp:
        return QStringLiteral("FOLLOW-UP");
    case Kind::disclosure:
        return QStringLiteral("DISCLOSURE");
    case Kind::cover:
        return QStringLiteral("COVER \u00B7 SCENE + HERO NUMBER");
    case Kind::thenVsNow:
        return QStringLiteral("THEN VS NOW \u00B7 SAME SCALE");
    case Kind::weekTimeline:
        return QStringLiteral("WEEK TIMELINE");
    case Kind::table:
        return QStringLiteral("SMALL TABLE \u00B7 VALUES BY FACT ID");
    case Kind::record:
        return QStringLiteral("RECORD BADGE");
    case Kind::ring:
        return QStringLiteral("PROGRESS RING");
    case Kind::onePicture:
        return QStringLiteral("ONE PICTURE");
    }
    return {};
}

QString partTitle(const QString& text) {
    return text.toUpper();
}

QString layoutWord(const std::optional<ReportDraft>& draft) {
    if (draft && draft->style) return *draft->style;
    return QStringLiteral("editorial");
}

QString personality(const QString& layout) {
    if (layout == QLatin1String("dashboard")) return QStringLiteral("analytical");
    if (layout == QLatin1String("poster")) return QStringLiteral("playful");
    return QStringLiteral("calm");
}

QString moodWord(const std::optional<ReportDraft>& draft) {
    if (draft && draft->mood) return *draft->mood;
    return QStringLiteral("calm");
}

bool isWide(Kind kind, const QString& layout) {
    // Checked before the kind, so on a poster each block has a row to itself and no pairs are
    // formed.
    if (layout == QLatin1String("poster")) return true;
    switch (kind) {
    case Kind::headline:
    case Kind::disclosure:
    case Kind::cover:
    case Kind::weekTimeline:
    case Kind::onePicture:
        return true;
    case Kind::tiles:
    case Kind::chart:
        // Tiles and charts are small only on a dashboard, where they can share a row with a
        // neighbour.
        return layout != QLatin1String("dashboard");
    default:
        return false;
    }
}

// Walks the blocks once, holding at most one small block in `pending` until its partner is known.
// In the editorial layout, takeaway, record, ring, headline, table gives {0,1}, {2}, {3}, {4}: the
// ring is followed by a wide block and the table by nothing, so both stand alone. Reading the rows
// in turn always gives the original order.
std::vector<std::vector<int>> rows(const QList<HydratedBlock>& blocks, const QString& layout) {
    std::vector<std::vector<int>> out;
    std::optional<int> pending;
    for (int i = 0; i < int(blocks.size()); ++i) {
        if (isWide(kind(blocks[i]), layout)) {
            // The waiting block is written out before the wide one, or it would land below a block
            // that it precedes. The exchange reads and clears `pending` in one step, so the index
            // can't be used twice.
            if (pending) out.push_back({*std::exchange(pending, std::nullopt)});
            out.push_back({i});
        } else if (pending) {
            out.push_back({*std::exchange(pending, std::nullopt), i});
        } else {
            pending = i;
        }
    }
    if (pending) out.push_back({*pending});
    return out;
}

int numberCount(const std::optional<ReportDraft>& draft) {
    if (!draft) return 0;
    // The set counts a fact once however many blocks name it: blocks naming {a, b} and {b, c} give
    // 3.
    QSet<QString> ids;
    for (const ReportBlock& block : draft->blocks)
        for (const QString& id : block.factRefs())
            ids.insert(id);
    return int(ids.size());
}

// With 3 of 7 days the lines read "3 of 7 days needed" and "after 4 more days". Any status other
// than insufficientData gives no banner.
std::optional<Coverage> coverage(const ReportRun& run) {
    if (run.status != ReportRun::Status::insufficientData) return std::nullopt;
    const ReportCoverage& c = run.gate.coverage;
    Coverage out;
    out.needed = QString::number(c.have) + QStringLiteral(" of ") + QString::number(c.need) + u' ' + c.unit +
                 QStringLiteral(" needed");
    QStringList days;
    // At most ten days are named. Twelve missing days give ten and "and more", exactly ten give no
    // suffix, and none leaves `missing` unset.
    for (const QString& key : c.missing.mid(0, 10))
        days << ReportFormat::day(key);
    if (!days.isEmpty())
        out.missing = QStringLiteral("No data on ") + days.join(QStringLiteral(", ")) +
                      (c.missing.size() > 10 ? QStringLiteral(" and more") : QString()) + u'.';
    // An imported book may hold any counts: the difference must not overflow.
    qint64 more = 0;
    // `more` stays 0 when the need is already met. The builtin returns true when the result
    // doesn't fit, as with a hugely negative `have`, and the count is then held at the largest
    // qint64.
    if (c.need > c.have && __builtin_sub_overflow(c.need, c.have, &more)) more = std::numeric_limits<qint64>::max();
    out.until = QStringLiteral("The routine becomes useful after ") + QString::number(more) + QStringLiteral(" more ") +
                c.unit + QStringLiteral(" with data. Nothing else is said until then.");
    return out;
}

QString footerLeft(const ReportRun& run, const std::optional<ReportDraft>& draft) {
    const QString framing = draft && draft->framing ? *draft->framing : QStringLiteral("\u2014");
    // Only a ready run credits a model, by its name or as "the model"; each other status reads as
    // laid out by rules.
    const QString by = run.status == ReportRun::Status::ready
                           ? QStringLiteral("parts picked by ") + run.model.value_or(QStringLiteral("the model"))
                           : QStringLiteral("laid out by rules");
    return QStringLiteral("Look: ") + personality(layoutWord(draft)) + QStringLiteral(" \u00B7 framing: ") + framing +
           kDot + by + QStringLiteral(" \u00B7 order and look set by Vitrel");
}

QString footerRight(int count) {
    return QString::number(count) + QStringLiteral(" numbers, all from your computer");
}

std::optional<QString> rulesLine(const ReportRun& run) {
    if (run.status == ReportRun::Status::fromTemplate)
        return QStringLiteral("Made by rules on this computer.");
    if (run.status == ReportRun::Status::generationFailed)
        return QStringLiteral("Made by rules on this computer: the model did not answer.");
    return std::nullopt;
}

// ---- Block views ----

const ReportFact* tileChange(const HydratedBlock::Tile& tile, const ReportRegistry& registry) {
    // The size is tested before `at(1)`, which requires a valid index. The lookup itself can also
    // give null for an id the registry lacks, so callers must check the result.
    if (!tile.delta || tile.factIDs.size() < 2) return nullptr;
    return registry.fact(tile.factIDs.at(1));
}

CoverContext coverContext(const ReportRun& run, const std::optional<ReportDraft>& draft) {
    CoverContext out;
    out.variant = ReportVisual::variant(run.to);
    QStringList kicker;
    // Framing is added only when present, so the kicker never starts with a stray separator.
    if (draft && draft->framing) kicker << draft->framing->toUpper();
    kicker << run.routineName.toUpper() << ReportFormat::period(run.from, run.to).toUpper();
    out.kicker = kicker.join(kDot);
    out.poster = layoutWord(draft) == QLatin1String("poster");
    out.hero = draft && draft->look ? draft->look->hero : QStringLiteral("number");
    return out;
}

// ---- The receipt ----

std::vector<ReportFact> receiptFacts(const ReportRun& run, const QList<ReportBlock>& raw) {
    const ReportRegistry& registry = run.input.registry;
    // The raw list is searched, so a disclosure that the lint kept out of the body still decides
    // the receipt.
    const auto disclosure = std::find_if(raw.begin(), raw.end(),
                                         [](const ReportBlock& b) { return b.as<ReportBlock::Disclosure>(); });
    if (disclosure == raw.end()) return registry.facts;
    std::vector<ReportFact> out;
    // Ids unknown to the registry are skipped and the rest keep the disclosure's order. A
    // disclosure that names no facts gives an empty list, not the whole registry.
    for (const QString& id : disclosure->as<ReportBlock::Disclosure>()->factRefs)
        if (const ReportFact* fact = registry.fact(id)) out.push_back(*fact);
    return out;
}

QString factHelp(const ReportFact& fact) {
    // Tests whether a count is present, not its value: a stored 0 still reads "0 readings".
    if (!fact.samples) return fact.calc;
    return fact.calc + QStringLiteral(", ") + QString::number(*fact.samples) + QStringLiteral(" readings");
}

std::vector<ReceiptRow> receiptRows(const ReportRun& run) {
    using Style = ReceiptRow::Style;
    std::vector<ReceiptRow> out;
    QString period = ReportFormat::period(run.from, run.to);
    // The comparison is added only when both of its ends are known.
    if (run.compareFrom && run.compareTo)
        period += QStringLiteral(" vs ") + ReportFormat::period(*run.compareFrom, *run.compareTo);
    out.push_back({QStringLiteral("Period"), period, Style::plain});
    out.push_back({QStringLiteral("Source"), run.source, Style::plain});
    out.push_back({QStringLiteral("Why it showed"), run.gate.why(), Style::plain});
    QStringList rules;
    // Several decisions may cite the same rule; it gets one row, and sorting makes the order
    // independent of the decisions' order.
    for (const GateDecision& d : run.gate.decisions)
        if (d.rule && !rules.contains(*d.rule)) rules << *d.rule;
    std::sort(rules.begin(), rules.end());
    for (const QString& rule : rules)
        out.push_back({QStringLiteral("Threshold"), rule, Style::secondary});
    for (const QString& note : run.input.notes.value_or(QStringList()))
        out.push_back({QStringLiteral("Not compared"), note, Style::secondary});
    out.push_back({QStringLiteral("Words by"), run.wordsBy(), Style::plain});
    // A lone en dash in `checks` is shown as it is, since "passed" after it would make no sense.
    const QString dash = QStringLiteral("\u2013");
    out.push_back({QStringLiteral("Checks"), run.checks == dash ? dash : run.checks + QStringLiteral(" passed"),
                   Style::accent});
    out.push_back({QStringLiteral("Versions"),
                   QStringLiteral("report ") + run.reportVersion + kDot + run.rulesVersion + kDot + run.promptVersion,
                   Style::plain});
    out.push_back({QStringLiteral("Input"), run.inputHash, Style::mono});
    if (run.note) out.push_back({QStringLiteral("Note"), *run.note, Style::plain});
    // Only the first six issues get a row, and nothing tells the reader that there were more.
    for (const ReportIssue& issue : run.issues.mid(0, 6))
        out.push_back({QStringLiteral("Check: ") + ReportIssue::rawValue(issue.stage),
                       issue.outcome.isEmpty() ? issue.message
                                               : issue.message + QStringLiteral(" (") + issue.outcome + u')',
                       Style::secondary});
    return out;
}

// ---- The feedback row ----

Feedback feedback(const ReportRun& run) {
    if (!run.feedback) return {};
    // A reason stored with a useful answer is dropped here, so the row shows a reason only beside
    // "Not useful".
    if (run.feedback->useful) return {true, false, std::nullopt};
    return {false, true, run.feedback->reason};
}

Answer usefulClick() {
    return {true, std::nullopt};
}

Answer notUsefulClick(const ReportRun& run) {
    // Carries the stored reason over, so clicking "Not useful" again doesn't erase it.
    return {false, run.feedback ? run.feedback->reason : std::nullopt};
}

Answer reasonClick(const QString& reason) {
    // Picking a reason also means not useful, whatever was answered before.
    return {false, reason};
}

} // namespace vitrel::ReportPageModel
