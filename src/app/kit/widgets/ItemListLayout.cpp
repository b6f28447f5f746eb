/*
 * Keeps a layout's items in the order they were added and invalidates the layout whenever the list
 * changes, so the next pass measures afresh.
 */
#include "app/kit/widgets/ItemListLayout.h"

namespace vitrel::kit {

ItemListLayout::ItemListLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
}

ItemListLayout::~ItemListLayout() {
    // takeAt gives null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void ItemListLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
    invalidate();
}

// An index out of range gives null, as Qt expects when it walks a layout by counting up.
QLayoutItem* ItemListLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* ItemListLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) return nullptr;
    // From here the caller owns the item; the destructor will no longer delete it.
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

int ItemListLayout::itemHeight(const QLayoutItem* item, int width) {
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

} // namespace vitrel::kit
