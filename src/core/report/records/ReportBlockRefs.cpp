/*
 * Lists and rewrites the readable texts of a report block and collects the fact ids it refers to.
 * All three jobs work by visiting the block's payload with one handler per kind. texts() is the
 * base: mapTexts() follows its order, and factRefs() searches its result for tokens before adding
 * the ids held in fields. A text left out of texts() would therefore also hide the facts cited in
 * it.
 */
#include "common/Overloaded.h"
#include "report/records/ReportContract.h"
#include "report/records/ReportDraft.h"

#include <QRegularExpressionMatchIterator>

namespace vitrel {

QStringList ReportBlock::texts() const {
    using B = ReportBlock;
    // There is no catch-all handler, so a new payload kind does not compile until someone decides
    // here which of its texts count.
    return std::visit(
        Overloaded{
            [](const B::Headline& b) { return QStringList{b.text}; },
            [](const B::MetricTiles& b) {
                // Only the labels are texts; the value and delta of a tile are fact ids and are
                // collected by fieldRefs().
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
                // Column heads come first, then one label per row. The cells are left out because
                // they hold fact ids, not wording.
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

// Returns a changed copy and leaves this block as it was, because each handler takes its payload
// by value. The transform runs once per text, so the nth text of the result is the transform of
// the nth text here; a transform that counts its calls can match them to positions in texts(). Id
// fields are not touched, but a transform that alters tokens inside a text changes what factRefs()
// finds.
ReportBlock ReportBlock::mapTexts(const std::function<QString(const QString&)>& transform) const {
    using B = ReportBlock;
    // Visits the texts in the order texts() lists them.
    return std::visit(Overloaded{
                          [&](B::Headline b) -> ReportBlock {
                              b.text = transform(b.text);
                              return b;
                          },
                          [&](B::MetricTiles b) -> ReportBlock {
                              for (B::Tile& t : b.tiles)
                                  t.label = transform(t.label);
                              return b;
                          },
                          [&](B::Chart b) -> ReportBlock {
                              // Without an annotation the transform is not called, just as texts()
                              // lists nothing for such a chart.
                              if (b.annotation) b.annotation->text = transform(b.annotation->text);
                              return b;
                          },
                          [&](B::Comparison b) -> ReportBlock {
                              b.label = transform(b.label);
                              return b;
                          },
                          [&](B::Takeaway b) -> ReportBlock {
                              b.text = transform(b.text);
                              return b;
                          },
                          [&](B::Checklist b) -> ReportBlock {
                              for (B::Item& i : b.items)
                                  i.label = transform(i.label);
                              return b;
                          },
                          [&](B::FollowUp b) -> ReportBlock {
                              // The prompt goes before the choices, and absent choices stay absent
                              // instead of becoming an empty list.
                              b.prompt = transform(b.prompt);
                              if (b.choices)
                                  for (QString& c : *b.choices)
                                      c = transform(c);
                              return b;
                          },
                          [&](B::Disclosure b) -> ReportBlock {
                              b.label = transform(b.label);
                              return b;
                          },
                          [&](B::Cover b) -> ReportBlock {
                              b.text = transform(b.text);
                              return b;
                          },
                          [&](B::ThenVsNow b) -> ReportBlock {
                              b.label = transform(b.label);
                              return b;
                          },
                          [&](B::WeekTimeline b) -> ReportBlock {
                              b.label = transform(b.label);
                              return b;
                          },
                          [&](B::SmallTable b) -> ReportBlock {
                              // Columns before row labels, as in texts(); swapping the loops would
                              // break the match by position. The cells are copied unchanged.
                              for (QString& c : b.columns)
                                  c = transform(c);
                              for (B::TableRow& r : b.rows)
                                  r.label = transform(r.label);
                              return b;
                          },
                          [&](B::RecordBadge b) -> ReportBlock {
                              b.label = transform(b.label);
                              return b;
                          },
                          [&](B::ProgressRing b) -> ReportBlock {
                              b.label = transform(b.label);
                              return b;
                          },
                          [&](B::OnePicture b) -> ReportBlock { return b; },
                      },
                      payload);
}

namespace {

// The fact-id fields; series ids and a chart annotation's anchor are not counted.
QStringList fieldRefs(const ReportBlock::Payload& payload) {
    using B = ReportBlock;
    // Unlike the visits above, this one ends in a catch-all that returns no ids. A new kind with
    // fact ids still compiles without a handler here, and its ids would be missing from factRefs()
    // without any warning.
    return std::visit(Overloaded{
                          [](const B::MetricTiles& b) {
                              QStringList out;
                              for (const B::Tile& t : b.tiles) {
                                  // Each tile gives its value id, then its delta id if it has one,
                                  // so the ids of one tile stay together.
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
                              // Cells are flattened row by row, left to right, and the position of
                              // a cell in the table is lost.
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

// Ids cited in texts come first, in the order of texts(), followed by those from fields.
// Duplicates are kept: a takeaway whose text cites A and whose evidence is A and B gives A, A, B.
// A caller that needs distinct ids has to remove the repeats itself.
QStringList ReportBlock::factRefs() const {
    QStringList out;
    const QRegularExpression& token = ReportContract::tokenRegex();
    // With an invalid pattern the texts are skipped and only the ids from fields are returned.
    if (token.isValid())
        for (const QString& text : texts()) {
            // One text can cite several facts, so all matches are walked from left to right. Group
            // 1 is what gets collected, not the whole token, so the pattern must keep the id in
            // its first group.
            QRegularExpressionMatchIterator it = token.globalMatch(text);
            while (it.hasNext())
                out << it.next().captured(1);
        }
    return out + fieldRefs(payload);
}

} // namespace vitrel
