/*
 * Arranges items in rows of equal columns, with the column count derived from the width. One
 * routine, place(), walks the rows both to measure and to move, so heightForWidth() and
 * setGeometry() cannot drift apart. Both passes take the spacing stored in the base layout by the
 * constructor.
 */
#include "app/kit/widgets/FlowGrid.h"

#include <QLayout>
#include <QLayoutItem>

#include <algorithm>

namespace vitrel::kit {

FlowGrid::FlowGrid(int minColumn, int spacing, QWidget* parent)
    : ItemListLayout(parent), m_minColumn(minColumn) {
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

int FlowGrid::columns(int width) const {
    // Adding one gap to the width pairs each column with a gap. With columns of at least 200 and a
    // gap of 10, 620 gives 630 / 210 = 3 and 619 gives 2. A width below one column still yields
    // one.
    return std::max(1, (width + spacing()) / (m_minColumn + spacing()));
}

QSize FlowGrid::sizeHint() const {
    // This width holds exactly two columns.
    const int width = m_minColumn * 2 + spacing();
    return {width, heightForWidth(width)};
}

QSize FlowGrid::minimumSize() const {
    // The height comes from heightForWidth at the width granted: measured at
    // one column here, it would hold a scrolling page at that height and leave
    // a blank run-out below the grid.
    QSize size(m_minColumn, 0);
    for (const QLayoutItem* item : items())
        if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    return size;
}

int FlowGrid::heightForWidth(int width) const {
    return place(QRect(0, 0, width, 0), false);
}

void FlowGrid::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    place(rect, true);
}

int FlowGrid::place(const QRect& rect, bool apply) const {
    const QList<QLayoutItem*>& all = items();
    if (all.isEmpty()) return 0;
    const int cols = columns(rect.width());
    const int gap = spacing();
    // Columns share the width left after the gaps: 640 with three columns and a gap of 10 gives
    // 620 / 3 = 206, and the 2 spare pixels stay at the right.
    const int colWidth = std::max(1, (rect.width() - gap * (cols - 1)) / cols);
    int y = rect.y();
    for (qsizetype start = 0; start < all.size(); start += cols) {
        int rowHeight = 0;
        for (qsizetype i = start; i < std::min<qsizetype>(start + cols, all.size()); ++i) {
            QLayoutItem* item = all[i];
            const int h = itemHeight(item, colWidth);
            rowHeight = std::max(rowHeight, h);
        }
        for (qsizetype i = start; i < std::min<qsizetype>(start + cols, all.size()); ++i) {
            QLayoutItem* item = all[i];
            const int h = itemHeight(item, colWidth);
            if (apply) item->setGeometry(QRect(rect.x() + int(i - start) * (colWidth + gap), y, colWidth, h));
        }
        y += rowHeight + gap;
    }
    // The loop adds a gap after the last row too, which is taken off again here.
    return y - gap - rect.y();
}

} // namespace vitrel::kit
