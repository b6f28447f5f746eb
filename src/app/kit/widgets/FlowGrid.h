#pragma once

#include "app/kit/widgets/ItemListLayout.h"

#include <QSize>
#include <QWidget>

namespace vitrel::kit {

// Equal columns, as many as fit at `minColumn` wide; items fill rows in order
// and sit at the top of their cells. Its height follows the width it is given
// (heightForWidth); its minimum is one item's.
class FlowGrid : public ItemListLayout {
public:
    FlowGrid(int minColumn, int spacing, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    int columns(int width) const;

private:
    int place(const QRect& rect, bool apply) const;

    int m_minColumn;
};

} // namespace vitrel::kit
