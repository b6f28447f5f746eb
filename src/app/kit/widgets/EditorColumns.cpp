/*
 * Switches between two equal columns and a stack, with sideBySide() as the one test behind both
 * measuring and placing. Because heightForWidth() and setGeometry() share that test and the same
 * column width, the height promised for a width is the one the items need when placed.
 */
#include "app/kit/widgets/EditorColumns.h"

#include <QWidget>

#include <algorithm>

namespace vitrel::kit {

namespace {

// The width an unconstrained layout is measured at.
constexpr int kIdealWidth = 800;

} // namespace

EditorColumns::EditorColumns(int spacing, int stackBelow, QWidget* parent)
    : ItemListLayout(parent), m_gap(spacing), m_stackBelow(stackBelow) {}

bool EditorColumns::sideBySide(int width) const {
    return items().size() == 2 && width >= m_stackBelow;
}

int EditorColumns::heightForWidth(int width) const {
    if (sideBySide(width)) {
        // The gap comes off first: 820 wide with a gap of 20 gives two columns of 400. An odd
        // pixel left over stays unused at the right.
        const int column = (width - m_gap) / 2;
        return std::max(itemHeight(items()[0], column), itemHeight(items()[1], column));
    }
    int height = 0;
    for (const QLayoutItem* item : items())
        height += itemHeight(item, width);
    // Gaps lie only between items, so three items take two; the floor keeps an empty layout at 0.
    return height + m_gap * std::max<int>(0, int(items().size()) - 1);
}

QSize EditorColumns::sizeHint() const {
    return {kIdealWidth, heightForWidth(kIdealWidth)};
}

QSize EditorColumns::minimumSize() const {
    int width = 0;
    for (const QLayoutItem* item : items())
        width = std::max(width, item->minimumSize().width());
    // No minimum height is claimed here, since the height needed depends on the width granted.
    return {width, 0};
}

void EditorColumns::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    if (sideBySide(rect.width())) {
        const int column = (rect.width() - m_gap) / 2;
        items()[0]->setGeometry(QRect(rect.x(), rect.y(), column, rect.height()));
        items()[1]->setGeometry(QRect(rect.x() + column + m_gap, rect.y(), column, rect.height()));
        return;
    }
    int y = rect.y();
    for (QLayoutItem* item : items()) {
        const int height = itemHeight(item, rect.width());
        item->setGeometry(QRect(rect.x(), y, rect.width(), height));
        y += height + m_gap;
    }
}

} // namespace vitrel::kit
