#include "app/kit/keys/TabOrder.h"

#include <QGridLayout>
#include <QLayout>
#include <QLayoutItem>
#include <QList>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>
#include <tuple>

namespace vitrel::kit {

QList<QLayoutItem*> itemsInOrder(QLayout* layout) {
    QList<QLayoutItem*> items;
    for (int i = 0; i < layout->count(); ++i)
        if (QLayoutItem* item = layout->itemAt(i)) items << item;
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        const auto cell = [grid](QLayoutItem* item) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(grid->indexOf(item), &row, &column, &rows, &columns);
            return std::tuple(row, column);
        };
        std::stable_sort(items.begin(), items.end(),
                         [&](QLayoutItem* a, QLayoutItem* b) { return cell(a) < cell(b); });
    }
    return items;
}

namespace {

void collectStops(QWidget* w, QList<QWidget*>& stops);

bool holds(QLayout* layout, const QWidget* w) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item && (item->widget() == w || (item->layout() && holds(item->layout(), w)))) return true;
    }
    return false;
}

void collectStops(QLayout* layout, QList<QWidget*>& stops) {
    for (QLayoutItem* item : itemsInOrder(layout)) {
        if (QWidget* w = item->widget())
            collectStops(w, stops);
        else if (QLayout* inner = item->layout())
            collectStops(inner, stops);
    }
}

// The stops inside `w`, which is a control itself when `stop`.
void collectInside(QWidget* w, bool stop, QList<QWidget*>& stops) {
    if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
        if (scroll->widget()) collectStops(scroll->widget(), stops);
    } else if (QLayout* layout = w->layout()) {
        collectStops(layout, stops);
        // Widgets laid over the others, outside the layout: after them.
        for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!holds(layout, child)) collectStops(child, stops);
    } else if (!stop) {
        // A holder that places its widgets itself: in the order they came.
        // (A control's own parts, a combo box's or a spin box's, are its own.)
        for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            collectStops(child, stops);
    }
}

void collectStops(QWidget* w, QList<QWidget*>& stops) {
    if (w->isWindow()) return; // a popup of its own
    // A control whose focus goes to another is no stop of its own. One that
    // takes the focus only by a click or from the program (a segment not
    // chosen, a reader's "move here") is put in its place all the same:
    // Tab goes on from where it stands, and it keeps that place for when
    // it becomes a stop (the segment chosen).
    const bool stop = w->focusPolicy() != Qt::NoFocus && !w->focusProxy();
    if (stop) stops << w;
    collectInside(w, stop, stops);
}

} // namespace

void tabInLayoutOrder(QWidget* area) {
    if (!area) return;
    QList<QWidget*> stops;
    collectInside(area, false, stops);
    if (stops.isEmpty()) return;
    // Qt's chain is a ring, and it takes stops that already follow one
    // another round the ring as set: in a window of its own, controls made
    // before the first stop (a sheet's buttons, made once, before its notes
    // made anew) would stay at the start, where Tab from the window as it
    // opens goes first. The window joins the ring while its first stop is
    // put right after it, and takes no focus again afterwards.
    const bool window = area->isWindow() && area->focusPolicy() == Qt::NoFocus;
    if (window) {
        area->setFocusPolicy(Qt::TabFocus);
        QWidget::setTabOrder(area, stops.first());
    }
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
    if (window) area->setFocusPolicy(Qt::NoFocus);
}

} // namespace vitrel::kit
