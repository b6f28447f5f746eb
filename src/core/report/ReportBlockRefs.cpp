/*
 * Lists what a report block says and which facts it refers to. `texts` gathers the block's written
 * strings, `fieldRefs` gathers the ids held in fields of their own, and `factRefs` joins the ids
 * found as tokens in those strings with the field ids. A string left out of `texts` is therefore
 * not searched for tokens either.
 */
#include "common/Overloaded.h"
#include "report/ReportContract.h"
#include "report/ReportDraft.h"

#include <QRegularExpressionMatchIterator>

namespace vitrel {

QStringList ReportBlock::texts() const {
    using B = ReportBlock;
    // There is no catch-all here, so a payload type that none of these lambdas accepts does not
    // compile until its texts are decided.
    return std::visit(
        Overloaded{
            [](const B::Headline& b) { return QStringList{b.text}; },
            [](const B::MetricTiles& b) {
                // Just the labels: the value and delta of a tile are fact ids and come from
                // `fieldRefs`.
                QStringList out;
                for (const B::Tile& t : b.tiles)
                    out << t.label;
                return out;
            },
            [](const B::Chart& b) { return b.annotation ? QStringList{b.annotation->text} : QStringList(); },
            [](const B::Comparison& b) { return QStringList{b.label}; },
            [](const B::Takeaway& b) { return QStringList{b.text}; },
            [](const B::Checklist& b) {
                QStringList out;
                for (const B::Item& i : b.items)
                    out << i.label;
                return out;
            },
            [](const B::FollowUp& b) { return QStringList{b.prompt} + b.choices.value_or(QStringList()); },
            [](const B::Disclosure& b) { return QStringList{b.label}; },
            [](const B::Cover& b) { return QStringList{b.text}; },
            [](const B::ThenVsNow& b) { return QStringList{b.label}; },
            [](const B::WeekTimeline& b) { return QStringList{b.label}; },
            [](const B::SmallTable& b) {
                // Column heads come first, then the row labels from top to bottom. The cells are
                // left out because `fieldRefs` returns them as ids.
                QStringList out = b.columns;
                for (const B::TableRow& r : b.rows)
                    out << r.label;
                return out;
            },
            [](const B::RecordBadge& b) { return QStringList{b.label}; },
            [](const B::ProgressRing& b) { return QStringList{b.label}; },
            [](const B::OnePicture&) { return QStringList(); },
        },
        payload);
}

namespace {

// The fact-id fields; series ids and a chart annotation's anchor are not counted.
QStringList fieldRefs(const ReportBlock::Payload& payload) {
    using B = ReportBlock;
    // The generic lambda at the end takes every payload type not named before it and gives no ids.
    // A new type with id fields compiles without a handler, and its ids would be missing from
    // `factRefs` without notice.
    return std::visit(Overloaded{
                          [](const B::MetricTiles& b) {
                              QStringList out;
                              for (const B::Tile& t : b.tiles) {
                                  // A tile's delta directly follows its value, and a tile without
                                  // one adds a single id: tiles (a) and (b, delta d) give a, b, d.
                                  // The position in the list therefore does not tell the tile.
                                  out << t.valueRef;
                                  if (t.deltaRef) out << *t.deltaRef;
                              }
                              return out;
                          },
                          [](const B::Comparison& b) {
                              return QStringList{b.leftRef, b.rightRef, b.deltaRef};
                          },
                          [](const B::Takeaway& b) { return b.evidenceRefs; },
                          [](const B::Disclosure& b) { return b.factRefs; },
                          [](const B::Cover& b) { return QStringList{b.heroRef}; },
                          [](const B::SmallTable& b) {
                              // Cells are added row by row, and the row labels are not among them.
                              QStringList out;
                              for (const B::TableRow& r : b.rows)
                                  out << r.cells;
                              return out;
                          },
                          [](const B::RecordBadge& b) {
                              return QStringList{b.recordRef, b.previousRef};
                          },
                          [](const B::ProgressRing& b) {
                              return QStringList{b.valueRef, b.targetRef};
                          },
                          [](const auto&) { return QStringList(); },
                      },
                      payload);
}

} // namespace

// Ids from the texts come first, in reading order, then those from the fields. Nothing is made
// unique: a takeaway with one token for f1 in its text and the evidence f1, f2 gives f1, f1, f2,
// so a caller that counts distinct facts has to remove duplicates itself.
QStringList ReportBlock::factRefs() const {
    QStringList out;
    const QRegularExpression& token = ReportContract::tokenRegex();
    // With an invalid pattern the texts are passed over, and the field ids are still returned.
    if (token.isValid())
        for (const QString& text : texts()) {
            // A text may hold several tokens. Each adds its first capture group, not the whole
            // match, so that the result compares with the bare ids in the fields.
            QRegularExpressionMatchIterator it = token.globalMatch(text);
            while (it.hasNext())
                out << it.next().captured(1);
        }
    return out + fieldRefs(payload);
}

} // namespace vitrel
