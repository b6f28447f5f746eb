#include "app/kit/ValueNames.h"

#include "app/kit/PageWidgets.h"
#include "app/kit/ReaderEvents.h"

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
#include <QModelIndex>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace vitrel::kit {

namespace {

// A menu button marked as a picker by `nameValueControl`.
constexpr char kMenuPicker[] = "vitrelMenuPicker";
// What a reader was last told a control shows.
constexpr char kHeard[] = "vitrelHeardChoice";
// Set once a control's changes are watched.
constexpr char kWatched[] = "vitrelChoiceWatched";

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

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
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
    explicit MenuPickerFace(QToolButton* button) : ValueFace(button, QAccessible::ButtonMenu) {}

    QAccessible::State state() const override {
        QAccessible::State s = ValueFace::state();
        s.hasPopup = button()->menu() != nullptr;
        s.pressed = button()->isDown();
        return s;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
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

// Tells a reader the choice `w` shows now, if it is not the one it was last
// told; the first look only notes it. Qt's own picker tells its change of
// value too, which the bus carries as a change of selection.
void tellChoice(QWidget* w) {
    if (auto* box = qobject_cast<QComboBox*>(w)) markChosen(box);
    const QString now = shownChoice(w);
    const QVariant heard = w->property(kHeard);
    if (heard.isValid() && heard.toString() == now) return;
    w->setProperty(kHeard, now);
    if (!heard.isValid()) return;
    QAccessibleTextUpdateEvent event(w, 0, heard.toString(), now);
    QAccessible::updateAccessibility(&event);
}

// A label beside `control` that says what it is named becomes its label (a
// label without a mnemonic, which its buddy would change), so that a reader
// finds it through the relation as well as the name.
void takeLabelBeside(QWidget* control) {
    const QString name = control->accessibleName().simplified();
    QWidget* parent = control->parentWidget();
    if (name.isEmpty() || !parent) return;
    QLabel* beside = nullptr;
    for (QObject* o : parent->children()) {
        auto* l = qobject_cast<QLabel*>(o);
        if (!l) continue;
        if (l->buddy() == control) return;
        if (!beside && !l->buddy() && !l->text().contains(QLatin1Char('&')) && l->text().simplified() == name)
            beside = l;
    }
    if (beside) beside->setBuddy(control);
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show && event->type() != QEvent::Paint) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show) takeLabelBeside(w);
        if (readsValue(w) && !qobject_cast<Stepper*>(w)) tellChoice(w);
        return false;
    }
};

void watchChoice(QWidget* w) {
    if (!qApp || w->property(kWatched).toBool()) return;
    w->setProperty(kWatched, true);
    ChoiceWatch* watcher = ChoiceWatch::instance();
    w->installEventFilter(watcher);
    auto* box = qobject_cast<QComboBox*>(w);
    if (!box) return;
    QObject::connect(box, &QComboBox::currentIndexChanged, watcher, [box] { markChosen(box); });
    // A picker that takes typing: its field tells what is typed.
    if (!box->isEditable())
        QObject::connect(box, &QComboBox::currentTextChanged, watcher, [box] { tellChoice(box); });
}

// Asked about every object a reader looks at, the web view's own parts too:
// nothing but the class's name is read until it names one of ours.
QAccessibleInterface* valueFace(const QString& className, QObject* object) {
    if (!object) return nullptr;
    if (className == QLatin1String("QComboBox")) {
        auto* box = static_cast<QComboBox*>(object);
        watchChoice(box);
        return new PickerFace(box);
    }
    if (className == QLatin1String("QToolButton") && object->property(kMenuPicker).toBool())
        return new MenuPickerFace(static_cast<QToolButton*>(object));
    if (className == QLatin1String(Stepper::staticMetaObject.className()))
        return new StepperFace(static_cast<Stepper*>(object));
    return nullptr;
}

// A face made for `w` before the rule came (or before it was marked) gives
// way to the rule's.
void renewFace(QWidget* w) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    if (!face || dynamic_cast<ValueFace*>(face)) return;
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
}

} // namespace

void readValueControls() {
    // A reader hears a picker's change from the picker alone.
    guardReaderEvents();
    static bool installed = false;
    if (installed || !qApp) return;
    installed = true;
    // Asked before Qt's own widgets' faces, which came with the application.
    QAccessible::installFactory(valueFace);
    for (QWidget* w : QApplication::allWidgets())
        if (readsValue(w)) renewFace(w);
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

} // namespace vitrel::kit
