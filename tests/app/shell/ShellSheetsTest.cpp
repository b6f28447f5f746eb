#include "support/FakeHttpServer.h"
#include "support/Printers.h"

#include "app/model/ModelFixture.h"
#include "app/shell/ChangelogView.h"
#include "app/shell/FeedbackSheet.h"
#include "app/shell/ShellSheets.h"
#include "app/shell/UpdateCheck.h"
#include "app/shell/UpdatePrompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QMainWindow>
#include <QTest>

#include <qcoro/qcorotask.h>

namespace vitrel {
namespace {

using test::FakeHttpServer;
using test::HttpResponse;

class SheetsTest : public test::ModelFixture {
protected:
    FakeHttpServer feed;
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings->setString(QString::fromLatin1(UpdateCheck::kFeedSetting), feed.base().toString());
    }
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(SheetsTest, ANewerVersionShowsThePromptAndHoldsBackWhatsNew) {
    HttpResponse r{200, "0.3.0\n"};
    feed.respond(r);
    make();
    QMainWindow window;
    ShellSheets sheets(*model, &window);
    window.show();
    QCoro::waitFor(ShellSheets::checkForUpdate(*model));
    ASSERT_TRUE(model->availableUpdate());
    EXPECT_EQ(model->availableUpdate()->version, QStringLiteral("0.3.0"));
    EXPECT_FALSE(model->showChangelog());
    auto* prompt = qobject_cast<UpdatePrompt*>(sheets.updatePrompt());
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->remote(), QStringLiteral("0.3.0"));
    const QDir out(QCoreApplication::applicationDirPath());
    EXPECT_TRUE(prompt->grab().save(out.filePath(QStringLiteral("update-prompt.png"))));

    QTest::keyClick(prompt, Qt::Key_Escape); // "Not now"
    settle();
    EXPECT_FALSE(model->availableUpdate());
    EXPECT_FALSE(sheets.updatePrompt());
}

TEST_F(SheetsTest, NoNewerVersionLetsWhatsNewComeOnceAndClosingStoresIt) {
    for (int status : {200, 404}) {
        HttpResponse r{status, "0.2.7"};
        feed.respond(r);
        settings->remove(AppModel::kChangelogSeenKey);
        make();
        QMainWindow window;
        ShellSheets sheets(*model, &window);
        window.show();
        QCoro::waitFor(ShellSheets::checkForUpdate(*model));
        EXPECT_FALSE(model->availableUpdate()) << status;
        EXPECT_TRUE(model->showChangelog()) << status;
        ASSERT_TRUE(sheets.changelog());
        EXPECT_TRUE(sheets.changelog()->isVisible());
        sheets.changelog()->close(); // any way of closing
        settle();
        EXPECT_FALSE(model->showChangelog());
        EXPECT_EQ(settings->string(AppModel::kChangelogSeenKey), QStringLiteral("0.2.7"));

        // Seen: the next launch shows nothing.
        QCoro::waitFor(ShellSheets::checkForUpdate(*model));
        EXPECT_FALSE(model->showChangelog());
        EXPECT_FALSE(sheets.changelog());
    }
}

TEST_F(SheetsTest, TheFeedbackSheetFollowsItsFlagAndStartsEmpty) {
    make();
    QMainWindow window;
    ShellSheets sheets(*model, &window);
    window.show();
    model->setShowFeedback(true);
    auto* sheet = qobject_cast<FeedbackSheet*>(sheets.feedback());
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->text().isEmpty());
    const QDir out(QCoreApplication::applicationDirPath());
    EXPECT_TRUE(sheet->grab().save(out.filePath(QStringLiteral("feedback-sheet.png"))));
    sheet->reject();
    settle();
    EXPECT_FALSE(model->showFeedback());
    EXPECT_FALSE(sheets.feedback());

    model->setShowFeedback(true);
    ASSERT_TRUE(sheets.feedback());
    model->setShowFeedback(false); // the model closes it
    settle();
    EXPECT_FALSE(sheets.feedback());
}

} // namespace
} // namespace vitrel
