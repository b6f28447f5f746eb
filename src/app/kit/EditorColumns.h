#pragma once

#include <QLayout>
#include <QList>

namespace vitrel {

// Two widgets side by side in equal columns once the width reaches
// `stackBelow`, else one above the other; any other number of widgets always
// stacks. Side by side, both take the height of the taller one. Its height
// follows its width, so wrapping texts inside are never cut.
class EditorColumns : public QLayout {
    Q_OBJECT
public:
    EditorColumns(int spacing, int stackBelow, QWidget* parent = nullptr);
    ~EditorColumns() override;

    // True when `width` puts exactly two widgets side by side.
    bool sideBySide(int width) const;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return int(m_items.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

    // The height an item needs at that width.
    static int itemHeight(const QLayoutItem* item, int width);

private:
    int m_gap;
    int m_stackBelow;
    QList<QLayoutItem*> m_items;
};

} // namespace vitrel
