#include "app/kit/reader/ReaderEvents.h"

#include "app/kit/keys/KeyboardFocus.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QMenuBar>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QScopedValueRollback>
#include <QString>
#include <QTimer>
#include <QTreeView>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace vitrel::kit {

namespace {

// How long a holder keeps the focus before a reader is told it has it: the
// program parks the focus there while it makes controls anew and gives it to
// one of them at once, or once the layouts waiting in the event loop have run.
constexpr int kParkedMs = 500;

// What hears the events the rule lets through: a handler installed before it
// (or since, see `guardReaderEvents`), else Qt's own bridge to the desktop.
QAccessible::UpdateHandler beneath = nullptr;

// Qt's bridge, reached as Qt reaches it with no handler in place.
void tellBridge(QAccessibleEvent* event) {
    const QAccessible::UpdateHandler self = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(self);
}

// The bridge of the Qt this app is built with tells the bus of a change of
// state for one state only, the first of these it finds in it; every other
// state (a disclosure expanded, a row selected) it drops, and a reader never
// hears of it.
QAccessible::State toldByTheBridge(const QAccessible::State& changed) {
    QAccessible::State one;
    if (changed.checked)
        one.checked = true;
    else if (changed.active)
        one.active = true;
    else if (changed.disabled)
        one.disabled = true;
    return one;
}

// The bridge's own connection to the bus, and where on it the bridge puts
// the object `face` is: a state it drops is sent from there, as the bridge
// sends the states it keeps, so a reader puts it with the object it is of.
constexpr char kBridgeConnection[] = "a11y";
constexpr char kObjectPrefix[] = "/org/a11y/atspi/accessible/";
constexpr char kRootPath[] = "/org/a11y/atspi/accessible/root";

QString busPath(QAccessibleInterface* face) {
    if (face->role() == QAccessible::Application) return QString::fromLatin1(kRootPath);
    return QString::fromLatin1(kObjectPrefix) + QString::number(QAccessible::uniqueId(face));
}

// An object on the bus as the bridge names it: its connection and its path.
QVariant busReference(const QString& service, const QString& path) {
    QDBusArgument reference;
    reference.beginStructure();
    reference << service << QDBusObjectPath(path);
    reference.endStructure();
    return QVariant::fromValue(reference);
}

void tellBusState(QAccessibleInterface* face, const char* state, bool on) {
    const QDBusConnection bridge(QString::fromLatin1(kBridgeConnection));
    if (!bridge.isConnected()) return;
    const QString path = busPath(face);
    const QString service = bridge.baseService();
    QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"),
                                                     QStringLiteral("StateChanged"));
    signal << QString::fromLatin1(state) << int(on) << 0
           << QVariant::fromValue(QDBusVariant(busReference(service, path)))
           << busReference(service, QString::fromLatin1(kRootPath));
    bridge.send(signal);
}

// The states a control shows that the bridge drops, sent on its connection
// as the bus names them, each as it reads now. Collapsed is the other face
// of expanded: a reader is told the one.
void tellDropped(QAccessibleInterface* face, const QAccessible::State& changed) {
    const QAccessible::State now = face->state();
    const struct {
        bool changed;
        const char* name;
        bool on;
    } states[] = {
        {changed.expanded || changed.collapsed, "expanded", bool(now.expanded)},
        {bool(changed.selected), "selected", bool(now.selected)},
        {bool(changed.pressed), "pressed", bool(now.pressed)},
        {bool(changed.checkStateMixed), "indeterminate", bool(now.checkStateMixed)},
        {bool(changed.busy), "busy", bool(now.busy)},
        {bool(changed.readOnly), "read-only", bool(now.readOnly)},
        {bool(changed.editable), "editable", bool(now.editable)},
    };
    for (const auto& state : states)
        if (state.changed) tellBusState(face, state.name, state.on);
}

// A change of state, told as the bridge tells it where it can, each state
// on its own; the states it drops, sent beside it.
void tellStates(QAccessibleStateChangeEvent* event) {
    const QAccessible::State changed = event->changedStates();
    const QAccessible::State forwarded = toldByTheBridge(changed);
    QAccessibleInterface* face = event->accessibleInterface();
    if (!face || !face->isValid()) return tellBridge(event);
    // The bridge's: each on its own.
    const auto tellOne = [event, face](void (*set)(QAccessible::State&)) {
        QAccessible::State one;
        set(one);
        if (!event->object()) {
            QAccessibleStateChangeEvent single(face, one);
            return tellBridge(&single);
        }
        QAccessibleStateChangeEvent single(event->object(), one);
        if (event->child() >= 0) single.setChild(event->child());
        tellBridge(&single);
    };
    if (forwarded == changed) {
        tellBridge(event);
    } else {
        if (changed.checked) tellOne([](QAccessible::State& s) { s.checked = true; });
        if (changed.active) tellOne([](QAccessible::State& s) { s.active = true; });
        if (changed.disabled) tellOne([](QAccessible::State& s) { s.disabled = true; });
    }
    if (QAccessible::isActive()) tellDropped(face, changed);
}

void tellBeneath(QAccessibleEvent* event) {
    if (beneath) return beneath(event);
    // Qt applies a change of a list's rows to the list's face before any
    // handler hears of it, and the desktop's bridge does nothing more with
    // it: told again, the face would apply it twice.
    if (event->type() == QAccessible::TableModelChanged) return;
    if (event->type() == QAccessible::StateChanged)
        return tellStates(static_cast<QAccessibleStateChangeEvent*>(event));
    tellBridge(event);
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

// The menu or the picker's list open over a window has the keys.
bool popupKeys(const QWidget* w) {
    const QWidget* popup = QApplication::activePopupWidget();
    return popup && w->window() == popup;
}

// A sheet stands over the window of `w`: the keys are the sheet's, even
// before the window system hands it them.
bool underASheet(const QWidget* w) {
    const QWidget* sheet = QApplication::activeModalWidget();
    if (!sheet || sheet == w->window()) return false;
    const QWidget* over = sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr;
    return sheet->windowModality() == Qt::ApplicationModal || over == w->window();
}

// On show, in the window that has the keys (or in what is open over it),
// with no sheet over it. While none of the application's windows has them,
// where it stands decides nothing: the reader is elsewhere.
bool whereTheKeysAre(const QWidget* w) {
    if (!w->isVisible()) return false;
    if (popupKeys(w)) return true;
    if (underASheet(w)) return false;
    const QWidget* active = QApplication::activeWindow();
    return !active || w->window() == active;
}

// Each time another window (or none) takes the keys: a reader there hears
// where the keyboard is anew.
quint64 keysTurn = 0;

// The focus a reader was last told of: told again while it stays there, it
// would be heard twice.
struct Told {
    QPointer<QObject> object;
    int child = -1;
    QString name;
    quint64 turn = 0;
    QPointer<QWidget> window;
    QAccessible::Role role = QAccessible::NoRole;
};
Told told;

void tellFocus(QAccessibleEvent* event) {
    QAccessibleInterface* face = event->accessibleInterface();
    const bool valid = face && face->isValid();
    auto* w = qobject_cast<QWidget*>(event->object());
    told = {event->object(),
            event->child(),
            valid ? face->text(QAccessible::Name) : QString(),
            keysTurn,
            w ? w->window() : nullptr,
            valid ? face->role() : QAccessible::NoRole};
    tellBeneath(event);
}

// A place the keyboard reached, to be told once the key is handled.
struct Landing {
    QPointer<QWidget> control;
    int child = -1;
    // Told even where the reader already is (a place made anew around it).
    bool anew = false;
    // A window the program opened meanwhile, which takes the keys once the
    // window system hands them over (About, chosen from a menu): the control
    // the keyboard came back to as the menu closed is not told on the way.
    QPointer<QWidget> coming;
};

// Windows whose focus is not told for now (`ReaderFocusHold`), each with
// the last place the keyboard reached in it.
struct Held {
    QPointer<QWidget> window;
    int holds = 0;
    Landing last;
};
QList<Held> held;

Held* heldFor(const QWidget* w) {
    for (Held& h : held)
        if (h.window && h.window == w->window() && h.holds > 0) return &h;
    return nullptr;
}

// The visual row of `index` in `tree`, as a tree's face counts its rows:
// every row on show above it, in every branch open.
int visualRow(const QTreeView* tree, const QModelIndex& index) {
    const QAbstractItemModel* model = tree->model();
    int row = 0;
    for (QModelIndex at = model->index(0, 0, tree->rootIndex()); at.isValid();
         at = tree->indexBelow(at), ++row)
        if (at == index.siblingAtColumn(0)) return row;
    return -1;
}

// The current row of `view` as its face counts its children; -1 for none.
int currentChild(QAbstractItemView* view) {
    const QModelIndex current = view->currentIndex();
    QAccessibleInterface* face = current.isValid() ? QAccessible::queryAccessibleInterface(view) : nullptr;
    QAccessibleTableInterface* table = face ? face->tableInterface() : nullptr;
    if (!table) return -1;
    const auto* tree = qobject_cast<const QTreeView*>(view);
    const int row = tree ? visualRow(tree, current) : current.row();
    QAccessibleInterface* cell = row < 0 ? nullptr : table->cellAt(row, current.column());
    return cell ? face->indexOfChild(cell) : -1;
}

// A menu or a picker's list is open over the window of `w` and has the keys:
// `w` keeps the window's focus (it has it again as the menu bar steps from
// one menu to the next), but the reader is in the menu.
bool underAPopup(const QWidget* w) {
    const QWidget* popup = QApplication::activePopupWidget();
    return popup && w->window() != popup;
}

// Tells where the keyboard landed, if it is still there: a list by its
// current row, and nothing where the reader already is.
// News a reader is being told in a window (`tellingNews`): until when, and
// the place the keyboard was told anew meanwhile, which waits for it.
struct NewsTelling {
    QPointer<QWidget> window;
    QDeadlineTimer until;
    Landing waiting;
    int ticket = 0;
};
NewsTelling news;

void tellLanding(const Landing& landing);

// The news is said (or the person went on): the place that waited is told,
// if the keyboard is still there.
void newsSaid() {
    const Landing waiting = std::exchange(news, {}).waiting;
    if (waiting.control) tellLanding(waiting);
}

// Whether a place the keyboard reached in `w` must wait for news being told
// there: it is where a reader already is (made anew: the same window, name
// and role), so it would only cut the news short.
bool waitsForNews(const QWidget* w, const QString& name, QAccessible::Role role) {
    if (!news.window || news.window != w->window() || news.until.hasExpired()) return false;
    return told.window == w->window() && told.name == name && told.role == role;
}

void tellLanding(const Landing& landing) {
    QWidget* w = landing.control;
    if (!w || QApplication::focusWidget() != w || !whereTheKeysAre(w) || underAPopup(w)) return;
    if (Held* h = heldFor(w)) {
        h->last = landing;
        return;
    }
    int child = landing.child;
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) child = currentChild(view);
    QAccessibleEvent event(w, QAccessible::Focus);
    if (child >= 0) event.setChild(child);
    QAccessibleInterface* face = event.accessibleInterface();
    const bool valid = face && face->isValid();
    const QString name = valid ? face->text(QAccessible::Name) : QString();
    if (!landing.anew && told.object == w && told.child == child && told.name == name &&
        told.turn == keysTurn)
        return;
    if (waitsForNews(w, name, valid ? face->role() : QAccessible::NoRole)) {
        news.waiting = landing;
        news.waiting.anew = true;
        return;
    }
    tellFocus(&event);
}

// Places the keyboard waits on, each told once it turns out to stay there:
// a holder the focus is parked on, a control whose window is handing the
// keys to a window the program just opened.
struct Parked {
    Landing landing;
    int ticket = 0;
};
QList<Parked> parked;

void judgeParked(const Parked& p) {
    if (p.landing.control && QApplication::focusWidget() == p.landing.control) tellLanding(p.landing);
}

void park(const Landing& landing) {
    static int tickets = 0;
    const Parked p{landing, ++tickets};
    parked << p;
    QTimer::singleShot(kParkedMs, landing.control, [ticket = p.ticket] {
        for (qsizetype i = 0; i < parked.size(); ++i)
            if (parked[i].ticket == ticket) return judgeParked(parked.takeAt(i));
    });
}

void holdParked(QWidget* holder) {
    park({holder, -1, false, nullptr});
}

// The place the keyboard reached last while a key is handled: told once it
// is, before what the loop does next (a picker made anew telling its choice
// since waits in it too).
Landing lastLanding;
bool landingPosted = false;

class LandingPost : public QObject {
public:
    static QEvent::Type type() {
        static const auto one = QEvent::Type(QEvent::registerEventType());
        return one;
    }
    static void post() {
        static QPointer<LandingPost> poster;
        if (!poster) poster = new LandingPost(qApp);
        if (landingPosted) return;
        landingPosted = true;
        QCoreApplication::postEvent(poster, new QEvent(type()), Qt::HighEventPriority);
    }

protected:
    using QObject::QObject;
    bool event(QEvent* event) override {
        if (event->type() != type()) return QObject::event(event);
        landingPosted = false;
        const Landing landing = std::exchange(lastLanding, {});
        // The window system hands the new window the keys a moment later;
        // told only if it does not.
        if (landing.coming && landing.coming->isVisible() && landing.control &&
            landing.coming != landing.control->window())
            park(landing);
        else
            tellLanding(landing);
        return true;
    }
};

void land(QWidget* w, int child, bool anew) {
    // Told anew stays so when the focus event for the same control follows,
    // and a window opened meanwhile is still on its way.
    anew = anew || (lastLanding.anew && lastLanding.control == w);
    lastLanding = {w, child, anew, landingPosted ? lastLanding.coming : nullptr};
    LandingPost::post();
}

// A window that takes the keys as it shows: a dialog, a settings window;
// not a menu, a list, a tip, nor one shown without taking them.
bool takesKeysAsItShows(const QWidget* w) {
    if (!w->isWindow() || w->testAttribute(Qt::WA_ShowWithoutActivating) ||
        w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
        return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
        return true;
    default:
        return false;
    }
}

// A list open over the window with the focus (a picker's): by the row the
// keyboard is on, not again while it stays there.
void tellPopupList(QAbstractItemView* view, QAccessibleEvent* event) {
    const int child = event->child() >= 0 ? event->child() : currentChild(view);
    if (told.object == view && told.child == child && told.turn == keysTurn) return;
    if (child < 0 || child == event->child()) return tellFocus(event);
    QAccessibleEvent row(view, QAccessible::Focus);
    row.setChild(child);
    tellFocus(&row);
}

// On an object: the description a reader was last told it has.
constexpr char kToldDescription[] = "vitrelToldDescription";

// A name changed: a description that changed with it (a field's placeholder,
// a card's words beyond its name) is told too, each on its own, for a
// reader keeps the one it knew. Qt tells a description only as one is given.
void tellDescriptionWithName(QWidget* w, QAccessibleEvent* event) {
    QAccessibleInterface* face = event->accessibleInterface();
    if (!face || !face->isValid()) return;
    const QString description = face->text(QAccessible::Description);
    const QVariant told = w->property(kToldDescription);
    if (told.isValid() ? told.toString() == description : description.isEmpty()) return;
    w->setProperty(kToldDescription, description);
    QAccessibleEvent changed(w, QAccessible::DescriptionChanged);
    tellBeneath(&changed);
}

// A description given is told as Qt tells it.
void noteDescription(QWidget* w, QAccessibleEvent* event) {
    QAccessibleInterface* face = event->accessibleInterface();
    w->setProperty(kToldDescription,
                   face && face->isValid() ? face->text(QAccessible::Description) : QString());
}

void readerRule(QAccessibleEvent* event) {
    auto* w = qobject_cast<QWidget*>(event->object());
    if (w && event->child() < 0 && event->type() == QAccessible::NameChanged) {
        tellBeneath(event);
        return tellDescriptionWithName(w, event);
    }
    if (w && event->child() < 0 && event->type() == QAccessible::DescriptionChanged)
        noteDescription(w, event);
    // The application itself, a web page's parts, a face of no widget.
    if (!w || !spoken(event)) return tellBeneath(event);
    if (!whereTheKeysAre(w)) return;
    if (event->type() != QAccessible::Focus) return tellBeneath(event);
    // A menu's item, and the menu bar's it drops from, are focused while the
    // control under them keeps the keyboard's focus: told as they come. A
    // list opened over its picker is told by its current row, as a list is
    // elsewhere, and once.
    if (auto* view = qobject_cast<QAbstractItemView*>(w); view && popupKeys(w))
        return tellPopupList(view, event);
    if (popupKeys(w) || qobject_cast<QMenuBar*>(w)) return tellFocus(event);
    // Qt tells a list's current row as focused whether or not the list has
    // the focus, and a control that loses it (deleted, say) as focused once
    // it has gone.
    if (QApplication::focusWidget() != w) return;
    // Waiting there for a control disabled or hidden a moment: the reader
    // stays with that control, as the keyboard does.
    if (w->focusPolicy() == Qt::NoFocus) return keyboardWaitsFor(w) ? void() : holdParked(w);
    land(w, event->child(), false);
}

// Held windows let go at the person's first key: where the keyboard is
// once the key is handled is told. A window that shows while a landing
// waits to be told goes with it, as the window the keys go to next.
class KeysAndWindows : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
        if (key && !held.isEmpty())
            for (const Held& h : std::exchange(held, {}))
                if (h.last.control) land(h.last.control, h.last.child, h.last.anew);
        // The news ends at the person's key or click: where the keyboard is
        // then is told as the key is handled.
        if ((key || event->type() == QEvent::MouseButtonPress) && news.window) {
            const Landing waiting = std::exchange(news, {}).waiting;
            if (waiting.control) land(waiting.control, waiting.child, true);
        }
        if (event->type() == QEvent::Show && landingPosted && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (takesKeysAsItShows(w) && lastLanding.control && lastLanding.control->window() != w)
                lastLanding.coming = w;
        }
        return false;
    }
};

// The object Qt's bridge keeps on the desktop's bus for the app's faces,
// once the bridge is there: looked for at most once a second until then.
QObject* bridgeObject() {
    static QPointer<QObject> found;
    static QDeadlineTimer next;
    if (found || !QAccessible::isActive() || !next.hasExpired()) return found;
    next.setRemainingTime(1000);
    const QString path = QString::fromLatin1(kObjectPrefix).chopped(1);
    found = QDBusConnection(QString::fromLatin1(kBridgeConnection)).objectRegisteredAt(path);
    return found;
}

// A call a reader or voice control makes over the bus reaches the bridge's
// object as a queued call: delivered here, within the keys' mark, so that a
// move of the keyboard it makes ("move here") is known as the person's.
class BusCalls : public QObject {
public:
    using QObject::QObject;

protected:
    // Nothing is asked of `watched` (it may be half made or half gone): it
    // is only compared with the bridge's object.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MetaCall || m_delivering || !watched || watched != bridgeObject())
            return false;
        const QScopedValueRollback<bool> delivering(m_delivering, true);
        const AskedOverTheBus asked;
        QCoreApplication::sendEvent(watched, event);
        return true;
    }

private:
    bool m_delivering = false;
};

} // namespace

void guardReaderEvents() {
    const QAccessible::UpdateHandler top = QAccessible::installUpdateHandler(readerRule);
    if (top != readerRule) beneath = top;
    static bool once = false;
    if (once || !qApp) return;
    once = true;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [] { ++keysTurn; });
    qApp->installEventFilter(new KeysAndWindows(qApp));
    qApp->installEventFilter(new BusCalls(qApp));
}

void tellFocusAnew(QWidget* control) {
    if (control && control->hasFocus()) land(control, -1, true);
}

void settleReaderWaits() {
    for (const Parked& p : std::exchange(parked, {}))
        judgeParked(p);
    newsSaid();
}

void tellingNews(QWidget* window, int ms) {
    if (!window) return;
    // A place that waited for the news before is told before this one.
    if (news.window && news.window != window) newsSaid();
    static int tickets = 0;
    news.window = window;
    news.until = QDeadlineTimer(ms);
    news.ticket = ++tickets;
    QTimer::singleShot(ms, window, [ticket = news.ticket] {
        if (news.ticket == ticket) newsSaid();
    });
}

ReaderFocusHold::ReaderFocusHold(QWidget* window) : m_window(window) {
    if (!window) return;
    for (Held& h : held)
        if (h.window == window) {
            ++h.holds;
            return;
        }
    held.append({window, 1, {}});
}

ReaderFocusHold::~ReaderFocusHold() {
    // A window gone holds nothing.
    held.removeIf([](const Held& h) { return !h.window; });
    for (qsizetype i = 0; i < held.size(); ++i) {
        if (held[i].window != m_window) continue;
        if (--held[i].holds > 0) return;
        // Unless a sheet it opened meanwhile stands over it.
        tellLanding(held.takeAt(i).last);
        return;
    }
}

} // namespace vitrel::kit
