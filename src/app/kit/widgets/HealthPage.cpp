#include "app/kit/widgets/HealthPage.h"

#include "app/kit/ink/InkOnFill.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/keys/FocusKeeper.h"
#include "app/kit/keys/KeyboardFocus.h"
#include "app/kit/keys/TabOrder.h"
#include "app/kit/symbols/Symbols.h"
#include "app/kit/widgets/Divider.h"
#include "app/kit/widgets/OpenCorpusAction.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vitrel {

QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent, bool wrap) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(wrap);
    return label;
}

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
    pal.setColor(QPalette::Window, Design::line(pal));
    line->setPalette(pal);
    return line;
}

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
    const QColor ink = InkOnFill::mark(this, m_look.text, m_look.fill, Design::card(palette()));
    if (m_look.border.isValid()) {
        QPainterPath edge;
        const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
        edge.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
        p.strokePath(edge, QPen(m_look.border, 1));
    }
    p.setPen(ink);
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
    kit::followKeyboardFocus(this);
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
    m_columnLayout->setContentsMargins(frame.side, frame.top, frame.side, frame.top);
    m_columnLayout->setSpacing(frame.spacing);
    m_centre->addWidget(m_column);
    m_centre->addStretch(1);
    // The column keeps to its width, centred in whatever the window gives.
    m_holder->installEventFilter(this);
    setWidget(m_holder);
}

void PageColumn::setColumnWidth(int width) {
    m_column->setMaximumWidth(width);
    centre();
}

void PageColumn::clear() {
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
        delete item;
    }
}

void PageColumn::centre() {
    const int side = std::max(0, (m_holder->width() - m_column->maximumWidth()) / 2);
    const QMargins margins(side, 0, side, 0);
    if (m_centre->contentsMargins() != margins) m_centre->setContentsMargins(margins);
}

bool PageColumn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_holder && event->type() == QEvent::Resize) centre();
    return QScrollArea::eventFilter(watched, event);
}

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
    made.openCorpus->setDefaultAction(openCorpusAction(made.openCorpus, std::move(openCorpus)));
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
    column->addStretch(1);
    auto* icon = new QLabel(empty);
    icon->setPixmap(symbolIcon(text.symbol).pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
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
    // Centred by a row rather than by an alignment: a column gives an aligned
    // item the height of its preferred width, not of the width it gets, and a
    // description that wraps to two lines would be cut to one.
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(description, 100);
    centred->addStretch(1);
    column->addLayout(centred);
    column->addStretch(1);
    return empty;
}

HealthPage::HealthPage(const QString& name, const QString& title, EmptyText empty, QWidget* parent)
    : HealthPage(name, title, std::move(empty), Look{}, parent) {}

HealthPage::HealthPage(const QString& name, const QString& title, EmptyText empty, Look look, QWidget* parent)
    : VitrelWash(parent), m_name(name) {
    setObjectName(name + QStringLiteral("Page"));
    setWindowTitle(title);
    m_frame = new QVBoxLayout(this);
    m_frame->setContentsMargins(0, 0, 0, 0);
    m_frame->setSpacing(0);
    m_toolbar = pageToolbar(
        name, title, [this] { Q_EMIT openCorpusFile(); }, look.tool, this);
    m_frame->addWidget(m_toolbar.bar);
    if (look.rule) m_frame->addWidget(divider(this));

    m_row = new QHBoxLayout;
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_body = new QStackedWidget(this);
    // A page without an empty state of the frame's (its own, or none) holds a blank.
    m_body->addWidget(empty.title.isEmpty() ? new QWidget(m_body) : emptyState(name, empty, m_body));
    // The column and what stands beside it with the empty state.
    auto* content = new QWidget(m_body);
    m_content = new QHBoxLayout(content);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    m_scroll = new PageColumn(name, look.frame, content);
    m_content->addWidget(m_scroll, 1);
    m_body->addWidget(content);
    m_row->addWidget(m_body, 1);
    m_frame->addLayout(m_row, 1);

    // After a build the reader goes back to where they were as soon as the
    // new content is tall enough again; a move of their own ends that.
    QScrollBar* bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (m_keepAt <= 0) return;
        bar->setValue(std::min(m_keepAt, maximum));
        if (maximum >= m_keepAt) m_keepAt = 0;
    });
    connect(bar, &QScrollBar::actionTriggered, this, [this] { m_keepAt = 0; });
}

void HealthPage::setToolbar(QWidget* bar) {
    QWidget* old = m_toolbar.bar;
    delete m_frame->replaceWidget(old, bar);
    m_toolbar = {bar, nullptr, nullptr};
    delete old;
}

void HealthPage::setEmptyState(QWidget* empty) {
    QWidget* old = m_body->widget(0);
    const bool shown = m_body->currentIndex() == 0;
    m_body->insertWidget(0, empty);
    m_body->removeWidget(old);
    delete old;
    if (shown) m_body->setCurrentIndex(0);
}

QWidget* HealthPage::addSide(QWidget* panel, Qt::Edge edge, bool withEmptyState) {
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* rule = new QFrame(holder);
    rule->setFrameShape(QFrame::VLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setFixedWidth(1);
    setTone(rule, Tone::Line);
    const bool leading = edge == Qt::LeftEdge;
    row->addWidget(leading ? panel : rule);
    row->addWidget(leading ? rule : panel);
    if (withEmptyState) {
        holder->setParent(m_content->parentWidget());
        if (leading)
            m_content->insertWidget(0, holder);
        else
            m_content->addWidget(holder);
    } else if (leading) {
        m_row->insertWidget(0, holder);
    } else {
        m_row->addWidget(holder);
    }
    return holder;
}

bool HealthPage::showsEmptyState() const {
    return m_body->currentIndex() == 0;
}

void HealthPage::rebuild() {
    // Every page of this frame is drawn anew here: the keyboard in it stays
    // on the control made in its place, not on whatever stop Qt would give
    // it outside the page as the old one goes. A control beside the column
    // (the toolbar's, a list of days) is made once and keeps it: taken and
    // given back, a reader would hear it again, a list by itself.
    QWidget* focused = window() ? window()->focusWidget() : nullptr;
    const bool beside = focused && isAncestorOf(focused) && !m_scroll->isAncestorOf(focused) &&
                        !m_body->widget(0)->isAncestorOf(focused);
    kit::FocusKeeper keeper(this, beside ? focused : nullptr);
    m_pending = false;
    m_building = true;
    m_toTop = false;
    ++m_builds;
    const int scrolled = m_scroll->verticalScrollBar()->value();
    m_scroll->clear();
    const bool content = build(m_scroll->columnLayout());
    // The new cards go where the column stands, before a list beside it.
    kit::tabInLayoutOrder(this);
    m_body->setCurrentIndex(content ? 1 : 0);
    if (content) m_scroll->centre();
    // The same place once the new content is laid out, or the top.
    m_keepAt = m_toTop || !content ? 0 : scrolled;
    if (m_keepAt == 0) {
        m_scroll->verticalScrollBar()->setValue(0);
        keeper.startAtTop();
    }
    keeper.finish();
    m_building = false;
}

void HealthPage::scheduleBuild() {
    if (m_pending) return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        if (!m_pending) return;
        m_pending = false;
        if (!upToDate()) rebuild();
    });
}

void HealthPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange && !m_building) scheduleBuild();
    VitrelWash::changeEvent(event);
}

} // namespace vitrel
