// What a screen reader hears at a value control: the name of what it sets,
// and its choice or number as its value, before and after a change; and the
// Tab walk's name check, which fails a control read by its value. Then
// Shift+F10, which asks the focused control for its menu as the Menu key does.
#include "app/FocusWalk.h"
#include "app/kit/KeyboardFocus.h"
#include "app/kit/MenuKey.h"
#include "app/kit/PageWidgets.h"
#include "app/kit/ValueNames.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QList>
#include <QMenu>
#include <QPoint>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

using namespace vitrel;
using namespace vitrel::test;

namespace {

// Asks Qt for the widget's accessible face and reads one part of it. A widget without a face gives
// an empty text, so a comparison fails instead of the test crashing. Qt owns the face, so it is
// not deleted here.
QString readerText(QWidget* w, QAccessible::Text part) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(part) : QString();
}

// Adding items to an empty combo box selects the first, so a fresh picker shows "Last 7 nights" at
// index 0. The cases count on that as their starting value.
QComboBox* periodPicker(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->addItems({QStringLiteral("Last 7 nights"), QStringLiteral("Last 14 nights"),
                   QStringLiteral("Last 28 nights")});
    return box;
}

// A button whose menu holds the choices and whose own text shows the current one. Nothing connects
// the menu's actions to the text, so a case that wants another choice shown sets the text itself.
QToolButton* modelMenuButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    // Headed by what it sets, as the chat's model menu is.
    menu->addSection(QStringLiteral("Model"));
    for (const char* item : {"Ollama", "Claude Opus 5.5", "GPT-6 Luna"})
        menu->addAction(QString::fromLatin1(item));
    button->setMenu(menu);
    button->setText(QStringLiteral("Choose a model"));
    return button;
}

// One control to try: how to make it, what a reader should hear as its value, and how to change
// it. The name is expected to be `label` both before and after the change.
struct ValueCase {
    const char* kind;
    QString label;
    // Makes the control in `form`, named `label` as its page names it.
    std::function<QWidget*(QWidget* form, const QString& label)> make;
    // What it shows at first, and after `change`.
    QString before;
    // Gets the widget that `make` returned and casts it without a check, so both must agree on its
    // type.
    std::function<void(QWidget*)> change;
    QString after;
};

} // namespace

// Every case goes the same way: make the control, show the form, read name and value, change the
// control, read both again. The value must move with the change while the name stays put.
TEST(ValueNames, AValueControlIsReadByWhatItSetsAndItsValueAsItsValue) {
    const QDate day(2026, 12, 16);
    const QList<ValueCase> cases = {
        {"picker",
         QStringLiteral("Period"),
         [](QWidget* form, const QString& label) {
             QComboBox* box = periodPicker(form);
             kit::nameValueControl(box, label);
             return box;
         },
         QStringLiteral("Last 7 nights"),
         [](QWidget* w) { static_cast<QComboBox*>(w)->setCurrentIndex(2); },
         QStringLiteral("Last 28 nights")},
        {"picker with nothing chosen",
         QStringLiteral("Default model"),
         [](QWidget* form, const QString& label) {
             QComboBox* box = periodPicker(form);
             box->setPlaceholderText(QStringLiteral("Choose a model"));
             // The picker starts on its first item, so the choice has to be taken away for the
             // placeholder to show. The placeholder is then what is read as the value.
             box->setCurrentIndex(-1);
             kit::nameValueControl(box, label);
             return box;
         },
         QStringLiteral("Choose a model"),
         [](QWidget* w) { static_cast<QComboBox*>(w)->setCurrentIndex(1); },
         QStringLiteral("Last 14 nights")},
        {"picker named by its form's label alone",
         QStringLiteral("Period"),
         [](QWidget* form, const QString& label) {
             QComboBox* box = periodPicker(form);
             // The cast holds because the loop gives the form a QFormLayout before it calls
             // `make`. addRow builds a label and makes the box its buddy; no name is set on the
             // box, so it has to come from that label.
             static_cast<QFormLayout*>(form->layout())->addRow(label, box);
             return box;
         },
         QStringLiteral("Last 7 nights"),
         [](QWidget* w) { static_cast<QComboBox*>(w)->setCurrentIndex(1); },
         QStringLiteral("Last 14 nights")},
        {"menu button that picks",
         QStringLiteral("Model"),
         [](QWidget* form, const QString& label) {
             QToolButton* button = modelMenuButton(form);
             kit::nameValueControl(button, label);
             return button;
         },
         QStringLiteral("Choose a model"),
         [](QWidget* w) { static_cast<QToolButton*>(w)->setText(QStringLiteral("GPT-6 Luna")); },
         QStringLiteral("GPT-6 Luna")},
        {"stepper",
         QStringLiteral("Days before"),
         [](QWidget* form, const QString& label) {
             // The stepper takes its name through its own setName. Its value is the formatter's
             // text, not the bare number: from 14, one click on up gives 15, read as "15 days".
             auto* stepper = new kit::Stepper(
                 14, 5, 42, 1, [](double v) { return QStringLiteral("%1 days").arg(v); }, 70, form);
             stepper->setName(label);
             return stepper;
         },
         QStringLiteral("14 days"),
         [](QWidget* w) { static_cast<kit::Stepper*>(w)->up()->click(); },
         QStringLiteral("15 days")},
        {"date field",
         QStringLiteral("Day"),
         [day](QWidget* form, const QString& label) {
             auto* date = new QDateEdit(day, form);
             // The value is expected as the field displays it, so this format decides the texts
             // below: two days before 16 Dec 2026 reads "14 Dec 2026".
             date->setDisplayFormat(QStringLiteral("d MMM yyyy"));
             kit::nameValueControl(date, label);
             return date;
         },
         QStringLiteral("16 Dec 2026"),
         [day](QWidget* w) { static_cast<QDateEdit*>(w)->setDate(day.addDays(-2)); },
         QStringLiteral("14 Dec 2026")},
        {"spin box",
         QStringLiteral("Servings"),
         [](QWidget* form, const QString& label) {
             auto* spin = new QSpinBox(form);
             spin->setValue(2);
             kit::nameValueControl(spin, label);
             return spin;
         },
         QStringLiteral("2"),
         [](QWidget* w) { static_cast<QSpinBox*>(w)->setValue(3); },
         QStringLiteral("3")},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // A new form for each case, which deletes the case's controls when the round ends.
        QWidget form;
        auto* rows = new QFormLayout(&form);
        // A face asked for before the rule came gives way to the rule's.
        auto* early = periodPicker(&form);
        // Added without a label, so the form lends this picker no name and the one set below is
        // the only one it has.
        rows->addRow(early);
        (void)readerText(early, QAccessible::Name);
        // Runs once per case and again in the next test, so it has to bear being called
        // repeatedly.
        kit::readValueControls();
        early->setAccessibleName(QStringLiteral("Cadence"));
        EXPECT_EQ(readerText(early, QAccessible::Name), QStringLiteral("Cadence"));

        // Made before the form is shown, so it appears together with the form even when no layout
        // holds it.
        QWidget* control = c.make(&form, c.label);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(readerText(control, QAccessible::Name), c.label);
        EXPECT_EQ(readerText(control, QAccessible::Value), c.before);
        c.change(control);
        // Lets events queued by the change run before the reader's texts are asked for again.
        QCoreApplication::processEvents();
        EXPECT_EQ(readerText(control, QAccessible::Name), c.label) << "the name follows the value";
        EXPECT_EQ(readerText(control, QAccessible::Value), c.after);
    }
}

// Drives a picker through its accessible face alone, as a screen reader would: showing the menu
// opens the list, and a press while it is open closes it again.
TEST(ValueNames, AReadersPressOpensAPickersList) {
    kit::readValueControls();
    QWidget form;
    auto* column = new QVBoxLayout(&form);
    QComboBox* box = periodPicker(&form);
    kit::nameValueControl(box, QStringLiteral("Period"));
    column->addWidget(box);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->role(), QAccessible::ComboBox);
    // Stops the test here if there is no child, since the next line uses child 0 without a null
    // check.
    ASSERT_EQ(face->childCount(), 1);
    EXPECT_EQ(face->child(0)->object(), box->view());
    // Child and index must agree both ways, so a reader can go down to the list and find its place
    // again.
    EXPECT_EQ(face->indexOfChild(face->child(0)), 0);
    QAccessibleActionInterface* actions = face->actionInterface();
    ASSERT_TRUE(actions);
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    // The list may take a moment to appear, so this polls for up to two seconds instead of looking
    // once.
    EXPECT_TRUE(QTest::qWaitFor([box] { return box->view()->isVisible(); }, 2000));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([box] { return !box->view()->isVisible(); }, 2000));
    // Opening and closing the list must not choose anything: the first item is still current.
    EXPECT_EQ(box->currentIndex(), 0);
}

// Walks the focus through a small window for each control and looks for the complaint about a name
// that is really a value. Cases with a proper name are there to show that the check stays quiet
// for them.
TEST(FocusWalkNames, AValueControlNamedByItsValueIsAProblem) {
    struct NameCase {
        const char* kind;
        std::function<QWidget*(QWidget*)> make;
        // Whether the walk should complain about this control.
        bool byValue;
    };
    const QList<NameCase> cases = {
        {"picker named by a choice it does not show",
         [](QWidget* parent) {
             QComboBox* box = periodPicker(parent);
             // The box shows "Last 7 nights", so comparing the name with the current text alone
             // would miss this; any of the picker's choices counts as a value.
             box->setAccessibleName(QStringLiteral("Last 14 nights"));
             return box;
         },
         true},
        {"picker named by what it sets",
         [](QWidget* parent) {
             QComboBox* box = periodPicker(parent);
             kit::nameValueControl(box, QStringLiteral("Period"));
             return box;
         },
         false},
        {"menu button named by a choice",
         [](QWidget* parent) {
             QToolButton* button = modelMenuButton(parent);
             // No accessible name is set, so the button is read by its text, which here equals one
             // of its menu's items.
             button->setText(QStringLiteral("Claude Opus 5.5"));
             return button;
         },
         true},
        {"menu button named by what it sets",
         [](QWidget* parent) {
             QToolButton* button = modelMenuButton(parent);
             kit::nameValueControl(button, QStringLiteral("Model"));
             return button;
         },
         false},
        {"spin box named by its number",
         [](QWidget* parent) {
             auto* spin = new QSpinBox(parent);
             spin->setValue(4);
             spin->setAccessibleName(QStringLiteral("4"));
             return spin;
         },
         true},
        {"date field named by its day",
         [](QWidget* parent) {
             auto* date = new QDateEdit(QDate(2026, 12, 16), parent);
             date->setDisplayFormat(QStringLiteral("d MMM yyyy"));
             date->setAccessibleName(QStringLiteral("16 Dec 2026"));
             return date;
         },
         true},
        {"stepper named by its number",
         [](QWidget* parent) {
             auto* stepper = new kit::Stepper(
                 14, 5, 42, 1, [](double v) { return QStringLiteral("%1 days").arg(v); }, 70, parent);
             // Matches the formatted value, "14 days", rather than the number 14.
             stepper->setName(QStringLiteral("14 days"));
             return stepper;
         },
         true},
        {"date field named by what it sets",
         [](QWidget* parent) {
             auto* date = new QDateEdit(QDate(2026, 12, 16), parent);
             kit::nameValueControl(date, QStringLiteral("Day"));
             return date;
         },
         false},
    };
    kit::showKeyboardFocus();
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.kind);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(20, 20, 20, 20);
        QWidget* control = c.make(&window);
        control->setObjectName(QStringLiteral("valueControl"));
        column->addWidget(control);
        // Gives the walk a second stop besides the control under test.
        auto* other = new QPushButton(QStringLiteral("Other"), &window);
        column->addWidget(other);
        window.resize(300, 160);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        focuswalk::settle();
        const FocusWalk walk = walkFocus(&window);
        // A control the walk never reached would raise no complaint, and the cases that expect
        // none would pass without testing anything. The object name set above is how its stop is
        // found.
        ASSERT_TRUE(walk.stops.join(QLatin1Char('\n')).contains(QLatin1String("valueControl")))
            << walk.stops.join(QLatin1Char('\n')).toStdString();
        // Keeps only the complaint under test; other problems the walk reports do not decide the
        // case, but are printed if it fails.
        const QStringList said = walk.problems.filter(QStringLiteral("by its value"));
        EXPECT_EQ(!said.isEmpty(), c.byValue) << walk.problems.join(QLatin1Char('\n')).toStdString();
    }
}

namespace {

// A panel with a menu of its own that keeps each ask for it.
class MenuHolder : public QWidget {
public:
    using QWidget::QWidget;
    // The position is in the coordinates of the holder that got the event, not of the control that
    // had the focus.
    struct Ask {
        QContextMenuEvent::Reason reason;
        QPoint at;
    };
    QList<Ask> asks;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        asks << Ask{event->reason(), event->pos()};
        // Accepting ends the ask here. Otherwise Qt would pass it on to the parent, and with one
        // holder inside another both would record it.
        event->accept();
    }
};

} // namespace

// One holder sits inside another, next to a button without a menu. Each key press must reach
// exactly the holder its case names, or neither when it names none.
TEST(MenuKey, ShiftF10AsksTheFocusedControlForItsMenuAsTheMenuKeyDoes) {
    kit::openMenusWithShiftF10();
    MenuHolder window;
    window.setObjectName(QStringLiteral("holder"));
    auto* row = new QHBoxLayout(&window);
    auto* own = new MenuHolder(&window);
    // A plain QWidget takes no focus by default, and the key goes to whatever has it.
    own->setFocusPolicy(Qt::StrongFocus);
    own->setFixedSize(120, 40);
    auto* plain = new QPushButton(QStringLiteral("No menu"), &window);
    row->addWidget(own);
    row->addWidget(plain);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Focus set on a widget only takes effect while its window is the active one.
    QApplication::setActiveWindow(&window);

    struct KeyCase {
        const char* what;
        QWidget* focus;
        Qt::KeyboardModifiers modifiers;
        MenuHolder* asked; // null: nobody
    };
    const KeyCase cases[] = {
        {"a control with a menu: at its middle", own, Qt::ShiftModifier, own},
        {"a control without one: what holds it", plain, Qt::ShiftModifier, &window},
        {"F10 alone", own, Qt::NoModifier, nullptr},
        {"Ctrl+Shift+F10", own, Qt::ShiftModifier | Qt::ControlModifier, nullptr},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The holders are shared by all cases, so asks from the last one must go before the next
        // key.
        own->asks.clear();
        window.asks.clear();
        c.focus->setFocus(Qt::TabFocusReason);
        // Sent to the window, not to the widget, so the key finds the focused control the way a
        // real one does.
        QTest::keyClick(window.windowHandle(), Qt::Key_F10, c.modifiers);
        QCoreApplication::processEvents();
        for (MenuHolder* holder : {own, &window}) {
            if (holder != c.asked) {
                EXPECT_TRUE(holder->asks.isEmpty()) << holder->objectName().toStdString();
                continue;
            }
            ASSERT_EQ(holder->asks.size(), 1) << "asked once";
            EXPECT_EQ(holder->asks.front().reason, QContextMenuEvent::Keyboard);
            // The middle of the focused control, mapped into the holder's coordinates; when the
            // two are the same widget the point stays as it is. For the 120 by 40 holder it is
            // (59, 19), and the allowance of 2 lets (60, 20) pass as well.
            const QPoint middle = c.focus->mapTo(holder, c.focus->rect().center());
            EXPECT_LE((holder->asks.front().at - middle).manhattanLength(), 2);
        }
    }
}
