/*
 * Lays out a report page as one column: a coverage banner if there is one, the rows of blocks, a
 * footer and, if the run has one, a line about its rules. ReportPageModel supplies the wording and
 * decides which blocks share a row; this code turns its answers into widgets and calls
 * makeBlockView for the blocks. The mood is made first, from the draft and the dark flag, because
 * the block views are built with it. All of this happens in the constructor, so new input needs a
 * new ReportBody.
 */
#include "app/pages/reports/ReportBody.h"

#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/reader/ButtonFaces.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/EditorColumns.h"
#include "app/model/ReportPageModel.h"
#include "app/pages/reports/ReportBlockViews.h"
#include "app/pages/reports/ReportControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vitrel {

namespace {

namespace M = ReportPageModel;

QWidget* coverageBanner(const M::Coverage& coverage, QWidget* parent) {
    auto* card = new kit::Card(18, parent);
    card->setObjectName(QStringLiteral("coverageBanner"));
    card->content()->setSpacing(6);
    kit::readWhole(card);
    card->content()->addWidget(textLabel(coverage.needed, kit::textFont(kit::TextStyle::Headline), card));
    // The middle line appears when the model has something to say about missing data; the lines
    // before and after it are always there.
    if (coverage.missing)
        card->content()->addWidget(
            textLabel(*coverage.missing, kit::textFont(kit::TextStyle::Callout), card));
    card->content()->addWidget(
        textLabel(coverage.until, kit::textFont(kit::TextStyle::Callout), card, kit::Tone::Secondary));
    return card;
}

QWidget* footer(const ReportRun& run, const std::optional<ReportDraft>& draft, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("reportFooter"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The draft may be empty. It is passed on as it is, here and for the number count, and the
    // model words the footer for both cases.
    QLabel* left = textLabel(M::footerLeft(run, draft), kit::textFont(kit::TextStyle::Caption), row,
                             kit::Tone::Secondary);
    left->setObjectName(QStringLiteral("footerLeft"));
    // The left text takes all the spare width and may wrap, while the right one keeps its natural
    // width on one line. Both are aligned to the top, so the right text stays level with the first
    // line of the left.
    layout->addWidget(left, 1, Qt::AlignTop);
    QLabel* right =
        textLabel(M::footerRight(M::numberCount(draft)), kit::textFont(kit::TextStyle::Caption), row);
    right->setObjectName(QStringLiteral("footerRight"));
    right->setWordWrap(false);
    kit::setTextColor(right, kit::Design::accent(row->palette()));
    layout->addWidget(right, 0, Qt::AlignTop | Qt::AlignRight);
    return row;
}

QWidget* rulesLine(const QString& line, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("rulesLine"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(symbolLabel(QStringLiteral("gearshape"), row, 14), 0, Qt::AlignVCenter);
    layout->addWidget(textLabel(line, kit::textFont(kit::TextStyle::Callout), row, kit::Tone::Secondary), 1);
    return row;
}

// The kind label laid over a block's top-leading corner.
QWidget* labelled(QWidget* view, const QString& name, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("partLabelled"));
    auto* layout = new QVBoxLayout(box);
    // The 8 pixels on top push the view down, so the label at y = 0 begins above the view's edge
    // and overlaps its corner.
    layout->setContentsMargins(0, 8, 0, 0);
    // The view was built under another parent and moves into the box, which owns it from here on.
    view->setParent(box);
    layout->addWidget(view);
    QFont font = kit::textFont(kit::TextStyle::Body, QFont::Black);
    font.setPixelSize(10);
    auto* label = new Pill(name, font, QColor::fromRgbF(0.06f, 0.24f, 0.15f),
                           QColor::fromRgbF(0.89f, 1.0f, 0.42f), 5, QMargins(6, 3, 6, 3), box);
    label->setObjectName(QStringLiteral("partLabel"));
    // The label is not in the layout, since it has to overlap the view, so it is placed by hand
    // and raised above it.
    label->move(14, 0);
    label->raise();
    return box;
}

} // namespace

// The mood is a member and not a local value because the context below refers to it and mood()
// hands it out later.
ReportBody::ReportBody(const ReportRun& run, const std::optional<ReportDraft>& draft,
                       const QList<HydratedBlock>& blocks, bool showParts, bool dark, QWidget* parent)
    : QWidget(parent), m_mood(ReportMood::make(M::moodWord(draft), dark)) {
    setObjectName(QStringLiteral("reportBody"));
    const QString layoutWord = M::layoutWord(draft);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(layoutWord == QLatin1String("poster") ? 20 : 14);

    if (const std::optional<M::Coverage> coverage = M::coverage(run))
        column->addWidget(coverageBanner(*coverage, this));

    // Holds references to the run and the mood and ends with this constructor, so a view must not
    // keep a pointer to it.
    const BlockContext context{run, m_mood, M::coverContext(run, draft)};
    // Rows hold positions in the block list, one or two per row, and the first is read unchecked.
    // Rows {0}, {1, 2}, {3} give three widgets, the middle one a pair.
    for (const std::vector<int>& row : M::rows(blocks, layoutWord)) {
        QWidget* widget = nullptr;
        if (row.size() == 2) {
            // The pair is made before its parts so that it can be their parent.
            widget = new QWidget(this);
            widget->setObjectName(QStringLiteral("reportPair"));
            auto* pair = new kit::EditorColumns(14, 620, widget);
            pair->addWidget(part(blocks[row[0]], context, showParts, widget));
            pair->addWidget(part(blocks[row[1]], context, showParts, widget));
        } else {
            widget = part(blocks[row[0]], context, showParts, this);
        }
        // Same order as on the page. The banner, the footer and the rules line are not counted as
        // rows.
        m_rows.append(widget);
        column->addWidget(widget);
    }

    column->addWidget(footer(run, draft, this));
    if (const std::optional<QString> line = M::rulesLine(run)) column->addWidget(rulesLine(*line, this));
}

QWidget* ReportBody::part(const HydratedBlock& block, const BlockContext& context, bool showParts,
                          QWidget* parent) {
    QWidget* view = makeBlockView(block, context, parent);
    if (!showParts) return view;
    // With labels on, the result is the box around the view, so callers must place what is
    // returned here.
    return labelled(view, M::partName(M::kind(block)), parent);
}

} // namespace vitrel
