/*
 * Opens a Lab test's detail page and its sheets against scripted model replies, then checks what
 * the screen shows, what text went to the model and which replies were stored. A fixture test
 * usually builds the model, saves one or more tests, sets the canned reply, opens the page and
 * shows a test by id, in that order. From there it clicks widgets by object name and waits for the
 * answer, which arrives later. Two checks of the sheets run once in light and once in dark, and
 * two plain tests at the end check the text helpers with no page at all.
 */
#include "LabDetailFixture.h"

#include "app/FocusWalk.h"

#include "app/kit/format/HealthFormat.h"
#include "app/model/LabContextModel.h"
#include "app/model/LabDetailText.h"
#include "app/pages/lab/LabDetailWidgets.h"
#include "app/pages/lab/LabSheets.h"
#include "lab/LabFreeze.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <utility>

namespace vitrel::test {
namespace {

// Adds request recording and short lookups to the page fixture. The lookups read through the store
// by test id, so a test must be saved before its replies, receipt or counted days can be asked
// for.
class LabReadingsTest : public LabDetailFixture {
protected:
    QStringList sent; // the user text of every model request

    // The ready test stored, then stored again with a note on a day with the
    // change and one on a day without.
    LabExperiment readyWithTwoNotes(AppModel& m) {
        // The test is saved twice because countedDay works on the stored copy: the first save
        // makes the READY result available, and only then can the notes be dated on days that
        // count. The second save stores the notes under the same id.
        LabExperiment t = ready();
        m.saveLab(t);
        t.notes = {LabNote{QStringLiteral("a"), countedDay(QStringLiteral("READY"), LabPart::with),
                           QStringLiteral("Late dinner out with friends")},
                   LabNote{QStringLiteral("b"), countedDay(QStringLiteral("READY"), LabPart::without),
                           QStringLiteral("Travel day, long flight")}};
        m.saveLab(t);
        return t;
    }

    // Puts a recorder around the scripted answer. The wrapper goes on after makeWithData, so it
    // holds the answer function in place by then. Call it once in a test: a second call would wrap
    // the wrapper and list each request twice.
    AppModel& makeScripted() {
        AppModel& m = makeWithData();
        m.boards();
        const AppModel::AnswerFunction scripted = answer;
        // The parameters are taken by value so that they live in the coroutine's own frame across
        // the await. The captures live in the closure object instead, so that object has to
        // outlast a reply still on its way.
        answer = [this, scripted](AdvisorRequest r, AdvisorModelKind k,
                                  std::optional<QString> key) -> QCoro::Task<AdvisorResult<AdvisorAnswer>> {
            // Recorded before the await, so a delayed reply already shows up here as sent, and
            // before r is moved from, which could leave its text empty.
            sent << r.user;
            co_return co_await scripted(std::move(r), std::move(k), std::move(key));
        };
        return m;
    }
    // A null result means that no such button is there. The tests use this both to wait for a
    // button and to check that one is absent.
    QPushButton* buttonNamed(const QString& name) { return find<QPushButton>(name); }
    // Returns a copy, so the list a test holds does not change when another reply is saved later.
    std::vector<LabReply> replies(const QString& id) { return stored(id).replies; }
    // Builds the full receipt of the stored test as it stands at the fixture's time. The last
    // argument is false here; the request about the days so far is hashed from the receipt made
    // with true, so the two texts must not be swapped.
    QString receiptOf(const QString& id) {
        const LabExperiment& t = stored(id);
        return model->labReceiptText(t, model->labResult(t, now), false);
    }
    // A counted day of the test's result on that side.
    QString countedDay(const QString& id, LabPart part, int skip = 0) {
        // Walks the result's days in order and uses up skip only on days that match, because the
        // checks before it cut the test short. With skip 1, the first matching day sees 1 and is
        // passed over, and the second sees 0 and is returned.
        const LabResult r = model->labResult(stored(id), now);
        for (const LabDay& d : r.days)
            if (d.state.state == LabDayState::Case::counted && d.part == part && skip-- == 0) return d.date;
        // Marks the test as failed but lets it run on, since a function that returns a value
        // cannot use the ASSERT macros. The caller then gets an empty date.
        ADD_FAILURE() << "no counted day";
        return {};
    }
};

// Holds no digits, so the check for numbers of the model's own finds nothing to refuse.
const QString kPlain = QStringLiteral("HRV was about the same on both sides.");

// Follows one explanation from the click through the request and the stored reply to the box on
// the page, then leaves and comes back without asking again.
TEST_F(LabReadingsTest, ACheckedExplanationIsShownAndKept) {
    AppModel& m = makeScripted();
    m.saveLab(ready());
    reply = kPlain;
    open(m);
    show(QStringLiteral("READY"));
    ASSERT_TRUE(until([&] { return buttonNamed(QStringLiteral("explain")) != nullptr; }));
    EXPECT_EQ(buttonNamed(QStringLiteral("explain"))->text(), QStringLiteral("Explain this"));
    // Worked out before the click, so the request and the stored hash are compared with the
    // receipt as it stood when the question was asked.
    const QString receipt = receiptOf(QStringLiteral("READY"));
    click(buttonNamed(QStringLiteral("explain")));
    ASSERT_TRUE(until([&] { return find(QStringLiteral("explanationBox")) != nullptr; }));
    ASSERT_EQ(sent.size(), 1);
    // The whole message is compared, not just a part: the receipt under its heading, then the
    // task, then the question. Any change to the wording of the request fails here.
    EXPECT_EQ(sent[0], QStringLiteral("Health data:\n") + receipt +
                           QStringLiteral("\n\nExplain this result in one paragraph.\n\nQuestion: Explain this."));
    const std::vector<LabReply> kept = replies(QStringLiteral("READY"));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].kind, LabReply::Kind::explain);
    EXPECT_TRUE(kept[0].shown);
    EXPECT_FALSE(kept[0].cloud);
    EXPECT_EQ(kept[0].model, AdvisorModelKind::apple().menuTitle());
    EXPECT_EQ(kept[0].prompt, QStringLiteral("lab-explain-3"));
    // The hash ties the reply to the exact receipt text it was made from, so a reply can be
    // matched to its receipt without storing the text twice.
    EXPECT_EQ(kept[0].receiptHash, LabFreeze::hash(receipt));
    EXPECT_EQ(text(QStringLiteral("explanation")), kPlain);
    EXPECT_TRUE(text(QStringLiteral("explanationChecked")).endsWith(QStringLiteral(", on this computer")));
    // The label changes once an explanation is on the page. A refused reply leaves it at "Explain
    // this", as the next test checks.
    EXPECT_EQ(buttonNamed(QStringLiteral("explain"))->text(), QStringLiteral("Explain again"));
    // Another visit shows the kept reply again.
    show(QStringLiteral("END"));
    m.saveLab(ended());
    show(QStringLiteral("READY"));
    EXPECT_EQ(text(QStringLiteral("explanation")), kPlain);
}

// A refused reply still goes into the store, marked as not shown, so there is a record of it. The
// page puts a refusal in place of the explanation and keeps the first label on the button.
TEST_F(LabReadingsTest, AReplyWithANumberOfItsOwnIsKeptButNeverShown) {
    AppModel& m = makeScripted();
    m.saveLab(ready());
    // The refusal rests on 99 not being a number on the receipt. If the sample data ever brought a
    // 99 into it, this reply could pass.
    reply = QStringLiteral("HRV rose by 99 ms.");
    open(m);
    show(QStringLiteral("READY"));
    ASSERT_TRUE(until([&] { return buttonNamed(QStringLiteral("explain")) != nullptr; }));
    click(buttonNamed(QStringLiteral("explain")));
    ASSERT_TRUE(until([&] { return find(QStringLiteral("explainRefusal")) != nullptr; }));
    EXPECT_EQ(text(QStringLiteral("explainRefusal")), QStringLiteral("Could not explain this without adding a number."));
    EXPECT_FALSE(find(QStringLiteral("explanationBox")));
    ASSERT_EQ(replies(QStringLiteral("READY")).size(), 1u);
    EXPECT_FALSE(replies(QStringLiteral("READY"))[0].shown);
    EXPECT_EQ(buttonNamed(QStringLiteral("explain"))->text(), QStringLiteral("Explain this"));
}

// The model that answered is the one asked, even when the choice changes
// while the reply is on its way.
TEST_F(LabReadingsTest, AKeptReplyNamesTheModelChosenWhenItWasAsked) {
    AppModel& m = makeScripted();
    m.saveLab(ready());
    reply = kPlain;
    // Holds the reply back long enough for the busy button to be checked and the model to be
    // switched while the answer is still out.
    delay = std::chrono::milliseconds(150);
    open(m);
    show(QStringLiteral("READY"));
    ASSERT_TRUE(until([&] { return buttonNamed(QStringLiteral("explain")) != nullptr; }));
    click(buttonNamed(QStringLiteral("explain")));
    // There is no wait after the click, so the button has to turn busy and disabled at once, not
    // when the reply comes in.
    EXPECT_EQ(buttonNamed(QStringLiteral("explain"))->text(), QStringLiteral("Explaining\u2026"));
    EXPECT_FALSE(buttonNamed(QStringLiteral("explain"))->isEnabled());
    m.setModel(AdvisorModelKind::ollama(QStringLiteral("llama3.1:8b")));
    ASSERT_TRUE(until([&] { return !replies(QStringLiteral("READY")).empty(); }));
    // The new choice was made before the reply was stored, so a name read at storing time would
    // give the wrong model. It has to be fixed when the question is asked.
    EXPECT_EQ(replies(QStringLiteral("READY"))[0].model, AdvisorModelKind::apple().menuTitle());
}

TEST_F(LabReadingsTest, AReadingOutlivesItsPage) {
    AppModel& m = makeScripted();
    m.saveLab(ready());
    reply = kPlain;
    delay = std::chrono::milliseconds(100);
    open(m);
    show(QStringLiteral("READY"));
    ASSERT_TRUE(until([&] { return buttonNamed(QStringLiteral("explain")) != nullptr; }));
    click(buttonNamed(QStringLiteral("explain")));
    // Leaves the detail page while the answer is still 100 ms away. The reply must then be saved
    // without touching the widgets that asked for it.
    page->state().setScreen(LabScreen::home());
    // Widgets dropped with deleteLater are destroyed only when this kind of event is delivered.
    // Sending it by hand makes sure they are gone before the reply arrives, which is the case
    // under test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(until([&] { return !replies(QStringLiteral("READY")).empty(); }));
    EXPECT_TRUE(replies(QStringLiteral("READY"))[0].shown);
}

TEST_F(LabReadingsTest, ACloudModelAsksForConsentBeforeTheReceiptLeaves) {
    // The key is in the keyring before the model is built and before the cloud choice is made, so
    // it is there whenever it is looked up.
    keyring->items[{QStringLiteral("vitrel.test"), QStringLiteral("anthropic")}] = "sk-test";
    AppModel& m = makeScripted();
    m.setModel(AdvisorModelKind::anthropic());
    m.saveLab(ready());
    reply = kPlain;
    open(m);
    show(QStringLiteral("READY"));
    ASSERT_TRUE(until([&] { return buttonNamed(QStringLiteral("explain")) != nullptr; }));
    click(buttonNamed(QStringLiteral("explain")));
    // With a cloud model the click only raises a pending question. The empty list of sent requests
    // shows that nothing has gone out at this point, and confirmPending is what lets the request
    // go.
    ASSERT_TRUE(until([&] { return m.pending().has_value(); }));
    EXPECT_EQ(m.pending()->question, QStringLiteral("Explain this Lab result"));
    EXPECT_TRUE(sent.isEmpty());
    m.confirmPending();
    ASSERT_TRUE(until([&] { return !replies(QStringLiteral("READY")).empty(); }));
    EXPECT_TRUE(replies(QStringLiteral("READY"))[0].cloud);
    // A cloud reply is signed with the model's name, where a reply from the local model ends with
    // "on this computer".
    EXPECT_TRUE(text(QStringLiteral("explanationChecked")).endsWith(AdvisorModelKind::anthropic().menuTitle()));
}

TEST_F(LabReadingsTest, AFollowUpComparesWithTheTryItCameFrom) {
    AppModel& m = makeScripted();
    m.saveLab(ready());
    // The follow-up is a copy of the ready test with its own id, tied to the first by basedOn, and
    // one with-day left out. READY has to be stored by now, since that day is taken from its
    // result.
    LabExperiment child = ready();
    child.id = QStringLiteral("CHILD");
    child.name = QStringLiteral("Without travel");
    child.basedOn = QStringLiteral("READY");
    child.excludeDates = {countedDay(QStringLiteral("READY"), LabPart::with)};
    m.saveLab(child);
    reply = QStringLiteral("Both results point the same way.");
    open(m);
    show(QStringLiteral("CHILD"));
    EXPECT_EQ(text(QStringLiteral("parentHeadline")), m.labResult(stored(QStringLiteral("READY")), now).headline);
    ASSERT_TRUE(until([&] { return buttonNamed(QStringLiteral("compare")) != nullptr; }));
    click(buttonNamed(QStringLiteral("compare")));
    ASSERT_TRUE(until([&] { return find(QStringLiteral("comparison")) != nullptr; }));
    // The reply names no number, so it passes the check and is shown word for word.
    EXPECT_EQ(text(QStringLiteral("comparison")), reply);
    EXPECT_TRUE(sent[0].contains(QStringLiteral("Compare these two results in one paragraph.")));
    EXPECT_EQ(replies(QStringLiteral("CHILD")).back().kind, LabReply::Kind::compare);
    // Without its parent the follow-up offers no comparison.
    m.deleteLab(QStringLiteral("READY"));
    // Nothing is waited for after the delete: the button and the headline must be gone from the
    // open page by the time deleteLab returns.
    EXPECT_FALSE(buttonNamed(QStringLiteral("compare")));
    EXPECT_FALSE(find(QStringLiteral("parentHeadline")));
}

// While a test is still running, the page offers a question about its days in place of an
// explanation. The request tells the model to keep the watched number out of its reply.
TEST_F(LabReadingsTest, TheStewardCardAsksAboutTheDaysSoFar) {
    AppModel& m = makeScripted();
    m.saveLab(running());
    reply = QStringLiteral("Most days so far came in.");
    open(m);
    show(QStringLiteral("RUN"));
    EXPECT_FALSE(buttonNamed(QStringLiteral("explain"))); // no model group before the result
    ASSERT_TRUE(until([&] { return buttonNamed(QStringLiteral("askDays")) != nullptr; }));
    click(buttonNamed(QStringLiteral("askDays")));
    ASSERT_TRUE(until([&] { return find(QStringLiteral("stewardReply")) != nullptr; }));
    EXPECT_TRUE(sent[0].contains(QStringLiteral("Do not mention the watched number.")));
    EXPECT_EQ(replies(QStringLiteral("RUN")).back().kind, LabReply::Kind::days);
    // The stored hash must come from the receipt made with the last argument true, which is the
    // form for a test without a result yet. A hash of the full receipt would not match.
    const LabExperiment& t = stored(QStringLiteral("RUN"));
    EXPECT_EQ(replies(QStringLiteral("RUN")).back().receiptHash,
              LabFreeze::hash(m.labReceiptText(t, m.labResult(t, now), true)));
}

TEST_F(LabReadingsTest, WithoutAReadyModelOnlyAskAboutThisRemains) {
    AppModel& m = makeScripted();
    // With this note set, the on-device model does not count as ready, so the buttons that need a
    // model must stay away.
    m.setAppleNote(QStringLiteral("No on-device model."));
    LabExperiment t = ready();
    // The test gets a note so that a missing "readNotes" button cannot be put down to there being
    // no notes to read.
    t.notes = {LabNote{QStringLiteral("n"), day(3), QStringLiteral("x")}};
    m.saveLab(t);
    open(m);
    show(QStringLiteral("READY"));
    // The other tests wait for the model buttons to appear. Here the event loop gets a turn first,
    // so that a button added late would be caught by the checks for absence.
    QCoreApplication::processEvents();
    EXPECT_FALSE(buttonNamed(QStringLiteral("explain")));
    EXPECT_FALSE(buttonNamed(QStringLiteral("readNotes")));
    EXPECT_TRUE(buttonNamed(QStringLiteral("askAbout")));
    EXPECT_TRUE(buttonNamed(QStringLiteral("runAgain")));
    EXPECT_TRUE(buttonNamed(QStringLiteral("receipt")));
}

TEST_F(LabReadingsTest, AskAboutThisStartsAChatOverTheTestsDays) {
    AppModel& m = makeScripted();
    m.saveLab(ready());
    open(m);
    LabDetail* detail = show(QStringLiteral("READY"));
    // The dates are taken from the result and put through the app's own formatter, so the expected
    // question follows the sample data. It is checked against the page's model first and then as
    // the first message of the new chat.
    const LabResult result = m.labResult(stored(QStringLiteral("READY")), now);
    const QString question = detail->model().question(result);
    EXPECT_EQ(question, QStringLiteral("What else changed between ") +
                            kit::HealthFormat::day(result.firstDay) + QStringLiteral(" and ") +
                            kit::HealthFormat::day(result.lastDay) +
                            QStringLiteral(" that could go with a different HRV in my data?"));
    click(buttonNamed(QStringLiteral("askAbout")));
    ASSERT_TRUE(until([&] { return m.active() && !m.active()->messages.isEmpty(); }));
    EXPECT_EQ(m.active()->messages.front().content, question);
}

TEST_F(LabReadingsTest, TheNoteSheetAddsATrimmedNoteOrNothing) {
    AppModel& m = makeScripted();
    m.saveLab(running());
    open(m);
    show(QStringLiteral("RUN"));
    EXPECT_EQ(text(QStringLiteral("notesHint")), LabDetailText::notesHint);
    click(find(QStringLiteral("addNote")));
    auto* sheet = find<QDialog>(QStringLiteral("noteSheet"));
    ASSERT_TRUE(sheet);
    // Only the outer blanks go: the two spaces in front and the space and line breaks at the end
    // are cut, while the break between the two lines stays.
    find<QPlainTextEdit>(QStringLiteral("noteField"))->setPlainText(QStringLiteral("  Late dinner\nwith wine \n\n"));
    click(find(QStringLiteral("noteAdd")));
    ASSERT_EQ(stored(QStringLiteral("RUN")).notes.size(), 1u);
    EXPECT_EQ(stored(QStringLiteral("RUN")).notes[0].text, QStringLiteral("Late dinner\nwith wine"));
    EXPECT_EQ(stored(QStringLiteral("RUN")).notes[0].date, QStringLiteral("2026-12-14"));
    EXPECT_EQ(text(QStringLiteral("noteText")), QStringLiteral("Late dinner\nwith wine"));
    click(find(QStringLiteral("addNote")));
    // Three spaces trim to an empty text, so pressing "Add" must leave the count at one.
    find<QPlainTextEdit>(QStringLiteral("noteField"))->setPlainText(QStringLiteral("   "));
    click(find(QStringLiteral("noteAdd")));
    EXPECT_EQ(stored(QStringLiteral("RUN")).notes.size(), 1u);
}

TEST_F(LabReadingsTest, TheReceiptSheetShowsLinesRepliesAndHistory) {
    AppModel& m = makeScripted();
    LabExperiment t = ready();
    m.saveLab(t);
    // Two reruns give the history list rows to show beyond the first result.
    m.rerunLab(t.id);
    m.rerunLab(t.id);
    // The reply is built by hand and not asked for, so the sheet has a refused one to list. The
    // model kind is the only thing given here that says cloud, so the word in the reply's line has
    // to come from it.
    LabReply refused = LabDetailModel::keptReply(LabReply::Kind::explain, QStringLiteral("It is 99."),
                                                 QStringLiteral("r"), false, AdvisorModelKind::anthropic(),
                                                 QStringLiteral("lab-explain-3"), QStringLiteral("2026-12-01T10:00:00Z"));
    m.saveLabReply(refused, t.id);
    open(m);
    show(QStringLiteral("READY"));
    click(buttonNamed(QStringLiteral("receipt")));
    auto* sheet = find<LabReceiptSheet>(QStringLiteral("receiptSheet"));
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(text(QStringLiteral("receiptHeader")).startsWith(QStringLiteral("Kept since ")));
    EXPECT_TRUE(text(QStringLiteral("receiptHeader")).endsWith(QStringLiteral(" \u00B7 receipt v2")));
    EXPECT_FALSE(all(QStringLiteral("receiptId")).isEmpty());
    // Every id is read whole in its column.
    for (QLabel* id : all<QLabel>(QStringLiteral("receiptId")))
        EXPECT_GE(id->width(), id->fontMetrics().horizontalAdvance(id->text())) << id->text().toStdString();
    EXPECT_EQ(text(QStringLiteral("replyCheck")), QStringLiteral("Not shown \u00B7 a number was not on the receipt"));
    EXPECT_TRUE(text(QStringLiteral("replyMeta")).startsWith(AdvisorModelKind::anthropic().menuTitle() +
                                                              QStringLiteral(" \u00B7 cloud \u00B7 lab-explain-3")));
    // The count is read from the sheet and only a lower bound is set. What matters is the step
    // below: one press of "receiptRerun" adds exactly one row while the sheet stays open.
    const qsizetype rows = all(QStringLiteral("historyWhen")).size();
    EXPECT_GE(rows, 2);
    click(find(QStringLiteral("receiptRerun")));
    EXPECT_EQ(all(QStringLiteral("historyWhen")).size(), rows + 1);
    click(find(QStringLiteral("receiptRaw")));
    // The raw view must be the same text that goes to the model, character for character.
    EXPECT_EQ(text(QStringLiteral("receiptText")), receiptOf(QStringLiteral("READY")));
    click(find(QStringLiteral("sheetDone")));
    EXPECT_FALSE(find(QStringLiteral("receiptSheet")));
}

TEST_F(LabReadingsTest, TwoTriesOfOneQuestionStandSideBySide) {
    AppModel& m = makeScripted();
    // The ended and the ready test ask the same question, so the page treats them as two tries of
    // it. With only one of them stored there would be nothing to set side by side.
    m.saveLab(ended());
    m.saveLab(ready());
    open(m);
    show(QStringLiteral("READY"));
    ASSERT_TRUE(find(QStringLiteral("repeatPanel")));
    EXPECT_EQ(all(QStringLiteral("tryLine")).size(), 2);
    click(find(QStringLiteral("openRepeat")));
    ASSERT_TRUE(find(QStringLiteral("repeatSheet")));
    EXPECT_EQ(all(QStringLiteral("tryColumn")).size(), 2);
    // Both tries get a column, but only the one whose page is open carries this mark.
    EXPECT_EQ(all(QStringLiteral("thisOne")).size(), 1);
    EXPECT_EQ(all(QStringLiteral("miniStrip")).size(), 2);
    // Two tries make a single pair, so there is one line about the days they share.
    ASSERT_EQ(all(QStringLiteral("pairLine")).size(), 1);
    EXPECT_TRUE(text(QStringLiteral("pairLine")).startsWith(QStringLiteral("Try 1 and Try 2: ")));
    click(find(QStringLiteral("repeatAgain")));
    // "Again" leads to the wizard, where a new try is set up; it does not store one by itself.
    EXPECT_EQ(page->state().screen().kind, LabScreen::Kind::wizard);
}

TEST_F(LabReadingsTest, TheContextSheetReadsTheTickedNotesAndLeavesTheirDaysOut) {
    AppModel& m = makeScripted();
    m.saveLab(ready());
    // The first and second counted with-days. Two separate days are needed to see that the
    // proposal keeps both and that the copy leaves both out.
    const QString d1 = countedDay(QStringLiteral("READY"), LabPart::with, 0);
    const QString d2 = countedDay(QStringLiteral("READY"), LabPart::with, 1);
    LabExperiment t = stored(QStringLiteral("READY"));
    // The notes are stored out of order on purpose, and the last one is dated outside the test, so
    // sorting and side labels are both put to work.
    t.notes = {LabNote{QStringLiteral("b"), d1, QStringLiteral("Late dinner out")},
               LabNote{QStringLiteral("a"), d2, QStringLiteral("Another late dinner")},
               LabNote{QStringLiteral("c"), day(200), QStringLiteral("Long ago")}};
    m.saveLab(t);
    // The object sits behind the word "Here:", so the reader has to find it inside other text. The
    // first date comes with a fragment whose case differs from the note, the other two have none,
    // and the third lies outside the test.
    reply = QStringLiteral("Here: {\"label\":\"Late dinners\",\"dates\":[{\"date\":\"%1\",\"fragment\":\"late "
                           "dinner\"},{\"date\":\"%2\"},{\"date\":\"%3\"}],\"unclear\":\"how late\"}")
                .arg(d1, d2, day(200));
    open(m);
    show(QStringLiteral("READY"));
    ASSERT_TRUE(until([&] { return buttonNamed(QStringLiteral("readNotes")) != nullptr; }));
    click(buttonNamed(QStringLiteral("readNotes")));
    auto* sheet = find<LabContextSheet>(QStringLiteral("contextSheet"));
    ASSERT_TRUE(sheet);
    const QList<QCheckBox*> ticks = all<QCheckBox>(QStringLiteral("noteTick"));
    ASSERT_EQ(ticks.size(), 3);
    EXPECT_TRUE(std::all_of(ticks.begin(), ticks.end(), [](QCheckBox* c) { return c->isChecked(); }));
    const QList<QLabel*> sides = all<QLabel>(QStringLiteral("noteSide"));
    // The note stored last comes first on the sheet, because the list is sorted by day and this
    // one is the oldest.
    EXPECT_TRUE(sides[0]->text().endsWith(QStringLiteral("outside the test")));
    EXPECT_EQ(text(QStringLiteral("coverageLine")).left(9), QStringLiteral("Notes on "));
    EXPECT_EQ(find<QPushButton>(QStringLiteral("contextRead"))->text(), QStringLiteral("Read the ticked notes"));
    click(find(QStringLiteral("contextRead")));
    ASSERT_TRUE(until([&] { return find(QStringLiteral("proposalCard")) != nullptr; }));
    EXPECT_EQ(text(QStringLiteral("proposalLabel")), QStringLiteral("Late dinners"));
    EXPECT_EQ(all(QStringLiteral("dayKeep")).size(), 2); // the day outside the test is dropped
    EXPECT_EQ(find<QPushButton>(QStringLiteral("contextRead"))->text(), QStringLiteral("Read again"));
    // Tab reads the sheet made anew top to bottom: the notes, the days, then "Read again" and "Done".
    const FocusWalk walk = walkFocus(sheet);
    // Only complaints about order are picked out here. The walk over all sheets further down
    // checks the rest.
    const QStringList outOfOrder = walk.problems.filter(QStringLiteral(": Tab comes to it from "));
    EXPECT_TRUE(outOfOrder.isEmpty()) << outOfOrder.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(walk.stops.isEmpty());
    EXPECT_TRUE(walk.stops.last().contains(QStringLiteral("sheetDone")))
        << walk.stops.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(sent[0].contains(QStringLiteral("Question: Name one context, as JSON.")));
    const LabReply kept = replies(QStringLiteral("READY")).back();
    EXPECT_EQ(kept.kind, LabReply::Kind::context);
    EXPECT_EQ(kept.prompt, QStringLiteral("lab-context-1"));
    EXPECT_TRUE(kept.shown);
    click(find(QStringLiteral("contextLeaveOut")));
    EXPECT_EQ(m.labExperiments().size(), 2u);
    // The leave-out copy is expected at the front of the list, before the test it was made from.
    const LabExperiment& copy = m.labExperiments().front();
    // The proposed label is added to the name in lower case: "Late dinners" becomes "without late
    // dinners".
    EXPECT_EQ(copy.name, QStringLiteral("Magnesium, looking back, without late dinners"));
    // The left-out days are stored in order of date. Dates written year first sort the same as
    // text and as time, so min and max put them right whichever day came first.
    EXPECT_EQ(copy.excludeDates, (QStringList{std::min(d1, d2), std::max(d1, d2)}));
    EXPECT_EQ(page->state().screen(), LabScreen::detail(copy.id));
    EXPECT_FALSE(find(QStringLiteral("contextSheet")));
}

TEST_F(LabReadingsTest, AContextReplyThatCannotBeCheckedChangesNothing) {
    AppModel& m = makeScripted();
    LabExperiment t = ready();
    m.saveLab(t);
    t.notes = {LabNote{QStringLiteral("a"), countedDay(QStringLiteral("READY"), LabPart::with),
                       QStringLiteral("Late dinner")}};
    m.saveLab(t);
    // A "}" before the only "{" holds no object.
    reply = QStringLiteral("} \"label\":\"Late\" {");
    open(m);
    show(QStringLiteral("READY"));
    ASSERT_TRUE(until([&] { return buttonNamed(QStringLiteral("readNotes")) != nullptr; }));
    click(buttonNamed(QStringLiteral("readNotes")));
    click(find(QStringLiteral("contextRead")));
    ASSERT_TRUE(until([&] { return find(QStringLiteral("contextFailed")) != nullptr; }));
    EXPECT_FALSE(find(QStringLiteral("proposalCard")));
    // Like a refused explanation, the unreadable reply is kept and marked as not shown. There is
    // still just one test, so no copy was made from it.
    EXPECT_FALSE(replies(QStringLiteral("READY")).back().shown);
    EXPECT_EQ(m.labExperiments().size(), 1u);
    // Unticking every note leaves nothing to read.
    find<QCheckBox>(QStringLiteral("noteTick"))->setChecked(false);
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("contextRead"))->isEnabled());
}

TEST(LabCitedText, CitationsAreMarkedAndTheReplyStaysText) {
    // Mixes two citations with a piece of markup, so one string shows both that the brackets are
    // taken off and that the model's own tags are not obeyed.
    const QString reply = QStringLiteral("HRV was 52 ms [m.with] against 48 ms [m.without] <b>here</b>.");
    EXPECT_EQ(LabDetailText::citedPlain(reply), QStringLiteral("HRV was 52 ms m.with against 48 ms m.without <b>here</b>."));
    const QString html = LabDetailText::citedHtml(reply);
    // One coloured span for each of the two citations and no other.
    EXPECT_EQ(html.count(QStringLiteral("color:#007AFF")), 2);
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;here&lt;/b&gt;")));
    EXPECT_FALSE(html.contains(QStringLiteral("[m.with]")));
    EXPECT_EQ(LabDetailText::citedPlain(QStringLiteral("No numbers.")), QStringLiteral("No numbers."));
    // A citation at the very end has no text after it. This guards the last step, where the rest
    // of the string is empty.
    EXPECT_TRUE(LabDetailText::citedHtml(QStringLiteral("Ends on 5 [m.n]")).endsWith(QStringLiteral("m.n</span>")));
}

TEST(LabSheetTexts, RepliesHistoryTriesAndSides) {
    namespace T = LabDetailText;
    EXPECT_EQ(T::replyTitle(LabReply::Kind::days), QStringLiteral("Ask about the days so far"));
    EXPECT_EQ(T::replyCheck(true), QStringLiteral("Shown \u00B7 numbers checked"));
    // A time that cannot be read is given back as it came, not as an empty text.
    EXPECT_EQ(T::when(QStringLiteral("not a time")), QStringLiteral("not a time"));
    EXPECT_EQ(T::receiptHeader(std::nullopt),
              QStringLiteral("Worked out now. It is kept as it is once the test ends or its days are full."));
    LabRepeat::Group g;
    LabRepeat::Try a;
    a.id = QStringLiteral("A");
    a.firstDay = QStringLiteral("2026-03-03");
    a.lastDay = QStringLiteral("2026-03-30");
    a.device = QStringLiteral("Ring");
    a.metric.verdict = LabVerdict::moderate;
    a.metric.mixed = true;
    // Copied before the id changes, so both tries share days, device and verdict and differ only
    // in what is set next.
    LabRepeat::Try b = a;
    b.id = QStringLiteral("B");
    // A leave-out copy counts as part of the try it came from. That is why the id C is matched to
    // try B below, though no try in the group has that id.
    b.versions = {QStringLiteral("C")};
    g.tries = {a, b};
    EXPECT_EQ(T::tryLine(a, LabMetric::hrv), QStringLiteral("Moderate \u00B7 mixed")); // no middles: no device
    EXPECT_EQ(T::tryName(g, QStringLiteral("B")), QStringLiteral("Try 2"));
    // An id that is not in the group gets a general name instead of a number.
    EXPECT_EQ(T::tryName(g, QStringLiteral("Z")), QStringLiteral("A try"));
    EXPECT_TRUE(T::isThisTry(b, QStringLiteral("C")));
    EXPECT_EQ(T::trySpan(a), QStringLiteral("3 Mar \u2013 30 Mar"));
    EXPECT_EQ(T::versionsLine(1), QStringLiteral("1 leave-out copy of this try"));
    // The three numbers are the shared days, the days they are counted out of, and the days
    // between the tries, in the order the sentence uses them: 4, 14 and 6.
    EXPECT_EQ(T::pairLine(g, LabRepeat::Pair{"A", "B", 4, 14, 6}),
              QStringLiteral("Try 1 and Try 2: 4 of 14 days shared, 6 days apart."));
    EXPECT_TRUE(T::pairOverlaps(LabRepeat::Pair{"A", "B", 3, 10, 0}));
    // Zero of zero days is no overlap; three of ten, on the line above, is one.
    EXPECT_FALSE(T::pairOverlaps(LabRepeat::Pair{"A", "B", 0, 0, 0}));
    LabResult r;
    r.days = {LabDay{"2026-03-01", LabPart::with, LabDayState::counted(), 1},
              LabDay{"2026-03-02", LabPart::gap, LabDayState::gap(), std::nullopt}};
    EXPECT_EQ(T::sideTag(r, "2026-03-01"), QStringLiteral("with-day"));
    // A gap day is in the result but on neither side, so it reads "not counted". The date on the
    // next line is not among the days at all and reads "outside the test".
    EXPECT_EQ(T::sideTag(r, "2026-03-02"), QStringLiteral("not counted"));
    EXPECT_EQ(T::sideTag(r, "2026-02-01"), QStringLiteral("outside the test"));
    // Sorted by day, then by id within a day: c on 1 March comes first, then a and b, both on 2
    // March.
    const std::vector<LabNote> notes =
        T::notesByDay({{"b", "2026-03-02", ""}, {"c", "2026-03-01", ""}, {"a", "2026-03-02", ""}});
    EXPECT_EQ(notes[0].id, "c");
    EXPECT_EQ(notes[1].id, "a");
    // With both flags true, the title for a reading under way wins over "Read again".
    EXPECT_EQ(T::readTitle(true, true), QStringLiteral("Reading\u2026"));
}

// The sheets in light and dark, for a person to look at.
TEST_F(LabReadingsTest, PicturesOfTheSheets) {
    AppModel& m = makeScripted();
    m.saveLab(ended());
    LabExperiment t = readyWithTwoNotes(m);
    m.rerunLab(t.id);
    m.rerunLab(t.id);
    // The stored explanation gives the receipt sheet a reply to show in the picture. The receipt
    // is taken after the reruns, so it belongs to the test as it stands now.
    m.saveLabReply(LabDetailModel::keptReply(LabReply::Kind::explain, kPlain, receiptOf(t.id), true,
                                             AdvisorModelKind::apple(), QStringLiteral("lab-explain-3"),
                                             QStringLiteral("2026-12-14T09:00:00Z")),
                   t.id);
    reply = QStringLiteral("{\"label\":\"Late dinners\",\"dates\":[{\"date\":\"%1\",\"fragment\":\"Late dinner\"}],"
                           "\"test\":\"Try early dinners\"}")
                .arg(t.notes[0].date);
    const struct {
        const char* name;
        QPalette palette;
    } themes[] = {{"light", lightPalette()}, {"dark", darkPalette()}};
    // The palette belongs to the whole application, so it is kept here and put back at the end;
    // otherwise the dark one would carry over into later tests.
    const QPalette before = QApplication::palette();
    for (const auto& theme : themes) {
        // Sheets are windows of their own: they take the application's palette.
        QApplication::setPalette(theme.palette);
        open(m, 1100);
        page->setPalette(theme.palette);
        show(QStringLiteral("READY"));
        ASSERT_TRUE(until([&] { return buttonNamed(QStringLiteral("readNotes")) != nullptr; }));
        // Opens one sheet, takes its picture and closes it again. A failed ASSERT leaves only this
        // lambda, so the sheets after it are still tried.
        const auto save = [&](const QString& button, const QString& sheetName, const QString& file) {
            // A press of the button itself: the sheet before it was modal.
            find<QAbstractButton>(button)->click();
            auto* sheet = find<QDialog>(sheetName);
            ASSERT_TRUE(sheet) << sheetName.toStdString();
            if (sheetName == QStringLiteral("contextSheet")) {
                click(find(QStringLiteral("contextRead")));
                until([&] { return find(QStringLiteral("proposalCard")) != nullptr; });
            }
            // Lets waiting layout and paint work finish, so the picture shows the settled sheet.
            QCoreApplication::processEvents();
            const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lab-pages"));
            // Saving an image does not create folders, so the folder has to exist first. The files
            // are named by sheet and look, such as "sheet-receipt-light.png".
            QDir().mkpath(dir);
            EXPECT_TRUE(sheet->grab().save(
                QDir(dir).filePath(file + QStringLiteral("-") + QLatin1String(theme.name) + QStringLiteral(".png"))));
            // Closed and then cleared of queued deletions, so a later lookup by name cannot land
            // on the sheet just closed.
            sheet->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        save(QStringLiteral("receipt"), QStringLiteral("receiptSheet"), QStringLiteral("sheet-receipt"));
        save(QStringLiteral("openRepeat"), QStringLiteral("repeatSheet"), QStringLiteral("sheet-repeat"));
        save(QStringLiteral("readNotes"), QStringLiteral("contextSheet"), QStringLiteral("sheet-context"));
        save(QStringLiteral("addNote"), QStringLiteral("noteSheet"), QStringLiteral("sheet-note"));
        savePicture(QStringLiteral("detail-readings-") + QLatin1String(theme.name));
    }
    QApplication::setPalette(before);
}

// Tab walked once round each sheet of a test's page, in light and dark: every
// stop shows its focus, lies in view and has a name of its own for a reader
// ("Add a note" among them, its day and its box; and the question before a
// delete).
TEST_F(LabReadingsTest, EverySheetNamesEachStopAndShowsItsFocus) {
    AppModel& m = makeScripted();
    m.saveLab(ended());
    // Both kinds of day get a note, and with the ended test stored as well, each sheet in the list
    // below has a button that opens it.
    LabExperiment t = readyWithTwoNotes(m);
    reply = QStringLiteral("{\"label\":\"Late dinners\",\"dates\":[{\"date\":\"%1\",\"fragment\":\"Late "
                           "dinner\"}],\"test\":\"Try early dinners\"}")
                .arg(t.notes[0].date);
    const QPalette before = QApplication::palette();
    for (const auto& [look, palette] :
         {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        QApplication::setPalette(palette);
        open(m, 1100);
        page->setPalette(palette);
        show(QStringLiteral("READY"));
        ASSERT_TRUE(until([&] { return buttonNamed(QStringLiteral("readNotes")) != nullptr; }));
        for (const auto& [button, name] :
             {std::pair{"receipt", "receiptSheet"}, std::pair{"openRepeat", "repeatSheet"},
              std::pair{"readNotes", "contextSheet"}, std::pair{"addNote", "noteSheet"},
              std::pair{"deleteTest", "deleteConfirm"}}) {
            // Five sheets are walked in two looks by the same lines, so a failure needs the sheet
            // and look beside it to be told apart.
            SCOPED_TRACE(testing::Message() << name << " " << look);
            find<QAbstractButton>(QLatin1String(button))->click();
            auto* sheet = find<QDialog>(QLatin1String(name));
            ASSERT_TRUE(sheet);
            // The context sheet with the model's proposal: its days to keep too.
            if (sheet->objectName() == QLatin1String("contextSheet")) {
                click(find(QStringLiteral("contextRead")));
                ASSERT_TRUE(until([&] { return find(QStringLiteral("proposalCard")) != nullptr; }));
            }
            // Focus goes to widgets in a window that is on screen, so the walk must not start
            // before the sheet is exposed.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
            const FocusWalk walk = walkFocus(
                sheet, QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lab-pages")),
                QLatin1String(name) + QLatin1Char('-') + QLatin1String(look));
            // A walk that found no stops would also report no problems. The lower bound keeps such
            // an empty walk from passing.
            EXPECT_GE(walk.stops.size(), 2) << walk.stops.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(walk.problems.isEmpty())
                << walk.problems.join(QLatin1Char('\n')).toStdString() << "\n-- stops:\n"
                << walk.stops.join(QLatin1Char('\n')).toStdString();
            sheet->close();
            // The old sheet must be destroyed before the next button is pressed, for the same
            // reason as in the picture test.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    QApplication::setPalette(before);
}

} // namespace
} // namespace vitrel::test
