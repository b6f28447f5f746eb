#include "app/kit/widgets/HealthPage.h"

#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/keys/FocusKeeper.h"
#include "app/kit/keys/TabOrder.h"
#include "app/kit/symbols/Symbols.h"
#include "app/kit/widgets/Divider.h"
#include "app/kit/widgets/Labels.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vitrel::kit {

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

} // namespace vitrel::kit
