#include "app/pages/reports/TablePart.h"

#include "app/kit/Divider.h"
#include "app/kit/Tone.h"
#include "app/kit/Typography.h"
#include "app/pages/reports/DeltaLabel.h"
#include "app/pages/reports/ReportControls.h"

#include <QGridLayout>
#include <QLabel>

namespace vitrel {

TablePart::TablePart(const HydratedBlock::Table& part, const ReportMood&, const ReportRegistry& registry,
                     QWidget* parent)
    : PartCard(parent) {
    setObjectName(QStringLiteral("table"));
    content()->addWidget(makePartTitle(QStringLiteral("In numbers"), this));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(8);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QFont heading = textFont(TextStyle::Caption, QFont::Bold);
    grid->addWidget(textLabel(QString(), heading, this, Tone::Secondary, false), 0, 0);
    for (qsizetype c = 0; c < part.columns.size(); ++c) {
        QLabel* label = textLabel(part.columns[c], heading, this, Tone::Secondary, false);
        label->setObjectName(QStringLiteral("tableColumn"));
        grid->addWidget(label, 0, int(c) + 1);
    }
    const QFont callout = textFont(TextStyle::Callout);
    const QFont bold = textFont(TextStyle::Callout, QFont::Bold);
    int line = 1;
    for (const HydratedBlock::Row& row : part.rows) {
        QWidget* rule = divider(this);
        rule->setObjectName(QStringLiteral("tableDivider"));
        grid->addWidget(rule, line++, 0, 1, int(part.columns.size()) + 1);
        QLabel* label = textLabel(row.label, callout, this);
        label->setObjectName(QStringLiteral("tableRowLabel"));
        grid->addWidget(label, line, 0);
        for (qsizetype i = 0; i < row.cells.size(); ++i) {
            QWidget* cell = nullptr;
            if (const ReportFact* fact = changeFact(row, i, registry)) {
                cell = new DeltaLabel(*fact, bold, this);
            } else {
                QLabel* text = textLabel(row.cells[i], i == 1 ? bold : callout, this, Tone::Primary, false);
                text->setObjectName(QStringLiteral("tableCell"));
                cell = text;
            }
            grid->addWidget(cell, line, int(i) + 1);
        }
        ++line;
    }
    // Spare width goes after the last column, not between them.
    grid->setColumnStretch(grid->columnCount(), 1);
    content()->addLayout(grid);
    content()->addStretch(1);
}

bool TablePart::isChange(const QString& id) {
    return id.endsWith(u"_delta") || id.endsWith(u"_change") || id.endsWith(u"_gap") || id.endsWith(u"_shift");
}

const ReportFact* TablePart::changeFact(const HydratedBlock::Row& row, qsizetype i, const ReportRegistry& registry) {
    if (i < 0 || i >= row.ids.size()) return nullptr;
    const ReportFact* fact = registry.fact(row.ids[i]);
    return fact && isChange(fact->id) ? fact : nullptr;
}

} // namespace vitrel
