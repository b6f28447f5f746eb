// Plain stand-ins for the chart and the editorial parts: each shows its
// heading and its values as text, in the card the finished part will use.
#include "app/pages/reports/ReportPartViews.h"

#include "app/kit/Card.h"
#include "app/kit/Tone.h"
#include "app/kit/Typography.h"
#include "app/pages/reports/ReportControls.h"
#include "app/pages/reports/ReportParts.h"
#include "report/checks/ReportLinter.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vitrel::ReportPartViews {

namespace {


// A part card named after its kind, with a heading and lines of text.
QWidget* standIn(const char* kind, const QString& heading, const QStringList& lines, QWidget* parent) {
    auto* card = new PartCard(parent);
    card->setObjectName(QStringLiteral("placeholder:") + QLatin1String(kind));
    card->content()->addWidget(makePartTitle(heading, card));
    for (const QString& text : lines)
        card->content()->addWidget(textLabel(text, textFont(TextStyle::Callout), card, Tone::Secondary));
    card->content()->addStretch(1);
    return card;
}

QString factLine(const ReportFact& fact) {
    return fact.label + QStringLiteral(": ") + fact.display;
}

} // namespace

QWidget* chart(const HydratedBlock::Chart& chart, QWidget* parent) {
    QStringList lines;
    for (const ReportSeries& series : chart.series)
        lines << ReportLinter::summary(series, chart.range);
    if (chart.note) lines << *chart.note;
    const QString heading = chart.series.empty() ? QStringLiteral("Chart") : chart.series.front().label;
    return standIn("chart", heading, lines, parent);
}

QWidget* thenVsNow(const HydratedBlock::ThenVsNow& part, const ReportMood&, QWidget* parent) {
    QStringList lines;
    for (const HydratedBlock::Panel& panel : part.panels)
        lines << panel.title;
    return standIn("thenVsNow", part.label, lines, parent);
}

QWidget* weekTimeline(const HydratedBlock::Timeline& part, const ReportMood&, QWidget* parent) {
    return standIn("weekTimeline", part.label, {ReportLinter::accessibleText(HydratedBlock(part))}, parent);
}

QWidget* table(const HydratedBlock::Table& part, const ReportMood&, const ReportRegistry&, QWidget* parent) {
    QStringList lines;
    for (const HydratedBlock::Row& row : part.rows)
        lines << row.label + QStringLiteral(": ") + row.cells.join(QStringLiteral(" \u00B7 "));
    return standIn("table", QStringLiteral("In numbers"), lines, parent);
}

QWidget* record(const HydratedBlock::Record& part, const ReportMood&, QWidget* parent) {
    return standIn("record", part.label, {factLine(part.record), factLine(part.previous)}, parent);
}

QWidget* ring(const HydratedBlock::Ring& part, const ReportMood&, QWidget* parent) {
    return standIn("ring", part.label, {factLine(part.value), factLine(part.target)}, parent);
}

QWidget* onePicture(const HydratedBlock::OnePicture& part, const ReportMood&, QWidget* parent) {
    return standIn("onePicture", part.series.label, {ReportLinter::summary(part.series, QStringLiteral("full"))},
                   parent);
}

} // namespace vitrel::ReportPartViews
