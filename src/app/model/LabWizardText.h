#pragma once

#include "advisor/AdvisorModelKind.h"
#include "app/model/LabDraft.h"
#include "lab/LabCatalog.h"
#include "lab/LabExperiment.h"
#include "lab/LabResult.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The words, rules and numbers of the Lab home and the test wizard, as pure
// functions of the draft, the catalogue and the tests, so that every one can
// be checked without a window.
namespace vitrel::LabWizardText {

// One run of a sentence: plain, or emphasised (bold, or accent and semibold).
struct Piece {
    QString text;
    bool strong = false;
    bool operator==(const Piece&) const = default;
};
using Pieces = std::vector<Piece>;

// A fixed text with bold runs between double asterisks, with `args` put in
// for "%1", "%2"… after the runs are read: an inserted label is always plain
// text, whatever asterisks or brackets it holds.
Pieces markdown(const QString& fixed, const QStringList& args = {});
// The text of the pieces, without marks.
QString plain(const Pieces& pieces);

// ---- Lab home ----
QString summary(const LabExperiment& test, const LabResult& result, const QString& today);
QString waitingText(double elapsedSeconds, const AdvisorModelKind& model);
QString lookBackText(const LabLookBack& lookBack);
// The badge word: "DRAFT", "READY", "RUNNING", "PAUSED" or "DONE".
enum class BadgeTone { secondary, accent, orange };
struct Badge {
    QString word;
    BadgeTone tone = BadgeTone::secondary;
    bool operator==(const Badge&) const = default;
};
Badge badge(const LabExperiment& test, const LabResult& result);

// ---- Wizard frame ----
inline const QStringList titles{QStringLiteral("What to find out"), QStringLiteral("When"),
                                QStringLiteral("Which days count"), QStringLiteral("Check and start")};
bool canContinue(int step, const LabDraft& draft);
QString backTitle(int step);
// "Next: when"; empty on step 4.
QString nextTitle(int step);
// "Start on 5 Mar" or "See the result".
QString startTitle(const LabDraft& draft);

// ---- Step 1 ----
// "Does <change> go with a different <number>?", the two phrases strong.
Pieces question(const LabDraft& draft);
struct Note {
    QString text;
    bool good = false;
    bool operator==(const Note&) const = default;
};
Note balanceNote(qint64 recentDays);
QString changeSymbol(const LabChange& change);
struct KindTab {
    LabChange::Kind kind;
    QString title;
    QString symbol;
    std::optional<qint64> count;
};
std::vector<KindTab> kindTabs(const LabCatalog& catalog);
const std::vector<LabChoice>& choices(const LabCatalog& catalog, LabChange::Kind kind);
struct MetricGroup {
    QString name;
    std::vector<LabMetricChoice> items;
};
std::vector<MetricGroup> metricGroups(const LabCatalog& catalog);
QString groupSymbol(const QString& name);
// The measure builder's preview line and whether both sides have enough days.
Note previewNote(qint64 with, qint64 without);
QString typicalLine(LabMetric metric, double typical);

// ---- Step 2 ----
Note hint(const LabDraft& draft); // good: at least 10 days on each side
QString changePhrase(const LabDraft& draft, const QString& none);
struct Timeline {
    qint64 total = 1;
    qint64 without = 0;
    qint64 breakDays = 0;
    qint64 with = 0;
    QString startDay;
    QString switchDay;
    QString endDay;
    bool operator==(const Timeline&) const = default;
};
Timeline timeline(const LabDraft& draft);
// The day the look-back card names: `since`, else the first logged day, else today.
QString lookBackDay(const LabDraft& draft, const std::optional<QString>& firstDay, const QDateTime& now);

// ---- Step 3 ----
QString sourceName(const LabDraft& draft);

// ---- Step 4 and the plan card ----
Pieces planSentence(const LabDraft& draft);
// The plan card's question: "…" for a missing part.
Pieces smallQuestion(const LabDraft& draft);
// The plan card's dates line; nothing on step 1 or without a change.
std::optional<QString> datesLine(int step, const LabDraft& draft);
std::vector<Note> dataCheck(const LabDraft& draft, const LabCatalog& catalog,
                            const std::optional<QDateTime>& lastSync);
// The three lines of "What happens next".
std::vector<Pieces> nextLines(const LabDraft& draft);

} // namespace vitrel::LabWizardText
