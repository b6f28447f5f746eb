// A wheel turned over every value control of every screen that has them (the
// routine editor, Training's filter, Nutrition and its new-meal form, BMI,
// Home's view, each Lab wizard step with pickers, steppers or a date field,
// the Lab sheets, Settings) in the real main window at its smallest size,
// with the control not having the focus: the control keeps its value and
// gets no focus, nothing is stored, and the page around it scrolls the way
// the wheel turned. A control that has the focus only because its window
// opened with it (Settings' tabs, the note sheet's Day) keeps its value too.
// Once the person has given a control the focus the wheel steps it.
#include "../../../bench/BenchLibrary.h"
#include "WindowFixture.h"

#include "app/Wheel.h"
#include "app/kit/widgets/Stepper.h"
#include "app/model/HomeModel.h"
#include "app/model/LabPageModel.h"
#include "app/pages/PageFactory.h"
#include "app/pages/lab/LabPage.h"
#include "app/pages/lab/LabWizard.h"
#include "app/pages/nutrition/NutritionPage.h"
#include "app/shell/SettingsWindow.h"
#include "support/LabHistory.h"
#include "support/Printers.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <map>
#include <string>

using namespace vitrel;
using namespace vitrel::test;

namespace {

// What a person could change with a wheel: Qt's pickers, spin boxes, date
// fields, sliders (not the page's scroll bars) and tab bars, and the kit's steppers.
bool isWheelValueControl(const QWidget* w) {
    if (qobject_cast<const QScrollBar*>(w)) return false;
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const kit::Stepper*>(w);
}

// Everything a control (and each part of it) shows as its value.
QString valueOf(const QWidget* control) {
    QStringList parts;
    const auto one = [&parts](const QWidget* w) {
        if (const auto* box = qobject_cast<const QComboBox*>(w))
            parts << QStringLiteral("%1 %2").arg(box->currentIndex()).arg(box->currentText());
        else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
            parts << spin->text();
        else if (const auto* slider = qobject_cast<const QAbstractSlider*>(w))
            parts << QString::number(slider->value());
        else if (const auto* tabs = qobject_cast<const QTabBar*>(w))
            parts << QString::number(tabs->currentIndex());
        else if (const auto* stepper = qobject_cast<const kit::Stepper*>(w))
            parts << QString::number(stepper->value());
        else if (const auto* edit = qobject_cast<const QLineEdit*>(w))
            parts << edit->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w);
                 button && button->isCheckable())
            parts << (button->isChecked() ? QStringLiteral("on") : QStringLiteral("off"));
    };
    one(control);
    for (const QWidget* w : control->findChildren<QWidget*>())
        if (w->window() == control->window()) one(w);
    return parts.join(QLatin1Char('|'));
}

QString describe(const QWidget* w) {
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QLatin1String(w->metaObject()->className()), w->objectName(), w->accessibleName());
}

// The innermost area around `control` that scrolls up and down.
QAbstractScrollArea* scrollingAreaAround(QWidget* control) {
    for (QWidget* at = control->parentWidget(); at && !at->isWindow(); at = at->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(at);
            area && area->viewport()->isAncestorOf(control) && area->verticalScrollBar()->maximum() > 0)
            return area;
    return nullptr;
}

bool hasFocusIn(const QWidget* control) {
    const QWidget* f = QApplication::focusWidget();
    return f && (f == control || control->isAncestorOf(f));
}

class WheelTest : public WindowFixture, public testing::WithParamInterface<const char*> {
protected:
    QStringList changedSettings;

    void SetUp() override { hooks.page = PageFactory::make; }

    static void settle() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    void realistic() {
        ASSERT_TRUE(
            writeAll(path(QStringLiteral("library.json")), libraryFile(bench::realisticLibrary(120))));
    }
    // Magnesium on about two days in three of the last 40: a Lab test with a result.
    void labDays() {
        ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), archiveFile(labHistory(now.date(), 120))));
    }
    LabExperiment labTest() const {
        return magnesiumLookBack(model->boards().labCatalog(), now.date(), QStringLiteral("READY"),
                                 QStringLiteral("Magnesium, looking back"));
    }
    // The main window at its smallest, active, over `data`.
    MainWindow& smallest() {
        MainWindow& w = open();
        w.resize(w.minimumSize());
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        settle();
        QObject::connect(settings.get(), &Settings::changed, window.get(),
                         [this](const QString& key) { changedSettings << key; });
        return w;
    }
    QWidget* page(const QString& key) {
        click(key);
        settle();
        return window->currentPage();
    }
    LabPageModel* lab() {
        auto* page = qobject_cast<LabPage*>(this->page(QStringLiteral("lab")));
        return page ? &page->state() : nullptr;
    }
    static QDialog* sheetNamed(const QString& name) {
        settle();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(top); d && d->isVisible() && d->objectName() == name)
                return d;
        return nullptr;
    }
    // Every file of the data folder, as stored.
    std::map<QString, QByteArray> stores() const {
        std::map<QString, QByteArray> files;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) files[f.fileName()] = f.readAll();
        }
        return files;
    }

    // A wheel notch over each value control of `shown` (and the ones named,
    // which must be there) with no control focused. Where the control lies in
    // a page that scrolls, the page moves; where `scrolls`, some do.
    void wheelOverEach(QWidget* shown, const QStringList& named, bool scrolls) {
        ASSERT_TRUE(shown);
        settle();
        QList<QPointer<QWidget>> controls;
        for (QWidget* w : shown->findChildren<QWidget*>())
            if (w->window() == shown->window() && w->isVisible() && w->isEnabled() && isWheelValueControl(w))
                controls << w;
        for (const QString& name : named) {
            QWidget* w = shown->findChild<QWidget*>(name);
            ASSERT_TRUE(w && w->isVisible()) << name.toStdString() << " is not on screen";
            if (!controls.contains(w)) controls << w;
        }
        const std::map<QString, QByteArray> storedBefore = stores();
        changedSettings.clear();
        int scrolled = 0;
        for (const QPointer<QWidget>& control : controls) {
            if (!control) {
                ADD_FAILURE() << "a value control went away: its screen was made again";
                continue;
            }
            SCOPED_TRACE(describe(control).toStdString());
            if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
            QAbstractScrollArea* area = scrollingAreaAround(control);
            if (auto* column = qobject_cast<QScrollArea*>(area)) column->ensureWidgetVisible(control, 0, 60);
            settle();
            const QString before = valueOf(control);
            QScrollBar* bar = area ? area->verticalScrollBar() : nullptr;
            const int at = bar ? bar->value() : 0;
            // Down the page, unless it is at its end already.
            const int notches = bar && at == bar->maximum() ? 1 : -1;
            turnWheel(control, notches);
            settle();
            if (!control) {
                ADD_FAILURE() << "the wheel made the screen again";
                continue;
            }
            EXPECT_EQ(valueOf(control), before);
            EXPECT_FALSE(hasFocusIn(control)) << "a wheel alone gave it the focus";
            if (!bar) continue;
            EXPECT_TRUE(notches < 0 ? bar->value() > at : bar->value() < at)
                << "the page did not scroll: " << at << " -> " << bar->value();
            ++scrolled;
        }
        if (scrolls) {
            EXPECT_GT(scrolled, 0) << "no control lies in a page that scrolls";
        }
        settle();
        EXPECT_TRUE(stores() == storedBefore) << "a store was written";
        EXPECT_TRUE(changedSettings.isEmpty()) << changedSettings.join(QLatin1Char(' ')).toStdString();
    }

    // Notches of the wheel, down and up the page, over `control` while it
    // has the focus only because its window opened with it: it keeps its
    // value and the focus, and nothing is stored.
    void wheelOverOpenedWith(QWidget* control) {
        ASSERT_TRUE(control && control->isVisible());
        settle();
        ASSERT_TRUE(QTest::qWaitForWindowActive(control->window()));
        ASSERT_TRUE(hasFocusIn(control)) << "the window opens with it focused";
        SCOPED_TRACE(describe(control).toStdString());
        const std::map<QString, QByteArray> storedBefore = stores();
        changedSettings.clear();
        const QString before = valueOf(control);
        for (const int notches : {-1, -1, 1, -1, 1, 1}) {
            turnWheel(control, notches);
            settle();
            EXPECT_EQ(valueOf(control), before) << notches;
            EXPECT_TRUE(hasFocusIn(control)) << "the wheel moved the focus";
        }
        EXPECT_TRUE(stores() == storedBefore) << "a store was written";
        EXPECT_TRUE(changedSettings.isEmpty()) << changedSettings.join(QLatin1Char(' ')).toStdString();
    }
};

} // namespace

TEST_P(WheelTest, AWheelOverAControlWithoutTheFocusScrollsThePageAndChangesNothing) {
    const QString screen = QString::fromLatin1(GetParam());
    if (screen == QLatin1String("routines")) {
        realistic();
        smallest();
        wheelOverEach(page(screen),
                      {QStringLiteral("routinePeriod"), QStringLiteral("routineSize"),
                       QStringLiteral("routineModel"), QStringLiteral("routineMinimumDays"),
                       QStringLiteral("routineCooldown"), QStringLiteral("routineBlocks"),
                       QStringLiteral("routinePersonality")},
                      true);
    } else if (screen == QLatin1String("training")) {
        realistic();
        smallest();
        // The filter stands in a bar above the list: nothing scrolls around it.
        wheelOverEach(page(screen), {QStringLiteral("trainingFilter")}, false);
    } else if (screen == QLatin1String("nutrition")) {
        realistic();
        smallest();
        wheelOverEach(page(screen), {QStringLiteral("nutritionRange")}, true);
    } else if (screen == QLatin1String("meal-form")) {
        realistic();
        smallest();
        auto* nutrition = qobject_cast<NutritionPage*>(page(QStringLiteral("nutrition")));
        ASSERT_TRUE(nutrition);
        nutrition->openMealForm();
        QDialog* form = sheetNamed(QStringLiteral("mealForm"));
        ASSERT_TRUE(form);
        wheelOverEach(form,
                      {QStringLiteral("mealName"), QStringLiteral("mealCalories"),
                       QStringLiteral("mealProtein"), QStringLiteral("mealCarbs"), QStringLiteral("mealFat")},
                      false);
        form->reject();
    } else if (screen == QLatin1String("bmi")) {
        realistic();
        smallest();
        wheelOverEach(page(screen), {QStringLiteral("bmiRange")}, true);
    } else if (screen == QLatin1String("home")) {
        realistic();
        smallest();
        QWidget* home = page(screen);
        model->feature<HomeModel>().setView(HomeModel::View::day);
        // The view's segments stand in the toolbar, above the page.
        wheelOverEach(home, {QStringLiteral("homeView-day"), QStringLiteral("homeView-map")}, false);
    } else if (screen.startsWith(QLatin1String("lab-"))) {
        labDays();
        AppModel& m = make();
        m.setAppleNote(std::nullopt); // a model is ready: every action shows
        m.saveLab(labTest());
        smallest();
        LabPageModel* state = lab();
        ASSERT_TRUE(state);
        QStringList named;
        QWidget* shown = window.get();
        if (screen == QLatin1String("lab-measure")) {
            state->openDescribed(state->catalog().stack.front().change, LabMetric::deep, QString());
            state->go(1);
            settle();
            auto* wizard = window->findChild<LabWizard*>();
            ASSERT_TRUE(wizard);
            wizard->selectKind(LabChange::Kind::measure);
            named = {QStringLiteral("builderMetric"), QStringLiteral("builderDirection"),
                     QStringLiteral("builderValue")};
        } else if (screen == QLatin1String("lab-from-now") || screen == QLatin1String("lab-look-back")) {
            state->openDescribed(state->catalog().stack.front().change, LabMetric::deep, QString());
            LabDraft draft = state->draft();
            const bool fresh = screen == QLatin1String("lab-from-now");
            draft.mode = fresh ? LabExperiment::Mode::fresh : LabExperiment::Mode::lookBack;
            state->setDraft(draft);
            state->go(2);
            named = fresh ? QStringList{QStringLiteral("withoutStepper"), QStringLiteral("withStepper"),
                                        QStringLiteral("startDate")}
                          : QStringList{QStringLiteral("beforeStepper"), QStringLiteral("sinceStepper")};
        } else if (screen == QLatin1String("lab-note-opened")) {
            // The sheet opens with its Day field focused: no one chose it.
            state->setScreen(LabScreen::detail(QStringLiteral("READY")));
            settle();
            auto* add = window->findChild<QAbstractButton*>(QStringLiteral("addNote"));
            ASSERT_TRUE(add);
            add->click();
            QDialog* sheet = sheetNamed(QStringLiteral("noteSheet"));
            ASSERT_TRUE(sheet);
            wheelOverOpenedWith(sheet->findChild<QWidget*>(QStringLiteral("noteDay")));
            sheet->reject();
            settle();
            return;
        } else if (screen == QLatin1String("lab-note")) {
            state->setScreen(LabScreen::detail(QStringLiteral("READY")));
            settle();
            auto* add = window->findChild<QAbstractButton*>(QStringLiteral("addNote"));
            ASSERT_TRUE(add);
            add->click();
            shown = sheetNamed(QStringLiteral("noteSheet"));
            named = {QStringLiteral("noteDay")};
        } else if (screen == QLatin1String("lab-receipt")) {
            state->setScreen(LabScreen::detail(QStringLiteral("READY")));
            settle();
            auto* receipt = window->findChild<QAbstractButton*>(QStringLiteral("receipt"));
            ASSERT_TRUE(receipt);
            receipt->click();
            shown = sheetNamed(QStringLiteral("receiptSheet"));
            named = {QStringLiteral("receiptReadable"), QStringLiteral("receiptRaw")};
        } else {
            FAIL() << "no such screen: " << screen.toStdString();
        }
        wheelOverEach(shown, named, shown == window.get());
        if (auto* sheet = qobject_cast<QDialog*>(shown)) sheet->reject();
    } else if (screen == QLatin1String("settings")) {
        smallest();
        QPointer<SettingsWindow> settingsWindow = SettingsWindow::open(*model, window.get());
        ASSERT_TRUE(settingsWindow);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(settingsWindow.data()));
        wheelOverEach(settingsWindow.data(), {QStringLiteral("defaultModel")}, false);
        EXPECT_EQ(settingsWindow->tabs()->currentIndex(), 0);
        settingsWindow->close();
    } else if (screen == QLatin1String("settings-opened")) {
        // Settings opens with its tabs focused: no one chose them.
        smallest();
        QPointer<SettingsWindow> settingsWindow = SettingsWindow::open(*model, window.get());
        ASSERT_TRUE(settingsWindow);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(settingsWindow.data()));
        wheelOverOpenedWith(settingsWindow->tabs()->tabBar());
        EXPECT_EQ(settingsWindow->tabs()->currentIndex(), 0);
        settingsWindow->close();
    } else {
        FAIL() << "no such screen: " << screen.toStdString();
    }
    settle();
}

INSTANTIATE_TEST_SUITE_P(Screens, WheelTest,
                         testing::Values("routines", "training", "nutrition", "meal-form", "bmi", "home",
                                         "lab-measure", "lab-from-now", "lab-look-back", "lab-note",
                                         "lab-note-opened", "lab-receipt", "settings", "settings-opened"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Once the person has given the routine editor's "Period" the focus, the wheel
// steps it as it always did, and the routine is saved so; the page stays.
TEST_F(WheelTest, WithTheFocusTheWheelStepsThePicker) {
    realistic();
    smallest();
    QWidget* editor = page(QStringLiteral("routines"));
    ASSERT_TRUE(editor);
    auto* period = editor->findChild<QComboBox*>(QStringLiteral("routinePeriod"));
    ASSERT_TRUE(period);
    QAbstractScrollArea* area = scrollingAreaAround(period);
    ASSERT_TRUE(area);
    qobject_cast<QScrollArea*>(area)->ensureWidgetVisible(period, 0, 60);
    settle();
    period->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(period->hasFocus());
    const QString before = period->currentText();
    const int at = area->verticalScrollBar()->value();
    const std::map<QString, QByteArray> storedBefore = stores();
    turnWheel(period, -1);
    settle();
    EXPECT_NE(period->currentText(), before);
    EXPECT_EQ(period->currentIndex(), 1);
    EXPECT_EQ(area->verticalScrollBar()->value(), at);
    EXPECT_FALSE(stores() == storedBefore) << "the picked period is stored";
}
