#include "app/kit/keys/FocusPlace.h"

#include "app/kit/keys/FocusRing.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QScrollArea>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace vitrel::kit {

namespace {

constexpr char kPlaceName[] = "vitrelPlaceName";
constexpr char kCurrent[] = "vitrelCurrentControl";

// Where `w` stands in `area` as the page is laid out, whatever its scrolling
// areas show now: a column scrolled down leaves its first control first.
QPoint readingPlace(const QWidget* w, const QWidget* area) {
    QPoint at;
    for (const QWidget* p = w; p && p != area; p = p->parentWidget()) {
        const QWidget* viewport = p->parentWidget();
        const auto* scroll = viewport ? qobject_cast<const QScrollArea*>(viewport->parentWidget()) : nullptr;
        if (!scroll || scroll->widget() != p) at += p->pos();
    }
    return at;
}

} // namespace

void setPlaceName(QWidget* control, const QString& name) {
    control->setProperty(kPlaceName, name);
}

QString placeName(const QWidget* control) {
    const QVariant name = control->property(kPlaceName);
    return name.isValid() ? name.toString() : control->accessibleName();
}

QWidget* firstTabStop(QWidget* area) {
    if (!area) return nullptr;
    for (QWidget* w = area->nextInFocusChain(); w && w != area; w = w->nextInFocusChain())
        if (area->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(area) && !w->focusProxy())
            return w;
    return nullptr;
}

QWidget* firstControl(QWidget* area) {
    if (!area) return nullptr;
    QWidget* first = nullptr;
    QRect firstAt;
    for (QWidget* w = area->nextInFocusChain(); w && w != area; w = w->nextInFocusChain()) {
        if (!area->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() ||
            !w->isVisibleTo(area) || w->focusProxy())
            continue;
        const QRect at(readingPlace(w, area), w->size());
        // Earlier: it starts above the first so far and beside or above it, or
        // it stands in the first's row and to its left. Ties keep Tab's order.
        const bool sameRow = at.top() < firstAt.bottom() && firstAt.top() < at.bottom();
        if (!first || (sameRow ? at.left() < firstAt.left() : at.top() < firstAt.top())) {
            first = w;
            firstAt = at;
        }
    }
    return first;
}

void markCurrent(QWidget* control, bool current) {
    control->setProperty(kCurrent, current);
}

QWidget* openingControl(QWidget* area) {
    if (!area) return nullptr;
    for (QWidget* w = area->nextInFocusChain(); w && w != area; w = w->nextInFocusChain())
        if (area->isAncestorOf(w) && w->property(kCurrent).toBool() && (w->focusPolicy() & Qt::TabFocus) &&
            w->isEnabled() && w->isVisibleTo(area) && !w->focusProxy())
            return w;
    return firstControl(area);
}

FocusPlace::FocusPlace(QWidget* control)
    : m_control(control), m_name(control ? control->objectName() : QString()),
      m_label(control ? placeName(control) : QString()),
      m_kind(control ? control->metaObject() : nullptr), m_row(control),
      // The ring shows on it, or stays around it while the keyboard waits for it.
      m_window(control ? control->window() : nullptr), m_shows(control && focusShownOn() == control) {
    for (QWidget* at = control ? control->parentWidget() : nullptr; at; at = at->parentWidget()) {
        m_holders << at;
        if (at->isWindow()) break;
    }
}

namespace {

bool standsIn(const QWidget* w, const QWidget* window) {
    return w && window && w->window() == window && (w == window || w->isVisibleTo(window)) &&
           window->isVisible();
}

} // namespace

QWidget* FocusPlace::find(QWidget* within) const {
    QWidget* window = m_window;
    if (!window) return nullptr;
    const auto onShow = [window](const QWidget* w) { return standsIn(w, window); };
    // A holder the program parks the focus on while it makes its controls
    // anew takes none of its own: it is never the place to come back to.
    if (m_control && onShow(m_control) && m_control->isEnabled() && m_control->focusPolicy() != Qt::NoFocus)
        return m_control;
    if (QWidget* made = twin(within)) return made;
    if (QWidget* inRow = m_row.find(window); inRow && (!within || within->isAncestorOf(inRow))) return inRow;
    for (const QPointer<QWidget>& holder : m_holders)
        if (onShow(holder))
            if (QWidget* first = firstControl(holder)) return first;
    return nullptr;
}

QWidget* FocusPlace::twin(QWidget* within) const {
    QWidget* window = m_window;
    if (!within || !standsIn(within, window) || m_name.isEmpty()) return nullptr;
    QList<QWidget*> twins;
    for (QWidget* w : within->findChildren<QWidget*>(m_name))
        if (w->metaObject() == m_kind && standsIn(w, window) && w->isEnabled() &&
            w->focusPolicy() != Qt::NoFocus) {
            if (placeName(w) == m_label) return w;
            twins << w;
        }
    // The one control of its kind and name, called otherwise now: what it
    // shows changed with the choice that made it anew.
    return twins.size() == 1 ? twins.front() : nullptr;
}

} // namespace vitrel::kit
