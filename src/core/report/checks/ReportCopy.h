#pragma once

#include "report/records/ReportDraft.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <variant>

// The wording rules of a report page. Its numbers are the desktop's: a text
// names them only as {{fact_id}} tokens, never as digits. Phrases that claim a
// cause or judge are rewritten to neutral ones, and medical or causal words
// reject the text outright.
namespace vitrel::ReportCopy {

struct Ok {
    bool operator==(const Ok&) const = default;
};
// The block passes once its texts are rewritten; one note per replaced phrase.
struct Rewritten {
    ReportBlock block;
    QStringList notes;
    bool operator==(const Rewritten&) const = default;
};
struct Rejected {
    QString message;
    bool operator==(const Rejected&) const = default;
};
using Verdict = std::variant<Ok, Rewritten, Rejected>;

// A pattern and the lower-case words that take the place of each match.
using Rewrite = std::pair<QString, QString>;
// Applied in this order, each to what the one before left.
const QList<Rewrite>& rewrites();
// Tried in this order on the lower-cased text.
const QStringList& banned();

// Numbers first (over every text), then rewrites, then banned words on the
// rewritten texts; the first rule broken rejects the block and its notes are lost.
Verdict check(const ReportBlock& block);
// The fact ids of the text's tokens, in order, repeats kept.
QStringList tokens(const QString& text);
// The first banned match in the lower-cased text with its tokens blanked out.
std::optional<QString> bannedWord(const QString& text);

} // namespace vitrel::ReportCopy
