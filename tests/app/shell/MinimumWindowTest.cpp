// Every page at the smallest window the app allows (880 x 560), over four
// months of the realistic library (every card of every page): the column fits
// the viewport, nothing is cut off on the right, and a switch of the Home view
// starts at the top. Every other screen a person can reach (a Lab test's page,
// each wizard step, a report, Settings and every sheet) shows each of its texts
// whole there, over the least data that shows it. Pictures in light and dark
// are saved for a look.
#include "../../../bench/BenchLibrary.h"
#include "RuleMadeReport.h"
#include "WindowFixture.h"

#include "app/Palettes.h"
#include "app/Whole.h"
#include "app/model/HomeModel.h"
#include "app/model/LabPageModel.h"
#include "app/pages/PageFactory.h"
#include "app/pages/lab/LabPage.h"
#include "app/pages/nutrition/NutritionPage.h"
#include "app/shell/AboutDialog.h"
#include "app/shell/SettingsWindow.h"
#include "app/shell/ShellSheets.h"
#include "support/LabHistory.h"
#include "support/Printers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

using namespace vitrel;
using namespace vitrel::test;

namespace {

class MinimumWindowTest : public WindowFixture {
protected:
    QPalette original = QApplication::palette();

    void SetUp() override { hooks.page = PageFactory::make; }
    // Four months as the phone sends them: every card of every page, quick to build.
    void realistic() {
        ASSERT_TRUE(
            writeAll(path(QStringLiteral("library.json")), libraryFile(bench::realisticLibrary(120))));
    }
    // 120 days with magnesium on about two days in three of the last 40: enough
    // for a Lab test with a result, and quick to build.
    void small() {
        ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), archiveFile(labHistory(now.date(), 120))));
    }
    QString day(int back) const { return now.date().addDays(-back).toString(Qt::ISODate); }
    // A look-back over the days before and since magnesium: a result at once.
    LabExperiment labTest(const QString& id, const QString& name, int start = 40) {
        return magnesiumLookBack(model->boards().labCatalog(), now.date(), id, name, start);
    }
    // Every text of the window whole; its picture saved.
    void expectWhole(QWidget* shown, const QString& name) {
        settle();
        const QStringList cut = cutTexts(shown);
        EXPECT_TRUE(cut.isEmpty()) << name.toStdString() << ":\n"
                                   << cut.join(QLatin1Char('\n')).toStdString();
        const QString folder =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("minimum-window"));
        ASSERT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(shown->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }
    // A sheet at the size it opens with, then at the smallest it allows.
    void expectWholeSheet(QDialog* sheet, const QString& name) {
        ASSERT_TRUE(sheet) << name.toStdString();
        settle();
        expectWhole(sheet, name);
        const QSize smallest = sheet->minimumSize().expandedTo(sheet->minimumSizeHint());
        if (smallest != sheet->size()) {
            sheet->resize(smallest);
            expectWhole(sheet, name + QStringLiteral("-smallest"));
        }
    }
    MainWindow& smallestWindow() {
        MainWindow& w = open();
        w.resize(w.minimumSize());
        settle();
        EXPECT_EQ(w.size(), QSize(880, 560));
        return w;
    }
    template <typename W = QWidget> W* named(const QString& name) {
        settle();
        return window->findChild<W*>(name);
    }
    QDialog* sheetNamed(const QString& name) {
        settle();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(top); d && d->isVisible() && d->objectName() == name)
                return d;
        return window->findChild<QDialog*>(name);
    }
    static void closeSheet(QDialog* sheet) {
        if (!sheet) return;
        sheet->reject();
        settle();
    }
    void TearDown() override {
        WindowFixture::TearDown();
        QApplication::setPalette(original);
    }
    static void settle() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    // The scroll areas of the page on screen that hold a page's column.
    QList<QScrollArea*> columns() const {
        QList<QScrollArea*> out;
        for (QScrollArea* area : window->currentPage()->findChildren<QScrollArea*>())
            if (area->isVisible() && area->widgetResizable() && area->widget() &&
                area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
                out << area;
        return out;
    }
    void save(const QString& name) {
        const QString folder =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("minimum-window"));
        ASSERT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }
};

} // namespace

TEST_F(MinimumWindowTest, EveryPageFitsItsColumnToTheSmallestWindow) {
    realistic();
    make();
    MainWindow& w = open();
    w.resize(w.minimumSize());
    ASSERT_EQ(w.size(), QSize(880, 560));
    settle();
    // Whether the column fits the viewport's width, or (a page whose cards
    // are wider than its share of the smallest window) scrolls sideways to
    // all it holds: nothing is ever cut off.
    struct Visit {
        const char* key;
        const char* shot;
        std::optional<HomeModel::View> view;
        bool fits;
    };
    const Visit visits[] = {{"home", "home-map", HomeModel::View::map, false},
                            {"home", "home-day", HomeModel::View::day, true},
                            {"lab", "lab", std::nullopt, true},
                            {"routines", "routines", std::nullopt, true},
                            {"training", "training", std::nullopt, false},
                            {"vo2", "vo2", std::nullopt, true},
                            {"bmi", "bmi", std::nullopt, true},
                            {"sleep", "sleep", std::nullopt, false},
                            {"nutrition", "nutrition", std::nullopt, true}};
    for (const auto& [mode, palette] :
         {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        QApplication::setPalette(palette);
        settle();
        for (const Visit& v : visits) {
            SCOPED_TRACE(std::string(v.shot) + " " + mode);
            click(QString::fromLatin1(v.key));
            if (v.view) model->feature<HomeModel>().setView(*v.view);
            settle();
            ASSERT_TRUE(window->currentPage());
            const QList<QScrollArea*> areas = columns();
            EXPECT_FALSE(areas.isEmpty());
            for (QScrollArea* area : areas) {
                const std::string name = area->objectName().toStdString();
                const int hidden = area->widget()->width() - area->viewport()->width();
                if (v.fits) {
                    // The whole column is in the viewport's width: nothing needs a sideways scroll.
                    EXPECT_LE(hidden, 0) << name;
                    EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << name;
                } else if (hidden > 0) {
                    EXPECT_TRUE(area->horizontalScrollBar()->isVisible()) << name;
                    EXPECT_GE(area->horizontalScrollBar()->maximum(), hidden) << name;
                }
                // And no card of it reaches past the column's right edge.
                for (QWidget* child : area->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                    for (QWidget* card : child->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                        if (!card->isVisible()) continue;
                        EXPECT_LE(card->mapTo(area->widget(), QPoint(card->width(), 0)).x(),
                                  area->widget()->width())
                            << name << " " << card->objectName().toStdString();
                    }
                }
            }
            // A list drawn over its page follows the switch between light and
            // dark: its rows are drawn with the window's text colour, not the old one.
            for (QAbstractItemView* list : window->currentPage()->findChildren<QAbstractItemView*>())
                EXPECT_EQ(list->palette().color(QPalette::Text), palette.color(QPalette::Text))
                    << list->objectName().toStdString();
            save(QStringLiteral("%1-%2").arg(QString::fromLatin1(v.shot), QString::fromLatin1(mode)));
        }
    }
}

TEST_F(MinimumWindowTest, SwitchingTheHomeViewStartsAtTheTop) {
    realistic();
    make();
    MainWindow& w = open();
    w.resize(w.minimumSize());
    click(QStringLiteral("home"));
    HomeModel& home = model->feature<HomeModel>();
    home.setView(HomeModel::View::map);
    settle();
    auto* scroll = window->currentPage()->findChild<QScrollArea*>(QStringLiteral("homeScroll"));
    ASSERT_TRUE(scroll);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 200);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
    for (const HomeModel::View view : {HomeModel::View::day, HomeModel::View::map}) {
        // As the person switches: a click on the toolbar's segment.
        auto* segment = window->currentPage()->findChild<QAbstractButton*>(QStringLiteral("homeView-") +
                                                                           HomeModel::rawValue(view));
        ASSERT_TRUE(segment);
        segment->click();
        settle();
        EXPECT_EQ(home.view(), view);
        EXPECT_EQ(scroll->verticalScrollBar()->value(), 0) << HomeModel::rawValue(view).toStdString();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
    }
    // A rebuild of the same view keeps the reader where they were.
    const int kept = scroll->verticalScrollBar()->value();
    ASSERT_GT(kept, 0);
    Q_EMIT model->boardInputsChanged();
    settle();
    EXPECT_EQ(scroll->verticalScrollBar()->value(), kept);
}

TEST_F(MinimumWindowTest, EveryLabScreenAndSheetIsWholeInTheSmallestWindow) {
    small();
    AppModel& m = make();
    m.setAppleNote(std::nullopt); // a model is ready: every action shows
    const LabExperiment ready = labTest(QStringLiteral("READY"), QStringLiteral("Magnesium, looking back"));
    // An earlier try of the same question: the repeat panel shows.
    LabExperiment earlier =
        labTest(QStringLiteral("EARLIER"), QStringLiteral("Magnesium, the first try"), 60);
    earlier.status = LabExperiment::Status::ended;
    earlier.endedAt = QStringLiteral("2026-11-20T08:00:00Z");
    m.saveLab(earlier);
    m.saveLab(ready);
    LabExperiment noted = ready;
    noted.notes = {LabNote{QStringLiteral("n1"), day(3), QStringLiteral("Late dinner out")}};
    m.saveLab(noted);
    // A copy whose name runs past the page's width.
    LabExperiment copy = labTest(QStringLiteral("COPY"),
                                 QStringLiteral("Magnesium, looking back, without travel days, without late "
                                                "dinners and without the days of the cold"));
    m.saveLab(copy);
    MainWindow& w = smallestWindow();
    for (const auto& [mode, palette] :
         {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        SCOPED_TRACE(mode);
        QApplication::setPalette(palette);
        const QString suffix = QStringLiteral("-") + QLatin1String(mode);
        click(QStringLiteral("lab"));
        auto* lab = qobject_cast<LabPage*>(w.currentPage());
        ASSERT_TRUE(lab);
        LabPageModel& state = lab->state();
        state.setScreen(LabScreen::home());
        expectWhole(&w, QStringLiteral("lab-home") + suffix);

        state.setScreen(LabScreen::detail(QStringLiteral("READY")));
        ASSERT_TRUE(named(QStringLiteral("verdictPill")));
        expectWhole(&w, QStringLiteral("lab-test") + suffix);

        // The copy's long name ends in "…" before its badge, the whole name kept for reading aloud.
        state.setScreen(LabScreen::detail(QStringLiteral("COPY")));
        auto* name = named<QLabel>(QStringLiteral("detailName"));
        ASSERT_TRUE(name);
        EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
        EXPECT_EQ(name->accessibleName(), copy.name);
        expectWhole(&w, QStringLiteral("lab-copy") + suffix);

        // The sheets of a test's page.
        state.setScreen(LabScreen::detail(QStringLiteral("READY")));
        const struct {
            const char* button;
            const char* sheet;
        } sheets[] = {{"addNote", "noteSheet"},
                      {"receipt", "receiptSheet"},
                      {"openRepeat", "repeatSheet"},
                      {"readNotes", "contextSheet"}};
        for (const auto& s : sheets) {
            auto* button = named<QPushButton>(QString::fromLatin1(s.button));
            ASSERT_TRUE(button) << s.button;
            button->click();
            QDialog* sheet = sheetNamed(QString::fromLatin1(s.sheet));
            expectWholeSheet(sheet, QString::fromLatin1(s.sheet) + suffix);
            closeSheet(sheet);
        }

        // Each step of the wizard, and step 1's measure builder.
        state.openDescribed(state.catalog().stack.front().change, LabMetric::deep, QString());
        for (int step = 1; step <= 4; ++step) {
            state.go(step);
            expectWhole(&w, QStringLiteral("lab-step%1").arg(step) + suffix);
            // The steps fit the column: nothing to scroll sideways to.
            auto* scroll = named<QScrollArea>(QStringLiteral("labScroll"));
            ASSERT_TRUE(scroll);
            EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "step " << step;
        }
        // Step 2 starting from now, for the change with the longest name: its
        // name stands in the titles of the row of day counts.
        LabChange longest = state.catalog().stack.front().change;
        const LabCatalog& catalog = state.catalog();
        for (const auto* list : {&catalog.tags, &catalog.sessions, &catalog.workouts})
            for (const LabChoice& c : *list)
                if (c.change.label.size() > longest.label.size()) longest = c.change;
        state.openDescribed(longest, LabMetric::deep, QString());
        LabDraft fresh = state.draft();
        fresh.mode = LabExperiment::Mode::fresh;
        state.setDraft(fresh);
        state.go(2);
        ASSERT_TRUE(named(QStringLiteral("freshCard")));
        expectWhole(&w, QStringLiteral("lab-step2-fresh") + suffix);
        EXPECT_FALSE(named<QScrollArea>(QStringLiteral("labScroll"))->horizontalScrollBar()->isVisible())
            << "step 2 from now, for " << longest.label.toStdString();
        state.go(1);
        auto* measure = named<QAbstractButton>(QStringLiteral("kindTab_measure"));
        ASSERT_TRUE(measure);
        measure->click();
        expectWhole(&w, QStringLiteral("lab-step1-measure") + suffix);
        state.cancel();
    }
}

// A person who logs many kinds of things: every kind tab of step 1 has a
// two-digit count ("Workouts 11"), so the tabs wrap and the change cards
// fill several rows. Each tab, picked, shows whole at the smallest and the
// default window, in both looks: no chip cut at its card's edge, no line of
// tabs cut at the strip's foot, and "A day when…" with its sentence wrapped
// in the column, not widening the step past the view.
TEST_F(MinimumWindowTest, StepOneWithManyKindsIsWholeAtBothSizes) {
    ASSERT_TRUE(
        writeAll(path(QStringLiteral("library.json")), archiveFile(labHistoryOfManyKinds(now.date(), 120))));
    AppModel& m = make();
    m.setAppleNote(std::nullopt);
    const LabCatalog& catalog = m.boards().labCatalog();
    ASSERT_GE(catalog.stack.size(), 10u);
    ASSERT_GE(catalog.tags.size(), 10u);
    ASSERT_GE(catalog.sessions.size(), 10u);
    ASSERT_EQ(catalog.workouts.size(), 11u);
    MainWindow& w = open();
    for (const QSize size : {QSize(880, 560), QSize(1100, 720)}) {
        w.resize(size);
        settle();
        ASSERT_EQ(w.size(), size);
        for (const auto& [mode, palette] :
             {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
            SCOPED_TRACE(std::string(mode) + " " + std::to_string(size.width()));
            QApplication::setPalette(palette);
            click(QStringLiteral("lab"));
            auto* lab = qobject_cast<LabPage*>(w.currentPage());
            ASSERT_TRUE(lab);
            LabPageModel& state = lab->state();
            state.openDescribed(state.catalog().stack.front().change, LabMetric::deep, QString());
            state.go(1);
            for (const char* kind : {"stack", "tag", "session", "workout", "measure"}) {
                auto* tab = named<QAbstractButton>(QStringLiteral("kindTab_") + QLatin1String(kind));
                ASSERT_TRUE(tab) << kind;
                tab->click();
                settle();
                // The tabs' strip holds every tab whole, each inside the step's card.
                auto* strip = named(QStringLiteral("kindTabs"));
                ASSERT_TRUE(strip);
                for (QWidget* each : strip->findChildren<QAbstractButton*>()) {
                    EXPECT_TRUE(strip->rect().contains(each->geometry()))
                        << each->objectName().toStdString() << " in " << strip->width() << "x"
                        << strip->height();
                    EXPECT_GE(each->width(), each->sizeHint().width()) << each->objectName().toStdString();
                }
                expectWhole(&w, QStringLiteral("lab-step1-many-%1-%2-%3")
                                    .arg(QLatin1String(kind), QLatin1String(mode))
                                    .arg(size.width()));
                EXPECT_FALSE(
                    named<QScrollArea>(QStringLiteral("labScroll"))->horizontalScrollBar()->isVisible())
                    << kind;
            }
            state.cancel();
        }
    }
}

TEST_F(MinimumWindowTest, TheReportSettingsAndEverySheetAreWholeInTheSmallestWindow) {
    small();
    AppModel& m = make();
    // A report as the rules alone make it.
    const ReportRun report = addRuleMadeReport(m);
    hooks.setSheets(ShellSheets::makers(*settings));
    hooks.fetchUpdate = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    MainWindow& w = smallestWindow();
    for (const auto& [mode, palette] :
         {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        SCOPED_TRACE(mode);
        QApplication::setPalette(palette);
        const QString suffix = QStringLiteral("-") + QLatin1String(mode);

        m.setPlace(Place::report(report.id));
        expectWhole(&w, QStringLiteral("report") + suffix);

        QPointer<SettingsWindow> settingsWindow = SettingsWindow::open(m, &w);
        ASSERT_TRUE(settingsWindow);
        for (int tab = 0; tab < settingsWindow->tabs()->count(); ++tab) {
            settingsWindow->tabs()->setCurrentIndex(tab);
            expectWhole(settingsWindow, QStringLiteral("settings-%1").arg(tab) + suffix);
        }
        settingsWindow->close();
        settle();

        m.setShowFeedback(true);
        QDialog* feedback = sheetNamed(QStringLiteral("feedbackSheet"));
        expectWholeSheet(feedback, QStringLiteral("feedback") + suffix);
        closeSheet(feedback);
        m.setShowFeedback(false);

        m.setShowChangelog(true);
        QDialog* changelog = sheetNamed(QStringLiteral("changelogView"));
        expectWholeSheet(changelog, QStringLiteral("whats-new") + suffix);
        closeSheet(changelog);
        m.setShowChangelog(false);

        AboutDialog about(&w);
        about.show();
        expectWholeSheet(&about, QStringLiteral("about") + suffix);
        about.close();

        AppModel::PendingSend send;
        send.id = QUuid::createUuid();
        send.sessionID = QUuid::createUuid();
        send.question = QStringLiteral("How did I sleep?");
        send.payload = QStringLiteral(
            "Facts for Morning:\n- sleep 7.2 h\n\nNo chart points, notes or raw days are sent.");
        send.provider = QStringLiteral("openai");
        send.report = true;
        send.model = AdvisorModelKind::openai();
        auto consent = m.waitForReportConsent(send);
        ASSERT_TRUE(w.consentSheet());
        expectWholeSheet(w.consentSheet(), QStringLiteral("consent") + suffix);
        w.consentSheet()->close();
        settle();

        click(QStringLiteral("nutrition"));
        auto* nutrition = qobject_cast<NutritionPage*>(w.currentPage());
        ASSERT_TRUE(nutrition);
        nutrition->openMealForm();
        QDialog* form = sheetNamed(QStringLiteral("mealForm"));
        expectWholeSheet(form, QStringLiteral("meal-form") + suffix);
        closeSheet(form);
    }
}

// Before the first send, Home shows its empty state: both lines whole in
// either look, at both window sizes and with a font wider than the default.
TEST_F(MinimumWindowTest, TheEmptyHomeIsWholeWhateverTheFont) {
    make();
    const QFont original = QApplication::font();
    for (const char* family : {"", "URW Bookman", "DejaVu Sans"}) {
        QFont font = original;
        if (*family) font.setFamily(QString::fromLatin1(family));
        QApplication::setFont(font);
        for (const auto& [mode, palette] :
             {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
            QApplication::setPalette(palette);
            // A window made anew, as on a start with this font and look.
            window.reset();
            MainWindow& w = open();
            for (const QSize size : {QSize(1100, 720), QSize(880, 560)}) {
                SCOPED_TRACE(testing::Message() << family << " " << mode << " " << size.width());
                w.resize(size);
                settle();
                ASSERT_TRUE(named(QStringLiteral("homeEmptyDescription")));
                expectWhole(&w, QStringLiteral("home-empty-%1-%2-%3")
                                    .arg(QString::fromLatin1(*family ? family : "default"))
                                    .arg(QLatin1String(mode))
                                    .arg(size.width())
                                    .replace(QLatin1Char(' '), QLatin1Char('-')));
            }
        }
    }
    QApplication::setFont(original);
}
