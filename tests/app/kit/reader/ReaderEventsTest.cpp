// What a screen reader hears on the desktop's bus once the kit's rule has
// judged Qt's events: the focus only on the control that has it, on show, in
// the window that has the keys (or the menu open over it); never a picker's
// hidden list, a list whose row moves under a picker, a control that lost the
// focus or went, a holder the focus only passes, a control not yet on show
// or in a window behind; while a control that changes where the person is
// says so, and what keeps the reader's picture of the windows right still
// reaches it.
#include "app/kit/reader/ReaderEvents.h"
#include "app/ReaderBus.h"
#include "app/kit/reader/ValueFaces.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QPoint>
#include <QPushButton>
#include <QStringList>
#include <QStringListModel>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>

using namespace vitrel;
using namespace vitrel::test;

namespace {

void settleHere() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A window as a page holds its controls: a picker, a list under it, a
// button, and a holder the program may park the focus on.
struct Page {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget* holder = nullptr;
    QComboBox* picker = nullptr;
    QListView* list = nullptr;
    QStringListModel* rows = nullptr;
    QPushButton* button = nullptr;

    explicit Page(const QString& name) {
        window->setObjectName(name);
        auto* outer = new QVBoxLayout(window.get());
        holder = new QWidget(window.get());
        holder->setObjectName(QStringLiteral("holder"));
        outer->addWidget(holder);
        auto* column = new QVBoxLayout(holder);
        picker = new QComboBox(holder);
        picker->setObjectName(QStringLiteral("picker"));
        picker->addItems({QStringLiteral("All"), QStringLiteral("Walking"), QStringLiteral("Running")});
        kit::nameValueControl(picker, QStringLiteral("Type"));
        column->addWidget(picker);
        list = new QListView(holder);
        list->setObjectName(QStringLiteral("list"));
        rows = new QStringListModel({QStringLiteral("Walking, 13 Dec"), QStringLiteral("Running, 12 Dec"),
                                     QStringLiteral("Walking, 11 Dec")},
                                    list);
        list->setModel(rows);
        column->addWidget(list);
        button = new QPushButton(QStringLiteral("Next"), holder);
        button->setObjectName(QStringLiteral("next"));
        column->addWidget(button);
    }
    bool show() {
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        const bool active = QTest::qWaitForWindowActive(window.get());
        settleHere();
        return active;
    }
};

QStringList focusNames(const QList<Heard>& heard) {
    QStringList out;
    for (const Heard& h : heard)
        if (h.type == QAccessible::Focus) out << h.who;
    return out;
}

} // namespace

TEST(ReaderEvents, TheFocusAReaderHearsIsTheControlThatHasItOnShowInTheWindowWithTheKeys) {
    struct Case {
        const char* what;
        // Done with the page shown, the picker focused and recording.
        std::function<void(Page&)> act;
        // The focus a reader hears, by control (object name and class).
        QStringList focus;
    };
    const QList<Case> cases = {
        {"a picker changed with Down", [](Page& p) { QTest::keyClick(p.picker, Qt::Key_Down); }, {}},
        {"a list's current row moved by the program (a filter) while the picker has the focus",
         [](Page& p) { p.list->setCurrentIndex(p.rows->index(2, 0)); },
         {}},
        {"a picker's hidden list marked on its current row",
         [](Page& p) {
             p.picker->view()->selectionModel()->setCurrentIndex(p.picker->model()->index(2, 0),
                                                                 QItemSelectionModel::ClearAndSelect);
         },
         {}},
        {"the focus parked on a holder while the controls are made anew, then given on",
         [](Page& p) {
             p.holder->setFocus(Qt::OtherFocusReason);
             p.button->setFocus(Qt::OtherFocusReason);
         },
         {QStringLiteral("holder/next [QPushButton]")}},
        {"the control with the focus deleted",
         [](Page& p) {
             delete p.picker;
             p.picker = nullptr;
         },
         {}},
        // A list is heard by its current row, never bare.
        {"Tab to the list, then Down in it",
         [](Page& p) {
             p.list->setFocus(Qt::TabFocusReason);
             settleHere();
             QTest::keyClick(p.list, Qt::Key_Down);
         },
         {QStringLiteral("holder/list [QListView] row 0"), QStringLiteral("holder/list [QListView] row 1")}},
        {"Tab to the list the program left on its last row",
         [](Page& p) {
             p.list->setCurrentIndex(p.rows->index(2, 0));
             settleHere();
             p.list->setFocus(Qt::TabFocusReason);
         },
         {QStringLiteral("holder/list [QListView] row 2")}},
        // What one key sets off is heard where the keyboard lands, once.
        {"the focus passing the list and a control that goes on its way to the button",
         [](Page& p) {
             p.list->setFocus(Qt::OtherFocusReason);
             auto* passing = new QPushButton(QStringLiteral("Passing"), p.holder);
             passing->show();
             passing->setFocus(Qt::OtherFocusReason);
             delete passing;
             p.button->setFocus(Qt::OtherFocusReason);
         },
         {QStringLiteral("holder/next [QPushButton]")}},
        {"the button, then the focus parked on the holder and given back to it, where the reader is",
         [](Page& p) {
             p.button->setFocus(Qt::TabFocusReason);
             settleHere();
             p.holder->setFocus(Qt::OtherFocusReason);
             settleHere();
             p.button->setFocus(Qt::OtherFocusReason);
         },
         {QStringLiteral("holder/next [QPushButton]")}},
        {"the picker told anew where the keyboard stays on it (a new chat's question box)",
         [](Page& p) { kit::tellFocusAnew(p.picker); },
         {QStringLiteral("holder/picker [QComboBox]")}},
        {"a menu opened over the window and walked with Down",
         [](Page& p) {
             auto* menu = new QMenu(p.window.get());
             menu->setObjectName(QStringLiteral("menu"));
             menu->addAction(QStringLiteral("Duplicate"));
             menu->addAction(QStringLiteral("Delete"));
             menu->popup(p.button->mapToGlobal(QPoint(0, 0)));
             EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
             QTest::keyClick(menu, Qt::Key_Down);
             QTest::keyClick(menu, Qt::Key_Down);
             menu->close();
         },
         // And back on the picker as the menu closes.
         {QStringLiteral(" [QMenu] row 0"), QStringLiteral(" [QMenu] row 1"),
          QStringLiteral("holder/picker [QComboBox]")}},
    };
    kit::readValueControls();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page page(QStringLiteral("page"));
        ASSERT_TRUE(page.show());
        page.picker->setFocus(Qt::TabFocusReason);
        settleHere();
        ReaderBus bus;
        c.act(page);
        settleHere();
        EXPECT_EQ(focusNames(bus.heard), c.focus) << ReaderBus::lines(bus.heard).toStdString();
        for (const Heard& h : bus.heard) {
            // A menu's rows are focused while the control under it keeps the focus.
            if (h.type == QAccessible::Focus) {
                EXPECT_TRUE(h.onShow && (h.hasFocus || h.who.contains(QLatin1String("QMenu"))))
                    << ReaderBus::line(h).toStdString();
            }
        }
        EXPECT_TRUE(bus.missingRows.isEmpty()) << bus.missingRows.join(QLatin1Char('\n')).toStdString();
    }
}

// A holder that keeps the focus (nothing was made to give it to) is where
// the reader is: it hears so once the holder has kept it a while.
TEST(ReaderEvents, AHolderThatKeepsTheFocusIsHeardOnceItHasKeptIt) {
    kit::readValueControls();
    Page page(QStringLiteral("page"));
    ASSERT_TRUE(page.show());
    page.picker->setFocus(Qt::TabFocusReason);
    settleHere();
    ReaderBus bus;
    page.holder->setFocus(Qt::OtherFocusReason);
    settleHere();
    EXPECT_TRUE(focusNames(bus.heard).isEmpty()) << ReaderBus::lines(bus.heard).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !focusNames(bus.heard).isEmpty(); }, 3000));
    EXPECT_EQ(focusNames(bus.heard), QStringList{QStringLiteral("holder [QWidget]")});
}

TEST(ReaderEvents, AChoiceIsToldFromAControlOnShowInTheWindowWithTheKeysAlone) {
    kit::readValueControls();
    Page front(QStringLiteral("front"));
    Page behind(QStringLiteral("behind"));
    ASSERT_TRUE(behind.show());
    ASSERT_TRUE(front.show());
    front.picker->setFocus(Qt::TabFocusReason);
    settleHere();
    ReaderBus bus;

    // The person's change, where they are: its new choice is told, as text
    // and as the picker's value.
    QTest::keyClick(front.picker, Qt::Key_Down);
    settleHere();
    QStringList told;
    for (const Heard& h : bus.heard)
        if (h.type == QAccessible::TextUpdated && h.who == QStringLiteral("holder/picker [QComboBox]"))
            told << h.said;
    EXPECT_EQ(told, QStringList{QStringLiteral("Walking")}) << ReaderBus::lines(bus.heard).toStdString();

    // The same change in the window behind, and a picker made, set and not
    // yet shown: nothing a reader speaks (what it is called it may hear).
    const qsizetype mark = bus.mark();
    behind.picker->setCurrentIndex(2);
    behind.list->setCurrentIndex(behind.rows->index(1, 0));
    auto* fresh = new QComboBox(front.holder);
    fresh->setObjectName(QStringLiteral("fresh"));
    kit::nameValueControl(fresh, QStringLiteral("Direction"));
    fresh->addItems({QStringLiteral("is at least"), QStringLiteral("is under")});
    fresh->setCurrentIndex(1);
    settleHere();
    for (const Heard& h : bus.since(mark))
        if (h.type != QAccessible::NameChanged) ADD_FAILURE() << "heard " << ReaderBus::line(h).toStdString();

    // What keeps the reader's picture right still reaches it: the window
    // behind hides its list.
    behind.list->hide();
    settleHere();
    bool hidden = false;
    for (const Heard& h : bus.since(mark))
        hidden = hidden ||
                 (h.type == QAccessible::ObjectHide && h.who == QStringLiteral("holder/list [QListView]"));
    EXPECT_TRUE(hidden) << ReaderBus::lines(bus.since(mark)).toStdString();
}

// A tree's rows a reader was told of (the sidebar's, say) go with their rows
// and with the tree: none stays behind for a reader to ask about and the
// bridge to call invalid. Asked for a row twice, the tree gives one face.
TEST(ReaderEvents, ATreesRowsAReaderWasToldOfGoWithTheirRowsAndTheTree) {
    kit::readValueControls();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* tree = new QTreeWidget(&window);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setHeaderHidden(true);
    column->addWidget(tree);
    const auto fill = [tree](const QStringList& rows) {
        tree->clear();
        auto* section = new QTreeWidgetItem(tree, {QStringLiteral("Health")});
        for (const QString& row : rows)
            new QTreeWidgetItem(section, {row});
        tree->expandAll();
    };
    fill({QStringLiteral("Home"), QStringLiteral("Sleep"), QStringLiteral("Training")});
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ReaderBus bus;
    tree->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(tree, Qt::Key_Down);
    settleHere();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(tree);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->child(2), face->child(2));
    EXPECT_TRUE(face->child(2) && face->child(2)->isValid());
    EXPECT_FALSE(focusNames(bus.heard).isEmpty());

    // Made anew, with a row fewer; then walked again.
    fill({QStringLiteral("Home"), QStringLiteral("Training")});
    settleHere();
    EXPECT_TRUE(bus.staleNamed().isEmpty()) << bus.staleNamed().join(QLatin1Char('\n')).toStdString();
    QTest::keyClick(tree, Qt::Key_Down);
    QTest::keyClick(tree, Qt::Key_Down);
    settleHere();
    EXPECT_TRUE(bus.staleNamed().isEmpty()) << bus.staleNamed().join(QLatin1Char('\n')).toStdString();

    // And gone with the window.
    delete tree;
    settleHere();
    EXPECT_TRUE(bus.staleNamed().isEmpty()) << bus.staleNamed().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(bus.missingRows.isEmpty()) << bus.missingRows.join(QLatin1Char('\n')).toStdString();
}

// A window that may open a sheet as it starts holds what a reader is told
// of its focus: nothing while it holds, where the keyboard is as it lets go,
// nothing once a sheet stands over it; a key the person presses lets go.
TEST(ReaderEvents, AHeldWindowTellsWhereTheKeyboardIsOnceItLetsGo) {
    kit::readValueControls();
    Page page(QStringLiteral("page"));
    ASSERT_TRUE(page.show());
    ReaderBus bus;

    auto hold = std::make_unique<kit::ReaderFocusHold>(page.window.get());
    page.list->setFocus(Qt::TabFocusReason);
    page.button->setFocus(Qt::TabFocusReason);
    settleHere();
    EXPECT_TRUE(focusNames(bus.heard).isEmpty()) << ReaderBus::lines(bus.heard).toStdString();
    hold.reset();
    settleHere();
    EXPECT_EQ(focusNames(bus.heard), QStringList{QStringLiteral("holder/next [QPushButton]")});

    // A sheet opened while it held: the sheet is where the reader is.
    qsizetype mark = bus.mark();
    hold = std::make_unique<kit::ReaderFocusHold>(page.window.get());
    page.picker->setFocus(Qt::TabFocusReason);
    settleHere();
    auto* sheet = new QDialog(page.window.get());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    hold.reset();
    settleHere();
    EXPECT_TRUE(focusNames(bus.since(mark)).isEmpty()) << ReaderBus::lines(bus.since(mark)).toStdString();
    sheet->close();
    settleHere();

    // The person's key while it holds: what they do is told.
    ASSERT_TRUE(page.show());
    mark = bus.mark();
    hold = std::make_unique<kit::ReaderFocusHold>(page.window.get());
    page.button->setFocus(Qt::TabFocusReason);
    settleHere();
    EXPECT_TRUE(focusNames(bus.since(mark)).isEmpty()) << ReaderBus::lines(bus.since(mark)).toStdString();
    QTest::keyClick(page.button, Qt::Key_Backtab, Qt::ShiftModifier);
    settleHere();
    EXPECT_EQ(focusNames(bus.since(mark)), QStringList{QStringLiteral("holder/list [QListView] row 0")})
        << ReaderBus::lines(bus.since(mark)).toStdString();
}
