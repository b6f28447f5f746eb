#include "app/shell/Sidebar.h"

#include "app/chat/ConversationText.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/keys/FocusRing.h"
#include "app/kit/keys/KeyboardFocus.h"
#include "app/kit/keys/MenuKey.h"
#include "app/kit/reader/ReaderEvents.h"
#include "app/kit/symbols/Symbols.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QList>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QSignalBlocker>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vitrel {

namespace {

constexpr int kKeyRole = Qt::UserRole + 1;

// The list, with chat tooltips worked out when they are asked for.
class SidebarList : public QTreeWidget {
public:
    explicit SidebarList(Sidebar* owner) : QTreeWidget(owner), m_owner(owner) {}

    // The row highlighted when the mouse went down: a click on it is a pick
    // of the same place again.
    QString highlightedAtPress;

    // Marks the row a context menu is open for (none: no row is marked).
    void markMenuRow(QTreeWidgetItem* row) {
        m_menuRow = row ? QPersistentModelIndex(indexFromItem(row)) : QPersistentModelIndex();
        viewport()->update();
    }

protected:
    // The arrow keys go from row to row across the sections: a section's
    // heading and the "No chats yet" line are stepped over, as the mouse
    // cannot pick them either.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        const QModelIndex from = currentIndex();
        QModelIndex next = QTreeWidget::moveCursor(action, modifiers);
        if (action != MoveUp && action != MoveDown) return next;
        while (next.isValid() && !(model()->flags(next) & Qt::ItemIsSelectable)) {
            const QModelIndex further = action == MoveUp ? indexAbove(next) : indexBelow(next);
            if (!further.isValid()) return from; // nothing to pick past it
            next = further;
        }
        return next;
    }

    // The row the keyboard is on shows apart from the selection while the
    // list has the focus: a white edge inside the selection's fill (which is
    // the accent itself in the light look), an accent edge round any other row.
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override {
        QTreeWidget::drawRow(painter, option, index);
        const bool menuFor = m_menuRow.isValid() && index == m_menuRow;
        if (!menuFor && (!kit::focusShows(this) || index != currentIndex())) return;
        kit::drawRowFocus(*painter, QRectF(option.rect), 6, selectionModel()->isSelected(index), palette());
    }

    // A right-click only opens the row's menu: neither the selection nor the
    // current row moves, so the place on screen stays what it was.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton) {
            event->accept();
            return;
        }
        highlightedAtPress = m_owner->current();
        QTreeWidget::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton) {
            event->accept();
            return;
        }
        QTreeWidget::mouseReleaseEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton) {
            event->accept();
            return;
        }
        QTreeWidget::mouseDoubleClickEvent(event);
    }

    bool viewportEvent(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            QTreeWidgetItem* it = itemAt(help->pos());
            const QUuid id = it ? SidebarKey::chatID(it->data(0, kKeyRole).toString()) : QUuid();
            if (!id.isNull()) {
                const QString tip = m_owner->chatToolTip(id);
                if (tip.isEmpty()) {
                    QToolTip::hideText();
                } else {
                    QToolTip::showText(help->globalPos(), tip, this);
                }
            } else {
                QToolTip::hideText();
            }
            return true;
        }
        return QTreeWidget::viewportEvent(event);
    }

private:
    Sidebar* m_owner;
    QPersistentModelIndex m_menuRow;
};

// The arrow beside a section's header: pointing down while the section is
// open, right while it is closed.
QIcon disclosureArrow(bool open, const QColor& color) {
    QIcon icon;
    for (int side : {16, 32}) {
        QPixmap pm(side, side);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(side / 16.0, side / 16.0);
        p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (open)
            p.drawPolyline(QPolygonF{QPointF(5, 6.5), QPointF(8, 9.5), QPointF(11, 6.5)});
        else
            p.drawPolyline(QPolygonF{QPointF(6.5, 5), QPointF(9.5, 8), QPointF(6.5, 11)});
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// The arrow and the text a screen reader gives, from whether the rows show.
void showDisclosure(QTreeWidgetItem* section, const QPalette& palette) {
    const bool open = section->isExpanded();
    section->setIcon(0, disclosureArrow(open, kit::Design::secondary(palette)));
    section->setData(0, Qt::AccessibleDescriptionRole,
                     open ? QStringLiteral("Expanded") : QStringLiteral("Collapsed"));
}

QTreeWidgetItem* section(QTreeWidget* list, const QString& title) {
    auto* item = new QTreeWidgetItem(list, {title});
    item->setFlags(Qt::ItemIsEnabled);
    item->setFont(0, kit::textFont(kit::TextStyle::Caption, QFont::DemiBold));
    item->setForeground(0, kit::Design::secondary(list->palette()));
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

} // namespace

namespace SidebarKey {

QString chat(const QUuid& id) {
    return QStringLiteral("chat:") + id.toString(QUuid::WithoutBraces);
}

QUuid chatID(const QString& key) {
    if (!key.startsWith(QLatin1String("chat:"))) return {};
    return QUuid::fromString(QStringView(key).mid(5));
}

} // namespace SidebarKey

Sidebar::Sidebar(QWidget* footer, Clock clock, QWidget* parent) : QWidget(parent), m_clock(std::move(clock)) {
    setObjectName(QStringLiteral("sidebar"));
    setMinimumWidth(210);
    setMaximumWidth(320);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 6, 8, 2);
    bar->addStretch(1);
    m_newChat =
        new QAction(kit::symbolIcon(QStringLiteral("square.and.pencil")), QStringLiteral("&New chat"), this);
    m_newChat->setObjectName(QStringLiteral("newChatAction"));
    m_newChat->setShortcut(QKeySequence::New);
    m_newChat->setShortcutContext(Qt::WindowShortcut);
    m_newChat->setToolTip(QStringLiteral("New chat"));
    connect(m_newChat, &QAction::triggered, this, &Sidebar::newChat);
    addAction(m_newChat);
    auto* newChatButton = new QToolButton(this);
    newChatButton->setObjectName(QStringLiteral("newChat"));
    newChatButton->setDefaultAction(m_newChat);
    newChatButton->setAutoRaise(true);
    // A toolbar button, reached by Ctrl+N: it never holds the typing.
    newChatButton->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(newChatButton);
    column->addLayout(bar);

    m_list = new SidebarList(this);
    m_list->setObjectName(QStringLiteral("sidebarList"));
    m_list->setAccessibleName(QStringLiteral("Sidebar"));
    kit::drawsOwnFocus(m_list);
    m_list->setHeaderHidden(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIndentation(0);
    m_list->setRootIsDecorated(false);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setWordWrap(false);
    m_list->setUniformRowHeights(true);
    m_list->setIconSize(QSize(16, 16));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setExpandsOnDoubleClick(false);
    m_list->viewport()->setAutoFillBackground(false);
    applyStyle();

    addPlace(nullptr, QStringLiteral("home"), QStringLiteral("Home"), QStringLiteral("circle.hexagongrid"));
    addPlace(nullptr, QStringLiteral("lab"), QStringLiteral("Lab"), QStringLiteral("testtube.2"));
    addPlace(nullptr, QStringLiteral("routines"), QStringLiteral("Routines"),
             QStringLiteral("text.badge.checkmark"));
    m_health = section(m_list, QStringLiteral("Health"));
    m_health->setData(0, kKeyRole, QStringLiteral("section:health"));
    addPlace(m_health, QStringLiteral("training"), QStringLiteral("Training"), QStringLiteral("figure.run"));
    addPlace(m_health, QStringLiteral("vo2"), QStringLiteral("VO\u2082max"),
             QStringLiteral("heart.text.square"));
    addPlace(m_health, QStringLiteral("bmi"), QStringLiteral("BMI"), QStringLiteral("scalemass"));
    addPlace(m_health, QStringLiteral("sleep"), QStringLiteral("Sleep"), QStringLiteral("bed.double"));
    addPlace(m_health, QStringLiteral("nutrition"), QStringLiteral("Nutrition"),
             QStringLiteral("fork.knife"));
    m_chats = section(m_list, QStringLiteral("Chats"));
    m_chats->setData(0, kKeyRole, QStringLiteral("section:chats"));
    m_health->setExpanded(true);
    for (QTreeWidgetItem* header : {m_health, m_chats})
        header->setToolTip(0, QStringLiteral("Show or hide"));
    showDisclosure(m_health, palette());
    // The chats' section is opened and its arrow drawn once it has rows (setChats).
    connect(m_list, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* it) {
        if (it == m_chats) m_chatsOpen = true;
        showDisclosure(it, palette());
    });
    connect(m_list, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* it) {
        if (it == m_chats) m_chatsOpen = false;
        showDisclosure(it, palette());
    });
    // A click on a section's header opens or closes it; the selection stays.
    // A click on the highlighted row picks its place again.
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* it) {
        const QString key = it->data(0, kKeyRole).toString();
        if (key.startsWith(QLatin1String("section:"))) {
            it->setExpanded(!it->isExpanded());
            return;
        }
        const auto* list = static_cast<SidebarList*>(m_list);
        if (!m_syncing && !key.isEmpty() && key == list->highlightedAtPress && key == current())
            Q_EMIT pickedAgain(key);
    });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &Sidebar::onSelection);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QTreeWidgetItem* it = m_list->itemAt(pos);
        const QUuid id = it ? SidebarKey::chatID(it->data(0, kKeyRole).toString()) : QUuid();
        if (id.isNull()) return;
        QMenu* menu = chatMenu(id);
        auto* list = static_cast<SidebarList*>(m_list);
        list->markMenuRow(it);
        connect(menu, &QMenu::aboutToHide, list, [list] { list->markMenuRow(nullptr); });
        m_rowMenu = menu;
        kit::popUpMenu(menu, m_list, m_list->viewport()->mapToGlobal(pos));
    });
    column->addWidget(m_list, 1);
    if (footer) column->addWidget(footer);
    setChats({});
}

void Sidebar::applyStyle() {
    const QColor accent = kit::Design::selection(palette());
    m_list->setStyleSheet(
        QStringLiteral(
            "QTreeWidget { background: transparent; outline: 0; selection-background-color: transparent; } "
            "QTreeWidget::item { padding: 3px 6px; border-radius: 6px; } "
            "QTreeWidget::item:selected { background: %1; color: white; } "
            "QTreeWidget::branch, QTreeWidget::branch:selected { background: transparent; }")
            .arg(accent.name()));
}

void Sidebar::changeEvent(QEvent* event) {
    if (kit::isPaletteChange(event)) {
        applyStyle();
        const QColor secondary = kit::Design::secondary(QApplication::palette());
        for (QTreeWidgetItemIterator it(m_list); *it; ++it)
            if (!((*it)->flags() & Qt::ItemIsSelectable)) (*it)->setForeground(0, secondary);
        for (QTreeWidgetItem* header : {m_health, m_chats})
            showDisclosure(header, QApplication::palette());
    }
    QWidget::changeEvent(event);
}

void Sidebar::addPlace(QTreeWidgetItem* parent, const QString& key, const QString& title,
                       const QString& symbol) {
    auto* item = parent ? new QTreeWidgetItem(parent, {title}) : new QTreeWidgetItem(m_list, {title});
    item->setIcon(0, kit::symbolIcon(symbol));
    item->setData(0, kKeyRole, key);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

void Sidebar::setChats(const std::vector<SidebarChat>& chats) {
    // The same chats in the same order keep their rows, renamed where a
    // chat's title changed: a row made anew would leave a reader on the one
    // that went (an answer came to the chat the keyboard is on).
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < m_chats->childCount(); ++i)
        rows << m_chats->child(i);
    bool same = !chats.empty() && rows.size() == qsizetype(chats.size());
    for (qsizetype i = 0; same && i < rows.size(); ++i)
        same = rows[i]->data(0, kKeyRole).toString() == SidebarKey::chat(chats[size_t(i)].id);
    m_chatList = chats;
    if (same) {
        bool renamedHere = false;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows[i]->text(0) == chats[size_t(i)].title) continue;
            rows[i]->setText(0, chats[size_t(i)].title);
            renamedHere = renamedHere || rows[i] == m_list->currentItem();
        }
        // Heard by its new name where the keyboard is on it.
        if (renamedHere && m_list->hasFocus()) kit::tellFocusAnew(m_list);
        return;
    }
    // The rows are made anew: a menu open for one of them would act for a row no longer there.
    if (m_rowMenu && m_rowMenu->isVisible()) m_rowMenu->close();
    const QString selected = current();
    m_syncing = true;
    {
        const QSignalBlocker block(m_list);
        qDeleteAll(m_chats->takeChildren());
        if (chats.empty()) {
            auto* none = new QTreeWidgetItem(m_chats, {QStringLiteral("No chats yet")});
            none->setFlags(Qt::ItemIsEnabled);
            none->setForeground(0, kit::Design::secondary(palette()));
            none->setData(0, kKeyRole, QStringLiteral("none"));
        }
        for (const auto& chat : chats) {
            auto* row = new QTreeWidgetItem(m_chats, {chat.title});
            row->setData(0, kKeyRole, SidebarKey::chat(chat.id));
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
        // The view closes a section that loses all its rows: open or close it
        // as the person left it (the arrows follow in setCurrent).
        m_chats->setExpanded(m_chatsOpen);
    }
    m_syncing = false;
    setCurrent(selected);
    m_list->viewport()->update();
    // The keyboard was on a chat's row, made anew in another place (the chat
    // an answer came to goes first): a reader still holds the row that went,
    // and hears of the new one only if told.
    if (const QTreeWidgetItem* at = m_list->currentItem();
        at && at->parent() == m_chats && m_list->hasFocus())
        kit::tellFocusAnew(m_list);
}

QTreeWidgetItem* Sidebar::item(const QString& key) const {
    if (key.isEmpty()) return nullptr;
    for (QTreeWidgetItemIterator it(m_list); *it; ++it)
        if ((*it)->data(0, kKeyRole).toString() == key && ((*it)->flags() & Qt::ItemIsSelectable)) return *it;
    return nullptr;
}

void Sidebar::setCurrent(const QString& key) {
    m_syncing = true;
    {
        const QSignalBlocker block(m_list);
        m_list->clearSelection();
        if (QTreeWidgetItem* it = item(key)) {
            it->setSelected(true);
            m_list->setCurrentItem(it, 0, QItemSelectionModel::NoUpdate);
            // A chat's row kept as it was is current already: shown all the
            // same (a new chat asked for while the empty one shows).
            if (it->parent() == m_chats) m_list->scrollToItem(it);
        }
    }
    // The current row's section opens to show it, with the signals blocked:
    // the arrows are drawn from what the rows do now.
    m_chatsOpen = m_chats->isExpanded();
    for (QTreeWidgetItem* header : {m_health, m_chats})
        showDisclosure(header, palette());
    m_syncing = false;
    m_list->viewport()->update();
}

QString Sidebar::current() const {
    const auto selected = m_list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(0, kKeyRole).toString();
}

QMenu* Sidebar::chatMenu(const QUuid& id) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("chatMenu"));
    QAction* del = menu->addAction(kit::symbolIcon(QStringLiteral("trash")), QStringLiteral("Delete"));
    del->setObjectName(QStringLiteral("deleteChat"));
    connect(del, &QAction::triggered, this, [this, id] { Q_EMIT deleteChat(id); });
    return menu;
}

QString Sidebar::chatToolTip(const QUuid& id, const QDateTime& now) const {
    for (const auto& chat : m_chatList)
        if (chat.id == id) return ConversationText::formattedSessionDate(chat.updatedAt, now);
    return {};
}

void Sidebar::onSelection() {
    if (m_syncing) return;
    Q_EMIT picked(current());
}

} // namespace vitrel
