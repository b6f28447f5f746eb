// Forget Everything in the running app, with work of every kind on its way:
// a chat waiting for its model, a page window open, a report run waiting for
// the boards a worker is building and a Lab reading waiting for its model.
// The app stays, every store is empty and only the lock is left in the data
// folder. The program runs under the address and undefined-behaviour
// sanitizers: a wait that outlives what it waits on fails it.
#include "WindowFixture.h"

#include "../../../bench/BenchLibrary.h"
#include "../../core/lab/LabFixtures.h"
#include "app/artifactwindow/ArtifactWebView.h"
#include "app/artifactwindow/PageWindow.h"
#include "app/model/ArchiveDialogs.h"
#include "app/model/BoardsOfTheData.h"
#include "app/model/ConsentWait.h"
#include "app/model/LabDetailModel.h"
#include "app/shell/SingleInstance.h"
#include "artifacts/ArtifactStore.h"
#include "stores/ChatStore.h"
#include "support/Printers.h"

#include <QDir>
#include <QSignalSpy>
#include <QWebEngineView>
#include <vector>

using namespace vitrel;
using namespace vitrel::test;

namespace {

constexpr int kForgetWait = 60'000;

// The forget alert, answered "Forget Everything" at once.
class ConfirmingDialogs final : public ArchiveDialogs {
public:
    int confirmed = 0;
    std::optional<QString> savePath(const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> openPath(const QString&) override { return std::nullopt; }
    void alert(const QString&, const QString&) override {}
    bool confirm(const QString&, const QString&, const QString&) override {
        ++confirmed;
        return true;
    }
};

QStringList entriesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

class ForgetEverythingTest : public WindowFixture {
protected:
    QTemporaryDir runtime; // the single-instance socket's folder
    // One per model call: each writes until the test lets it finish.
    std::vector<ConsentWait<bool>> writing;

    void SetUp() override {
        onDeviceReady = true; // the scripted answers stand for a model that can answer
        answer = [this](AdvisorRequest, AdvisorModelKind,
                        std::optional<QString>) -> QCoro::Task<AdvisorResult<AdvisorAnswer>> {
            const ConsentWait<bool> done = writing.emplace_back();
            co_await done;
            co_return AdvisorAnswer{QStringLiteral("You slept 7 h a night."), QString(), QString()};
        };
    }
};

TEST_F(ForgetEverythingTest, TheAppStaysEveryStoreIsEmptyAndOnlyTheLockIsLeft) {
    // Months of the phone's records, a chat with a page, as the app keeps them.
    ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), libraryFile(bench::realisticLibrary(120))));
    ChatSession chat = chatNamed(QStringLiteral("Sleep"));
    chat.messages = {turn(QStringLiteral("user"), QStringLiteral("How did I sleep?")),
                     turn(QStringLiteral("assistant"), QStringLiteral("Well."))};
    ASSERT_TRUE(ChatStore(dir.path(), systemClock()).save({chat}));
    ArtifactSpec spec;
    spec.title = QStringLiteral("Sleep this week");
    spec.blocks.append(block::Intro{QStringLiteral("Sleep"), QStringLiteral("Your nights this week.")});
    const AdvisorArtifact page = newArtifact(chat.id, spec, now);
    ASSERT_TRUE(ArtifactStore(dir.path(), systemClock()).save({page}));

    // The app as it starts: the lock, the stores read after the first paint,
    // the boards from a worker.
    const SingleInstance instance(dir.path(), QDir(runtime.path()).filePath(QStringLiteral("socket")));
    ASSERT_TRUE(instance.isPrimary());
    AppModel::Dependencies d = deps();
    d.listener.loadLater = true;
    model = std::make_unique<AppModel>(std::move(d));
    model->setBoardsInBackground(true);
    const auto dialogs = std::make_shared<ConfirmingDialogs>();
    model->setArchiveDialogs(dialogs);
    MainWindow& w = open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->storesLoaded(); }, kForgetWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return boardsOfTheData(*model); }, kForgetWait));
    model->saveLab(labTest(QStringLiteral("E1"), LabExperiment::Status::ended));

    // The page in its window.
    PageWindows pages(*model, nullptr, [](const QUrl&) {});
    PageWindow* pageWindow = pages.open(page.id);
    ASSERT_TRUE(pageWindow && pageWindow->webView());
    QSignalSpy loaded(pageWindow->webView(), &QWebEngineView::loadFinished);
    ASSERT_TRUE(loaded.wait(kForgetWait));

    // A question in the chat, its model still writing.
    click(SidebarKey::chat(chat.id));
    model->setDraft(QStringLiteral("And this week?"));
    QCoro::Task<> asking = model->sendAsk();
    ASSERT_TRUE(QTest::qWaitFor([&] { return writing.size() == 1; }, kForgetWait));
    ASSERT_TRUE(model->waitingIDs().contains(chat.id));

    // A Lab reading, its model still writing too.
    LabDetailModel detail(*model, QStringLiteral("E1"));
    detail.explain(detail.result(*detail.test()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return writing.size() == 2; }, kForgetWait));
    ASSERT_TRUE(detail.explanation().waiting);

    // A report run waiting for the boards of changed data.
    model->bumpMealsRevision();
    const QString routine = ReportRoutine::builtIns().front().id;
    QCoro::Task<std::optional<ReportRun>> run = model->runRoutine(routine, ReportTrigger::onDemand, false);
    ASSERT_TRUE(model->runningRoutines().contains(routine));
    ASSERT_FALSE(boardsOfTheData(*model)) << "the run must wait for the worker";

    model->forgetEverything();
    ASSERT_EQ(dialogs->confirmed, 1);

    // The models answer, the run and the boards of the empty data end.
    for (const ConsentWait<bool>& call : writing)
        call.resume(true);
    EXPECT_EQ(QCoro::waitFor(std::move(run)), std::nullopt);
    QCoro::waitFor(std::move(asking));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !detail.explanation().waiting; }, kForgetWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return boardsOfTheData(*model); }, kForgetWait));
    QTest::qWait(200); // anything still queued

    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(model->place(), Place::home());
    EXPECT_TRUE(model->sessions().isEmpty());
    EXPECT_TRUE(model->waitingIDs().isEmpty());
    EXPECT_TRUE(model->artifacts().isEmpty());
    EXPECT_TRUE(model->labExperiments().empty());
    EXPECT_TRUE(model->reportBook().runs.empty());
    EXPECT_EQ(model->reportBook().routines, ReportRoutine::builtIns());
    EXPECT_TRUE(model->runningRoutines().isEmpty());
    EXPECT_TRUE(model->listener().library().empty());
    EXPECT_TRUE(model->listener().corpus().days.empty());
    EXPECT_FALSE(model->banner().has_value());
    EXPECT_TRUE(pageWindow->isGone());
    EXPECT_TRUE(pageWindow->isVisible());
    EXPECT_EQ(entriesIn(dir.path()), QStringList{SingleInstance::kLockName});
    pages.closeAll();
}

} // namespace
