#include "app/kit/ReaderEvents.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QMenuBar>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QTreeView>
#include <QVariant>
#include <QWidget>

namespace vitrel::kit {

namespace {

// How long a holder keeps the focus before a reader is told it has it: the
// program parks the focus there while it makes controls anew and gives it to
// one of them at once, or once the layouts waiting in the event loop have run.
constexpr int kParkedMs = 500;

// What hears the events the rule lets through: a handler installed before it
// (or since, see `guardReaderEvents`), else Qt's own bridge to the desktop.
QAccessible::UpdateHandler beneath = nullptr;

void readerRule(QAccessibleEvent* event);

void tellBeneath(QAccessibleEvent* event) {
    if (beneath) return beneath(event);
    // Qt applies a change of a list's rows to the list's face before any
    // handler hears of it, and the desktop's bridge does nothing more with
    // it: told again, the face would apply it twice.
    if (event->type() == QAccessible::TableModelChanged) return;
    // Qt's bridge, reached as Qt reaches it with no handler in place.
    const QAccessible::UpdateHandler self = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(self);
}

// What a reader speaks when it hears it: where the focus is, and what
// changed in a control (its text, its value, its selection, a state). A
// window's activation and what keeps the reader's picture of the windows
// right (shown, hidden, made, gone, renamed, rows moved) are not of them.
bool spoken(const QAccessibleEvent* event) {
    switch (event->type()) {
    case QAccessible::Focus:
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
    case QAccessible::ValueChanged:
    case QAccessible::Selection:
    case QAccessible::SelectionAdd:
    case QAccessible::SelectionRemove:
    case QAccessible::SelectionWithin:
        return true;
    case QAccessible::StateChanged:
        return !static_cast<const QAccessibleStateChangeEvent*>(event)->changedStates().active;
    default:
        return false;
    }
}

// The menu or the picker's list open over a window has the keys; so does
// the menu bar they drop from.
bool popupKeys(const QWidget* w) {
    const QWidget* popup = QApplication::activePopupWidget();
    return (popup && w->window() == popup) || qobject_cast<const QMenuBar*>(w);
}

// On show, in the window that has the keys (or in what is open over it).
// While none of the application's windows has them, where it stands decides
// nothing: the reader is elsewhere.
bool whereTheKeysAre(const QWidget* w) {
    if (!w->isVisible()) return false;
    if (popupKeys(w)) return true;
    const QWidget* active = QApplication::activeWindow();
    return !active || w->window() == active;
}

// Told again, for a reader, once it turns out the holder keeps the focus.
void holdParked(QWidget* holder) {
    QTimer::singleShot(kParkedMs, holder, [holder] {
        if (QApplication::focusWidget() != holder || !whereTheKeysAre(holder)) return;
        QAccessibleEvent again(holder, QAccessible::Focus);
        tellBeneath(&again);
    });
}

// Set once a tree's rows are watched, with the model watched.
constexpr char kRowsWatched[] = "vitrelReaderRowsWatched";

// Qt's face of a tree keeps a face for each row a reader was told of or
// asked about; as rows come or go it drops them from its own list but not
// from Qt's cache, where each stays, no longer valid, for as long as the app
// runs: the bridge calls it invalid when a reader asks, up to the quit. The
// tree tells the bridge its rows are made anew just before they change, which
// deletes the faces it keeps while they are all still valid.
void rowsMadeAnew(QTreeView* tree) {
    if (!QAccessible::isActive()) return;
    QAccessibleTableModelChangeEvent anew(tree, QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&anew);
}

void watchRows(QTreeView* tree) {
    QAbstractItemModel* model = tree->model();
    if (!model || tree->property(kRowsWatched).value<QObject*>() == model) return;
    tree->setProperty(kRowsWatched, QVariant::fromValue<QObject*>(model));
    const auto anew = [tree] { rowsMadeAnew(tree); };
    for (const auto signal :
         {&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsAboutToBeRemoved,
          &QAbstractItemModel::columnsAboutToBeInserted, &QAbstractItemModel::columnsAboutToBeRemoved})
        QObject::connect(model, signal, tree, anew);
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeMoved, tree, anew);
    QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, tree, anew);
    // A row's branch opened or closed moves every row below it.
    QObject::connect(tree, &QTreeView::expanded, tree, anew);
    QObject::connect(tree, &QTreeView::collapsed, tree, anew);
}

void readerRule(QAccessibleEvent* event) {
    // A tree is watched from the first thing a reader hears of it (its
    // showing, most often), before a reader can ask about its rows.
    if (auto* tree = qobject_cast<QTreeView*>(event->object())) watchRows(tree);
    auto* w = qobject_cast<QWidget*>(event->object());
    // The application itself, a web page's parts, a face of no widget.
    if (!w || !spoken(event)) return tellBeneath(event);
    if (!whereTheKeysAre(w)) return;
    if (event->type() == QAccessible::Focus && !popupKeys(w)) {
        // Qt tells a list's current row as focused whether or not the list
        // has the focus, and a control that loses it (deleted, say) as
        // focused once it has gone.
        if (QApplication::focusWidget() != w) return;
        if (w->focusPolicy() == Qt::NoFocus) return holdParked(w);
    }
    tellBeneath(event);
}

// As a reader comes, the trees already made are watched too.
class TreesOnActivation : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override {
        if (!active) return;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* tree = qobject_cast<QTreeView*>(w)) watchRows(tree);
    }
};

} // namespace

void guardReaderEvents() {
    const QAccessible::UpdateHandler top = QAccessible::installUpdateHandler(readerRule);
    if (top != readerRule) beneath = top;
    static TreesOnActivation trees;
    QAccessible::installActivationObserver(&trees);
}

} // namespace vitrel::kit
