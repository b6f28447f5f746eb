// Work that finishes while the person types takes neither the page nor the
// keyboard: "Run now", an answer, a page made, a Lab reading, the routines'
// pass, new days from the phone. In the real main window, over a local model
// (a fake Ollama on 127.0.0.1) that holds its replies: the person starts
// something that waits on the model (or on the phone), goes elsewhere and
// types, one key press at a time, in a chat's question box or in a Lab
// draft's Name; or stays on the routine whose "Run now" runs and types in
// its own goal, or in its name (a copy's). The work finishes between two key
// presses: every character lands where it was typed, and the page and the
// keyboard stay. A report of "Run now" that finished while the person was
// elsewhere or busy waits on its routine's row and on its Home card, each a
// way to open it that the keyboard reaches; on the routine's own page, for a
// person who pressed it and waits, the report opens at once, as it always
// did, and no older report of the routine is then said to wait.
#include "HeldModelJourney.h"
#include "JourneySteps.h"
#include "PersonInput.h"

#include "app/FocusWalk.h"
#include "app/WordPixels.h"
#include "app/artifactwindow/PageWindow.h"
#include "app/chat/ComposerParts.h"
#include "app/chat/Conversation.h"
#include "app/chat/MessageRow.h"
#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/keys/FocusRing.h"
#include "app/kit/widgets/ReadyMark.h"
#include "app/model/BoardsOfTheData.h"
#include "app/shell/Sidebar.h"
#include "report/records/ReportRoutine.h"
#include "report/records/ReportRun.h"
#include "report/runs/ReportBook.h"
#include "stores/ChatStore.h"
#include "support/Printers.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTest>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vitrel::test::typing {
namespace {

using person::settle;
using person::settleUntil;

// Where the person types while the work finishes.
enum class Field {
    chatQuestion,
    labName,
    // "Goal or context" of the routine whose "Run now" runs, on its own page.
    routineGoal,
    // The name of the routine whose "Run now" runs (a copy of "Month in review").
    routineName,
};
// What finishes meanwhile.
enum class Work {
    // "Run now" on "Month in review", held by the model.
    runNow,
    // A question of another chat, held by the model.
    answer,
    // "Make a page" from another chat's answer, its words held by the model.
    page,
    // A Lab test's "Ask about the days so far", held by the model.
    labReading,
    // The routines' pass on their schedule, a run held by the model.
    scheduledRun,
    // New days from the phone: every board is built again.
    sync,
};

struct TypingCase {
    const char* name;
    Field field;
    Work work;
    bool dark;
};

void PrintTo(const TypingCase& c, std::ostream* out) {
    *out << c.name;
}

// Typed in three parts: before the work is let go, while it finishes, and after.
const QString kBefore = QStringLiteral("Magnesium ");
const QString kWhile = QStringLiteral("before bed, a walk after supper");
const QString kAfter = QStringLiteral(" only");

class TypingJourney : public HeldModelJourney, public testing::WithParamInterface<TypingCase> {
protected:
    std::unique_ptr<PageWindows> pages;
    ChatSession asked; // a chat with a question answered
    ChatSession other; // another chat, with its own
    std::optional<LabExperiment> draft;
    bool routinesChecked = false;
    QString routineID; // the routine "Run now" runs

    void SetUp() override {
        HeldModelJourney::SetUp();
        asked = chatNamed(QStringLiteral("Sleep this fortnight"));
        asked.messages << turn(QStringLiteral("user"), QStringLiteral("How did I sleep these two weeks?"))
                       << turn(QStringLiteral("assistant"), journey::kLongAnswer);
        other = chatNamed(QStringLiteral("Training weeks"));
        other.messages << turn(QStringLiteral("user"), QStringLiteral("Compare my training weeks"))
                       << turn(QStringLiteral("assistant"), QStringLiteral("Much the same."));
        ASSERT_TRUE(ChatStore(dir.path(), systemClock()).save({asked, other}).ok());
    }
    void TearDown() override {
        if (pages) pages->closeAll();
        pages.reset(); // the page windows go before the model they read
        HeldModelJourney::TearDown();
    }

    // The app with its page windows, as the app opens them.
    void launch() {
        start(nightsCut(labHistory(now.date(), 120), now.date()), true, GetParam().dark);
        pages = std::make_unique<PageWindows>(*model);
        pageOpener = [this](const QUuid& id) { pages->open(id); };
        draft = labDraft();
        routineID = monthInReview();
        if (GetParam().field == Field::routineName) {
            model->duplicateRoutine(routineID);
            ASSERT_TRUE(model->selectedRoutineID());
            routineID = *model->selectedRoutineID();
        }
    }
    bool onTheRoutine() const {
        return GetParam().field == Field::routineGoal || GetParam().field == Field::routineName;
    }

    // The work started and held, as the person starts it.
    void startWork() {
        switch (GetParam().work) {
        case Work::runNow:
            return holdRunNow(routineID);
        case Work::answer: {
            click(SidebarKey::chat(asked.id));
            settle();
            auto* box = window->conversation()->findChild<QuestionField*>(QStringLiteral("questionField"));
            ASSERT_TRUE(person::clickOn(box));
            ollamaServer.hold("/api/chat");
            QTest::keyClicks(box, QStringLiteral("And this week?"));
            QTest::keyClick(box, Qt::Key_Return);
            break;
        }
        case Work::page: {
            click(SidebarKey::chat(asked.id));
            settle();
            MessageRow* row = journey::rowOf(*window->conversation(), asked.messages.back().id);
            ASSERT_TRUE(row);
            ollamaServer.hold("/api/chat");
            ASSERT_TRUE(person::clickOn(row->findChild<QPushButton*>(QStringLiteral("makePage"))));
            break;
        }
        case Work::labReading: {
            const LabExperiment test =
                magnesiumLookBack(model->boards().labCatalog(), now.date(), QStringLiteral("READ"),
                                  QStringLiteral("Magnesium, read"));
            model->saveLab(test);
            showLabTest(test.id);
            if (HasFatalFailure()) return;
            ollamaServer.hold("/api/chat");
            ASSERT_TRUE(person::clickOn(shown(QStringLiteral("askDays"))));
            break;
        }
        case Work::scheduledRun:
            ollamaServer.hold("/api/chat");
            QCoro::connect(model->checkRoutines(false), model.get(), [this] { routinesChecked = true; });
            break;
        case Work::sync:
            return;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return ollamaServer.held() > 0; }, kHeldWait))
            << "the model is asked";
        settle();
    }

    // The work let go (or the phone's days arriving).
    void letGo() {
        if (GetParam().work != Work::sync) return ollamaServer.release();
        now = now.addSecs(60);
        ASSERT_TRUE(
            model->listener().importFile(R"({"type":"days","days":[{"date":"2020-01-06","steps":4100}]})"));
    }

    bool finished() const {
        switch (GetParam().work) {
        case Work::runNow:
            return model->runningRoutines().isEmpty() && !model->runs(routineID).empty();
        case Work::answer:
            for (const ChatSession& s : model->sessions())
                if (s.id == asked.id) return s.messages.size() == 4 && model->waitingIDs().isEmpty();
            return false;
        case Work::page:
            for (const ChatSession& s : model->sessions())
                if (s.id == asked.id)
                    return !model->pagingTurnID() && s.messages.back().artifactID.has_value();
            return false;
        case Work::labReading:
            for (const LabExperiment& t : model->labExperiments())
                if (t.id == QStringLiteral("READ")) return !t.replies.empty();
            return false;
        case Work::scheduledRun:
            return routinesChecked;
        case Work::sync:
            return boardsOfTheData(*model);
        }
        return false;
    }

    // The field, shown, with the keyboard in it (reached by a click, as a
    // person reaches it), and what it holds.
    QWidget* goToField() {
        if (onTheRoutine()) {
            // Still on the routine, where "Run now" was pressed.
            EXPECT_EQ(model->place(), Place::routines());
            auto* line =
                shown<QLineEdit>(GetParam().field == Field::routineGoal ? QStringLiteral("routineGoal")
                                                                        : QStringLiteral("routineTitle"));
            EXPECT_TRUE(person::clickOn(line));
            if (line) line->end(false);
            return line;
        }
        if (GetParam().field == Field::labName) {
            showLabTest(draft->id);
            auto* name = shown<QLineEdit>(QStringLiteral("nameField"));
            EXPECT_TRUE(person::clickOn(name));
            if (name) name->end(false);
            return name;
        }
        click(SidebarKey::chat(other.id));
        settle();
        auto* box = window->conversation()->findChild<QuestionField*>(QStringLiteral("questionField"));
        EXPECT_TRUE(person::clickOn(box));
        return box;
    }
    static QString held(QWidget* field) {
        if (auto* line = qobject_cast<QLineEdit*>(field)) return line->text();
        if (auto* box = qobject_cast<QPlainTextEdit*>(field)) return box->toPlainText();
        return {};
    }

    // One key press a character, each to wherever the keyboard is, the
    // event loop run after each as the app's own loop runs it.
    static void type(const QString& text) {
        for (const QChar c : text) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus) << "nothing has the keyboard";
            QTest::keyClick(focus, c.toLatin1());
            settle(1);
        }
    }

    // The ready report's words read on the pixels under them, in the look
    // shown, where they stand now.
    void readyWordsRead() {
        settle();
        const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int read = 0;
        for (const wordpixels::Word& w : wordpixels::wordsIn(window.get())) {
            if (w.text != kit::ReadyMark::text() && w.text != QStringLiteral("Open report \u203a")) continue;
            const QColor ground = wordpixels::groundUnder(picture, w);
            ASSERT_TRUE(ground.isValid())
                << w.text.toStdString() << " does not show in " << w.kind.toStdString();
            ++read;
            const double needed = kit::TextInk::needed(w.pixelSize, w.font.weight() >= QFont::Bold);
            EXPECT_GE(kit::Design::contrast(w.ink, ground), needed)
                << w.text.toStdString() << " in " << w.kind.toStdString() << ": "
                << w.ink.name().toStdString() << " on " << ground.name().toStdString();
            EXPECT_GE(kit::Design::contrast(wordpixels::strongestPixel(picture, w, ground), ground),
                      wordpixels::kPaintedShare * needed)
                << w.text.toStdString() << " as painted, in " << w.kind.toStdString();
        }
        EXPECT_GE(read, 2) << "the ready words were not found";
    }

    void runNowAgainOpensTheNewest(const QString& older);

    // The ready report's way in: on show, named for a reader, reached by Tab
    // with its ring; Return opens the report, which then waits no more.
    void opensTheReport(QWidget* way, const QString& run) {
        ASSERT_TRUE(way) << "no way to open the ready report";
        ASSERT_TRUE(way->isVisible());
        EXPECT_FALSE(focuswalk::spokenName(way).isEmpty()) << "the way in has no name to read";
        ASSERT_TRUE(person::tabTo(way));
        EXPECT_TRUE(kit::focusShows(way)) << "no ring on " << focuswalk::describe(way).toStdString();
        person::saveShot(window.get(),
                         QStringLiteral("journeys/ready-way-in-") + way->objectName().section(u'-', 0, 0) +
                             (GetParam().dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
        person::press(Qt::Key_Return);
        ASSERT_TRUE(settleUntil([&] { return model->place() == Place::report(run); }))
            << "the report did not open";
        settle();
        EXPECT_TRUE(model->readyReports().isEmpty()) << "the opened report still waits";
        EXPECT_TRUE(person::focusLandsInView()) << "on the report";
    }
};

// On the routine's own page, with a report of it ready: "Run now" again,
// and the person waits. The newer report opens at once, with the keyboard
// on it; no older report is said to wait, neither on the routine's row nor
// on its Home card, which shows the newer run.
void TypingJourney::runNowAgainOpensTheNewest(const QString& older) {
    click(QStringLiteral("routines"));
    settle();
    ASSERT_EQ(model->selectedRoutineID(), routineID);
    ollamaServer.hold("/api/chat");
    ASSERT_TRUE(person::clickOn(shown(QStringLiteral("routineRunNow"))));
    ASSERT_TRUE(settleUntil([&] { return ollamaServer.held() > 0; }, kHeldWait)) << "Run now asks the model";
    ollamaServer.release();
    ASSERT_TRUE(settleUntil(
        [&] {
            return model->place().kind() == Place::Kind::report && model->place() != Place::report(older);
        },
        kHeldWait))
        << "the newer report did not open";
    settle();
    const std::vector<ReportRun> runs = model->runs(routineID);
    ASSERT_FALSE(runs.empty());
    const QString newest = runs.front().id;
    ASSERT_NE(newest, older);
    EXPECT_EQ(model->place(), Place::report(newest));
    EXPECT_TRUE(person::focusLandsInView()) << "on the report";
    EXPECT_TRUE(model->readyReports().isEmpty()) << "an older report is still said to be ready";

    click(QStringLiteral("routines"));
    settle();
    EXPECT_FALSE(shown(QStringLiteral("routineReady-") + routineID))
        << "the row still says a report is ready";
    click(QStringLiteral("home"));
    settle();
    QWidget* card = shown(QStringLiteral("reportCard-") + newest);
    ASSERT_TRUE(card) << "no Home card for the newer report";
    EXPECT_FALSE(shown<kit::ReadyMark>(QStringLiteral("reportReady"))) << "a ready mark is left on Home";
    EXPECT_FALSE(card->accessibleName().startsWith(kit::ReadyMark::text()))
        << card->accessibleName().toStdString();
    person::saveShot(window.get(), QStringLiteral("journeys/ran-again-home-") +
                                       (GetParam().dark ? QStringLiteral("dark") : QStringLiteral("light")));
}

TEST_P(TypingJourney, EveryCharacterLandsWhereItWasTypedWhileWorkFinishes) {
    const TypingCase& c = GetParam();
    launch();
    if (HasFatalFailure()) return;
    startWork();
    if (HasFatalFailure()) return;

    QPointer<QWidget> field = goToField();
    ASSERT_TRUE(field);
    const QString kept = held(field);
    const Place there = model->place();
    QWidget* page = window->currentPage();
    type(kBefore);
    if (HasFatalFailure()) return;
    letGo();
    if (HasFatalFailure()) return;
    // Typing goes on while the work finishes; then a little more after.
    type(kWhile);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(settleUntil([&] { return finished(); }, kHeldWait)) << "the work never finished";
    settle();
    type(kAfter);
    if (HasFatalFailure()) return;

    ASSERT_TRUE(field) << "the field went";
    EXPECT_EQ(held(field), kept + kBefore + kWhile + kAfter);
    EXPECT_EQ(QApplication::focusWidget(), field.data())
        << "the keyboard is on " << focuswalk::describe(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(model->place(), there) << "the page changed";
    EXPECT_EQ(window->currentPage(), page);
    EXPECT_EQ(QApplication::activeWindow(), window.get()) << "another window took the keys";
    EXPECT_TRUE(openedPages.empty()) << "a page window opened by itself";
    if (c.field == Field::labName) {
        // Stored as typed, every key a save.
        for (const LabExperiment& t : model->labExperiments()) {
            if (t.id == draft->id) {
                EXPECT_EQ(t.name, kept + kBefore + kWhile + kAfter);
            }
        }
    }
    if (onTheRoutine()) {
        const std::optional<ReportRoutine> stored = model->routine(routineID);
        ASSERT_TRUE(stored);
        EXPECT_EQ(c.field == Field::routineGoal ? stored->goal : stored->name,
                  kept + kBefore + kWhile + kAfter)
            << "the routine does not keep what was typed";
        // Where the person stayed, the report waits under its row.
        person::saveShot(window.get(), QStringLiteral("journeys/typed-on-the-routine-%1-%2")
                                           .arg(c.field == Field::routineGoal ? QStringLiteral("goal")
                                                                              : QStringLiteral("name"),
                                                c.dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
    if (c.work != Work::runNow) return;

    // The report waits, stored; its routine's row and its Home card say so.
    const std::optional<QString> ready = model->readyReport(routineID);
    ASSERT_TRUE(ready) << "the report does not wait to be opened";
    ASSERT_TRUE(model->run(*ready));
    QFile book(path(ReportBook::fileName));
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    EXPECT_TRUE(book.readAll().contains(ready->toUtf8())) << "the run is not in the stored book";

    click(QStringLiteral("routines"));
    settle();
    QWidget* line = shown(QStringLiteral("routineReady-") + routineID);
    ASSERT_TRUE(line) << "the routine's row says nothing";
    EXPECT_TRUE(line->findChild<kit::ReadyMark*>()) << "no ready mark under the routine's row";
    readyWordsRead();
    // Their pictures in both looks and sizes, once.
    if (c.field == Field::chatQuestion)
        person::saveLooks(window.get(), QStringLiteral("journeys/ready-routine-row"));
    click(QStringLiteral("home"));
    settle();
    QWidget* card = shown(QStringLiteral("reportCard-") + *ready);
    ASSERT_TRUE(card) << "no Home card for the report";
    EXPECT_TRUE(card->findChild<kit::ReadyMark*>()) << "no ready mark on its Home card";
    EXPECT_TRUE(card->accessibleName().startsWith(kit::ReadyMark::text()))
        << card->accessibleName().toStdString();
    readyWordsRead();
    if (c.field == Field::chatQuestion)
        person::saveLooks(window.get(), QStringLiteral("journeys/ready-home-card"));

    // Opened from the one or the other, by the keyboard; or, on the
    // routine's own page, "Run now" pressed again and waited for.
    if (onTheRoutine()) {
        runNowAgainOpensTheNewest(*ready);
    } else if (c.field == Field::chatQuestion) {
        click(QStringLiteral("routines"));
        settle();
        line = shown(QStringLiteral("routineReady-") + routineID);
        ASSERT_TRUE(line);
        opensTheReport(line->findChild<QWidget*>(QStringLiteral("routineOpenReady")), *ready);
    } else {
        // Home was made anew in each look.
        opensTheReport(shown(QStringLiteral("reportCard-") + *ready), *ready);
    }
    EXPECT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Finishing, TypingJourney,
    testing::Values(TypingCase{"runNowWhileTypingAQuestion", Field::chatQuestion, Work::runNow, false},
                    TypingCase{"runNowWhileNamingADraft", Field::labName, Work::runNow, true},
                    TypingCase{"runNowWhileTypingItsGoal", Field::routineGoal, Work::runNow, false},
                    TypingCase{"runNowWhileNamingItsCopy", Field::routineName, Work::runNow, true},
                    TypingCase{"answerOfAnotherChatWhileNamingADraft", Field::labName, Work::answer, false},
                    TypingCase{"pageWhileTypingAnotherQuestion", Field::chatQuestion, Work::page, true},
                    TypingCase{"pageWhileNamingADraft", Field::labName, Work::page, false},
                    TypingCase{"labReadingWhileTypingAQuestion", Field::chatQuestion, Work::labReading, true},
                    TypingCase{"scheduledRunWhileTypingAQuestion", Field::chatQuestion, Work::scheduledRun,
                               false},
                    TypingCase{"syncWhileNamingADraft", Field::labName, Work::sync, true}),
    [](const testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

// On the routine's own page the person waits for the report: it opens there
// as soon as it is stored, with the keyboard on its first control.
class RunNowAtHome : public HeldModelJourney {};

TEST_F(RunNowAtHome, OnTheRoutinesOwnPageTheReportOpensAtOnce) {
    start(nightsCutLastMonth(now.date()), false, false);
    holdRunNow();
    if (HasFatalFailure()) return;
    const QString month = monthInReview();
    ASSERT_EQ(model->place(), Place::routines());
    ollamaServer.release();
    ASSERT_TRUE(settleUntil([&] { return model->place().kind() == Place::Kind::report; }, kHeldWait))
        << "the report did not open";
    settle();
    ASSERT_FALSE(model->runs(month).empty());
    EXPECT_EQ(model->place(), Place::report(model->runs(month).front().id));
    EXPECT_TRUE(model->readyReports().isEmpty());
    EXPECT_TRUE(person::focusLandsInView()) << "on the report";
}

} // namespace
} // namespace vitrel::test::typing
