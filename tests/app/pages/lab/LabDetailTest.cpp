/*
 * Drives the page of a single lab experiment the way a person would and checks both what it shows
 * and what it saves. Most tests make a model with data, load its boards, save an experiment, open
 * the page and show that experiment, then compare labels and widgets or click and read the stored
 * copy. Because a change can build the page again, widgets are looked up by name after each step
 * and not kept. Other tests guard the rebuilding itself: when it must happen, when it must not,
 * and what it has to preserve. The last one writes pictures.
 */
#include "LabDetailFixture.h"

#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/keys/FocusRing.h"
#include "app/kit/widgets/Card.h"
#include "app/pages/lab/LabBadge.h"
#include "app/pages/lab/LabDetailWidgets.h"
#include "lab/LabFreeze.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

namespace vitrel::test {
namespace {

class LabDetailTest : public LabDetailFixture {};

TEST_F(LabDetailTest, TheFactoryOfTheLabPlaceMakesTheTestsOwnPage) {
    AppModel& m = makeWithData();
    m.boards();
    m.saveLab(running());
    // Built by the app's own factory and not by the fixture, so this covers the wiring from the
    // place to the detail page. The pointer owns the widget, which has no parent.
    std::unique_ptr<QWidget> w(makeLabPage(Place::lab(), m));
    auto* lab = qobject_cast<LabPage*>(w.get());
    ASSERT_TRUE(lab);
    lab->state().setScreen(LabScreen::detail(QStringLiteral("RUN")));
    EXPECT_TRUE(qobject_cast<LabDetail*>(lab->screenWidget()));
}

TEST_F(LabDetailTest, ARunningFreshTestShowsItsDaysButNoResultYet) {
    AppModel& m = makeWithData();
    m.boards();
    m.saveLab(running());
    open(m);
    LabDetail* detail = show(QStringLiteral("RUN"));
    ASSERT_TRUE(detail);
    EXPECT_EQ(text(QStringLiteral("detailName")), QStringLiteral("Magnesium and HRV"));
    // A null name matches any badge on the page, so this reads the first one found.
    EXPECT_EQ(find<LabBadge>(QString())->style().word, QStringLiteral("RUNNING"));
    EXPECT_TRUE(text(QStringLiteral("dayLine")).startsWith(QStringLiteral("Day 11 of ")));
    // The number counted depends on the data; the 11 days that have passed do not.
    EXPECT_TRUE(text(QStringLiteral("countedLine")).endsWith(QStringLiteral(" of 11 days counted so far")));
    EXPECT_FALSE(find(QStringLiteral("draftCard")));
    // With 14 days without and 14 with planned, day 11 has nothing to compare yet.
    EXPECT_FALSE(find(QStringLiteral("answerCard")));
    EXPECT_TRUE(find(QStringLiteral("dayStripCard")));
    EXPECT_EQ(text(QStringLiteral("stripTitle")), QStringLiteral("Days"));
    EXPECT_TRUE(find(QStringLiteral("planCard")));
    EXPECT_TRUE(find(QStringLiteral("notesCard")));
    EXPECT_TRUE(find(QStringLiteral("pauseResume")));
    EXPECT_TRUE(find(QStringLiteral("endEarly")));
    // The locks of a started plan.
    EXPECT_EQ(all(QStringLiteral("planLock")).size(), 4);
}

TEST_F(LabDetailTest, AReadyLookBackShowsTheWholeResultBlock) {
    AppModel& m = makeWithData();
    m.boards();
    m.saveLab(ready());
    open(m);
    ASSERT_TRUE(show(QStringLiteral("READY")));
    for (const char* name : {"answerCard", "labCharts", "countedCard", "alsoCard", "timingCard", "dataUsedCard",
                             "dayStripCard"})
        EXPECT_TRUE(find(QLatin1String(name))) << name;
    EXPECT_TRUE(text(QStringLiteral("dayLine")).isEmpty()); // a look back has no day line
    EXPECT_EQ(text(QStringLiteral("stripTitle")), QStringLiteral("Days before and since"));
    // The expected texts come from the model's own result for the same moment, so the test checks
    // that the page passes them on and does not tie itself to particular figures.
    const LabResult result = m.labResult(stored(QStringLiteral("READY")), now);
    EXPECT_EQ(text(QStringLiteral("headline")), result.headline);
    EXPECT_EQ(find<lab::Tag>(QStringLiteral("verdictPill"))->text(), result.primary.strength());
    EXPECT_EQ(text(QStringLiteral("daysWithNumber")),
              QStringLiteral("%1 + %2 days with a number").arg(result.primary.nWithout).arg(result.primary.nWith));
    EXPECT_EQ(text(QStringLiteral("countedWithout")),
              QStringLiteral("%1 of %2").arg(result.countedWithout).arg(result.plannedWithout));
    EXPECT_EQ(all<QLabel>(QStringLiteral("windowName")).size(), 3);
    EXPECT_EQ(text(QStringLiteral("expectedLine")), QStringLiteral("Timing was not set in advance."));
    EXPECT_FALSE(find(QStringLiteral("endedEarly")));
    // "Data used" starts closed and opens on a click.
    auto* used = find(QStringLiteral("dataUsed"));
    // A closed section still exists and is found, so it is its visibility that has to be checked.
    EXPECT_FALSE(used->isVisible());
    auto* toggle = find<QToolButton>(QStringLiteral("dataUsedToggle"));
    click(toggle);
    // The open state must reach assistive tools as well, not just the eye.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(toggle)->state().expanded);
    // Looked up again after the click, and judged relative to the card, so that being scrolled or
    // covered plays no part.
    EXPECT_TRUE(find(QStringLiteral("dataUsed"))->isVisibleTo(toggle->parentWidget()));
}

TEST_F(LabDetailTest, AValueTakesTheRestOfItsRowAndWrapsOnlyWithoutRoom) {
    AppModel& m = makeWithData();
    m.boards();
    m.saveLab(ready());
    open(m);
    ASSERT_TRUE(show(QStringLiteral("READY")));
    // A value ("1 h 06 min → 1 h 11 min · small") takes the rest of its row,
    // right-aligned: it wraps only when the row has no room for it.
    QCoreApplication::processEvents();
    int values = 0;
    for (QLabel* value : page->findChildren<QLabel*>()) {
        const QString name = value->objectName();
        // Picks the value labels by their names: the rows of numbers also watched, the counted
        // rows, and the two single lines for days left out and what to try.
        if (!name.startsWith(QLatin1String("also_")) && !name.startsWith(QLatin1String("counted")) &&
            name != QLatin1String("leftOut") && name != QLatin1String("tryLine"))
            continue;
        ++values;
        const QFontMetrics metrics(value->font());
        EXPECT_LE(metrics.horizontalAdvance(value->text()), value->contentsRect().width())
            << name.toStdString();
        // Less than two lines of text in height means that the value stayed on one line.
        EXPECT_LT(value->height(), 2 * metrics.lineSpacing()) << name.toStdString() << " wraps";
        EXPECT_TRUE(value->alignment() & Qt::AlignRight) << name.toStdString();
        // Its right edge is the card's content edge.
        auto* card = qobject_cast<kit::Card*>(value->parentWidget());
        ASSERT_TRUE(card) << name.toStdString();
        // QRect::right() is x + width - 1, hence the 1 taken off along with the card's padding.
        EXPECT_EQ(value->geometry().right(), card->width() - 1 - card->padding()) << name.toStdString();
    }
    // Without this the loop would pass when no label matched the names.
    EXPECT_GE(values, 4);
}

TEST_F(LabDetailTest, AnEndedTestShowsHowEarlyItEnded) {
    AppModel& m = makeWithData();
    m.boards();
    m.saveLab(ended());
    open(m);
    ASSERT_TRUE(show(QStringLiteral("END")));
    // Ending a test early gives an answer from the days there are, unlike a running test of the
    // same plan.
    EXPECT_TRUE(find(QStringLiteral("answerCard")));
    EXPECT_TRUE(text(QStringLiteral("endedEarly")).startsWith(QStringLiteral("Ended early: ")));
    EXPECT_TRUE(text(QStringLiteral("endedEarly")).endsWith(QStringLiteral(" and 14 planned.")));
    // An ended test cannot be paused or resumed.
    EXPECT_FALSE(find(QStringLiteral("pauseResume")));
    EXPECT_TRUE(find(QStringLiteral("dayLine"))); // a fresh test keeps its day line when ended
}

TEST_F(LabDetailTest, ADraftShowsItsCardAndStartsRunning) {
    AppModel& m = makeWithData();
    m.boards();
    LabExperiment draft = running();
    // The same plan as the running one with just the status changed, so starting it can be
    // compared field by field.
    draft.status = LabExperiment::Status::draft;
    m.saveLab(draft);
    open(m);
    ASSERT_TRUE(show(QStringLiteral("RUN")));
    EXPECT_TRUE(find(QStringLiteral("draftCard")));
    // A draft has no days yet, so neither the strip nor the day line is there.
    EXPECT_FALSE(find(QStringLiteral("dayStripCard")));
    EXPECT_FALSE(find(QStringLiteral("dayLine")));
    EXPECT_TRUE(all(QStringLiteral("planLock")).isEmpty());
    EXPECT_FALSE(find(QStringLiteral("pauseResume")));
    EXPECT_TRUE(find(QStringLiteral("deleteTest")));
    click(find(QStringLiteral("draftStart")));
    LabExperiment expected = draft;
    expected.status = LabExperiment::Status::running;
    LabExperiment after = stored(QStringLiteral("RUN"));
    // Saving may stamp a new time of change, so that field is evened out before the comparison.
    after.updatedAt = expected.updatedAt;
    EXPECT_EQ(after, expected); // the status and nothing else
    EXPECT_FALSE(find(QStringLiteral("draftCard")));
    EXPECT_TRUE(find(QStringLiteral("dayStripCard")));
}

TEST_F(LabDetailTest, PauseResumeAndEndEarlySaveTheStatus) {
    AppModel& m = makeWithData();
    m.boards();
    m.saveLab(running());
    open(m);
    show(QStringLiteral("RUN"));
    click(find(QStringLiteral("pauseResume")));
    EXPECT_EQ(stored(QStringLiteral("RUN")).status, LabExperiment::Status::paused);
    // The one button serves both ways: its text changes with the status, and it is looked up again
    // because the page may have been rebuilt.
    EXPECT_EQ(find<QPushButton>(QStringLiteral("pauseResume"))->text(), QStringLiteral("Resume"));
    click(find(QStringLiteral("pauseResume")));
    EXPECT_EQ(stored(QStringLiteral("RUN")).status, LabExperiment::Status::running);
    click(find(QStringLiteral("endEarly")));
    EXPECT_EQ(stored(QStringLiteral("RUN")).status, LabExperiment::Status::ended);
    // The end is the fixture's fixed moment, written in UTC, so the text can be compared exactly.
    EXPECT_EQ(stored(QStringLiteral("RUN")).endedAt, QStringLiteral("2026-12-14T09:30:00Z"));
    EXPECT_FALSE(find(QStringLiteral("endEarly")));
}

TEST_F(LabDetailTest, DeleteAsksFirstAndCancelKeepsTheTest) {
    AppModel& m = makeWithData();
    m.boards();
    m.saveLab(running());
    open(m);
    show(QStringLiteral("RUN"));
    click(find(QStringLiteral("deleteTest")));
    // The question does not block: the click returns while the box is still open, which is what
    // lets the test find it and press its buttons.
    auto* box = find<QMessageBox>(QStringLiteral("deleteConfirm"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->informativeText(), QStringLiteral("Your logs and numbers are not changed."));
    box->button(QMessageBox::Cancel)->click();
    // Cancelling leaves the list as it was, and the same button can ask again.
    EXPECT_EQ(m.labExperiments().size(), 1u);
    click(find(QStringLiteral("deleteTest")));
    find<QPushButton>(QStringLiteral("confirmDelete"))->click();
    EXPECT_TRUE(m.labExperiments().empty());
    // The shown test no longer exists, so the page has to leave its screen.
    EXPECT_EQ(page->state().screen(), LabScreen::home());
}

TEST_F(LabDetailTest, ADayTilePicksTheDayAndANoteOfTravelOffersToLeaveItOut) {
    AppModel& m = makeWithData();
    m.boards();
    LabExperiment t = ready();
    // Worked out before the test is saved, to find a day that really counts in the with part. A
    // note on a day that does not count would not bring up the offer.
    const LabResult result = m.labResult(t, now);
    const auto counted = std::find_if(result.days.begin(), result.days.end(), [](const LabDay& d) {
        return d.state.state == LabDayState::Case::counted && d.part == LabPart::with;
    });
    ASSERT_NE(counted, result.days.end());
    // The word stands in capitals inside a longer text, and the offer must still come up.
    t.notes = {LabNote{QStringLiteral("n1"), counted->date, QStringLiteral("Long TRAVEL day")}};
    m.saveLab(t);
    open(m);
    show(QStringLiteral("READY"));
    auto* grid = find<lab::DayGrid>(QStringLiteral("dayGrid"));
    ASSERT_TRUE(grid);
    // Tiles follow the order of the result's days, so the position in that list is the tile's
    // index.
    const qsizetype index = counted - result.days.begin();
    click(grid, grid->tileRect(index).center().toPoint());
    EXPECT_EQ(text(QStringLiteral("dayBoxLine")),
              kit::HealthFormat::day(counted->date) + QStringLiteral(" \u2014 With part. Counted."));
    EXPECT_EQ(text(QStringLiteral("dayBoxNote")), QStringLiteral("Long TRAVEL day"));
    click(find(QStringLiteral("leaveDayOut")));
    // Exactly the clicked day's date is added, and nothing else is left out.
    EXPECT_EQ(stored(QStringLiteral("READY")).excludeDates, QStringList{counted->date});
    // The day no longer counts: the box keeps only its first line.
    EXPECT_TRUE(text(QStringLiteral("dayBoxLine")).endsWith(QStringLiteral("Not counted: left out.")));
    EXPECT_FALSE(find(QStringLiteral("dayBoxNote")));
    EXPECT_FALSE(find(QStringLiteral("leaveDayOut")));
}

// The page made anew around the keyboard (a number added to watch): the
// focus stays on the same control, its ring too, and never hands itself on
// to the name field, whose text the next key would then replace.
TEST_F(LabDetailTest, TheFocusStaysOnItsControlWhenThePageIsMadeAnew) {
    AppModel& m = makeWithData();
    m.boards();
    m.saveLab(running());
    open(m);
    page->activateWindow();
    QApplication::setActiveWindow(page.get());
    // Qt gives keyboard focus to widgets of the active window, so the steps below mean nothing
    // before this holds.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    ASSERT_TRUE(show(QStringLiteral("RUN")));
    auto* back = find<QPushButton>(QStringLiteral("detailBack"));
    ASSERT_TRUE(back);
    // Reached with the keyboard.
    back->clearFocus();
    back->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(kit::focusShows(back));
    const int builds = page->findChild<LabDetail*>()->builds();
    // Adding a number to watch changes the plan, which makes the page build itself again.
    find<QMenu>(QStringLiteral("alsoMenu"))->actions().front()->trigger();
    QCoreApplication::processEvents();
    ASSERT_GT(page->findChild<LabDetail*>()->builds(), builds);
    // The old button may be gone after the rebuild, so the focus is read from the application and
    // compared by name, not by pointer.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->objectName(), QStringLiteral("detailBack"));
    EXPECT_TRUE(focus->isVisible() && page->isAncestorOf(focus));
    EXPECT_TRUE(kit::focusShows(focus));
    // The key goes to whatever has the focus. Had the focus moved on to the name field, the stored
    // name would now differ.
    QTest::keyClicks(focus, QStringLiteral("x"));
    EXPECT_EQ(stored(QStringLiteral("RUN")).name, running().name);
}

TEST_F(LabDetailTest, ThePlanEditsTheWatchedNumbersTheWindowAndTheName) {
    AppModel& m = makeWithData();
    m.boards();
    LabExperiment draft = running();
    draft.status = LabExperiment::Status::draft;
    m.saveLab(draft);
    open(m);
    LabDetail* detail = show(QStringLiteral("RUN"));
    ASSERT_TRUE(detail);
    auto* menu = find<QMenu>(QStringLiteral("alsoMenu"));
    ASSERT_TRUE(menu);
    QStringList offered;
    // Each action carries the metric's key as its data, which does not depend on the wording of
    // the menu.
    for (QAction* a : menu->actions())
        offered << a->data().toString();
    EXPECT_FALSE(offered.contains(QStringLiteral("hrv"))); // never the main number
    menu->actions().front()->trigger();
    EXPECT_EQ(stored(QStringLiteral("RUN")).alsoWatch.size(), 1u);
    find<QMenu>(QStringLiteral("expectMenu"))->actions().at(2)->trigger();
    // Taken once the list's own handling is over.
    QCoreApplication::processEvents();
    // The third entry, at index 2, is saved as window 2.
    EXPECT_EQ(stored(QStringLiteral("RUN")).expectedWindow, 2);
    // Typing renames at once and keeps the field (and its focus) as it is.
    auto* name = find<QLineEdit>(QStringLiteral("nameField"));
    name->setFocus();
    // The cursor stands at the end of the text and nothing is selected, so the keys add to the
    // name.
    QTest::keyClicks(name, QStringLiteral(" 2"));
    EXPECT_EQ(stored(QStringLiteral("RUN")).name, QStringLiteral("Magnesium and HRV 2"));
    // The same pointer as before: a rebuild during typing would replace the field and lose the
    // cursor after the first key.
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("nameField")), name);
    EXPECT_EQ(text(QStringLiteral("detailName")), QStringLiteral("Magnesium and HRV 2"));
}

TEST_F(LabDetailTest, APaintOrAHoverNeverBuildsThePageAgain) {
    AppModel& m = makeWithData();
    m.boards();
    m.saveLab(ready());
    open(m);
    LabDetail* detail = show(QStringLiteral("READY"));
    QCoreApplication::processEvents();
    // Read after pending events are done, so a late first build is not mistaken for one caused by
    // the hover.
    const int builds = detail->builds();
    auto* grid = find<lab::DayGrid>(QStringLiteral("dayGrid"));
    QTest::mouseMove(grid, grid->tileRect(3).center().toPoint());
    detail->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(detail->builds(), builds);
}

TEST_F(LabDetailTest, AnotherTestGetsAFreshPage) {
    AppModel& m = makeWithData();
    m.boards();
    m.saveLab(running());
    m.saveLab(ready());
    open(m);
    LabDetail* first = show(QStringLiteral("RUN"));
    // The selected day lives in the first page's own model. That page may be deleted by the next
    // show(), so its pointer is not used after it.
    first->model().select(QStringLiteral("2026-12-10"));
    LabDetail* second = show(QStringLiteral("READY"));
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->model().selected());
}

// Each kind of test in light and dark at two widths, for a person to look at.
TEST_F(LabDetailTest, PicturesOfTheTestPage) {
    // About three years of days instead of the usual 120, so the pictures show the page with a
    // long history.
    AppModel& m = makeWithData(3 * 365 + 1);
    m.boards();
    LabExperiment r = ready();
    // The first note is on day 20, the day picked below, so its box appears in the picture with
    // the offer to leave out a travel day.
    r.notes = {LabNote{QStringLiteral("n1"), day(20), QStringLiteral("Slept at a hotel, travel for work")},
               LabNote{QStringLiteral("n2"), day(3), QStringLiteral("Late dinner")}};
    r.expectedWindow = 1;
    m.saveLab(r);
    m.saveLab(running());
    m.saveLab(ended());
    const struct {
        const char* name;
        QPalette palette;
    } themes[] = {{"light", lightPalette()}, {"dark", darkPalette()}};
    for (const auto& theme : themes)
        for (int width : {900, 1320}) {
            // A new page for each theme and width, so no selection or scroll position carries over
            // between pictures.
            open(m, width);
            // Set on a page that is already open, so its colours have to follow a change of
            // palette.
            page->setPalette(theme.palette);
            const QString suffix = QStringLiteral("-%1-%2").arg(QLatin1String(theme.name)).arg(width);
            for (const char* id : {"READY", "RUN", "END"}) {
                LabDetail* detail = show(QLatin1String(id));
                ASSERT_TRUE(detail);
                detail->model().select(day(20));
                // Names come out as detail-ready-light-900, one for each test, theme and width: 3
                // · 2 · 2 = 12 pictures.
                savePicture(QStringLiteral("detail-") + QString::fromLatin1(id).toLower() + suffix);
            }
        }
}

} // namespace
} // namespace vitrel::test
