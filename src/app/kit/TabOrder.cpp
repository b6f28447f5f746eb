#include "app/kit/TabOrder.h"

#include "app/kit/KeyboardFocus.h"
#include "app/kit/PageWidgets.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLayout>
#include <QLayoutItem>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace vitrel::kit {

namespace {

void collectStops(QWidget* w, QList<QWidget*>& stops);

// A layout's items in reading order: a grid's row by row, every other's as
// it holds them.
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

// The stops inside `w`, which is one itself when `stop`.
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
    // A control whose focus goes to another is no stop of its own.
    const bool stop = (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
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
                way->prepend(i);
                return way;
            }
    }
    return std::nullopt;
}

QLayout* follow(QLayout* layout, const QList<int>& way) {
    for (const int i : way) {
        QLayoutItem* item = layout ? layout->itemAt(i) : nullptr;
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
    if (m_rank < 0) return;
    m_way = *way;
    for (QWidget* at = holder; at; at = at->isWindow() ? nullptr : at->parentWidget())
        m_around << Around{at, at->metaObject(), at->objectName()};
    m_around.front().holderRank = 0;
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
        return row[std::min(m_rank, row.size() - 1)];
    }
    return nullptr;
}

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

// The controls under `area` of `kind`, `name` and accessible name `label`
// that can take the keyboard in `window`, in the order they were made.
QList<QWidget*> alike(QWidget* area, QWidget* window, const QMetaObject* kind, const QString& name,
                      const QString& label) {
    QList<QWidget*> found;
    for (QWidget* w : area->findChildren<QWidget*>(name))
        if (w->metaObject() == kind && w->accessibleName() == label && w->window() == window &&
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
    if (!focused || focused == area || !area->isAncestorOf(focused) || !focused->isVisible()) return;
    if (kept && (focused == kept || kept->isAncestorOf(focused))) return;
    m_held = std::make_unique<Held>();
    m_held->place = FocusPlace(focused);
    m_held->control = focused;
    m_held->kind = focused->metaObject();
    m_held->name = focused->objectName();
    m_held->label = focused->accessibleName();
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
