#pragma once

#include <QLayout>
#include <QList>

namespace vitrel::kit {

// The bookkeeping of a custom layout: its items in order, owned and deleted
// with it. Subclasses measure and place them.
class ItemListLayout : public QLayout {
    Q_OBJECT
public:
    explicit ItemListLayout(QWidget* parent = nullptr);
    ~ItemListLayout() override;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return int(m_items.size()); }

    // The height an item needs at that width.
    static int itemHeight(const QLayoutItem* item, int width);

protected:
    const QList<QLayoutItem*>& items() const { return m_items; }

private:
    QList<QLayoutItem*> m_items;
};

} // namespace vitrel::kit
