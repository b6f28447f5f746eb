/*
 * Widgets that adjust themselves to the width and the contents they get. Several work in a loop
 * with Qt's layout: a resize or layout request makes them measure, and a changed result alters a
 * margin, a height or an arrangement, which asks for layout again. Each therefore compares the new
 * result with the current one and stops when nothing changed; keep those checks when editing.
 * Colours are mostly taken from a palette at construction, while Segmented also rebuilds its own
 * when the palette changes.
 */
#include "app/pages/routines/EditorParts.h"

#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/reader/ButtonFaces.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/ClampedLabel.h"
#include "app/kit/widgets/Labels.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vitrel::routines {

// The parent must not be null here or in note(): its palette gives the text its colour.
QLabel* cardLabel(const QString& text, QWidget* parent) {
    QLabel* l = kit::label(text, kit::textFont(kit::TextStyle::Caption, QFont::DemiBold),
                           kit::Design::secondary(parent->palette()), true, parent);
    l->setObjectName(QStringLiteral("cardLabel"));
    return l;
}

QLabel* note(const QString& text, QWidget* parent) {
    return kit::label(text, kit::textFont(kit::TextStyle::Caption), kit::Design::secondary(parent->palette()),
                      true, parent);
}

kit::Card* editorCard(int spacing, QWidget* parent) {
    auto* card = new kit::Card(16, parent);
    card->content()->setSpacing(spacing);
    // Keeps the rows together at the top left when the card is larger than they need.
    card->content()->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return card;
}

// ---- EditorRow ----

EditorRow::EditorRow(const QString& label, QWidget* parent)
    : QWidget(parent), m_label(kit::label(label, kit::textFont(kit::TextStyle::Callout),
                                          kit::Design::primary(palette()), true, this)),
      m_content(new QHBoxLayout) {
    m_label->setObjectName(QStringLiteral("rowLabel"));
    auto* row = m_row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The label has stretch 1 and the controls 0, so the label takes the spare width until
    // shareWidth() is called.
    row->addWidget(m_label, 1, Qt::AlignTop);
    m_content->setSpacing(6);
    m_content->addStretch(1); // the controls sit at the trailing edge
    row->addLayout(m_content, 0);
}

void EditorRow::shareWidth() {
    // Raises the controls from 0 to the label's own stretch of 1, so spare width is shared one to
    // one.
    m_row->setStretchFactor(m_content, 1);
}

void EditorRow::add(QWidget* control, Qt::Alignment alignment) {
    control->setParent(this);
    m_content->addWidget(control, 0, alignment);
    // A taller control moves the middle line, so the label is aligned at once and not just at the
    // next layout request.
    alignLabel();
}

bool EditorRow::event(QEvent* event) {
    // A layout request arrives when a child's size hint changes, for example when a control grows
    // after it was added.
    if (event->type() == QEvent::LayoutRequest) alignLabel();
    return QWidget::event(event);
}

void EditorRow::alignLabel() {
    // The label's first line sits level with the middle of the controls.
    int controls = 0;
    // The stretch at the front of the layout has no widget and is skipped. Hidden controls still
    // count, since just their size hints are read.
    for (int i = 0; i < m_content->count(); ++i)
        if (QWidget* w = m_content->itemAt(i)->widget())
            controls = std::max(controls, w->sizeHint().height());
    const int line = QFontMetrics(m_label->font()).height();
    // With controls 24 high and a text line of 16 the label moves down by 4. Controls lower than
    // the line leave it at 0.
    const int top = std::max(0, (controls - line) / 2);
    // A new margin asks for another layout, which leads back here through event(); setting it just
    // on a change ends that round.
    if (m_label->contentsMargins().top() != top) m_label->setContentsMargins(0, top, 0, 0);
}

// ---- CheckRow ----

CheckRow::CheckRow(const QString& text, QWidget* parent)
    : QWidget(parent), m_box(new QCheckBox(this)),
      m_text(kit::label(text, kit::textFont(kit::TextStyle::Body), kit::Design::primary(palette()), true,
                        this)) {
    // The box has no text of its own, as the label beside it is a separate widget, so assistive
    // tools need the name here.
    m_box->setAccessibleName(text);
    m_box->setCursor(Qt::PointingHandCursor);
    m_text->setCursor(Qt::PointingHandCursor);
    m_text->installEventFilter(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_box, 0, Qt::AlignTop);
    row->addWidget(m_text, 1, Qt::AlignTop);
}

bool CheckRow::eventFilter(QObject* watched, QEvent* event) {
    // The label is a plain widget that does not know the box, so its mouse releases are caught
    // here. With a disabled box the event takes its normal way and nothing switches.
    if (watched == m_text && event->type() == QEvent::MouseButtonRelease && m_box->isEnabled()) {
        // Goes through click() and not setChecked(), so listeners get the same clicked signal as
        // from the box itself.
        m_box->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Segmented ----

Segmented::Segmented(const QStringList& titles, const QString& accessibleName, QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this)) {
    setAccessibleName(accessibleName);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_group->setExclusive(false); // "none" must be showable
    restyle(parent ? parent->palette() : palette());
    for (int i = 0; i < titles.size(); ++i) {
        auto* b = new QToolButton(this);
        b->setText(titles[i]);
        b->setCheckable(true);
        b->setFont(kit::textFont(kit::TextStyle::Callout));
        b->setFocusPolicy(Qt::StrongFocus);
        b->setCursor(Qt::PointingHandCursor);
        b->setObjectName(QStringLiteral("segment-") + QString::number(i));
        // The id is the position in `titles`, so setCurrent(), current(), segment() and picked()
        // all speak of the same index.
        m_group->addButton(b, i);
        row->addWidget(b);
    }
    kit::pickOneOf(m_group->buttons());
    // idClicked comes from clicks and not from setChecked(), which is why setCurrent() stays
    // silent. A click on the checked segment has just unchecked it, and setCurrent() checks it
    // again; picked is emitted then too. The state is updated first, so a listener that asks
    // current() gets the new index.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        setCurrent(id);
        Q_EMIT picked(id);
    });
}

void Segmented::restyle(const QPalette& pal) {
    // The focus shows as the kit's ring around a segment, never in its border.
    const QString sheet =
        QStringLiteral("QToolButton { border: 1px solid %1; background: %2; color: %3; padding: 3px 8px; }"
                       "QToolButton:hover:!checked { background: %4; }"
                       "QToolButton:checked { background: %5; border-color: %5; color: white; }")
            .arg(kit::Design::line(pal).name(QColor::HexArgb), kit::Design::card(pal).name(),
                 kit::Design::primary(pal).name(),
                 kit::Design::withOpacity(kit::Design::primary(pal), 0.08).name(QColor::HexArgb),
                 kit::Design::selection(pal).name());
    // Setting a sheet restyles the widget and its segments and can bring change events back here,
    // so an unchanged sheet is left alone.
    if (styleSheet() != sheet) setStyleSheet(sheet);
}

void Segmented::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) restyle(palette());
}

// The group is not exclusive, so this loop is what keeps at most one segment checked. An index
// that matches no id, such as -1, clears them all.
void Segmented::setCurrent(int index) {
    for (QAbstractButton* b : m_group->buttons())
        b->setChecked(m_group->id(b) == index);
}

int Segmented::current() const {
    for (QAbstractButton* b : m_group->buttons())
        if (b->isChecked()) return m_group->id(b);
    return -1;
}

// Null when no segment has this index.
QAbstractButton* Segmented::segment(int index) const {
    return m_group->button(index);
}

// ---- FirstThatFits ----

FirstThatFits::FirstThatFits(std::vector<QWidget*> choices, QWidget* parent)
    : QWidget(parent), m_choices(std::move(choices)) {
    // The choices become children but enter no layout; choose() places them by hand. Their order
    // is the order of preference, and the last should be the most compact, since it is the
    // fallback.
    for (QWidget* w : m_choices) {
        w->setParent(this);
        w->hide();
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (!m_choices.empty()) m_choices.front()->show();
}

QWidget* FirstThatFits::shown() const {
    return m_choices.empty() ? nullptr : m_choices[size_t(m_shown)];
}

QSize FirstThatFits::sizeHint() const {
    // Follows the shown choice, so with the fixed vertical policy the height changes when the
    // choice does.
    return shown() ? shown()->sizeHint() : QSize();
}

QSize FirstThatFits::minimumSizeHint() const {
    // Taken from the last choice, whichever is shown, so that a parent layout can narrow this
    // widget far enough to reach the fallback.
    return m_choices.empty() ? QSize() : m_choices.back()->minimumSizeHint();
}

void FirstThatFits::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    choose(event->size().width());
}

void FirstThatFits::choose(int width) {
    if (m_choices.empty()) return;
    // The last choice stands unless one fits. With natural widths of 300, 200 and 120, a width of
    // 250 picks the second; a width of 100 fits none and keeps the third.
    int pick = int(m_choices.size()) - 1;
    for (int i = 0; i < int(m_choices.size()); ++i)
        if (m_choices[size_t(i)]->sizeHint().width() <= width) {
            pick = i;
            break;
        }
    QWidget* w = m_choices[size_t(pick)];
    // The choice gets its natural width but never more than there is: 200 of 250 in the first
    // case, 100 instead of 120 in the second. This comes before the early return because a resize
    // matters even when the choice stays.
    w->setGeometry(0, 0, std::min(width, std::max(w->sizeHint().width(), w->minimumSizeHint().width())),
                   w->sizeHint().height());
    // isVisibleTo() asks whether the choice would show along with this widget, so the test also
    // works before the window is on screen.
    if (pick == m_shown && w->isVisibleTo(this)) return;
    // Read before anything is hidden, because hiding a widget takes the focus away from it.
    const bool focused = shown() && shown()->isAncestorOf(QApplication::focusWidget());
    for (QWidget* other : m_choices)
        other->setVisible(other == w);
    m_shown = pick;
    if (focused) w->setFocus();
    // The size hint now comes from another choice, so the parent layout has to ask again.
    updateGeometry();
}

// ---- GrowingTextEdit ----

GrowingTextEdit::GrowingTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    // Tab moves on to the next field instead of entering a tab character.
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Both new text and a new width can change the number of wrapped lines, so fit() runs from
    // here and from resizeEvent().
    connect(document(), &QTextDocument::contentsChanged, this, &GrowingTextEdit::fit);
    setFixedHeight(heightFor(kMinLines));
}

int GrowingTextEdit::heightFor(int lines) const {
    const QMargins m = contentsMargins();
    // All that surrounds the text above and below: margins, frame and the document's own margin,
    // each counted twice. With this at 10 and a line spacing of 16, three lines need 48 + 10 + 2 =
    // 60.
    const int frame =
        m.top() + m.bottom() + 2 * frameWidth() + 2 * int(std::ceil(document()->documentMargin()));
    return lines * fontMetrics().lineSpacing() + frame + 2;
}

void GrowingTextEdit::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    fit();
}

void GrowingTextEdit::fit() {
    // A plain text document counts its size in wrapped lines.
    int lines = 0;
    // A paragraph counts at least one line, even when it is empty or not laid out yet: one wrapped
    // over three lines and an empty one make four.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    const int height = heightFor(std::clamp(lines, kMinLines, kMaxLines));
    // A new height causes another resize and so another fit(), which finds the height already
    // right and stops.
    if (height != this->height()) setFixedHeight(height);
}

// ---- HistoryRow ----

HistoryRow::HistoryRow(const QString& time, const QString& headline, const QString& status,
                       const QPalette& palette, QWidget* parent)
    : kit::Tile(parent) {
    setLook(Qt::transparent, Qt::transparent, 0, 6);
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(4, 6, 4, 6);
    m_grid->setHorizontalSpacing(kSpacing);
    m_grid->setVerticalSpacing(2);
    m_time =
        kit::label(time, kit::textFont(kit::TextStyle::Body), kit::Design::primary(palette), false, this);
    // A fixed width makes the headlines of different rows start at the same place.
    m_time->setFixedWidth(kTimeWidth);
    m_time->setObjectName(QStringLiteral("historyTime"));
    m_headline = new kit::ClampedLabel(1, this);
    m_headline->setFont(kit::textFont(kit::TextStyle::Body));
    m_headline->setFullText(headline);
    m_headline->setObjectName(QStringLiteral("historyHeadline"));
    m_status = kit::label(status, kit::textFont(kit::TextStyle::Caption), kit::Design::secondary(palette),
                          false, this);
    m_status->setObjectName(QStringLiteral("historyStatus"));
    m_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // This margin is the kGap that fitsOnOneLine() adds; the two must change together.
    m_status->setContentsMargins(kGap, 0, 0, 0);
    // Puts the labels into the grid for the first time; the first resize then corrects the
    // arrangement if needed.
    arrange(false);
}

bool HistoryRow::fitsOnOneLine(int width, int headline, int status) {
    // A headline of 200 and a status of 60 need 140 + 12 + 200 + 12 + 8 + 60 = 432, so they fit at
    // 432 and not at 431.
    return kTimeWidth + kSpacing + headline + kSpacing + kGap + status <= width;
}

void HistoryRow::resizeEvent(QResizeEvent* event) {
    kit::Tile::resizeEvent(event);
    const QMargins margins = m_grid->contentsMargins();
    // Measures the whole headline and not what is shown of it, so the answer depends on the width
    // and the texts alone. The current arrangement has no say, and the row cannot flip back and
    // forth at one width.
    const int width = event->size().width() - margins.left() - margins.right();
    // One pixel more than each advance: the labels' own layouts round up.
    const int headline = QFontMetrics(m_headline->font()).horizontalAdvance(m_headline->fullText()) + 1;
    const int status = QFontMetrics(m_status->font()).horizontalAdvance(m_status->text()) + 1;
    const bool stacked = !fitsOnOneLine(width, headline, status);
    if (stacked != m_stacked) arrange(stacked);
}

void HistoryRow::arrange(bool stacked) {
    m_stacked = stacked;
    // Takes the labels out of their old cells without deleting them, so no cell keeps an item from
    // the other arrangement. On the first call there is nothing to take out.
    for (QWidget* w :
         {static_cast<QWidget*>(m_time), static_cast<QWidget*>(m_headline), static_cast<QWidget*>(m_status)})
        m_grid->removeWidget(w);
    m_grid->setColumnStretch(1, 0);
    m_grid->setColumnStretch(2, 0);
    m_grid->addWidget(m_time, 0, 0, Qt::AlignVCenter);
    if (stacked) {
        m_grid->addWidget(m_status, 0, 1, Qt::AlignVCenter);
        // Spans both columns, so the headline has the full row and is no longer limited by the
        // time or the status word.
        m_grid->addWidget(m_headline, 1, 0, 1, 2);
        m_grid->setColumnStretch(1, 1);
        m_headline->setMaxLines(2);
    } else {
        m_grid->addWidget(m_headline, 0, 1, Qt::AlignVCenter);
        m_grid->addWidget(m_status, 0, 2, Qt::AlignVCenter);
        // The headline's column takes the spare width, which pushes the status word to the
        // trailing edge.
        m_grid->setColumnStretch(1, 1);
        m_headline->setMaxLines(1);
    }
    m_grid->invalidate();
    // One and two rows differ in height, so the parent has to lay this row out anew.
    updateGeometry();
}

} // namespace vitrel::routines
