/*
 * Opens the main window with the shell's own sheets and an update feed served by a local fake
 * server, then checks that sheets and model flags follow each other. A test sets the feed's reply
 * and the stored settings first, then calls launch(), which wires the hooks before the window
 * opens. The answer to the update check decides what shows: a newer version brings the prompt,
 * anything else lets What's New through. Closing a sheet must clear its flag in the model, and
 * clearing the feedback flag must close its sheet.
 */
#include "support/FakeHttpServer.h"
#include "support/Printers.h"

#include "app/shell/ChangelogView.h"
#include "app/shell/FeedbackSheet.h"
#include "app/shell/ShellSheets.h"
#include "app/shell/UpdateCheck.h"
#include "app/shell/UpdatePrompt.h"
#include "common/AppVersion.h"
#include "WindowFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace vitrel {
namespace {

using test::FakeHttpServer;
using test::HttpResponse;

// The main window with the shell's sheets plugged in, as the app runs it.
// The update check, counting its answers: the window acts on each as it comes.
QCoro::Task<std::optional<QString>> counted(std::function<QCoro::Task<std::optional<QString>>()> fetch,
                                            std::shared_ptr<int> answers) {
    // Both parameters are taken by value, so the coroutine's frame keeps them alive across this
    // wait.
    std::optional<QString> version = co_await fetch();
    ++*answers;
    co_return version;
}

class SheetsTest : public test::WindowFixture {
protected:
    FakeHttpServer feed;
    std::shared_ptr<int> updateAnswers = std::make_shared<int>(0);
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings->setString(QString::fromLatin1(UpdateCheck::kFeedSetting), feed.base().toString());
    }
    MainWindow& launch() {
        // A model already made is kept, so a second launch in one test runs on the same state.
        if (!model) make();
        hooks = {};
        hooks.setSheets(ShellSheets::makers(*settings));
        // The capture copies the maker's fetchUpdate before the assignment replaces it; read
        // through hooks at call time, the wrapper would call itself.
        hooks.fetchUpdate = [fetch = hooks.fetchUpdate, answers = updateAnswers] {
            return counted(fetch, answers);
        };
        return open();
    }
    template <typename Sheet>
    Sheet* sheet() const {
        return window ? window->findChild<Sheet*>() : nullptr;
    }
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // processEvents() alone can leave deferred deletions pending, and sheet() would still find
        // a closed sheet waiting for its deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(SheetsTest, ANewerVersionShowsThePromptAndHoldsBackWhatsNew) {
    HttpResponse r{200, "0.3.0\n"};
    feed.respond(r);
    launch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet<UpdatePrompt>() != nullptr; }, 5000));
    ASSERT_TRUE(model->availableUpdate());
    EXPECT_EQ(model->availableUpdate()->version, QStringLiteral("0.3.0"));
    EXPECT_FALSE(model->showChangelog());
    auto* prompt = sheet<UpdatePrompt>();
    EXPECT_EQ(prompt->remote(), QStringLiteral("0.3.0"));
    const QDir out(QCoreApplication::applicationDirPath());
    EXPECT_TRUE(prompt->grab().save(out.filePath(QStringLiteral("update-prompt.png"))));

    QTest::keyClick(prompt, Qt::Key_Escape); // "Not now"
    settle();
    EXPECT_FALSE(model->availableUpdate());
    EXPECT_FALSE(sheet<UpdatePrompt>());
}

TEST_F(SheetsTest, NoNewerVersionLetsWhatsNewComeOnceAndClosingStoresIt) {
    // An answer that is not newer and a failed request must end the same way.
    for (int status : {200, 404}) {
        HttpResponse r{status, "0.2.7"};
        feed.respond(r);
        // The round before stored the version as seen, which would keep the sheet away in this
        // one.
        settings->remove(AppModel::kChangelogSeenKey);
        make();
        launch();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet<ChangelogView>() != nullptr; }, 5000)) << status;
        EXPECT_FALSE(model->availableUpdate()) << status;
        EXPECT_TRUE(model->showChangelog()) << status;
        EXPECT_TRUE(sheet<ChangelogView>()->isVisible());
        sheet<ChangelogView>()->close(); // any way of closing
        settle();
        EXPECT_FALSE(model->showChangelog());
        EXPECT_EQ(settings->string(AppModel::kChangelogSeenKey), AppVersion::current());

        // Seen: the next launch shows nothing, also once its update check is answered.
        window.reset();
        // Counted before the launch, so the wait needs a fresh answer: from 1 it ends at 2.
        // Without it, the checks for no sheet could pass before the answer came.
        const int answers = *updateAnswers;
        launch();
        ASSERT_TRUE(QTest::qWaitFor([&] { return *updateAnswers > answers; }, 5000)) << status;
        settle();
        EXPECT_FALSE(model->showChangelog());
        EXPECT_FALSE(sheet<ChangelogView>());
        window.reset();
    }
}

TEST_F(SheetsTest, TheFeedbackSheetFollowsItsFlagAndStartsEmpty) {
    HttpResponse r{404, ""};
    feed.respond(r);
    settings->setString(AppModel::kChangelogSeenKey, AppVersion::current());
    launch();
    model->setShowFeedback(true);
    // Looked up without a wait: setting the flag has to open the sheet within the call.
    auto* feedback = sheet<FeedbackSheet>();
    ASSERT_TRUE(feedback);
    EXPECT_TRUE(feedback->text().isEmpty());
    const QDir out(QCoreApplication::applicationDirPath());
    EXPECT_TRUE(feedback->grab().save(out.filePath(QStringLiteral("feedback-sheet.png"))));
    feedback->reject();
    settle();
    EXPECT_FALSE(model->showFeedback());
    EXPECT_FALSE(sheet<FeedbackSheet>());

    model->setShowFeedback(true);
    ASSERT_TRUE(sheet<FeedbackSheet>());
    model->setShowFeedback(false); // the model closes it
    settle();
    EXPECT_FALSE(sheet<FeedbackSheet>());
}

} // namespace
} // namespace vitrel
