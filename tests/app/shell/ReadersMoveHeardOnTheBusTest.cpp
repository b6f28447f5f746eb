// A reader's move of the keyboard is the person moving on, as a key or a
// click is: Routines → "Month in review" → "Run now", held by the model,
// then the bus's "grab focus" (a reader's "move here") on another routine's
// row: as the run finishes the page and the keyboard stay where the person
// went (on that row, or the one made in its place as the list shows the
// run), the report waits behind its mark under its routine's row, and a
// reader is told once that it is ready. Meanwhile "Run now" is read as busy
// on the bus, and no longer once the run is done. In the real main window,
// heard on the desktop's accessibility bus as a screen reader hears it; the
// light look at the default size, the dark one at the smallest.
#include "HeldModelJourney.h"
#include "JourneySteps.h"
#include "PersonInput.h"
#include "ReaderSteps.h"

#include "app/FocusWalk.h"
#include "app/kit/widgets/ReadyMark.h"
#include "app/model/Place.h"
#include "report/records/ReportRoutine.h"
#include "support/AtSpiBus.h"

#include <QApplication>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <string>

namespace vitrel::test::readersmove {
namespace {

using person::settle;
using person::settleUntil;

// The notifications a reader heard show, by their names as read over the bus.
QStringList notificationsHeard(const AtSpiEvents& heard) {
    QStringList out;
    for (const AtSpiEvent& e : heard.stateChanges(u"showing"))
        if (e.detail1 == 1 && e.source.role == QLatin1String("notification")) out << e.source.name;
    return out;
}

class ReadersMoveOnTheBus : public OnTheBus<HeldModelJourney>,
                            public testing::WithParamInterface<ReaderLook> {};

} // namespace

TEST_P(ReadersMoveOnTheBus, AMoveHereWhileRunNowRunsIsMovingOnAndTheReportWaitsBehindItsMark) {
    const ReaderLook look = GetParam();
    MainWindow& w = start(nightsCutLastMonth(now.date()), false, look.dark);
    w.resize(look.size);
    settle();
    holdRunNow();
    if (HasFatalFailure()) return;
    const QString month = monthInReview();
    auto* run = shown<QPushButton>(QStringLiteral("routineRunNow"));
    ASSERT_TRUE(run);
    EXPECT_TRUE(bus->read(run).has(u"busy")) << "Run now is not read as busy while it runs";
    EXPECT_TRUE(bus->read(run).has(u"enabled"));

    const std::optional<ReportRoutine> sleep = journey::routineNamed(*model, QStringLiteral("Sleep week"));
    ASSERT_TRUE(sleep);
    const QString rowName = QStringLiteral("routineRow-") + sleep->id;
    QWidget* row = shown(rowName);
    ASSERT_TRUE(row);
    ASSERT_TRUE(bus->grabFocus(row)) << "the row refuses a reader's move";
    bus->settle();
    ASSERT_EQ(QApplication::focusWidget(), row)
        << "the keyboard is on " << focuswalk::describe(QApplication::focusWidget()).toStdString();
    ASSERT_EQ(model->selectedRoutineID(), month) << "a move selects nothing";

    const AtSpiEvents heard = bus->hearOn([&] {
        ollamaServer.release();
        EXPECT_TRUE(settleUntil([&] { return model->readyReport(month).has_value(); }, kHeldWait))
            << "the report does not wait behind its mark";
        settle();
    });
    EXPECT_EQ(model->place(), Place::routines()) << "the report took the page";
    EXPECT_EQ(model->selectedRoutineID(), month);
    // On the row, or the row made in its place as the list shows the run.
    QWidget* keys = QApplication::focusWidget();
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->objectName(), rowName)
        << "the keyboard is on " << focuswalk::describe(keys).toStdString();
    for (const AtSpiEvent& e : heard.focus())
        EXPECT_EQ(e.object.data(), keys) << "the reader's focus moved:\n" << heard.text();
    const QStringList told = notificationsHeard(heard);
    EXPECT_EQ(told, QStringList{QStringLiteral("Report ready: Month in review")}) << heard.text();
    QWidget* line = shown(QStringLiteral("routineReady-") + month);
    ASSERT_TRUE(line) << "the routine's row says nothing";
    EXPECT_TRUE(line->findChild<kit::ReadyMark*>()) << "no ready mark under the routine's row";
    run = shown<QPushButton>(QStringLiteral("routineRunNow"));
    ASSERT_TRUE(run);
    EXPECT_FALSE(bus->read(run).has(u"busy")) << "Run now is still read as busy";
    ASSERT_TRUE(w.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Looks, ReadersMoveOnTheBus, testing::ValuesIn(kReaderLooks), readerLookName);

} // namespace vitrel::test::readersmove
