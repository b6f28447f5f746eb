// Where the keyboard lands when a page opens for something it shows, in the
// real main window over a realistic library: "Edit routine" on a report,
// pressed by Space or clicked, shows the Routines page with the report's
// routine selected and the keyboard on that routine's row, not on the first
// routine of the list; by the keyboard with its ring, in view.
#include "../../../bench/BenchLibrary.h"
#include "PersonInput.h"
#include "RuleMadeReport.h"
#include "WindowFixture.h"

#include "app/FocusWalk.h"
#include "app/Palettes.h"
#include "app/kit/keys/FocusRing.h"
#include "app/model/AppModel.h"
#include "app/model/BoardsOfTheData.h"
#include "app/model/Place.h"
#include "app/pages/PageFactory.h"
#include "app/pages/routines/RoutinesPage.h"
#include "common/AppVersion.h"
#include "common/Settings.h"
#include "report/records/ReportRoutine.h"
#include "report/records/ReportRun.h"
#include "support/Printers.h"

#include <QApplication>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <ostream>
#include <string>

namespace vitrel::test::keyboardplace {
namespace {

using person::settle;
using person::settleUntil;

std::string describe(const QWidget* w) {
    return w ? focuswalk::describe(w).toStdString() : std::string("nothing");
}

struct EditCase {
    const char* name;
    bool byKeys;
    bool dark;
};

void PrintTo(const EditCase& c, std::ostream* out) {
    *out << c.name;
}

class EditRoutineJourney : public WindowFixture, public testing::WithParamInterface<EditCase> {
protected:
    QPalette original = QApplication::palette();

    void TearDown() override {
        WindowFixture::TearDown();
        QApplication::setPalette(original);
        settle();
    }

    // The app as it runs: the real pages, boards built off the main thread
    // over four months of days, in front at its default size.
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
        EXPECT_TRUE(person::bringToFront(&w));
        EXPECT_TRUE(settleUntil([this] { return boardsOfTheData(*model); }, 20'000))
            << "the boards are built";
        settle();
        return w;
    }
};

// A report of "Month in review" (the fifth routine of the list), "Edit
// routine" by Space or a click: the routine is selected and the keyboard is
// on its row, with the ring when the keys pressed it; the next Down selects
// the routine after it, as from a row the person stands on.
TEST_P(EditRoutineJourney, TheKeyboardGoesToTheRoutineShown) {
    const EditCase& c = GetParam();
    MainWindow& w = launch(c.dark);
    if (HasFatalFailure()) return;
    // Routines seen first, with "Sleep week" selected, as a person meets it.
    click(QStringLiteral("routines"));
    settle();
    ASSERT_TRUE(qobject_cast<RoutinesPage*>(w.currentPage()));
    const ReportRun run = addRuleMadeReport(*model, ReportRoutine::Template::monthReview);
    settle();
    model->navigate(Place::report(run.id));
    settle();
    QWidget* edit = w.currentPage()->findChild<QWidget*>(QStringLiteral("editRoutine"));
    ASSERT_TRUE(edit && edit->isVisible());
    if (c.byKeys) {
        ASSERT_TRUE(person::spaceOn(edit));
    } else {
        ASSERT_TRUE(person::clickOn(edit));
    }
    ASSERT_EQ(model->place(), Place::routines());
    ASSERT_EQ(model->selectedRoutineID(), run.routineID);
    auto* page = qobject_cast<RoutinesPage*>(w.currentPage());
    ASSERT_TRUE(page);
    QWidget* row = page->list()->findChild<QWidget*>(QStringLiteral("routineRow-") + run.routineID);
    ASSERT_TRUE(row && row->isVisible());
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus, row) << "the keyboard is on " << describe(focus);
    EXPECT_EQ(kit::focusShows(row), c.byKeys) << "the ring shows as the press was made";
    if (c.byKeys) {
        EXPECT_TRUE(person::focusLandsInView());
    }
    person::saveShot(
        &w, QStringLiteral("keyboard-place/EditRoutine%1-%2")
                .arg(QLatin1String(c.name), c.dark ? QStringLiteral("dark") : QStringLiteral("light")));
    if (focus != row) return;
    person::press(Qt::Key_Down);
    const std::optional<ReportRoutine> next = model->routine(model->selectedRoutineID().value_or(QString()));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->id, QStringLiteral("builtin.fitness_vo2"))
        << "Down went on from " << next->name.toStdString();
    ASSERT_TRUE(w.isVisible());
}

const EditCase editCases[] = {
    {"BySpace", true, false},
    {"BySpaceDark", true, true},
    {"ByTheMouse", false, false},
};

INSTANTIATE_TEST_SUITE_P(Presses, EditRoutineJourney, testing::ValuesIn(editCases),
                         [](const testing::TestParamInfo<EditCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace vitrel::test::keyboardplace
