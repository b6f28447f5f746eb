/*
 * Writes the prompt texts that compose sends, in a full and a narrow form. The two system texts
 * are fixed, while the user texts are built line by line from the routine, the findings that
 * passed and the registry. The block types, scene keys and option names printed here come back in
 * the reply, so they have to agree with the report contract and the narrow spec. repair wraps the
 * first user text once more for the second try.
 */
#include "report/writer/ReportComposer.h"

#include "common/Text.h"
#include "report/records/ReportContract.h"
#include "report/checks/ReportDirection.h"
#include "report/rulemade/ReportHeadline.h"
#include "report/writer/ReportNarrowSpec.h"

#include <QChar>

// The texts a model is sent for one report. They leave every number, scale
// and the reading order to the desktop: the model picks blocks, fact ids and
// words, and names a number only through a "{{fact_id}}" token.
namespace vitrel::ReportComposer {

namespace {

// fromUtf16 is called without a length and reads up to the terminating zero, so each piece must be
// a terminated string. The separator goes between pieces only, with none at the end.
QString joined(std::initializer_list<const char16_t*> pieces, QChar separator) {
    QStringList parts;
    for (const char16_t* p : pieces)
        parts.append(QString::fromUtf16(p));
    return parts.join(separator);
}

// The key wins over the direction: a candidate whose key ends in .back_to_usual is called back to
// usual even if its direction is up or down. The values steady and none share one word.
QString directionWord(const ReportCandidate& c) {
    if (c.key.endsWith(QLatin1String(".back_to_usual"))) return QStringLiteral("back to usual");
    switch (c.direction) {
    case ReportCandidate::Direction::up:
        return QStringLiteral("up");
    case ReportCandidate::Direction::down:
        return QStringLiteral("down");
    case ReportCandidate::Direction::steady:
    case ReportCandidate::Direction::none:
        break;
    }
    return QStringLiteral("steady");
}

// The heading stays even when there are no facts. system() refers to the FACTS list by this word,
// so the two texts have to change together.
void addFacts(QStringList& lines, const ReportRegistry& registry) {
    lines << QStringLiteral("FACTS:");
    for (const ReportFact& f : registry.facts)
        lines << f.line();
}

// An action with id walk and label Take a walk gives the line [walk] Take a walk. The model
// answers with the id; in the narrow form the label is then looked up again in the registry.
void addActions(QStringList& lines, const ReportRegistry& registry) {
    lines << QStringLiteral("ACTIONS:");
    for (const ReportAction& a : registry.actions)
        lines << u'[' + a.id + QStringLiteral("] ") + a.label;
}

} // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The rules are joined by blanks into one line, and the closing order stands on a line of its own.
// The 70 and 180 character limits also appear in the narrow schema.
const QString& system() {
    static const QString text =
        joined(
            {u"You word a short wellness report for one person, as JSON that follows the schema "
             u"app.vitrel.report.v1. The Mac already worked out every number. You choose which blocks to "
             u"show "
             u"and write short plain sentences. Rules:",
             u"1. Never write a digit. Put a number in text only as a fact token, exactly like "
             u"{{fact_sleep_delta}}, using an id from the FACTS list.",
             u"2. Use only ids from the FACTS, SERIES and ACTIONS lists. Never invent an id or an action.",
             u"3. Describe, do not explain causes. Say \"coincided with\", \"was higher\", \"in your logged "
             u"nights\". Never say caused, because of, diagnose, treat, prevent, risk, disease, or \"you "
             u"have\".",
             u"4. Start with one cover (the headline, at most 70 characters, a scene key and the fact shown "
             u"as "
             u"the big number) or one headline. Each block type appears once. One takeaway (at most 180 "
             u"characters), at most one checklist with one action, one disclosure last.",
             u"5. A comparison or a table may only use facts from the PAIRS and FACTS lists. A chart note "
             u"must "
             u"point at a fact on that chart.",
             u"6. Visual parts: then_vs_now (one series split into before and now, or two in one unit), "
             u"week_timeline (pick event kinds from EVENT KINDS), small_table (up to four rows, one fact id "
             u"per "
             u"column), record_badge (only for a record), progress_ring (a value and a target in one unit), "
             u"one_picture (one series, big, no text; good for a steady week). Pick a framing: progress, "
             u"contrast, consistency, exception or recovery. The Mac sets the reading order (cover, evidence "
             u"chart, takeaway, action, details), the look and every scale; you choose what goes in each "
             u"slot.",
             u"7. Plain, short words. This is general wellness information, not medical advice."},
            u' ') +
        QStringLiteral("\nReply with the JSON object only.");
    return text;
}

// Tied to ReportNarrowSpec: the field names, the limits of 70 and 180 characters and the bound of
// three details are those its schema sets, so a change there needs one here.
const QString& narrowSystem() {
    static const QString text = joined(
        {u"You fill ten fields of a short wellness report as JSON.",
         u"The Mac worked out every number and draws the page.",
         u"headline: one plain sentence, at most 70 characters, no digits; a number only as a token like "
         u"{{fact_sleep_delta}}.",
         u"A token already carries its unit and means exactly its label; never add a unit after it.",
         u"takeaway: one or two careful sentences, at most 180 characters, same number rule; say \"coincided "
         u"with\", never caused.",
         u"Pick hero_ref, evidence_refs and action_id only from the lists.",
         u"Pick a scene, a framing, an evidence chart and up to three details.",
         u"Reply with the JSON object only."},
        u' ');
    return text;
}

// Each template's list opens with cover and closes with disclosure, as rule 4 of system() asks. It
// only advises the model, since complete puts the accepted page in order through
// ReportShell::order. The switch has no default, which lets a compiler warn about a template
// without a case; such a value gets an empty list, and the BLOCKS line then ends without names.
QStringList layout(const ReportRoutine& routine) {
    using T = ReportRoutine::Template;
    switch (routine.routineTemplate) {
    case T::sleepWeek:
        return {"cover",       "metric_tiles", "then_vs_now", "week_timeline", "progress_ring",
                "small_table", "takeaway",     "checklist",   "disclosure"};
    case T::trainingRecovery:
        return {"cover",       "metric_tiles", "then_vs_now", "week_timeline",      "record_badge",
                "small_table", "takeaway",     "checklist",   "follow_up_question", "disclosure"};
    case T::caffeineBedtime:
        return {"cover",     "metric_tiles",       "chart",     "week_timeline", "small_table", "takeaway",
                "checklist", "follow_up_question", "disclosure"};
    case T::stackCheck:
        return {"cover",       "metric_tiles", "chart",     "progress_ring",
                "small_table", "takeaway",     "checklist", "disclosure"};
    case T::monthReview:
    case T::fitness:
        return {"cover", "metric_tiles", "then_vs_now", "small_table", "takeaway", "checklist", "disclosure"};
    case T::strengthWeek:
        return {"cover", "metric_tiles", "chart", "progress_ring", "takeaway", "checklist", "disclosure"};
    case T::nutritionWeek:
        return {"cover", "metric_tiles", "chart", "small_table", "takeaway", "checklist", "disclosure"};
    }
    return {};
}

// style and mood reach the model only inside the draft's JSON, so they have no effect when draft
// is empty; compose passes neither. The other arguments become labelled lines, and system() refers
// to several of those labels by name.
QString user(const ReportRoutine& routine, const ReportInput& input, const GateOutcome& outcome,
             const ReportRegistry& registry, const QList<ReportBlock>& draft,
             const std::optional<QString>& style, const std::optional<QString>& mood) {
    QStringList lines;
    lines << QStringLiteral("QUESTION: ") + routine.question;
    if (!routine.goal.isEmpty()) lines << QStringLiteral("GOAL: ") + routine.goal;
    // With compareFrom set the line reads PERIOD: A to B, compared with C to D. Without it the
    // line stops after B and compareTo is not looked at.
    QString period = QStringLiteral("PERIOD: ") + input.from + QStringLiteral(" to ") + input.to;
    if (input.compareFrom)
        period += QStringLiteral(", compared with ") + *input.compareFrom + QStringLiteral(" to ") +
                  input.compareTo.value_or(QString());
    lines << period;
    // A strengthWeek routine with a budget of 5 to 9 gives BLOCKS: 5 to 9, in this order: cover,
    // metric_tiles, chart and so on. The lower bound is the one complete tops the page up to.
    lines << QStringLiteral("BLOCKS: ") + QString::number(routine.budget.minBlocks) + QStringLiteral(" to ") +
                 QString::number(routine.budget.maxBlocks) + QStringLiteral(", in this order: ") +
                 layout(routine).join(QStringLiteral(", "));
    lines << QStringLiteral("FINDINGS (most important first; build the report around the first):");
    qsizetype i = 0;
    // i is raised before it is printed, so the numbers start at 1. The rank is simply the order of
    // outcome.passed, whose first entry compose also takes as the top finding.
    for (const ReportCandidate& c : outcome.passed)
        lines << QString::number(++i) + QStringLiteral(". ") + c.area + QStringLiteral(" (direction ") +
                     directionWord(c) + QStringLiteral(", tone ") + ReportTemplates::tone(&c) +
                     QStringLiteral("): ") + c.summary;
    lines << ReportDirection::toneLine(outcome.passed);
    lines << QStringLiteral(
        "Claim a change (up, down, better, worse, stronger, grew, fell) only for an area in "
        "FINDINGS, and only in its direction.");
    addFacts(lines, registry);
    lines << QStringLiteral("SERIES:");
    for (const ReportSeries& s : registry.series)
        lines << s.line();
    // Unlike FACTS, SERIES and ACTIONS, the PAIRS heading is left out when the list is empty. The
    // values follow the order the heading names.
    if (!registry.pairs.empty()) {
        lines << QStringLiteral("PAIRS (left, right, delta):");
        for (const ReportPair& p : registry.pairs)
            lines << p.left + QStringLiteral(", ") + p.right + QStringLiteral(", ") + p.delta;
    }
    addActions(lines, registry);
    lines << QStringLiteral("CHART KINDS: trend_line, bars, range_band, scatter (paired series only), "
                            "calendar_heatmap (daily shares only). RANGES: full, current, previous.");
    lines << QStringLiteral("SCENES: ") + ReportContract::sceneKeys.join(QStringLiteral(", ")) + u'.';
    const QString events = registry.eventSummary();
    lines << QStringLiteral("EVENT KINDS this week: ") +
                 (events.isEmpty() ? QStringLiteral("none") : events) + u'.';
    // The draft is written as a ReportDraft with the contract's schema id, so it also shows the
    // model the shape of a valid reply. compose passes the aliased copy from modelView, and an
    // empty draft drops the whole section.
    if (!draft.isEmpty()) {
        lines << QStringLiteral(
            "RULE-MADE DRAFT (valid; rewrite the words so they answer the QUESTION, keep or "
            "change the ids, keep the shape):");
        lines << ReportDraft{ReportContract::schemaID, draft, style, mood, std::nullopt, std::nullopt}.json();
    }
    return lines.join(u'\n');
}

// Shows the first finding alone, though toneLine still gets all that passed. The scenes and
// framings are not listed here; the model gets those choices through the schema in request.format.
QString narrowUser(const ReportRoutine& routine, const ReportInput&, const GateOutcome& outcome,
                   const ReportRegistry& registry, const QStringList& evidence) {
    QStringList lines;
    lines << QStringLiteral("QUESTION: ") + routine.question;
    if (outcome.passed.empty())
        lines << QStringLiteral("FINDING: steady");
    else
        lines << QStringLiteral("FINDING: ") + outcome.passed.front().area + QStringLiteral(": ") +
                     outcome.passed.front().summary;
    lines << ReportDirection::toneLine(outcome.passed);
    addFacts(lines, registry);
    addActions(lines, registry);
    // compose gives the same evidence list to the schema, which also takes its detail options from
    // detailKinds, so the prompt and the enums name the same choices.
    lines << QStringLiteral("EVIDENCE options: ") + evidence.join(QStringLiteral(", ")) +
                 QStringLiteral(". DETAILS options: ") +
                 ReportNarrowSpec::detailKinds.join(QStringLiteral(", ")) + u'.';
    return lines.join(u'\n');
}

// The first prompt is repeated in full because the new text replaces the request's user text.
// mid(0, 8) stops at the end of a shorter list: 3 issues give 3 complaints, 12 give the first 8.
// The cut at 3000 keeps a very long reply from swelling the second prompt.
QString repair(const QString& user, const QString& reply, const QList<ReportIssue>& issues) {
    QStringList complaints;
    for (const ReportIssue& issue : issues.mid(0, 8))
        complaints << QStringLiteral("- ") + issue.message;
    return user + QStringLiteral("\n\nYour previous reply could not be used:\n") + complaints.join(u'\n') +
           QStringLiteral("\nPrevious reply:\n") + graphemePrefix(reply, 3000) +
           QStringLiteral("\n\nSend the corrected JSON object only.");
}

} // namespace vitrel::ReportComposer
