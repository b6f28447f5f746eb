#pragma once

#include "report/records/GateRecords.h"
#include "report/records/ReportDraft.h"
#include "report/records/ReportInput.h"
#include "report/records/ReportIssue.h"
#include "report/records/ReportRoutine.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// Keeps a model's words from contradicting the findings: a sentence may say
// something rose, fell, got better or worse only when a finding that passed
// the novelty gate says so, for the measure it names, in that direction and
// with a matching tone. The desktop decides what changed; the model only words it.
namespace vitrel::ReportDirection {

// The rules' tone of a finding: "positive", "attention" or "neutral".
using ToneOf = std::function<QString(const ReportCandidate&)>;

struct Problem {
    qint64 part = 0;
    QString message;
    bool operator==(const Problem&) const = default;
};

// One measure: the words that name it in a text and the pieces of the
// candidate keys that belong to it.
struct Area {
    QStringList words;
    QStringList keys;
};

const QStringList& upWords();
const QStringList& downWords();
const QStringList& praiseWords();
const QStringList& blameWords();
const std::vector<Area>& areas();

// The text's lower-case words, its fact tokens left out: runs of letters,
// numbers and the subscript two, so "VO₂max" is one word and "didn't" two.
QStringList words(const QString& text);

// The first way the text contradicts the passed findings (best first), as a
// sentence, or nothing when it claims only what they say.
std::optional<QString> problem(const QString& text, const std::vector<ReportCandidate>& passed,
                               const ToneOf& tone);

// What the rules would have written for the same run, put in place of a
// model's text that claims the wrong thing.
struct RulesText {
    QString headline;                    // the rules' headline of the top finding
    std::optional<ReportBlock> takeaway; // the rule-made page's first takeaway, if it has one
};

struct Applied {
    QList<ReportBlock> blocks;
    QList<ReportIssue> issues; // stage "lint", in block order
};

// Judges the headline, takeaway, cover and chart-note texts of a checked page:
// a contradicting headline or cover line takes the rules' headline, a takeaway
// the rules' takeaway (or goes), a chart note goes. When nothing new passed,
// every headline, takeaway and cover line must be the rules' own.
Applied apply(const QList<ReportBlock>& blocks, const std::vector<ReportCandidate>& passed,
              const RulesText& rules, const ToneOf& tone);

// The "TONE: " line of the model's prompt, from the passed findings.
QString toneLine(const std::vector<ReportCandidate>& passed, const ToneOf& tone);

// The same three with the rules' own tone, headline and takeaway: the
// headline of the top passed finding and the first takeaway of the rule-made
// page of the same run.
std::optional<QString> problem(const QString& text, const std::vector<ReportCandidate>& passed);
Applied apply(const QList<ReportBlock>& blocks, const ReportRoutine& routine, const ReportInput& input,
              const GateOutcome& outcome);
QString toneLine(const std::vector<ReportCandidate>& passed);

} // namespace vitrel::ReportDirection
