// The keyboard keeps its place when a page is made anew: in the real main
// window, with the boards rebuilt off the main thread as the app rebuilds
// them, the keyboard on a named control of a page (reached with Tab, its
// ring showing) is on the control made in its place once new data arrives,
// a routine runs, the look switches or a meal is added by the keyboard: the
// same kind, name and accessible name, with its ring, where it stood in the
// page's scrolled view. A report replaced by its routine's newer run (the run
// asked there ended) is that report made anew in its place: the keyboard is
// on the control made in the place of the one it was on, with its ring.
// On one of Home's report cards, which are called by
// their runs, it is on the card made in that card's place once the card's
// routine runs again or the card is hidden by the keyboard, and the page
// moves neither down nor sideways. The keyboard in the sidebar stays there.
#include "../../../bench/BenchLibrary.h"
#include "PersonInput.h"
#include "RuleMadeReport.h"
#include "WindowFixture.h"

#include "app/FocusWalk.h"
#include "app/Palettes.h"
#include "app/kit/keys/FocusPlace.h"
#include "app/kit/keys/FocusRing.h"
#include "app/kit/widgets/HealthPage.h"
#include "app/kit/widgets/Labels.h"
#include "app/model/AppModel.h"
#include "app/model/BoardsOfTheData.h"
#include "app/pages/PageFactory.h"
#include "common/AppVersion.h"
#include "common/Settings.h"
#include "report/records/ReportRoutine.h"
#include "report/records/ReportRun.h"
#include "stores/MacFavorites.h"
#include "support/Printers.h"

#include <QCoro/QCoroTask>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTreeWidget>
#include <QUuid>

#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

namespace vitrel::test::pageplace {
namespace {

using person::bringToFront;
using person::press;
using person::settle;
using person::settleUntil;
using person::tabTo;

constexpr int kRebuildWait = 20'000;

// How the page is made anew, as the app makes it.
enum class Remake {
    // New days arrive (a corpus file opened): every board is built again off
    // the main thread, and each page draws itself again, twice.
    data,
    // A routine's run is stored, as the routines' pass stores it: Home and
    // Routines draw themselves again (a new report card above, a routine's
    // row that says when it ran).
    run,
    // A meal favourite is added (as the meal form adds it): the boards are
    // built again off the main thread, and Nutrition draws its meals anew.
    meal,
    // The desktop switches between light and dark: the report draws itself
    // again in the other palette of its mood.
    look,
    // The report's routine runs with the person there ("Run now" asked
    // while the keyboard stood where it is, and nothing pressed since): the
    // newer run's report replaces the page.
    newerRun,
};

struct PageCase {
    const char* name;
    // The sidebar's row of the page, and what is on show before (a report).
    const char* key;
    // The control the keyboard is on; `report` names a report card by its run.
    const char* control;
    Remake remake;
    bool dark;
    // The page is a report's, opened from the card of a report made first.
    bool report = false;
};

void PrintTo(const PageCase& c, std::ostream* out) {
    *out << c.name;
}

class PagePlaceFixture : public WindowFixture {
public:
    QPalette original = QApplication::palette();

    void TearDown() override {
        WindowFixture::TearDown();
        QApplication::setPalette(original);
        settle();
    }

    // The app as it runs: boards built off the main thread, a realistic
    // library of four months, in front at its default size.
    MainWindow& launch(bool dark) {
        settings->setString(AppModel::kChangelogSeenKey, AppVersion::current());
        hooks.page = PageFactory::make;
        EXPECT_TRUE(writeAll(path(QStringLiteral("library.json")),
                             libraryFile(bench::realisticLibrary(120, now.date()))));
        make();
        model->setBoardsInBackground(true);
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        MainWindow& w = open();
        w.resize(1100, 720);
        EXPECT_TRUE(bringToFront(&w));
        EXPECT_TRUE(settleUntil([this] { return boardsOfTheData(*model); }, kRebuildWait))
            << "the boards are built";
        settle();
        return w;
    }

    QWidget* shown(const QString& name) const {
        for (QWidget* w : window->findChildren<QWidget*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }

    // New days arrive, as from a corpus file: one day long before the
    // library's, so what the pages show stays as it was. Returns once the
    // boards of the new data are built and the pages have drawn them.
    testing::AssertionResult newDataArrives() {
        now = now.addSecs(60);
        const bool imported = bool(
            model->listener().importFile(R"({"type":"days","days":[{"date":"2020-01-06","steps":4100}]})"));
        if (!imported) return testing::AssertionFailure() << "the days were not taken";
        if (!settleUntil([this] { return boardsOfTheData(*model); }, kRebuildWait))
            return testing::AssertionFailure() << "the boards of the new data never came";
        settle();
        return testing::AssertionSuccess();
    }
};

// Where the keyboard was: the control, how a reader knows it, and where it
// stood in the scrolled view around it.
struct Spot {
    QPointer<QWidget> control;
    QString name;
    QString label;
    const QMetaObject* kind = nullptr;
    QPointer<QScrollArea> area;
    bool inArea = false;
    int scrolled = 0;
    int sideways = 0;
    int y = 0;

    explicit Spot(QWidget* w)
        : control(w), name(w->objectName()), label(w->accessibleName()), kind(w->metaObject()) {
        for (QWidget* up = w->parentWidget(); up && !area; up = up->parentWidget())
            area = qobject_cast<QScrollArea*>(up);
        inArea = area != nullptr;
        if (area) {
            scrolled = area->verticalScrollBar()->value();
            sideways = area->horizontalScrollBar()->value();
            y = w->mapTo(area->viewport(), QPoint()).y();
        }
    }
};

// The keyboard on `focus` in the page, with its ring, where the control of
// `was` stood in the same scrolled view (or, of a page replaced, the one made
// in its place), which moved neither down nor sideways.
void expectRingWhereItStood(const Spot& was, QWidget* focus, QWidget* page, bool sameAbove) {
    const std::string at = focuswalk::describe(focus).toStdString();
    EXPECT_TRUE(page->isAncestorOf(focus)) << "the keyboard left the page for " << at;
    EXPECT_TRUE(kit::focusShows(focus)) << "no ring on " << at;
    const QWidget* frame = focus->window()->findChild<QWidget*>(QStringLiteral("keyboardFocusFrame"));
    EXPECT_TRUE(frame && frame->isVisible()) << "no ring in the window";
    if (!was.inArea) return;
    QScrollArea* area = was.area;
    for (QWidget* up = focus->parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<QScrollArea*>(up);
    ASSERT_TRUE(area) << "the scrolled view went";
    ASSERT_TRUE(area->isAncestorOf(focus)) << "the keyboard left the scrolled view for " << at;
    // What stands above it is as it was, unless a new part came in there.
    if (sameAbove) {
        EXPECT_EQ(area->verticalScrollBar()->value(), was.scrolled) << "the page scrolled";
    }
    EXPECT_EQ(area->horizontalScrollBar()->value(), was.sideways) << "the page scrolled sideways";
    EXPECT_NEAR(focus->mapTo(area->viewport(), QPoint()).y(), was.y, 1) << "the control moved in view";
}

// The keyboard on the control made in the place of `was`, with its ring,
// where it stood in the same scrolled view.
void expectKeptPlace(const Spot& was, QWidget* page, bool sameAbove = true) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus) << "nothing has the focus";
    const std::string at = focuswalk::describe(focus).toStdString();
    EXPECT_EQ(focus->objectName(), was.name) << "the keyboard is on " << at;
    EXPECT_EQ(focus->accessibleName(), was.label) << at;
    EXPECT_EQ(focus->metaObject(), was.kind) << at;
    expectRingWhereItStood(was, focus, page, sameAbove);
}

class PagePlaceJourney : public PagePlaceFixture, public testing::WithParamInterface<PageCase> {};

TEST_P(PagePlaceJourney, TheKeyboardStaysOnTheControlMadeInItsPlace) {
    const PageCase& c = GetParam();
    MainWindow& w = launch(c.dark);
    if (HasFatalFailure()) return;
    QString controlName = QLatin1String(c.control);
    std::optional<ReportRun> shownRun;
    if (c.report) {
        shownRun = addRuleMadeReport(*model);
        settle();
        model->navigate(Place::report(shownRun->id));
        settle();
    } else {
        click(QLatin1String(c.key));
        settle();
    }
    QPointer<QWidget> page = w.currentPage();
    ASSERT_TRUE(page);
    QWidget* control = shown(controlName);
    ASSERT_TRUE(control) << "no " << c.control << " on show";
    ASSERT_TRUE(page->isAncestorOf(control));
    ASSERT_TRUE(tabTo(control));
    ASSERT_TRUE(kit::focusShows(control))
        << "no ring on " << focuswalk::describe(QApplication::focusWidget()).toStdString()
        << ", active: " << (QApplication::activeWindow() == &w);
    const Spot was(control);

    switch (c.remake) {
    case Remake::data:
        ASSERT_TRUE(newDataArrives());
        break;
    case Remake::run:
        addRuleMadeReport(*model);
        settle();
        break;
    case Remake::meal: {
        MacFavorite tea;
        tea.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        tea.summary = QStringLiteral("Tea");
        tea.calories = 5;
        tea.createdAt = now.toString(Qt::ISODate);
        model->addMacFavorite(tea);
        ASSERT_TRUE(settleUntil([&] { return !was.control && boardsOfTheData(*model); }, kRebuildWait))
            << "the boards of the new meal never came";
        settle();
        break;
    }
    case Remake::look:
        QApplication::setPalette(c.dark ? lightPalette() : darkPalette());
        settle();
        break;
    case Remake::newerRun: {
        ASSERT_TRUE(shownRun);
        QCoro::connect(model->runRoutineNow(shownRun->routineID), model.get(), [] {});
        ASSERT_TRUE(settleUntil(
            [&] {
                return model->place().kind() == Place::Kind::report &&
                       model->place() != Place::report(shownRun->id);
            },
            kRebuildWait))
            << "the newer report did not open";
        settle();
        ASSERT_FALSE(page) << "the older report stays";
        page = w.currentPage();
        ASSERT_EQ(model->place(), Place::report(model->runs(shownRun->routineID).front().id));
        break;
    }
    }
    ASSERT_FALSE(was.control) << "the page was not made anew";
    ASSERT_EQ(w.currentPage(), page.data());
    expectKeptPlace(was, page, c.remake != Remake::run && c.remake != Remake::newerRun);
    person::saveShot(
        &w, QStringLiteral("page-place/%1-%2")
                .arg(QLatin1String(c.name), c.dark ? QStringLiteral("dark") : QStringLiteral("light")));
    if (c.remake == Remake::newerRun) {
        // The next Tab goes on in the report, not to the sidebar.
        press(Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        EXPECT_TRUE(next && page->isAncestorOf(next))
            << "Tab went to " << focuswalk::describe(next).toStdString();
    }
}

const PageCase pageCases[] = {
    {"Home", "home", "areaAsk", Remake::data, false},
    {"HomeAfterARun", "home", "areaAsk", Remake::run, true},
    {"Sleep", "sleep", "sleepAsk", Remake::data, true},
    {"Training", "training", "trainingAsk", Remake::data, false},
    {"Vo2", "vo2", "vo2MethodToggle", Remake::data, true},
    {"Bmi", "bmi", "bmiRange-all", Remake::data, false},
    {"Nutrition", "nutrition", "nutritionNewMeal", Remake::meal, true},
    {"Routines", "routines", "routineRow-builtin.stack_check", Remake::run, false},
    {"Report", "", "editRoutine", Remake::look, true, true},
    {"ReportByANewerRun", "", "editRoutine", Remake::newerRun, false, true},
    {"ReportByANewerRunOnHowItWasMade", "", "receiptToggle", Remake::newerRun, true, true},
};

INSTANTIATE_TEST_SUITE_P(Pages, PagePlaceJourney, testing::ValuesIn(pageCases),
                         [](const testing::TestParamInfo<PageCase>& info) {
                             return std::string(info.param.name);
                         });

// How Home's report cards are made anew with the keyboard on one of them.
enum class CardChange {
    // The card's routine runs again: the new run's card comes first, and the
    // card in the old one's place shows another run, called by that run.
    run,
    // "Hide this report" chosen in the card's menu by the Menu key, Down and
    // Return: the cards after it move up.
    hiddenByKeys,
};

struct CardCase {
    const char* name;
    CardChange change;
    // The card the keyboard is on before, and the one it is on after, by
    // their places in the row.
    int before;
    int after;
    bool dark;
    QSize size;
};

void PrintTo(const CardCase& c, std::ostream* out) {
    *out << c.name;
}

// The routines of Home's three cards, in the row's order: the newest run first.
constexpr ReportRoutine::Template cardRoutines[] = {ReportRoutine::Template::sleepWeek,
                                                    ReportRoutine::Template::trainingRecovery,
                                                    ReportRoutine::Template::monthReview};

class HomeCardPlace : public PagePlaceFixture, public testing::WithParamInterface<CardCase> {};

// Home with three report cards, the keyboard on one of them (reached with
// Tab), at the look and size of the case; the card's run is run again, or
// the card hidden by the keyboard, and Home is made anew. The keyboard is
// on the card made in the old one's place (after a hide, the next, else
// the one before), with its ring, where the old one stood; the page neither
// scrolls nor moves sideways, and the headline shows whole.
TEST_P(HomeCardPlace, TheKeyboardStaysOnTheCardMadeInItsPlace) {
    const CardCase& c = GetParam();
    MainWindow& w = launch(c.dark);
    if (HasFatalFailure()) return;
    w.resize(c.size);
    for (auto routine = std::rbegin(cardRoutines); routine != std::rend(cardRoutines); ++routine)
        addRuleMadeReport(*model, *routine);
    click(QStringLiteral("home"));
    settle();
    QWidget* page = w.currentPage();
    ASSERT_TRUE(page);
    const QList<QWidget*> before = homeReportCards(&w);
    ASSERT_EQ(before.size(), 3) << "Home shows no row of three reports";
    ASSERT_TRUE(tabTo(before[c.before]));
    ASSERT_TRUE(kit::focusShows(before[c.before]));
    const Spot was(before[c.before]);
    const QString hidden = was.name.mid(QStringLiteral("reportCard-").size());

    switch (c.change) {
    case CardChange::run:
        addRuleMadeReport(*model, cardRoutines[c.before]);
        settle();
        break;
    case CardChange::hiddenByKeys:
        person::menuKey(&w);
        ASSERT_TRUE(qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            << "the card's menu did not open";
        QTest::keyClick(w.windowHandle(), Qt::Key_Down);
        QTest::keyClick(w.windowHandle(), Qt::Key_Return);
        ASSERT_TRUE(settleUntil([&] { return !was.control; })) << "the hidden report's card stays";
        settle();
        ASSERT_TRUE(model->run(hidden) && model->run(hidden)->hidden) << "the report was not hidden";
        break;
    }
    ASSERT_FALSE(was.control) << "Home was not made anew";
    ASSERT_EQ(w.currentPage(), page);
    if (QApplication::activeWindow() != &w) {
        ASSERT_TRUE(bringToFront(&w));
    }
    const QList<QWidget*> after = homeReportCards(&w);
    ASSERT_GT(after.size(), c.after);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus) << "nothing has the focus";
    EXPECT_EQ(focus, after[c.after]) << "the keyboard is on " << focuswalk::describe(focus).toStdString();
    expectRingWhereItStood(was, focus, page, true);
    const QWidget* headline = shown(QStringLiteral("homeHeadline"));
    ASSERT_TRUE(headline);
    EXPECT_GE(headline->mapTo(was.area->viewport(), QPoint()).x(), 0) << "the headline is cut";
    person::saveShot(
        &w, QStringLiteral("page-place/HomeCard%1-%2")
                .arg(QLatin1String(c.name), c.dark ? QStringLiteral("dark") : QStringLiteral("light")));
}

const CardCase cardCases[] = {
    {"AfterItsRun", CardChange::run, 1, 1, false, QSize(1100, 720)},
    {"AfterItsRunSmall", CardChange::run, 1, 1, true, QSize(880, 560)},
    {"HiddenByKeysSmall", CardChange::hiddenByKeys, 1, 1, true, QSize(880, 560)},
    {"LastHiddenByKeys", CardChange::hiddenByKeys, 2, 1, false, QSize(1100, 720)},
};

INSTANTIATE_TEST_SUITE_P(Cards, HomeCardPlace, testing::ValuesIn(cardCases),
                         [](const testing::TestParamInfo<CardCase>& info) {
                             return std::string(info.param.name);
                         });

// Where the keyboard is, for a failure's message.
std::string keyboardAt() {
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focuswalk::describe(focus).toStdString() : std::string("nothing");
}

// The sheet on show by its name.
QDialog* sheetNamed(const QString& name) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(top); d && d->isVisible() && d->objectName() == name) return d;
    return nullptr;
}

// Nutrition, "New meal" by the keyboard, the form filled and "Add to
// favourites" pressed: the form gives the keyboard back to "New meal"; then
// the boards of the new meal arrive from their thread and Nutrition is made
// anew, "New meal" with it. The keyboard is on the new "New meal", with its
// ring, where the old one stood; not on the sidebar.
TEST_F(PagePlaceFixture, AMealAddedByTheKeyboardLeavesItOnNewMeal) {
    MainWindow& w = launch(false);
    if (HasFatalFailure()) return;
    click(QStringLiteral("nutrition"));
    settle();
    QWidget* page = w.currentPage();
    QWidget* newMeal = shown(QStringLiteral("nutritionNewMeal"));
    ASSERT_TRUE(newMeal);
    ASSERT_TRUE(tabTo(newMeal));
    ASSERT_TRUE(kit::focusShows(newMeal));
    const Spot was(newMeal);
    press(Qt::Key_Space);
    QDialog* form = nullptr;
    ASSERT_TRUE(settleUntil([&] { return (form = sheetNamed(QStringLiteral("mealForm"))) != nullptr; }));
    ASSERT_TRUE(bringToFront(form));
    QPointer<QDialog> held = form;
    ASSERT_EQ(QApplication::focusWidget(), form->findChild<QWidget*>(QStringLiteral("mealName")));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Tea"));
    ASSERT_TRUE(tabTo(form->findChild<QWidget*>(QStringLiteral("mealCalories"))));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
    ASSERT_TRUE(tabTo(form->findChild<QWidget*>(QStringLiteral("mealSave"))));
    press(Qt::Key_Space);
    ASSERT_TRUE(settleUntil([&] { return !held || !held->isVisible(); })) << "the form is still open";
    settle();
    if (QApplication::activeWindow() != &w) {
        ASSERT_TRUE(bringToFront(&w));
    }

    // The rebuild arrives after the form gave the keyboard back.
    ASSERT_TRUE(settleUntil([&] { return !was.control && boardsOfTheData(*model); }, kRebuildWait))
        << "Nutrition was not made anew with the boards of the new meal";
    settle();
    ASSERT_EQ(model->macFavorites().size(), 1u);
    EXPECT_EQ(model->macFavorites().front().calories, 5);
    expectKeptPlace(was, page);
    EXPECT_TRUE(person::focusLandsInView());
    person::saveShot(&w, QStringLiteral("page-place/NutritionMealAdded-light"));
}

// Nutrition, "New meal" by the keyboard, the form filled and "Add to
// favourites" pressed, and the next keys at once, one turn of the loop
// later, while the boards of the new meal are still being built: the form
// gave the keyboard back to "New meal" as it closed, with its ring, in the
// window taking the keys again. Space there opens the form anew and Escape
// closes it; the keyboard never went to the sidebar. Once the boards arrive
// it is on the "New meal" made in its place.
TEST_F(PagePlaceFixture, KeysPressedAsTheMealFormClosesGoToNewMeal) {
    MainWindow& w = launch(true);
    if (HasFatalFailure()) return;
    click(QStringLiteral("nutrition"));
    settle();
    QWidget* page = w.currentPage();
    QWidget* newMeal = shown(QStringLiteral("nutritionNewMeal"));
    ASSERT_TRUE(newMeal);
    ASSERT_TRUE(tabTo(newMeal));
    const Spot was(newMeal);
    press(Qt::Key_Space);
    QDialog* form = nullptr;
    ASSERT_TRUE(settleUntil([&] { return (form = sheetNamed(QStringLiteral("mealForm"))) != nullptr; }));
    ASSERT_TRUE(bringToFront(form));
    const QPointer<QDialog> held = form;
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Tea"));
    ASSERT_TRUE(tabTo(form->findChild<QWidget*>(QStringLiteral("mealCalories"))));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
    QWidget* save = form->findChild<QWidget*>(QStringLiteral("mealSave"));
    ASSERT_TRUE(tabTo(save));

    // Every control the keyboard goes to from here on.
    QStringList went;
    bool sidebar = false;
    const QObject watch;
    QObject::connect(qApp, &QApplication::focusChanged, &watch, [&](QWidget*, QWidget* now) {
        if (!now) return;
        went << focuswalk::describe(now);
        if (now == w.sidebar() || w.sidebar()->isAncestorOf(now)) sidebar = true;
    });
    QTest::keyClick(save, Qt::Key_Space);
    ASSERT_TRUE(!held || !held->isVisible()) << "the form is still open";
    settle(1);
    ASSERT_TRUE(was.control) << "Nutrition was made anew before the next key: the boards came too soon";
    EXPECT_EQ(QApplication::activeWindow(), &w) << "the window does not take the keys";
    ASSERT_EQ(QApplication::focusWidget(), newMeal) << "the keyboard is on " << keyboardAt();
    EXPECT_TRUE(kit::focusShows(newMeal)) << "no ring on \"New meal\"";
    press(Qt::Key_Space);
    QDialog* again = sheetNamed(QStringLiteral("mealForm"));
    ASSERT_TRUE(again) << "Space did not open the form again";
    ASSERT_TRUE(again->isAncestorOf(QApplication::focusWidget())) << "the keyboard is on " << keyboardAt();
    const QPointer<QDialog> second = again;
    press(Qt::Key_Escape);
    ASSERT_TRUE(settleUntil([&] { return !second || !second->isVisible(); })) << "Escape left the form open";

    ASSERT_TRUE(settleUntil([&] { return !was.control && boardsOfTheData(*model); }, kRebuildWait))
        << "Nutrition was not made anew with the boards of the new meal";
    settle();
    ASSERT_EQ(model->macFavorites().size(), 1u);
    expectKeptPlace(was, page);
    EXPECT_FALSE(sidebar) << "the keyboard went to the sidebar: "
                          << went.join(QStringLiteral(" → ")).toStdString();
    person::saveShot(&w, QStringLiteral("page-place/NutritionKeysAsTheMealFormCloses-dark"));
}

// The keyboard elsewhere stays there: in the sidebar as the page is made
// anew. A page opened afresh from another takes it at its first control.
TEST_F(PagePlaceFixture, TheKeyboardOutsideThePageStaysWhereItIs) {
    MainWindow& w = launch(true);
    if (HasFatalFailure()) return;
    click(QStringLiteral("sleep"));
    settle();
    QPointer<QWidget> ask = shown(QStringLiteral("sleepAsk"));
    ASSERT_TRUE(ask);
    QTreeWidget* list = w.sidebar()->list();
    list->setFocus(Qt::TabFocusReason);
    settle();
    ASSERT_TRUE(list->hasFocus());
    const bool ringed = kit::focusShows(list);
    ASSERT_TRUE(newDataArrives());
    ASSERT_FALSE(ask) << "the page was not made anew";
    EXPECT_EQ(QApplication::focusWidget(), list)
        << "the keyboard is on " << focuswalk::describe(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(kit::focusShows(list), ringed);

    // Sleep opened afresh from Home's "Open Sleep" (it draws itself as it
    // comes): the keyboard on its first control.
    click(QStringLiteral("home"));
    settle();
    QAbstractButton* open = nullptr;
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>(QStringLiteral("areaOpen")))
        if (b->isVisible() && b->text() == QStringLiteral("Open Sleep")) open = b;
    ASSERT_TRUE(open);
    ASSERT_TRUE(tabTo(open));
    press(Qt::Key_Space);
    settle();
    ASSERT_EQ(model->place(), Place::sleep());
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus, kit::firstControl(w.currentPage())) << focuswalk::describe(focus).toStdString();
    EXPECT_TRUE(kit::focusShows(focus));
}

} // namespace
} // namespace vitrel::test::pageplace
