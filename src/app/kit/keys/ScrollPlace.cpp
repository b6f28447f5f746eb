/*
 * Notes the scroll values of the nearest scroll area around a widget, and optionally the height of
 * a control in its view, then puts them back twice: at once, and again from the event loop.
 */
#include "app/kit/keys/ScrollPlace.h"

#include <QMetaObject>
#include <QPoint>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace vitrel::kit {

ScrollPlace::ScrollPlace(QWidget* inside, QWidget* at) {
    // A page being made, or off screen, has no place to keep yet.
    if (!inside || !inside->isVisible()) return;
    for (QWidget* w = inside ? inside->parentWidget() : nullptr; w && !m_area; w = w->parentWidget())
        m_area = qobject_cast<QScrollArea*>(w);
    if (!m_area) return;
    m_value = m_area->verticalScrollBar()->value();
    m_sideways = m_area->horizontalScrollBar()->value();
    if (at && m_area->viewport()->isAncestorOf(at)) m_at = at->mapTo(m_area->viewport(), QPoint()).y();
}

void ScrollPlace::restore(QWidget* held, QScrollArea* instead) const {
    const QPointer<QScrollArea> area = m_area ? m_area.data() : instead;
    if (!area) return;
    // Values are captured by copy, so the queued run does not need this object to be alive.
    const auto put = [area, value = m_value, sideways = m_sideways, at = m_at](QWidget* held) {
        if (!area) return;
        area->horizontalScrollBar()->setValue(sideways);
        QScrollBar* bar = area->verticalScrollBar();
        bar->setValue(value);
        // With `at` 120 and `held` now at 150, a bar at 400 goes to 430, which lifts `held` back
        // to 120.
        if (held && at && area->viewport()->isAncestorOf(held))
            bar->setValue(bar->value() + held->mapTo(area->viewport(), QPoint()).y() - *at);
    };
    put(held);
    // A bar clamps to its range, so the first try can fall short while the page is.
    QMetaObject::invokeMethod(
        area.data(),
        [put, held = QPointer<QWidget>(held), wanted = held != nullptr] {
            // Drawn again since: that drawing keeps the place itself.
            if (wanted && !held) return;
            put(held);
        },
        Qt::QueuedConnection);
}

} // namespace vitrel::kit
