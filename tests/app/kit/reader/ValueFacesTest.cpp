// What a screen reader hears at a value control: the name of what it sets,
// and its choice or number as its value, before and after a change; the same
// read as the desktop's bus carries it (name, labelled-by relation, text, a
// picker's selected item); and the Tab walk's name and bus checks, which fail
// a control read by its value or whose choice or label the bus does not
// carry. Then Shift+F10, which asks the focused control for its menu as the
// Menu key does.
#include "app/kit/reader/ValueFaces.h"
#include "app/BusListen.h"
#include "app/FocusWalk.h"
#include "app/kit/keys/KeyboardFocus.h"
#include "app/kit/keys/MenuKey.h"
#include "app/kit/widgets/Tile.h"
#include "support/Printers.h"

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
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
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

// Asks Qt for the widget's interface afresh on each call, so the answer comes from whichever face
// is in force at that moment. A widget without an interface reads as an empty string, which fails
// a comparison with a label instead of crashing the test.
QString readerText(QWidget* w, QAccessible::Text part) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(part) : QString();
}

// A combo box selects the first item added to it while empty, so the picker starts at index 0,
// "Last 7 nights", with no call to choose it. By the same order setCurrentIndex(1) shows "Last 14
// nights" and setCurrentIndex(2) "Last 28 nights". No name is set here: each case names the box in
// its own way, or leaves it unnamed.
QComboBox* periodPicker(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->addItems({QStringLiteral("Last 7 nights"), QStringLiteral("Last 14 nights"),
                   QStringLiteral("Last 28 nights")});
    return box;
}

QToolButton* modelMenuButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setPopupMode(QToolButton::InstantPopup);
    // QToolButton::setMenu does not take ownership of the menu, so the button is made its parent
    // and deletes it.
    auto* menu = new QMenu(button);
    // Headed by what it sets, as the chat's model menu is.
    menu->addSection(QStringLiteral("Model"));
    for (const char* item : {"Ollama", "Claude Opus 5.5", "GPT-6 Luna"})
        menu->addAction(QString::fromLatin1(item));
    button->setMenu(menu);
    // The text is the choice shown, and nothing ties it to the menu's actions: no action is
    // triggered in these tests, and a case changes the choice by calling setText itself.
    button->setText(QStringLiteral("Choose a model"));
    return button;
}

// One row of the table. `make` must return the control itself, not a wrapper, because `change`
// casts that pointer to the control's class without a check; the two lambdas of a row have to
// agree on the type.
struct ValueCase {
    const char* kind;
    QString label;
    // Makes the control in `form`, named `label` as its page names it.
    std::function<QWidget*(QWidget* form, const QString& label)> make;
    // What it shows at first, and after `change`.
    QString before;
    // Acts on the control as a program or a click would, with no word to the reader's side, so the
    // new value has to be found by the face itself.
    std::function<void(QWidget*)> change;
    QString after;
};

} // namespace

// Each row gets a form of its own. The control is read twice, before and after `change`: its Name
// must equal the label both times, while its Value goes from `before` to `after`. A control that
// puts its choice in its name fails on the Name checks, even if the choice is right.
TEST(ValueNames, AValueControlIsReadByWhatItSetsAndItsValueAsItsValue) {
    const QDate day(2026, 12, 16);
    const QList<ValueCase> cases = {
        {"picker", QStringLiteral("Period"),
         [](QWidget* form, const QString& label) {
             QComboBox* box = periodPicker(form);
             kit::nameValueControl(box, label);
             return box;
         },
         QStringLiteral("Last 7 nights"), [](QWidget* w) { static_cast<QComboBox*>(w)->setCurrentIndex(2); },
         QStringLiteral("Last 28 nights")},
        {"picker with nothing chosen", QStringLiteral("Default model"),
         [](QWidget* form, const QString& label) {
             QComboBox* box = periodPicker(form);
             box->setPlaceholderText(QStringLiteral("Choose a model"));
             // Has to follow the adding of the items, since that had selected index 0. At -1 the
             // box shows its placeholder, which is then expected as the Value.
             box->setCurrentIndex(-1);
             kit::nameValueControl(box, label);
             return box;
         },
         QStringLiteral("Choose a model"), [](QWidget* w) { static_cast<QComboBox*>(w)->setCurrentIndex(1); },
         QStringLiteral("Last 14 nights")},
        {"picker named by its form's label alone", QStringLiteral("Period"),
         [](QWidget* form, const QString& label) {
             QComboBox* box = periodPicker(form);
             // The cast relies on the loop having put a QFormLayout on the form. Given a string,
             // addRow makes a QLabel with the box as its buddy; the box gets no accessible name,
             // so that buddy is all its name can come from.
             static_cast<QFormLayout*>(form->layout())->addRow(label, box);
             return box;
         },
         QStringLiteral("Last 7 nights"), [](QWidget* w) { static_cast<QComboBox*>(w)->setCurrentIndex(1); },
         QStringLiteral("Last 14 nights")},
        {"menu button that picks", QStringLiteral("Model"),
         [](QWidget* form, const QString& label) {
             QToolButton* button = modelMenuButton(form);
             kit::nameValueControl(button, label);
             return button;
         },
         QStringLiteral("Choose a model"),
         [](QWidget* w) { static_cast<QToolButton*>(w)->setText(QStringLiteral("GPT-6 Luna")); },
         QStringLiteral("GPT-6 Luna")},
        {"stepper", QStringLiteral("Days before"),
         [](QWidget* form, const QString& label) {
             // The first number is the value shown at the start: 14 reads as "14 days", since
             // arg() writes a whole double without decimals, and one click on up() makes it "15
             // days".
             auto* stepper = new kit::Stepper(
                 14, 5, 42, 1, [](double v) { return QStringLiteral("%1 days").arg(v); }, 70, form);
             stepper->setName(label);
             return stepper;
         },
         QStringLiteral("14 days"), [](QWidget* w) { static_cast<kit::Stepper*>(w)->up()->click(); },
         QStringLiteral("15 days")},
        {"date field", QStringLiteral("Day"),
         [day](QWidget* form, const QString& label) {
             auto* date = new QDateEdit(day, form);
             // The month is written in the widget's locale, so the expected "16 Dec 2026" needs
             // English month names. Two days earlier reads "14 Dec 2026".
             date->setDisplayFormat(QStringLiteral("d MMM yyyy"));
             kit::nameValueControl(date, label);
             return date;
         },
         QStringLiteral("16 Dec 2026"),
         [day](QWidget* w) { static_cast<QDateEdit*>(w)->setDate(day.addDays(-2)); },
         QStringLiteral("14 Dec 2026")},
        {"spin box", QStringLiteral("Servings"),
         [](QWidget* form, const QString& label) {
             auto* spin = new QSpinBox(form);
             spin->setValue(2);
             kit::nameValueControl(spin, label);
             return spin;
         },
         QStringLiteral("2"), [](QWidget* w) { static_cast<QSpinBox*>(w)->setValue(3); },
         QStringLiteral("3")},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.kind);
        QWidget form;
        auto* rows = new QFormLayout(&form);
        // A face asked for before the rule came gives way to the rule's.
        auto* early = periodPicker(&form);
        rows->addRow(early);
        (void)readerText(early, QAccessible::Name);
        // The order matters: `early` was asked for its name just above, so Qt already holds an
        // interface for it when the rule comes. The call is made again for each case, so it also
        // has to bear being repeated.
        kit::readValueControls();
        early->setAccessibleName(QStringLiteral("Cadence"));
        EXPECT_EQ(readerText(early, QAccessible::Name), QStringLiteral("Cadence"));

        QWidget* control = c.make(&form, c.label);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(readerText(control, QAccessible::Name), c.label);
        EXPECT_EQ(readerText(control, QAccessible::Value), c.before);
        c.change(control);
        // Lets events posted by the change be handled before the second reading, so that a face
        // that catches up through the event loop is read once it has done so.
        QCoreApplication::processEvents();
        EXPECT_EQ(readerText(control, QAccessible::Name), c.label) << "the name follows the value";
        EXPECT_EQ(readerText(control, QAccessible::Value), c.after);
    }
}

// Drives the picker only through its accessible interface, as a reader would: showMenu opens the
// list, and a press while it is open closes it again. The list opens and closes over some turns of
// the event loop, so both are waited for, up to two seconds.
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
    ASSERT_EQ(face->childCount(), 1);
    // The picker's one child is the view of its list itself, and indexOfChild must lead back to
    // the same place, so a reader can walk down to the list and up again.
    EXPECT_EQ(face->child(0)->object(), box->view());
    EXPECT_EQ(face->indexOfChild(face->child(0)), 0);
    QAccessibleActionInterface* actions = face->actionInterface();
    ASSERT_TRUE(actions);
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(QTest::qWaitFor([box] { return box->view()->isVisible(); }, 2000));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([box] { return !box->view()->isVisible(); }, 2000));
    // Opening and closing the list without picking an item leaves the choice at the first one.
    EXPECT_EQ(box->currentIndex(), 0);
}

namespace {

// What the desktop's bus carries of a control: the bridge reads its name,
// its relations, its text interface's text and its parts' states, and no
// value text at all.
struct BusReading {
    QString name;
    QStringList labelledBy; // the names of the labels it is labelled by
    QString text;
    QStringList selected; // of a picker's list, the items marked selected
};

// Gathers in one pass what the later checks compare, so that a reading before a change and one
// after it are taken alike. A control without an interface gives an empty reading, which then
// fails on its name.
BusReading busReading(QWidget* w) {
    BusReading out;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    if (!face) return out;
    out.name = face->text(QAccessible::Name);
    // Asking for Label relations gives the objects that label this control, not those it labels. A
    // null one is passed over, so a relation that leads nowhere counts as no label.
    for (const auto& [label, relation] : face->relations(QAccessible::Label))
        if (label) out.labelledBy << label->text(QAccessible::Name);
    out.text = focuswalk::busText(face);
    // Walks two levels down, from the combo box to its list and from the list to its items. The
    // role alone decides, so a menu button read as a combo box comes in here too; without a child
    // of the List role it leaves `selected` empty.
    if (face->role() == QAccessible::ComboBox)
        for (int i = 0; i < face->childCount(); ++i)
            if (QAccessibleInterface* list = face->child(i); list && list->role() == QAccessible::List)
                for (int j = 0; j < list->childCount(); ++j)
                    if (QAccessibleInterface* item = list->child(j); item && item->state().selected)
                        out.selected << item->text(QAccessible::Name);
    return out;
}

struct BusCase {
    const char* kind;
    QString label;
    // When true, the loop puts a plain QLabel before the control and sets no buddy on it, so the
    // relation has to be found from where the label stands.
    bool labelBeside; // a label that says what it sets stands beside it, as on its page
    std::function<QWidget*(QWidget* row, const QString& label)> make;
    QString before;
    std::function<void(QWidget*)> change;
    QString after;
};

} // namespace

TEST(ValueNames, ADesktopReaderHearsWhatAControlSetsAndItsChoiceAfterAChangeToo) {
    const QDate day(2026, 12, 16);
    // The index is captured by value because the lambda it returns is kept in the table and runs
    // long after this call has ended.
    const auto pick = [](int index) {
        return [index](QWidget* w) { static_cast<QComboBox*>(w)->setCurrentIndex(index); };
    };
    const QList<BusCase> cases = {
        {"picker in a row with its label", QStringLiteral("Period"), true,
         [](QWidget* row, const QString& label) {
             QComboBox* box = periodPicker(row);
             kit::nameValueControl(box, label);
             return box;
         },
         QStringLiteral("Last 7 nights"), pick(2), QStringLiteral("Last 28 nights")},
        {"picker set while its signals are held", QStringLiteral("Smallest change worth showing"), true,
         [](QWidget* row, const QString& label) {
             QComboBox* box = periodPicker(row);
             kit::nameValueControl(box, label);
             return box;
         },
         QStringLiteral("Last 7 nights"),
         [](QWidget* w) {
             // With the box's signals blocked, currentIndexChanged reaches nobody, so a face that
             // remembered the choice from that signal would still read "Last 7 nights". The block
             // ends with this lambda, before the control is read again.
             const QSignalBlocker held(w);
             static_cast<QComboBox*>(w)->setCurrentIndex(1);
         },
         QStringLiteral("Last 14 nights")},
        {"picker with nothing chosen", QStringLiteral("Default model"), false,
         [](QWidget* row, const QString& label) {
             QComboBox* box = periodPicker(row);
             box->setPlaceholderText(QStringLiteral("Choose a model"));
             box->setCurrentIndex(-1);
             kit::nameValueControl(box, label);
             return box;
         },
         QStringLiteral("Choose a model"), pick(1), QStringLiteral("Last 14 nights")},
        {"picker named by its form's label alone", QStringLiteral("Type"), false,
         [](QWidget* row, const QString& label) {
             // The box sits in an inner form of its own, so its parent is not `row`. The loop
             // therefore does not add it to the row a second time, and still expects a label for
             // it, the one addRow makes.
             auto* form = new QWidget(row);
             row->layout()->addWidget(form);
             auto* rows = new QFormLayout(form);
             QComboBox* box = periodPicker(form);
             rows->addRow(label, box);
             return box;
         },
         QStringLiteral("Last 7 nights"), pick(1), QStringLiteral("Last 14 nights")},
        {"menu button that picks", QStringLiteral("Model"), false,
         [](QWidget* row, const QString& label) {
             QToolButton* button = modelMenuButton(row);
             kit::nameValueControl(button, label);
             return button;
         },
         QStringLiteral("Choose a model"),
         [](QWidget* w) { static_cast<QToolButton*>(w)->setText(QStringLiteral("GPT-6 Luna")); },
         QStringLiteral("GPT-6 Luna")},
        {"menu button in a row with its label", QStringLiteral("Expect it"), true,
         [](QWidget* row, const QString& label) {
             QToolButton* button = modelMenuButton(row);
             button->setText(QStringLiteral("Within a week"));
             kit::nameValueControl(button, label);
             return button;
         },
         QStringLiteral("Within a week"),
         [](QWidget* w) { static_cast<QToolButton*>(w)->setText(QStringLiteral("Not set")); },
         QStringLiteral("Not set")},
        // As a draft's plan holds it: in a holder of its own that keeps it at its width.
        {"menu button alone in a holder, in a row with its label", QStringLiteral("Expect it"), true,
         [](QWidget* row, const QString& label) {
             // The label stands beside this holder and not beside the button, so a search among
             // the button's own siblings finds nothing: it has to go up one level. The case puts
             // the holder in the row itself, because the loop adds only direct children of `row`.
             auto* holder = new QWidget(row);
             auto* keep = new QHBoxLayout(holder);
             keep->setContentsMargins(0, 0, 0, 0);
             QToolButton* button = modelMenuButton(holder);
             button->setText(QStringLiteral("Within a week"));
             kit::nameValueControl(button, label);
             keep->addWidget(button);
             keep->addStretch(1);
             row->layout()->addWidget(holder);
             return button;
         },
         QStringLiteral("Within a week"),
         [](QWidget* w) { static_cast<QToolButton*>(w)->setText(QStringLiteral("Not set")); },
         QStringLiteral("Not set")},
        {"stepper in a row with its label", QStringLiteral("Days before"), true,
         [](QWidget* row, const QString& label) {
             auto* stepper = new kit::Stepper(
                 14, 5, 42, 1, [](double v) { return QStringLiteral("%1 days").arg(v); }, 70, row);
             stepper->setName(label);
             return stepper;
         },
         QStringLiteral("14 days"), [](QWidget* w) { static_cast<kit::Stepper*>(w)->up()->click(); },
         QStringLiteral("15 days")},
        {"date field in a row with its label", QStringLiteral("Day"), true,
         [day](QWidget* row, const QString& label) {
             auto* date = new QDateEdit(day, row);
             date->setDisplayFormat(QStringLiteral("d MMM yyyy"));
             kit::nameValueControl(date, label);
             return date;
         },
         QStringLiteral("16 Dec 2026"),
         [day](QWidget* w) { static_cast<QDateEdit*>(w)->setDate(day.addDays(-2)); },
         QStringLiteral("14 Dec 2026")},
        {"spin box", QStringLiteral("Servings"), false,
         [](QWidget* row, const QString& label) {
             auto* spin = new QSpinBox(row);
             spin->setValue(2);
             kit::nameValueControl(spin, label);
             return spin;
         },
         QStringLiteral("2"), [](QWidget* w) { static_cast<QSpinBox*>(w)->setValue(3); },
         QStringLiteral("3")},
    };
    kit::readValueControls();
    for (const BusCase& c : cases) {
        SCOPED_TRACE(c.kind);
        QWidget row;
        auto* line = new QHBoxLayout(&row);
        if (c.labelBeside) line->addWidget(new QLabel(c.label, &row));
        QWidget* control = c.make(&row, c.label);
        // A control that its case has already placed in a holder or inner form is left where it
        // is; adding it here would pull it out and undo what the case is about.
        if (control->parentWidget() == &row) line->addWidget(control);
        row.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
        QCoreApplication::processEvents();
        // Tells a real QComboBox by its class, not by its role: a menu button may read as a combo
        // box as well, but has no list here whose selected item could be checked.
        const bool picker = qobject_cast<QComboBox*>(control);
        // A label is expected in two situations: one set beside the control by the loop, or a
        // control whose parent is not `row`. Only the bare picker, menu button and spin box cases,
        // with neither, go unchecked.
        const bool labelled = c.labelBeside || control->parentWidget() != &row;

        const BusReading first = busReading(control);
        EXPECT_EQ(first.name, c.label);
        EXPECT_EQ(first.text, c.before) << "the choice is no text on the bus";
        if (labelled) {
            // Joining the names also catches a label reported twice: "Period|Period" is not
            // "Period".
            EXPECT_EQ(first.labelledBy.join(QLatin1Char('|')), c.label)
                << "no labelled-by relation to its label";
        }
        // With nothing chosen no item can be selected, so the first reading skips that case. The
        // second reading needs no such guard, since each picker's change sets an index of 0 or
        // more.
        if (picker && qobject_cast<QComboBox*>(control)->currentIndex() >= 0) {
            EXPECT_EQ(first.selected.join(QLatin1Char('|')), c.before) << "its list marks no choice selected";
        }

        c.change(control);
        QCoreApplication::processEvents();
        const BusReading then = busReading(control);
        EXPECT_EQ(then.name, c.label) << "the name follows the choice";
        EXPECT_EQ(then.text, c.after);
        if (labelled) {
            EXPECT_EQ(then.labelledBy.join(QLatin1Char('|')), c.label);
        }
        if (picker) {
            EXPECT_EQ(then.selected.join(QLatin1Char('|')), c.after);
        }
    }
}

namespace {

// A screen made as the Lab makes its draft and its wizard: a picker that
// shows its choice on a menu button, and two cards of which one is chosen,
// each named; drawn anew as a choice is made.
struct Screen {
    // The window owns the host, and the host owns the picker and both cards. These are plain
    // pointers, so once a screen is made anew only the returned Screen may be used.
    QWidget* host = nullptr;
    QToolButton* picker = nullptr;
    kit::Tile* fresh = nullptr;
    kit::Tile* lookBack = nullptr;
};

// Needs a window that already has a layout. `lookBack` decides both cards at once, so exactly one
// of them starts chosen. The object names are the same on every screen, which is how `remake`
// finds the twin of a control.
Screen makeScreen(QWidget* window, const QString& choice, bool lookBack) {
    Screen s;
    s.host = new QWidget(window);
    auto* column = new QVBoxLayout(s.host);
    s.picker = modelMenuButton(s.host);
    s.picker->setObjectName(QStringLiteral("expectPicker"));
    s.picker->setText(choice);
    kit::nameValueControl(s.picker, QStringLiteral("Expect it"));
    column->addWidget(s.picker);
    const auto card = [&](const QString& name, bool chosen) {
        auto* tile = new kit::Tile(s.host);
        tile->setObjectName(name);
        tile->setAccessibleName(name);
        tile->setFocusPolicy(Qt::StrongFocus);
        tile->setMinimumSize(80, 30);
        kit::nameOption(tile, chosen);
        column->addWidget(tile);
        return tile;
    };
    s.fresh = card(QStringLiteral("Start from now"), !lookBack);
    s.lookBack = card(QStringLiteral("Look back"), lookBack);
    window->layout()->addWidget(s.host);
    // A child added to a window already on screen is not visible at once. Showing it here lets
    // `remake` hand the keyboard to a control in it straight after.
    s.host->show();
    return s;
}

// The screen made anew, the keyboard on the twin of the control it was on,
// as a page keeps its place: parked on the window while the old one goes.
Screen remake(QWidget* window, Screen& old, const QString& choice, bool lookBack) {
    const QString focused =
        QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    // Must come before the old host is hidden: Qt moves the keyboard on when the control holding
    // it is hidden, and it could land on the "Lab" button. setFocus works here although the
    // window's focus policy is NoFocus, as the policy governs only Tab and clicks.
    window->setFocus(Qt::OtherFocusReason);
    old.host->hide();
    // Without a parent the old screen is out of the window at once, while deleteLater keeps its
    // objects alive until the deferred delete is handled, so events still on their way to them
    // find them there.
    old.host->setParent(nullptr);
    old.host->deleteLater();
    Screen s = makeScreen(window, choice, lookBack);
    if (auto* twin = s.host->findChild<QWidget*>(focused)) twin->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    return s;
}

} // namespace

// A menu button that shows its choice is read as a picker, a combo box on
// the desktop's bus, as Qt's own picker is, not as a plain button; a card
// of a few to pick from is read as a radio button, checked when chosen.
// Made anew by a choice, the one the keyboard comes back to tells what
// changed: the picker its new choice as a text change, the card that it is
// now checked; a twin the keyboard comes to from elsewhere tells nothing.
TEST(ValueNames, APickerOrCardMadeAnewTellsTheChoiceItWasChangedTo) {
    // Comes before any control is made, so the picker and cards have the rule's faces from their
    // first reading.
    kit::readValueControls();
    QWidget window;
    window.setFocusPolicy(Qt::NoFocus);
    new QVBoxLayout(&window);
    auto* elsewhere = new QPushButton(QStringLiteral("Lab"), &window);
    window.layout()->addWidget(elsewhere);
    Screen screen = makeScreen(&window, QStringLiteral("Not set"), false);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QAccessibleInterface* picker = QAccessible::queryAccessibleInterface(screen.picker);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->role(), QAccessible::ComboBox);
    EXPECT_TRUE(picker->state().hasPopup);
    EXPECT_TRUE(picker->state().expandable);
    EXPECT_FALSE(picker->state().expanded);
    for (kit::Tile* card : {screen.fresh, screen.lookBack}) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(card);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->role(), QAccessible::RadioButton);
        EXPECT_TRUE(face->state().checkable);
        // The screen was made with `lookBack` false, so "Start from now" is the checked card and
        // "Look back" the unchecked one.
        EXPECT_EQ(face->state().checked, card == screen.fresh) << card->objectName().toStdString();
    }

    {
        // The picker: a new choice, and the picker made anew with it.
        BusListen bus;
        screen.picker->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // The choice goes from "Not set" to "Within a week" while the keyboard goes from the old
        // picker to its twin, and the new text must be told exactly once. From here `screen` holds
        // the new picker.
        screen = remake(&window, screen, QStringLiteral("Within a week"), false);
        ASSERT_EQ(QApplication::focusWidget(), screen.picker);
        EXPECT_EQ(bus.textsOf(screen.picker), QStringList{QStringLiteral("Within a week")});
        // Made anew with the choice it had: nothing to tell.
        screen = remake(&window, screen, QStringLiteral("Within a week"), false);
        ASSERT_EQ(QApplication::focusWidget(), screen.picker);
        EXPECT_TRUE(bus.textsOf(screen.picker).isEmpty());
    }
    {
        // A card chosen, with Space, as the wizard draws its step anew.
        BusListen bus;
        screen.lookBack->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // Only the card choice differs from the last screen: "Look back" goes from unchecked to
        // checked and "Start from now" the other way, so each new card tells one change.
        screen = remake(&window, screen, QStringLiteral("Within a week"), true);
        ASSERT_EQ(QApplication::focusWidget(), screen.lookBack);
        EXPECT_EQ(bus.checkedChangesOf(screen.lookBack), 1);
        // The card made anew beside it, no longer chosen, tells so too.
        EXPECT_EQ(bus.checkedChangesOf(screen.fresh), 1);
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(screen.lookBack)->state().checked);
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(screen.fresh)->state().checked);
        // The same card told again as chosen, in place: it says so once.
        kit::nameOption(screen.lookBack, true);
        // The counts add up within this block: "Look back" was already checked and stays at 1,
        // while "Start from now" goes from unchecked to checked and reaches 2. Both are checked
        // for a moment, as nameOption changes only the card it is given.
        kit::nameOption(screen.fresh, true);
        EXPECT_EQ(bus.checkedChangesOf(screen.lookBack), 1);
        EXPECT_EQ(bus.checkedChangesOf(screen.fresh), 2);
        kit::nameOption(screen.fresh, false);
    }
    {
        // Another screen's twin, reached from another control: no change to tell.
        BusListen bus;
        // The keyboard leaves the screen before it is taken down, and the takedown is done by
        // hand, without the hand-over in `remake`. The new screen does differ, "Within two weeks"
        // for "Within a week" and the other card chosen, so a twin wrongly matched to the old
        // control would have something to tell.
        elsewhere->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        screen.host->hide();
        screen.host->setParent(nullptr);
        screen.host->deleteLater();
        screen = makeScreen(&window, QStringLiteral("Within two weeks"), false);
        QCoreApplication::processEvents();
        screen.picker->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        screen.lookBack->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_TRUE(bus.textsOf(screen.picker).isEmpty());
        EXPECT_EQ(bus.checkedChangesOf(screen.lookBack), 0);
    }
    // The old hosts have no parent left to delete them, and processEvents does not by itself
    // promise to run deferred deletes, so they are run here, before the test ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Covers both directions: controls named by a choice or number must be reported, and those named
// by what they set must not, so a check that reports everything fails as surely as one that
// reports nothing.
TEST(FocusWalkNames, AValueControlNamedByItsValueIsAProblem) {
    struct NameCase {
        const char* kind;
        std::function<QWidget*(QWidget*)> make;
        bool byValue;
    };
    const QList<NameCase> cases = {
        {"picker named by a choice it does not show",
         [](QWidget* parent) {
             QComboBox* box = periodPicker(parent);
             // The box shows "Last 7 nights", so comparing the name with the current choice would
             // miss this; the name has to be held against all the items.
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
             // No accessible name is set, so the button is read by its text, which is one of its
             // menu's items.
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
        auto* other = new QPushButton(QStringLiteral("Other"), &window);
        column->addWidget(other);
        window.resize(300, 160);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        focuswalk::settle();
        const FocusWalk walk = walkFocus(&window);
        // Makes sure the walk reached the control. Without this the rows that expect no problem
        // would pass just because it was never visited.
        ASSERT_TRUE(walk.stops.join(QLatin1Char('\n')).contains(QLatin1String("valueControl")))
            << walk.stops.join(QLatin1Char('\n')).toStdString();
        // Keeps only the problems of this kind; others the walk may find in such a small window do
        // not decide the case.
        const QStringList said = walk.problems.filter(QStringLiteral("by its value"));
        EXPECT_EQ(!said.isEmpty(), c.byValue) << walk.problems.join(QLatin1Char('\n')).toStdString();
    }
}

// The picker is named "Period" in all four cases, so its name is never at fault. What varies is
// whether the label of the same text beside it belongs to it or, through its buddy, to the other
// button.
TEST(FocusWalkNames, AValueControlWhoseLabelBesideItLeadsAReaderNowhereIsAProblem) {
    struct LabelCase {
        const char* kind;
        bool linkElsewhere; // the label beside it is another control's
        bool problem;
        bool wrapped = false; // alone in a holder of its own, the label beside the holder
    };
    const LabelCase cases[] = {
        {"a picker and its label", false, false},
        {"a picker beside a label that is another's", true, true},
        {"a picker alone in a holder and its label", false, false, true},
        {"a picker alone in a holder beside a label that is another's", true, true, true},
    };
    kit::showKeyboardFocus();
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.kind);
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(20, 20, 20, 20);
        auto* label = new QLabel(QStringLiteral("Period"), &window);
        auto* other = new QPushButton(QStringLiteral("Other"), &window);
        // A buddy ties the label to that one control, so the picker beside it may not claim it,
        // though the words match its name.
        if (c.linkElsewhere) label->setBuddy(other);
        QWidget* holder = &window;
        if (c.wrapped) {
            holder = new QWidget(&window);
            (new QHBoxLayout(holder))->setContentsMargins(0, 0, 0, 0);
        }
        QComboBox* box = periodPicker(holder);
        box->setObjectName(QStringLiteral("valueControl"));
        kit::nameValueControl(box, QStringLiteral("Period"));
        row->addWidget(label);
        if (c.wrapped) holder->layout()->addWidget(box);
        // In a wrapped case the row's item next to the label is the holder, with the picker one
        // level further in; otherwise it is the picker itself.
        row->addWidget(holder == &window ? static_cast<QWidget*>(box) : holder);
        row->addWidget(other);
        window.resize(420, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        focuswalk::settle();
        const FocusWalk walk = walkFocus(&window);
        const QStringList said = walk.problems.filter(QStringLiteral("no label of it"));
        EXPECT_EQ(!said.isEmpty(), c.problem) << walk.problems.join(QLatin1Char('\n')).toStdString();
        // Holds in all the cases: the picker's choice is carried whether or not its label is, so a
        // missing label must not be reported as a missing choice too.
        EXPECT_TRUE(walk.problems.filter(QStringLiteral("for its choice")).isEmpty())
            << walk.problems.join(QLatin1Char('\n')).toStdString();
    }
}

namespace {

// A panel with a menu of its own that keeps each ask for it.
class MenuHolder : public QWidget {
public:
    using QWidget::QWidget;
    struct Ask {
        QContextMenuEvent::Reason reason;
        QPoint at;
    };
    QList<Ask> asks;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        asks << Ask{event->reason(), event->pos()};
        // Qt passes an ignored context menu event on to the parent. Accepting it stops it here, so
        // an ask answered by the inner panel is not counted by the window as well, while one at
        // the plain button goes on up to the window.
        event->accept();
    }
};

} // namespace

TEST(MenuKey, ShiftF10AsksTheFocusedControlForItsMenuAsTheMenuKeyDoes) {
    kit::openMenusWithShiftF10();
    MenuHolder window;
    window.setObjectName(QStringLiteral("holder"));
    auto* row = new QHBoxLayout(&window);
    auto* own = new MenuHolder(&window);
    own->setFocusPolicy(Qt::StrongFocus);
    own->setFixedSize(120, 40);
    auto* plain = new QPushButton(QStringLiteral("No menu"), &window);
    row->addWidget(own);
    row->addWidget(plain);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);

    struct KeyCase {
        const char* what;
        QWidget* focus;
        Qt::KeyboardModifiers modifiers;
        // The one holder that must be asked. With null both lists have to stay empty, which is how
        // F10 alone and Ctrl+Shift+F10 are shown to ask nobody.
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
        own->asks.clear();
        window.asks.clear();
        c.focus->setFocus(Qt::TabFocusReason);
        // The key is sent to the window and not to the control, so it travels Qt's usual way to
        // whatever has the keyboard.
        QTest::keyClick(window.windowHandle(), Qt::Key_F10, c.modifiers);
        QCoreApplication::processEvents();
        for (MenuHolder* holder : {own, &window}) {
            if (holder != c.asked) {
                EXPECT_TRUE(holder->asks.isEmpty()) << holder->objectName().toStdString();
                continue;
            }
            ASSERT_EQ(holder->asks.size(), 1) << "asked once";
            EXPECT_EQ(holder->asks.front().reason, QContextMenuEvent::Keyboard);
            // The ask's position is in the coordinates of the widget that got it, so the focused
            // control's middle is mapped there first. The inner panel is 120 by 40 and its rect's
            // centre is (59, 19); an ask at (60, 20) is a distance of 2 away and still passes.
            const QPoint middle = c.focus->mapTo(holder, c.focus->rect().center());
            EXPECT_LE((holder->asks.front().at - middle).manhattanLength(), 2);
        }
    }
}
