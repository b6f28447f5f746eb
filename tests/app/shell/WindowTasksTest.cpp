/*
 * Drives the main window over the test model and checks that the two stay in step: consent for a
 * pending send, corpus import, page requests, start-up dialogs, menus and the quit rule. Hooks are
 * filled in before open(), which hands them to the window's constructor. A test then changes the
 * model or presses a control, and checks both what the window shows and what the model holds.
 * Where the effect comes through the event loop, QTest::qWait(0) gives it a turn before the
 * checks.
 */
#include "WindowFixture.h"

#include "app/chat/PayloadSheet.h"
#include "app/shell/AppMenus.h"
#include "common/Settings.h"
#include "support/Printers.h"

#include <QDialog>
#include <QFile>
#include <QKeySequence>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

#include <sys/stat.h>

using namespace vitrel;
using namespace vitrel::test;

namespace {

class WindowTasksTest : public WindowFixture {
protected:
    // Built by hand with new ids on each call, so no chat stands behind it. The sheet's title,
    // "Send this to Openai?", depends on the provider set here.
    AppModel::PendingSend pendingSend(const QString& payload) {
        AppModel::PendingSend send;
        send.id = QUuid::createUuid();
        send.sessionID = QUuid::createUuid();
        send.question = QStringLiteral("How did I sleep?");
        send.payload = payload;
        send.provider = QStringLiteral("openai");
        send.report = true;
        send.model = AdvisorModelKind::openai();
        return send;
    }
};

} // namespace

TEST_F(WindowTasksTest, ConsentSheetShowsThePayloadAndClosingItCancels) {
    MainWindow& w = open();
    const QString payload =
        QStringLiteral("Facts for Morning:\n- sleep 7.2 h\n\nNo chart points, notes or raw days are sent.");
    // The result is kept, not awaited: the sheet is closed further down by this same test, so
    // waiting here would never end. It is also what later tells whether the waiting side was
    // resumed.
    auto wait = model->waitForReportConsent(pendingSend(payload));
    ASSERT_TRUE(model->pending().has_value());
    PayloadSheet* sheet = w.consentSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<QPlainTextEdit*>(QStringLiteral("payloadText"))->toPlainText(), payload);
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("payloadTitle"))->text(),
              QStringLiteral("Send this to Openai?"));

    sheet->close(); // the window's own close button
    // Gives a turn to whatever the close leaves to the event loop, such as a deferred deletion,
    // before the sheet is expected to be gone.
    QTest::qWait(0);
    EXPECT_FALSE(model->pending().has_value());
    EXPECT_TRUE(wait.resumed());
    EXPECT_EQ(w.consentSheet(), nullptr);

    // Send confirms; the sheet goes when the pending send does.
    auto second = model->waitForReportConsent(pendingSend(QStringLiteral("x")));
    ASSERT_TRUE(w.consentSheet());
    w.consentSheet()->findChild<QPushButton*>(QStringLiteral("payloadSend"))->click();
    QTest::qWait(0);
    EXPECT_FALSE(model->pending().has_value());
    EXPECT_TRUE(second.resumed());
    EXPECT_EQ(w.consentSheet(), nullptr);
}

TEST_F(WindowTasksTest, ClosingTheWindowWithTheSheetUpCancels) {
    open();
    auto wait = model->waitForReportConsent(pendingSend(QStringLiteral("x")));
    ASSERT_TRUE(window->consentSheet());
    // Destroys the window instead of closing the sheet. The model outlives it, so the pending send
    // must be cleared and its waiter resumed on the way out, or the waiter would hang with no
    // sheet left to answer it.
    window.reset();
    EXPECT_FALSE(model->pending().has_value());
    EXPECT_TRUE(wait.resumed());
}

TEST_F(WindowTasksTest, AChatQuestionWaitsForConsentOnTheSheet) {
    // A fixed reply in place of a real advisor, so a confirmed question ends with exactly two
    // messages: the question and "Fine."
    answer = [](AdvisorRequest, AdvisorModelKind,
                std::optional<QString>) -> QCoro::Task<AdvisorResult<AdvisorAnswer>> {
        co_return AdvisorAnswer{QStringLiteral("Fine."), QString(), QString()};
    };
    keyring->items[{QStringLiteral("vitrel.test"), QStringLiteral("anthropic")}] = "key-a";
    MainWindow& w = open();
    model->newChat();
    QTest::qWait(0);
    model->setModel(AdvisorModelKind::anthropic());
    model->setDraft(QStringLiteral("How did I sleep?"));
    // Returns while consent is still open. If sendAsk() waited for the person's choice, this would
    // block, as the buttons are pressed only afterwards.
    QCoro::waitFor(model->sendAsk());
    ASSERT_TRUE(model->pending().has_value());
    ASSERT_TRUE(w.consentSheet());
    EXPECT_EQ(w.consentSheet()->payload(), model->pending()->payload);
    EXPECT_EQ(w.consentSheet()->findChild<QLabel*>(QStringLiteral("payloadExplanation"))->text(),
              PayloadSheet::explanation(false));

    w.consentSheet()->findChild<QPushButton*>(QStringLiteral("payloadCancel"))->click();
    EXPECT_FALSE(model->pending().has_value());
    EXPECT_EQ(model->draft(), QStringLiteral("How did I sleep?")); // Cancel keeps the question

    // Works without typing again because Cancel left the draft in place.
    QCoro::waitFor(model->sendAsk());
    ASSERT_TRUE(w.consentSheet());
    // The key goes to the sheet itself, not to a button: Return must confirm just as Send does.
    QTest::keyClick(w.consentSheet(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->sessions().front().messages.size() == 2; }, 5000));
    EXPECT_TRUE(model->draft().isEmpty());
    EXPECT_EQ(w.consentSheet(), nullptr);
}

TEST_F(WindowTasksTest, ImportFailureShowsInTheWindowAndAGoodFileClearsIt) {
    // Captured by reference, so one hook serves all three files. Each round must set it before
    // asking for the importer.
    QString chosen;
    hooks.chooseCorpusFile = [&chosen](QWidget*) { return chosen; };
    MainWindow& w = open();
    const QString bad = path(QStringLiteral("bad.json"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is no corpus");
    f.close();
    chosen = bad;
    // The flag is a request: the window picks it up, runs the file hook and sets it back to false,
    // so the same call can ask again below.
    model->setShowImporter(true);
    QTest::qWait(0);
    EXPECT_FALSE(model->showImporter());
    EXPECT_EQ(model->banner(), MainWindow::kImportFailure);
    EXPECT_EQ(w.notice(), QStringLiteral("That file is not an advisor corpus."));

    // An unreadable file changes nothing.
    chosen = path(QStringLiteral("missing.json"));
    model->setShowImporter(true);
    QTest::qWait(0);
    // Nothing could be read, so the notice is the general failure text, not the "no advisor
    // corpus" one given for a file that was read and refused.
    EXPECT_EQ(w.notice(), MainWindow::kImportFailure);

    const QString good = path(QStringLiteral("good.json"));
    QFile g(good);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(R"({"type":"corpus","schema":1,"days":[{"date":"2026-12-01","steps":9000}]})");
    g.close();
    chosen = good;
    // Taken as a baseline, since passes may have run before this import; only the difference
    // counts.
    const int before = afterSyncPasses;
    model->setShowImporter(true);
    QTest::qWait(0);
    EXPECT_FALSE(model->banner().has_value());
    EXPECT_TRUE(w.notice().isEmpty());
    EXPECT_EQ(afterSyncPasses, before + 1); // the import restamps the corpus

    // A change while the window is closed starts nothing, then or on showing.
    w.close();
    // Moves the test clock on so that this import comes later than the last. At an equal time, a
    // missing pass might only mean that nothing looked new.
    now = now.addSecs(60);
    ASSERT_TRUE(model->listener().importFile(R"({"type":"days","days":[{"date":"2026-12-02","steps":1}]})"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(0);
    EXPECT_EQ(afterSyncPasses, before + 1);
}

// A pipe would block the window for ever and /dev/zero never ends: neither is
// read, the failure shows, and the stored corpus stays.
TEST_F(WindowTasksTest, ImportingAPipeOrADeviceFailsAtOnce) {
    QString chosen;
    hooks.chooseCorpusFile = [&chosen](QWidget*) { return chosen; };
    MainWindow& w = open();
    ASSERT_TRUE(model->listener().importFile(R"({"type":"corpus","schema":1,"days":[{"date":"2026-12-01","steps":9000}]})"));
    const QByteArray stored = test::readAll(path(QStringLiteral("corpus.json")));
    const QString fifo = path(QStringLiteral("pipe.json"));
    // Mode 0600 lets the owner read it, so the failure cannot come from permissions. With no
    // writer, a plain open for reading would block.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = path(QStringLiteral("zero.json"));
    // The link gives the device an ordinary .json name, so the name alone cannot tell it apart
    // from a real file.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    for (const QString& file : {fifo, zero}) {
        SCOPED_TRACE(file.toStdString());
        // Without this the second round could pass on the banner left by the first.
        model->setBanner(std::nullopt);
        chosen = file;
        model->setShowImporter(true);
        QTest::qWait(0);
        EXPECT_EQ(model->banner(), MainWindow::kImportFailure);
        EXPECT_EQ(w.notice(), MainWindow::kImportFailure);
        EXPECT_EQ(test::readAll(path(QStringLiteral("corpus.json"))), stored);
    }
}

TEST_F(WindowTasksTest, PageRequestsOpenTheirWindowAndStartUpRunsOnShow) {
    // Built but not shown, to tell what the constructor does from what showing starts.
    MainWindow& w = open(false);
    EXPECT_FALSE(w.tasksRunning());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(w.tasksRunning());
    EXPECT_NE(model->listener().port(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduledPasses == 1; }, 5000));
    EXPECT_TRUE(model->showChangelog()); // no update offered: What's New

    const QUuid page = QUuid::createUuid();
    model->setPageToOpen(page);
    EXPECT_EQ(openedPages, std::vector<QUuid>{page});
    // The window clears the request once it has passed it on, so setting the same id again counts
    // as a new request and gives the second opening.
    EXPECT_FALSE(model->pageToOpen().has_value());
    model->setPageToOpen(page);
    EXPECT_EQ(openedPages.size(), 2u);

    w.close();
    EXPECT_FALSE(w.tasksRunning());
}

TEST_F(WindowTasksTest, AnOfferedUpdateHoldsWhatsNewBack) {
    int prompts = 0;
    hooks.fetchUpdate = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("0.3.0"); };
    hooks.updatePrompt = [&prompts](QWidget* parent, const QString& version) {
        ++prompts;
        auto* d = new QDialog(parent);
        // The version is part of the name, so finding the dialog below also proves which version
        // reached the hook.
        d->setObjectName(QStringLiteral("updatePrompt:") + version);
        return d;
    };
    MainWindow& w = open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts == 1; }, 5000));
    EXPECT_FALSE(model->showChangelog());
    ASSERT_TRUE(model->availableUpdate().has_value());
    auto* prompt = w.findChild<QDialog*>(QStringLiteral("updatePrompt:0.3.0"));
    ASSERT_TRUE(prompt);
    prompt->reject();
    EXPECT_FALSE(model->availableUpdate().has_value());
}

TEST_F(WindowTasksTest, WhatsNewRecordsTheSeenVersionHoweverItCloses) {
    // A bare dialog that records nothing itself, so the seen version checked below must be stored
    // by the code that handles its closing.
    hooks.whatsNew = [](QWidget* parent) {
        auto* d = new QDialog(parent);
        d->setObjectName(QStringLiteral("whatsNew"));
        return d;
    };
    MainWindow& w = open();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w.findChild<QDialog*>(QStringLiteral("whatsNew")) != nullptr; }, 5000));
    w.findChild<QDialog*>(QStringLiteral("whatsNew"))->close();
    EXPECT_FALSE(model->showChangelog());
    EXPECT_EQ(settings->string(AppModel::kChangelogSeenKey), QStringLiteral("0.2.7"));
}

TEST_F(WindowTasksTest, MenusAndTheQuitRule) {
    MainWindow& w = open();
    QStringList titles;
    for (QAction* a : w.pagesMenu()->actions())
        titles << a->text();
    EXPECT_EQ(titles, QStringList{QStringLiteral("No pages yet")});
    EXPECT_FALSE(w.pagesMenu()->actions().front()->isEnabled());

    auto* app = w.menuBar()->findChild<QMenu*>(QStringLiteral("appMenu"));
    ASSERT_TRUE(app);
    titles.clear();
    // Separators are skipped so that positions count real entries. Only the first five are
    // compared; entries after them are free to change.
    for (QAction* a : app->actions())
        if (!a->isSeparator()) titles << a->text();
    EXPECT_EQ(titles.mid(0, 5),
              (QStringList{QStringLiteral("&About Vitrel Advisor"), QStringLiteral("&What's New\u2026"),
                           QStringLiteral("Share &Feedback\u2026"), QStringLiteral("Show in &Menu Bar"),
                           QStringLiteral("Open at &Login")}));
    EXPECT_FALSE(app->findChild<QAction*>(QStringLiteral("loginToggle"))->isEnabled());  // no service given
    EXPECT_TRUE(app->findChild<QAction*>(QStringLiteral("menuBarToggle"))->isChecked()); // unset: on
    app->findChild<QAction*>(QStringLiteral("feedbackAction"))->trigger();
    EXPECT_TRUE(model->showFeedback());

    PagesMenu pages(QStringLiteral("Pages"));
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    pages.setPages({{a, QStringLiteral("Sleep")}, {b, QStringLiteral("Sleep & steps")}});
    std::vector<QUuid> chosen;
    // Collects the ids sent, so triggering the second entry must give b and not a.
    QObject::connect(&pages, &PagesMenu::pageChosen, [&](const QUuid& id) { chosen.push_back(id); });
    ASSERT_EQ(pages.actions().size(), 2);
    // A page's own "&" is shown as written, never taken for a key.
    EXPECT_EQ(pages.actions()[1]->text(), QStringLiteral("Sleep && steps"));
    // Qt reads a single "&" as marking a shortcut key and "&&" as a literal one, so the doubled
    // form leaves no mnemonic.
    EXPECT_TRUE(QKeySequence::mnemonic(pages.actions()[1]->text()).isEmpty());
    pages.actions()[1]->trigger();
    EXPECT_EQ(chosen, std::vector<QUuid>{b});

    // Of these three cases only (true, true) keeps the app running; the second argument says
    // whether there is a tray.
    EXPECT_TRUE(quitsAfterLastWindow(false, true));
    EXPECT_FALSE(quitsAfterLastWindow(true, true));
    EXPECT_TRUE(quitsAfterLastWindow(true, false)); // no tray: nothing would reach the app
}
