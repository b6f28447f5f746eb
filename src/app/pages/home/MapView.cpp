/*
 * Shows the map with its legend, the panel of the selected area and the opposite sides, and picks
 * an arrangement by the width. A pick on the map goes to the model, whose change signal leads to
 * showSelection, which updates the map and swaps the panel in the row layout. The layout runs one
 * routine for both measuring and placing, so the height it reports comes from the same arithmetic
 * as the positions it sets.
 */
#include "app/pages/home/MapView.h"

#include "app/model/HomeModel.h"
#include "app/pages/home/AreaPanel.h"
#include "app/pages/home/BaguaMap.h"
#include "app/pages/home/MapLegend.h"
#include "app/pages/home/OppositeSides.h"

#include <QVBoxLayout>

#include <algorithm>

namespace vitrel {

// ---- The fitting row ----

std::optional<int> MapRowLayout::mapSize(int width, int legendWidth, bool panel) {
    // Sizes are tried from largest to smallest. Without a panel, a width of 500 and a legend of
    // 450 need 600, 520 and then 450, so the result is 440.
    for (int size : kSizes) {
        const int need = std::max(size, legendWidth) + (panel ? kSpacing + AreaPanel::kWidth : 0);
        if (width >= need) return size;
    }
    return std::nullopt;
}

MapRowLayout::MapRowLayout(BaguaMap* map, MapLegend* legend, QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    addChildWidget(map);
    addChildWidget(legend);
    m_map = new QWidgetItem(map);
    m_legend = new QWidgetItem(legend);
    m_items = {m_map, m_legend};
}

MapRowLayout::~MapRowLayout() {
    qDeleteAll(m_items);
}

void MapRowLayout::setPanel(QWidget* panel) {
    if (m_panel) {
        QWidget* old = m_panel->widget();
        // The item leaves the list before it is deleted, as the destructor deletes whatever the
        // list still holds. Deleting the item leaves its widget alive.
        m_items.removeOne(m_panel);
        delete m_panel;
        m_panel = nullptr;
        // Its own button may be what led here: it goes once the event is done.
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    if (panel) {
        addChildWidget(panel);
        m_panel = new QWidgetItem(panel);
        m_items.append(m_panel);
        panel->show();
    }
    invalidate();
}

QWidget* MapRowLayout::panel() const {
    return m_panel ? m_panel->widget() : nullptr;
}

void MapRowLayout::addItem(QLayoutItem* item) {
    // Only the map, the legend and the panel take part.
    delete item;
}

int MapRowLayout::count() const {
    return int(m_items.size());
}

QLayoutItem* MapRowLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

// Ownership passes to the caller. The matching pointer is cleared too, so later measuring treats
// that part as absent instead of using an item the layout no longer owns.
QLayoutItem* MapRowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    if (item == m_map) m_map = nullptr;
    if (item == m_legend) m_legend = nullptr;
    if (item == m_panel) m_panel = nullptr;
    return item;
}

int MapRowLayout::legendWidth() const {
    return m_legend ? m_legend->sizeHint().width() : 0;
}

int MapRowLayout::columnHeight(int size) const {
    return size + (m_legend ? kLegendGap + m_legend->sizeHint().height() : 0);
}

QSize MapRowLayout::sizeHint() const {
    const int width = std::max(kSizes.front(), legendWidth()) + (m_panel ? kSpacing + AreaPanel::kWidth : 0);
    return {width, heightForWidth(width)};
}

QSize MapRowLayout::minimumSize() const {
    // The panel does not widen the minimum, because it can go under the map.
    const int width = std::max(kSizes.back(), legendWidth());
    return {width, heightForWidth(width)};
}

int MapRowLayout::heightForWidth(int width) const {
    // With place false, arrange sets no geometry and leaves m_arranged alone, so this const call
    // does not alter the layout.
    return const_cast<MapRowLayout*>(this)->arrange(QRect(0, 0, width, 0), false);
}

void MapRowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int MapRowLayout::arrange(const QRect& rect, bool place) {
    const auto size = mapSize(rect.width(), legendWidth(), m_panel != nullptr);
    const int edge = size.value_or(kSizes.front());
    // The wider of map and legend sets the column, and the other is centred in it: a 440 map over
    // a 450 legend starts 5 pixels in.
    const int column = std::max(edge, legendWidth());
    if (place) {
        m_arranged = size;
        if (m_map) m_map->setGeometry(QRect(rect.left() + (column - edge) / 2, rect.top(), edge, edge));
        if (m_legend) {
            const QSize legend = m_legend->sizeHint();
            m_legend->setGeometry(QRect(rect.left() + (column - legend.width()) / 2, rect.top() + edge + kLegendGap,
                                        legend.width(), legend.height()));
        }
    }
    int height = columnHeight(edge);
    if (!m_panel) return height;
    if (size) {
        const int panelHeight = m_panel->heightForWidth(AreaPanel::kWidth);
        if (place)
            m_panel->setGeometry(QRect(rect.left() + column + kSpacing, rect.top(), AreaPanel::kWidth,
                                       std::max(panelHeight, m_panel->minimumSize().height())));
        return std::max(height, panelHeight);
    }
    const int panelHeight = m_panel->heightForWidth(rect.width());
    if (place) m_panel->setGeometry(QRect(rect.left(), rect.top() + height + kSpacing, rect.width(), panelHeight));
    return height + kSpacing + panelHeight;
}

// ---- The map view ----

MapView::MapView(const HomeBoard& home, HomeModel& model, QWidget* parent)
    : QWidget(parent), m_board(home), m_model(model) {
    setObjectName(QStringLiteral("mapView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);
    auto* rowHost = new QWidget(this);
    rowHost->setObjectName(QStringLiteral("mapRow"));
    m_map = new BaguaMap(rowHost);
    m_row = new MapRowLayout(m_map, new MapLegend(rowHost), rowHost);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    rowHost->setSizePolicy(policy);
    column->addWidget(rowHost);
    column->addWidget(new OppositeSides(m_board, this));
    connect(m_map, &BaguaMap::picked, &m_model, [this](HomeBoard::Kind kind) { m_model.setSelected(kind); });
    connect(&m_model, &HomeModel::selectedChanged, this, &MapView::showSelection);
    showSelection();
}

AreaPanel* MapView::panel() const {
    return qobject_cast<AreaPanel*>(m_row->panel());
}

void MapView::showSelection() {
    const HomeBoard::Area* shown = HomeModel::shownArea(m_board, m_model.selected());
    const auto kind = shown ? std::optional(shown->kind) : std::nullopt;
    m_map->setBoard(m_board, kind);
    // m_hasPanel tells the first call from a later one: without it, an initial selection of no
    // area would equal the empty m_panelKind. An unchanged area keeps its panel widget, while the
    // map above still gets the board.
    if (m_hasPanel && m_panelKind == kind) return;
    m_panelKind = kind;
    m_hasPanel = true;
    // The panel is created without a parent; the layout adopts it in setPanel.
    m_row->setPanel(shown ? new AreaPanel(*shown, m_board.asOf, m_model) : nullptr);
}

} // namespace vitrel
