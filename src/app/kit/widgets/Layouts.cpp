#include "app/kit/widgets/Layouts.h"

#include "app/kit/keys/FocusPlace.h"
#include "app/kit/keys/KeyboardFocus.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QLayoutItem>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vitrel::kit {

QVBoxLayout* column(QWidget* host, int spacing) {
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

namespace {

void showItems(QLayout* layout) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget()) {
            if (!(w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))) w->show();
        } else if (QLayout* inner = item->layout()) {
            showItems(inner);
        }
    }
}

} // namespace

void showAdded(QLayout* layout) {
    if (!layout || !layout->parentWidget() || !layout->parentWidget()->isVisible()) return;
    showItems(layout);
    // Their places too, before anything is drawn or clicked: until the window's
    // layouts have run, a new widget may stand squeezed to nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

namespace {

// Whether `w` is one of the widgets of `layout`, or inside one.
bool laidOutIn(QLayout* layout, const QWidget* w) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (!item) continue;
        if (QWidget* in = item->widget(); in && (in == w || in->isAncestorOf(w))) return true;
        if (QLayout* inner = item->layout(); inner && laidOutIn(inner, w)) return true;
    }
    return false;
}

// A control with the focus hidden with its row would hand it on to the next
// stop, wherever that stands (the sidebar), and a reader would hear it pass:
// the focus waits on the widget around the layout while its controls are
// made anew. What made them gives it on; else it goes to the control made in
// its place, or the first of what holds it, once the new controls are shown
// (a pass of the loop for the layout to show them, and one for what that set off).
void parkFocusAround(QLayout* layout) {
    QWidget* holder = layout->parentWidget();
    QWidget* window = holder ? holder->window() : nullptr;
    if (!window) return;
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused->window() != window) focused = window->focusWidget();
    // Waiting for a control disabled a moment, the keyboard is that control's.
    if (QWidget* waited = keyboardWaitsFor(focused); waited && waited->isVisible()) focused = waited;
    if (!focused || !laidOutIn(layout, focused)) return;
    const FocusPlace place(focused);
    holder->setFocus(Qt::OtherFocusReason);
    QTimer::singleShot(0, holder, [holder, place] {
        QTimer::singleShot(0, holder, [holder, place] {
            if (holder->window()->focusWidget() != holder) return;
            if (QWidget* target = place.find(holder)) passFocus(target, place.shows());
        });
    });
}

} // namespace

void clear(QLayout* layout) {
    if (!layout) return;
    parkFocusAround(layout);
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Later: the widget may be the button whose click is being handled.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        if (QLayout* inner = item->layout()) clear(inner);
        delete item;
    }
}

} // namespace vitrel::kit
