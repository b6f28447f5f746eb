/*
 * Lays out its items in two equal columns or in one stack, as sideBySide() decides for the width
 * at hand. heightForWidth() measures and setGeometry() places with the same column width and the
 * same itemHeight(), so the height asked for matches the height used; change them together.
 */
#include "app/kit/EditorColumns.h"

#include <QWidget>

#include <algorithm>

namespace vitrel {

namespace {

// The width an unconstrained layout is measured at.
constexpr int kIdealWidth = 800;

} // namespace

EditorColumns::EditorColumns(int spacing, int stackBelow, QWidget* parent)
    : QLayout(parent), m_gap(spacing), m_stackBelow(stackBelow) {
    setContentsMargins(0, 0, 0, 0);
}

EditorColumns::~EditorColumns() {
    // The layout owns its items; takeAt() hands each one over and returns null once the list is
    // empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

bool EditorColumns::sideBySide(int width) const {
    return m_items.size() == 2 && width >= m_stackBelow;
}

void EditorColumns::addItem(QLayoutItem* item) {
    m_items.append(item);
    invalidate();
}

QLayoutItem* EditorColumns::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* EditorColumns::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

int EditorColumns::itemHeight(const QLayoutItem* item, int width) {
    if (item->hasHeightForWidth()) return item->heightForWidth(width);
    return item->sizeHint().height();
}

int EditorColumns::heightForWidth(int width) const {
    if (sideBySide(width)) {
        // Whole pixels: a width of 801 with a gap of 20 gives two columns of 390 and leaves one
        // pixel free at the right.
        const int column = (width - m_gap) / 2;
        return std::max(itemHeight(m_items[0], column), itemHeight(m_items[1], column));
    }
    int height = 0;
    for (const QLayoutItem* item : m_items)
        height += itemHeight(item, width);
    // One gap fewer than there are items, and none for an empty layout.
    return height + m_gap * std::max<int>(0, int(m_items.size()) - 1);
}

QSize EditorColumns::sizeHint() const {
    return {kIdealWidth, heightForWidth(kIdealWidth)};
}

QSize EditorColumns::minimumSize() const {
    int width = 0;
    for (const QLayoutItem* item : m_items)
        width = std::max(width, item->minimumSize().width());
    // The widest item sets the minimum, since a narrow layout can stack. The height is left at 0
    // because it depends on the width.
    return {width, 0};
}

void EditorColumns::setGeometry(const QRect& rect) {
    // The base class stores the rectangle that geometry() reports.
    QLayout::setGeometry(rect);
    if (sideBySide(rect.width())) {
        const int column = (rect.width() - m_gap) / 2;
        m_items[0]->setGeometry(QRect(rect.x(), rect.y(), column, rect.height()));
        m_items[1]->setGeometry(QRect(rect.x() + column + m_gap, rect.y(), column, rect.height()));
        return;
    }
    int y = rect.y();
    for (QLayoutItem* item : m_items) {
        const int height = itemHeight(item, rect.width());
        item->setGeometry(QRect(rect.x(), y, rect.width(), height));
        y += height + m_gap;
    }
}

} // namespace vitrel
