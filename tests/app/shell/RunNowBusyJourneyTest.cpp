// "Run now" keeps the keyboard while it runs: pressed by Space (or the
// mouse) on Routines → "Month in review", it turns into its spinner and
// stays the focused control, busy, with its ring; a second Space and a
// Return, as a person presses them who thinks the first press was lost, do
// nothing: the saved question stays as it was, the keyboard never lands in a
// text field, and they are no step elsewhere, so the report opens once the
// run finishes, as for a person who waits. In the real main window over a
// local model (a fake Ollama on 127.0.0.1) that holds its reply, light and
// dark. The routine with "Run now" busy and focused is saved as a picture
// at the default and the smallest size, its ring whole and standing 3:1
// against what it covers.
#include "HeldModelJourney.h"
#include "PersonInput.h"

#include "app/FocusWalk.h"
#include "app/kit/keys/Busy.h"
#include "app/kit/keys/FocusRing.h"
#include "app/model/Place.h"
#include "common/Clock.h"
#include "report/records/ReportRoutine.h"
#include "report/runs/ReportBook.h"
#include "support/Printers.h"

#include <QAccessible>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace vitrel::test::busyrun {
namespace {

using person::settle;
using person::settleUntil;

// The ring around `w`, as it shows in its window now: there, whole, clear of
// `w` and 3:1 against nearly all it covers.
::testing::AssertionResult ringShowsWhole(QWidget* w) {
    QWidget* window = w->window();
    QWidget* ring = focuswalk::sharedRing(window);
    if (!ring) return ::testing::AssertionFailure() << "no ring shows";
    const QImage focused = window->grab().toImage();
    ring->hide();
    const QImage bare = window->grab().toImage();
    ring->show();
    const QImage a = focused.convertToFormat(QImage::Format_RGB32);
    const QImage b = bare.convertToFormat(QImage::Format_RGB32);
    const std::function<bool(int, int)> candidate = [&](int x, int y) {
        return a.pixel(x, y) != b.pixel(x, y);
    };
    const focuswalk::Change change = focuswalk::compare(focused, bare, candidate);
    if (change.ring == 0) return ::testing::AssertionFailure() << "the ring draws nothing";
    if (change.share() < 0.9)
        return ::testing::AssertionFailure()
               << "the ring (" << QColor(change.color).name().toStdString() << ") stands 3:1 along "
               << qRound(change.share() * 100) << "% of " << change.ring << " pixels";
    if (const QString shape = focuswalk::ringShape(focused, bare, candidate, change.color, w, window);
        !shape.isEmpty())
        return ::testing::AssertionFailure() << shape.toStdString();
    return ::testing::AssertionSuccess();
}

struct PressCase {
    const char* name;
    bool dark;
    // The first press by the mouse, else by Space.
    bool byMouse;
};

void PrintTo(const PressCase& c, std::ostream* out) {
    *out << c.name;
}

class RunNowPressedAgain : public HeldModelJourney, public testing::WithParamInterface<PressCase> {};

TEST_P(RunNowPressedAgain, ASecondPressDoesNothingAndTheReportOpensOnceTheRunIsDone) {
    const PressCase c = GetParam();
    start(nightsCutLastMonth(now.date()), false, c.dark);
    click(QStringLiteral("routines"));
    settle();
    const QString month = monthInReview();
    ASSERT_TRUE(person::clickOn(shown(QStringLiteral("routineRow-") + month)));
    ASSERT_EQ(model->selectedRoutineID(), month);
    auto* run = shown<QPushButton>(QStringLiteral("routineRunNow"));
    auto* question = shown<QPlainTextEdit>(QStringLiteral("routineQuestion"));
    ASSERT_TRUE(run && question);
    const std::optional<ReportRoutine> before = model->routine(month);
    ASSERT_TRUE(before);
    ASSERT_FALSE(before->question.isEmpty());
    if (!c.byMouse) {
        ASSERT_TRUE(person::tabTo(run));
    }
    // Every text field the keyboard comes to from the first press on.
    QStringList fields;
    QObject watch;
    QObject::connect(qApp, &QApplication::focusChanged, &watch, [&fields](QWidget*, QWidget* now) {
        if (now && person::typingChanges(now)) fields << focuswalk::describe(now);
    });

    ollamaServer.hold("/api/chat");
    if (c.byMouse) {
        ASSERT_TRUE(person::clickOn(run));
    } else {
        person::press(Qt::Key_Space);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return ollamaServer.held() > 0; }, kHeldWait))
        << "Run now asks the model";
    settle();
    ASSERT_TRUE(model->runningRoutines().contains(month));
    EXPECT_EQ(QApplication::focusWidget(), run)
        << "the keyboard is on " << focuswalk::describe(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(kit::isBusy(run));
    EXPECT_TRUE(run->isEnabled());
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(run);
    ASSERT_TRUE(face);
    EXPECT_TRUE(face->state().busy) << "a reader hears it busy";
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Run now"));
    if (!c.byMouse) {
        EXPECT_TRUE(kit::focusShows(run)) << "Run now keeps its ring";
        for (const QSize size : {QSize(1100, 720), QSize(880, 560)}) {
            window->resize(size);
            settle();
            person::scrollTo(run);
            SCOPED_TRACE(std::to_string(size.width()));
            EXPECT_TRUE(ringShowsWhole(run));
            person::saveShot(window.get(), QStringLiteral("busyRun/%1-%2x%3")
                                               .arg(QLatin1String(c.name))
                                               .arg(size.width())
                                               .arg(size.height()));
        }
        window->resize(1100, 720);
        settle();
    }

    // As a person presses who thinks the first press was lost.
    person::press(Qt::Key_Space);
    person::press(Qt::Key_Return);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), run);
    EXPECT_EQ(question->toPlainText(), before->question);
    EXPECT_EQ(model->routine(month)->question, before->question) << "the saved question changed";
    EXPECT_TRUE(model->runningRoutines().contains(month)) << "the run still runs";
    EXPECT_EQ(model->place(), Place::routines());

    ollamaServer.release();
    ASSERT_TRUE(settleUntil([&] { return model->place().kind() == Place::Kind::report; }, kHeldWait))
        << "the report did not open";
    settle();
    ASSERT_FALSE(model->runs(month).empty());
    EXPECT_EQ(model->place(), Place::report(model->runs(month).front().id));
    EXPECT_TRUE(model->readyReports().isEmpty());
    EXPECT_TRUE(person::focusLandsInView()) << "on the report";
    EXPECT_TRUE(fields.isEmpty()) << "the keyboard came to "
                                  << fields.join(QStringLiteral(", ")).toStdString();
    // As stored: the run, and the routine's question as it was.
    const ReportBook stored = ReportBook::load(path(ReportBook::fileName), systemClock()).book;
    const auto kept = std::find_if(stored.routines.begin(), stored.routines.end(),
                                   [&](const ReportRoutine& r) { return r.id == month; });
    ASSERT_NE(kept, stored.routines.end());
    EXPECT_EQ(kept->question, before->question);
    ASSERT_TRUE(stored.lastRun(month));
    EXPECT_EQ(stored.lastRun(month)->id, model->runs(month).front().id);
    ASSERT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Looks, RunNowPressedAgain,
                         testing::Values(PressCase{"lightBySpace", false, false},
                                         PressCase{"darkBySpace", true, false},
                                         PressCase{"darkByTheMouse", true, true}),
                         [](const testing::TestParamInfo<PressCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace vitrel::test::busyrun
