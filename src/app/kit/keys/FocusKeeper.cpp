#include "app/kit/keys/FocusKeeper.h"

#include "app/kit/keys/FocusPlace.h"
#include "app/kit/keys/KeyboardFocus.h"
#include "app/kit/keys/ScrollPlace.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QLayoutItem>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

namespace vitrel::kit {

namespace {

// Shows what the layouts under `w` hold and Qt would show on the loop's next
// turn (a widget added to a layout on show), so that it can take the focus
// now; nothing hidden on purpose.
void showLaidOutAnew(QWidget* w);

void showItemsAnew(QLayout* layout) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (!item) continue;
        if (QWidget* w = item->widget()) {
            if (!w->isWindow() && w->isHidden() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide))
                w->show();
            if (w->isVisible()) showLaidOutAnew(w);
        } else if (QLayout* inner = item->layout()) {
            showItemsAnew(inner);
        }
    }
}

void showLaidOutAnew(QWidget* w) {
    if (QLayout* layout = w->layout()) showItemsAnew(layout);
    if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget() && area->widget()->isVisible())
        showLaidOutAnew(area->widget());
}

// The controls under `area` of `kind`, `name` and place name `label`
// that can take the keyboard in `window`, in the order they were made.
QList<QWidget*> alike(QWidget* area, QWidget* window, const QMetaObject* kind, const QString& name,
                      const QString& label) {
    QList<QWidget*> found;
    for (QWidget* w : area->findChildren<QWidget*>(name))
        if (w->metaObject() == kind && placeName(w) == label && w->window() == window &&
            w->isVisibleTo(window) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus)
            found << w;
    return found;
}

} // namespace

struct FocusKeeper::Held {
    FocusPlace place;
    QPointer<QWidget> control;
    const QMetaObject* kind = nullptr;
    QString name;
    QString label;
    // Of the controls alike in the area, this one's rank.
    qsizetype rank = -1;
    // The scrolling areas around the control, innermost first.
    std::vector<ScrollPlace> scrolled;
    bool toTop = false;
};

FocusKeeper::FocusKeeper(QWidget* area, const QWidget* kept) : m_area(area) {
    if (!area || !area->window()) return;
    QWidget* window = area->window();
    QWidget* focused = QApplication::focusWidget();
    // While another window is in front (a sheet, a list that just closed),
    // the control the keyboard comes back to when this one is active again.
    if (!focused || focused->window() != window) focused = window->focusWidget();
    // Waiting for a control disabled a moment, the keyboard is that control's.
    if (QWidget* waited = keyboardWaitsFor(focused); waited && waited->isVisible()) focused = waited;
    if (!focused || focused == area || !area->isAncestorOf(focused) || !focused->isVisible()) return;
    if (kept && (focused == kept || kept->isAncestorOf(focused))) return;
    m_held = std::make_unique<Held>();
    m_held->place = FocusPlace(focused);
    m_held->control = focused;
    m_held->kind = focused->metaObject();
    m_held->name = focused->objectName();
    m_held->label = placeName(focused);
    if (!m_held->name.isEmpty())
        m_held->rank = alike(area, window, m_held->kind, m_held->name, m_held->label).indexOf(focused);
    for (QWidget* at = focused->parentWidget(); at && at != window; at = at->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(at))
            m_held->scrolled.emplace_back(scroll->viewport(), focused);
    area->setFocus(Qt::OtherFocusReason);
}

FocusKeeper::~FocusKeeper() {
    finish();
}

void FocusKeeper::startAtTop() {
    if (m_held) m_held->toTop = true;
}

QWidget* FocusKeeper::finish() {
    const std::unique_ptr<Held> held = std::move(m_held);
    if (!held || !m_area) return nullptr;
    QWidget* window = m_area->window();
    // The program put the keyboard somewhere on purpose meanwhile: that stands.
    if (!window || window->focusWidget() != m_area) return nullptr;
    if (m_area->isVisible()) {
        showLaidOutAnew(m_area);
        // Their places too: the reading order and the scrolled places need them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    QWidget* target = nullptr;
    const bool itself = held->control && held->control->window() == window &&
                        held->control->isVisibleTo(window) && held->control->isEnabled() &&
                        held->control->focusPolicy() != Qt::NoFocus;
    if (!itself && held->rank >= 0) {
        const QList<QWidget*> twins = alike(m_area, window, held->kind, held->name, held->label);
        if (held->rank < twins.size()) target = twins[held->rank];
    }
    if (!target) target = held->place.find(m_area);
    if (!target) return nullptr;
    passFocus(target, held->place.shows());
    if (!held->toTop) {
        // An area made anew with the rest (a page replaced in its place):
        // the one at its depth around the new control stands for it.
        std::vector<QScrollArea*> around;
        for (QWidget* at = target->parentWidget(); at && at != window; at = at->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(at)) around.push_back(scroll);
        for (size_t i = 0; i < held->scrolled.size(); ++i)
            held->scrolled[i].restore(target, i < around.size() ? around[i] : nullptr);
    }
    return target;
}

} // namespace vitrel::kit
