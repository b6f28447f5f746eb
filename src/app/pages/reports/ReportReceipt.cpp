/*
 * Builds the fold-out card that tells how a report was made: a toggle row, and under it the facts
 * used and the details of the run. The constructor works out both lists from the run once and
 * makes only the toggle row. Everything that depends on being open or closed goes through setOpen,
 * which builds the columns at the first opening and afterwards just shows or hides them. Nothing
 * here updates the lists, so another run needs a new receipt.
 */
#include "app/pages/reports/ReportReceipt.h"

#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/reader/ButtonFaces.h"
#include "app/kit/symbols/Symbols.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/Divider.h"
#include "app/kit/widgets/EditorColumns.h"
#include "app/model/ReportPageModel.h"
#include "app/pages/reports/ReportControls.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vitrel {

namespace {

namespace M = ReportPageModel;

// The size is in pixels, so it does not follow the system font's point size.
QFont mono(int pixels, QFont::Weight weight = QFont::Normal) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// One labelled row: the label, at least 8 of space, the value on the right
// (wrapping right-aligned), then a hairline.
QWidget* row(QWidget* label, QLabel* value, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("receiptRow"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(10);
    // The label and value arrive as children of the column's widget. They move into the box, so
    // the row owns them and they go when it goes.
    label->setParent(box);
    // The label's stretch of 1 against the value's 0 gives spare width to the label and pushes the
    // value to the right edge.
    line->addWidget(label, 1, Qt::AlignTop);
    line->addSpacing(8);
    value->setParent(box);
    value->setWordWrap(true);
    value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    value->setObjectName(QStringLiteral("receiptValue"));
    line->addWidget(value, 0, Qt::AlignTop);
    column->addLayout(line);
    column->addWidget(kit::divider(box));
    return box;
}

QWidget* heading(const QString& value, QWidget* parent) {
    QLabel* label = textLabel(value, kit::textFont(kit::TextStyle::Caption, QFont::DemiBold), parent,
                              kit::Tone::Secondary);
    label->setContentsMargins(0, 0, 0, 4);
    return label;
}

QWidget* factLabel(const ReportFact& fact, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(textLabel(fact.label, kit::textFont(kit::TextStyle::Callout), box));
    // The blue is picked once, when the badge is made, and does not follow a later change of
    // appearance; ReportPage makes a new receipt when light and dark switch.
    QColor blue = kit::Theme::isDark(box->palette()) ? QColor(10, 132, 255) : QColor(0, 122, 255);
    blue.setAlphaF(0.12f);
    auto* badge = new Pill(fact.id, mono(10, QFont::Bold), kit::Design::primary(box->palette()), blue, 4,
                           QMargins(5, 1, 5, 1), box);
    badge->setObjectName(QStringLiteral("factID"));
    line->addWidget(badge, 0, Qt::AlignVCenter);
    return box;
}

// The label is made with `parent` only for now; row() then takes it into its own box.
QLabel* value(const M::ReceiptRow& r, QWidget* parent) {
    switch (r.style) {
    case M::ReceiptRow::Style::plain:
        return textLabel(r.value, kit::textFont(kit::TextStyle::Callout), parent);
    case M::ReceiptRow::Style::secondary:
        return textLabel(r.value, kit::textFont(kit::TextStyle::Callout), parent, kit::Tone::Secondary);
    case M::ReceiptRow::Style::accent: {
        QLabel* label = textLabel(r.value, kit::textFont(kit::TextStyle::Callout), parent);
        // The label was made with the primary tone, for which textLabel sets no tone, so this
        // colour has no tone to compete with.
        kit::setTextColor(label, kit::Design::accent(parent->palette()));
        return label;
    }
    case M::ReceiptRow::Style::mono:
        return textLabel(r.value, mono(10), parent);
    }
    // Reached only by a style the switch does not list, which is then shown as plain.
    return textLabel(r.value, kit::textFont(kit::TextStyle::Callout), parent);
}

} // namespace

ReportReceipt::ReportReceipt(const ReportRun& run, const QList<ReportBlock>& raw, QWidget* parent)
    : QWidget(parent), m_facts(M::receiptFacts(run, raw)), m_rows(M::receiptRows(run)), m_toggle(new RowButton(this)) {
    setObjectName(QStringLiteral("reportReceipt"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new kit::Card(18, this);
    outer->addWidget(card);
    card->content()->setSpacing(10);

    m_toggle->setObjectName(QStringLiteral("receiptToggle"));
    m_toggle->setAccessibleName(QStringLiteral("How this was made"));
    auto* line = new QHBoxLayout(m_toggle);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(textLabel(QStringLiteral("How this was made"), kit::textFont(kit::TextStyle::Headline),
                              m_toggle, kit::Tone::Primary, false));
    line->addStretch(1);
    m_hint =
        textLabel(QString(), kit::textFont(kit::TextStyle::Caption), m_toggle, kit::Tone::Secondary, false);
    m_hint->setObjectName(QStringLiteral("receiptHint"));
    line->addWidget(m_hint);
    m_chevron = new QLabel(m_toggle);
    m_chevron->setFixedSize(14, 14);
    line->addWidget(m_chevron);
    // Pointer events pass through the labels to the button, so hover and click work across the
    // whole row. findChildren sees only what exists by now: a label added to the row later needs
    // the same attribute.
    for (QWidget* child : m_toggle->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    card->content()->addWidget(m_toggle);
    connect(m_toggle, &QAbstractButton::clicked, this, [this] { setOpen(!m_open); });
    // Comes last because setOpen writes to the hint and the chevron, which must exist by then. It
    // fills in their closed look and builds no columns.
    setOpen(false);
}

void ReportReceipt::setOpen(bool open) {
    m_open = open;
    m_hint->setText(open ? QStringLiteral("Hide") : QStringLiteral("Show facts, period, source, model"));
    m_chevron->setPixmap(
        kit::symbolIcon(open ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down")).pixmap(14, 14));
    kit::nameDisclosure(m_toggle, open);
    // A receipt that is never opened never pays for its rows.
    if (open && !m_columns) {
        m_columns = columns();
        // Adding the toggle to the card's content made the card its parent. The toggle must stay
        // directly in the card: under any other widget the cast gives null and this line would
        // crash.
        qobject_cast<kit::Card*>(m_toggle->parentWidget())->content()->addWidget(m_columns);
    }
    if (m_columns) m_columns->setVisible(open);
}

QWidget* ReportReceipt::columns() {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("receiptColumns"));
    // Two columns where both have room for their labels, else the run under the facts.
    auto* line = new kit::EditorColumns(28, 760, box);

    auto* facts = new QWidget(box);
    facts->setObjectName(QStringLiteral("factsUsed"));
    auto* left = new QVBoxLayout(facts);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(heading(QStringLiteral("Facts used"), facts));
    // With no facts, the heading stands alone.
    for (const ReportFact& fact : m_facts) {
        QLabel* display = textLabel(fact.display, kit::textFont(kit::TextStyle::Callout), facts);
        QWidget* r = row(factLabel(fact, facts), display, facts);
        // Set on the row's box, so the help shows over the label, the badge and the value alike.
        r->setToolTip(M::factHelp(fact));
        left->addWidget(r);
    }
    // Spare height goes below the rows, so the shorter column keeps its rows at the top beside a
    // longer one.
    left->addStretch(1);
    line->addWidget(facts);

    auto* runBox = new QWidget(box);
    runBox->setObjectName(QStringLiteral("runRows"));
    auto* right = new QVBoxLayout(runBox);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(heading(QStringLiteral("Run"), runBox));
    // Same row layout as the facts, but the value's look follows the style each row carries.
    for (const M::ReceiptRow& r : m_rows)
        right->addWidget(row(textLabel(r.label, kit::textFont(kit::TextStyle::Callout), runBox),
                             value(r, runBox), runBox));
    right->addStretch(1);
    line->addWidget(runBox);
    return box;
}

} // namespace vitrel
