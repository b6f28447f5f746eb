/*
 * Marks a control busy through a dynamic property and swallows presses on it while it stays
 * enabled. The first setBusy call installs one shared event filter, which stays on and asks
 * pressOnBusy about each event, so later calls only flip the property. That property has three
 * states: absent (never marked), false and true.
 */
#include "app/kit/keys/Busy.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QVariant>
#include <QWidget>

namespace vitrel::kit {

namespace {

constexpr char kBusy[] = "vitrelBusy";

bool mouseButton(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return true;
    default:
        return false;
    }
}

// Each busy control's presses stop here before the control hears them.
class BusyGuard : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override { return pressOnBusy(watched, event); }
};

BusyGuard& guard() {
    static auto* one = new BusyGuard;
    return *one;
}

// A face a reader already knows `control` by (made before the mark) that
// tells no busy state gives way to the one the accessible factories make now.
void renewFace(QWidget* control) {
    // Set even when the control starts out not busy: only under the mark can a face that tells the
    // busy state be told from one that doesn't. setBusy then writes the real value.
    control->setProperty(kBusy, true);
    if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
        face && !face->state().busy)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
}

} // namespace

void setBusy(QWidget* control, bool busy) {
    if (!control) return;
    const QVariant was = control->property(kBusy);
    if (!was.isValid()) {
        control->installEventFilter(&guard());
        renewFace(control);
    }
    if (was.isValid() && was.toBool() == busy) return;
    control->setProperty(kBusy, busy);
    // Held down as it became busy: its release presses nothing now.
    if (auto* button = qobject_cast<QAbstractButton*>(control); button && busy && button->isDown())
        button->setDown(false);
    // An unset property reads as false, so a first call with false announces nothing.
    if (was.toBool() == busy) return;
    QAccessible::State changed;
    changed.busy = true;
    QAccessibleStateChangeEvent event(control, changed);
    QAccessible::updateAccessibility(&event);
}

bool isBusy(const QWidget* control) {
    return control && control->property(kBusy).toBool();
}

bool mayBeBusy(const QWidget* control) {
    return control && control->property(kBusy).isValid();
}

bool isPressKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Enter on the number pad carries KeypadModifier, so that one is masked out; Ctrl+Return is no
    // press.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    switch (key->key()) {
    case Qt::Key_Space:
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

bool pressOnBusy(const QObject* receiver, const QEvent* event) {
    if (!receiver || !receiver->isWidgetType() || (!isPressKey(event) && !mouseButton(event))) return false;
    // A press on a child counts for a busy ancestor, up to and including its own window; a busy
    // parent of a dialog does not block the dialog.
    for (const auto* w = static_cast<const QWidget*>(receiver); w; w = w->parentWidget()) {
        if (isBusy(w)) return true;
        if (w->isWindow()) break;
    }
    return false;
}

} // namespace vitrel::kit
