#include "app/kit/reader/ValueFaces.h"

#include "app/kit/reader/ButtonFace.h"
#include "app/kit/reader/ReaderEvents.h"
#include "app/kit/widgets/Buttons.h"
#include "app/kit/widgets/Stepper.h"
#include "app/kit/widgets/Tile.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QMetaObject>
#include <QModelIndex>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <utility>

namespace vitrel::kit {

namespace {

// A menu button marked as a picker by `nameValueControl`.
constexpr char kMenuPicker[] = "vitrelMenuPicker";
// What a reader was last told a control shows.
constexpr char kHeard[] = "vitrelHeardChoice";
// Set once a control's changes are watched.
constexpr char kWatched[] = "vitrelChoiceWatched";
// On a card that is one of a few to pick from: whether it is the one chosen.
constexpr char kChosen[] = "vitrelOptionChosen";
// On such a card that is a tab: its list is the one shown while it is chosen.
constexpr char kTab[] = "vitrelOptionTab";
// On a menu or a picker's list: the control it opens for.
constexpr char kPopupOf[] = "vitrelPopupOf";
// On a picker: whether a reader was last told its list or menu is open.
constexpr char kOpen[] = "vitrelPickerOpen";

std::function<void(QAccessibleEvent*)>& newsListener() {
    static std::function<void(QAccessibleEvent*)> one;
    return one;
}

} // namespace

bool isOption(const QWidget* card) {
    return qobject_cast<const Tile*>(card) && card->property(kChosen).isValid();
}

void tellReader(QAccessibleEvent& event) {
    if (newsListener()) newsListener()(&event);
    QAccessible::updateAccessibility(&event);
}

namespace {

// What a value control of the rule shows as its choice: a picker's choice
// (with none, its placeholder), a menu button's text, the stepper's number.
QString shownChoice(const QWidget* w) {
    if (const auto* box = qobject_cast<const QComboBox*>(w)) {
        if (box->isEditable()) return box->lineEdit()->text();
        return box->currentIndex() < 0 ? box->placeholderText() : box->currentText();
    }
    if (const auto* stepper = qobject_cast<const Stepper*>(w)) return stepper->text();
    if (const auto* button = qobject_cast<const QToolButton*>(w))
        return QString(button->text()).remove(QLatin1Char('&'));
    return {};
}

// Whether `holder` holds nothing but `child` (its menus and lists, which are
// windows of their own, aside).
bool holdsOnly(const QWidget* holder, const QWidget* child) {
    for (const QObject* o : holder->children())
        if (o != child && o->isWidgetType() && !static_cast<const QWidget*>(o)->isWindow()) return false;
    return true;
}

// Where the label beside `control` may stand, innermost first: among the
// widgets of its parent, or, for a control alone in a holder of its own
// (one that keeps it at its width in a row), among those around the holder.
QList<QWidget*> besideHolders(const QWidget* control) {
    QList<QWidget*> out;
    const QWidget* at = control;
    for (QWidget* parent = at->parentWidget(); parent; at = parent, parent = parent->parentWidget()) {
        out << parent;
        if (parent->isWindow() || !holdsOnly(parent, at)) break;
    }
    return out;
}

// The label whose buddy `control` is, found where a label beside it stands.
QLabel* labelOf(const QWidget* control) {
    for (const QWidget* holder : besideHolders(control))
        for (QObject* o : holder->children())
            if (auto* l = qobject_cast<QLabel*>(o); l && l->buddy() == control) return l;
    return nullptr;
}

// Named as Qt names any widget (its accessible name, else the label it is
// the buddy of); its value is what it shows, and so is its text, for the
// desktop's bus carries the text and not the value. The text reads only.
class ValueFace : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    ValueFace(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return shownChoice(widget());
        return QAccessibleWidget::text(t);
    }
    // Qt finds a control's label among its siblings only.
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        QList<QPair<QAccessibleInterface*, QAccessible::Relation>> all = QAccessibleWidget::relations(match);
        if (!(match & QAccessible::Label)) return all;
        for (const auto& [face, relation] : std::as_const(all))
            if (relation & QAccessible::Label) return all;
        if (QLabel* label = labelOf(widget()))
            if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label))
                all.append({face, QAccessible::Label});
        return all;
    }

    QString text(int startOffset, int endOffset) const override {
        const QString all = shownChoice(widget());
        const int start = std::clamp(startOffset, 0, int(all.size()));
        const int end = endOffset < 0 ? int(all.size()) : std::clamp(endOffset, start, int(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return int(shownChoice(widget()).size()); }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }
};

// A picker: its open list and, when it takes typing, its text field are its
// parts; a reader's press opens or closes the list.
class PickerFace : public ValueFace {
public:
    explicit PickerFace(QComboBox* box) : ValueFace(box, QAccessible::ComboBox) {}

    QAccessible::State state() const override {
        QAccessible::State s = ValueFace::state();
        s.hasPopup = true;
        s.expandable = true;
        s.expanded = box()->view()->window()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }

    int childCount() const override { return box()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override {
        if (index == 0) return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* part) const override {
        if (!part) return -1;
        if (part->object() == box()->view()) return 0;
        if (box()->isEditable() && part->object() == box()->lineEdit()) return 1;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (!box()->isEditable()) return nullptr;
        const QLineEdit* field = box()->lineEdit();
        return QRect(field->mapToGlobal(QPoint(0, 0)), field->size()).contains(x, y) ? child(1) : nullptr;
    }
    // The field of a picker that takes typing never has the focus itself
    // (the picker holds it for it), yet it is where the typing goes.
    QAccessibleInterface* focusChild() const override { return box()->isEditable() ? child(1) : nullptr; }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + ValueFace::actionNames();
    }
    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction()) return ValueFace::doAction(action);
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

// A menu button that shows the choice it makes: a reader's press opens its menu.
class MenuPickerFace : public ValueFace {
public:
    // Read as a picker, as Qt's own is: the desktop's bus carries a menu
    // button as a plain push button.
    explicit MenuPickerFace(QToolButton* button) : ValueFace(button, QAccessible::ComboBox) {}

    QAccessible::State state() const override {
        QAccessible::State s = ValueFace::state();
        s.hasPopup = button()->menu() != nullptr;
        s.expandable = s.hasPopup;
        s.expanded = s.hasPopup && button()->menu()->isVisible();
        s.collapsed = s.hasPopup && !s.expanded;
        s.pressed = button()->isDown();
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + ValueFace::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction())
            button()->showMenu();
        else
            ValueFace::doAction(action);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QToolButton* button() const { return static_cast<QToolButton*>(widget()); }
};

// The kit's stepper: read as a spin box, its shown number as its value.
class StepperFace : public ValueFace {
public:
    explicit StepperFace(Stepper* stepper) : ValueFace(stepper, QAccessible::SpinBox) {}
};

bool isTab(const QWidget* option) {
    return option->property(kTab).toBool();
}

// A card that is one of a few to pick from: a radio button, checked when
// chosen; a tab, selected while its list is the one shown.
class OptionFace : public ButtonFace {
public:
    explicit OptionFace(Tile* card) : ButtonFace(card, QAccessible::RadioButton) {}

    QAccessible::Role role() const override {
        return isTab(widget()) ? QAccessible::PageTab : QAccessible::RadioButton;
    }
    QAccessible::State state() const override {
        QAccessible::State s = ButtonFace::state();
        const bool chosen = widget()->property(kChosen).toBool();
        if (isTab(widget())) {
            s.selectable = true;
            s.selected = chosen;
        } else {
            s.checkable = true;
            s.checked = chosen;
        }
        return s;
    }
};

// Tells a reader that `option` is, or is no longer, the one chosen.
void tellChosen(QWidget* option) {
    QAccessible::State changed;
    if (isTab(option))
        changed.selected = true;
    else
        changed.checked = true;
    QAccessibleStateChangeEvent event(option, changed);
    tellReader(event);
}

bool readsValue(const QWidget* w) {
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const Stepper*>(w) ||
           (qobject_cast<const QToolButton*>(w) && w->property(kMenuPicker).toBool());
}

// A closed picker's list marks its choice selected, as Qt marks it only
// while the list is open: a reader on the bus finds the choice there too.
void markChosen(QComboBox* box) {
    QItemSelectionModel* selection = box->view()->selectionModel();
    if (!selection || box->view()->isVisible()) return;
    const QModelIndex chosen =
        box->model()->index(box->currentIndex(), box->modelColumn(), box->rootModelIndex());
    if (chosen.isValid() ? selection->isSelected(chosen) && selection->selectedIndexes().size() == 1
                         : !selection->hasSelection())
        return;
    if (chosen.isValid())
        selection->setCurrentIndex(chosen, QItemSelectionModel::ClearAndSelect);
    else
        selection->clear();
}

// An option as a reader was last told of it: whether it was the one chosen.
struct HeardOption {
    QPointer<QWidget> option;
    QString name;
    QString label;
    bool chosen = false;
};

// The control the keyboard was last on, as a reader last heard it; with the
// options on show in its window, when it is one of them.
struct LastHeard {
    QPointer<QWidget> control;
    QPointer<QWidget> window;
    const QMetaObject* kind = nullptr;
    QString name;
    QString label;
    QString choice;
    QList<HeardOption> options;
};

LastHeard& lastHeard() {
    static LastHeard one;
    return one;
}

// Tells a reader the choice `w` shows now, if it is not the one it was last
// told; the first look only notes it, and so does a look while it is not on
// show, or as it comes on show: a control filled, or set, before anyone saw
// it (made for another routine, say) changed nothing a reader heard. Qt's
// own picker tells its change of value too, which the bus carries as a
// change of selection.
void tellChoice(QWidget* w, bool coming = false) {
    if (auto* box = qobject_cast<QComboBox*>(w)) markChosen(box);
    const QString now = shownChoice(w);
    const QVariant heard = w->property(kHeard);
    if (heard.isValid() && heard.toString() == now) return;
    w->setProperty(kHeard, now);
    if (lastHeard().control == w) lastHeard().choice = now;
    if (!heard.isValid() || coming || !w->isVisible()) return;
    QAccessibleTextUpdateEvent event(w, 0, heard.toString(), now);
    tellReader(event);
}

// A label beside `control` that says what it is named becomes its label (a
// label without a mnemonic, which its buddy would change), so that a reader
// finds it through the relation as well as the name.
void takeLabelBeside(QWidget* control) {
    const QString name = control->accessibleName().simplified();
    if (name.isEmpty()) return;
    for (QWidget* holder : besideHolders(control)) {
        QLabel* beside = nullptr;
        for (QObject* o : holder->children()) {
            auto* l = qobject_cast<QLabel*>(o);
            if (!l) continue;
            if (l->buddy() == control) return;
            if (!beside && !l->buddy() && !l->text().contains(QLatin1Char('&')) &&
                l->text().simplified() == name)
                beside = l;
        }
        if (beside) return beside->setBuddy(control);
    }
}

// The options on show in the window of `w`, as a reader hears them now.
QList<HeardOption> optionsBeside(const QWidget* w) {
    QList<HeardOption> out;
    for (Tile* option : w->window()->findChildren<Tile*>())
        if (isOption(option) && option->isVisible())
            out << HeardOption{option, option->objectName(), option->accessibleName(),
                               option->property(kChosen).toBool()};
    return out;
}

LastHeard heardAt(QWidget* w) {
    LastHeard heard{w, w->window(), w->metaObject(), w->objectName(), w->accessibleName(), {}, {}};
    if (readsValue(w)) heard.choice = shownChoice(w);
    if (isOption(w)) heard.options = optionsBeside(w);
    return heard;
}

// The control the keyboard was on is gone from its window, where `w` is now:
// the page or row around it was drawn anew by what that control did.
bool goneFrom(const LastHeard& was, const QWidget* w) {
    if (was.control == w || !was.window || was.window != w->window()) return false;
    return !was.control || was.control->window() != was.window || !was.control->isVisible();
}

// `w` was made in place of the control the keyboard was on.
bool madeAnewFor(const LastHeard& was, const QWidget* w) {
    if (was.name.isEmpty() || was.kind != w->metaObject() || was.name != w->objectName() ||
        was.label != w->accessibleName())
        return false;
    return goneFrom(was, w);
}

// Tells a reader, now that the keyboard is on `w`, the choice it shows, if it
// is not the one of the control `w` was made in place of.
void tellSince(QWidget* w, const QString& choice) {
    if (!w->hasFocus() || !readsValue(w)) return;
    const QString now = shownChoice(w);
    if (now == choice) return;
    w->setProperty(kHeard, now);
    QAccessibleTextUpdateEvent event(w, 0, choice, now);
    tellReader(event);
}

// The options in the window of `w`, made anew with the one the keyboard is
// on, while the keyboard stays among them: each made in place of one a
// reader was told of (its name and its label) tells whether it is the one
// chosen where that changed, as a row of radio buttons tells both the one
// picked and the one left.
void tellOptionsSince(QWidget* w, const QList<HeardOption>& before) {
    const QWidget* keys = QApplication::focusWidget();
    if (!keys || keys->window() != w->window() || !isOption(keys)) return;
    for (const HeardOption& now : optionsBeside(w)) {
        for (const HeardOption& was : before)
            if (was.name == now.name && was.label == now.label && was.option != now.option) {
                if (was.chosen != now.chosen) tellChosen(now.option);
                break;
            }
    }
}

// The keyboard moved to `now`. A menu or list opened from a control, and a
// holder the program parks the keyboard on while it makes its controls
// anew, hand it back: the control before them is still the one last heard.
void followKeyboard(QWidget* now) {
    if (!now || now->focusPolicy() == Qt::NoFocus || now->window()->windowType() == Qt::Popup) return;
    LastHeard& was = lastHeard();
    if (!readsValue(now) && !isOption(now)) {
        was = {};
        return;
    }
    if (madeAnewFor(was, now)) {
        // What the one gone last told, or else showed.
        QString choice = was.choice;
        if (const QWidget* gone = was.control) {
            const QVariant heard = gone->property(kHeard);
            if (readsValue(gone)) choice = heard.isValid() ? heard.toString() : shownChoice(gone);
        }
        // After the bus has heard of the focus, which reads the control whole.
        QTimer::singleShot(0, now, [now, choice] { tellSince(now, choice); });
    }
    if (isOption(now) && !was.options.isEmpty() && goneFrom(was, now))
        QTimer::singleShot(0, now, [now, before = was.options] { tellOptionsSince(now, before); });
    was = heardAt(now);
}

// Watches the value controls: as one shows, it takes its label; as one
// paints, what it shows may be new (a picker set while its signals were
// held, a menu button's text).
class ChoiceWatch : public QObject {
public:
    using QObject::QObject;

    static ChoiceWatch* instance() {
        static QPointer<ChoiceWatch> one;
        if (!one) one = new ChoiceWatch(qApp);
        return one;
    }

    // `popup` (a menu button's menu, a picker's list) opens and closes
    // for `control`, which holds it and takes it along when it goes.
    void watchPopup(QWidget* popup, QWidget* control) {
        if (!popup || popup->parent() != control || popup->property(kPopupOf).isValid()) return;
        popup->setProperty(kPopupOf, QVariant::fromValue(static_cast<QObject*>(control)));
        popup->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::Hide) && watched->property(kPopupOf).isValid()) {
            if (auto* control = qobject_cast<QWidget*>(watched->property(kPopupOf).value<QObject*>())) {
                if (type == QEvent::Show) nameList(control);
                tellOpen(control, type == QEvent::Show);
            }
            return false;
        }
        auto* w = static_cast<QWidget*>(watched);
        // A menu button may be given its menu after it was named: it is
        // watched from the first look at the button, before any key or click
        // can open it.
        if (type == QEvent::Paint || type == QEvent::KeyPress || type == QEvent::MouseButtonPress)
            if (auto* button = qobject_cast<QToolButton*>(w); button && picksByMenu(button))
                watchPopup(button->menu(), button);
        if (type != QEvent::Show && type != QEvent::Paint) return false;
        if (type == QEvent::Show) takeLabelBeside(w);
        if (readsValue(w) && !qobject_cast<Stepper*>(w)) tellChoice(w, type == QEvent::Show);
        return false;
    }

private:
    // A picker's list is named by what the picker sets, as a reader hears
    // the picker: the rows a reader reads stand in it.
    static void nameList(QWidget* control) {
        auto* box = qobject_cast<QComboBox*>(control);
        QAccessibleInterface* face = box ? QAccessible::queryAccessibleInterface(box) : nullptr;
        const QString name = face ? face->text(QAccessible::Name) : QString();
        if (face && box->view()->accessibleName() != name) box->view()->setAccessibleName(name);
    }
    // An open picker says so, as it opens and as it closes.
    static void tellOpen(QWidget* control, bool open) {
        if (control->property(kOpen).toBool() == open) return;
        control->setProperty(kOpen, open);
        QAccessible::State changed;
        changed.expanded = true;
        QAccessibleStateChangeEvent event(control, changed);
        tellReader(event);
    }
};

void watchChoice(QWidget* w) {
    if (!qApp || w->property(kWatched).toBool()) return;
    w->setProperty(kWatched, true);
    ChoiceWatch* watcher = ChoiceWatch::instance();
    w->installEventFilter(watcher);
    auto* box = qobject_cast<QComboBox*>(w);
    if (!box) return;
    // Its list stands in a window of its own.
    watcher->watchPopup(box->view()->window(), box);
    QObject::connect(box, &QComboBox::currentIndexChanged, watcher, [box] { markChosen(box); });
    // A picker that takes typing: its field tells what is typed.
    if (!box->isEditable())
        QObject::connect(box, &QComboBox::currentTextChanged, watcher, [box] { tellChoice(box); });
}

} // namespace

// Asked about every object a reader looks at, the web view's own parts too:
// nothing but the class's name is read until it names one of ours.
QAccessibleInterface* valueFaces(const QString& className, QObject* object) {
    if (!object) return nullptr;
    if (className == QLatin1String("QComboBox")) {
        auto* box = static_cast<QComboBox*>(object);
        watchChoice(box);
        return new PickerFace(box);
    }
    if (className == QLatin1String("QToolButton") && object->property(kMenuPicker).toBool())
        return new MenuPickerFace(static_cast<QToolButton*>(object));
    if (className == QLatin1String(Stepper::staticMetaObject.className())) {
        // Named as it is made: a reader is told each step from then on.
        auto* stepper = static_cast<Stepper*>(object);
        watchChoice(stepper);
        return new StepperFace(stepper);
    }
    if (className == QLatin1String(Tile::staticMetaObject.className()) && object->property(kChosen).isValid())
        return new OptionFace(static_cast<Tile*>(object));
    return nullptr;
}

namespace {

// A face made for `w` before the rule came (or before it was marked) gives
// way to the rule's.
void renewFace(QWidget* w) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    if (!face || dynamic_cast<ValueFace*>(face) || dynamic_cast<OptionFace*>(face)) return;
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
}

} // namespace

void readValueControls() {
    // A reader hears a picker's change from the picker alone.
    guardReaderEvents();
    static bool once = false;
    if (once || !qApp) return;
    once = true;
    QObject::connect(qApp, &QApplication::focusChanged, ChoiceWatch::instance(),
                     [](QWidget*, QWidget* now) { followKeyboard(now); });
}

void nameValueControl(QWidget* control, const QString& label) {
    readValueControls();
    if (qobject_cast<QToolButton*>(control) && !control->property(kMenuPicker).toBool()) {
        control->setProperty(kMenuPicker, true);
        renewFace(control);
    }
    control->setAccessibleName(label);
    watchChoice(control);
}

bool picksByMenu(const QWidget* button) {
    return qobject_cast<const QToolButton*>(button) && button->property(kMenuPicker).toBool();
}

void nameOption(Tile* option, bool chosen) {
    readValueControls();
    const QVariant was = option->property(kChosen);
    option->setProperty(kChosen, chosen);
    if (!was.isValid()) return renewFace(option);
    if (was.toBool() == chosen) return;
    tellChosen(option);
    // What the reader now knows of it.
    for (HeardOption& heard : lastHeard().options)
        if (heard.option == option) heard.chosen = chosen;
}

void nameTab(Tile* tab, bool shown) {
    tab->setProperty(kTab, true);
    nameOption(tab, shown);
}

void listenToReaderNews(std::function<void(QAccessibleEvent*)> listener) {
    newsListener() = std::move(listener);
}

} // namespace vitrel::kit
