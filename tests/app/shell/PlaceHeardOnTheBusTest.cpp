// The keyboard's place where the program makes things anew or a reader moves
// it, in the real main window, heard on the desktop's accessibility bus as a
// screen reader hears it: a report made anew with other numbers keeps the
// keyboard on the row of "In numbers" with the same label, where it stood;
// a chat's sidebar row made anew as an answer comes is told again where the
// keyboard is on it; Home's "Map / 24 h" keeps its place in Tab's order
// after the bus moves the keyboard to the segment not chosen; and F10 opens
// the first menu on its first item, lit, as Alt and its letter do.
#include "EveryChoiceFixture.h"
#include "PersonInput.h"
#include "ReaderSteps.h"

#include "app/FocusWalk.h"
#include "app/Palettes.h"
#include "app/kit/keys/FocusRing.h"
#include "app/model/Place.h"
#include "app/pages/reports/ReportPage.h"
#include "app/shell/Sidebar.h"
#include "common/AppVersion.h"
#include "report/records/ReportRoutine.h"
#include "report/records/ReportRun.h"
#include "support/AtSpiBus.h"

#include <QCoro/QCoroTask>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QWidget>

#include <optional>
#include <string>
#include <tuple>

namespace vitrel::test {
namespace {

using person::settle;

std::string describe(const QWidget* w) {
    return w ? focuswalk::describe(w).toStdString() : std::string("nothing");
}

// The menu open over the window, if any.
QMenu* openMenu() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->isVisible() ? menu : nullptr;
}

// The first item of `menu` that can be chosen.
QAction* firstItem(const QMenu* menu) {
    for (QAction* item : menu->actions())
        if (item->isVisible() && item->isEnabled() && !item->isSeparator()) return item;
    return nullptr;
}

class PlaceHeardOnTheBus : public OnTheBus<EveryChoiceFixture>,
                           public testing::WithParamInterface<ReaderLook> {
protected:
    QPalette original = QApplication::palette();

    void TearDown() override {
        OnTheBus<EveryChoiceFixture>::TearDown();
        QApplication::setPalette(original);
    }

    void launch() {
        makeWithEveryChoice();
        settings->setString(AppModel::kChangelogSeenKey, AppVersion::current());
        open();
        QApplication::setPalette(GetParam().dark ? darkPalette() : lightPalette());
        window->resize(GetParam().size);
        ASSERT_TRUE(person::bringToFront(window.get()));
    }

    QWidget* shown(const QString& name) const {
        for (QWidget* w : window->findChildren<QWidget*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }

    QString look(const char* what) const {
        return QStringLiteral("keyboard-place/%1-%2")
            .arg(QLatin1String(what), QLatin1String(GetParam().name));
    }
};

} // namespace

// A report of the person's days, the keyboard on a row of "In numbers" well down
// the page (reached by Tab); the routine's period changed and "Run again"
// pressed by the bus, as a reader or voice control presses it, the keyboard
// staying on the row: the newer report, with other numbers, replaces the
// page, and the keyboard is on its row of the same label, with its ring, where
// the row stood in view; told there.
TEST_P(PlaceHeardOnTheBus, AReportMadeAnewWithOtherNumbersKeepsTheRowByItsLabel) {
    launch();
    if (HasFatalFailure()) return;
    const std::optional<ReportRun> made = QCoro::waitFor(
        model->runRoutine(QStringLiteral("builtin.sleep_week"), ReportTrigger::onDemand, true));
    ASSERT_TRUE(made);
    const ReportRun first = *made;
    settle();
    model->navigate(Place::report(first.id));
    settle();
    QPointer<QWidget> page = window->currentPage();
    ASSERT_TRUE(qobject_cast<ReportPage*>(page.data()));
    QList<QWidget*> rows;
    for (QWidget* w : page->findChildren<QWidget*>(QStringLiteral("tableRow")))
        if (w->isVisible()) rows << w;
    ASSERT_GE(rows.size(), 2) << "no rows in numbers";
    QWidget* row = rows.last();
    ASSERT_TRUE(person::tabTo(row));
    ASSERT_TRUE(kit::focusShows(row));
    const auto* area = page->findChild<QScrollArea*>(QStringLiteral("reportScroll"));
    ASSERT_TRUE(area);
    const int scrolled = area->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0) << "the row is at the page's top";
    const int y = row->mapTo(area->viewport(), QPoint()).y();
    const QString spoken = row->accessibleName();
    const QString label = spoken.section(QStringLiteral(": "), 0, 0);

    std::optional<ReportRoutine> routine = model->routine(first.routineID);
    ASSERT_TRUE(routine);
    routine->periodDays = 14;
    model->saveRoutine(*routine);
    settle();
    QWidget* again = qobject_cast<ReportPage*>(page.data())->runAgainButton();
    ASSERT_TRUE(again);
    const qsizetype mark = bus->mark();
    ASSERT_TRUE(bus->doAction(again, QStringLiteral("Press")));
    ASSERT_TRUE(person::settleUntil(
        [&] {
            return model->place().kind() == Place::Kind::report && model->place() != Place::report(first.id);
        },
        20'000))
        << "the newer report did not open";
    settle();
    bus->settle();
    ASSERT_FALSE(page) << "the older report stays";
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus) << "nothing has the focus";
    EXPECT_EQ(focus->objectName(), QStringLiteral("tableRow")) << "the keyboard is on " << describe(focus);
    EXPECT_TRUE(focus->accessibleName().startsWith(label + QStringLiteral(": ")))
        << "the keyboard is on " << describe(focus);
    EXPECT_NE(focus->accessibleName(), spoken) << "the numbers did not change";
    EXPECT_TRUE(kit::focusShows(focus)) << "no ring on " << describe(focus);
    const auto* newArea = window->currentPage()->findChild<QScrollArea*>(QStringLiteral("reportScroll"));
    ASSERT_TRUE(newArea && newArea->isAncestorOf(focus));
    EXPECT_GT(newArea->verticalScrollBar()->value(), 0) << "the page jumped to its top";
    EXPECT_NEAR(focus->mapTo(newArea->viewport(), QPoint()).y(), y, 1) << "the row moved in view";
    const std::optional<AtSpiEvent> told = bus->since(mark).lastFocus();
    ASSERT_TRUE(told) << "no focus heard:\n" << bus->since(mark).text();
    EXPECT_EQ(told->object.data(), focus) << bus->since(mark).text();
    person::saveShot(window.get(), look("InNumbersRowKept"));
    ASSERT_TRUE(window->isVisible());
}

// The keyboard on the sidebar's row of the chat on screen, under another
// chat's row. An answer comes to the other chat, first already: the rows
// stay, the keyboard's with them, and a reader is told nothing (it is where
// it was). An answer to the keyboard's own chat takes its row first: the
// rows are made anew, and a reader is told once that the keyboard is on the
// row made in its place.
TEST_P(PlaceHeardOnTheBus, AChatsRowMadeAnewUnderTheKeyboardIsTold) {
    launch();
    if (HasFatalFailure()) return;
    ChatSession mine = model->sessions().front();
    ChatSession other = chatNamed(QStringLiteral("Training load"));
    other.updatedAt = QStringLiteral("2026-12-02T08:00:00Z");
    model->setSessions({other, mine});
    settle();
    place(SidebarKey::chat(mine.id));
    QTreeWidget* list = window->sidebar()->list();
    list->setFocus(Qt::TabFocusReason);
    bus->settle();
    ASSERT_TRUE(list->hasFocus());
    ASSERT_EQ(window->sidebar()->current(), SidebarKey::chat(mine.id));
    const QTreeWidgetItem* row = window->sidebar()->item(SidebarKey::chat(mine.id));
    ASSERT_TRUE(row);

    other.messages = {turn(QStringLiteral("user"), QStringLiteral("How was my week?")),
                      turn(QStringLiteral("assistant"), QStringLiteral("Three sessions, one of them long."))};
    other.updatedAt = QStringLiteral("2026-12-14T09:31:00Z");
    AtSpiEvents heard = bus->hearOn([&] { model->setSessions({other, mine}); });
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(window->sidebar()->item(SidebarKey::chat(mine.id)), row) << "the keyboard's row was made anew";
    EXPECT_TRUE(heard.focus().isEmpty()) << "a reader's focus moves:\n" << heard.text();

    mine.messages = {
        turn(QStringLiteral("user"), QStringLiteral("How did I sleep?")),
        turn(QStringLiteral("assistant"), QStringLiteral("A little over seven hours on most nights."))};
    mine.updatedAt = QStringLiteral("2026-12-14T09:32:00Z");
    heard = bus->hearOn([&] { model->setSessions({mine, other}); });
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(window->sidebar()->current(), SidebarKey::chat(mine.id));
    const AtSpiEvents focus = heard.focus();
    ASSERT_EQ(focus.size(), 1) << "the row made anew is not told once:\n" << heard.text();
    EXPECT_EQ(focus.front().object.data(), list) << heard.text();
    EXPECT_TRUE(focus.front().source.name.startsWith(mine.title)) << heard.text();
    ASSERT_TRUE(window->isVisible());
}

// Home's "Map / 24 h" with the map chosen: the bus moves the keyboard to
// "24 h" (a reader's "move here"); Tab goes on to "Ask Advisor" after the
// row, not to the sidebar, and Shift+Tab back comes to the row on the chosen
// "Map". "24 h" chosen by the arrows: Tab from it goes on to "Ask Advisor"
// too, the row's stop where it stands.
TEST_P(PlaceHeardOnTheBus, HomesSegmentsKeepTheirPlaceInTabsOrder) {
    launch();
    if (HasFatalFailure()) return;
    place(QStringLiteral("home"));
    QWidget* map = shown(QStringLiteral("homeView-map"));
    QWidget* day = shown(QStringLiteral("homeView-day"));
    QWidget* ask = shown(QStringLiteral("homeAskAdvisor"));
    ASSERT_TRUE(map && day && ask);
    ASSERT_TRUE(qobject_cast<QAbstractButton*>(map)->isChecked());
    ASSERT_TRUE(bus->grabFocus(day));
    bus->settle();
    ASSERT_EQ(QApplication::focusWidget(), day) << describe(QApplication::focusWidget());
    bus->press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ask)
        << "Tab from \"24 h\" went to " << describe(QApplication::focusWidget());
    bus->press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), map)
        << "Shift+Tab from \"Ask Advisor\" went to " << describe(QApplication::focusWidget());

    // The arrows choose "24 h"; the page draws the day.
    map->setFocus(Qt::TabFocusReason);
    bus->press(Qt::Key_Right);
    QWidget* chosen = shown(QStringLiteral("homeView-day"));
    ASSERT_TRUE(chosen && qobject_cast<QAbstractButton*>(chosen)->isChecked());
    ASSERT_EQ(QApplication::focusWidget(), chosen) << describe(QApplication::focusWidget());
    const AtSpiEvents heard = bus->press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), shown(QStringLiteral("homeAskAdvisor")))
        << "Tab from the chosen \"24 h\" went to " << describe(QApplication::focusWidget()) << ":\n"
        << heard.text();
    person::saveShot(window.get(), look("HomeSegments"));
    ASSERT_TRUE(window->isVisible());
}

// F10 and Alt with the first title's letter open the same menu the same
// way: on its first item, lit, and heard last.
TEST_P(PlaceHeardOnTheBus, F10OpensTheFirstMenuOnItsFirstItemAsAltAndItsLetterDo) {
    launch();
    if (HasFatalFailure()) return;
    place(QStringLiteral("nutrition"));
    QWidget* under = QApplication::focusWidget();
    ASSERT_TRUE(under);
    QAction* title = window->menuBar()->actions().front();
    const qsizetype amp = title->text().indexOf(QLatin1Char('&'));
    ASSERT_GE(amp, 0);
    const auto letter = Qt::Key(Qt::Key_A + (title->text().at(amp + 1).toUpper().unicode() - 'A'));
    for (const auto& [name, key, modifiers] :
         {std::tuple{"F10", Qt::Key_F10, Qt::KeyboardModifiers()},
          std::tuple{"Alt+letter", letter, Qt::KeyboardModifiers(Qt::AltModifier)}}) {
        SCOPED_TRACE(name);
        const AtSpiEvents heard = bus->press(key, modifiers);
        QMenu* menu = openMenu();
        ASSERT_TRUE(menu) << "no menu opened";
        ASSERT_EQ(menu, title->menu());
        QAction* first = firstItem(menu);
        ASSERT_TRUE(first);
        EXPECT_EQ(menu->activeAction(), first) << "the first item is not lit";
        const std::optional<AtSpiEvent> last = heard.lastFocus();
        ASSERT_TRUE(last) << heard.text();
        EXPECT_TRUE(last->object == first) << "the first item is not heard last:\n" << heard.text();
        if (QString(QLatin1String(name)) == QLatin1String("F10")) person::saveShot(menu, look("F10Menu"));
        for (int i = 0; i < 3 && (openMenu() || QApplication::focusWidget() != under); ++i)
            bus->press(Qt::Key_Escape);
        ASSERT_FALSE(openMenu());
        ASSERT_EQ(QApplication::focusWidget(), under);
    }
    ASSERT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Looks, PlaceHeardOnTheBus, testing::ValuesIn(kReaderLooks), readerLookName);

} // namespace vitrel::test
