#pragma once

#include "home/HomeBoard.h"

#include <QLayout>
#include <QWidget>

#include <array>
#include <optional>

namespace vitrel {

class AreaPanel;
class BaguaMap;
class HomeModel;
class MapLegend;

// The row of the map column (the map above its legend) and the area panel:
// side by side at the largest map size that fits the width, else the map at
// full size with the panel underneath at the full width.
class MapRowLayout : public QLayout {
    Q_OBJECT
public:
    static constexpr std::array<int, 4> kSizes = {600, 520, 440, 380};
    static constexpr int kSpacing = 24;
    static constexpr int kLegendGap = 10;

    // The map size of the first side-by-side arrangement that fits `width`;
    // none: stack the panel under the map.
    static std::optional<int> mapSize(int width, int legendWidth, bool panel);

    MapRowLayout(BaguaMap* map, MapLegend* legend, QWidget* parent);
    ~MapRowLayout() override;

    // Replaces the panel (none: no panel).
    void setPanel(QWidget* panel);
    QWidget* panel() const;
    // The arrangement of the last layout: a map size, or none when stacked.
    std::optional<int> arranged() const { return m_arranged; }

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    int legendWidth() const;
    int columnHeight(int size) const;
    int arrange(const QRect& rect, bool place);

    // The items in order: map, legend, then the panel when there is one.
    QList<QLayoutItem*> m_items;
    QLayoutItem* m_map = nullptr;
    QLayoutItem* m_legend = nullptr;
    QLayoutItem* m_panel = nullptr;
    std::optional<int> m_arranged;
};

// The map view below the heading block: the fitting map row, then the
// opposite sides.
class MapView : public QWidget {
    Q_OBJECT
public:
    MapView(const HomeBoard& home, HomeModel& model, QWidget* parent = nullptr);

    BaguaMap* map() const { return m_map; }
    MapRowLayout* row() const { return m_row; }
    AreaPanel* panel() const;

    // Shows the area the person picked (or the default one) on the map and in the panel.
    void showSelection();

private:
    HomeBoard m_board;
    HomeModel& m_model;
    BaguaMap* m_map = nullptr;
    MapRowLayout* m_row = nullptr;
    std::optional<HomeBoard::Kind> m_panelKind;
    bool m_hasPanel = false;
};

} // namespace vitrel
