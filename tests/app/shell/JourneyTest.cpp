// Journeys through the running app, driven as a person drives them: the main
// window shown and active, mouse clicks at a control's place, keys to the
// focused control, typing, and the event loop run between steps. Each ends
// with the app still there, its outcome stored on disk and on screen. The
// screens they end on are saved in light and dark for a look.
//
// The journeys here: a built-in routine duplicated, renamed, given another
// period and run; an archive imported through the File menu's panel.
#include "../../../bench/BenchLibrary.h"
#include "PersonInput.h"
#include "WindowFixture.h"

#include "app/archive/WidgetArchiveDialogs.h"
#include "app/kit/keys/FocusPlace.h"
#include "app/kit/widgets/ClampedLabel.h"
#include "app/model/RoutinesModel.h"
#include "app/model/SleepModel.h"
#include "app/pages/PageFactory.h"
#include "app/pages/reports/ReportPage.h"
#include "app/pages/routines/RoutineEditor.h"
#include "app/pages/routines/RoutinesPage.h"
#include "report/runs/ReportBook.h"
#include "support/LabHistory.h"
#include "support/Printers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <memory>

using namespace vitrel;
using namespace vitrel::test;

namespace personjourney {

constexpr int kJourneyWait = 20'000;

// Declared here, so that these hide any helper of the same name in the batch.
using vitrel::test::person::bringToFront;
using vitrel::test::person::clickOn;
using vitrel::test::person::press;
using vitrel::test::person::saveLooks;
using vitrel::test::person::settle;
using vitrel::test::person::whenModal;

inline QJsonObject readObject(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

namespace {

class JourneyTest : public WindowFixture {
protected:
    void SetUp() override { hooks.page = PageFactory::make; }

    // The window at its default size, in front and taking the keys.
    MainWindow& start() {
        MainWindow& w = open();
        w.resize(1100, 720);
        EXPECT_TRUE(bringToFront(&w));
        return w;
    }

    template <typename T = QWidget> T* named(const QString& name) const {
        settle();
        return window->findChild<T*>(name);
    }
};

// A built-in routine duplicated, renamed and set to a longer period in the
// editor, then run with "Run now". No model can answer here, so the rules
// write the report. It ends with the run in the report book on disk and its
// report on screen.
TEST_F(JourneyTest, ARoutineDuplicatedChangedAndRunShowsItsStoredReport) {
    ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), libraryFile(bench::realisticLibrary(120))));
    MainWindow& w = start();
    click(QStringLiteral("routines"));
    settle();
    auto* routines = qobject_cast<RoutinesPage*>(w.currentPage());
    ASSERT_TRUE(routines);
    const ReportRoutine builtIn = ReportRoutine::builtIns().front();
    ASSERT_EQ(model->selectedRoutineID(), builtIn.id);

    // Duplicate: the copy is selected and its editor opens.
    ASSERT_TRUE(clickOn(named<QPushButton>(QStringLiteral("routineDuplicate"))));
    ASSERT_EQ(model->routines().size(), ReportRoutine::builtIns().size() + 1);
    const QString copyID = model->selectedRoutineID().value_or(QString());
    ASSERT_NE(copyID, builtIn.id);
    ASSERT_TRUE(routines->editor());
    ASSERT_EQ(routines->editor()->draft().id, copyID);

    // A name of its own, typed over the proposed one.
    auto* name = named<QLineEdit>(QStringLiteral("routineTitle"));
    ASSERT_TRUE(clickOn(name));
    ASSERT_TRUE(name->hasFocus());
    press(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Fortnight of sleep"));
    settle();
    EXPECT_EQ(model->routine(copyID)->name, QStringLiteral("Fortnight of sleep"));
    bool listed = false;
    for (QLabel* row : routines->list()->findChildren<QLabel*>(QStringLiteral("routineRowName")))
        listed = listed || row->text() == QStringLiteral("Fortnight of sleep");
    EXPECT_TRUE(listed) << "the list still shows the old name";

    // The period: the picker opened with a click, the next entry taken with the keys.
    auto* period = named<QComboBox>(QStringLiteral("routinePeriod"));
    ASSERT_TRUE(period);
    const int before = period->currentIndex();
    ASSERT_LT(before + 1, period->count());
    const QString longer = period->itemText(before + 1);
    ASSERT_TRUE(clickOn(period));
    ASSERT_TRUE(QTest::qWaitFor([&] { return period->view()->isVisible(); }, kJourneyWait));
    QTest::keyClick(period->view(), Qt::Key_Down);
    QTest::keyClick(period->view(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(period->view()->isVisible());
    EXPECT_EQ(period->currentText(), longer);
    const qint64 days = model->routine(copyID)->periodDays;
    EXPECT_EQ(RoutinesModel::periodLabel(builtIn.routineTemplate, days), longer);
    EXPECT_NE(days, builtIn.periodDays);
    // The built-in one is as it was.
    EXPECT_EQ(model->routine(builtIn.id), builtIn);

    // Run now: the run is stored and its report takes the window.
    ASSERT_TRUE(clickOn(named<QPushButton>(QStringLiteral("routineRunNow"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->runs(copyID).empty(); }, kJourneyWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->runningRoutines().isEmpty(); }, kJourneyWait));
    settle();
    const ReportRun run = model->runs(copyID).front();
    EXPECT_EQ(run.routineName, QStringLiteral("Fortnight of sleep"));
    EXPECT_NE(run.status, ReportRun::Status::silent);
    EXPECT_EQ(model->place(), Place::report(run.id));
    EXPECT_TRUE(person::focusLandsInView()) << "on the report";
    // The run read the period picked.
    EXPECT_EQ(QDate::fromString(run.from, Qt::ISODate).daysTo(QDate::fromString(run.to, Qt::ISODate)) + 1,
              days)
        << run.from.toStdString() << " to " << run.to.toStdString();

    // Stored: the book on disk holds the routine as changed and its run.
    const QJsonObject book = readObject(path(ReportBook::fileName));
    const QByteArray stored = QJsonDocument(book).toJson(QJsonDocument::Compact);
    EXPECT_TRUE(stored.contains(run.id.toUtf8())) << "the run is not in the stored book";
    EXPECT_TRUE(stored.contains("Fortnight of sleep")) << "the new name is not in the stored book";

    // On screen: the report of that run, under the routine's new name.
    auto* report = qobject_cast<ReportPage*>(w.currentPage());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->runID(), run.id);
    auto* title = named<QLabel>(QStringLiteral("routineName"));
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->text(), QStringLiteral("Fortnight of sleep"));
    EXPECT_TRUE(w.isVisible());
    saveLooks(&w, QStringLiteral("journeys/routine-run-report"));

    // "Edit routine" leads back to the editor, where the run heads the past
    // runs; a click on it shows the same report again.
    ASSERT_TRUE(clickOn(named<QPushButton>(QStringLiteral("editRoutine"))));
    ASSERT_TRUE(qobject_cast<RoutinesPage*>(w.currentPage()));
    EXPECT_EQ(model->selectedRoutineID(), copyID);
    auto* past = named<QWidget>(QStringLiteral("historyRow-") + run.id);
    ASSERT_TRUE(clickOn(past));
    EXPECT_EQ(model->place(), Place::report(run.id));
    report = qobject_cast<ReportPage*>(w.currentPage());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->runID(), run.id);
    EXPECT_EQ(model->runs(copyID).size(), 1u);
    EXPECT_TRUE(w.isVisible());

    // By keyboard at the smallest size: back to the editor, and Return on the
    // past run opens its report with the focus on its first control, in view.
    w.resize(880, 560);
    settle();
    ASSERT_TRUE(person::spaceOn(named<QPushButton>(QStringLiteral("editRoutine"))));
    ASSERT_TRUE(qobject_cast<RoutinesPage*>(w.currentPage()));
    EXPECT_TRUE(person::focusLandsInView()) << "on the editor";
    ASSERT_TRUE(person::tabTo(named<QWidget>(QStringLiteral("historyRow-") + run.id)));
    press(Qt::Key_Return);
    EXPECT_EQ(model->place(), Place::report(run.id));
    report = qobject_cast<ReportPage*>(w.currentPage());
    ASSERT_TRUE(report);
    EXPECT_TRUE(person::focusLandsInView()) << "on the report";
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_TRUE(report->isAncestorOf(focus)) << focuswalk::describe(focus).toStdString();
    EXPECT_EQ(focus, kit::firstControl(report)) << focuswalk::describe(focus).toStdString();
    saveLooks(&w, QStringLiteral("journeys/past-run-by-keyboard"), {QSize(880, 560)});
}

// An archive imported from the File menu, as a person does it: the panel
// opens on the Documents folder, the file's name is typed and Return pressed.
// A wrong file first: the alert says why and nothing is stored. Then the
// archive: it ends stored in the data folder, its nights on the Sleep page.
TEST_F(JourneyTest, AnArchiveImportedFromTheFileMenuIsStoredAndItsNightsShow) {
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    const auto restoreHome = qScopeGuard([&oldHome] { qputenv("HOME", oldHome); });
    const QDir documents(QDir(home.path()).filePath(QStringLiteral("Documents")));
    ASSERT_TRUE(documents.mkpath(QStringLiteral(".")));
    const QString archiveName = QStringLiteral("Vitrel archive.json");
    ASSERT_TRUE(writeAll(documents.filePath(archiveName), archiveFile(bench::realisticLibrary(60))));
    const QString notesName = QStringLiteral("notes.json");
    ASSERT_TRUE(writeAll(documents.filePath(notesName), QByteArray("[\"not\", \"an archive\"]")));

    hooks.fillFileMenu = [this](QMenu* file, QWidget* parent) {
        model->setArchiveDialogs(std::make_shared<WidgetArchiveDialogs>(parent));
        QAction* import = file->addAction(QStringLiteral("Import Archive\u2026"), model.get(),
                                          [this] { model->importArchive(); });
        import->setObjectName(QStringLiteral("importArchiveAction"));
    };
    MainWindow& w = start();
    click(QStringLiteral("sleep"));
    settle();
    ASSERT_TRUE(model->feature<SleepModel>().nights().empty());
    auto* nights = named<QListWidget>(QStringLiteral("sleepNightList"));
    ASSERT_TRUE(nights);
    ASSERT_EQ(nights->count(), 0);

    struct Import {
        QString panelTitle;
        QString panelFolder;
        QString alert; // empty: none came
    };
    // File, then Import Archive…, by the mouse; in the panel the name typed,
    // then Return until it closes; an alert that follows read and closed with Return.
    const auto importByHand = [&](const QString& name) {
        Import seen;
        // What waits for the panel and the alert lives as long as this import.
        QObject waiting;
        whenModal<QFileDialog>(&waiting, [&seen, &waiting, name](QFileDialog* panel) {
            seen.panelTitle = panel->windowTitle();
            seen.panelFolder = panel->directory().absolutePath();
            auto* edit = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(edit);
            edit->setFocus();
            QTest::keyClicks(edit, name);
            // A completion list may take the first Return.
            for (int i = 0; i < 3 && panel->isVisible(); ++i) {
                QWidget* focus = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                                   : QApplication::focusWidget();
                QTest::keyClick(focus ? focus : edit, Qt::Key_Return);
                QCoreApplication::processEvents();
            }
            // Never left waiting: a panel that Return does not close fails the journey.
            if (panel->isVisible()) {
                ADD_FAILURE() << "Return did not open " << edit->text().toStdString();
                panel->reject();
                return;
            }
            whenModal<QMessageBox>(&waiting, [&seen](QMessageBox* alert) {
                seen.alert = alert->text() + QStringLiteral(" | ") + alert->informativeText();
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : alert,
                                Qt::Key_Return);
                QCoreApplication::processEvents();
                if (alert->isVisible()) {
                    ADD_FAILURE() << "Return did not close the alert";
                    alert->reject();
                }
            });
        });
        QMenuBar* bar = w.menuBar();
        auto* fileMenu = w.findChild<QMenu*>(QStringLiteral("fileMenu"));
        EXPECT_TRUE(bar && fileMenu);
        if (!bar || !fileMenu) return seen;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fileMenu->menuAction()).center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return fileMenu->isVisible(); }, kJourneyWait));
        auto* import = fileMenu->findChild<QAction*>(QStringLiteral("importArchiveAction"));
        EXPECT_TRUE(import);
        if (!import) return seen;
        QTest::mouseClick(fileMenu, Qt::LeftButton, {}, fileMenu->actionGeometry(import).center());
        // An alert, when one comes, was up and answered within the loop the import ran.
        settle();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a panel or an alert is still open";
        return seen;
    };

    // The wrong file: said so, and nothing stored.
    const Import wrong = importByHand(notesName);
    EXPECT_EQ(wrong.panelTitle, QStringLiteral("Import Archive"));
    EXPECT_EQ(wrong.panelFolder, documents.absolutePath());
    EXPECT_EQ(wrong.alert, QStringLiteral("Could not import that file. | It is not a Vitrel archive."));
    EXPECT_TRUE(model->listener().archive().empty());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("archive.json"))));
    EXPECT_EQ(nights->count(), 0);
    EXPECT_TRUE(w.isVisible());

    // The archive.
    const Import right = importByHand(archiveName);
    EXPECT_EQ(right.panelFolder, documents.absolutePath());
    EXPECT_EQ(right.alert, QString());

    // Stored: the archive in the data folder holds the phone's records.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->listener().archive().empty(); }, kJourneyWait));
    const QJsonObject stored = readObject(path(QStringLiteral("archive.json")));
    EXPECT_FALSE(stored.isEmpty()) << "archive.json";
    EXPECT_TRUE(model->listener().library().count(QStringLiteral("@nights/derived_v1")));

    // On screen: the Sleep page lists the nights and shows the newest.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !model->feature<SleepModel>().nights().empty(); }, kJourneyWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return nights->count() > 0; }, kJourneyWait));
    EXPECT_EQ(nights->count(), int(model->feature<SleepModel>().nights().size()));
    EXPECT_TRUE(nights->isVisible());
    EXPECT_TRUE(w.isVisible());
    saveLooks(&w, QStringLiteral("journeys/archive-imported-sleep"));
}

} // namespace
} // namespace personjourney
