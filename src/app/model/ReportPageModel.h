#pragma once

#include "report/records/HydratedBlock.h"
#include "report/records/ReportDraft.h"
#include "report/records/ReportRoutine.h"
#include "report/records/ReportRun.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// Everything the report page decides before anything is drawn: which blocks
// a run shows, how they fall into rows, the texts of the header, the body's
// banner and footer, the cover's context, the receipt and the feedback row.
// Pure functions of a run (and, for a run that stored no page, its routine);
// no widget, no state.
namespace vitrel::ReportPageModel {

// ---- The page ----

// "on demand", "after a sync", "daily", "weekly", "monthly".
QString triggerWords(ReportTrigger trigger);
// Ran Tue 3 Mar, 07:12 · after a sync · “How did I sleep this week?”
QString runLine(const ReportRun& run);
// The period of the run, upper-cased ("3–9 MAR").
QString periodPill(const ReportRun& run);
// The routine's name; "Report" when the run is gone.
QString title(const ReportRun* run);

// Looks a routine up by id; used only for a run that stored no page.
using RoutineLookup = std::function<std::optional<ReportRoutine>(const QString& id)>;

struct Blocks {
    // As stored, or made by rules for a run that stored none: the receipt's.
    QList<ReportBlock> raw;
    // Filled with the run's facts, without those the lint refuses: the body's.
    QList<HydratedBlock> shown;
};
Blocks blocks(const ReportRun& run, const std::optional<ReportDraft>& draft, const RoutineLookup& routine);

// ---- The body ----

// The fifteen kinds of a shown block, in the order of its cases.
enum class Kind {
    headline,
    tiles,
    chart,
    comparison,
    takeaway,
    checklist,
    followUp,
    disclosure,
    cover,
    thenVsNow,
    weekTimeline,
    table,
    record,
    ring,
    onePicture
};
Kind kind(const HydratedBlock& block);
// The fixed label of a block's kind shown when the parts are labelled.
QString partName(Kind kind);
// A part's heading: the text upper-cased.
QString partTitle(const QString& text);

// The page's layout word: the document's style, "editorial" by default.
QString layoutWord(const std::optional<ReportDraft>& draft);
// "analytical" for "dashboard", "playful" for "poster", else "calm".
QString personality(const QString& layout);
// The document's mood word, "calm" by default.
QString moodWord(const std::optional<ReportDraft>& draft);
// Whether a block of that kind stands alone on its row.
bool isWide(Kind kind, const QString& layout);
// The blocks' indexes by row: wide blocks alone, small neighbours two by two.
std::vector<std::vector<int>> rows(const QList<HydratedBlock>& blocks, const QString& layout);
// How many distinct facts the stored page names (rule-made blocks count nothing).
int numberCount(const std::optional<ReportDraft>& draft);

// The three lines shown over the body when the routine had too little data.
struct Coverage {
    QString needed;
    std::optional<QString> missing;
    QString until;
    bool operator==(const Coverage&) const = default;
};
std::optional<Coverage> coverage(const ReportRun& run);
QString footerLeft(const ReportRun& run, const std::optional<ReportDraft>& draft);
QString footerRight(int numberCount);
// "Made by rules on this computer." for a rule-made run; nothing for most runs.
std::optional<QString> rulesLine(const ReportRun& run);

// ---- Block views ----

// The change fact under a metric tile: its second fact, when it has a change.
const ReportFact* tileChange(const HydratedBlock::Tile& tile, const ReportRegistry& registry);

// What the cover is given besides its block.
struct CoverContext {
    int variant = 0;
    QString kicker;
    bool poster = false;
    QString hero; // "quiet", "badge", or "number" (any other word draws the plain number)
    bool operator==(const CoverContext&) const = default;
};
CoverContext coverContext(const ReportRun& run, const std::optional<ReportDraft>& draft);

// ---- The receipt ----

// The facts under "Facts used": the first disclosure's, else the registry's.
std::vector<ReportFact> receiptFacts(const ReportRun& run, const QList<ReportBlock>& raw);
// How a fact was worked out, and from how many readings.
QString factHelp(const ReportFact& fact);

struct ReceiptRow {
    enum class Style { plain, secondary, accent, mono };
    QString label;
    QString value;
    Style style = Style::plain;
    bool operator==(const ReceiptRow&) const = default;
};
// The rows of the "Run" column, in order.
std::vector<ReceiptRow> receiptRows(const ReportRun& run);

// ---- The feedback row ----

struct Feedback {
    bool useful = false;
    bool notUseful = false;
    std::optional<QString> reason; // the stored reason, when not useful
    bool operator==(const Feedback&) const = default;
};
Feedback feedback(const ReportRun& run);

// What a click stores: "Useful", "Not useful", or a reason chip.
struct Answer {
    bool useful = false;
    std::optional<QString> reason;
    bool operator==(const Answer&) const = default;
};
Answer usefulClick();
Answer notUsefulClick(const ReportRun& run);
Answer reasonClick(const QString& reason);

} // namespace vitrel::ReportPageModel
