#include "app/pages/reports/TablePart.h"

#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/keys/FocusPlace.h"
#include "app/kit/keys/FocusRing.h"
#include "app/kit/reader/ButtonFaces.h"
#include "app/kit/widgets/Divider.h"
#include "app/pages/reports/DeltaLabel.h"
#include "app/pages/reports/ReportControls.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QRect>
#include <QStringList>

namespace vitrel {

TablePart::TablePart(const HydratedBlock::Table& part, const ReportMood&, const ReportRegistry& registry,
                     QWidget* parent)
    : PartCard(parent) {
    setObjectName(QStringLiteral("table"));
    content()->addWidget(makePartTitle(QStringLiteral("In numbers"), this));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(8);
    // No alignment of its own: an aligned layout is given the height of its
    // words on one line, and a row label wrapped in a narrow part would be
    // cut. The stretch below keeps it at the top, the last column's stretch
    // at the left.
    const QFont heading = kit::textFont(kit::TextStyle::Caption, QFont::Bold);
    grid->addWidget(textLabel(QString(), heading, this, kit::Tone::Secondary, false), 0, 0);
    for (qsizetype c = 0; c < part.columns.size(); ++c) {
        QLabel* label = textLabel(part.columns[c], heading, this, kit::Tone::Secondary, false);
        label->setObjectName(QStringLiteral("tableColumn"));
        grid->addWidget(label, 0, int(c) + 1);
    }
    const QFont callout = kit::textFont(kit::TextStyle::Callout);
    const QFont bold = kit::textFont(kit::TextStyle::Callout, QFont::Bold);
    int line = 1;
    for (const HydratedBlock::Row& row : part.rows) {
        QWidget* rule = kit::divider(this);
        rule->setObjectName(QStringLiteral("tableDivider"));
        grid->addWidget(rule, line++, 0, 1, int(part.columns.size()) + 1);
        // The row is one stop that a reader hears whole, laid under its words.
        auto* stop = new QWidget(this);
        stop->setObjectName(QStringLiteral("tableRow"));
        QLabel* label = textLabel(row.label, callout, this);
        label->setObjectName(QStringLiteral("tableRowLabel"));
        grid->addWidget(label, line, 0);
        m_rows.push_back({stop, {label}});
        QStringList cells;
        for (qsizetype i = 0; i < row.cells.size(); ++i) {
            QLabel* cell = nullptr;
            if (const ReportFact* fact = changeFact(row, i, registry)) {
                cell = new DeltaLabel(*fact, bold, this);
                cells << cell->accessibleName();
            } else {
                cell = textLabel(row.cells[i], i == 1 ? bold : callout, this, kit::Tone::Primary, false);
                cell->setObjectName(QStringLiteral("tableCell"));
                cells << cell->text();
            }
            grid->addWidget(cell, line, int(i) + 1);
            m_rows.back().words << cell;
        }
        stop->setAccessibleName(spokenRow(row.label, part.columns, cells));
        // Its numbers change with the period; its label names it.
        kit::setPlaceName(stop, row.label);
        kit::setFocusRadius(stop, 6);
        kit::readWhole(stop);
        ++line;
    }
    // Spare width goes after the last column, not between them.
    grid->setColumnStretch(grid->columnCount(), 1);
    content()->addLayout(grid);
    content()->addStretch(1);
}

bool TablePart::event(QEvent* event) {
    // The layout has placed the words by now (it hears of a resize and of a
    // new layout first).
    const bool done = PartCard::event(event);
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) placeRowStops();
    return done;
}

void TablePart::placeRowStops() {
    for (const RowStop& row : m_rows) {
        QRect words;
        for (const QWidget* word : row.words)
            words |= word->geometry();
        // Wider than the words by a little, so that the ring around it stands clear of them.
        row.stop->setGeometry(words.adjusted(-kRowRoom, -kRowRoom / 2, kRowRoom, kRowRoom / 2));
    }
}

QString TablePart::spokenRow(const QString& label, const QStringList& columns, const QStringList& cells) {
    QStringList said;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QString heading = i < columns.size() ? columns[i].trimmed() : QString();
        said << (heading.isEmpty() ? cells[i] : heading + QLatin1Char(' ') + cells[i]);
    }
    if (said.isEmpty()) return label;
    return label + QStringLiteral(": ") + said.join(QStringLiteral(", "));
}

bool TablePart::isChange(const QString& id) {
    return id.endsWith(u"_delta") || id.endsWith(u"_change") || id.endsWith(u"_gap") ||
           id.endsWith(u"_shift");
}

const ReportFact* TablePart::changeFact(const HydratedBlock::Row& row, qsizetype i,
                                        const ReportRegistry& registry) {
    if (i < 0 || i >= row.ids.size()) return nullptr;
    const ReportFact* fact = registry.fact(row.ids[i]);
    return fact && isChange(fact->id) ? fact : nullptr;
}

} // namespace vitrel
