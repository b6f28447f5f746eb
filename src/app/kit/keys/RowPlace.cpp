/*
 * Keeps a control's place as structure, so that it can be looked up after the control itself is
 * gone. The constructor records the index path through the holder's layouts, the control's exact
 * class and its rank, then the class and name of each widget from the holder up to the window.
 * `find` replays this from the innermost recorded widget still on show, and picks the holder by
 * its rank among those alike. Both sides count with the same two helpers, so a changed filter
 * there shifts both ranks. The place must be taken while the control is still on show.
 */
#include "app/kit/keys/RowPlace.h"

#include "app/kit/keys/TabOrder.h"

#include <QLayout>
#include <QLayoutItem>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace vitrel::kit {

namespace {

// Whether `w` is on show in `window`.
bool onShowIn(const QWidget* w, const QWidget* window) {
    return w && w->window() == window && (w == window || w->isVisibleTo(window)) && window->isVisible();
}

// The way from `layout` to the layout that holds `w` as an item of its own:
// the index of the item taken at each step.
std::optional<QList<int>> wayTo(QLayout* layout, const QWidget* w) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (!item) continue;
        if (item->widget() == w) return QList<int>();
        if (QLayout* inner = item->layout())
            if (std::optional<QList<int>> way = wayTo(inner, w)) {
                // The innermost index is found first, so outer ones go in front: item 1 of the
                // layout at item 2 gives {2, 1} for a row there. An empty path means the row is
                // `layout` itself.
                way->prepend(i);
                return way;
            }
    }
    return std::nullopt;
}

QLayout* follow(QLayout* layout, const QList<int>& way) {
    for (const int i : way) {
        QLayoutItem* item = layout ? layout->itemAt(i) : nullptr;
        // A missing item or one that is no layout turns the rest of the way null, which `ofKind`
        // answers with an empty list.
        layout = item ? item->layout() : nullptr;
    }
    return layout;
}

// The controls of `kind` that `row` holds as items of their own, in reading
// order, that can take the keyboard in `window`.
QList<QWidget*> ofKind(QLayout* row, const QMetaObject* kind, const QWidget* window) {
    QList<QWidget*> found;
    if (!row) return found;
    for (QLayoutItem* item : itemsInOrder(row))
        if (QWidget* w = item->widget(); w && w->metaObject() == kind && onShowIn(w, window) &&
                                         w->isEnabled() && w->focusPolicy() != Qt::NoFocus)
            found << w;
    return found;
}

} // namespace

RowPlace::RowPlace(QWidget* control) {
    QWidget* holder = control && !control->isWindow() ? control->parentWidget() : nullptr;
    if (!holder || !holder->layout()) return;
    const std::optional<QList<int>> way = wayTo(holder->layout(), control);
    if (!way) return;
    QWidget* window = control->window();
    m_kind = control->metaObject();
    m_rank = ofKind(follow(holder->layout(), *way), m_kind, window).indexOf(control);
    // The rank stays -1 for a control that is hidden, disabled or takes no focus, and `find` then
    // gives null.
    if (m_rank < 0) return;
    m_way = *way;
    for (QWidget* at = holder; at; at = at->isWindow() ? nullptr : at->parentWidget())
        m_around << Around{at, at->metaObject(), at->objectName()};
    m_around.front().holderRank = 0;
    // `holdersAlike` reads the levels below `up`, so the whole chain is filled before any rank is
    // taken.
    for (qsizetype up = 1; up < m_around.size(); ++up)
        m_around[up].holderRank = holdersAlike(m_around[up].widget, up).indexOf(holder);
}

QList<QWidget*> RowPlace::holdersAlike(QWidget* around, qsizetype up) const {
    const Around& holder = m_around.front();
    QList<QWidget*> found;
    const QWidget* window = around->window();
    for (QWidget* w : around->findChildren<QWidget*>(holder.name)) {
        if (w->metaObject() != holder.kind || !onShowIn(w, window)) continue;
        const QWidget* at = w->parentWidget();
        qsizetype step = 1;
        for (; step < up && at && at->metaObject() == m_around[step].kind &&
               at->objectName() == m_around[step].name;
             ++step)
            at = at->parentWidget();
        // With `up` 1 the parent must be `around` itself; with 2 the parent must match level 1 and
        // the grandparent be `around`.
        if (step == up && at == around) found << w;
    }
    return found;
}

QWidget* RowPlace::find(QWidget* window) const {
    if (m_rank < 0 || !window) return nullptr;
    for (qsizetype up = 0; up < m_around.size(); ++up) {
        QWidget* around = m_around[up].widget;
        if (!onShowIn(around, window)) continue;
        // The innermost widget around it still on show holds the row's holder, or is it.
        QWidget* holder = around;
        if (up > 0) {
            const QList<QWidget*> alike = holdersAlike(around, up);
            const qsizetype rank = m_around[up].holderRank;
            if (rank < 0 || rank >= alike.size()) return nullptr;
            holder = alike[rank];
        }
        const QList<QWidget*> row = ofKind(follow(holder->layout(), m_way), m_kind, window);
        if (row.isEmpty()) return nullptr;
        // Rank 1 of four, once removed, gives the control now at 1; rank 3 in a row left with
        // three gives index 2.
        return row[std::min(m_rank, row.size() - 1)];
    }
    return nullptr;
}

} // namespace vitrel::kit
