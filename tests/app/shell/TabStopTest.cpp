// Tab walked once round the whole window on every page and every other
// screen a person can reach (a copied routine, a Lab test's page, the Lab
// wizard, a report, Home with a report card, a chat, Settings and each of its
// tabs, and each sheet the window opens over itself), in light and dark and at the default
// and the smallest window size: every stop shows its focus against what its
// ring covers, with the ring whole and clear of the control, lies in view and
// has a name of its own for a screen reader.
// Two months of data: every card has its days. The pictures of the focused
// stops are saved for a look.
#include "../../../bench/BenchLibrary.h"
#include "RuleMadeReport.h"
#include "WindowFixture.h"

#include "app/FocusWalk.h"
#include "app/Palettes.h"
#include "app/chat/PayloadSheet.h"
#include "app/kit/chart/ExpandableChart.h"
#include "app/model/HomeModel.h"
#include "app/model/LabPageModel.h"
#include "app/pages/PageFactory.h"
#include "app/pages/lab/LabPage.h"
#include "app/pages/nutrition/NutritionPage.h"
#include "app/shell/AboutDialog.h"
#include "app/shell/ChangelogView.h"
#include "app/shell/FeedbackSheet.h"
#include "app/shell/SettingsWindow.h"
#include "app/shell/Sidebar.h"
#include "app/shell/UpdatePrompt.h"
#include "support/LabHistory.h"
#include "support/Printers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

using namespace vitrel;
using namespace vitrel::test;

namespace {

class TabStopTest : public WindowFixture, public testing::WithParamInterface<const char*> {
protected:
    QPalette original = QApplication::palette();

    void SetUp() override { hooks.page = PageFactory::make; }
    void TearDown() override {
        WindowFixture::TearDown();
        QApplication::setPalette(original);
    }
    void realistic() {
        ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), libraryFile(bench::realisticLibrary(60))));
    }
    // Magnesium on about two days in three of the last 40: a Lab test with a result.
    void labDays() {
        ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), archiveFile(labHistory(now.date(), 90))));
    }
    LabExperiment labTest() const {
        return magnesiumLookBack(model->boards().labCatalog(), now.date(), QStringLiteral("READY"),
                                 QStringLiteral("Magnesium, looking back"));
    }
    static void settle() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    static QString shots() {
        return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tab-stops"));
    }
    // Each look, light at the default window size and dark at the smallest
    // (where most scrolls into view): `show` brings the screen up in `shown`
    // (the main window unless it returns another), then one cycle of Tab.
    void walkEach(const QString& name, const std::function<QWidget*()>& show, int least = 2) {
        for (const auto& [mode, palette, size] : {std::tuple{"light", lightPalette(), QSize(1100, 720)},
                                                  std::tuple{"dark", darkPalette(), QSize(880, 560)}}) {
            SCOPED_TRACE(testing::Message() << name.toStdString() << " " << mode << " " << size.width());
            QApplication::setPalette(palette);
            window->resize(size);
            settle();
            QWidget* shown = show();
            ASSERT_TRUE(shown);
            settle();
            const FocusWalk walk = walkFocus(
                shown, shots(), QStringLiteral("%1-%2-%3").arg(name, QLatin1String(mode)).arg(size.width()));
            EXPECT_GE(walk.stops.size(), least) << walk.stops.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(walk.problems.isEmpty())
                << walk.problems.join(QLatin1Char('\n')).toStdString() << "\n-- stops:\n"
                << walk.stops.join(QLatin1Char('\n')).toStdString();
            expectReached(walk);
        }
    }
    // Controls (by a part of their object path) each walk of the screen must
    // reach: those whose rings were once drawn cut, on the control or twice.
    QStringList mustReach;
    void expectReached(const FocusWalk& walk) const {
        const QString stops = walk.stops.join(QLatin1Char('\n'));
        for (const QString& control : mustReach)
            EXPECT_TRUE(stops.contains(control)) << "Tab never reaches " << control.toStdString();
    }
    QWidget* place(const QString& key) {
        click(key);
        settle();
        return window.get();
    }
    // The screens of the Lab, each made anew in each look, as after a start in it.
    QWidget* lab(const std::function<void(LabPageModel&)>& go) {
        QWidget* w = place(QStringLiteral("lab"));
        auto* page = qobject_cast<LabPage*>(window->currentPage());
        if (!page) return nullptr;
        page->state().cancel();
        go(page->state());
        return w;
    }
    void wizard(int step) {
        walkEach(QStringLiteral("lab-step%1").arg(step), [this, step] {
            return lab([step](LabPageModel& s) {
                s.openDescribed(s.catalog().stack.front().change, LabMetric::deep, QString());
                s.go(step);
            });
        });
    }
    void labWith(const std::function<void()>& walk) {
        labDays();
        AppModel& m = make();
        m.setAppleNote(std::nullopt); // a model is ready: every action shows
        m.saveLab(labTest());
        open();
        walk();
    }
    // A sheet over the main window, made anew in each look (it takes the
    // palette it opens with): `open` brings it up, and the sheet called
    // `name` that shows then is walked. Some have a single stop.
    void walkSheet(const QString& screen, const QString& name, const std::function<void()>& open) {
        const auto closeAll = [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(top); d && d->isVisible()) d->reject();
            settle();
        };
        walkEach(screen, [&]() -> QWidget* {
            closeAll();
            open();
            settle();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->objectName() == name) return top;
            return nullptr;
        }, 1);
        closeAll();
    }
    // A report as the rules alone make it, on screen; then Settings over the window.
    void reportAndSettings(bool settingsToo) {
        labDays();
        AppModel& m = make();
        const ReportRun report = addRuleMadeReport(m);
        open();
        if (!settingsToo) {
            walkEach(QStringLiteral("report"), [&] {
                m.setPlace(Place::report(report.id));
                return window.get();
            });
            return;
        }
        QPointer<SettingsWindow> settingsWindow = SettingsWindow::open(m, window.get());
        ASSERT_TRUE(settingsWindow);
        for (int tab = 0; tab < settingsWindow->tabs()->count(); ++tab)
            walkEach(QStringLiteral("settings-%1").arg(tab), [&]() -> QWidget* {
                settingsWindow->tabs()->setCurrentIndex(tab);
                return settingsWindow.data();
            });
        settingsWindow->close();
        settle();
    }
};

} // namespace

// One screen a run: the walks stay short on a busy machine.
TEST_P(TabStopTest, EveryStopShowsItsFocusAndLiesInView) {
    const QString screen = QString::fromLatin1(GetParam());
    if (screen == QLatin1String("routine-copy")) {
        // A copy of a built-in routine: its name is a field of its own.
        realistic();
        make().duplicateRoutine(model->routines().front().id);
        open();
        mustReach = {QStringLiteral("routineTitle")};
        walkEach(screen, [&] { return place(QStringLiteral("routines")); });
    } else if (screen.startsWith(QLatin1String("page-"))) {
        realistic();
        make();
        open();
        const QString key = screen.mid(5);
        // The editor's "Visual personality" segments, a picked one first.
        if (key == QLatin1String("routines")) mustReach = {QStringLiteral("routinePersonality/segment-0")};
        walkEach(key, [&] { return place(key); });
    } else if (screen == QLatin1String("home-report")) {
        // Home's map with a report card, itself a stop.
        realistic();
        addRuleMadeReport(make());
        open();
        walkEach(screen, [&] {
            QWidget* w = place(QStringLiteral("home"));
            model->feature<HomeModel>().setView(HomeModel::View::map);
            return w;
        });
    } else if (screen.startsWith(QLatin1String("home-"))) {
        realistic();
        make();
        open();
        const HomeModel::View view =
            screen == QLatin1String("home-map") ? HomeModel::View::map : HomeModel::View::day;
        // The brief's questions, links in running text.
        if (view == HomeModel::View::map) mustReach = {QStringLiteral("briefCard/briefQuestion0")};
        walkEach(screen, [&] {
            QWidget* w = place(QStringLiteral("home"));
            model->feature<HomeModel>().setView(view);
            return w;
        });
    } else if (screen == QLatin1String("chat")) {
        // A chat with an answer: its buttons, and the question box.
        onDeviceReady = true;
        realistic();
        ChatSession chat = chatNamed(QStringLiteral("Sleep this week"));
        chat.messages << turn(QStringLiteral("user"), QStringLiteral("How did I sleep?"))
                      << turn(QStringLiteral("assistant"),
                              QStringLiteral("About **7 h** a night, a little more "
                                             "than the week before."));
        make().setSessions({chat});
        open();
        const QString key = SidebarKey::chat(model->sessions()[0].id);
        walkEach(screen, [&] { return place(key); });
    } else if (screen == QLatin1String("lab-home")) {
        labWith([&] { walkEach(screen, [&] { return lab([](LabPageModel&) {}); }); });
    } else if (screen == QLatin1String("lab-test")) {
        mustReach = {QStringLiteral("/dayGrid")};
        labWith([&] {
            walkEach(screen, [&] {
                return lab([](LabPageModel& s) { s.setScreen(LabScreen::detail(QStringLiteral("READY"))); });
            });
        });
    } else if (screen.startsWith(QLatin1String("lab-step"))) {
        labWith([&] { wizard(screen.mid(8).toInt()); });
    } else if (screen == QLatin1String("report")) {
        reportAndSettings(false);
    } else if (screen == QLatin1String("settings")) {
        reportAndSettings(true);
    } else if (screen.startsWith(QLatin1String("sheet-"))) {
        realistic();
        make();
        open();
        // Each sheet the window opens over itself, as a person meets it.
        const auto shown = [this](QDialog* sheet) {
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            sheet->open();
        };
        const QString kind = screen.mid(6);
        if (kind == QLatin1String("about")) {
            walkSheet(screen, QStringLiteral("aboutDialog"), [&] { shown(new AboutDialog(window.get())); });
        } else if (kind == QLatin1String("whats-new")) {
            walkSheet(screen, QStringLiteral("changelogView"),
                      [&] { shown(new ChangelogView(window.get())); });
        } else if (kind == QLatin1String("update")) {
            walkSheet(screen, QStringLiteral("updatePrompt"), [&] {
                shown(new UpdatePrompt(QStringLiteral("9.9"), window.get(), [](const QUrl&) {}));
            });
        } else if (kind == QLatin1String("feedback")) {
            walkSheet(screen, QStringLiteral("feedbackSheet"), [&] {
                shown(new FeedbackSheet(QUrl(QStringLiteral("http://127.0.0.1:9/feedback")), window.get()));
            });
        } else if (kind == QLatin1String("consent")) {
            walkSheet(screen, QStringLiteral("payloadSheet"), [&] {
                shown(new PayloadSheet(
                    QStringLiteral("anthropic"),
                    QStringLiteral("Sleep, last 7 nights: 7 h 12 min on average."), false, [] {}, [] {},
                    window.get()));
            });
        } else if (kind == QLatin1String("meal")) {
            walkSheet(screen, QStringLiteral("mealForm"), [&] {
                place(QStringLiteral("nutrition"));
                if (auto* nutrition = qobject_cast<NutritionPage*>(window->currentPage()))
                    nutrition->openMealForm();
            });
        } else if (kind == QLatin1String("chart")) {
            walkSheet(screen, QStringLiteral("chartSheet"), [&] {
                place(QStringLiteral("sleep"));
                if (auto* chart = window->currentPage()->findChild<kit::ExpandableChart*>())
                    if (auto* bigger = chart->findChild<QAbstractButton*>(QStringLiteral("openBigger")))
                        bigger->click();
            });
        } else {
            FAIL() << "no such sheet: " << kind.toStdString();
        }
    } else {
        FAIL() << "no such screen: " << screen.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, TabStopTest,
                         testing::Values("home-map", "home-day", "home-report", "chat", "page-routines",
                                         "page-training", "page-vo2", "page-bmi", "page-sleep",
                                         "page-nutrition", "lab-home", "lab-test", "lab-step1", "lab-step2",
                                         "lab-step3", "lab-step4", "report", "settings", "sheet-about",
                                         "sheet-whats-new", "sheet-update", "sheet-feedback", "sheet-consent",
                                         "sheet-meal", "sheet-chart", "routine-copy"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

namespace {

// The keyboard's focus where a screen is drawn anew under it, in the real
// main window: a click shows no ring, Tab's ring stays, and a screen opened
// with the keyboard keeps the focus in the page.
class FocusKeptTest : public TabStopTest {
protected:
    QWidget* focused() const { return QApplication::focusWidget(); }
    // Tab (forwards) until `matches` holds for the control with the focus.
    bool tabTo(const std::function<bool(QWidget*)>& matches) {
        for (int i = 0; i < 80; ++i) {
            if (focused() && matches(focused())) return true;
            QTest::keyClick(focused() ? focused() : window.get(), Qt::Key_Tab);
            settle();
        }
        return false;
    }
    // The window's picture with the control focused against without it: the
    // same when no ring shows (the kit's ring stands in the window).
    static bool showsRing(QWidget* control) {
        QWidget* window = control->window();
        const QImage with = window->grab().toImage();
        const QPointer<QWidget> held = control;
        control->clearFocus();
        settle();
        const QImage without = held ? window->grab().toImage() : QImage();
        return with != without;
    }
};

} // namespace

TEST_F(FocusKeptTest, AClickOnAChangeCardShowsNoRingAndTabsRingStaysThroughAPick) {
    labWith([&] {
        QApplication::setPalette(lightPalette());
        ASSERT_TRUE(lab([](LabPageModel& s) {
            s.openDescribed(s.catalog().stack.front().change, LabMetric::deep, QString());
            s.go(1);
        }));
        settle();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        // The keyboard has been used in this window: the program's own focus would show.
        QTest::keyClick(window.get(), Qt::Key_Tab);
        settle();
        const auto cards = [&] { return window->findChildren<QWidget*>(QStringLiteral("changeCard")); };
        ASSERT_GE(cards().size(), 2);
        QWidget* second = cards()[1];
        const QString name = second->accessibleName();
        QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(second->width() / 2, 12));
        settle();
        // The step is drawn again with the card picked; the new card has the focus.
        QWidget* picked = focused();
        ASSERT_TRUE(picked && picked->objectName() == QLatin1String("changeCard")) << "focus moved away";
        EXPECT_EQ(picked->accessibleName(), name);
        EXPECT_FALSE(showsRing(picked)) << "a click shows no ring";

        // Tab to a card: its ring shows, and stays on it after Space picks it.
        ASSERT_TRUE(tabTo([&](QWidget* w) { return w->objectName() == QLatin1String("changeCard"); }));
        const QString tabbed = focused()->accessibleName();
        QTest::keyClick(focused(), Qt::Key_Space);
        settle();
        ASSERT_TRUE(focused() && focused()->objectName() == QLatin1String("changeCard"));
        EXPECT_EQ(focused()->accessibleName(), tabbed);
        EXPECT_TRUE(showsRing(focused())) << "Tab's ring stays through the pick";
    });
}

TEST_F(FocusKeptTest, ATestOpenedFromTheListWithSpaceTakesTheFocusIntoItsPage) {
    labWith([&] {
        QWidget* shown = lab([](LabPageModel&) {});
        ASSERT_TRUE(shown);
        settle();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(tabTo([](QWidget* w) { return w->objectName() == QLatin1String("testRow"); }));
        QTest::keyClick(focused(), Qt::Key_Space);
        settle();
        auto* page = qobject_cast<LabPage*>(window->currentPage());
        ASSERT_TRUE(page);
        ASSERT_EQ(page->state().screen(), LabScreen::detail(QStringLiteral("READY")));
        QWidget* detail = page->findChild<QWidget*>(QStringLiteral("labDetail"));
        ASSERT_TRUE(detail);
        ASSERT_TRUE(focused());
        EXPECT_TRUE(detail->isAncestorOf(focused())) << focuswalk::describe(focused()).toStdString();
        QTest::keyClick(focused(), Qt::Key_Tab);
        settle();
        ASSERT_TRUE(focused());
        EXPECT_TRUE(detail->isAncestorOf(focused()))
            << "the next Tab stays in the page: " << focuswalk::describe(focused()).toStdString();
    });
}
