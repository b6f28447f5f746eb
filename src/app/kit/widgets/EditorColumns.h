#pragma once

#include "app/kit/widgets/ItemListLayout.h"

namespace vitrel::kit {

// Two widgets side by side in equal columns once the width reaches
// `stackBelow`, else one above the other; any other number of widgets always
// stacks. Side by side, both take the height of the taller one. Its height
// follows its width, so wrapping texts inside are never cut.
class EditorColumns : public ItemListLayout {
    Q_OBJECT
public:
    EditorColumns(int spacing, int stackBelow, QWidget* parent = nullptr);

    // True when `width` puts exactly two widgets side by side.
    bool sideBySide(int width) const;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    int m_gap;
    int m_stackBelow;
};

} // namespace vitrel::kit
