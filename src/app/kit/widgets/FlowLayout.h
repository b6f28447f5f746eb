#pragma once

#include "app/kit/widgets/ItemListLayout.h"

namespace vitrel::kit {

// Widgets left to right at their preferred sizes, wrapping to a new line when
// the next one would not fit; each line's items centred on the line.
class FlowLayout : public ItemListLayout {
    Q_OBJECT
public:
    FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget* parent = nullptr);
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in `rect`; moves them only when `apply` is true.
    int arrange(const QRect& rect, bool apply) const;

    int m_hSpace;
    int m_vSpace;
};

} // namespace vitrel::kit
