#include "app/kit/keys/PartArrows.h"

#include "app/kit/keys/FocusPlace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <utility>

namespace vitrel::kit {

namespace {

// On a part of an area read part by part.
constexpr char kPart[] = "vitrelArrowsPart";
// On a part of a row of its own, whose arrows are the row's.
constexpr char kRow[] = "vitrelArrowsRow";

// How far `key` moves: -1 back, 1 on, 0 when it is none of `keys`.
int stepOf(const QKeyEvent& key, PartArrows::Keys keys) {
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return 0;
    const bool sideways = keys == PartArrows::Keys::allFour;
    switch (key.key()) {
    case Qt::Key_Up:
        return -1;
    case Qt::Key_Down:
        return 1;
    case Qt::Key_Left:
        return sideways ? -1 : 0;
    case Qt::Key_Right:
        return sideways ? 1 : 0;
    default:
        return 0;
    }
}

} // namespace

void PartArrows::markPart(QWidget* part) {
    part->setProperty(kPart, true);
}

PartArrows::PartArrows(QWidget* area) : QObject(area), m_area(area) {
    // Each control the keyboard comes to in the area hears its keys here
    // first, the parts made later too.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_area && m_area->isAncestorOf(now) && takesArrows(now)) now->installEventFilter(this);
    });
}

PartArrows::PartArrows(const QList<QWidget*>& parts, Keys keys, std::function<void(QWidget*)> arrive,
                       QObject* parent)
    : QObject(parent), m_keys(keys), m_arrive(std::move(arrive)) {
    for (QWidget* part : parts) {
        m_parts << part;
        part->setProperty(kRow, true);
        part->installEventFilter(this);
    }
}

bool PartArrows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int step = stepOf(*static_cast<const QKeyEvent*>(event), m_keys);
    auto* from = qobject_cast<QWidget*>(watched);
    if (step == 0 || !from) return false;
    const QList<QWidget*> stops = stopsAround(from);
    const qsizetype at = stops.indexOf(from);
    if (at < 0) return false;
    const auto isPart = [this](const QWidget* w) { return !m_area || w->property(kPart).toBool(); };
    if (!std::any_of(stops.cbegin(), stops.cend(), isPart)) return false;
    for (qsizetype i = at + step; i >= 0 && i < stops.size(); i += step) {
        QWidget* to = stops[i];
        if (isPart(to) && to->isVisible() && to->isEnabled()) {
            land(to, step);
            break;
        }
    }
    // At either end the keyboard stays where it is.
    return true;
}

bool PartArrows::takesArrows(const QWidget* w) const {
    // On a part they would scroll the page; on a button, move as Tab does.
    if (w->property(kPart).toBool()) return true;
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    return button && !button->property(kRow).toBool() && !button->autoExclusive() && !button->group();
}

QList<QWidget*> PartArrows::stopsAround(QWidget* from) const {
    QList<QWidget*> stops;
    if (!m_area) {
        for (const QPointer<QWidget>& part : m_parts)
            if (part) stops << part;
        return stops;
    }
    if (!m_area->isAncestorOf(from) || !takesArrows(from)) return {};
    // The area's Tab stops in Tab's order, and `from` (a part the program
    // gave the keyboard may take no Tab).
    QWidget* window = from->window();
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        const bool stop = w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
        if (m_area->isAncestorOf(w) && (stop || w == from)) stops << w;
    }
    return stops;
}

void PartArrows::land(QWidget* part, int step) const {
    const Qt::FocusReason reason = step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason;
    if (!m_arrive) return part->setFocus(reason);
    // What arriving does may make the part anew: the keyboard goes to the
    // one made in its place. It may make the row anew too, this rule with
    // it: nothing of the rule is used once it has run.
    const FocusPlace place(part);
    const QPointer<QWidget> at = part;
    const std::function<void(QWidget*)> arrive = m_arrive;
    arrive(part);
    QWidget* to = at && at->isVisible() ? at.data() : place.find();
    if (to) to->setFocus(reason);
}

} // namespace vitrel::kit
