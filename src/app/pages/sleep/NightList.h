#pragma once

#include "health/SleepNights.h"

#include <QStyledItemDelegate>

#include <vector>

class QListWidget;

namespace vitrel {

// Draws one row of the night list: the day over its detail line, and the
// night's stage bar at the trailing end. The night is the row's index into
// the nights the list was filled from.
class NightRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kDateRole = Qt::UserRole;
    static constexpr int kDetailRole = Qt::UserRole + 1;

    NightRowDelegate(const std::vector<SleepNight>* nights, QObject* parent);
    void setNights(const std::vector<SleepNight>* nights) { m_nights = nights; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const std::vector<SleepNight>* m_nights;
};

// Fills `list` with one row per night, in their order.
void fillNightList(QListWidget* list, const std::vector<SleepNight>& nights);

} // namespace vitrel
