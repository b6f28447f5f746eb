/*
 * Builds the common frame of a page: a toolbar above a stack that shows either an empty state or a
 * scrolling, centred column. HealthPage::rebuild() clears the column, lets build() fill it again
 * and picks the side of the stack by what build() returns. scheduleBuild() puts that off to the
 * event loop and merges repeated requests, and a palette change goes through it too. The free
 * functions and CapsuleLabel make the small pieces such pages are put together from.
 */
#include "app/kit/HealthPage.h"

#include "app/kit/MacTools.h"
#include "app/kit/Symbols.h"
#include "app/kit/Theme.h"
#include "app/kit/Tone.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vitrel {

QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent, bool wrap) {
    auto* label = new QLabel(text, parent);
    // Plain text, so characters such as < in the text are shown as they are and not read as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(wrap);
    return label;
}

// Hands the label back, so it can be made, toned and added to a layout in one expression.
QLabel* toned(QLabel* label, Tone tone) {
    setTone(label, tone);
    return label;
}

QLabel* colored(QLabel* label, const QColor& color) {
    setTextColor(label, color);
    return label;
}

QFrame* hairline(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("hairline"));
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    // The colour is fixed when the line is made; it does not follow a later palette change, so the
    // line has to be made anew for that.
    pal.setColor(QPalette::Window, Design::line(pal));
    line->setPalette(pal);
    return line;
}

// Labels of different font sizes whose bottoms stand level get their baselines level as well: each
// is padded below by what its descent lacks to the deepest. Descents of 3 and 6 give bottom
// margins of 3 and 0. The margin is set, not added to, so a second call changes nothing.
void lineUpBaselines(const std::vector<QLabel*>& labels) {
    int deepest = 0;
    for (QLabel* label : labels)
        deepest = std::max(deepest, QFontMetrics(label->font()).descent());
    for (QLabel* label : labels) {
        QMargins m = label->contentsMargins();
        m.setBottom(deepest - QFontMetrics(label->font()).descent());
        label->setContentsMargins(m);
    }
}

CapsuleLabel::CapsuleLabel(const QString& text, const QFont& font, Look look, QWidget* parent)
    : QLabel(text, parent), m_look(std::move(look)) {
    setTextFormat(Qt::PlainText);
    setFont(font);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

// The size policy is fixed, so this is the size a layout gives the label. The text is rounded up
// before the padding is added on both sides: 30.2 wide with a horizontal padding of 8 makes 31 +
// 16 = 47.
QSize CapsuleLabel::sizeHint() const {
    const QFontMetricsF fm(font());
    return {int(std::ceil(fm.horizontalAdvance(text()))) + 2 * m_look.horizontal,
            int(std::ceil(fm.height())) + 2 * m_look.vertical};
}

QSize CapsuleLabel::minimumSizeHint() const {
    return sizeHint();
}

void CapsuleLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.fillPath(capsule, m_look.fill);
    if (m_look.border.isValid()) {
        QPainterPath edge;
        // Half a pixel in, so that the 1-pixel pen, which is centred on its path, stays whole
        // inside the widget.
        const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
        edge.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
        p.strokePath(edge, QPen(m_look.border, 1));
    }
    p.setPen(m_look.text);
    p.setFont(font());
    p.drawText(box, Qt::AlignCenter, text());
}

PageColumn::PageColumn(const QString& name, Frame frame, QWidget* parent) : QScrollArea(parent) {
    setObjectName(name + QStringLiteral("Scroll"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(frame.horizontal);
    setVerticalScrollBarPolicy(frame.vertical);
    viewport()->setAutoFillBackground(false);
    m_holder = new QWidget;
    m_holder->setObjectName(name + QStringLiteral("ScrollContent"));
    m_holder->setAutoFillBackground(false);
    m_centre = new QVBoxLayout(m_holder);
    m_centre->setContentsMargins(0, 0, 0, 0);
    m_column = new QWidget(m_holder);
    m_column->setObjectName(name + QStringLiteral("Column"));
    m_column->setMaximumWidth(frame.width);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_columnLayout = new QVBoxLayout(m_column);
    // `frame.top` serves as the bottom margin too.
    m_columnLayout->setContentsMargins(frame.side, frame.top, frame.side, frame.top);
    m_columnLayout->setSpacing(frame.spacing);
    m_centre->addWidget(m_column);
    // Takes up the spare height, so short content stays at the top.
    m_centre->addStretch(1);
    // The column keeps to its width, centred in whatever the window gives.
    m_holder->installEventFilter(this);
    // The scroll area takes ownership of the holder, which was made without a parent. The column
    // and its layouts exist by now, as centre() needs them on the holder's first resize.
    setWidget(m_holder);
}

void PageColumn::setColumnWidth(int width) {
    m_column->setMaximumWidth(width);
    centre();
}

void PageColumn::clear() {
    // Hidden and detached at once, so the old widgets are out of the page before new ones with the
    // same object names come in. The deletion waits for the event loop, because a rebuild may be
    // started from a signal of one of these very widgets.
    const auto drop = [](QWidget* w) {
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
    };
    while (QLayoutItem* item = m_columnLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            drop(w);
        } else if (QLayout* l = item->layout()) {
            // Widgets of a nested row belong to the column widget.
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (QWidget* w = inner->widget()) drop(w);
                delete inner;
            }
        }
        // For a widget this frees only the layout's wrapper, as the widget itself was dropped
        // above; for a nested row the item is the layout, which goes here.
        delete item;
    }
}

void PageColumn::centre() {
    // A holder 1000 wide with a column of at most 720 gets 140 on each side; a holder narrower
    // than the column gets 0, and the column shrinks with it.
    const int side = std::max(0, (m_holder->width() - m_column->maximumWidth()) / 2);
    const QMargins margins(side, 0, side, 0);
    // Setting margins starts a new layout pass, so equal ones are left alone.
    if (m_centre->contentsMargins() != margins) m_centre->setContentsMargins(margins);
}

bool PageColumn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_holder && event->type() == QEvent::Resize) centre();
    // The event is passed on, since QScrollArea watches its content's resizes as well to update
    // the scroll bars.
    return QScrollArea::eventFilter(watched, event);
}

// The returned struct only points at the widgets: the bar belongs to `parent`, and the title and
// button belong to the bar.
PageToolbar pageToolbar(const QString& name, const QString& title, std::function<void()> openCorpus,
                        PageToolbar::Tool tool, QWidget* parent) {
    PageToolbar made;
    made.bar = new QWidget(parent);
    made.bar->setObjectName(name + QStringLiteral("Toolbar"));
    auto* row = new QHBoxLayout(made.bar);
    row->setContentsMargins(20, 10, 20, 10);
    made.title = textLabel(title, textFont(TextStyle::Title3, QFont::Bold), made.bar);
    made.title->setObjectName(name + QStringLiteral("Title"));
    setTone(made.title, Tone::Primary);
    row->addWidget(made.title);
    row->addStretch(1);
    made.openCorpus = new QToolButton(made.bar);
    made.openCorpus->setObjectName(name + QStringLiteral("OpenCorpus"));
    made.openCorpus->setDefaultAction(MacTools::openCorpusAction(made.openCorpus, std::move(openCorpus)));
    made.openCorpus->setToolButtonStyle(tool.style);
    made.openCorpus->setAutoRaise(tool.autoRaise);
    row->addWidget(made.openCorpus);
    return made;
}

QWidget* HealthPage::emptyState(const QString& name, const EmptyText& text, QWidget* parent) {
    auto* empty = new QWidget(parent);
    empty->setObjectName(name + QStringLiteral("Empty"));
    auto* column = new QVBoxLayout(empty);
    column->setContentsMargins(32, 28, 32, 28);
    column->setSpacing(8);
    // This stretch and the one at the end share the spare height, which centres the content
    // vertically.
    column->addStretch(1);
    auto* icon = new QLabel(empty);
    icon->setPixmap(symbolIcon(text.symbol).pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    // A pixmap does not tell which symbol it came from, so the symbol is kept as a property.
    icon->setProperty("symbol", text.symbol);
    column->addWidget(icon);
    auto* title = textLabel(text.title, textFont(TextStyle::Title2, QFont::Bold), empty);
    title->setObjectName(name + QStringLiteral("EmptyTitle"));
    title->setAlignment(Qt::AlignCenter);
    setTone(title, Tone::Primary);
    column->addWidget(title);
    auto* description = textLabel(text.description, textFont(TextStyle::Body), empty, true);
    description->setObjectName(name + QStringLiteral("EmptyDescription"));
    description->setAlignment(Qt::AlignCenter);
    description->setMaximumWidth(480);
    setTone(description, Tone::Secondary);
    column->addWidget(description, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return empty;
}

HealthPage::HealthPage(const QString& name, const QString& title, EmptyText empty, QWidget* parent)
    : VitrelWash(parent), m_name(name) {
    setObjectName(name + QStringLiteral("Page"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pageToolbar(
                          name, title, [this] { Q_EMIT openCorpusFile(); }, {}, this)
                          .bar);

    m_body = new QStackedWidget(this);
    // The order matters: rebuild() and showsEmptyState() rely on index 0 being the empty state and
    // index 1 the column. The first widget added becomes the current one, so the page shows its
    // empty state until the first rebuild.
    m_body->addWidget(emptyState(name, empty, m_body));
    m_scroll = new PageColumn(name, {}, m_body);
    m_body->addWidget(m_scroll);
    layout->addWidget(m_body, 1);
}

bool HealthPage::showsEmptyState() const {
    return m_body->currentIndex() == 0;
}

void HealthPage::rebuild() {
    // Cleared first, so a direct call also settles a scheduled build: its timer then finds nothing
    // pending and does no second one.
    m_pending = false;
    m_building = true;
    ++m_builds;
    m_scroll->clear();
    const bool content = build(m_scroll->columnLayout());
    m_body->setCurrentIndex(content ? 1 : 0);
    // The holder's width may have changed while the column was not the page on show, so the
    // margins are worked out again.
    if (content) m_scroll->centre();
    m_building = false;
}

// Several calls before the event loop runs again lead to one rebuild. The timer is bound to the
// page, so nothing runs if the page is deleted first.
void HealthPage::scheduleBuild() {
    if (m_pending) return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_pending) rebuild();
    });
}

void HealthPage::changeEvent(QEvent* event) {
    // Content may carry colours taken from the palette as it was built, so it is made anew.
    // Changes that arrive during a build are ignored, or building could set off the next build.
    // The rebuild is scheduled, not run here, so that no widgets are taken away while the change
    // is still being delivered.
    if (event->type() == QEvent::PaletteChange && !m_building) scheduleBuild();
    VitrelWash::changeEvent(event);
}

} // namespace vitrel
