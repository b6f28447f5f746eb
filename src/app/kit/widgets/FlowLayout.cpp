/*
 * Flows items into lines at their preferred sizes, leaving empty ones out. The work is in
 * arrange(), which heightForWidth() runs as a dry measure and setGeometry() runs to move the
 * items, so both see the same line breaks. The preferred size assumes everything on a single line.
 */
#include "app/kit/widgets/FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace vitrel::kit {

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget* parent)
    : ItemListLayout(parent), m_hSpace(horizontalSpacing), m_vSpace(verticalSpacing) {}

int FlowLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items()) {
        if (item->isEmpty()) continue;
        // The gap is added only once something stands before the item.
        width += (width > 0 ? m_hSpace : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    return {width, height};
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items())
        if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    return size;
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    // Split into lines first, so each line can be centred on its own height.
    QList<QList<QLayoutItem*>> lines(1);
    int x = 0;
    for (QLayoutItem* item : items()) {
        if (item->isEmpty()) continue;
        const int w = item->sizeHint().width();
        // Testing x first keeps an item wider than the whole rectangle from leaving a blank line
        // before it. With a width of 100 and a gap of 8, items of 40, 40 and 30 reach 88, then
        // 126, so the third wraps.
        if (x > 0 && x + m_hSpace + w > rect.width()) {
            lines.append(QList<QLayoutItem*>());
            x = 0;
        }
        x += (x > 0 ? m_hSpace : 0) + w;
        lines.last().append(item);
    }
    int y = rect.y();
    for (const QList<QLayoutItem*>& line : lines) {
        if (line.isEmpty()) continue;
        int lineHeight = 0;
        for (const QLayoutItem* item : line)
            lineHeight = std::max(lineHeight, item->sizeHint().height());
        int left = rect.x();
        for (QLayoutItem* item : line) {
            const QSize hint = item->sizeHint();
            // An item wider than the rectangle is narrowed to it.
            const int w = std::min(hint.width(), rect.width());
            if (apply) item->setGeometry(QRect(left, y + (lineHeight - hint.height()) / 2, w, hint.height()));
            left += w + m_hSpace;
        }
        y += lineHeight + m_vSpace;
    }
    // Takes off the gap after the last line; with no items that would go negative, hence the floor
    // at 0.
    return std::max(0, y - rect.y() - m_vSpace);
}

} // namespace vitrel::kit
