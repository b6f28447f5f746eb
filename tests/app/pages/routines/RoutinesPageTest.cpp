// The Routines page driven as a person would, offscreen: the list and its
// selection, the "New routine" menu, the editor's header, cards and saving,
// and its history.
#include "../../Palettes.h"
#include "../../model/ModelFixture.h"

#include "app/MainWindow.h"
#include "app/kit/keys/Busy.h"
#include "app/kit/widgets/ClampedLabel.h"
#include "app/kit/widgets/EditorColumns.h"
#include "app/kit/widgets/Stepper.h"
#include "app/model/RoutinesModel.h"
#include "app/pages/PageFactory.h"
#include "app/pages/routines/EditorParts.h"
#include "app/pages/routines/RoutineEditor.h"
#include "app/pages/routines/RoutinesPage.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace vitrel::test {
namespace {

using Status = ReportRun::Status;

// Tests prepare the model first and then call open(), which builds the page over it; selection,
// edits and runs are then read back from the model as well as from the widgets. The page refers to
// the fixture's model, and as a member of the derived class it is destroyed before the members of
// ModelFixture.
class RoutinesPageTest : public ModelFixture {
protected:
    // Null until open() is called. The lookup helpers below dereference it, so they can only be
    // used after that.
    std::unique_ptr<RoutinesPage> page;

    // Makes a model only when the test has not made one, so a test that seeds routines or runs
    // calls make() itself, fills the model and then opens the page on the finished state.
    RoutinesPage& open(int width = 1200) {
        if (!model) make();
        page = std::make_unique<RoutinesPage>(*model);
        page->resize(width, 900);
        page->show();
        // EXPECT rather than ASSERT, because the fatal assertions return without a value and this
        // function returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        // Keyboard focus is only real in an active window; the tests that use focusWidget(),
        // hasFocus() or key clicks depend on this wait.
        page->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(page.get()));
        settle();
        return *page;
    }

    // Lets deferred deletions and layouts run.
    static void settle() {
        // Deferred deletions are sent explicitly because processEvents() alone does not deliver
        // those posted outside an event loop. A handler in one round may post more layout or
        // deletion events, which the next rounds pick up.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // Polls the condition while events keep running. It is tested before any waiting, so one that
    // already holds costs nothing, and once more at the end, so it must give the same answer when
    // asked twice.
    template <typename F> static bool until(F condition, int milliseconds = 3000) {
        QDeadlineTimer deadline(milliseconds);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return condition();
    }

    RoutineEditor* editor() const { return page->editor(); }
    // Searches the whole tree below the page, hidden widgets included, and gives null when either
    // the name or the type does not match. The type is therefore part of a check: "routineTitle"
    // found as a QLineEdit means the name can be edited.
    template <typename T = QWidget> T* find(const QString& name) const { return page->findChild<T*>(name); }
    QString text(const QString& name) const {
        auto* l = find<QLabel>(name);
        if (!l) return QStringLiteral("<none>");
        // A clamped label may show a shortened text, so the comparison uses the whole one and does
        // not depend on the window's width.
        if (auto* clamped = qobject_cast<kit::ClampedLabel*>(l)) return clamped->fullText();
        return l->text();
    }
    // The ids of the list's rows, top to bottom.
    QStringList rowIDs() const {
        // The order is that of the object tree, not of measured positions. isVisibleTo() leaves
        // out rows hidden within the page without asking whether the page itself is on screen.
        QStringList ids;
        for (QWidget* w : page->list()->findChildren<QWidget*>())
            if (w->objectName().startsWith(QStringLiteral("routineRow-")) && w->isVisibleTo(page.get()))
                ids << w->property("routineID").toString();
        return ids;
    }
    QStringList selectedRows() const {
        // Collects every marked widget instead of stopping at the first, so comparing with a
        // one-entry list also fails when two rows are selected at once.
        QStringList ids;
        for (QWidget* w : page->list()->findChildren<QWidget*>())
            if (w->property("selected").toBool()) ids << w->property("routineID").toString();
        return ids;
    }
    void click(QWidget* w) {
        // A failed ASSERT leaves only this helper; the calling test carries on with the click not
        // made.
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        settle();
    }
    void pick(QComboBox* box, int index) {
        ASSERT_TRUE(box);
        box->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by a
        // person, so the signal is sent by hand to reach code that listens for such a choice.
        Q_EMIT box->activated(index);
        settle();
    }

    // A copy of the first built-in under the given name. It exists only in the test until
    // saveRoutine() is called, and its id is what the test uses afterwards to look up the stored
    // version.
    ReportRoutine own(const QString& name) {
        ReportRoutine r = ReportRoutine::builtIns().front().duplicate();
        r.name = name;
        return r;
    }
    static ReportRun runOf(const ReportRoutine& routine, Status status, const QString& id) {
        ReportRun r;
        r.id = id;
        r.routineID = routine.id;
        r.routineName = routine.name;
        // A fixed time, so that texts made from it can be compared exactly: this one is shown as
        // "Mon 7 Dec, 07:00" in the health card. Runs made here all share it.
        r.ranAt = QStringLiteral("2026-12-07T07:00:00Z");
        r.status = status;
        return r;
    }
    void addRuns(std::vector<ReportRun> runs) {
        // Works on a copy of the whole book and hands it back in one call, so routines and runs
        // already stored are kept and the model sees a single change however many runs are added.
        ReportBook book = model->reportBook();
        for (ReportRun& r : runs)
            book.runs.push_back(std::move(r));
        model->setReportBook(std::move(book));
        settle();
    }
};

TEST_F(RoutinesPageTest, OpensOnTheFirstBuiltInWithTheListInSections) {
    open();
    const std::vector<ReportRoutine>& builtIns = ReportRoutine::builtIns();
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->draft().id, builtIns.front().id);
    EXPECT_EQ(rowIDs().size(), builtIns.size());
    EXPECT_EQ(selectedRows(), QStringList{builtIns.front().id});
    EXPECT_EQ(text(QStringLiteral("routinesYoursHint")),
              QStringLiteral("Duplicate a built-in routine to make your own."));
    // The fixed width belongs to an ancestor three levels above the list. Adding or removing a
    // wrapper in between makes this line measure another widget.
    EXPECT_EQ(page->list()->parentWidget()->parentWidget()->parentWidget()->width(),
              RoutinesPage::kListWidth);
    // A built-in routine: its name as text, no Delete.
    EXPECT_TRUE(qobject_cast<kit::ClampedLabel*>(find<QWidget>(QStringLiteral("routineTitle"))));
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("routineDelete")));
    EXPECT_TRUE(text(QStringLiteral("routineRowSubtitle")).endsWith(QStringLiteral(" \u00B7 not run yet")));
}

TEST_F(RoutinesPageTest, NewRoutineMenuMakesSelectedCopiesAtTheEnd) {
    open();
    QMenu* menu = page->newRoutine()->menu();
    ASSERT_EQ(menu->actions().size(), qsizetype(ReportRoutine::builtIns().size()));
    const ReportRoutine& second = ReportRoutine::builtIns().at(1);
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("From ") + second.name);
    menu->actions().at(1)->trigger();
    settle();
    // The same entry is used twice on purpose: both copies get the same name without a number, so
    // only their ids tell them apart below.
    menu->actions().at(1)->trigger();
    settle();
    const std::vector<ReportRoutine> mine = model->feature<RoutinesModel>().ownRows();
    ASSERT_EQ(mine.size(), 2u);
    for (const ReportRoutine& r : mine) {
        EXPECT_EQ(r.name, second.name + QStringLiteral(" (copy)"));
        // A copy starts on demand whatever the cadence of the routine it came from.
        EXPECT_EQ(r.cadence, ReportRoutine::Cadence::onDemand);
    }
    // Skipping as many rows as there are built-ins leaves the own routines, which must stand in
    // the order they were made.
    EXPECT_EQ(rowIDs().mid(int(ReportRoutine::builtIns().size())), (QStringList{mine[0].id, mine[1].id}));
    EXPECT_EQ(selectedRows(), QStringList{mine[1].id});
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->draft().id, mine[1].id);
    // The hint to duplicate a built-in goes away as soon as there is a routine of one's own.
    EXPECT_FALSE(find<QLabel>(QStringLiteral("routinesYoursHint")));
    // An own routine's name can be edited, and it can be deleted.
    EXPECT_TRUE(find<QLineEdit>(QStringLiteral("routineTitle")));
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("routineDelete")));
}

TEST_F(RoutinesPageTest, SelectionFollowsTheModelAndTheKeyboard) {
    make();
    ReportRoutine gone = own(QStringLiteral("Gone"));
    // Saved with the flag already set instead of going through deleteRoutine(), which would also
    // move the selection. The model can then be pointed at an id that has no row.
    gone.deleted = true;
    model->saveRoutine(gone);
    open();
    model->setSelectedRoutineID(gone.id);
    settle();
    EXPECT_FALSE(editor());
    EXPECT_EQ(text(QStringLiteral("emptyTitle")), QStringLiteral("Pick a routine"));
    EXPECT_EQ(selectedRows(), QStringList());

    // A click selects; arrows move on from there.
    const QStringList ids = rowIDs();
    click(find<QWidget>(QStringLiteral("routineRow-") + ids[2]));
    EXPECT_EQ(model->selectedRoutineID(), ids[2]);
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->draft().id, ids[2]);
    // The key goes to whatever holds the focus, so this also checks that the click moved the focus
    // into the list. From row 2 one Down gives row 3, and the two Ups after it give row 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    settle();
    EXPECT_EQ(model->selectedRoutineID(), ids[3]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    settle();
    EXPECT_EQ(model->selectedRoutineID(), ids[1]);
    // A row reached without selecting it opens with Return as with Space.
    QWidget* row = find<QWidget>(QStringLiteral("routineRow-") + ids.last());
    ASSERT_TRUE(row);
    // Focus alone must not select: the model is still at ids[1] here, and it is Return that moves
    // it to the last row.
    row->setFocus(Qt::TabFocusReason);
    QTest::keyClick(row, Qt::Key_Return);
    settle();
    EXPECT_EQ(model->selectedRoutineID(), ids.last());
}

TEST_F(RoutinesPageTest, TypingSavesEachKeystrokeAndTheListFollows) {
    make();
    // An empty name, so that the placeholder is what the field shows and the typed text is the
    // whole name.
    ReportRoutine mine = own(QString());
    model->saveRoutine(mine);
    model->setSelectedRoutineID(mine.id);
    open();
    // Created after the routine is saved and the page is open, so only the saves caused by typing
    // are counted.
    QSignalSpy saves(model.get(), &AppModel::reportBookChanged);
    auto* name = find<QLineEdit>(QStringLiteral("routineTitle"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->placeholderText(), QStringLiteral("Name"));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Naps!"));
    settle();
    // "Naps!" is five keystrokes, and each one has to give exactly one change of the book.
    EXPECT_EQ(saves.count(), 5);
    EXPECT_EQ(model->routine(mine.id)->name, QStringLiteral("Naps!"));
    // The list is updated after each save while the field being typed in must keep the focus; an
    // editor rebuilt on save would take the field away between two letters.
    EXPECT_TRUE(name->hasFocus());
    bool listed = false;
    for (QLabel* l : page->list()->findChildren<QLabel*>(QStringLiteral("routineRowName")))
        listed = listed || l->text() == QStringLiteral("Naps!");
    EXPECT_TRUE(listed);

    auto* question = find<QPlainTextEdit>(QStringLiteral("routineQuestion"));
    auto* goal = find<QLineEdit>(QStringLiteral("routineGoal"));
    ASSERT_TRUE(question && goal);
    EXPECT_EQ(goal->placeholderText(), QStringLiteral("For example: most nights over 7 h 30"));
    // An emptied question shows its placeholder and sets the lower limit of the field's height,
    // two lines.
    question->clear();
    settle();
    EXPECT_EQ(question->placeholderText(), QStringLiteral("What do you want to know each time?"));
    const int twoLines = question->height();
    EXPECT_EQ(twoLines, static_cast<routines::GrowingTextEdit*>(question)->heightFor(2));
    // 2000 characters wrap to far more than four lines, so the height measured next is the upper
    // limit and no longer follows the text.
    question->setPlainText(QStringLiteral("word ").repeated(400));
    settle();
    EXPECT_EQ(question->height(), static_cast<routines::GrowingTextEdit*>(question)->heightFor(4));
    EXPECT_TRUE(model->routine(mine.id)->question.startsWith(QStringLiteral("word word")));
    goal->setFocus();
    QTest::keyClicks(goal, QStringLiteral("7 h"));
    // Read without settle() in between, so the goal has to be stored while the keystroke is
    // handled and not by a later event.
    EXPECT_EQ(model->routine(mine.id)->goal, QStringLiteral("7 h"));
}

TEST_F(RoutinesPageTest, DuplicateDeleteAndRunNow) {
    make();
    ReportRoutine mine = own(QStringLiteral("Mine"));
    model->saveRoutine(mine);
    model->setSelectedRoutineID(mine.id);
    ReportBook book = model->reportBook();
    // The stored run lets the test see that deleting the routine takes its runs along.
    book.runs.push_back(runOf(mine, Status::ready, QStringLiteral("mine-1")));
    model->setReportBook(book);
    open();

    // While a run is in progress the button spins, busy, and a press on it
    // does nothing; it keeps the keyboard, so it stays enabled.
    model->setRunningRoutines({mine.id});
    auto* run = find<QPushButton>(QStringLiteral("routineRunNow"));
    ASSERT_TRUE(run);
    EXPECT_TRUE(kit::isBusy(run));
    EXPECT_TRUE(run->isEnabled());
    EXPECT_TRUE(find<QWidget>(QStringLiteral("routineRunSpinner"))->isVisible());
    // The spy sits on clicked() itself: a press on the busy button must be swallowed before the
    // signal is sent, since the button is not disabled and would otherwise emit it.
    QSignalSpy pressed(run, &QPushButton::clicked);
    QTest::mouseClick(run, Qt::LeftButton);
    EXPECT_EQ(pressed.size(), 0) << "a press on a running Run now does something";
    model->setRunningRoutines({});
    EXPECT_FALSE(kit::isBusy(run));
    EXPECT_TRUE(run->isEnabled());
    EXPECT_EQ(run->text(), QStringLiteral("Run now"));

    click(find<QPushButton>(QStringLiteral("routineDelete")));
    EXPECT_FALSE(model->routine(mine.id));
    EXPECT_TRUE(model->runs(mine.id).empty());
    // With the selected routine gone, the selection falls back to the first built-in and the
    // editor follows it, so the page is not left on the empty state.
    EXPECT_EQ(model->selectedRoutineID(), ReportRoutine::builtIns().front().id);
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->draft().id, ReportRoutine::builtIns().front().id);

    // The first built-in is open now, so this duplicates it; the copy is selected at once and,
    // unlike its source, counts as an own routine.
    click(find<QPushButton>(QStringLiteral("routineDuplicate")));
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->draft().name, ReportRoutine::builtIns().front().name + QStringLiteral(" (copy)"));
    EXPECT_FALSE(editor()->draft().builtIn);
    // The app model refuses to delete a built-in routine too.
    model->deleteRoutine(ReportRoutine::builtIns().front().id);
    EXPECT_TRUE(model->routine(ReportRoutine::builtIns().front().id));
}

TEST_F(RoutinesPageTest, TheLastDataSwitchStaysOnAndNothingIsSaved) {
    make();
    ReportRoutine mine = own(QStringLiteral("Mine"));
    // With a single entry, "deep" is the last switch that is on, which is the case that may not be
    // turned off.
    mine.data = {QStringLiteral("deep")};
    model->saveRoutine(mine);
    model->setSelectedRoutineID(mine.id);
    open();
    QSignalSpy saves(model.get(), &AppModel::reportBookChanged);
    auto* deep = find<QCheckBox>(QStringLiteral("data-deep"));
    ASSERT_TRUE(deep);
    EXPECT_TRUE(deep->isChecked());
    click(deep);
    EXPECT_TRUE(deep->isChecked());
    // The switch must not go off and on again through the model: no change of the book may be
    // announced at all.
    EXPECT_EQ(saves.count(), 0);

    // Switching on by the keyboard appends in click order.
    auto* bedtime = find<QCheckBox>(QStringLiteral("data-bedtime"));
    bedtime->setFocus();
    QTest::keyClick(bedtime, Qt::Key_Space);
    settle();
    EXPECT_EQ(model->routine(mine.id)->data,
              (QStringList{QStringLiteral("deep"), QStringLiteral("bedtime")}));
    // Now that "bedtime" is on as well, "deep" is no longer the last one, and the same click that
    // was refused above goes through.
    click(deep);
    EXPECT_FALSE(deep->isChecked());
    EXPECT_EQ(model->routine(mine.id)->data, QStringList{QStringLiteral("bedtime")});

    // Actions have no minimum.
    for (const ReportAction& a : ReportRoutine::actionChoices(mine.routineTemplate)) {
        auto* box = find<QCheckBox>(QStringLiteral("action-") + a.id);
        // Only checked boxes are clicked, because a click on an unchecked one would add its action
        // instead of removing it.
        if (box->isChecked()) click(box);
    }
    EXPECT_TRUE(model->routine(mine.id)->actions.isEmpty());
}

TEST_F(RoutinesPageTest, PeriodCadenceAndNotify) {
    make();
    ReportRoutine mine = own(QStringLiteral("Mine"));
    mine.periodDays = 14;
    model->saveRoutine(mine);
    model->setSelectedRoutineID(mine.id);
    // Wide enough for the cadence to appear as segments; the pop-up menu takes over in the narrow
    // part below.
    open(1500);
    auto* period = find<QComboBox>(QStringLiteral("routinePeriod"));
    ASSERT_TRUE(period);
    EXPECT_EQ(period->currentText(), QStringLiteral("Last 14 nights"));
    EXPECT_EQ(text(QStringLiteral("routineComparison")),
              QStringLiteral("The 14 nights before \u00B7 your usual 30"));
    // Entry 0 is the 7-night period. The nights before follow the chosen period, from 14 to 7,
    // while the usual 30 stays.
    pick(period, 0);
    EXPECT_EQ(model->routine(mine.id)->periodDays, 7);
    EXPECT_EQ(text(QStringLiteral("routineComparison")),
              QStringLiteral("The 7 nights before \u00B7 your usual 30"));

    auto* cadence = find<routines::Segmented>(QStringLiteral("routineCadence"));
    ASSERT_TRUE(cadence);
    ASSERT_TRUE(cadence->isVisible());
    // Segments and pop-up menu share one order of cadences: position 3 is weekly here, and
    // position 2 is daily when it is picked from the menu later.
    click(cadence->segment(3));
    EXPECT_EQ(model->routine(mine.id)->cadence, ReportRoutine::Cadence::weekly);
    EXPECT_EQ(text(QStringLiteral("routineCadenceHint")),
              QStringLiteral("Monday 07:00. Under a minute to read."));
    EXPECT_EQ(text(QStringLiteral("historyEmpty")),
              QStringLiteral("Nothing yet. Press Run now, or wait for the next weekly run."));
    bool subtitle = false;
    for (auto* l : page->list()->findChildren<kit::ClampedLabel*>(QStringLiteral("routineRowSubtitle")))
        subtitle = subtitle || l->fullText() == QStringLiteral("Weekly \u00B7 not run yet");
    EXPECT_TRUE(subtitle);

    auto* notify = find<QCheckBox>(QStringLiteral("routineNotify"));
    EXPECT_FALSE(notify->isEnabled());
    click(notify);
    EXPECT_FALSE(notify->isChecked());

    // Too narrow for the segments: the pop-up menu stands in, with the same five.
    page->resize(560, 900);
    settle();
    // Narrowing the page only swaps which of the two controls is visible. Both stay in the editor,
    // which is why the earlier cadence pointer can still be asked below.
    auto* menu = find<QComboBox>(QStringLiteral("routineCadenceMenu"));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(cadence->isVisible());
    EXPECT_EQ(menu->count(), 5);
    EXPECT_EQ(menu->currentText(), QStringLiteral("Weekly"));
    pick(menu, 2);
    EXPECT_EQ(model->routine(mine.id)->cadence, ReportRoutine::Cadence::daily);
    page->resize(1500, 900);
    settle();
    EXPECT_TRUE(cadence->isVisible());
    // Daily was picked in the menu while the segments were hidden, so they must have followed the
    // stored value to come back on position 2.
    EXPECT_EQ(cadence->current(), 2);
}

// "Report size" runs from 3 (or the routine's fewest blocks) to 8, while the
// routines store more (every built-in 11) or fewer: a stored number is shown
// as stored, and no key or click moves it against its direction.
TEST_F(RoutinesPageTest, NoKeyOrClickMovesAStoredReportSizeAgainstItsDirection) {
    enum class How { upKey, downKey, plusClick, minusClick };
    // Each row gives the stored budget, one action and the maximum expected afterwards. With 11
    // stored, Up must leave 11 and not pull it down to 8, while Down goes to 8, the top of the
    // range. With 2 stored, Up gives 3 and Down leaves 2. With a minimum of 4 and a maximum of 3,
    // Down leaves 3.
    const struct {
        qint64 minBlocks;
        qint64 maxBlocks;
        How how;
        qint64 after;
    } cases[] = {
        {3, 11, How::upKey, 11}, {3, 11, How::plusClick, 11}, {3, 11, How::downKey, 8},
        {3, 5, How::upKey, 6},   {3, 5, How::minusClick, 4},  {1, 2, How::upKey, 3},
        {1, 2, How::downKey, 2}, {1, 2, How::minusClick, 2},  {4, 3, How::downKey, 3},
    };
    open();
    for (const auto& c : cases) {
        // Indexed by the value of How, so the words must stay in the order of the enumerators.
        const char* how[] = {"Up", "Down", "+ clicked", "- clicked"};
        SCOPED_TRACE(testing::Message() << c.minBlocks << "-" << c.maxBlocks << " " << how[int(c.how)]);
        // As the routine's file stores it.
        ReportRoutine mine = own(QStringLiteral("Sized"));
        mine.budget.minBlocks = c.minBlocks;
        mine.budget.maxBlocks = c.maxBlocks;
        model->saveRoutine(mine);
        model->setSelectedRoutineID(mine.id);
        settle();
        // Looked up for each case, after the selection has moved to the new routine, and again
        // after the action, so the check reads the stepper that is in the editor at that moment.
        auto* blocks = find<kit::Stepper>(QStringLiteral("routineBlocks"));
        ASSERT_TRUE(blocks);
        EXPECT_EQ(blocks->text(), RoutinesModel::sizeLabel(mine.budget)) << "not shown as stored";
        switch (c.how) {
        case How::upKey:
        case How::downKey:
            // A focus reason of Tab reaches the stepper without a click, so the key press is the
            // only thing that can change the number.
            blocks->setFocus(Qt::TabFocusReason);
            QTest::keyClick(blocks, c.how == How::upKey ? Qt::Key_Up : Qt::Key_Down);
            settle();
            break;
        case How::plusClick:
            click(blocks->up());
            break;
        case How::minusClick:
            click(blocks->down());
            break;
        }
        ASSERT_TRUE(model->routine(mine.id));
        EXPECT_EQ(model->routine(mine.id)->budget.maxBlocks, c.after);
        ReportBudget shown = mine.budget;
        // Only the maximum may have moved; the label is built with the minimum as stored, so a
        // stepper that changed both would show here.
        shown.maxBlocks = c.after;
        blocks = find<kit::Stepper>(QStringLiteral("routineBlocks"));
        ASSERT_TRUE(blocks);
        EXPECT_EQ(blocks->text(), RoutinesModel::sizeLabel(shown));
    }
}

TEST_F(RoutinesPageTest, SteppersShowStoredValuesAndStayInRange) {
    open();
    // The month review stores a cooldown of 90 days and 11 blocks at most.
    model->setSelectedRoutineID(ReportRoutine::builtIns().at(4).id);
    settle();
    // Starts after the routine is on screen, so the count of zero below means that showing
    // out-of-range values did not write them back.
    QSignalSpy saves(model.get(), &AppModel::reportBookChanged);
    auto* cooldown = find<kit::Stepper>(QStringLiteral("routineCooldown"));
    auto* blocks = find<kit::Stepper>(QStringLiteral("routineBlocks"));
    auto* days = find<kit::Stepper>(QStringLiteral("routineMinimumDays"));
    ASSERT_TRUE(cooldown && blocks && days);
    // 90 days are 12 whole weeks and 6 days; the stepper shows the whole weeks only.
    EXPECT_EQ(cooldown->findChild<QLabel*>(QStringLiteral("stepperValue"))->text(),
              QStringLiteral("12 weeks"));
    const ReportBudget budget = ReportRoutine::builtIns().at(4).budget;
    EXPECT_EQ(blocks->findChild<QLabel*>(QStringLiteral("stepperValue"))->text(),
              RoutinesModel::sizeLabel(budget));
    // The stored 11 is above the top of the range, 8, so there is nothing to step up to.
    EXPECT_FALSE(blocks->up()->isEnabled());
    EXPECT_EQ(saves.count(), 0); // shown, not rewritten
    EXPECT_EQ(text(QStringLiteral("routineDailyBudget")), QStringLiteral("2"));

    click(blocks->down());
    // One step down from 11 lands on 8 and not on 10. The edit is read from the model, because
    // builtIns() still gives the values the routine came with.
    EXPECT_EQ(model->routine(ReportRoutine::builtIns().at(4).id)->budget.maxBlocks, 8);
    // The data stepper stops at the period.
    const qint64 period = model->routine(ReportRoutine::builtIns().at(4).id)->periodDays;
    // The button turning disabled is what ends the loop; the count only keeps the test from
    // hanging if that does not happen.
    for (int i = 0; i < 200 && days->up()->isEnabled(); ++i)
        click(days->up());
    EXPECT_EQ(model->routine(ReportRoutine::builtIns().at(4).id)->gate.minimumDays, period);
    for (int i = 0; i < 40 && cooldown->up()->isEnabled(); ++i)
        click(cooldown->up());
    // The cooldown ends at 182 days, which is 26 whole weeks.
    EXPECT_EQ(model->routine(ReportRoutine::builtIns().at(4).id)->gate.cooldownDays, 182);

    auto* size = find<QComboBox>(QStringLiteral("routineSize"));
    pick(size, 2);
    EXPECT_EQ(model->routine(ReportRoutine::builtIns().at(4).id)->gate.sizeScale, 1.5);
    EXPECT_EQ(text(QStringLiteral("routineSizeHint")),
              QStringLiteral(
                  "Sleep 23 min, steps 1500, HRV 5 ms, resting heart rate 3 bpm, workout time 180 min."));
}

TEST_F(RoutinesPageTest, WordsAndLook) {
    // Stands in for asking Ollama, so the list of models is the same on any computer. The lambda
    // captures nothing, so its coroutine does not depend on the lambda object staying alive.
    ollama = []() -> QCoro::Task<AdvisorResult<QStringList>> {
        co_return QStringList{QStringLiteral("llama3"), QStringLiteral("qwen")};
    };
    make();
    // Waited for before the page opens, so both model names are known when the picker is first
    // checked.
    QCoro::waitFor(model->refreshOllama());
    open();
    auto* picker = find<QComboBox>(QStringLiteral("routineModel"));
    ASSERT_TRUE(picker);
    // No on-device model here: the default is the first model that can
    // answer, and the on-device model is no entry.
    EXPECT_EQ(picker->count(), 6);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("Default (llama3)"));
    EXPECT_EQ(picker->currentIndex(), 0);
    const QString id = ReportRoutine::builtIns().front().id;
    pick(picker, 2);
    EXPECT_EQ(model->routine(id)->model, QStringLiteral("ollama:qwen"));
    pick(picker, 3);
    EXPECT_EQ(model->routine(id)->model, QStringLiteral("anthropic"));
    // The message may arrive after the events that pick() has settled, so it is waited for instead
    // of compared once.
    EXPECT_TRUE(until([&] {
        return text(QStringLiteral("routineModelProblem")) ==
               QStringLiteral("Add an API key for Claude Opus 5.5 in Settings.");
    }));
    EXPECT_TRUE(find<QLabel>(QStringLiteral("routineModelProblem"))->isVisible());
    pick(picker, 0);
    // The default is stored as no model at all, not as "llama3", so the routine stays tied to
    // whichever model is the default.
    EXPECT_EQ(model->routine(id)->model, std::nullopt);

    auto* look = find<routines::Segmented>(QStringLiteral("routinePersonality"));
    EXPECT_EQ(look->current(), 0);
    click(look->segment(1));
    EXPECT_EQ(model->routine(id)->personality, QStringLiteral("analytical"));
    EXPECT_TRUE(text(QStringLiteral("personalityHint")).startsWith(QStringLiteral("A grid of parts")));
}

TEST_F(RoutinesPageTest, HealthAndHistoryOpenReports) {
    make();
    const ReportRoutine& sleep = ReportRoutine::builtIns().front();
    // One run of each kind that the counts treat differently: ready is shown, silent is quiet and
    // has no card, stable is both shown and quiet. That gives "3, 2 shown" and "2 of the last 3".
    addRuns({runOf(sleep, Status::ready, QStringLiteral("r1")),
             runOf(sleep, Status::silent, QStringLiteral("r2")),
             runOf(sleep, Status::stable, QStringLiteral("r3"))});
    open();
    EXPECT_EQ(text(QStringLiteral("healthRuns")), QStringLiteral("3, 2 shown"));
    EXPECT_EQ(text(QStringLiteral("healthQuiet")), QStringLiteral("2 of the last 3"));
    EXPECT_EQ(text(QStringLiteral("healthUseful")), QStringLiteral("No answers yet"));
    EXPECT_EQ(text(QStringLiteral("healthLastRun")), QStringLiteral("Mon 7 Dec, 07:00"));
    auto* silent = find<QAbstractButton>(QStringLiteral("historyRow-r2"));
    ASSERT_TRUE(silent);
    EXPECT_FALSE(silent->isEnabled());
    EXPECT_EQ(silent->findChild<kit::ClampedLabel*>(QStringLiteral("historyHeadline"))->fullText(),
              QStringLiteral("Nothing new, no card"));

    // While the selection is locked, a click on a run that can be opened must leave the place as
    // it is. The same row is clicked again after the lock is lifted, to show that the lock made
    // the difference.
    model->setSelectionLocks(1);
    click(find<QWidget>(QStringLiteral("historyRow-r1")));
    EXPECT_EQ(model->place(), Place::home());
    model->setSelectionLocks(0);
    click(find<QWidget>(QStringLiteral("historyRow-r2")));
    EXPECT_EQ(model->place(), Place::home());
    click(find<QWidget>(QStringLiteral("historyRow-r1")));
    EXPECT_EQ(model->place(), Place::report(QStringLiteral("r1")));
    // Return on a past run opens it as a click does.
    QWidget* stable = find<QWidget>(QStringLiteral("historyRow-r3"));
    ASSERT_TRUE(stable);
    stable->setFocus(Qt::TabFocusReason);
    QTest::keyClick(stable, Qt::Key_Return);
    settle();
    EXPECT_EQ(model->place(), Place::report(QStringLiteral("r3")));

    // A verdict given on the report page shows at once.
    model->setReportFeedback(QStringLiteral("r1"), true, std::nullopt);
    settle();
    EXPECT_EQ(text(QStringLiteral("healthUseful")), QStringLiteral("1 of 1 reports"));
}

TEST_F(RoutinesPageTest, AFailedSaveKeepsTheEditAndSaysSo) {
    make();
    ReportRoutine mine = own(QStringLiteral("Mine"));
    model->saveRoutine(mine);
    model->setSelectedRoutineID(mine.id);
    open();
    // The book's file cannot be replaced: a folder stands in its place.
    QFile::remove(model->filePath(ReportBook::fileName));
    ASSERT_TRUE(QDir(dir.path()).mkdir(ReportBook::fileName));
    auto* name = find<QLineEdit>(QStringLiteral("routineTitle"));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("s"));
    settle();
    ASSERT_TRUE(model->saveMessage());
    // Only the write to disk fails: the model and the editor both hold the new name, so nothing
    // typed is lost.
    EXPECT_EQ(model->routine(mine.id)->name, QStringLiteral("Mines"));
    EXPECT_EQ(editor()->draft().name, QStringLiteral("Mines"));
    auto* message = find<QLabel>(QStringLiteral("routineSaveMessage"));
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), *model->saveMessage());

    // With the folder gone the next keystroke saves normally, and that success is what clears the
    // message. rmdir() removes only an empty folder, so it also shows that nothing was left
    // inside.
    ASSERT_TRUE(QDir(dir.path()).rmdir(ReportBook::fileName));
    QTest::keyClicks(name, QStringLiteral("!"));
    settle();
    EXPECT_FALSE(model->saveMessage());
    EXPECT_FALSE(message->isVisible());
}

// The three pairs of cards side by side from 600 wide, stacked below, and
// never wider than the page's maximum.
TEST_F(RoutinesPageTest, CardColumnsAtThreeWidths) {
    open();
    struct Case {
        int pageWidth;
        bool sideBySide;
    };
    for (const Case c : std::vector<Case>{{1700, true}, {930, true}, {820, false}}) {
        SCOPED_TRACE(c.pageWidth);
        page->resize(c.pageWidth, 900);
        settle();
        QWidget* column = find<QWidget>(QStringLiteral("routineColumn"));
        const int width = column->width();
        EXPECT_LE(width, RoutineEditor::kMaxWidth - 2 * RoutineEditor::kInset);
        EXPECT_EQ(column->x(), RoutineEditor::kInset);
        // The two smaller page widths fall on either side of the stacking limit. The limit applies
        // to the column, which is what remains of the page beside the list and inside the insets,
        // so it is compared with the measured width.
        EXPECT_EQ(width >= RoutineEditor::kStackBelow, c.sideBySide) << width;
        const QWidget* data = find<QWidget>(QStringLiteral("dataCard"));
        const QWidget* when = find<QWidget>(QStringLiteral("whenCard"));
        const QWidget* gate = find<QWidget>(QStringLiteral("gateCard"));
        const QWidget* health = find<QWidget>(QStringLiteral("healthCard"));
        if (c.sideBySide) {
            EXPECT_EQ(data->y(), when->y());
            // Two equal halves of what the gap leaves, in whole pixels: 600 wide with a gap of 14
            // would give 293 each.
            EXPECT_EQ(data->width(), (width - RoutineEditor::kGap) / 2);
            EXPECT_EQ(when->x(), data->width() + RoutineEditor::kGap);
            EXPECT_EQ(find<QWidget>(QStringLiteral("actionsCard"))->y(), gate->y());
        } else {
            EXPECT_EQ(data->width(), width);
            EXPECT_EQ(when->y(), data->y() + data->height() + RoutineEditor::kGap);
            EXPECT_GT(health->y(), find<QWidget>(QStringLiteral("modelCard"))->y());
        }
        // Each pair is asked with the same column width, so the pairs must switch together and not
        // one by one.
        for (kit::EditorColumns* pair : editor()->columns())
            EXPECT_EQ(pair->sideBySide(width), c.sideBySide);
    }
    // At the widest the column stops growing and stays at the leading edge.
    page->resize(1700, 900);
    // Comes after the narrow case, so this also shows that the column grows back from the stacked
    // layout.
    settle();
    EXPECT_EQ(find<QWidget>(QStringLiteral("routineColumn"))->width(),
              RoutineEditor::kMaxWidth - 2 * RoutineEditor::kInset);
    // The list keeps its width whatever the window's.
    EXPECT_EQ(find<QWidget>(QStringLiteral("routineListColumn"))->width(), RoutinesPage::kListWidth);
}

TEST_F(RoutinesPageTest, TheHeaderPutsTheButtonsUnderTheTitleWhenNarrow) {
    open(1400);
    auto* title = find<QWidget>(QStringLiteral("routineTitle"));
    auto* run = find<QPushButton>(QStringLiteral("routineRunNow"));
    // The two count as one row when the button's top lies above the title's bottom; their tops
    // need not match. Both are mapped to the page, because their own positions are relative to
    // their parents.
    const auto sameRow = [&] {
        return run->mapTo(page.get(), QPoint(0, 0)).y() <
               title->mapTo(page.get(), QPoint(0, title->height())).y();
    };
    EXPECT_TRUE(sameRow());
    page->resize(560, 900);
    settle();
    EXPECT_FALSE(sameRow());
    // The position is that of the buttons' container within its parent: once under the title, it
    // starts at the leading edge.
    EXPECT_EQ(run->parentWidget()->x(), 0);
}

TEST(EditorParts, ColumnsMeasureAndPlaceByTheirWidth) {
    // Fixed-height children: 120 and 80 high.
    QWidget host;
    // Given the host as parent, the layout becomes the host's own and is deleted with it. The host
    // is not shown, so the test sets the geometry by hand.
    auto* layout = new kit::EditorColumns(14, 600, &host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* a = new QWidget(&host);
    auto* b = new QWidget(&host);
    a->setFixedHeight(120);
    b->setFixedHeight(80);
    layout->addWidget(a);
    layout->addWidget(b);
    // Side by side the taller child decides, 120. One pixel below the limit the children are
    // stacked, and the height becomes both heights plus the gap, 214.
    EXPECT_EQ(layout->heightForWidth(600), 120);
    EXPECT_EQ(layout->heightForWidth(599), 120 + 14 + 80);
    EXPECT_EQ(layout->sizeHint().width(), 800);
    layout->setGeometry(QRect(0, 0, 600, 120));
    // (600 - 14) / 2 gives 293 for each column, so the second one starts at 293 + 14 = 307.
    EXPECT_EQ(a->geometry(), QRect(0, 0, 293, 120));
    EXPECT_EQ(b->x(), 307);
    layout->setGeometry(QRect(0, 0, 599, 214));
    // Stacked, the second child starts below the first one and the gap: 120 + 14 = 134.
    EXPECT_EQ(b->y(), 134);
}

} // namespace
} // namespace vitrel::test

namespace vitrel::test {
namespace {

// Uses the same fixture under a suite name of its own. It does not call open(), so the inherited
// page stays null and widgets are looked up in the main window's page instead.
class PastRunsInTheWindow : public RoutinesPageTest {};

// The history card in the main window at its default and its smallest size,
// in both looks: each headline shows whole, on its run's line where it fits
// there and under the time and the status word where it does not; a long
// status word never squeezes it away.
TEST_F(PastRunsInTheWindow, HeadlinesShowWholeAtTheDefaultAndTheSmallestSize) {
    make();
    const ReportRoutine mine = own(QStringLiteral("Weeknights only"));
    model->saveRoutine(mine);
    const struct {
        const char* id;
        Status status;
        const char* headline;
    } runs[] = {
        {"r1", Status::insufficientData, "Not enough nights with data yet for this report."},
        {"r2", Status::generationFailed, "Back in your usual range after a long week."},
        {"r3", Status::stable, "Steady"},
    };
    // The runs are stored once, before any window exists; each window below is then built over the
    // same model.
    std::vector<ReportRun> stored;
    for (const auto& run : runs) {
        ReportRun r = runOf(mine, run.status, QString::fromLatin1(run.id));
        r.routineName = QString::fromLatin1(run.headline); // a run without blocks is headed by its name
        stored.push_back(r);
    }
    addRuns(stored);
    MainWindow::Hooks hooks;
    // Gives the window the real pages, which the cast of currentPage() to RoutinesPage below
    // relies on.
    hooks.page = PageFactory::make;
    const QDir out(QCoreApplication::applicationDirPath());
    for (const auto& [look, palette] :
         {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        // Set before the window is made, so that it is built in this look from the start.
        QApplication::setPalette(palette);
        for (const QSize size : {QSize(1100, 720), QSize(880, 560)}) {
            SCOPED_TRACE(QStringLiteral("%1 %2x%3")
                             .arg(QLatin1String(look))
                             .arg(size.width())
                             .arg(size.height())
                             .toStdString());
            // A new window for each size and look, destroyed at the end of the round, so no layout
            // carries over from the size before.
            MainWindow w(*model, hooks);
            w.resize(size);
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            // The window is steered through the model, not by clicks: the place brings up the
            // Routines page and the id selects the routine whose history is checked.
            model->setPlace(Place::routines());
            model->setSelectedRoutineID(mine.id);
            settle();
            auto* shown = qobject_cast<RoutinesPage*>(w.currentPage());
            ASSERT_TRUE(shown);
            QWidget* card = shown->findChild<QWidget*>(QStringLiteral("historyCard"));
            ASSERT_TRUE(card);
            // Brings the card into the visible part of the scroll area, so that it appears in the
            // saved picture.
            shown->editor()->scrollArea()->ensureWidgetVisible(card, 0, 0);
            settle();
            for (const auto& run : runs) {
                SCOPED_TRACE(run.id);
                auto* row = shown->findChild<routines::HistoryRow*>(QStringLiteral("historyRow-") +
                                                                    QLatin1String(run.id));
                ASSERT_TRUE(row);
                kit::ClampedLabel* headline = row->headline();
                // The two texts are equal only when the label has not had to shorten the headline.
                EXPECT_EQ(headline->text(), headline->fullText());
                EXPECT_GT(headline->width(), 0);
                // The headline's geometry is relative to the row and the row's is relative to its
                // parent; moving the first by the row's position puts both in the same
                // coordinates.
                EXPECT_TRUE(row->geometry().contains(headline->geometry().translated(row->pos())));
            }
            // A short headline keeps the run's one line where the row has room.
            auto* steady = shown->findChild<routines::HistoryRow*>(QStringLiteral("historyRow-r3"));
            EXPECT_FALSE(steady->stacked());
            ASSERT_TRUE(w.grab().save(out.filePath(
                QStringLiteral("past-runs-%1-%2.png").arg(QLatin1String(look)).arg(size.width()))));
        }
    }
    // The palette belongs to the whole application, so it is put back for the tests that run after
    // this one in the same process.
    QApplication::setPalette(lightPalette());
}

} // namespace
} // namespace vitrel::test
