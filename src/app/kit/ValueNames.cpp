#include "app/kit/ValueNames.h"

#include "app/kit/PageWidgets.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

namespace vitrel::kit {

namespace {

// A menu button marked as a picker by `nameValueControl`.
constexpr char kMenuPicker[] = "vitrelMenuPicker";

// Named as Qt names any widget (its accessible name, else the label it is
// the buddy of); its value is what it shows.
class ValueFace : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return value();
        return QAccessibleWidget::text(t);
    }

protected:
    virtual QString value() const = 0;
};

// A picker: its open list and, when it takes typing, its text field are its
// parts; a reader's press opens or closes the list.
class PickerFace : public ValueFace {
public:
    explicit PickerFace(QComboBox* box) : ValueFace(box, QAccessible::ComboBox) {}

    int childCount() const override { return box()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override {
        if (index == 0) return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable()) return QAccessible::queryAccessibleInterface(box()->lineEdit());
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

protected:
    QString value() const override {
        if (box()->isEditable()) return box()->lineEdit()->text();
        return box()->currentIndex() < 0 ? box()->placeholderText() : box()->currentText();
    }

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

protected:
    QString value() const override { return QString(button()->text()).remove(QLatin1Char('&')); }

private:
    QToolButton* button() const { return static_cast<QToolButton*>(widget()); }
};

// The kit's stepper: read as a spin box, its shown number as its value.
class StepperFace : public ValueFace {
public:
    explicit StepperFace(Stepper* stepper) : ValueFace(stepper, QAccessible::SpinBox) {}

protected:
    QString value() const override { return static_cast<Stepper*>(widget())->text(); }
};

// Asked about every object a reader looks at, the web view's own parts too:
// nothing but the class's name is read until it names one of ours.
QAccessibleInterface* valueFace(const QString& className, QObject* object) {
    if (!object) return nullptr;
    if (className == QLatin1String("QComboBox")) return new PickerFace(static_cast<QComboBox*>(object));
    if (className == QLatin1String("QToolButton") && object->property(kMenuPicker).toBool())
        return new MenuPickerFace(static_cast<QToolButton*>(object));
    if (className == QLatin1String(Stepper::staticMetaObject.className()))
        return new StepperFace(static_cast<Stepper*>(object));
    return nullptr;
}

bool readsValue(const QWidget* w) {
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const Stepper*>(w) ||
           (qobject_cast<const QToolButton*>(w) && w->property(kMenuPicker).toBool());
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
}

} // namespace vitrel::kit
