#pragma once

#include "advisor/AdvisorModelKind.h"
#include "lab/LabExperiment.h"
#include "lab/LabField.h"
#include "lab/LabReceiptRecord.h"
#include "lab/LabResult.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

// The receipt: the plain-text view of a Lab result that is all a language model
// may read of it, and the checks that keep a model's reply to its lines. Every
// line is "[id] label: value"; a reply must put the id after each number it uses.
namespace vitrel::LabReceipt {

inline const QString marker = QStringLiteral("LAB RESULT");
inline const QString cite =
    QStringLiteral("After each number you use, put the field id in brackets, like 1 h 21 min [m.with].");

// The explanation contract: the system prompt of every Lab explanation, its
// version tag (kept with each stored reply) and the text shown instead of a
// reply that brought a number of its own.
extern const QString system;
inline const QString promptVersion = QStringLiteral("lab-explain-3");
inline const QString refusal = QStringLiteral("Could not explain this without adding a number.");

// The whole receipt, already cut to its budget: the counts-only form for a
// running test's days so far, otherwise the compact form for `compact` and the
// full form for `window`. The source, rule and repeat line are those of the
// stored receipt record when the test has one.
QString text(const LabExperiment& experiment, const LabResult& result, ContextPack pack,
             bool countsOnly = false, const std::optional<LabSource>& source = std::nullopt,
             const std::optional<QString>& rule = std::nullopt,
             const std::optional<QString>& repeatLine = std::nullopt);

// The lines of the full (`window`) or compact form, each id after `prefix`.
std::vector<LabField> fields(const LabExperiment& experiment, const LabResult& result, ContextPack pack,
                             const std::optional<LabSource>& source = std::nullopt,
                             const std::optional<QString>& rule = std::nullopt,
                             const std::optional<QString>& repeatLine = std::nullopt,
                             const QString& prefix = QString());
// The lines of the counts-only form.
std::vector<LabField> stewardFields(const LabExperiment& experiment, const LabResult& result);

// The marker line (when asked), the field lines and the footer, one per line.
QString render(const std::vector<LabField>& fields, const std::optional<QString>& footer, bool marker);
// The text cut to `limit` user-perceived characters by whole lines from the
// top; with `keepingEnd` that last line survives any cut.
QString cap(const QString& text, qsizetype limit, const std::optional<QString>& keepingEnd = std::nullopt);

// A test with all its days (`parent`) against its follow-up that left some out
// (`child`), both in the compact form under "a." and "b.".
QString comparison(const LabExperiment& parent, const LabResult& parentResult, const LabExperiment& child,
                   const LabResult& childResult, ContextPack pack);

struct Line {
    QString id;
    QString text; // label, colon and value
    bool operator==(const Line&) const = default;
};
// The field lines of a receipt text, in order.
std::vector<Line> parseLines(const QString& text);
// Field id -> everything after its "]", the space before the label included; a
// later line with the same id wins.
std::map<QString, QString> parse(const QString& text);

// The text with every line break (LF, CR, VT, FF, NEL, U+2028, U+2029) made a
// space, so outside text cannot start a receipt line of its own.
QString oneLine(QString text);

// "2026-03-05" -> "5 Mar"; a key that does not read as a day stays as it is.
QString day(const QString& key);

struct ReasonCount {
    QString reason;
    qint64 count = 0;
    bool operator==(const ReasonCount&) const = default;
};
// Days left uncounted per reason, most first; equal counts by reason.
std::vector<ReasonCount> reasonCounts(const LabResult& result);

// True when every number of the reply stands on the receipt line of the first
// citation after it, no number follows the last citation, every cited id is on
// the receipt, and the timing windows are cited all or none.
bool allows(const QString& reply, const QString& receipt);

struct Piece {
    QString text;
    std::optional<QString> id; // the citation that ends this piece
    bool operator==(const Piece&) const = default;
};
// The reply cut at its citations for display; the blank before a citation goes.
std::vector<Piece> pieces(const QString& reply);
// The cited ids in order of appearance, repeats kept.
QStringList cited(const QString& reply);

} // namespace vitrel::LabReceipt
