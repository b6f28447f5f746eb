/*
 * Drives the report page through its public widgets against a real model and checks what it shows
 * and what it writes back. A test usually builds a run with the rules alone, puts it in the
 * model's book, opens a page on the run's id, then reads labels or sends clicks and keys. Expected
 * text and block order are computed with the same page model functions the page draws on, so those
 * checks cover the wiring rather than the wording. The model has to exist before a page is made,
 * because the page is constructed on a reference to it. The application palette is shared by the
 * tests, so it is put back to light before each one.
 */
#include "../../model/ModelFixture.h"
#include "ReportChartSupport.h"
#include "../../Palettes.h"
#include "../../../core/report/ReportRunSupport.h"

#include "app/model/ReportPageModel.h"
#include "app/pages/reports/FeedbackRow.h"
#include "app/pages/reports/ReportBody.h"
#include "app/pages/reports/ReportControls.h"
#include "app/pages/reports/ReportPage.h"
#include "app/pages/reports/ReportReceipt.h"
#include "report/runs/RoutineRunner.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace vitrel::test {
namespace {

namespace M = ReportPageModel;
using Template = ReportRoutine::Template;

// A run of one template as the rules alone make it, on the template's fixture.
ReportRun ruleMadeRun(Template t) {
    const Fixture f = passingFixture(t);
    // Blocks until the coroutine finishes. Memory and phone library are empty and the scripted
    // replies hold nothing, so the outcome depends on the fixture and the rules profile. The fixed
    // day and time are what the header test later expects to read as "Sun 15 Mar, 07:30".
    RoutineRunner::Outcome out = QCoro::waitFor(
        RoutineRunner::run(f.routine, f.input, ReportMemory{}, ReportTrigger::weekly, QStringLiteral("2026-03-15"),
                           QStringLiteral("2026-03-15T07:30:00Z"), PhoneLibrary{}, std::nullopt, false,
                           ReportVisual::Profile::rules, std::nullopt, scripted(std::make_shared<Script>())));
    // The header quotes the run's question, so the run must carry the routine's own wording for
    // that check to mean anything.
    out.run.question = f.routine.question;
    return out.run;
}

// The view names of a block's kind as the page shows it.
QString viewName(M::Kind kind) {
    // There is no default case, so a kind missing here falls through to an empty string, which
    // then fails the comparison with the page's view names. Two names differ from their kind:
    // chart is shown as "reportChart" and cover as "coverPart".
    switch (kind) {
    case M::Kind::headline: return QStringLiteral("headline");
    case M::Kind::tiles: return QStringLiteral("tiles");
    case M::Kind::chart: return QStringLiteral("reportChart");
    case M::Kind::comparison: return QStringLiteral("comparison");
    case M::Kind::takeaway: return QStringLiteral("takeaway");
    case M::Kind::checklist: return QStringLiteral("checklist");
    case M::Kind::followUp: return QStringLiteral("followUp");
    case M::Kind::disclosure: return QStringLiteral("disclosure");
    case M::Kind::cover: return QStringLiteral("coverPart");
    case M::Kind::thenVsNow: return QStringLiteral("thenVsNow");
    case M::Kind::weekTimeline: return QStringLiteral("weekTimeline");
    case M::Kind::table: return QStringLiteral("table");
    case M::Kind::record: return QStringLiteral("record");
    case M::Kind::ring: return QStringLiteral("ring");
    case M::Kind::onePicture: return QStringLiteral("onePicture");
    }
    return {};
}

// Adds to the model fixture the steps these tests share: fill the book, open a page, read a label.
class ReportPageTest : public ModelFixture {
protected:
    void SetUp() override { QApplication::setPalette(lightPalette()); }

    // Makes a new model and puts the runs into its book. Each run goes in at the front, so the
    // list ends up reversed: {a, b} is stored as b, a.
    AppModel& withRuns(std::vector<ReportRun> runs) {
        AppModel& m = make();
        ReportBook book = m.reportBook();
        for (ReportRun& run : runs)
            book.runs.insert(book.runs.begin(), std::move(run));
        m.setReportBook(std::move(book));
        return m;
    }

    // Call withRuns first, since this dereferences the fixture's model. The page has no parent, so
    // the returned pointer owns it.
    std::unique_ptr<ReportPage> page(const QString& id, int width = 1000) {
        auto p = std::make_unique<ReportPage>(id, *model);
        p->resize(width, 800);
        return p;
    }

    static QString label(QWidget* root, const char* name) {
        auto* l = root->findChild<QLabel*>(QLatin1String(name));
        return l ? l->text() : QStringLiteral("<none>");
    }
};

TEST_F(ReportPageTest, EveryTemplateShowsItsRuleMadePage) {
    // The run is stamped 07:30Z; in another zone the header could show a different hour or day.
    ZoneGuard zone("UTC");
    // Relies on the templates being numbered without gaps from 0 and on nutritionWeek being the
    // last. One added after it would not be covered.
    for (int t = 0; t <= int(Template::nutritionWeek); ++t) {
        SCOPED_TRACE(t);
        const ReportRun run = ruleMadeRun(Template(t));
        ASSERT_EQ(run.status, ReportRun::Status::fromTemplate);
        withRuns({run});
        auto p = page(run.id);
        ASSERT_TRUE(p->found());
        EXPECT_EQ(p->windowTitle(), run.routineName);
        EXPECT_EQ(label(p.get(), "routineName"), run.routineName);
        EXPECT_EQ(label(p.get(), "runLine"),
                  QStringLiteral("Ran Sun 15 Mar, 07:30 \u00B7 weekly \u00B7 \u201C") + run.question +
                      QStringLiteral("\u201D"));

        // The blocks in page order, each by its own view.
        const std::optional<ReportDraft> draft = run.draft();
        ASSERT_TRUE(draft);
        // The result has two lists: the shown blocks are compared with the page body, and the raw
        // ones feed the receipt's facts below.
        const M::Blocks blocks = M::blocks(run, draft, {});
        ASSERT_FALSE(blocks.shown.isEmpty());
        QStringList expected;
        for (const HydratedBlock& b : blocks.shown)
            expected << viewName(M::kind(b));
        EXPECT_EQ(shownViews(p->body()), expected);
        EXPECT_EQ(label(p.get(), "footerRight"), M::footerRight(M::numberCount(draft)));
        EXPECT_EQ(label(p.get(), "footerLeft"), M::footerLeft(run, draft));
        EXPECT_TRUE(p->findChild<QWidget*>(QStringLiteral("rulesLine")));

        // The receipt opens on a click and lists the facts the page disclosed.
        ReportReceipt* receipt = p->receipt();
        ASSERT_TRUE(receipt);
        // The facts are not there until the receipt is first opened, so this lookup must come
        // before the click.
        EXPECT_FALSE(receipt->findChild<QWidget*>(QStringLiteral("factsUsed")));
        QTest::mouseClick(receipt->toggle(), Qt::LeftButton);
        ASSERT_TRUE(receipt->isOpen());
        auto* facts = receipt->findChild<QWidget*>(QStringLiteral("factsUsed"));
        ASSERT_TRUE(facts);
        const std::vector<ReportFact> used = M::receiptFacts(run, blocks.raw);
        EXPECT_FALSE(used.empty());
        QStringList ids;
        for (auto* badge : facts->findChildren<Pill*>(QStringLiteral("factID")))
            ids << badge->text();
        QStringList wanted;
        for (const ReportFact& f : used)
            wanted << f.id;
        // List equality checks order as well as content, so the badges must follow the order of
        // the facts.
        EXPECT_EQ(ids, wanted);
        EXPECT_EQ(receipt->findChild<QWidget*>(QStringLiteral("runRows"))->findChildren<QWidget*>(
                      QStringLiteral("receiptRow")).size(),
                  qsizetype(M::receiptRows(run).size()));
        model.reset();
    }
}

TEST_F(ReportPageTest, AMissingRunShowsReportNotFound) {
    withRuns({ruleMadeRun(Template::sleepWeek)});
    auto p = page(QStringLiteral("no-such-run"));
    EXPECT_FALSE(p->found());
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Report"));
    auto* stack = qobject_cast<QStackedLayout*>(p->layout());
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("reportNotFound"));
    EXPECT_EQ(label(p.get(), "emptyTitle"), QStringLiteral("Report not found"));
}

// Comparing the body pointer before and after shows whether the page was rebuilt: marking a run
// seen or hiding it must keep the same body, while removing the run switches to the empty view.
TEST_F(ReportPageTest, ARunThatLeavesTheBookEmptiesThePageAndMarksDoNotRebuildIt) {
    const ReportRun run = ruleMadeRun(Template::sleepWeek);
    AppModel& m = withRuns({run});
    auto p = page(run.id);
    ReportBody* body = p->body();
    EXPECT_FALSE(m.run(run.id)->seen);
    // Showing the page is what marks the run seen; constructing it leaves the mark unset.
    p->show();
    EXPECT_TRUE(m.run(run.id)->seen);
    EXPECT_EQ(p->body(), body); // the mark changed the book, not the page
    m.hideReport(run.id);
    EXPECT_EQ(p->body(), body);

    ReportBook book = m.reportBook();
    book.runs.clear();
    m.setReportBook(book);
    // No events are processed in between, so the page has to react during setReportBook itself.
    EXPECT_FALSE(p->found());
    EXPECT_EQ(qobject_cast<QStackedLayout*>(p->layout())->currentWidget()->objectName(),
              QStringLiteral("reportNotFound"));
}

TEST_F(ReportPageTest, ARunWithoutAStoredPageShowsItsRoutinesRules) {
    ReportRun run = ruleMadeRun(Template::sleepWeek);
    // The stored page cannot be read as a report, so the page has to work its blocks out again
    // from the routine.
    run.reportJSON = QStringLiteral("not a document");
    AppModel& m = withRuns({run});
    auto p = page(run.id);
    EXPECT_EQ(shownViews(p->body()).front(), QStringLiteral("headline"));
    // Once the routine is gone, the header, footer, receipt and feedback stay.
    ReportRoutine own = ReportRoutine::builtIns().front().duplicate();
    ReportBook book = m.reportBook();
    // The duplicate is never added to the model, so its id leads to no routine and the page has no
    // rules to fall back on. With no draft, the footer counts 0 numbers.
    book.runs.front().routineID = own.id;
    m.setReportBook(book);
    EXPECT_TRUE(shownViews(p->body()).isEmpty());
    EXPECT_TRUE(p->receipt());
    EXPECT_TRUE(p->feedbackRow());
    EXPECT_EQ(label(p.get(), "footerRight"), QStringLiteral("0 numbers, all from your computer"));
}

TEST_F(ReportPageTest, HeaderActions) {
    const ReportRun run = ruleMadeRun(Template::trainingRecovery);
    AppModel& m = withRuns({run});
    // The home link is judged by whether the place changes, so the model must start on this
    // report.
    m.setPlace(Place::report(run.id));
    auto p = page(run.id);
    auto* home = p->findChild<QPushButton*>(QStringLiteral("homeLink"));
    auto* edit = p->findChild<QPushButton*>(QStringLiteral("editRoutine"));
    QPushButton* again = p->runAgainButton();
    ASSERT_TRUE(home && edit && again);

    // While the routine runs, only "Run again" waits.
    m.setRunningRoutines({run.routineID});
    EXPECT_FALSE(again->isEnabled());
    EXPECT_TRUE(home->isEnabled() && edit->isEnabled());
    m.setRunningRoutines({});
    EXPECT_TRUE(again->isEnabled());

    // A locked selection keeps the place; "Edit routine" still picks the routine.
    m.setSelectionLocks(1);
    // Under the lock this click is dropped, while the edit click below still changes the selected
    // routine but does not leave the report.
    QTest::mouseClick(home, Qt::LeftButton);
    EXPECT_EQ(m.place(), Place::report(run.id));
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_EQ(m.selectedRoutineID(), run.routineID);
    EXPECT_EQ(m.place(), Place::report(run.id));

    m.setSelectionLocks(0);
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_EQ(m.place(), Place::routines());
    QTest::mouseClick(home, Qt::LeftButton);
    EXPECT_EQ(m.place(), Place::home());
}

TEST_F(ReportPageTest, FeedbackClicksStoreTheAnswer) {
    const ReportRun run = ruleMadeRun(Template::sleepWeek);
    AppModel& m = withRuns({run});
    auto p = page(run.id);
    p->show();
    // Looks the chip up afresh every time, because reason chips come and go with the answer and a
    // kept pointer could go stale.
    auto chip = [&](const QString& name) { return p->feedbackRow()->findChild<Chip*>(name); };
    auto click = [&](const QString& name) {
        Chip* c = chip(name);
        // A failed assertion here leaves only the lambda; the test itself carries on.
        ASSERT_TRUE(c) << name.toStdString();
        QTest::mouseClick(c, Qt::LeftButton);
        QCoreApplication::processEvents();
    };
    const QString tooLong = QStringLiteral("reason:Too long");
    EXPECT_FALSE(chip(QStringLiteral("useful"))->isOn());
    EXPECT_FALSE(chip(tooLong));

    click(QStringLiteral("useful"));
    EXPECT_TRUE(m.run(run.id)->feedback->useful);
    EXPECT_TRUE(chip(QStringLiteral("useful"))->isOn());
    EXPECT_FALSE(chip(tooLong));

    click(QStringLiteral("notUseful"));
    // The stored time is copied into the expected value, so the comparison is really about the
    // answer and the absent reason.
    EXPECT_EQ(m.run(run.id)->feedback, (ReportRun::Feedback{false, std::nullopt, m.run(run.id)->feedback->at}));
    ASSERT_TRUE(chip(tooLong));
    EXPECT_FALSE(chip(tooLong)->isOn());
    // The two answer chips plus six more that appear with "not useful".
    EXPECT_EQ(p->feedbackRow()->findChildren<Chip*>().size(), 8);

    click(tooLong);
    // Clicking the chosen answer a second time must neither switch it off nor drop the reason
    // already given.
    click(QStringLiteral("notUseful"));
    EXPECT_EQ(m.run(run.id)->feedback->reason, QStringLiteral("Too long"));
    EXPECT_TRUE(chip(tooLong)->isOn());
    click(QStringLiteral("reason:Unclear"));
    EXPECT_EQ(m.run(run.id)->feedback->reason, QStringLiteral("Unclear"));
    EXPECT_FALSE(chip(tooLong)->isOn());

    // Changing the answer to useful clears the reason, as reasons belong only to "not useful".
    click(QStringLiteral("useful"));
    EXPECT_EQ(m.run(run.id)->feedback->reason, std::nullopt);

    // The keyboard reaches a chip too.
    chip(QStringLiteral("notUseful"))->setFocus();
    QTest::keyClick(chip(QStringLiteral("notUseful")), Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_FALSE(m.run(run.id)->feedback->useful);
    EXPECT_EQ(label(p->feedbackRow(), "feedbackNote"), QStringLiteral("Stays on this computer"));
}

TEST_F(ReportPageTest, AFailedSaveKeepsTheMarkAndSaysSo) {
    const ReportRun run = ruleMadeRun(Template::sleepWeek);
    AppModel& m = withRuns({run});
    // The book's file cannot be replaced: a folder stands in its place.
    QFile::remove(m.filePath(ReportBook::fileName));
    ASSERT_TRUE(QDir(dir.path()).mkdir(ReportBook::fileName));
    auto p = page(run.id);
    // Showing the page marks the run seen and so triggers a save, which fails on the folder. The
    // mark stays in memory and the model gets a save message.
    p->show();
    EXPECT_TRUE(m.run(run.id)->seen);
    // Also guards the dereference of the message further down.
    ASSERT_TRUE(m.saveMessage());
    QTest::mouseClick(p->feedbackRow()->findChild<Chip*>(QStringLiteral("useful")), Qt::LeftButton);
    EXPECT_TRUE(m.run(run.id)->feedback->useful);
    EXPECT_EQ(label(p->feedbackRow(), "feedbackNote"), *m.saveMessage());
    EXPECT_NE(label(p->feedbackRow(), "feedbackNote"), QStringLiteral("Stays on this computer"));

    // Once a save goes through, the row says where the answer is kept again.
    ASSERT_TRUE(QDir(dir.path()).rmdir(ReportBook::fileName));
    QTest::mouseClick(p->feedbackRow()->findChild<Chip*>(QStringLiteral("notUseful")), Qt::LeftButton);
    EXPECT_FALSE(m.saveMessage());
    EXPECT_EQ(label(p->feedbackRow(), "feedbackNote"), QStringLiteral("Stays on this computer"));
}

TEST_F(ReportPageTest, ReceiptFoldsWithTheKeyboard) {
    const ReportRun run = ruleMadeRun(Template::caffeineBedtime);
    withRuns({run});
    auto p = page(run.id);
    // A child counts as visible only when its ancestors are shown, so without this the last check
    // would pass even with the receipt open.
    p->show();
    ReportReceipt* receipt = p->receipt();
    EXPECT_EQ(label(receipt, "receiptHint"), QStringLiteral("Show facts, period, source, model"));
    receipt->toggle()->setFocus();
    QTest::keyClick(receipt->toggle(), Qt::Key_Space);
    EXPECT_TRUE(receipt->isOpen());
    EXPECT_EQ(label(receipt, "receiptHint"), QStringLiteral("Hide"));
    QTest::keyClick(receipt->toggle(), Qt::Key_Space);
    EXPECT_FALSE(receipt->isOpen());
    // Folding hides the columns but keeps the widget, which is why the lookup can be dereferenced.
    EXPECT_FALSE(receipt->findChild<QWidget*>(QStringLiteral("receiptColumns"))->isVisible());
}

TEST_F(ReportPageTest, PartLabelsAndMoodsFollowTheAppearance) {
    ReportRun run = ruleMadeRun(Template::sleepWeek);
    AppModel& m = withRuns({run});
    (void)m;
    auto p = page(run.id);
    EXPECT_TRUE(p->findChildren<Pill*>(QStringLiteral("partLabel")).isEmpty());
    p->setShowParts(true);
    const auto labels = p->findChildren<Pill*>(QStringLiteral("partLabel"));
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.front()->text(), M::partName(M::kind(M::blocks(run, run.draft(), {}).shown.front())));

    const QString word = M::moodWord(run.draft());
    EXPECT_EQ(p->body()->mood(), ReportMood::make(word, false));
    QApplication::setPalette(darkPalette());
    // Lets the palette change reach the page before its mood is read. The word stays the same
    // throughout; only the dark flag passed to make differs.
    QCoreApplication::processEvents();
    EXPECT_EQ(p->body()->mood(), ReportMood::make(word, true));
    QApplication::setPalette(lightPalette());
    QCoreApplication::processEvents();
    EXPECT_EQ(p->body()->mood(), ReportMood::make(word, false));
}

TEST_F(ReportPageTest, AControlWithTheFocusKeepsItWhenTheLookChanges) {
    const ReportRun run = ruleMadeRun(Template::sleepWeek);
    withRuns({run});
    QWidget window;
    auto* outside = new QPushButton(QStringLiteral("Outside"), &window);
    outside->setObjectName(QStringLiteral("outside"));
    auto p = page(run.id);
    p->setParent(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(outside);
    layout->addWidget(p.get());
    window.show();
    // Qt reports a focus widget only while one of the application's windows is active.
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    auto* again = p->findChild<QPushButton*>(QStringLiteral("runAgain"));
    ASSERT_TRUE(again);
    again->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    // The test starts in light, so dark comes first to make both passes a real change.
    for (const bool dark : {true, false}) {
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        QCoreApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        // Compared by name and not by pointer, so a button rebuilt for the new look passes as long
        // as it takes the focus over.
        EXPECT_EQ(focus->objectName(), QStringLiteral("runAgain")) << (dark ? "dark" : "light");
        EXPECT_TRUE(p->isAncestorOf(focus));
    }
    // Ends the window's ownership, leaving the unique_ptr as the only owner; a window deletes the
    // children it still has when it is destroyed.
    p->setParent(nullptr);
}

TEST_F(ReportPageTest, TheFactoryMakesAPageOnlyForAReportPlace) {
    const ReportRun run = ruleMadeRun(Template::sleepWeek);
    AppModel& m = withRuns({run});
    // The factory returns a raw pointer that the caller owns, and null for a place that is not a
    // report.
    std::unique_ptr<QWidget> made(makeReportPage(Place::report(run.id), m));
    ASSERT_TRUE(qobject_cast<ReportPage*>(made.get()));
    EXPECT_EQ(qobject_cast<ReportPage*>(made.get())->runID(), run.id);
    EXPECT_EQ(makeReportPage(Place::home(), m), nullptr);
}

} // namespace
} // namespace vitrel::test
